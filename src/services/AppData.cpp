/*
 * Reads a JSON catalogue body into AppData records. ParseCatalogue parses the body, finds the
 * "data" list and hands its entries one at a time to ReadEntry, which copies the texts, resolves
 * picture addresses through ResolveAddress, then checks the addresses and the rating. The reason
 * for a refusal travels up in a problem string that ParseCatalogue logs with the entry's index. A
 * bad entry costs only itself, while an unusable body ends the read.
 */
#include "services/AppData.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/net/Address.h"
#include "engine/platform/Application.h"

namespace {

// A text value of at most `maxBytes`; nlohmann has already refused
// ill-formed UTF-8 while parsing.
bool Text(const nlohmann::json& entry, const char* key, size_t maxBytes, std::string& out, std::string& problem) {
  auto it = entry.find(key);
  // The comma operator stores the message and then yields false; `out` stays untouched on a
  // refusal.
  if (it == entry.end()) return problem = std::string("\"") + key + "\" is missing", false;
  if (!it->is_string()) return problem = std::string("\"") + key + "\" is not a text", false;
  const auto& s = it->get_ref<const std::string&>();
  if (s.size() > maxBytes)
    return problem = std::string("\"") + key + "\" is longer than " + std::to_string(maxBytes) + " bytes", false;
  out = s;
  return true;
}

// A number, or a text holding a decimal number ("4.5").
std::optional<float> Star(const nlohmann::json& v) {
  double d = 0.0;
  if (v.is_number()) {
    d = v.get<double>();
  } else if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, d);
    // The number has to fill the whole text: "4.5" passes, while "4.5 stars" stops early and is
    // refused.
    if (ec != std::errc() || p != end || s.empty()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  // from_chars also accepts "inf" and "nan", so finiteness is tested here.
  if (!std::isfinite(d) || std::fabs(d) > 1e6) return std::nullopt;
  return float(d);
}

bool HasScheme(std::string_view a) {
  const size_t colon = a.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(a[0]))) return false;
  return std::all_of(a.begin(), a.begin() + std::ptrdiff_t(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  });
}

bool ReadEntry(const nlohmann::json& e, const CatalogueLimits& lim, std::string_view base, AppData& a,
               std::string& problem) {
  if (!e.is_object()) return problem = "not an object", false;
  if (!Text(e, "name", lim.maxNameBytes, a.name, problem) ||
      !Text(e, "description", lim.maxDescriptionBytes, a.description, problem) ||
      !Text(e, "link_download", lim.maxAddressBytes, a.linkDownload, problem) ||
      !Text(e, "image", lim.maxAddressBytes, a.linkLogo, problem) ||
      !Text(e, "image_cover", lim.maxAddressBytes, a.linkBanner, problem))
    return false;
  // Has to run before the web-address checks below, since "logo.png" can pass them only once
  // joined to the base. The download link is not resolved.
  if (!base.empty()) {
    a.linkLogo = ResolveAddress(base, a.linkLogo);
    a.linkBanner = ResolveAddress(base, a.linkBanner);
  }
  if (a.name.empty()) return problem = "\"name\" is empty", false;
  // The same rule the install buttons meet when they open it.
  if (!engine::Application::CanOpenURL(a.linkDownload))
    return problem = "\"link_download\" is not a web or store address", false;
  if (!engine::IsWebAddress(a.linkLogo)) return problem = "\"image\" is not a web address", false;
  if (!engine::IsWebAddress(a.linkBanner)) return problem = "\"image_cover\" is not a web address", false;
  auto it = e.find("star");
  if (it == e.end()) return problem = "\"star\" is missing", false;
  auto star = Star(*it);
  if (!star) return problem = "\"star\" is not a decimal number", false;
  a.star = *star;
  return true;
}

}  // namespace

std::string ResolveAddress(std::string_view base, std::string_view address) {
  if (HasScheme(address) || !engine::IsWebAddress(base)) return std::string(address);
  const size_t schemeEnd = base.find("://") + 3;
  const size_t pathStart = std::min(base.find_first_of("/?#", schemeEnd), base.size());
  // Tested before the single slash, which would match too. An https base contributes just "https:"
  // here.
  if (address.starts_with("//")) return std::string(base.substr(0, schemeEnd - 2)) + std::string(address);
  if (address.starts_with("/")) return std::string(base.substr(0, pathStart)) + std::string(address);
  // The base's folder: up to its last '/' before any query or fragment.
  const std::string_view path = base.substr(0, std::min(base.find_first_of("?#", pathStart), base.size()));
  const size_t slash = path.rfind('/');
  const std::string folder = slash != std::string_view::npos && slash >= pathStart
                                 ? std::string(path.substr(0, slash + 1))
                                 : std::string(path) + "/";
  return folder + std::string(address);
}

bool ParseCatalogue(std::string_view body, const std::string& nameApp, std::vector<AppData>& out, nlohmann::json* json,
                    const CatalogueLimits& limits, std::string_view base) {
  out.clear();
  if (json) *json = nullptr;
  std::string error;
  std::optional<nlohmann::json> doc = engine::Assets::ParseJson(body, "catalogue", &error);
  if (!doc) {
    engine::Log::Info("More games: {}", error);
    return false;
  }
  // Copied because `doc` is still read below. A body that parses but has no usable list therefore
  // reaches the caller even though the result is false.
  if (json) *json = *doc;
  if (!doc->is_object()) {
    engine::Log::Info("More games: catalogue is not a JSON object");
    return false;
  }
  auto data = doc->find("data");
  if (data == doc->end() || !data->is_array()) {
    engine::Log::Info("More games: catalogue has no \"data\" list");
    return false;
  }
  const size_t n = std::min(data->size(), limits.maxEntries);
  if (data->size() > n) engine::Log::Info("More games: catalogue entries past {} ignored", n);
  for (size_t i = 0; i < n; ++i) {
    AppData a;
    // Taken from the loop index before anything is skipped: if entry 1 is refused, the ids run 0,
    // 2.
    a.id = int(i);
    std::string problem;
    if (!ReadEntry((*data)[i], limits, base, a, problem)) {
      engine::Log::Info("More games: catalogue entry {} left out: {}", i, problem);
      continue;
    }
    if (a.name != nameApp) out.push_back(std::move(a));
  }
  return true;
}
