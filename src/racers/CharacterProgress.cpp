/*
 * Stores the racer's fraction and scales the fill's width: 0.5 gives 246.
 */
#include "racers/CharacterProgress.h"

void CharacterProgress::UpdateProgress(float value) {
  percent = value;
  if (imgProgess) imgProgess->sizeDelta(engine::Vec2(maxSize * value, 1.0f));
}
