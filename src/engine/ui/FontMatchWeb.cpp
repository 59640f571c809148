// Finding a font file by name in the browser build: there is no fontconfig,
// and the page packs Debian's DejaVu Sans (fonts-dejavu-core) under /fonts.
// Any sans-serif request gets it; other families are not there.
#include <string_view>

#include "engine/ui/Font.h"

namespace engine {

bool FontLibrary::Match(const std::string& pattern, std::string& file, std::string& family) {
  const std::string_view p(pattern);
  const size_t colon = p.find(':');
  const std::string_view name = p.substr(0, colon);
  const std::string_view style = colon == std::string_view::npos ? std::string_view{} : p.substr(colon + 1);
  if (name != "DejaVu Sans" && name != "sans-serif" && name != "sans") return false;
  const bool bold = style.find("bold") != std::string_view::npos;
  file = bold ? "/fonts/DejaVuSans-Bold.ttf" : "/fonts/DejaVuSans.ttf";
  family = "DejaVu Sans";
  return true;
}

}  // namespace engine
