// "Import Linked Pages": the chosen page and the pages its layers' links lead to, imported into one
// movie. The run's entry, which import/run_import.cpp calls in place of the one-page import when
// the option is on; the rules a link is judged by are in import/link_rules.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"
#include "support/import_limits.h"
#include "import/import_run.h"
#include "import/link_rules.h"
#include "import/layout.h"
#include "import/pixel_receiver.h"
#include "scanner/html_document.h"

// One page's part of the score: its finished records, and for each record the index of the page
// its link leads to (-1 for none). Filled by ImportLinkedPages; read by WriteLinkedScore.
struct LinkedScorePage {
  LayerTable* table = nullptr;
  std::vector<int32_t> goToPage;
  std::string fileName;
};

// Score writing for linked pages: the behaviour members once, one "LM Go to" member per page a
// link leads to (with the score and behaviours options on), then page k over the span the first
// page takes by the one-page rule, beginning k spans after the first page's first frame, in the
// same channels; the playhead is on a page's first frame while its sprites and statements are
// written, and on the first page's first frame at the end.
void WriteLinkedScore(ImportRun& run, std::vector<LinkedScorePage>& pages, bool firstPageAnnotated);

// What the linked-pages import asks of the run it is part of: the pages, one at a time, and the
// images, each made into a bitmap member by the run's own steps.
class LinkedPageSource {
 public:
  virtual ~LinkedPageSource() = default;
  // The page the dialog chose is open already; this opens a linked one as the run's document,
  // closing the one before. *readable is false, with kOk, for a page that cannot be had (missing,
  // not a regular file, not to be opened); a code ends the run.
  virtual ResultCode OpenLinkedPage(const char* path, bool* readable) = 0;
  virtual HtmlDocument& Document() = 0;
  // Closes the page file; the document stays readable until the next page is opened.
  virtual void ClosePageFile() = 0;
  // Reads the image `source` (as the page writes it) of the page in `folder` as the one-page
  // import reads a layer's image and makes a bitmap member of it with its name, alpha and dither,
  // but no registration point. *have is false when the image cannot be had, and the image is
  // then reported as the one-page import reports it.
  virtual ResultCode ImportImage(const char* folder, const char* source, int32_t* memberNumber,
                                 ReceivedImage* image, bool* have) = 0;
};

// What the author is told at the end beyond the images' message.
struct LinkedOutcome {
  int32_t importedImages = 0;  // members made (shared ones once)
  bool pageUnreadable = false;
};

// Imports the chosen page at `firstPage` (its folder `firstFolder`, as the host gives it) and the
// pages its links lead to, breadth-first in the order of the layers, each page once, at most
// import_limits::kMostLinkedPages; then the layout over all of them and the score.
ResultCode ImportLinkedPages(ImportRun& run, LinkedPageSource& source, const char* firstPage,
                             const char* firstFolder, LinkedOutcome* outcome);
