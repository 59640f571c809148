/*
 * Finds the screen manager through its interface among the loaded objects.
 */
#include "game/RaceScreens.h"

#include "engine/core/Scene.h"

RaceScreens* RaceScreens::Find() { return engine::FindObjectOfType<RaceScreens>(); }
