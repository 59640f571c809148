#include "content/GameAssets.h"

#include "content/GameSprites.h"
#include "content/SynthClips.h"

namespace content {

void RegisterGameAssets() {
  // Adding the icons again would move the atlas and redo every sprite made from it.
  static const bool registered = [] {
    RegisterGameSprites();
    SynthClips::Register();
    return true;
  }();
  (void)registered;
}

}  // namespace content
