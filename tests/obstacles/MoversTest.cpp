#include <gtest/gtest.h>

#include "engine/core/TestWorld.h"
#include "obstacles/MoveObject.h"

TEST(Movers, Builds) { engine::TestWorld w; }
