#include "ui/SaveNotice.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/RectTransform.h"

void SaveNotice::Start() { Check(); }

void SaveNotice::Update() {
  if (engine::Time::unscaledTime() < nextCheck_) return;
  Check();
}

void SaveNotice::Check() {
  nextCheck_ = engine::Time::unscaledTime() + checkSeconds;
  // Never the first use of the store: that would open the default folder.
  bool trouble = false, unread = false;
  if (engine::Prefs::IsOpen()) {
    engine::SettingsStore& store = engine::Prefs::Store();
    // A store in memory by choice (no folder at all) has nothing to save to.
    trouble = !store.Poll() && (store.unread() || !store.problem().empty());
    unread = store.unread();
  }
  if (trouble && txtTitle && txtDetail) {
    txtTitle->text(unread ? kCannotRead : kCannotSave);
    txtDetail->text(unread ? kCannotReadDetail : kCannotSaveDetail);
  }
  if (strip && strip->activeSelf() != trouble) strip->SetActive(trouble);
  const float down = makeRoomFor && makeRoomFor->activeInHierarchy() ? roomDown : 0.0f;
  if (strip && down != placedDown_) {
    engine::RectTransform* r = engine::RectTransform::Of(strip.get());
    r->anchoredPosition(r->anchoredPosition() - engine::Vec2(0.0f, down - placedDown_));
    placedDown_ = down;
  }
}

bool SaveNotice::shown() const { return strip && strip->activeInHierarchy(); }

void SaveNotice::VisitRefs(engine::RefVisitor& v) {
  v(strip);
  v(txtTitle);
  v(txtDetail);
  v(makeRoomFor);
}
