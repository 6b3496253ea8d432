// Support for the reader tests: the pixel pattern of tests/fixtures/images (make-images.sh draws
// the same one), a fake pixel receiver that records what a reader's job delivers, and a helper
// that runs one job over a fixture the way the import does: NewDataSource, OpenFileSource,
// OpenReaderJob on the reader of the format, DecodeInto, releases.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/imaging.h"
#include "host/pixel_receiver_interface.h"
#include "hostsim/files/data_sources.h"
#include "hostsim/imaging/formats.h"
#include "hostsim/imaging/imaging_install.h"

namespace imaging_test {

inline std::string Fixture(const std::string& name) {
  return std::string(LM_FIXTURES) + "/images/" + name;
}

struct Rgb {
  uint8_t r, g, b;
};
inline Rgb Pattern(int x, int y) {
  return Rgb{static_cast<uint8_t>(30 * x + 10), static_cast<uint8_t>(40 * y + 5),
             static_cast<uint8_t>((17 * x * y) % 256)};
}

// A PixelReceiverInterface object as the module lays one out: the table pointer first. It
// records every call and answers as the test sets it up.
struct FakeReceiver {
  const PixelReceiverInterfaceOps* ops;

  // What to answer.
  int32_t accept = PixelFormatRGBA;  // taken if offered, else the first offered RGB
  ResultCode chooseAnswer = 0;       // nonzero: refuse every format with this code
  int32_t writeChoice = -1;          // >= 0: write this into list[0] whatever was offered
  ResultCode beginAnswer = 0;
  int32_t failRow = -1;              // ReceiveRow answers rowAnswer for this row
  ResultCode rowAnswer = 0;

  // What happened.
  std::vector<int32_t> offered;
  int chooseCalls = 0;
  int beginCalls = 0;
  ImageDescription description{};
  std::vector<int32_t> rowNumbers;
  std::vector<std::vector<uint8_t>> rows;

  FakeReceiver();
  HostObject* AsObject() { return reinterpret_cast<HostObject*>(this); }

  // The delivered pixel at (x, y): its first four bytes (alpha 255 for 3-byte pixels).
  std::vector<uint8_t> Pixel(int x, int y) const {
    const size_t size = static_cast<size_t>(description.bytesPerPixel);
    const uint8_t* p = &rows.at(static_cast<size_t>(y)).at(static_cast<size_t>(x) * size);
    return {p[0], p[1], p[2], size >= 4 ? p[3] : uint8_t{255}};
  }
};

inline FakeReceiver* Self(PixelReceiverInterface* self) {
  return reinterpret_cast<FakeReceiver*>(self);
}

inline ResultCode HOSTCALL FakeLookup(PixelReceiverInterface*, const Guid*, void** out) {
  if (out != nullptr) *out = nullptr;
  return Code(0x80040004u);
}
inline uint32_t HOSTCALL FakeCount(PixelReceiverInterface*) { return 1; }
inline ResultCode HOSTCALL FakeUnused(PixelReceiverInterface*, UnreadArg) { return 0; }
inline ResultCode HOSTCALL FakeSlot8(PixelReceiverInterface*) { return 0; }

inline ResultCode HOSTCALL FakeChoose(PixelReceiverInterface* self, int32_t count, int32_t* list,
                                      int32_t, int32_t, int32_t, int32_t, int32_t* out) {
  FakeReceiver* fake = Self(self);
  ++fake->chooseCalls;
  fake->offered.assign(list, list + count);
  if (fake->chooseAnswer != 0) return fake->chooseAnswer;
  if (fake->writeChoice >= 0) {
    list[0] = fake->writeChoice;
  } else {
    bool found = false;
    for (int32_t i = 0; i < count && !found; ++i) found = list[i] == fake->accept;
    list[0] = found ? fake->accept : PixelFormatRGB;
  }
  *out = 0;
  return 0;
}

inline ResultCode HOSTCALL FakeBegin(PixelReceiverInterface* self, const ImageDescription* image) {
  FakeReceiver* fake = Self(self);
  ++fake->beginCalls;
  fake->description = *image;
  return fake->beginAnswer;
}

inline ResultCode HOSTCALL FakeRow(PixelReceiverInterface* self, int32_t row,
                                   const uint8_t* pixels, UnreadArg) {
  FakeReceiver* fake = Self(self);
  fake->rowNumbers.push_back(row);
  // Copies exactly one row as described, so a short row buffer shows under the sanitizer.
  const size_t size = static_cast<size_t>(fake->description.width) *
                      static_cast<size_t>(fake->description.bytesPerPixel);
  fake->rows.emplace_back(pixels, pixels + size);
  return row == fake->failRow ? fake->rowAnswer : 0;
}

inline const PixelReceiverInterfaceOps kFakeReceiverOps = {
    &FakeLookup, &FakeCount, &FakeCount, &FakeUnused, &FakeUnused,
    &FakeChoose, &FakeBegin, &FakeRow,   &FakeSlot8};

inline FakeReceiver::FakeReceiver() : ops(&kFakeReceiverOps) {}

struct DecodeSetup {
  uint16_t readerFormat;
  std::string path;  // as the module would pass it
  bool openSource = true;
  const Guid* receiverId = &kPixelReceiverInterfaceId;
  // When set, the job is this reader's, kept from one decode to the next as the import keeps it.
  std::shared_ptr<hostsim::ImageReaderObject> reader = nullptr;
};

// Runs one decode as the import does; gives DecodeInto's answer, or the code of the step before
// it that failed. Every reference taken is given back. `beforeDecode`, when given, runs after the
// job is made and before DecodeInto, to change the file under the opened source.
inline ResultCode RunDecode(const DecodeSetup& setup, FakeReceiver& receiver,
                            const std::function<void()>& beforeDecode = {}) {
  auto* factory = hostsim::MakeObject<hostsim::DataSourceFactoryObject>()
                      ->Handout<DataSourceFactory>();
  DataSource* source = nullptr;
  ResultCode code = factory->ops->NewDataSource(factory, &source);
  if (code == 0 && setup.openSource) {
    const SourceFormat format{setup.readerFormat, {0, 1, -1, 0}};
    code = factory->ops->OpenFileSource(factory, source, &format, setup.path.c_str(), 0);
  }
  auto reader = setup.reader                                   ? setup.reader
                : setup.readerFormat == hostsim::kPngFormatId ? hostsim::MakePngReader()
                : setup.readerFormat == hostsim::kGifFormatId ? hostsim::MakeGifReader()
                                                              : hostsim::MakeJpegReader();
  auto* readerAbi = reader->Handout<ImageReader>();
  ReaderJob* job = nullptr;
  if (code == 0) code = readerAbi->ops->OpenReaderJob(readerAbi, source, &job);
  if (code == 0 && beforeDecode) beforeDecode();
  if (code == 0) code = job->ops->DecodeInto(job, receiver.AsObject(), setup.receiverId);
  if (job != nullptr) job->ops->Release(job);
  if (source != nullptr) source->ops->Release(source);
  readerAbi->ops->Release(readerAbi);
  factory->ops->Release(factory);
  return code;
}

inline ResultCode DecodeFixture(uint16_t readerFormat, const std::string& name,
                                FakeReceiver& receiver) {
  return RunDecode(DecodeSetup{readerFormat, Fixture(name)}, receiver);
}

}  // namespace imaging_test
