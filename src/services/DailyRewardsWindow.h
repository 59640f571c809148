// The calendar's window: one cell per day in a scroll list, the time left
// until the next reward, a claim button, close buttons, and the reward popup
// shown after a claim. The game ties it into its screen flow: while it is up
// the home screen is hidden; a claim schedules the daily reminder; closing it
// brings the home screen back, after an even day (or without a claim) through
// the full-screen promotion of another game.
//
// Object structure (src/content/DailyRewardWindow.cpp builds it): the
// calendar (DailyRewards) and this component on one object; `canvas` is the
// window (its own canvas, shown and hidden as a whole); `panelReward` is a
// separate canvas so it can stay up while the window is hidden. Back (Escape,
// a phone's back button) closes the reward popup, else the window, as their
// buttons do.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/camera/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"

class DailyRewards;

/// The parts of one day's cell the window fills in.
struct DailyRewardCell {
  engine::Ref<engine::Image> background;
  engine::Ref<engine::Text> textDay;
  engine::Ref<engine::Text> textReward;
  engine::Ref<engine::Image> imageReward;
  /// Shown on days already claimed in the current cycle.
  engine::Ref<engine::Image> imageClaimed;
};

class DailyRewardsWindow : public engine::Component, public engine::IBackHandler {
 public:
  engine::Ref<DailyRewards> dailyRewards;
  engine::Ref<engine::GameObject> canvas;
  engine::Ref<engine::GameObject> panelReward;
  engine::Ref<engine::Image> imageReward;
  engine::Ref<engine::Text> textReward;
  engine::Ref<engine::Button> buttonClaim;
  engine::Ref<engine::Button> buttonCloseReward;
  engine::Ref<engine::Button> buttonClose;
  engine::Ref<engine::Button> buttonCloseWindow;
  engine::Ref<engine::Text> textTimeLeft;
  engine::Ref<engine::ScrollRect> scrollRect;
  std::vector<DailyRewardCell> cells;
  bool readyToClaim = false;

  engine::Ref<engine::Camera> camReward;
  int dayInCurReward = 0;
  /// What the screens above the window do for it: the screen manager fills
  /// these in (UIManager::HostDailyRewards). Empty ones do nothing.
  struct Screens {
    engine::Action showHome;                            // the home screen comes up
    std::function<void(bool)> homeUp;                   // home shown or hidden under the window
    std::function<bool(engine::Action)> showPromotion;  // the full-screen promotion; false when it cannot show
  } screens;

  DailyRewardsWindow() = default;
  /// A copy starts without the original's subscriptions.
  DailyRewardsWindow(const DailyRewardsWindow& o);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  /// Keeps the time-left line current while the window is up.
  void Update() override;
  void VisitRefs(engine::RefVisitor& v) override;
  /// The reward popup closes first, then the window; declined when neither is up.
  bool OnBack() override;

  /// The window's canvas is up.
  bool shown() const;
  /// Sets each cell to its day: reward, claimed mark, the one to claim now.
  void UpdateUI();
  /// "Next reward in 05:12:09", "Claim your reward!" when one is ready.
  std::string TimeLeftText() const;

  void OnInitialize(bool ok);
  void OnClaimButton();
  void OnClaimPrize(int day);
  void OnCloseReward();
  void OnCloseWindow();
  /// For runs nobody watches (the simulator, --play): closes the popup and
  /// the window and shows the home screen, claiming nothing (a bot's coins
  /// are the race's alone) and asking for no promotion. False when nothing
  /// was up.
  bool PressThrough();
  /// The screen flow after the window: home at once after an odd day,
  /// otherwise the promotion first (home when it hides, or at once offline).
  void AfterWindow();

 private:
  void ShowWindow(bool show);
  void ShowHome();
  /// The full-screen promotion; false when it cannot show.
  bool ShowPromotion(engine::Action onHide);
  void ScrollToCurrent();

  engine::Event<bool>::Handle initHandle_ = 0;
  engine::Event<int>::Handle claimHandle_ = 0;
  std::string shownTimeLeft_;
};
