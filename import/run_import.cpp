// The import run: one call imports one exported page into the movie being edited. It finds the
// movie and where new members go, asks for the page and the options, reads the page's image
// layers, has the host's readers decode each image into this instance's pixel receiver to learn
// its size and alpha, creates a bitmap member from the image file's own bytes, and hands over to
// layout and score writing. With "Update Members of an Earlier Import" it instead checks that the
// members from the insertion point on are the earlier import of the page, and gives them the new
// images in place (see UpdateMembers). Everything it takes is given back on every way out.
#include "import/run_import.h"

#include <cstdio>
#include <cstring>
#include <optional>

#include "host/host.h"
#include "import/image_path.h"
#include "import/import_messages.h"
#include "support/host_ref.h"
#include "support/host_values.h"
#include "support/import_limits.h"
#include "import/import_run.h"
#include "import/layout.h"
#include "import/linked_pages.h"
#include "import/options_dialog.h"
#include "import/pixel_receiver.h"
#include "importer/importer_instance.h"
#include "importer/importer_lifecycle.h"
#include "importer/preferences.h"
#include "scanner/html_document.h"
#include "winapi/win32.h"

namespace {

constexpr int32_t kPathSize = import_limits::kJoinedPathSize;
constexpr int32_t kLeafSize = import_limits::kLeafNameSize;
constexpr int32_t kIdentifySize = import_limits::kFileIdentificationSize;
constexpr int32_t kMessageSize = import_limits::kMessageSize;
constexpr UINT kMessageStyle = MB_OK | MB_ICONWARNING | MB_TASKMODAL;
static_assert(kMessageStyle == 0x2030);

constexpr const char* kLinkedUpdateMessage =
    import_messages::Text(import_messages::kLinkedUpdateRefused);
// A refused update: the page's image, the member number, and the member's name or none.
constexpr const char* kUpdateRefusedFormat = import_messages::Text(import_messages::kUpdateRefused);
constexpr const char* kUpdateNotBitmapFormat =
    import_messages::Text(import_messages::kUpdateNotBitmap);
constexpr const char* kUpdateKindUnknownFormat =
    import_messages::Text(import_messages::kUpdateKindUnknown);

// What the run holds beyond the shared ImportRun. EndNormally and EndEarly give it back, each in
// the order the host expects for that way of ending.
struct RunResources {
  explicit RunResources(HandleAllocator* handles) : content(handles) {}
  HostRef<HostApplication> hostApp;
  HostRef<Movie> movie;
  HostRef<CastLibrary> castLib;
  HostRef<PathObject> pathObject;
  HostRef<FileAccessor> fileAccessor;
  HostRef<ReadStream> readStream;
  std::FILE* htmlFile = nullptr;
  std::optional<HtmlDocument> document;
  ScopedHandle content;  // the bytes of the image in hand, until the host takes them
};

class ImportRunner : public LinkedPageSource {
 public:
  ImportRunner(ImporterInstance* instance, AssetInterface* self)
      : instance_(instance), self_(self), held_(instance->handleAllocator) {
    run_.instance = instance;
  }
  // Whatever is still held when the run ends before its end.
  ~ImportRunner() override { EndEarly(); }

  ResultCode Run();

  // LinkedPageSource: the pages after the first and their images, for ImportLinkedPages.
  ResultCode OpenLinkedPage(const char* path, bool* readable) override;
  HtmlDocument& Document() override { return *held_.document; }
  void ClosePageFile() override { CloseHtmlFile(); }
  ResultCode ImportImage(const char* folder, const char* source, int32_t* memberNumber,
                         ReceivedImage* image, bool* have) override;

 private:
  ResultCode FindTarget();
  ResultCode OpenPage(char* htmlFolder);
  // The file accessor both the import and the update read the page's images through.
  ResultCode OpenFileAccessor();
  ResultCode ImportLayers(const char* htmlFolder);
  // Imports the current layer, or skips it when its image cannot be had.
  ResultCode ImportLayer(const char* htmlFolder);
  // The current layer's image read and decoded as an import does: *have tells whether it can be
  // had; then `leafName` holds its name, *formatId its format and the content handle its bytes.
  // A layer whose image cannot be had is skipped as the import skips it.
  ResultCode ReadLayerImage(const char* htmlFolder, char* leafName, uint16_t* formatId,
                            ReceivedImage* image, bool* have);
  // The same for an image source already read from the page.
  ResultCode ReadImageAt(const char* htmlFolder, const char* source, char* leafName,
                         uint16_t* formatId, ReceivedImage* image, bool* have);
  // Both options on: the message, and nothing imported.
  ResultCode RefuseLinkedUpdate();
  ResultCode ImportLinked(const char* pagePath, const char* htmlFolder);
  // Media from the bytes in the content handle, at this run's depth; the host owns the bytes after.
  ResultCode MakeMedia(uint16_t formatId, HostValue* media);
  // The update path in place of member creation, layout and score writing.
  ResultCode UpdateMembers(const char* htmlFolder);
  ResultCode RefuseUpdate(const char* imageName, int32_t memberNumber, const char* memberName);
  // The refusal's message box, already formatted; answers the refusal's code.
  ResultCode ShowRefusal(const char* message);
  // The member's kind as the host names it ("bitmap", "script", ...), the symbol's "#" left off;
  // false when the host gives none.
  bool ReadMemberKind(CastMember* member, HostSymbol type, char* kind, int32_t size);
  ResultCode ReadImageFile(const char* imagePath, ResultCode* unreadable);
  // Runs the decode attempts; *decoded tells whether one reader succeeded, and then *image holds
  // what it delivered; *firstCode holds the answer of the first attempt made (0 when none was).
  ResultCode DecodeImage(const char* imagePath, bool* decoded, ReceivedImage* image,
                         ResultCode* firstCode);
  // With `linkedMember`, the member only: its number goes there, and the layout is left to the
  // linked-pages import.
  ResultCode CreateBitmapMember(const char* leafName, uint16_t formatId,
                                const ReceivedImage& image, int32_t* linkedMember = nullptr);
  void NoteUndecodable(ResultCode code);
  // Skips the layer whose image cannot be had (missing, unreadable or undecodable): nothing of it
  // is kept, its code is reported at the end, and the run goes on with the next layer.
  ResultCode SkipImage(ResultCode code);
  void CloseHtmlFile();
  void EndNormally();
  void EndEarly();
  ResultCode Report();

  ImporterInstance* instance_;
  AssetInterface* self_;
  ImportRun run_;
  RunResources held_;
  int32_t importedCount_ = 0;
  ResultCode decodeFailure_ = 0;
  bool pageUnreadable_ = false;
  char pagePath_[kPathSize] = "";  // linked pages: the chosen page's path
};

// The movie, its target cast library and the first member number for new members.
ResultCode ImportRunner::FindTarget() {
  HostCallback* callback = instance_->header.hostCallback;
  ResultCode code = GetService(callback, held_.hostApp.Out());
  if (code != kOk) return code;
  if (!held_.hostApp) return ErrImportFailed;
  code = held_.hostApp->ops->GetActiveMovie(held_.hostApp.get(), held_.movie.Out());
  if (code != kOk) return code;
  if (!held_.movie) return ErrImportFailed;
  run_.movie = held_.movie.get();

  ValueUtilities* values = instance_->valueUtils;
  const HostSymbol activeCastLib = Symbol(values, "activeCastLib");
  {
    ScopedValue property(values);
    if (run_.movie->ops->GetMovieProp(run_.movie, activeCastLib, property.Out()) == kOk) {
      int32_t number = 0;
      if (values->ops->IntFromValue(values, property.get(), &number) == kOk) {
        run_.castLibNumber = number;
      }
    }
  }
  run_.movie->ops->GetCastLibrary(run_.movie, run_.castLibNumber, held_.castLib.Out());
  if (!held_.castLib) return ErrImportFailed;  // nowhere to put members
  run_.castLib = held_.castLib.get();

  AssetCallback* assetCallback = instance_->assetCallback;
  if (assetCallback == nullptr) return ErrImportFailed;  // no insertion point to be had
  HostRef<ImportTarget> target;
  code = Lookup(assetCallback, target.Out());
  if (code != kOk) return code;
  if (!target) return ErrImportFailed;
  InsertionPoint point{};
  target->ops->GetInsertionPoint(target.get(), &point);
  run_.nextMember = point.member;
  return kOk;
}

// The dialog, the saved options, the open page and its folder.
ResultCode ImportRunner::OpenPage(char* htmlFolder) {
  if (ChooseHtmlFile(htmlFolder, kPathSize, &instance_->options, &instance_->updateMembers,
                     &instance_->linkedPages) == 0) {
    return ErrImportFailed;
  }
  HostCallback* callback = instance_->header.hostCallback;
  const ResultCode code = CreateObject(callback, kPathObjectClassId, held_.pathObject.Out());
  if (code != kOk) return code;
  if (!held_.pathObject) return ErrImportFailed;
  PathObject* path = held_.pathObject.get();
  path->ops->SetPathText(path, htmlFolder, -1, 0, 0);

  // Saved before the page is read, so the choice persists even if the import fails later.
  SavePreferences(instance_);
  if (instance_->updateMembers != 0 && instance_->linkedPages != 0) return RefuseLinkedUpdate();

  held_.htmlFile = std::fopen(htmlFolder, "r");
  if (held_.htmlFile == nullptr) return ErrImportFailed;
  if (instance_->linkedPages != 0) std::memcpy(pagePath_, htmlFolder, kPathSize);

  path->ops->RemoveLeaf(path);
  path->ops->GetPathText(path, htmlFolder, kPathSize);
  htmlFolder[kPathSize - 1] = '\0';
  held_.document.emplace(held_.htmlFile, instance_->handleAllocator);
  return kOk;
}

// Reads the image file whole into the content handle. A file the host cannot open or read is
// reported through *unreadable with the host's code, and the caller skips the image; memory for
// the bytes that cannot be had or locked ends the run.
ResultCode ImportRunner::ReadImageFile(const char* imagePath, ResultCode* unreadable) {
  *unreadable = kOk;
  FileAccessor* accessor = held_.fileAccessor.get();
  int32_t fileSize = 0;
  ResultCode code = accessor->ops->SetFilePath(accessor, imagePath);
  if (code == kOk) code = accessor->ops->GetFileSize(accessor, &fileSize);
  if (code == kOk) code = accessor->ops->NewReadStream(accessor, 0, held_.readStream.Out());
  if (code == kOk && !held_.readStream) code = ErrImportFailed;
  if (code != kOk) {
    *unreadable = code;
    return kOk;
  }

  if (!held_.content.New(fileSize)) return ErrOutOfMemory;
  void* address = nullptr;
  code = held_.content.Lock(&address);
  if (code != kOk) return code;
  if (address == nullptr) return ErrOutOfMemory;
  ReadStream* stream = held_.readStream.get();
  code = stream->ops->OpenStream(stream, 0, 0);
  if (code == kOk) code = stream->ops->ReadBytes(stream, address, fileSize, 0);
  if (code == kOk) code = stream->ops->CloseStream(stream);
  held_.readStream.Reset();
  held_.content.Unlock();
  *unreadable = code;
  return kOk;
}

ResultCode ImportRunner::DecodeImage(const char* imagePath, bool* decoded, ReceivedImage* image,
                                     ResultCode* firstCode) {
  *decoded = false;
  *firstCode = 0;
  HostRef<PixelReceiverInterface> receiver;
  // The receiver is this instance's own, found through the interface the host called.
  ResultCode code = Lookup(self_, receiver.Out());
  if (code != kOk) return code;
  if (!receiver) return ErrNoSuchInterface;
  PixelReceiver bitmap(*instance_);

  struct Attempt {
    ImageReader* reader;
    uint16_t formatId;
  };
  const Attempt attempts[] = {
      {instance_->pngReader, pngFormatId},
      {instance_->gifReader, gifFormatId},
      {instance_->jpegReader, jpegFormatId},
  };
  DataSourceFactory* factory = instance_->dataSourceFactory;
  bool attempted = false;
  for (const Attempt& attempt : attempts) {
    if (attempt.reader == nullptr) continue;
    HostRef<DataSource> source;
    code = factory->ops->NewDataSource(factory, source.Out());
    if (code != kOk) return code;
    if (!source) return ErrImportFailed;
    SourceFormat format{attempt.formatId, {0, 1, -1, 0}};
    code = factory->ops->OpenFileSource(factory, source.get(), &format, imagePath, 0);
    if (code != kOk) return code;
    HostRef<ReaderJob> job;
    code = attempt.reader->ops->OpenReaderJob(attempt.reader, source.get(), job.Out());
    if (code != kOk) return code;
    if (!job) return ErrImportFailed;
    // The receiver holds a block only while the reader delivers into it; of the bitmap the run
    // keeps only what it told.
    const ResultCode decodeCode = bitmap.Receive(
        [&] {
          return job->ops->DecodeInto(job.get(), reinterpret_cast<HostObject*>(receiver.get()),
                                      &kPixelReceiverInterfaceId);
        },
        image);
    if (!attempted) {
      attempted = true;
      *firstCode = decodeCode;
    }
    if (decodeCode == kOk) {
      *decoded = true;
      break;
    }
  }
  return kOk;
}

void ImportRunner::NoteUndecodable(ResultCode code) {
  if (decodeFailure_ == 0) {
    decodeFailure_ = code != kOk ? code : ErrImportFailed;
  }
}

ResultCode ImportRunner::SkipImage(ResultCode code) {
  NoteUndecodable(code);
  held_.content.Free();
  return kOk;
}

ResultCode ImportRunner::MakeMedia(uint16_t formatId, HostValue* media) {
  ValueUtilities* values = instance_->valueUtils;
  const HostSymbol editableMedia = Symbol(values, "editableMedia");
  MediaParams params{};
  const ImportOptions& options = instance_->options;
  params.depth = (options.color32Alpha != 0 || options.color24 != 0) ? kDepthTrueColour
                                                                      : kDepthHighColour;
  MediaUtilities* mediaUtils = instance_->mediaUtils;
  const ResultCode code =
      mediaUtils->ops->MediaFromFileData(mediaUtils, editableMedia, formatId, held_.content.get(),
                                         kMediaFromFileFlags, &params, media);
  if (code != kOk) return code;
  held_.content.Release();  // the host owns the file's bytes now
  return kOk;
}

ResultCode ImportRunner::CreateBitmapMember(const char* leafName, uint16_t formatId,
                                            const ReceivedImage& image, int32_t* linkedMember) {
  ValueUtilities* values = instance_->valueUtils;
  const HostSymbol bitmap = Symbol(values, "bitmap");

  ++importedCount_;
  const int32_t memberNumber = run_.nextMember;
  run_.castLib->ops->CreateMember(run_.castLib, memberNumber, bitmap);
  HostRef<CastMember> member;
  run_.castLib->ops->GetMember(run_.castLib, memberNumber, member.Out());
  AdvanceNextMember(run_, memberNumber);
  if (!member) return ErrImportFailed;  // the cast gave no member to build on

  const ImportOptions& options = instance_->options;
  {
    ScopedValue media(values);
    const ResultCode code = MakeMedia(formatId, media.Out());
    if (code != kOk) return code;
    const ResultCode attached = member->ops->AttachMedia(member.get(), media.get());
    if (attached != kOk) return attached;
  }

  // The decoded bitmap only told the size and alpha; the member's pixels come from the file.
  if (image.hasAlpha) {
    SetHostProp(values, member.get(), Symbol(values, "useAlpha"), IntValue(values, 1));
  }
  if (linkedMember != nullptr) {
    *linkedMember = memberNumber;
    SetHostProp(values, member.get(), Symbol(values, "name"), TextValue(values, leafName));
    SetHostProp(values, member.get(), Symbol(values, "dither"), IntValue(values, 1));
    return kOk;
  }

  const int32_t k = run_.layers.count;
  HtmlDocument& document = *held_.document;
  HostPoint topLeft{};
  document.ReadPosition(&topLeft);
  RecordLayer(run_.layout, run_.layers, k, topLeft, image.width, image.height, memberNumber,
              member.get(), values, options);
  SetHostProp(values, member.get(), Symbol(values, "name"), TextValue(values, leafName));
  SetHostProp(values, member.get(), Symbol(values, "dither"), IntValue(values, 1));
  RecordRoles(run_.layout, run_.layers, k, document.IsLayerVisible(), options, [&document] {
    RolloverInfo info{};
    info.found = document.ReadRolloverInfo(&info.rollover, &info.navButton, &info.swap);
    return info;
  });
  run_.layers.count = k + 1;
  return kOk;
}

ResultCode ImportRunner::ImportLayer(const char* htmlFolder) {
  char leafName[kLeafSize] = "";
  uint16_t formatId = 0;
  ReceivedImage image;
  bool have = false;
  const ResultCode code = ReadLayerImage(htmlFolder, leafName, &formatId, &image, &have);
  if (code != kOk || !have) return code;
  return CreateBitmapMember(leafName, formatId, image);
}

ResultCode ImportRunner::ReadLayerImage(const char* htmlFolder, char* leafName,
                                        uint16_t* formatIdOut, ReceivedImage* imageOut,
                                        bool* have) {
  char source[kPathSize];
  held_.document->ReadImageSource(source, kPathSize);
  return ReadImageAt(htmlFolder, source, leafName, formatIdOut, imageOut, have);
}

ResultCode ImportRunner::ReadImageAt(const char* htmlFolder, const char* source, char* leafName,
                                     uint16_t* formatIdOut, ReceivedImage* imageOut, bool* have) {
  *have = false;

  char imagePath[kPathSize];
  if (!image_path::Join(htmlFolder, source, imagePath)) {
    NoteUndecodable(ErrImportFailed);  // a path this long cannot name a file the host can open
    return kOk;
  }

  PathObject* path = held_.pathObject.get();
  char identifyText[kIdentifySize] = "";
  path->ops->SetPathText(path, imagePath, -1, 0, 0);
  path->ops->GetLeafName(path, leafName, kLeafSize, 0);
  leafName[kLeafSize - 1] = '\0';
  path->ops->GetPathText(path, identifyText, kIdentifySize);
  identifyText[kIdentifySize - 1] = '\0';

  uint32_t firstResult = 0;
  uint32_t format = 0;
  FormatRegistry* registry = instance_->formatRegistry;
  ResultCode code = registry->ops->IdentifyFile(registry, identifyText, 0, 1, &firstResult, &format);
  if (code != kOk) return SkipImage(code);
  const auto formatId = static_cast<uint16_t>(format & 0xFFFF);

  ResultCode unreadable = kOk;
  code = ReadImageFile(imagePath, &unreadable);
  if (code != kOk) return code;
  if (unreadable != kOk) return SkipImage(unreadable);

  bool decoded = false;
  ReceivedImage image;
  ResultCode firstCode = 0;
  code = DecodeImage(imagePath, &decoded, &image, &firstCode);
  if (code != kOk) return code;
  if (!decoded) return SkipImage(firstCode);
  if (!image.received) {
    // Decoded, yet nothing was received: nothing to build a member on, and nothing to report.
    held_.content.Free();
    return kOk;
  }
  *formatIdOut = formatId;
  *imageOut = image;
  *have = true;
  return kOk;
}

ResultCode ImportRunner::OpenFileAccessor() {
  HostCallback* callback = instance_->header.hostCallback;
  const ResultCode code = CreateObject(callback, kFileAccessorClassId, held_.fileAccessor.Out());
  if (code != kOk) return code;
  if (!held_.fileAccessor) return ErrImportFailed;
  return kOk;
}

ResultCode ImportRunner::ImportLayers(const char* htmlFolder) {
  const ResultCode code = OpenFileAccessor();
  if (code != kOk) return code;

  while (run_.layers.count < kLayerTableCapacity && held_.document->FindNextLayer() >= 0) {
    const ResultCode layerCode = ImportLayer(htmlFolder);
    if (layerCode != kOk) return layerCode;
  }
  return kOk;
}

// What the update keeps of each image between its checks and its writes: the media made from it,
// its name and where and how large the page puts it. The media are dropped at the end whatever
// happened; once attached, the host holds its own.
struct UpdateLayer {
  char leafName[kLeafSize];
  HostPoint topLeft;
  int32_t width;
  int32_t height;
  bool hasAlpha;
};

class UpdateMedia {
 public:
  explicit UpdateMedia(ValueUtilities* values) : values_(values) {}
  UpdateMedia(const UpdateMedia&) = delete;
  UpdateMedia& operator=(const UpdateMedia&) = delete;
  ~UpdateMedia() {
    for (HostValue& value : media_) values_->ops->DropValue(values_, &value);
  }
  HostValue* Out(int32_t k) { return &media_[k]; }
  const HostValue* get(int32_t k) const { return &media_[k]; }

 private:
  ValueUtilities* values_;
  HostValue media_[kLayerTableCapacity]{};
};

ResultCode ImportRunner::RefuseUpdate(const char* imageName, int32_t memberNumber,
                                      const char* memberName) {
  // Long names are cut to what the message holds; the message still says which member it is.
  char found[kLeafSize + 3] = "none";
  if (memberName != nullptr && std::snprintf(found, sizeof(found), "\"%s\"", memberName) < 0) {
    found[0] = '\0';
  }
  char message[kMessageSize];
  if (std::snprintf(message, sizeof(message), kUpdateRefusedFormat, imageName,
                    static_cast<int>(memberNumber), found) < 0) {
    message[0] = '\0';
  }
  return ShowRefusal(message);
}

ResultCode ImportRunner::ShowRefusal(const char* message) {
  MessageBoxA(nullptr, message, nullptr, kMessageStyle);
  return ErrUpdateRefused;
}

bool ImportRunner::ReadMemberKind(CastMember* member, HostSymbol type, char* kind, int32_t size) {
  ValueUtilities* values = instance_->valueUtils;
  kind[0] = '\0';
  if (type == 0) return false;  // no symbol to ask with
  ScopedValue read(values);
  if (member->ops->GetMemberProp(member, type, read.Out()) != kOk) return false;
  if (values->ops->TextFromValue(values, read.get(), kind, size - 1) != kOk) return false;
  kind[size - 1] = '\0';
  // A symbol's text may come with its "#" or without it; the kind is the same.
  if (kind[0] == '#') std::memmove(kind, kind + 1, std::strlen(kind));
  return kind[0] != '\0';
}

// The update: first the checks, which change nothing. The page's layers are read as an import
// reads them, each image decoded and its media made; then the member at the insertion point + k
// must exist for every image k, be a bitmap and carry the name an import would have given the
// image; a page the document could not read to its end ends the run with the host's code. The
// kind is read because a write fails only at AttachMedia, after the members before it changed:
// a script member named like an image would leave the update half done. Only then
// each member gets its new media, the registration point of the chosen mode and "useAlpha"; its
// number, name and dither stay, and no member is created, so the sprites, behaviours and
// statements of the earlier import, which find their members by number, are left as they are.
ResultCode ImportRunner::UpdateMembers(const char* htmlFolder) {
  ResultCode code = OpenFileAccessor();
  if (code != kOk) return code;

  ValueUtilities* values = instance_->valueUtils;
  UpdateMedia media(values);
  UpdateLayer layers[kLayerTableCapacity];
  int32_t count = 0;
  HtmlDocument& document = *held_.document;
  while (count < kLayerTableCapacity && document.FindNextLayer() >= 0) {
    UpdateLayer& layer = layers[count];
    layer.leafName[0] = '\0';
    uint16_t formatId = 0;
    ReceivedImage image;
    bool have = false;
    code = ReadLayerImage(htmlFolder, layer.leafName, &formatId, &image, &have);
    if (code != kOk) return code;
    if (!have) continue;
    code = MakeMedia(formatId, media.Out(count));
    if (code != kOk) return code;
    layer.topLeft = HostPoint{};
    document.ReadPosition(&layer.topLeft);
    layer.width = image.width;
    layer.height = image.height;
    layer.hasAlpha = image.hasAlpha;
    // Recorded only for the page's bounds: no member is given, so nothing is written.
    RecordLayer(run_.layout, run_.layers, count, layer.topLeft, image.width, image.height,
                run_.nextMember + count, nullptr, nullptr, instance_->options);
    ++count;
  }
  // A block that would not lock, or a file read that failed part way, ends the layer search as if
  // the page ended there; an update of the layers found so far would then pass its checks on part
  // of the page.
  code = document.ReadFailure();
  if (code != kOk) return code;
  CloseHtmlFile();
  importedCount_ = count;

  HostRef<CastMember> members[kLayerTableCapacity];
  const HostSymbol name = Symbol(values, "name");
  const HostSymbol type = Symbol(values, "type");
  for (int32_t k = 0; k < count; ++k) {
    const int32_t number = run_.nextMember + k;
    run_.castLib->ops->GetMember(run_.castLib, number, members[k].Out());
    // A number that gives no member is a difference, whatever the host answered.
    if (!members[k]) return RefuseUpdate(layers[k].leafName, number, nullptr);
    // Read before the name, and refused when the host cannot say it: a member of unknown kind
    // might not take the new media, and by then the members before it would have theirs.
    char kind[kLeafSize] = "";
    if (!ReadMemberKind(members[k].get(), type, kind, kLeafSize)) {
      char message[kMessageSize];
      if (std::snprintf(message, sizeof(message), kUpdateKindUnknownFormat,
                        static_cast<int>(number)) < 0) {
        message[0] = '\0';
      }
      return ShowRefusal(message);
    }
    char memberName[kLeafSize + 1] = "";
    {
      ScopedValue read(values);
      code = members[k]->ops->GetMemberProp(members[k].get(), name, read.Out());
      if (code != kOk) return code;
      // One character more than a leaf name holds, so a longer name cannot read as equal.
      code = values->ops->TextFromValue(values, read.get(), memberName, kLeafSize);
      if (code != kOk) return code;
    }
    memberName[kLeafSize] = '\0';
    if (std::strcmp(memberName, layers[k].leafName) != 0) {
      return RefuseUpdate(layers[k].leafName, number, memberName);
    }
    if (std::strcmp(kind, "bitmap") != 0) {
      char message[kMessageSize];
      if (std::snprintf(message, sizeof(message), kUpdateNotBitmapFormat,
                        static_cast<int>(number), memberName, kind, layers[k].leafName) < 0) {
        message[0] = '\0';
      }
      return ShowRefusal(message);
    }
  }

  const HostSymbol regPoint = Symbol(values, "regPoint");
  const HostSymbol useAlpha = Symbol(values, "useAlpha");
  for (int32_t k = 0; k < count; ++k) {
    CastMember* member = members[k].get();
    code = member->ops->AttachMedia(member, media.get(k));
    if (code != kOk) return code;
    const UpdateLayer& layer = layers[k];
    // Written whatever the image, so the member says of its alpha what the new image says.
    SetHostProp(values, member, useAlpha, IntValue(values, layer.hasAlpha ? 1 : 0));
    const HostPoint reg =
        FinalRegPoint(run_.layout, instance_->options, layer.topLeft, layer.width, layer.height);
    SetHostProp(values, member, regPoint, PointValue(values, reg));
  }
  return kOk;
}

ResultCode ImportRunner::RefuseLinkedUpdate() {
  char message[kMessageSize];
  std::snprintf(message, sizeof(message), "%s", kLinkedUpdateMessage);
  MessageBoxA(nullptr, message, nullptr, kMessageStyle);
  return ErrUpdateRefused;
}

// A linked page is opened only when the host finds a regular file at its path, so a folder, FIFO
// or device named like a page is skipped as unreadable without being opened.
ResultCode ImportRunner::OpenLinkedPage(const char* path, bool* readable) {
  *readable = false;
  CloseHtmlFile();
  held_.document.reset();
  FileAccessor* accessor = held_.fileAccessor.get();
  int32_t size = 0;
  if (accessor->ops->SetFilePath(accessor, path) != kOk ||
      accessor->ops->GetFileSize(accessor, &size) != kOk) {
    pageUnreadable_ = true;
    return kOk;
  }
  held_.htmlFile = std::fopen(path, "r");
  if (held_.htmlFile == nullptr) {
    pageUnreadable_ = true;
    return kOk;
  }
  held_.document.emplace(held_.htmlFile, instance_->handleAllocator);
  *readable = true;
  return kOk;
}

ResultCode ImportRunner::ImportImage(const char* folder, const char* source, int32_t* memberNumber,
                                     ReceivedImage* image, bool* have) {
  *memberNumber = 0;
  char leafName[kLeafSize] = "";
  uint16_t formatId = 0;
  ResultCode code = ReadImageAt(folder, source, leafName, &formatId, image, have);
  if (code != kOk || !*have) return code;
  code = CreateBitmapMember(leafName, formatId, *image, memberNumber);
  if (code != kOk) *have = false;
  return code;
}

// The chosen page and the pages its links lead to; `pagePath` is the chosen page's own path.
ResultCode ImportRunner::ImportLinked(const char* pagePath, const char* htmlFolder) {
  ResultCode code = OpenFileAccessor();
  if (code != kOk) return code;
  LinkedOutcome outcome;
  code = ImportLinkedPages(run_, *this, pagePath, htmlFolder, &outcome);
  CloseHtmlFile();
  pageUnreadable_ = pageUnreadable_ || outcome.pageUnreadable;
  return code;
}

void ImportRunner::CloseHtmlFile() {
  if (held_.htmlFile != nullptr) {
    std::fclose(held_.htmlFile);
    held_.htmlFile = nullptr;
  }
}

// After the layer loop, layout and score writing: the page file was closed before them; now the
// movie and the host application, then the document; the rest as the early end gives it back.
void ImportRunner::EndNormally() {
  run_.movie = nullptr;
  held_.movie.Reset();
  held_.hostApp.Reset();
  held_.document.reset();
  EndEarly();
}

// When the run ends before its end: the document, the image in hand (its bytes unlocked first),
// the read stream, the file accessor, the path object, the movie, the host
// application and the cast library; the page file last. Anything already given back is skipped.
void ImportRunner::EndEarly() {
  held_.document.reset();
  held_.content.Free();
  held_.readStream.Reset();
  held_.fileAccessor.Reset();
  held_.pathObject.Reset();
  run_.movie = nullptr;
  held_.movie.Reset();
  held_.hostApp.Reset();
  run_.castLib = nullptr;
  held_.castLib.Reset();
  CloseHtmlFile();
}

ResultCode ImportRunner::Report() {
  if (importedCount_ > 0 && decodeFailure_ == 0 && !pageUnreadable_) return kOk;
  char message[kMessageSize];
  using import_messages::Text;
  import_messages::Id shown = import_messages::kMissingPages;
  if (importedCount_ == 0 && decodeFailure_ == 0) {
    shown = pageUnreadable_ ? import_messages::kNoImagesMissingPages : import_messages::kNoImages;
  } else if (decodeFailure_ != 0) {
    shown = pageUnreadable_ ? import_messages::kMissingImagesMissingPages
                            : import_messages::kMissingImages;
  }
  std::snprintf(message, sizeof(message), "%s", Text(shown));
  MessageBoxA(nullptr, message, nullptr, kMessageStyle);
  if (importedCount_ > 0) return kOk;
  return decodeFailure_ != 0 ? decodeFailure_ : ErrImportFailed;
}

ResultCode ImportRunner::Run() {
  if (instance_->valueUtils == nullptr || instance_->mediaUtils == nullptr ||
      instance_->handleAllocator == nullptr || instance_->dataSourceFactory == nullptr ||
      instance_->formatRegistry == nullptr || instance_->header.hostCallback == nullptr) {
    return ErrImportFailed;  // the instance never started
  }
  ResultCode code = FindTarget();
  if (code != kOk) return code;

  char htmlFolder[kPathSize];
  code = OpenPage(htmlFolder);
  if (code != kOk) return code;

  ResetLayout(run_.layout);
  run_.layers.count = 0;
  if (instance_->linkedPages != 0) {
    code = ImportLinked(pagePath_, htmlFolder);
    if (code != kOk) return code;
    EndNormally();
    return Report();
  }
  if (instance_->updateMembers != 0) {
    code = UpdateMembers(htmlFolder);
    if (code != kOk) return code;
    EndNormally();
    return Report();
  }
  code = ImportLayers(htmlFolder);
  if (code != kOk) return code;

  CloseHtmlFile();
  FinishLayout(run_.layout, run_.layers, instance_->options, run_.castLib, instance_->valueUtils);
  WriteScore(run_);
  EndNormally();
  return Report();
}

}  // namespace

void AdvanceNextMember(ImportRun& run, int32_t used) {
  int32_t next = used + 1;
  if (run.castLib->ops->NextFreeMember(run.castLib, used, &next) != kOk) {
    next = used + 1;
  }
  run.nextMember = next;
}

ResultCode RunImport(ImporterInstance* instance, AssetInterface* self) {
  ImportRunner runner(instance, self);
  return runner.Run();
}
