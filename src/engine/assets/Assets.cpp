#include "engine/assets/Assets.h"

#include <fstream>
#include <sstream>

#ifndef KORVANTA_ASSET_DIR
#define KORVANTA_ASSET_DIR "assets"
#endif

namespace engine {

namespace {
std::string& RootRef() {
  static std::string root = KORVANTA_ASSET_DIR;
  return root;
}

bool SafeName(const std::string& name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
    return false;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t slash = name.find('/', start);
    const std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}
}  // namespace

const std::string& Assets::Root() { return RootRef(); }
void Assets::SetRoot(std::string dir) { RootRef() = std::move(dir); }

std::string Assets::PathOf(const std::string& name) {
  if (!SafeName(name)) return {};
  return Root() + "/" + name + ".json";
}

bool Assets::Exists(const std::string& name) {
  const std::string p = PathOf(name);
  if (p.empty()) return false;
  std::ifstream f(p);
  return f.good();
}

std::optional<nlohmann::json> Assets::LoadJson(const std::string& name, std::string* error) {
  const std::string path = PathOf(name);
  auto fail = [&](const std::string& why) -> std::optional<nlohmann::json> {
    if (error) *error = why;
    return std::nullopt;
  };
  if (path.empty()) return fail("data asset '" + name + "': not a valid asset name");
  std::ifstream f(path, std::ios::binary);
  if (!f) return fail(path + ": missing");
  std::stringstream ss;
  ss << f.rdbuf();
  auto j = nlohmann::json::parse(ss.str(), nullptr, false);
  if (j.is_discarded()) return fail(path + ": not valid JSON");
  return j;
}

}  // namespace engine
