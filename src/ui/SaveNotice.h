// A strip over every screen while the player's progress is not being saved:
// the save cannot be read yet, or the file takes no writes (a full disk, a
// read-only folder). It watches the settings store a few times a second
// (retrying the file on the way, so it goes once the cause is gone) and
// takes no taps.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

class SaveNotice : public engine::Component {
 public:
  /// What is shown, with its line of detail.
  static constexpr const char* kCannotSave = "PROGRESS CAN'T BE SAVED RIGHT NOW";
  static constexpr const char* kCannotSaveDetail = "Check the device's storage; the game keeps trying.";
  static constexpr const char* kCannotRead = "YOUR SAVED GAME CAN'T BE READ RIGHT NOW";
  static constexpr const char* kCannotReadDetail = "It is kept safe; nothing is saved over it.";

  /// The strip itself (shown or hidden) and its two lines.
  engine::Ref<engine::GameObject> strip;
  engine::Ref<engine::Text> txtTitle;
  engine::Ref<engine::Text> txtDetail;
  /// While this screen is up the strip moves down by `roomDown` canvas
  /// units, clear of what it shows at the top (the race's progress bars).
  engine::Ref<engine::GameObject> makeRoomFor;
  float roomDown = 0.0f;
  /// Real seconds between two looks at the store.
  float checkSeconds = 0.5f;

  void Start() override;
  void Update() override;
  /// Looks at the store now and shows or hides the strip.
  void Check();
  bool shown() const;

  void VisitRefs(engine::RefVisitor& v) override;

 private:
  float nextCheck_ = 0.0f;
  float placedDown_ = 0.0f;
};
