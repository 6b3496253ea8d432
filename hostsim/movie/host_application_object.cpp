/*
 * Gives the module the movie being edited: a call through the constant operation table reaches
 * GetActiveMovie, which wraps the shared model in a new MovieObject.
 */
#include "hostsim/movie/host_application_object.h"

#include "hostsim/core/operation_table.h"
#include "hostsim/movie/movie_object.h"

namespace hostsim {
namespace {

constexpr HostApplicationOps kHostApplicationOps = [] {
  HostApplicationOps ops = OperationTable<HostApplicationOps>();
  Bind<&HostApplicationObject::GetActiveMovie>(ops.GetActiveMovie);
  return ops;
}();

}  // namespace

HostApplicationObject::HostApplicationObject(Host& host, MovieModel& model)
    : HostObjectBase(&kHostApplicationOps, "HostApplication"), host_(host), model_(model) {}

ResultCode HostApplicationObject::GetActiveMovie(Movie** out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = nullptr;
  // The caller's pointer is already null here, so leaving at the gate cannot hand back a stale
  // movie.
  HOSTSIM_GATE("HostApplication.GetActiveMovie");
  *out = MakeObject<MovieObject>(host_, model_)->Handout<Movie>();
  return kOk;
}

}  // namespace hostsim
