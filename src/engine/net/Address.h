// Which addresses the web client requests: http:// or https:// (any letter
// case, as curl reads them) with no blanks or control characters. Header-only
// so data readers can check addresses without linking the client.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace engine {

inline bool IsWebAddress(std::string_view url) {
  auto starts = [&](std::string_view scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
  };
  if (!starts("http://") && !starts("https://")) return false;
  return std::none_of(url.begin(), url.end(),
                      [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; });
}

}  // namespace engine
