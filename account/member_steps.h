// Where an import's members lie in the cast, and what follows when they are not where an update
// looks. The import numbers its members through NextFreeMember, so it steps around members taken
// before it: with member 3 taken the images go to 1, 2, 4, 5. Its buttons, whose behaviours find
// their state images by number, then show the member taken in between, and an update, which checks
// member insertion point + k for image k, refuses it. The update keeps that rule (any looser walk
// could match another import's members or members the author renamed); these say it instead.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "hostsim/imaging/image_log.h"
#include "hostsim/movie/movie_model.h"
#include "page_check.h"
#include "summary.h"

// The members taken before the import that lie between its first and its last new member in the
// cast library it filled, in order; empty when its members are consecutive.
std::vector<int32_t> SteppedOver(const hostsim::MovieModel& movie,
                                 const std::set<MemberKey>& before);

// "member 2" or "members 2, 5 and 9".
std::string MemberList(const std::vector<int32_t>& numbers);

// One sentence for the summary, the check and the report: which members the import stepped over,
// and what that costs the author; empty when it stepped over none.
std::string SteppedOverText(const std::vector<int32_t>& stepped);

// The check's items for an import that stepped over members: a note naming them, and a finding
// `members-not-consecutive` for each button or rollover whose own members are split by one.
std::vector<CheckItem> SteppedOverItems(const std::vector<CheckedLayer>& layers,
                                        const std::vector<int32_t>& stepped);

// The leaf names of the images the run decoded, in the order it read them: those an update
// compares with the members' names.
std::vector<std::string> DecodedImageNames(const std::vector<hostsim::ImageRecord>& records);

// For a refused update, what the author can do about it, read from the cast as it stands: when
// the member at `insertionPoint` does not carry the first image's name and another bitmap does,
// where the earlier import seems to start; and when the earlier import's members are found in
// order but with members taken before it in between, which ones it stepped over.
std::vector<std::string> RefusalHints(const hostsim::MovieModel& movie, int32_t insertionPoint,
                                      const std::vector<std::string>& imageNames);
