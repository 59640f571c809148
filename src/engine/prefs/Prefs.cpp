// The process-wide store behind Prefs and where it lives by default.
#include "engine/prefs/Prefs.h"

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"

namespace engine {

namespace {

struct State {
  std::unique_ptr<SettingsStore> store;
  std::string directoryOverride;
};

// Built on the first call, so static objects elsewhere can use Prefs before main.
State& S() {
  static State s;
  return s;
}

std::string EnvDir(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

}  // namespace

bool Prefs::Open(const std::string& dir) {
  auto store = std::make_unique<SettingsStore>();
  const bool ok = store->Open(dir);
  // Installed even when opening failed: the store then keeps settings in memory, and IsOpen is
  // true. The old store closes here, after the new one opened.
  S().store = std::move(store);
  return ok;
}

void Prefs::Close() { S().store.reset(); }

bool Prefs::IsOpen() { return S().store != nullptr; }

std::string Prefs::DefaultDirectory() {
  if (!S().directoryOverride.empty()) return S().directoryOverride;
  // Relative values are invalid for XDG and would follow the working directory.
  const std::string xdg = EnvDir("XDG_DATA_HOME");
  // Both "/data" and "/data/" give "/data/korvanta/".
  if (!xdg.empty() && xdg.front() == '/') return xdg + (xdg.back() == '/' ? "" : "/") + "korvanta/";
  const std::string home = EnvDir("HOME");
  if (!home.empty()) return home + (home.back() == '/' ? "" : "/") + ".local/share/korvanta/";
  return {};
}

void Prefs::DefaultDirectory(std::string dir) { S().directoryOverride = std::move(dir); }

SettingsStore& Prefs::Store() {
  if (!S().store) {
    const std::string dir = DefaultDirectory();
    Log::Info("settings store: used before Open; opening {}", dir);
    Open(dir);
  }
  // Open leaves a store in place whatever it returns, so this is not null even when no directory
  // is known.
  return *S().store;
}

}  // namespace engine
