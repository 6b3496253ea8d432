// The module's class and interface ids: the classes its table lists, the interfaces the host asks
// its instances for, and the class factory every class lists.
#pragma once

#include "host/abi.h"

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
