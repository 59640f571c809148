// The settings screen (volumes, quit) and the pause screen built on it,
// which also holds the game clock at 0 while it is up and offers Home and
// Replay, both counting the race as lost.
#pragma once

#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "ui/FrameBase.h"

class SettingPanel : public GameCommon::UI::FrameBase {
 public:
  engine::Ref<engine::Slider> slMusic;
  engine::Ref<engine::Slider> slSound;
  engine::Ref<engine::Button> btnRestore;
  engine::Ref<engine::Button> btnQuit;
  engine::Ref<engine::Image> imgNotiveShop;

  void Start() override;
  /// Shows the stored volumes on the sliders.
  void Show(engine::Action actionClose) override;
  /// Runs the close callback, hides, then stores both sliders' volumes.
  void Hide() override;
  void VisitRefs(engine::RefVisitor& v) override;

 protected:
  void SetUpValueSlide();

 private:
  void OnChangeSoundBG(float volum);
  void OnButtonQuit();
  void OnButtonRestore();
};

class PausePanel : public SettingPanel {
 public:
  engine::Ref<engine::Button> btnHome;
  engine::Ref<engine::Button> btnReplay;

  void Start() override;
  /// Restarts the clock, then hides as the settings screen does.
  void Hide() override;
  void OnButtonHome();
  void OnButtonRePlay();
  void VisitRefs(engine::RefVisitor& v) override;

 protected:
  /// Back to the race: the in-game overlay again, the player's sounds at the stored volume.
  void OnButtonClose() override;

 private:
  void LeaveRace(const char* logLine, engine::Action leave);
};
