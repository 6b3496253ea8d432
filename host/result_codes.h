// The module's own result codes. Host codes pass through the module unchanged.
#pragma once

#include "host/abi.h"

constexpr ResultCode ErrBadArgument = Code(0x80040001u);
constexpr ResultCode ErrOutOfMemory = Code(0x80040002u);
constexpr ResultCode ErrObjectsAlive = Code(0x80040003u);
constexpr ResultCode ErrNoSuchInterface = Code(0x80040004u);
constexpr ResultCode ErrNoSuchClass = Code(0x80040005u);
constexpr ResultCode ErrNotProvided2000 = Code(0x800407D0u);
constexpr ResultCode ErrNotProvided2005 = Code(0x800407D5u);
constexpr ResultCode ErrNotProvided2015 = Code(0x800407DFu);
constexpr ResultCode ErrImportFailed = Code(0x80045208u);
// An update whose page does not match the members it would update: nothing was changed.
constexpr ResultCode ErrUpdateRefused = Code(0x80045209u);
