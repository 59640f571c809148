// libFuzzer entry for the more-games catalogue reader: any body must come
// back as games the screens can show (or none), never a crash, a hang or a
// sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/Address.h"
#include "engine/platform/Application.h"
#include "services/AppData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetConsole(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<AppData> apps;
  nlohmann::json doc;
  const bool ok = ParseCatalogue(std::string_view(reinterpret_cast<const char*>(data), size), "Korvanta", apps, &doc);
  if (!ok && !apps.empty()) __builtin_trap();
  int last = -1;
  for (const AppData& a : apps) {
    if (a.id <= last || a.name.empty() || a.name == "Korvanta") __builtin_trap();
    if (!engine::Application::CanOpenURL(a.linkDownload) || !engine::IsWebAddress(a.linkLogo) ||
        !engine::IsWebAddress(a.linkBanner))
      __builtin_trap();
    last = a.id;
  }
  return 0;
}
