// The stand-in host's own failure codes. The module passes host codes through unchanged, so a
// test can tell which host refusal ended an operation by the code alone; each names one reason.
#pragma once

#include "host/abi.h"

namespace hostsim {

constexpr ResultCode kHostErrBadArgument = Code(0x80041001u);   // a needed pointer was none
constexpr ResultCode kHostErrNoMemory = Code(0x80041002u);      // an allocation was refused
constexpr ResultCode kHostErrBadHandle = Code(0x80041003u);     // not a live handle of this host
constexpr ResultCode kHostErrHandleLocked = Code(0x80041004u);  // freed or taken while locked
constexpr ResultCode kHostErrNotLocked = Code(0x80041005u);     // unlocked more often than locked
constexpr ResultCode kHostErrBadValue = Code(0x80041006u);      // a value not held (dropped twice)
constexpr ResultCode kHostErrWrongKind = Code(0x80041007u);     // a value of another kind
constexpr ResultCode kHostErrUnknownName = Code(0x80041008u);   // a format or symbol name unknown
constexpr ResultCode kHostErrFileNotFound = Code(0x80041009u);  // a file that cannot be opened
constexpr ResultCode kHostErrNoPreference = Code(0x8004100Au);  // no record of that key/type/size
constexpr ResultCode kHostErrStoreWrite = Code(0x8004100Bu);    // the store's file was not written
constexpr ResultCode kHostErrRefused = Code(0x8004100Cu);       // a store refused, as a test asked
constexpr ResultCode kHostErrNotInstalled = Code(0x8004100Du);  // a host part not installed yet
constexpr ResultCode kHostErrInUse = Code(0x8004100Eu);        // still in use (instances alive)
// NextReader's answer when fewer readers than asked for were left.
constexpr ResultCode kHostEnumerationEnd = 1;

}  // namespace hostsim
