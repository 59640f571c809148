// The game's own sounds on the real game: every button clicks, the
// count-down ticks each digit and sounds the go as the race starts, nothing
// sounds at an effects volume of 0, and the running loop follows the ground
// from the wooden start deck onto the road.
#include <map>

#include "PauseFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Time.h"
#include "racers/PlayerController.h"
#include "ui/SoundManager.h"

using namespace pausetest;

namespace {

struct GameSoundsTest : GameFixture {
  // Every clip the screens' source started, in order (one entry per voice).
  std::vector<std::string> started;
  std::map<uint64_t, bool> seen;
  void Listen() {
    SoundManager* m = SoundManager::Recorded();
    if (!m || !m->efxAudio) return;
    std::vector<MixVoice> voices;
    m->efxAudio->AppendVoices(voices, Time::unscaledTimeAsDouble());
    for (const MixVoice& v : voices)
      if (!seen[v.id]) {
        seen[v.id] = true;
        started.push_back(v.clip ? v.clip->name() : "?");
      }
  }
  void ListenFor(double seconds) {
    for (int i = 0; i < int(seconds / Time::kHeadlessFrame); ++i) {
      Frame();
      Listen();
    }
  }
};

TEST_F(GameSoundsTest, PlayClicksAndTheCountDownTicksEachDigitThenGoes) {
  Boot();
  Tap(ui().homePanel->btnPlay.get());
  Listen();
  ListenFor(4.3);
  ASSERT_EQ(gm().stateGame, StateGame::Playing);
  EXPECT_EQ(started, (std::vector<std::string>{"click", "countdown_tick", "countdown_tick", "countdown_tick",
                                               "countdown_tick", "countdown_go"}));
}

TEST_F(GameSoundsTest, AnEffectsVolumeOfZeroStartsNoScreenSound) {
  Boot();
  DataCache::VolumExfect(0.0f);
  Tap(ui().homePanel->btnPlay.get());
  Listen();
  ListenFor(4.3);
  ASSERT_EQ(gm().stateGame, StateGame::Playing);
  EXPECT_TRUE(started.empty()) << started.front();
}

TEST_F(GameSoundsTest, TheRunningLoopFollowsTheGroundFromTheDeckOntoTheRoad) {
  Boot();
  StartRace();
  PlayerController* p = PlayerController::Instance.get();
  ASSERT_TRUE(p && p->audioSource);
  Input::InjectPointer(PointerEvent::Type::Down, Canvas::CanvasToScreen(Vec2(270.0f, 800.0f)));
  std::vector<std::string> loops;
  for (int i = 0; i < 240; ++i) {
    Frame();
    const AudioClipPtr& c = p->audioSource->clip();
    if (p->audioSource->isPlaying() && c && (loops.empty() || loops.back() != c->name())) loops.push_back(c->name());
  }
  EXPECT_GT(p->transform()->position().z, 5.0f) << "the racer ran off the deck";
  EXPECT_EQ(loops, (std::vector<std::string>{"footstep_wood", "footstep"}));
  EXPECT_TRUE(p->audioSource->loop());
}

}  // namespace
