/*
 * Serves one cast library of the movie model. The object holds the library's number and looks it
 * up again in each call, so a library the model does not have is answered with
 * kErrMovieNoSuchCastLib instead of being reached through a stale pointer. CreateMember only adds
 * the entry to the model; GetMember then gives an object for it.
 */
#include "hostsim/movie/cast_library_object.h"

#include "hostsim/core/operation_table.h"
#include "hostsim/movie/cast_member_object.h"
#include "hostsim/movie/held_values.h"

namespace hostsim {
namespace {

constexpr CastLibraryOps kCastLibraryOps = [] {
  CastLibraryOps ops = OperationTable<CastLibraryOps>();
  Bind<&CastLibraryObject::NextFreeMember>(ops.NextFreeMember);
  Bind<&CastLibraryObject::GetMember>(ops.GetMember);
  Bind<&CastLibraryObject::CreateMember>(ops.CreateMember);
  return ops;
}();

}  // namespace

CastLibraryObject::CastLibraryObject(Host& host, MovieModel& model, int32_t number)
    : HostObjectBase(&kCastLibraryOps, "CastLibrary"), host_(host), model_(model),
      number_(number) {}

ResultCode CastLibraryObject::NextFreeMember(int32_t number, int32_t* next) {
  if (next == nullptr) return kHostErrBadArgument;
  *next = 0;
  HOSTSIM_GATE("CastLibrary.NextFreeMember");
  const CastLibData* lib = model_.CastLib(number_);
  if (lib == nullptr) return kErrMovieNoSuchCastLib;
  *next = lib->NextFreeMember(number, model_.maxMembers);
  // Member numbers start at 1, which leaves 0 free to mean that no number was found.
  return *next == 0 ? kErrMovieNoFreeMember : kOk;
}

ResultCode CastLibraryObject::GetMember(int32_t number, CastMember** out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = nullptr;
  HOSTSIM_GATE("CastLibrary.GetMember");
  const CastLibData* lib = model_.CastLib(number_);
  if (lib == nullptr) return kErrMovieNoSuchCastLib;
  // Checked here so that a missing member is reported at once. The new object carries only the two
  // numbers and repeats the search on each of its calls.
  if (lib->Member(number) == nullptr) return kErrMovieNoSuchMember;
  *out = MakeObject<CastMemberObject>(host_, model_, MemberRef{number_, number})
             ->Handout<CastMember>();
  return kOk;
}

ResultCode CastLibraryObject::CreateMember(int32_t number, HostSymbol type) {
  HOSTSIM_GATE("CastLibrary.CreateMember");
  CastLibData* lib = model_.CastLib(number_);
  if (lib == nullptr) return kErrMovieNoSuchCastLib;
  // Both ends are allowed: with maxMembers at 100, numbers 1 and 100 pass while 0 and 101 are
  // refused.
  if (number < 1 || number > model_.maxMembers) return kErrMovieBadNumber;
  std::string typeName;
  if (Named(host_, type, "bitmap")) {
    typeName = "bitmap";
  } else if (Named(host_, type, "script")) {
    typeName = "script";
  } else {
    return kErrMovieBadType;
  }
  // The stand-in refuses to replace a member, so an import that miscounts its numbers shows up
  // as a refused call instead of silently overwriting the author's work.
  if (lib->Member(number) != nullptr) return kErrMovieMemberExists;
  // The one write comes after every check, so a refused call leaves the library unchanged.
  lib->members[number].type = typeName;
  return kOk;
}

}  // namespace hostsim
