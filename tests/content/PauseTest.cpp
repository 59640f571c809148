// The pause and settings screens on the real game, driven by taps on their
// buttons and sliders: the clock, leaving a race, the interstitial pacing,
// the volumes and the music, and the quit question.
#include <cmath>

#include "../KillAtWrite.h"
#include "PauseFixture.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Time.h"
#include "racers/PlayerController.h"
#include "services/AdSandbox.h"
#include "services/AdvertismentSynthetic.h"
#include "ui/QuitConfirm.h"
#include "ui/SoundManager.h"
#include "world/MapManger.h"
#include "world/ThemeManager.h"

using namespace pausetest;
using GameCommon::UI::FrameShow;
using GameCommon::UI::PanelConfirm;

namespace {

struct PauseTest : GameFixture {
  PausePanel& pause() { return *ui().pausePanel; }
  void Pause() {
    Tap(ui().inGamePanel->btnPause.get());
    ASSERT_TRUE(Shown(&pause()));
  }
  /// The quit question on the popup canvas, if it is up.
  static PanelConfirm* QuitPopup() {
    if (!FrameShow::canvasFrame) return nullptr;
    Transform* t = FrameShow::canvasFrame->transform();
    for (int i = 0; i < t->childCount(); ++i) {
      auto* p = t->GetChild(i)->gameObject()->GetComponent<PanelConfirm>();
      if (p && p->gameObject()->activeSelf() && p->txtContent->text() == QuitConfirm::kQuestion) return p;
    }
    return nullptr;
  }
  /// The gain the mixer is given for the music.
  static float MusicGain(const SoundManager& sound) {
    std::vector<MixVoice> voices;
    sound.bgAudio->AppendVoices(voices, Time::unscaledTimeAsDouble());
    return voices.empty() ? -1.0f : voices.front().gain;
  }
  /// Loudness of what the mixer makes of the sources now.
  static double Rms(int frames = 4096) {
    auto& audio = Runtime::GetSystem<AudioSystem>();
    audio.RenderMix(1024);  // past the mixer's gain ramp
    const std::vector<float> out = audio.RenderMix(frames);
    double sum = 0;
    for (float s : out) sum += double(s) * s;
    return std::sqrt(sum / double(out.size()));
  }
};

TEST_F(PauseTest, PauseHoldsTheClockAndResumeRestartsItWithTheOverlayAndTheRacersVolume) {
  Boot();
  StartRace();
  world->Seconds(0.5);
  Pause();
  EXPECT_EQ(Time::timeScale(), 0.0f);
  EXPECT_FALSE(Shown(ui().inGamePanel.get()));
  const float frozen = Time::time();
  world->Seconds(1.0);
  EXPECT_EQ(Time::time(), frozen) << "no game time passes under the pause screen";

  // The effects slider takes effect only when the screen closes.
  PlayerController* player = PlayerController::Instance.get();
  ASSERT_TRUE(player && player->audioSource);
  const float before = player->audioSource->volume();
  Drag(pause().slSound.get(), 0.2f);
  EXPECT_NEAR(pause().slSound->value(), 0.2f, 0.03f);
  EXPECT_EQ(player->audioSource->volume(), before);
  EXPECT_EQ(DataCache::VolumExfect(), 0.5f);

  Tap(pause().btnClose.get());
  EXPECT_FALSE(Shown(&pause()));
  EXPECT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(Shown(ui().inGamePanel.get()));
  EXPECT_EQ(gm().stateGame, StateGame::Playing);
  EXPECT_NEAR(DataCache::VolumExfect(), 0.2f, 0.03f);
  EXPECT_NEAR(player->audioSource->volume(), DataCache::VolumExfect(), 1e-6f);
  world->Seconds(0.5);
  EXPECT_GT(Time::time(), frozen + 0.4f);
}

// Without an advert to show, Home and Replay leave at once, count the race
// as lost and move the interstitial counter on by one.
TEST_F(PauseTest, HomeAndReplayLeaveARaceAsLost) {
  for (const bool home : {true, false}) {
    SCOPED_TRACE(home ? "Home" : "Replay");
    TearDown();
    SetUp();
    NoAdverts();
    DataCache::CurrentLevel(1);
    Boot();
    StartRace();
    world->Seconds(0.5);
    gm().numComplete = 1;  // an AI racer is already home
    MapManger* oldMap = MapManger::Instance.get();
    Pause();
    LogCapture log;
    Tap(home ? pause().btnHome.get() : pause().btnReplay.get());
    EXPECT_EQ(log.Count(home ? "OnButton Home" : "OnButton Play"), 1);
    EXPECT_FALSE(Shown(&pause()));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(gm().countShowVideo, 1);
    EXPECT_EQ(gm().numComplete, 0);
    if (home) {
      EXPECT_EQ(gm().stateGame, StateGame::Loss);
    }
    world->Frames(4);
    EXPECT_NE(MapManger::Instance.get(), oldMap) << "the game scene was loaded again";
    EXPECT_EQ(DataCache::CurrentLevel(), 1) << "the level does not change";
    EXPECT_EQ(Shown(ui().homePanel.get()), home);
    EXPECT_EQ(Shown(ui().countDownPanel.get()), !home) << "a replay goes straight to the count-down";
    EXPECT_EQ(log.Count("Build level 2 (levels/three), 3 racers"), 1);
    if (!home) continue;
    // The next race counts its finishers from zero: first home takes place 0.
    StartRace();
    EXPECT_EQ(gm().numComplete, 0);
  }
}

// With adverts ready, the counter decides: even offers an interstitial
// (the pause screen and the stopped clock stay while it plays, the race
// already lost), odd leaves at once.
TEST_F(PauseTest, TheInterstitialCounterPacesLeavingThePauseScreen) {
  Boot();
  world->Seconds(3.0);  // both networks load their adverts
  ASSERT_TRUE(GameCommon::GameAdvertisment::AdvertismentSynthetic::CheckHasVideo());
  struct Step {
    int counterBefore;
    bool interstitial;
    int counterAfter;
  };
  for (const Step& s : {Step{0, true, 1}, Step{1, false, 2}, Step{2, true, 1}}) {
    SCOPED_TRACE(s.counterBefore);
    ASSERT_EQ(gm().countShowVideo, s.counterBefore);
    StartRace();
    Pause();
    LogCapture log;
    Tap(pause().btnHome.get());
    EXPECT_EQ(gm().stateGame, StateGame::Loss);
    EXPECT_EQ(AdSandbox::TestAdvert::Current() != nullptr, s.interstitial);
    if (s.interstitial) {
      EXPECT_TRUE(Shown(&pause()));
      EXPECT_EQ(Time::timeScale(), 0.0f);
      world->Seconds(6.0);
      EXPECT_EQ(log.CountContaining("Tracking: ADS_VideoFull_"), 1);
      EXPECT_EQ(log.Count("Tracking: ADS_VideoFull_Admob") + log.Count("Tracking: ADS_VideoFull_VideoAds"), 1);
    }
    EXPECT_EQ(log.Count("OnButton Home"), 1);
    EXPECT_FALSE(Shown(&pause()));
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(gm().countShowVideo, s.counterAfter);
    world->Frames(4);
    EXPECT_TRUE(Shown(ui().homePanel.get()));
    world->Seconds(3.0);  // the next advert loads
  }
}

// Both volumes are stored together when the settings screen closes.
TEST_F(PauseTest, ClosingTheSettingsSavesBothVolumesOrNeither) {
  Boot();
  SettingPanel& settings = *ui().settingPanel;
  Tap(ui().homePanel->btnSetting.get());
  ASSERT_TRUE(Shown(&settings));
  Drag(settings.slMusic.get(), 0.0f);
  Drag(settings.slSound.get(), 1.0f);
  const kill_test::Outcome o = kill_test::KillAtEveryWrite(dir + "/data", [&] { Tap(settings.btnClose.get()); });
  kill_test::ExpectAllOrNothing(o);
  EXPECT_EQ(o.after.at("VOLUMBAVKGROUND"), "float 0.0");
  EXPECT_EQ(o.after.at("VOLUMEXFECT"), "float 1.0");
}

TEST_F(PauseTest, SettingsMoveTheMusicAtOnceAndStoreBothVolumesOnClose) {
  Boot();
  SettingPanel& settings = *ui().settingPanel;
  SoundManager* sound = SoundManager::Instance();
  ASSERT_TRUE(sound && sound->bgAudio && sound->bgAudio->isPlaying()) << "the game scene plays its music";
  // The buttons' clicks are not the music: only the music is listened to here.
  ASSERT_TRUE(sound->efxAudio);
  sound->efxAudio->mute(true);
  EXPECT_EQ(sound->bgAudio->volume(), 0.5f);
  EXPECT_GT(Rms(), 0.0);
  EXPECT_NEAR(MusicGain(*sound), 0.5f, 1e-6f);

  Tap(ui().homePanel->btnSetting.get());
  ASSERT_TRUE(Shown(&settings));
  EXPECT_FALSE(Shown(ui().homePanel.get()));
  EXPECT_NEAR(settings.slMusic->value(), 0.5f, 1e-6f);
  Drag(settings.slMusic.get(), 0.0f);
  EXPECT_TRUE(sound->bgAudio->mute()) << "0 mutes the music";
  EXPECT_EQ(Rms(), 0.0);
  EXPECT_EQ(MusicGain(*sound), 0.0f);
  Drag(settings.slMusic.get(), 1.0f);
  EXPECT_FALSE(sound->bgAudio->mute());
  EXPECT_EQ(sound->bgAudio->volume(), 1.0f);
  EXPECT_GT(Rms(), 0.0);
  EXPECT_NEAR(MusicGain(*sound), 1.0f, 1e-6f) << "the mixer is handed the slider's volume";
  Drag(settings.slSound.get(), 0.7f);
  EXPECT_EQ(DataCache::VolumBackGround(), 0.5f) << "nothing is stored while the screen is up";
  EXPECT_EQ(DataCache::VolumExfect(), 0.5f);

  Tap(settings.btnClose.get());
  EXPECT_FALSE(Shown(&settings));
  EXPECT_TRUE(Shown(ui().homePanel.get())) << "the home screen's close callback brings it back";
  EXPECT_EQ(DataCache::VolumBackGround(), 1.0f);
  EXPECT_NEAR(DataCache::VolumExfect(), 0.7f, 0.03f);
  EXPECT_FALSE(settings.btnRestore) << "no restore button is offered";

  // The next scene's music starts at the stored volume.
  SceneManager::LoadScene(int(SceneId::GameScene));
  world->Frames(3);
  ASSERT_NE(SoundManager::Instance(), sound);
  EXPECT_EQ(SoundManager::Instance()->bgAudio->volume(), 1.0f);
}

TEST_F(PauseTest, QuitIsAskedOnEscapeAtHomeAndOnTheWindowsCloseButton) {
  Boot();
  PressKey(Key::Escape);
  PanelConfirm* popup = QuitPopup();
  ASSERT_TRUE(popup) << "Escape on the home screen asks";
  EXPECT_EQ(popup->txtTitle->text(), "");
  Tap(popup->btnNo.get());
  EXPECT_FALSE(QuitPopup());
  EXPECT_FALSE(Application::quitRequested());

  // One click on the close button reaches the game twice; the question stays.
  Application::RequestQuit();
  Application::RequestQuit();
  popup = QuitPopup();
  ASSERT_TRUE(popup);
  EXPECT_FALSE(Application::quitRequested());
  PressKey(Key::Escape);
  EXPECT_FALSE(QuitPopup()) << "Escape answers No";
  EXPECT_FALSE(Application::quitRequested());

  // The settings screen's Quit: the screen goes, the question comes.
  Tap(ui().homePanel->btnSetting.get());
  Tap(ui().settingPanel->btnQuit.get());
  EXPECT_FALSE(Shown(ui().settingPanel.get()));
  popup = QuitPopup();
  ASSERT_TRUE(popup);
  Tap(popup->btnYes.get());
  EXPECT_TRUE(Application::quitRequested());
}

TEST_F(PauseTest, EscapeDuringARaceOrOverAnotherScreenDoesNotAsk) {
  Boot();
  Tap(ui().homePanel->btnSetting.get());
  PressKey(Key::Escape);
  EXPECT_FALSE(QuitPopup()) << "not over the settings screen";
  EXPECT_FALSE(Shown(ui().settingPanel.get())) << "Escape closes it instead";
  EXPECT_TRUE(Shown(ui().homePanel.get()));
  StartRace();
  PressKey(Key::Escape);
  EXPECT_FALSE(QuitPopup());
  EXPECT_TRUE(Shown(&pause())) << "Escape pauses a race instead";
}

}  // namespace

// The in-game screen paints its level label in the current theme's colour
// each time it shows (after a pause too), whichever theme was drawn.
TEST_F(PauseTest, TheLevelLabelTakesTheThemesLevelColour) {
  Boot();
  StartRace();
  ThemeManager* themes = ThemeManager::Instance();
  ASSERT_TRUE(themes && themes->data);
  InGamePanel* panel = ui().inGamePanel.get();
  ASSERT_TRUE(panel && panel->txtLevel);
  bool sawTinted = false;
  for (int theme = 0; theme < int(themes->data->themeInfos.size()); ++theme) {
    SCOPED_TRACE(theme);
    themes->curTheme = theme;
    Pause();
    Tap(pause().btnClose.get());
    ASSERT_TRUE(Shown(panel));
    const Vec4 want = themes->data->themeInfos[size_t(theme)].levelColor;
    EXPECT_EQ(panel->txtLevel->color(), want);
    sawTinted |= want != Vec4(1.0f);
  }
  EXPECT_TRUE(sawTinted) << "the shipped themes colour the label";
}
