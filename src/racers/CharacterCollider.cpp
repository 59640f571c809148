/*
 * Passes trigger contacts to the linked racer's ColliCheck unless it is dead.
 */
#include "racers/CharacterCollider.h"

#include "racers/CharacterController.h"

void CharacterCollider::OnTriggerEnter(engine::Collider* other) {
  if (character && character->curStateAlive != StateAlive::Die) character->ColliCheck(other);
}
