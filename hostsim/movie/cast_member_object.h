// The CastMember host object: a member's properties, read as the host's defaults when the import
// never set them, and the media a bitmap member gets from MediaFromFileData.
#pragma once

#include "host/movie.h"
#include "hostsim/core/host.h"
#include "hostsim/core/host_object.h"
#include "hostsim/movie/movie_model.h"

namespace hostsim {

class CastMemberObject : public HostObjectBase {
 public:
  CastMemberObject(Host& host, MovieModel& model, MemberRef ref);
  ResultCode GetMemberProp(HostSymbol name, HostValue* out);
  ResultCode SetMemberProp(HostSymbol name, const HostValue* value);
  ResultCode AttachMedia(const HostValue* media);

 private:
  Host& host_;
  MovieModel& model_;
  MemberRef ref_;
};

}  // namespace hostsim
