/*
 * Serves the properties, handlers and children of a movie to a module, reading and writing the
 * shared MovieModel at the time of the call. Names are matched one after another, and an unmatched
 * one gets a result code of its own. Values come in and go out through the host's value store,
 * while cast libraries and the score are handed out as new objects over the same model.
 */
#include "hostsim/movie/movie_object.h"

#include "hostsim/core/operation_table.h"
#include "hostsim/movie/cast_library_object.h"
#include "hostsim/movie/held_values.h"
#include "hostsim/movie/score_access_object.h"

namespace hostsim {
namespace {

constexpr MovieOps kMovieOps = [] {
  // The table is worked out at compile time and one copy serves each MovieObject; an operation is
  // tied to its method by a Bind line here.
  MovieOps ops = OperationTable<MovieOps>();
  Bind<&MovieObject::GetMovieProp>(ops.GetMovieProp);
  Bind<&MovieObject::SetMovieProp>(ops.SetMovieProp);
  Bind<&MovieObject::CallHandler>(ops.CallHandler);
  Bind<&MovieObject::GetCastLibrary>(ops.GetCastLibrary);
  Bind<&MovieObject::GetScoreAccess>(ops.GetScoreAccess);
  return ops;
}();

}  // namespace

MovieObject::MovieObject(Host& host, MovieModel& model)
    : HostObjectBase(&kMovieOps, "Movie"), host_(host), model_(model) {}

ResultCode MovieObject::GetMovieProp(HostSymbol name, HostValue* out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = HostValue{};
  HOSTSIM_GATE("Movie.GetMovieProp");
  if (Named(host_, name, "frame")) {
    *out = host_.values().Make(model_.frame);
  } else if (Named(host_, name, "activeCastLib")) {
    // The refusal concerns reading alone: SetMovieProp still stores a library number while the
    // flag is false.
    if (!model_.activeCastLibReadable) return kErrMovieUnreadable;
    *out = host_.values().Make(model_.activeCastLib);
  } else if (Named(host_, name, "scoreSelection")) {
    *out = host_.values().Make(model_.scoreSelection);
  } else {
    return kErrMovieNoSuchProperty;
  }
  return kOk;
}

ResultCode MovieObject::SetMovieProp(HostSymbol name, const HostValue* value) {
  HOSTSIM_GATE("Movie.SetMovieProp");
  if (Named(host_, name, "frame")) {
    const int32_t* frame = ValueAs<int32_t>(host_, value);
    if (frame == nullptr) return kErrMovieBadValue;
    if (*frame < 1 || *frame > model_.maxFrames) return kErrMovieBadNumber;
    model_.frame = *frame;
  } else if (Named(host_, name, "activeCastLib")) {
    const int32_t* number = ValueAs<int32_t>(host_, value);
    if (number == nullptr) return kErrMovieBadValue;
    // Tested before the store, so a refused number leaves the former library active.
    if (model_.CastLib(*number) == nullptr) return kErrMovieNoSuchCastLib;
    model_.activeCastLib = *number;
  } else if (Named(host_, name, "scoreSelection")) {
    const SelectionValue* selection = ValueAs<SelectionValue>(host_, value);
    if (selection == nullptr) return kErrMovieBadValue;
    model_.scoreSelection = *selection;
  } else {
    return kErrMovieNoSuchProperty;
  }
  return kOk;
}

ResultCode MovieObject::CallHandler(HostSymbol handler, int32_t count, const HostValue* arguments,
                                    HostValue* result) {
  // Cleared first, so a refused call and a successful "do", which has no result of its own, both
  // leave an empty value.
  if (result != nullptr) *result = HostValue{};
  HOSTSIM_GATE("Movie.CallHandler");
  if (count < 0 || (count > 0 && arguments == nullptr)) return kErrMovieBadArguments;
  if (Named(host_, handler, "String")) {
    if (count != 1) return kErrMovieBadArguments;
    const Value* argument = ValueOf(host_, &arguments[0]);
    if (argument == nullptr) return kErrMovieBadArguments;
    if (result != nullptr) *result = host_.values().Make(ValueText(*argument, host_.symbols()));
    return kOk;
  }
  if (Named(host_, handler, "do")) {
    if (count != 1) return kErrMovieBadArguments;
    const std::string* text = ValueAs<std::string>(host_, &arguments[0]);
    if (text == nullptr) return kErrMovieBadArguments;
    // The caller learns only that the script failed; the reason stays in the model's statement
    // records.
    return model_.RunStatement(*text) ? kOk : kErrMovieScriptError;
  }
  return kErrMovieNoSuchHandler;
}

ResultCode MovieObject::GetCastLibrary(int32_t number, CastLibrary** out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = nullptr;
  HOSTSIM_GATE("Movie.GetCastLibrary");
  // The new object is given the number and not the data, so this test covers only the moment of
  // the call.
  if (model_.CastLib(number) == nullptr) return kErrMovieNoSuchCastLib;
  *out = MakeObject<CastLibraryObject>(host_, model_, number)->Handout<CastLibrary>();
  return kOk;
}

ResultCode MovieObject::GetScoreAccess(ScoreAccess** out) {
  if (out == nullptr) return kHostErrBadArgument;
  *out = nullptr;
  HOSTSIM_GATE("Movie.GetScoreAccess");
  *out = MakeObject<ScoreAccessObject>(host_, model_)->Handout<ScoreAccess>();
  return kOk;
}

}  // namespace hostsim
