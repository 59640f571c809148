// One racer's progress bar on the in-game screen: the fill's width follows
// the racer's fraction of the course.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

class CharacterProgress : public engine::Component {
 public:
  /// Width of a full bar, layout units.
  static constexpr float maxSize = 492.0f;

  engine::Ref<engine::RectTransform> imgProgess;
  float percent = 0.0f;

  /// Fill size delta = (492 x percent, 1).
  void UpdateProgress(float percent);
  void VisitRefs(engine::RefVisitor& v) override { v(imgProgess); }
};
