#include <gtest/gtest.h>

#include "engine/core/TestWorld.h"

using namespace engine;

namespace {
std::vector<std::string>* g_events = nullptr;

struct Probe : Component {
  std::string tagName = "p";
  void Awake() override { g_events->push_back(tagName + ":Awake"); }
  void OnEnable() override { g_events->push_back(tagName + ":OnEnable"); }
  void Start() override { g_events->push_back(tagName + ":Start"); }
  void FixedUpdate() override { g_events->push_back(tagName + ":Fixed"); }
  void Update() override { g_events->push_back(tagName + ":Update"); }
  void OnDisable() override { g_events->push_back(tagName + ":OnDisable"); }
  void OnDestroy() override { g_events->push_back(tagName + ":OnDestroy"); }
};

struct LifecycleTest : ::testing::Test {
  TestWorld world;
  std::vector<std::string> events;
  void SetUp() override { g_events = &events; }
  void TearDown() override { g_events = nullptr; }
};
}  // namespace

TEST_F(LifecycleTest, SmokeAwakeEnableStartUpdateDestroy) {
  GameObject* go = GameObject::Create("a");
  go->AddComponentWith<Probe>([](Probe& p) { p.tagName = "a"; });
  world.Frames(2, 0.02);
  Destroy(go);
  world.Frames(1, 0.0);
  std::vector<std::string> want = {"a:Awake", "a:OnEnable", "a:Start", "a:Fixed", "a:Update",
                                   "a:Fixed", "a:Update", "a:Update", "a:OnDisable", "a:OnDestroy"};
  EXPECT_EQ(events, want);
}
