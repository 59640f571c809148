// Coroutine waits on game and real time, and their end with their owner.
#include <gtest/gtest.h>

#include "../render/AllocationCounter.h"
#include "engine/core/TestWorld.h"

using namespace engine;

namespace {
// A component whose coroutines each wait on one kind of condition and then log a word, so the log
// shows when, and in what order, they resumed. Tests start them through StartCoroutine, which runs
// the body at once up to its first wait, and then advance the world by frames or seconds. The flag
// and op members are set from outside to release the waits on them. LateUpdate logs as well, as a
// marker for ordering within a frame.
struct Waiter : Component {
  std::vector<std::string> log;
  bool flag = false;
  std::shared_ptr<AsyncOperation> op;

  Coroutine GameWait(double s) {
    co_await WaitForSeconds(s);
    log.push_back("game");
  }
  Coroutine RealWait(double s) {
    co_await WaitForSecondsRealtime(s);
    log.push_back("real");
  }
  Coroutine Frames() {
    log.push_back("f0");
    co_await NextFrame();
    log.push_back("f1");
    co_await NextFrame();
    log.push_back("f2");
  }
  Coroutine Until() {
    co_await WaitUntil([this] { return flag; });
    log.push_back("until");
  }
  Coroutine EndOfFrame() {
    co_await WaitForEndOfFrame();
    log.push_back("eof");
  }
  Coroutine Async() {
    co_await op;
    log.push_back("async");
  }
  void LateUpdate() override { log.push_back("late"); }
};

int Count(const std::vector<std::string>& v, const std::string& s) { return int(std::count(v.begin(), v.end(), s)); }
}  // namespace

TEST(CoroutineTest, GameTimeStopsAtScaleZeroRealTimeGoesOn) {
  TestWorld world;
  auto* w = GameObject::Create("w")->AddComponent<Waiter>();
  w->StartCoroutine(w->GameWait(1.0));
  w->StartCoroutine(w->RealWait(1.0));
  Time::timeScale(0.0f);
  // At scale 0 game time stands still, so two seconds pass for the real-time wait and none for the
  // game wait.
  world.Seconds(2.0);
  EXPECT_EQ(Count(w->log, "real"), 1);
  EXPECT_EQ(Count(w->log, "game"), 0);
  Time::timeScale(1.0f);
  world.Seconds(0.9);
  EXPECT_EQ(Count(w->log, "game"), 0);
  // Game time now totals 1.05 s, a few frames past the 1 s wait, so rounding in the frame count
  // does not matter.
  world.Seconds(0.15);
  EXPECT_EQ(Count(w->log, "game"), 1);
}

TEST(CoroutineTest, FramesUntilEndOfFrameAndAsync) {
  TestWorld world;
  auto* w = GameObject::Create("w")->AddComponent<Waiter>();
  w->op = std::make_shared<AsyncOperation>();
  w->StartCoroutine(w->Frames());
  EXPECT_EQ(w->log, (std::vector<std::string>{"f0"})) << "runs at once up to its first wait";
  w->StartCoroutine(w->Until());
  w->StartCoroutine(w->Async());
  world.Frames(1);
  // Started between frames, so its end-of-frame wait is met at the end of the next frame, behind
  // that frame's LateUpdate.
  w->StartCoroutine(w->EndOfFrame());
  world.Frames(1);
  // f1 in frame 1 (before LateUpdate), f2 in frame 2; end-of-frame after LateUpdate.
  EXPECT_EQ(w->log, (std::vector<std::string>{"f0", "f1", "late", "f2", "late", "eof"}));
  w->flag = true;
  w->op->MarkDone();
  world.Frames(1);
  EXPECT_EQ(Count(w->log, "until"), 1);
  EXPECT_EQ(Count(w->log, "async"), 1);
}

TEST(CoroutineTest, EndsWithDeactivationAndDestruction) {
  TestWorld world;
  GameObject* go = GameObject::Create("w");
  auto* w = go->AddComponent<Waiter>();
  w->StartCoroutine(w->RealWait(0.1));
  go->SetActive(false);
  // Reactivation does not bring back a coroutine that deactivation ended, even though its wait had
  // not yet run out.
  go->SetActive(true);
  world.Seconds(0.5);
  EXPECT_EQ(Count(w->log, "real"), 0) << "deactivation ends the coroutine for good";

  // Disabling only the component does not end it.
  w->StartCoroutine(w->RealWait(0.1));
  w->enabled(false);
  world.Seconds(0.5);
  EXPECT_EQ(Count(w->log, "real"), 1);

  // An inactive object cannot start one.
  go->SetActive(false);
  // 0 is the id returned when no coroutine was started.
  EXPECT_EQ(w->StartCoroutine(w->RealWait(0.1)), 0u);

  go->SetActive(true);
  w->StartCoroutine(w->RealWait(0.1));
  Ref<GameObject> r(go);
  Destroy(go);
  // Runs well past the 0.1 s wait, so the coroutine's due time falls after its owner's
  // destruction.
  world.Seconds(0.5);
  EXPECT_FALSE(r);
}

TEST(CoroutineTest, StopFromInsideItselfIsSafe) {
  TestWorld world;
  struct SelfStopper : Component {
    int after = 0;
    Coroutine Run() {
      co_await NextFrame();
      // The coroutine is still executing when its owner goes inactive, so its frame has to outlive
      // this call for the next line to run.
      gameObject()->SetActive(false);  // ends this very coroutine
      after++;
      co_await NextFrame();
      after++;
    }
  };
  GameObject* go = GameObject::Create("s");
  auto* s = go->AddComponent<SelfStopper>();
  s->StartCoroutine(s->Run());
  world.Frames(3);
  EXPECT_EQ(s->after, 1) << "it finishes the step it is in, then ends";
}

// A routine that starts its next cycle from its own last line (a trap's
// loop) makes no entry per cycle; a reused entry answers only to its new
// owner and id.
TEST(CoroutineTest, EndedEntriesAreReusedForTheirNewOwnerOnly) {
  TestWorld world;
  struct Looper : Component {
    int cycles = 0;
    Coroutine Cycle() {
      co_await NextFrame();
      ++cycles;
      // The next cycle starts while this one is still on its last line, then both the call and
      // this body finish. One cycle completes per frame.
      StartCoroutine(Cycle());
    }
  };
  GameObject* go = GameObject::Create("loop");
  auto* l = go->AddComponent<Looper>();
  l->StartCoroutine(l->Cycle());
  // These warm-up frames let the storage reach its steady size before allocations are counted.
  world.Frames(3);
  if (engine::testing::AllocationCountingAvailable()) {
    engine::testing::CountAllocations(true);
    world.Frames(20);
    engine::testing::CountAllocations(false);
    EXPECT_EQ(engine::testing::AllocationCount(), 0);
  } else {
    world.Frames(20);
  }
  EXPECT_EQ(l->cycles, 23);
  // Only the cycle now waiting is alive; the 23 finished ones are not counted.
  EXPECT_EQ(Runtime::coroutineCount(), 1);

  // The ended entry of one owner's routine goes to another's.
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b");
  auto* wa = a->AddComponent<Waiter>();
  auto* wb = b->AddComponent<Waiter>();
  const CoroutineId first = wa->StartCoroutine(wa->Frames());
  // Two frames finish the routine, so its entry is free before b starts one.
  world.Frames(3);
  EXPECT_EQ(Count(wa->log, "f2"), 1);
  const CoroutineId second = wb->StartCoroutine(wb->RealWait(0.1));
  EXPECT_NE(first, second);
  // Both stops come from the old owner, one with a stale id and one covering all its routines.
  // Neither may reach the entry if b now holds it.
  wa->StopCoroutine(first);
  wa->StopAllCoroutines();
  world.Seconds(0.2);
  EXPECT_EQ(Count(wb->log, "real"), 1) << "stopping the old owner or the old id leaves the new routine be";
}
