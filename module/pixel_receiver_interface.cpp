// The importer's PixelReceiverInterface table: the reader protocol's three operations and three
// positions that do nothing.
#include "import/pixel_receiver.h"
#include "importer/importer_instance.h"
#include "module/object_ops.h"

namespace {

using Self = PixelReceiverInterface;

ImporterInstance* Owner(Self* self) { return AsImporter(OwnerOf(self)); }

// Slots 3 and 4 take one argument and slot 8 takes none, so two stubs are needed: Bind accepts
// only a function of the slot's exact type. Both just answer kOk.
ResultCode HOSTCALL Nothing1(Self*, UnreadArg) { return kOk; }
ResultCode HOSTCALL Nothing0(Self*) { return kOk; }

// Only the count, the format list and the out pointer go on, joined by the importer's options; the
// four integers in between are ignored.
ResultCode HOSTCALL ChoosePixelFormatOp(Self* self, int32_t count, int32_t* formats, int32_t,
                                        int32_t, int32_t, int32_t, int32_t* out) {
  return ChoosePixelFormat(Owner(self)->options, count, formats, out);
}

// The PixelReceiver lives for this one call, so whatever ReceiveRow needs from BeginImage has to
// be kept outside it, reachable through the importer.
ResultCode HOSTCALL BeginImageOp(Self* self, const ImageDescription* image) {
  return PixelReceiver(*Owner(self)).BeginImage(image);
}

ResultCode HOSTCALL ReceiveRowOp(Self* self, int32_t row, const uint8_t* pixels, UnreadArg) {
  return PixelReceiver(*Owner(self)).ReceiveRow(row, pixels);
}

// Three object slots and the six bound here make nine, a size SlotAddress has written out.
constexpr ModuleTable<PixelReceiverInterfaceOps> kPixelReceiverOpsTable =
    ModuleTable<PixelReceiverInterfaceOps>()
        .BindObjectOps<Self>()
        .Bind(&PixelReceiverInterfaceOps::Slot3, Nothing1)
        .Bind(&PixelReceiverInterfaceOps::Slot4, Nothing1)
        .Bind(&PixelReceiverInterfaceOps::ChoosePixelFormat, ChoosePixelFormatOp)
        .Bind(&PixelReceiverInterfaceOps::BeginImage, BeginImageOp)
        .Bind(&PixelReceiverInterfaceOps::ReceiveRow, ReceiveRowOp)
        .Bind(&PixelReceiverInterfaceOps::Slot8, Nothing0);
static_assert(kPixelReceiverOpsTable.Complete());
constexpr PixelReceiverInterfaceOps kPixelReceiverOps = kPixelReceiverOpsTable.ops();

}  // namespace

ResultCode HOSTCALL NewPixelReceiverInterface(void* instance, void** out) {
  return NewInterfaceObject<PixelReceiverInterface>(instance, &kPixelReceiverOps, out);
}
