// Host class ids passed to CreateObject.
#pragma once

#include "host/abi.h"

// The class of the format registry, the reader catalogue and the data-source factory.
// {F3C0E046-33C0-11CF-B96E-080007160DC3}
constexpr Guid kImagingServicesClassId = {0xF3C0E046, 0x33C0, 0x11CF,
                                          {0xB9, 0x6E, 0x08, 0x00, 0x07, 0x16, 0x0D, 0xC3}};
// {D6D9F6A0-1639-11D0-9FAF-00A0C9008A48}
constexpr Guid kPathObjectClassId = {0xD6D9F6A0, 0x1639, 0x11D0,
                                     {0x9F, 0xAF, 0x00, 0xA0, 0xC9, 0x00, 0x8A, 0x48}};
// {D394EB1A-78EC-11D0-9037-00059A20195A}
constexpr Guid kFileAccessorClassId = {0xD394EB1A, 0x78EC, 0x11D0,
                                       {0x90, 0x37, 0x00, 0x05, 0x9A, 0x20, 0x19, 0x5A}};
