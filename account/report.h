// lumora-import --report: one HTML file that shows what an import made of a page, readable from
// the file system alone (every picture is a data: URI, nothing is fetched, no script runs):
// the start frame's stage as the player draws it with each layer outlined at its place, the
// members, the score, each button's states as playing the movie shows them, the page check's
// findings and notes, and the options the import ran with. After an update, also the members it
// updated and the sprites now drawn elsewhere, or its refusal, as the summary lists them.
//
// The pictures come from the stage renderer and the player that lumora-play uses; the facts
// about the page from the check's account. The movie is played on a copy, so the movie given is
// left as the import left it.
#pragma once

#include <string>

#include "hostsim/files/replace_file.h"
#include "hostsim/movie/movie_model.h"
#include "page_check.h"
#include "update_summary.h"

struct ReportInputs {
  const PageAccount& account;
  const hostsim::MovieModel& movie;
  const std::string& pageText;  // the page's bytes as read once, for its charset and img sizes
  bool check = false;    // the import ran in memory for --check, and nothing was kept
  const UpdateFindings* update = nullptr;  // what an update did; none for an import
};

// Writes the report, one UTF-8 HTML document, through `put` piece by piece as it is made (a
// section, a member's card, a button), so that it is never held whole; false when a piece could
// not be written. Whatever cannot be drawn, or is not drawn for the report's budget, is said in
// the page.
bool WriteImportReport(const ReportInputs& inputs, const hostsim::TextPut& put);
// The same report held whole, for a caller that wants it in memory.
std::string ImportReportHtml(const ReportInputs& inputs);

// How a text from the page reads in the report: the text itself when it is valid UTF-8; read as
// Latin-1 when the page declares that charset; otherwise with its stray bytes escaped as \xHH.
// `charset` is the declared charset in lower case, empty when the page declares none.
std::string ReadableText(const std::string& bytes, const std::string& charset);

// The charset the page declares in a <meta> tag (charset="..." or a content="...; charset=..."),
// in lower case; empty when it declares none. Only the first 1,024 bytes of the page are read.
std::string DeclaredCharset(const std::string& page);
