// One racer's progress bar on the in-game screen: the fill's width follows
// the racer's fraction of the course; the bar's dot and fill wear the
// colour of the racer's outfit, so a glance tells which bar is whose.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

class CharacterController;

class CharacterProgress : public engine::Component {
 public:
  /// Width of a full bar, layout units.
  static constexpr float maxSize = 492.0f;

  engine::Ref<engine::RectTransform> imgProgess;
  /// The racer's mark at the head of the bar (optional).
  engine::Ref<engine::Image> imgDot;
  float percent = 0.0f;

  /// Fill size delta = (maxSize x percent, 1).
  void UpdateProgress(float percent);
  /// The dot and the fill take `colour` (opaque).
  void Paint(engine::Vec4 colour);
  /// The colour a player would name the racer's outfit by: the body
  /// material's colour, and on a patterned body the pattern's most colourful
  /// main colour rather than its white or black ink. White when the racer
  /// wears nothing yet.
  static engine::Vec4 OutfitColour(const CharacterController& racer);
  void VisitRefs(engine::RefVisitor& v) override {
    v(imgProgess);
    v(imgDot);
  }
};
