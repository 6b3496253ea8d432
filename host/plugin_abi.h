// The component model between the host and this module, as both sides see it: the five exports,
// the class-table record, the instance header the host fills, the module's class and interface
// ids, and the operation tables of the module's four interfaces with the records they exchange.
// The layouts both sides rely on are pinned here, for every target.
//
// The thread rule: the host makes every call into the module, the exports, the operations and the
// pixel receiver's callbacks during DecodeInto alike, on its one thread and one at a time, so the
// module-wide variables that rely on this take no lock.
#pragma once

#include "host/abi.h"
#include "host/host_callback.h"
#include "host/imaging.h"
#include "host/movie.h"
#include "host/stores.h"

// Class and interface ids.
// {6ABCBF02-D4B5-11D3-8D34-005004D309A1}
constexpr Guid kRegistrationClassId = {0x6ABCBF02, 0xD4B5, 0x11D3,
                                       {0x8D, 0x34, 0x00, 0x50, 0x04, 0xD3, 0x09, 0xA1}};
// {6ABCBF01-D4B5-11D3-8D34-005004D309A1}
constexpr Guid kImporterClassId = {0x6ABCBF01, 0xD4B5, 0x11D3,
                                   {0x8D, 0x34, 0x00, 0x50, 0x04, 0xD3, 0x09, 0xA1}};
// {AC3E7803-0002-8FE5-0000-080007160DC3}
constexpr Guid kRegisterInterfaceId = {0xAC3E7803, 0x0002, 0x8FE5,
                                       {0x00, 0x00, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};
// {BCC00E6A-B303-11CF-9432-080007160DC3}
constexpr Guid kPixelReceiverInterfaceId = {0xBCC00E6A, 0xB303, 0x11CF,
                                            {0x94, 0x32, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};
// {AC401E5C-0001-A855-0000-0800072C6326}
constexpr Guid kAssetInterfaceId = {0xAC401E5C, 0x0001, 0xA855,
                                    {0x00, 0x00, 0x08, 0x00, 0x07, 0x2C, 0x63, 0x26}};
// {AC416431-000D-7D16-0000-080007160DC3}
constexpr Guid kPreferencesInterfaceId = {0xAC416431, 0x000D, 0x7D16,
                                          {0x00, 0x00, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};
// The COM class-factory interface, listed once for every class.
// {00000001-0000-0000-C000-000000000046}
constexpr Guid kClassFactoryId = {0x00000001, 0x0000, 0x0000,
                                  {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

constexpr uint32_t kClassTableVersion = 0x01000043;

// One element of the table DllGetClassInfo hands out.
#pragma pack(push, 4)
struct ClassInfoRecord {
  Guid classId;
  uint32_t classVersion;
  Guid interfaceId;
  uint32_t interfaceVersion;
};
#pragma pack(pop)
static_assert(sizeof(ClassInfoRecord) == 40);
static_assert(offsetof(ClassInfoRecord, interfaceId) == 20);
static_assert(offsetof(ClassInfoRecord, interfaceVersion) == 36);

// The first six words of every instance record, filled by the host before start-up. A word is
// pointer-sized, so the header is 24 bytes on 32-bit Windows.
struct HostInstanceHeader {
  const HostObjectOps* operations;  // the instance is itself a reference-counted host object
  uintptr_t host1;
  HostCallback* hostCallback;
  HostAllocator* hostAllocator;
  uintptr_t host4;
  uintptr_t host5;
};
static_assert(sizeof(HostInstanceHeader) == 6 * sizeof(void*));
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(HostInstanceHeader) == 24, "the 32-bit Windows header is six 4-byte words");
#endif

// The importer instance record, as the host reads it: after the header, nine reference fields
// (from assetCallback to formatRegistry), then the 8-byte options record.
constexpr size_t kImporterOptionsOffset = sizeof(HostInstanceHeader) + 9 * sizeof(void*);

// The records the host fills or reads for the module.
static_assert(sizeof(InsertionPoint) == 8 && offsetof(InsertionPoint, member) == 4);
static_assert(offsetof(SourceFormat, formatId) == 0 && offsetof(SourceFormat, fields) == 4);
static_assert(sizeof(SourceFormat) == 20);

using StartUpCallback = ResultCode(HOSTCALL*)(void* instance);
using ShutdownCallback = void(HOSTCALL*)(void* instance);
using InterfaceConstructor = ResultCode(HOSTCALL*)(void* instance, void** out);

// The five exports.
using DllGetClassInfoFn = ResultCode(HOSTCALL*)(HostAllocator* allocator, ClassInfoRecord** out);
using DllGetClassFormFn = ResultCode(HOSTCALL*)(const Guid* classId, uint32_t* instanceSize,
                                                StartUpCallback* startUp,
                                                ShutdownCallback* shutdown);
using DllGetInterfaceFn = ResultCode(HOSTCALL*)(void* instance, const Guid* classId,
                                                const Guid* iid, void** out);
using DllGetClassObjectFn = ResultCode(HOSTCALL*)(const void* a, const void* b, void** c);
using DllCanUnloadNowFn = ResultCode(HOSTCALL*)();

// An argument the module does not read; one machine word, as the host passes it.
using UnreadArg = uintptr_t;

struct RegisterInterface;
struct RegisterInterfaceOps {
  LM_OBJECT_OPS(RegisterInterface);
  ResultCode(HOSTCALL* WriteRegistryEntries)(RegisterInterface* self, RegistryStore* store,
                                             uint32_t moduleToken);
};
LM_SLOT(RegisterInterfaceOps, WriteRegistryEntries, 3);
struct RegisterInterface {
  const RegisterInterfaceOps* ops;
};
template <>
struct IidOf<RegisterInterface> {
  static constexpr Guid value = kRegisterInterfaceId;
};

struct PreferencesInterface;
struct PreferencesInterfaceOps {
  LM_OBJECT_OPS(PreferencesInterface);
  ResultCode(HOSTCALL* SetPreferenceStore)(PreferencesInterface* self, PreferenceStore* store);
};
LM_SLOT(PreferencesInterfaceOps, SetPreferenceStore, 3);
struct PreferencesInterface {
  const PreferencesInterfaceOps* ops;
};
template <>
struct IidOf<PreferencesInterface> {
  static constexpr Guid value = kPreferencesInterfaceId;
};

// Pixel formats the readers offer.
constexpr int32_t PixelFormatRGB = 0;
constexpr int32_t PixelFormatRGBA = 1;

// The reader's description of the image it is about to deliver.
struct ImageDescription {
  int32_t height;
  int32_t width;
  int32_t reserved[3];
  uint32_t pixelFormat;
  int16_t bytesPerPixel;
};
static_assert(offsetof(ImageDescription, pixelFormat) == 20);
static_assert(offsetof(ImageDescription, bytesPerPixel) == 24);

struct PixelReceiverInterface;
struct PixelReceiverInterfaceOps {
  LM_OBJECT_OPS(PixelReceiverInterface);
  ResultCode(HOSTCALL* Slot3)(PixelReceiverInterface* self, UnreadArg a);
  ResultCode(HOSTCALL* Slot4)(PixelReceiverInterface* self, UnreadArg a);
  // Takes the first acceptable format of the list, writes it into list[0] and 0 into *out.
  ResultCode(HOSTCALL* ChoosePixelFormat)(PixelReceiverInterface* self, int32_t count,
                                          int32_t* formats, int32_t a, int32_t b, int32_t c,
                                          int32_t d, int32_t* out);
  ResultCode(HOSTCALL* BeginImage)(PixelReceiverInterface* self, const ImageDescription* image);
  // Delivers one row, top row (0) first.
  ResultCode(HOSTCALL* ReceiveRow)(PixelReceiverInterface* self, int32_t row,
                                   const uint8_t* pixels, UnreadArg a);
  ResultCode(HOSTCALL* Slot8)(PixelReceiverInterface* self);
};
LM_SLOT(PixelReceiverInterfaceOps, ChoosePixelFormat, 5);
LM_SLOT(PixelReceiverInterfaceOps, BeginImage, 6);
LM_SLOT(PixelReceiverInterfaceOps, ReceiveRow, 7);
LM_SLOT(PixelReceiverInterfaceOps, Slot8, 8);
struct PixelReceiverInterface {
  const PixelReceiverInterfaceOps* ops;
};
template <>
struct IidOf<PixelReceiverInterface> {
  static constexpr Guid value = kPixelReceiverInterfaceId;
};

// The asset operations; the argument counts are part of the contract.
struct AssetInterface;
struct AssetInterfaceOps {
  LM_OBJECT_OPS(AssetInterface);
  ResultCode(HOSTCALL* Slot3)(AssetInterface* self, UnreadArg a, UnreadArg b);
  ResultCode(HOSTCALL* Slot4)(AssetInterface* self, UnreadArg a, UnreadArg b);
  ResultCode(HOSTCALL* Slot5)(AssetInterface* self, UnreadArg a, UnreadArg b, UnreadArg c,
                              UnreadArg d);
  ResultCode(HOSTCALL* SetAssetCallback)(AssetInterface* self, HostObject* callback);
  ResultCode(HOSTCALL* Slot7)(AssetInterface* self, UnreadArg a, UnreadArg b);
  // Writes -16, -16, 16, 16 into the four fields.
  ResultCode(HOSTCALL* GetDefaultRect)(AssetInterface* self, int32_t* rect);
  ResultCode(HOSTCALL* RunImport)(AssetInterface* self, UnreadArg a);
  ResultCode(HOSTCALL* Slot10)(AssetInterface* self, UnreadArg a);
  ResultCode(HOSTCALL* Slot11)(AssetInterface* self, UnreadArg a);
  ResultCode(HOSTCALL* Slot12)(AssetInterface* self);
  ResultCode(HOSTCALL* Slot13)(AssetInterface* self, int32_t* out);
  ResultCode(HOSTCALL* Slot14)(AssetInterface* self, int32_t* out);
  ResultCode(HOSTCALL* Slot15)(AssetInterface* self, UnreadArg a);
  ResultCode(HOSTCALL* Slot16)(AssetInterface* self, UnreadArg a);
  ResultCode(HOSTCALL* Slot17)(AssetInterface* self);
  ResultCode(HOSTCALL* Slot18)(AssetInterface* self, int32_t* out);
  ResultCode(HOSTCALL* Slot19)(AssetInterface* self, int32_t* out);
  ResultCode(HOSTCALL* Slot20)(AssetInterface* self, int32_t* out);
  ResultCode(HOSTCALL* Slot21)(AssetInterface* self, UnreadArg a);
  ResultCode(HOSTCALL* Slot22)(AssetInterface* self);
  ResultCode(HOSTCALL* Slot23)(AssetInterface* self, UnreadArg a, UnreadArg b);
  ResultCode(HOSTCALL* Slot24)(AssetInterface* self);
  ResultCode(HOSTCALL* Slot25)(AssetInterface* self, UnreadArg a, UnreadArg b);
  ResultCode(HOSTCALL* Slot26)(AssetInterface* self, UnreadArg a, UnreadArg b);
  ResultCode(HOSTCALL* Slot27)(AssetInterface* self, UnreadArg a, UnreadArg b);
  ResultCode(HOSTCALL* Slot28)(AssetInterface* self, UnreadArg a, UnreadArg b);
};
LM_SLOT(AssetInterfaceOps, SetAssetCallback, 6);
LM_SLOT(AssetInterfaceOps, GetDefaultRect, 8);
LM_SLOT(AssetInterfaceOps, RunImport, 9);
LM_SLOT(AssetInterfaceOps, Slot20, 20);
LM_SLOT(AssetInterfaceOps, Slot28, 28);
static_assert(sizeof(AssetInterfaceOps) == 29 * sizeof(void*));
struct AssetInterface {
  const AssetInterfaceOps* ops;
};
template <>
struct IidOf<AssetInterface> {
  static constexpr Guid value = kAssetInterfaceId;
};
