// Finding a font file by name on the desktop: through fontconfig, so the
// system's own fonts (fonts-dejavu-core) are used.
#include <fontconfig/fontconfig.h>

#include "engine/ui/Font.h"

#if defined(__SANITIZE_ADDRESS__)
// fontconfig loses a few hundred bytes while parsing its configuration
// files, once per process; keep the leak checker's report to our own leaks.
// Weak, so that a program with suppressions of its own keeps them.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace engine {

bool FontLibrary::Match(const std::string& pattern, std::string& file, std::string& family) {
  if (!FcInit()) return false;
  FcPattern* pat = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
  if (!pat) return false;
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pat, &result);
  FcPatternDestroy(pat);
  if (!match) return false;
  FcChar8* f = nullptr;
  FcChar8* fam = nullptr;
  const bool ok = FcPatternGetString(match, FC_FILE, 0, &f) == FcResultMatch && f;
  if (ok) file = reinterpret_cast<const char*>(f);
  if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch && fam)
    family = reinterpret_cast<const char*>(fam);
  FcPatternDestroy(match);
  return ok;
}

}  // namespace engine
