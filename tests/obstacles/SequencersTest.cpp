// Sequencers on the headless clock: cycle timing with the defaults, pauses,
// the random picks of Obstacle16, the balls of ScaleObject2, and what each
// does with broken template data.
#include "SequencersFixture.h"

#include "obstacles/MoveObject.h"
#include "obstacles/Obstacle12.h"
#include "obstacles/Obstacle4.h"
#include "obstacles/ObstacleMoveChild.h"

using namespace engine;
using namespace seqtest;

// ---- Sink and rise ----------------------------------------------------------------------

TEST_F(SequencersTest, Obstacle4SinksInTurnAndRisesTogetherBetweenTheFirstObjectsHeights) {
  // Three pillars at different heights: all share the first one's heights.
  std::vector<GameObject*> p = {Make("a", Vec3(0, 1, 0)), Make("b", Vec3(2, 3, 0)), Make("c", Vec3(4, -2, 0))};
  GameObject* root = Make("row");
  root->AddComponentWith<Obstacle4>([&](Obstacle4& o) {
    for (GameObject* g : p) o.movesOb.emplace_back(g);
  });
  const std::vector<double> starts = FirstMoves(p, 0.5);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(starts[i], 0.1 * i, kFrameSlack) << "sink " << i;

  auto* o = root->GetComponent<Obstacle4>();
  EXPECT_FLOAT_EQ(o->yStart, 1.0f);
  EXPECT_FLOAT_EQ(o->yEnd, -0.5f);
  EXPECT_NEAR(o->delay.seconds, 0.7, 1e-6);
  // Sinks end 1 s after their start; the rise of all begins at 0.3 + 1.2 = 1.5 s
  // and lasts 0.2 s; the next cycle begins at 0.1 N + 1.2 + 0.7 = 2.2 s.
  world.Seconds(1.45 - 0.5);
  for (GameObject* g : p) EXPECT_NEAR(g->transform()->position().y, -0.5f, 1e-4f) << g->name();
  world.Seconds(0.3);
  for (GameObject* g : p) EXPECT_NEAR(g->transform()->position().y, 1.0f, 1e-4f) << g->name();
  EXPECT_FLOAT_EQ(p[1]->transform()->position().x, 2.0f) << "only the height moves";
  const std::vector<double> next = FirstMoves(p, 0.6);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(next[i] + 1.75, 2.2 + 0.1 * i, kFrameSlack) << "second cycle " << i;
}
