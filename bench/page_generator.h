// Generated pages for the scanner's benchmarks and for seeding its fuzz corpus: the shape the
// Lumora editor exports (absolutely positioned div layers, each with an optional annotation
// comment and one img), optionally buried in filler text with inline tags.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// One exported layer: a positioned div, every third one hidden, every fourth one annotated.
inline std::string ExportedLayer(int index) {
  std::string layer = "<div id=\"Layer" + std::to_string(index) +
                      "\" style=\"position:absolute; left:" + std::to_string(index * 37 % 800) +
                      "px; top:" + std::to_string(index * 53 % 600) + "px; width:90px; height:24px";
  if (index % 3 == 2) {
    layer += "; visibility:invisible";
  }
  layer += "\">\n";
  if (index % 4 == 0) {
    layer += "<!-- norvo: rollover=1 navbutton=" + std::to_string(index % 8 == 0) + " swap=0 -->\n";
  }
  layer += "<img src=\"images/slice_" + std::to_string(index) +
           ".gif\" width=\"90\" height=\"24\" border=\"0\" alt=\"\"></div>\n";
  return layer;
}

// A page as the editor exports it, with `layers` layers and nothing else of note.
inline std::string ExportedPage(int layers) {
  std::string page =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<!-- -->\n"
      "<html>\n<head>\n<title>Exported page</title>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\n"
      "</head>\n<body bgcolor=\"#FFFFFF\" leftmargin=\"0\" topmargin=\"0\">\n";
  for (int i = 0; i < layers; ++i) {
    page += ExportedLayer(i);
  }
  page += "</body>\n</html>\n";
  return page;
}

// One paragraph of filler text with a few inline tags (one tag per 70 bytes or so).
inline const std::string& FillerParagraph() {
  static const std::string kParagraph =
      "<p class=\"copy\">Lorem ipsum dolor sit amet, <b>consectetur</b> adipiscing elit, sed do "
      "eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis "
      "nostrud exercitation <a href=\"more.html\">ullamco</a> laboris nisi ut aliquip ex ea "
      "commodo consequat. Duis aute irure dolor in reprehenderit in voluptate velit esse cillum "
      "dolore eu fugiat nulla pariatur.<br>\nExcepteur sint occaecat cupidatat non proident, "
      "sunt in culpa qui officia deserunt mollit anim id est laborum.</p>\n";
  return kParagraph;
}

// A page of about `bytes` bytes: filler paragraphs, and one exported layer after every
// `paragraphsPerLayer` paragraphs.
inline std::string FillerPage(size_t bytes, int paragraphsPerLayer) {
  std::string page = "<html>\n<body>\n";
  page.reserve(bytes + 1024);
  int paragraphs = 0;
  int layers = 0;
  while (page.size() < bytes) {
    page += FillerParagraph();
    if (++paragraphs % paragraphsPerLayer == 0) {
      page += ExportedLayer(layers++);
    }
  }
  page += "</body>\n</html>\n";
  return page;
}

}  // namespace bench
