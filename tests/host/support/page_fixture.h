// Exported pages made for a test: a temporary folder with an HTML page in the exporter's shape
// (one positioned div layer per image, annotation comments before the img) and copies of the
// image fixtures the layers refer to.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace lmtest {

struct PageLayer {
  std::string src;  // as the img tag writes it, relative to the page
  int left = 0;
  int top = 0;
  bool hidden = false;
  std::string annotation;  // e.g. "rollover=1 navbutton=0 swap=0"; empty for none
};

inline std::string ImageFixture(const std::string& name) {
  return std::string(LM_FIXTURES) + "/images/" + name;
}

// A plain page of positioned layers, one per source, at left 10*i and top 5*i for the i-th
// (counted from 1), each holding one img: the smallest page the import makes members from.
inline std::string PositionedLayersHtml(const std::vector<std::string>& sources) {
  std::string html = "<html><body>\n";
  int i = 0;
  for (const std::string& source : sources) {
    ++i;
    html += "<div style=\"position:absolute; left:" + std::to_string(10 * i) +
            "px; top:" + std::to_string(5 * i) + "px\"><img src=\"" + source + "\"></div>\n";
  }
  return html + "</body></html>\n";
}

class PageFolder {
 public:
  PageFolder() {
    std::random_device random;
    dir_ = std::filesystem::temp_directory_path() /
           ("lm-page-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(dir_ / "images");
  }
  ~PageFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  PageFolder(const PageFolder&) = delete;
  PageFolder& operator=(const PageFolder&) = delete;

  const std::filesystem::path& dir() const { return dir_; }

  // Copies a fixture image to images/<as>.
  std::string AddImage(const std::string& fixture, const std::string& as) {
    std::filesystem::copy_file(ImageFixture(fixture), dir_ / "images" / as,
                               std::filesystem::copy_options::overwrite_existing);
    return "images/" + as;
  }

  static std::string LayerHtml(const PageLayer& layer) {
    std::string html = "<div id=\"l\" style=\"position:absolute; left:" +
                       std::to_string(layer.left) + "px; top:" + std::to_string(layer.top) +
                       "px;" + (layer.hidden ? " visibility:invisible;" : "") + "\">\n";
    if (!layer.annotation.empty()) html += "<!-- norvo: " + layer.annotation + " -->\n";
    html += "<img src=\"" + layer.src + "\" border=\"0\">\n</div>\n";
    return html;
  }

  // Writes the page and answers its path.
  std::string WritePage(const std::vector<PageLayer>& layers, const std::string& name = "page.html",
                        const std::string& extraBody = "") {
    std::string html =
        "<html>\n<head>\n"
        "<title>page</title>\n</head>\n<body bgcolor=\"#ffffff\">\n";
    for (const PageLayer& layer : layers) html += LayerHtml(layer);
    html += extraBody + "</body>\n</html>\n";
    return WriteText(name, html);
  }

  std::string WriteText(const std::string& name, const std::string& text) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

 private:
  std::filesystem::path dir_;
};

}  // namespace lmtest
