// Every failure code the stand-in host answers, with what each means. The module passes host codes
// through unchanged, so a test can tell which host refusal ended an operation by the code alone;
// each code names one reason, and kHostCodes lists them all once with their text.
#pragma once

#include <string>

#include "host/abi.h"

namespace hostsim {

// Services, memory, values and stores.
constexpr ResultCode kHostErrBadArgument = Code(0x80041001u);
constexpr ResultCode kHostErrNoMemory = Code(0x80041002u);
constexpr ResultCode kHostErrBadHandle = Code(0x80041003u);
// The handle is live but a lock is still held; kHostErrNotLocked is the reverse, an unlock with no
// lock left to give back.
constexpr ResultCode kHostErrHandleLocked = Code(0x80041004u);
constexpr ResultCode kHostErrNotLocked = Code(0x80041005u);
// ValueStore::Drop zeroes the HostValue it is given, so a second drop of it finds no slot: the
// "dropped twice" of the table.
constexpr ResultCode kHostErrBadValue = Code(0x80041006u);
// Here the value is held but is of another kind than needed, unlike kHostErrBadValue, where
// nothing is held.
constexpr ResultCode kHostErrWrongKind = Code(0x80041007u);
constexpr ResultCode kHostErrUnknownName = Code(0x80041008u);
constexpr ResultCode kHostErrFileNotFound = Code(0x80041009u);
// Key, type and size must all match, so a record under the right key but with another size also
// ends here.
constexpr ResultCode kHostErrNoPreference = Code(0x8004100Au);
constexpr ResultCode kHostErrStoreWrite = Code(0x8004100Bu);
constexpr ResultCode kHostErrRefused = Code(0x8004100Cu);
constexpr ResultCode kHostErrNotInstalled = Code(0x8004100Du);
// Last of its run: a new code here takes 0x8004100F, well below the movie's first, 0x80041101.
constexpr ResultCode kHostErrInUse = Code(0x8004100Eu);

// The movie and its objects.
constexpr ResultCode kErrMovieNoSuchProperty = Code(0x80041101u);
// Kept apart from kHostErrWrongKind, so the code alone shows that the movie refused the value.
constexpr ResultCode kErrMovieBadValue = Code(0x80041102u);
// The property name is known here, unlike with kErrMovieNoSuchProperty, but reading it has been
// turned off.
constexpr ResultCode kErrMovieUnreadable = Code(0x80041103u);
constexpr ResultCode kErrMovieNoSuchCastLib = Code(0x80041104u);
constexpr ResultCode kErrMovieNoSuchMember = Code(0x80041105u);
// The reverse of kErrMovieNoSuchMember: CreateMember needs a number that is still unused.
constexpr ResultCode kErrMovieMemberExists = Code(0x80041106u);
// About a number that is out of range, for frames and channels as well as members, not about an
// empty place within the range.
constexpr ResultCode kErrMovieBadNumber = Code(0x80041107u);
constexpr ResultCode kErrMovieBadType = Code(0x80041108u);
constexpr ResultCode kErrMovieNoSuchHandler = Code(0x80041109u);
constexpr ResultCode kErrMovieBadArguments = Code(0x8004110Au);
constexpr ResultCode kErrMovieScriptError = Code(0x8004110Bu);
constexpr ResultCode kErrMovieNotEditing = Code(0x8004110Cu);
// Unlike kErrMovieNotEditing, which is about access outside frame edits, this is about a sprite
// that outlived the storing of its frame.
constexpr ResultCode kErrMovieStaleSprite = Code(0x8004110Du);
constexpr ResultCode kErrMovieNoFreeMember = Code(0x8004110Eu);

// Paths, files and streams.
constexpr ResultCode kHostErrTextTooLong = Code(0x80047002u);
constexpr ResultCode kHostErrNoPath = Code(0x80047003u);
constexpr ResultCode kHostErrStreamNotOpen = Code(0x80047004u);
// A short read is a failure, whereas a short answer from NextReader is kHostEnumerationEnd and is
// not.
constexpr ResultCode kHostErrReadPastEnd = Code(0x80047005u);
constexpr ResultCode kHostErrFileTooLarge = Code(0x80047006u);

// Decoding and the image readers.
constexpr ResultCode kHostErrNotAnImage = Code(0x80047101u);
// The data is damaged or ends early; bytes of another format give kHostErrNotAnImage instead.
constexpr ResultCode kHostErrCorruptImage = Code(0x80047102u);
constexpr ResultCode kHostErrImageTooLarge = Code(0x80047103u);
constexpr ResultCode kHostErrSourceNotOpen = Code(0x80047104u);

// NextReader's answer when fewer readers than asked for were left; not a failure.
constexpr ResultCode kHostEnumerationEnd = 1;

// One row of the table below. Its texts are string literals, so an entry and its pointers stay
// valid for the whole run.
struct HostCode {
  // FindHostCode returns the first match, so a number used twice would hide the later row.
  ResultCode code;
  // Written by hand beside the constant; renaming the constant does not change it.
  const char* name;
  const char* meaning;
};

// A code without a row here makes FindHostCode return none, so a new failure constant needs its
// row too. kHostEnumerationEnd has no row and is therefore not found. The order of the rows does
// not matter to the search.
inline constexpr HostCode kHostCodes[] = {
    {kHostErrBadArgument, "kHostErrBadArgument", "a needed pointer was none"},
    {kHostErrNoMemory, "kHostErrNoMemory", "an allocation was refused"},
    {kHostErrBadHandle, "kHostErrBadHandle", "not a live handle of this host"},
    {kHostErrHandleLocked, "kHostErrHandleLocked", "freed or taken while locked"},
    {kHostErrNotLocked, "kHostErrNotLocked", "unlocked more often than locked"},
    {kHostErrBadValue, "kHostErrBadValue", "a value not held (dropped twice)"},
    {kHostErrWrongKind, "kHostErrWrongKind", "a value of another kind"},
    {kHostErrUnknownName, "kHostErrUnknownName", "a format or symbol name unknown"},
    {kHostErrFileNotFound, "kHostErrFileNotFound", "a file that cannot be opened"},
    {kHostErrNoPreference, "kHostErrNoPreference", "no record of that key, type and size"},
    {kHostErrStoreWrite, "kHostErrStoreWrite", "the store's file was not written"},
    {kHostErrRefused, "kHostErrRefused", "refused, as a test asked"},
    {kHostErrNotInstalled, "kHostErrNotInstalled", "a host part not installed yet"},
    {kHostErrInUse, "kHostErrInUse", "still in use (instances alive)"},
    {kErrMovieNoSuchProperty, "kErrMovieNoSuchProperty", "unknown property name"},
    {kErrMovieBadValue, "kErrMovieBadValue", "value of the wrong kind"},
    {kErrMovieUnreadable, "kErrMovieUnreadable", "property made unreadable"},
    {kErrMovieNoSuchCastLib, "kErrMovieNoSuchCastLib", "no cast library of that number"},
    {kErrMovieNoSuchMember, "kErrMovieNoSuchMember", "no member of that number"},
    {kErrMovieMemberExists, "kErrMovieMemberExists", "CreateMember on a used number"},
    {kErrMovieBadNumber, "kErrMovieBadNumber", "member, frame or channel out of range"},
    {kErrMovieBadType, "kErrMovieBadType", "member type unknown, or a member of the wrong kind"},
    {kErrMovieNoSuchHandler, "kErrMovieNoSuchHandler", "no handler of that name"},
    {kErrMovieBadArguments, "kErrMovieBadArguments", "handler argument count or kind"},
    {kErrMovieScriptError, "kErrMovieScriptError", "\"do\" could not run the text"},
    {kErrMovieNotEditing, "kErrMovieNotEditing", "cell access outside frame edits"},
    {kErrMovieStaleSprite, "kErrMovieStaleSprite", "sprite of a frame already stored"},
    {kErrMovieNoFreeMember, "kErrMovieNoFreeMember", "no free member number left"},
    {kHostErrTextTooLong, "kHostErrTextTooLong", "the buffer cannot hold the text and its NUL"},
    {kHostErrNoPath, "kHostErrNoPath", "the object was given no path yet"},
    {kHostErrStreamNotOpen, "kHostErrStreamNotOpen", "ReadBytes before OpenStream"},
    {kHostErrReadPastEnd, "kHostErrReadPastEnd", "fewer bytes left than asked for"},
    {kHostErrFileTooLarge, "kHostErrFileTooLarge", "the size does not fit 32 bits"},
    {kHostErrNotAnImage, "kHostErrNotAnImage", "the bytes are not of the reader's format"},
    {kHostErrCorruptImage, "kHostErrCorruptImage", "corrupt or cut short"},
    {kHostErrImageTooLarge, "kHostErrImageTooLarge", "a declared size beyond the limits"},
    {kHostErrSourceNotOpen, "kHostErrSourceNotOpen", "a data source without a file"},
};

// The entry of one of the stand-in's codes; none for any other code.
const HostCode* FindHostCode(ResultCode code);

// Any code as documents and messages print it, eight upper-case hex digits: "0x80045208".
std::string ResultText(ResultCode code);

}  // namespace hostsim
