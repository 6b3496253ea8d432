// The ScoreSprite host object: one cell of the edit frame of a ScoreAccess, channel 1 and up or 0
// for the frame-script cell. Its operations read and change the access's edit buffer while the
// frame it was given in is still the one being edited.
#pragma once

#include <memory>

#include "host/movie.h"
#include "hostsim/core/host.h"
#include "hostsim/core/host_object.h"
#include "hostsim/movie/movie_model.h"
#include "hostsim/movie/score_access_object.h"

namespace hostsim {

class ScoreSpriteObject : public HostObjectBase {
 public:
  ScoreSpriteObject(Host& host, std::shared_ptr<ScoreAccessObject> access, int32_t channel,
                    uint64_t generation);
  ResultCode GetSpriteProp(HostSymbol name, HostValue* out);
  ResultCode SetSpriteProp(HostSymbol name, const HostValue* value);

 private:
  bool Current() const;
  Host& host_;
  std::shared_ptr<ScoreAccessObject> access_;
  int32_t channel_;
  uint64_t generation_;
};

}  // namespace hostsim
