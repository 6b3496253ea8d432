// lumora-import --check: one account of a page, drawn from the module's own scanner and layout
// rules (their sources are compiled into this library) and from what the stand-in host saw while
// the import ran in memory. The text and the JSON document only lay the account out. The report
// (report.h) lays it out beside what the account does not hold: it reads the page's bytes again
// for their declared charset and the img tags' sizes, and draws and plays the movie.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "support/import_options.h"
#include "hostsim/movie/movie_model.h"
#include "hostsim/session/import_session.h"
#include "page_places.h"
#include "summary.h"

struct UpdateFindings;

// One layer as the layer finder yields it, in page order.
struct CheckedLayer {
  int32_t number = 0;  // from 1, in page order
  page_places::TextPlace place{0, 0};
  std::optional<std::string> id;  // the layer tag's id attribute as written
  std::string source;             // the image source as the page wrote it
  int32_t left = 0;
  int32_t top = 0;
  bool visible = true;
  std::optional<int32_t> width;  // the decoded size, when a member was made
  std::optional<int32_t> height;
  // What it is in the movie: "plain image", "rollover", "multi-state button",
  // "three-state button", "swap", "shown by a swap", "over state" (and the other states),
  // "hidden layer".
  std::vector<std::string> roles;
  // What its behaviours read, one line each ("over: member 5 (layer 6 \"navHomeOver\")").
  std::vector<std::string> reads;
  std::optional<int32_t> stateOf;  // the layer number of the button or rollover it is a state of
  std::string state;               // which state it is there ("over", "down and ON", ...)
  std::optional<int32_t> shownBy;  // the swap layer that shows it
  std::optional<int32_t> member;
  std::optional<int32_t> channel;
  std::string skipped;  // why it became no member; empty when it became one
  int32_t imageTag = -1;  // the offset of its img tag's "<" in the page
};

// Something a designer should fix (a finding) or should know (a note).
struct CheckItem {
  bool finding = true;
  std::string kind;                   // a short fixed name, e.g. "missing-states"
  std::optional<int32_t> layer;       // the layer it is about, when it is about one
  page_places::TextPlace place{0, 0};  // where in the page
  std::string text;                   // what it is and what happens in the movie
};

struct PageAccount {
  std::string page;                  // as the import was given it (absolute)
  std::vector<std::string> options;  // the options assumed, one line each
  std::vector<CheckedLayer> layers;
  std::vector<CheckItem> items;
  std::vector<std::string> messages;  // the import's message boxes
  // The run was an update: a layer's member is the one it updated, not one it created.
  bool update = false;
  // With linked pages: each page the import takes and each layer's link, one line each; empty
  // for a one-page import, whose account then reads as it always did.
  std::vector<std::string> pages;
  std::vector<std::string> links;
  // The same pages for the report: each page's file name, its first frame in the movie (0 when
  // it was not read), and its links with the page each leads to (-1 for none).
  struct SitePage {
    std::string name;
    int32_t firstFrame = 0;
    int32_t lastFrame = 0;
    std::vector<std::string> links;
    std::vector<int32_t> targets;
  };
  std::vector<SitePage> site;
};

// What the account is drawn from besides the page itself.
struct CheckInputs {
  std::string page;
  // The page's bytes as the run read them once (ReadPageBytes): every offset, line and column of
  // the account is counted on them, and nothing opens the page again.
  const std::string& pageBytes;
  const hostsim::MovieModel& movie;
  const std::set<MemberKey>& before;
  const hostsim::ImportOutcome& outcome;
  ImportOptions options;
  std::vector<std::string> optionLines;
  // What the run did as an update (update_summary.h): it made no member, and its layers are
  // the members it updated; none for an import.
  const UpdateFindings* update = nullptr;
};

// Answers the account, or none with the reason in *error when the page's bytes cannot be read
// by the module's scanner.
std::optional<PageAccount> BuildPageAccount(const CheckInputs& inputs, std::string* error);

// The exit status of a check: 3 with any finding, 0 with none (notes do not count).
int CheckExitStatus(const PageAccount& account);

void PrintAccountText(std::ostream& out, const PageAccount& account);
// The account as one JSON document, indented, with its line end.
std::string AccountJson(const PageAccount& account);
