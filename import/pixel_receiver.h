// The receiving end of the host's image readers: turns the delivered rows into a bottom-up
// device-independent bitmap in movable global memory and records the image's size and whether it
// has alpha. The receiver owns the bitmap block: a decode run through Receive starts with none and
// ends with none, so rows are stored only while a block is held.
#pragma once

#include <utility>

#include "host/pixel_receiver_interface.h"
#include "importer/importer_instance.h"

// What one decode told of its image, read as it ended.
struct ReceivedImage {
  bool received = false;  // the reader began an image and the receiver held a block for it
  int32_t width = 0;
  int32_t height = 0;
  bool hasAlpha = false;
};

// Takes the first acceptable format of the reader's list (RGB always, RGBA only with the
// "32-Bit with Alpha" option), writes it into formats[0] and 0 into *out.
ResultCode ChoosePixelFormat(const ImportOptions& options, int32_t count, int32_t* formats,
                             int32_t* out);

// A view over the receiver's fields of one importer instance record; the only code that changes
// them. Views are made where needed: the fields, not the view, keep the state.
class PixelReceiver {
 public:
  explicit PixelReceiver(ImporterInstance& record)
      : fields_(record.receiver), rows_(record.receiverRows) {}

  // Sets up the bitmap block for the described image.
  ResultCode BeginImage(const ImageDescription* image);
  // Stores one row, in order of arrival from the top of the image down.
  ResultCode ReceiveRow(int32_t row, const uint8_t* pixels);

  // Runs `decode`, which has the host's reader call this receiver back, with no block held before
  // it, and frees the block it left after it, whatever way it ends. Answers decode's code and
  // writes what it received to *image.
  template <class Decode>
  ResultCode Receive(Decode&& decode, ReceivedImage* image) {
    FreeBlock();
    struct FreeAtEnd {
      PixelReceiver& receiver;
      ~FreeAtEnd() { receiver.FreeBlock(); }
    } freeAtEnd{*this};
    const ResultCode code = std::forward<Decode>(decode)();
    *image = Received();
    return code;
  }

  // Frees the bitmap block, if any, and forgets where rows would go, so that no row can reach the
  // freed memory.
  void FreeBlock();

  ReceivedImage Received() const;
  // The block as it stands, for the checks that read the bitmap itself.
  void* block() const { return fields_.dibHandle; }
  int32_t rowStride() const { return fields_.rowStride; }
  const uint8_t* writePosition() const { return fields_.dibWritePos; }

 private:
  static void CheckLayout();

  PixelReceiverFields& fields_;
  PixelReceiverRowCount& rows_;
};

// The pixel kind that marks an agreed format.
constexpr uint16_t kPixelKindAgreed = 3;
// Alpha values from here up count as opaque.
constexpr uint8_t kOpaqueAlpha = 250;
