// The screen manager and the screens that frame a race: home, count-down
// and the in-game overlay. The shop (shop/ShopPanel.h), result, pause and
// settings screens are panels the manager holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/Singleton.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "game/RaceScreens.h"
#include "ui/FrameBase.h"
#include "ui/PausePanels.h"

class HomePanel;
class InGamePanel;
class CharacterProgress;
class CountDownPanel;
class ShopPanel;
class DailyRewards;
class DailyRewardsWindow;
class GetAppData;
class WinPanel;
class LossPanel;
class LevelBonusPanel;
namespace GameCommon::IapPurchase {
class Purchaser;
}

/// The screen manager; the race below reaches it as its RaceScreens.
class UIManager : public GameCommon::SingletonBindAlive<UIManager, RaceScreens> {
 public:
  engine::Ref<HomePanel> homePanel;
  engine::Ref<InGamePanel> inGamePanel;
  engine::Ref<WinPanel> winPanel;
  engine::Ref<LossPanel> lossPanel;
  engine::Ref<ShopPanel> shopPanel;
  engine::Ref<LevelBonusPanel> levelBonusPanel;
  engine::Ref<CountDownPanel> countDownPanel;
  engine::Ref<PausePanel> pausePanel;
  engine::Ref<SettingPanel> settingPanel;
  /// The daily-reward calendar's object; the game flow activates it after each load.
  engine::Ref<engine::GameObject> dailyReward;
  int isShowWin = 0;
  engine::Ref<GameCommon::UI::NoticePanel> noticePanel;
  engine::Ref<GameCommon::UI::FrameBase> howtousePanel;
  engine::Ref<GameCommon::UI::FrameBase> moreApp;
  engine::Ref<GameCommon::UI::FrameBase> moreAppFull;
  engine::Ref<GetAppData> getAppData;

  /// Listens to the daily-reward calendar's claims while enabled.
  void OnEnable() override;
  void OnDisable() override;
  /// Pays a claimed day of the calendar: its amount, in coins whatever its unit.
  void OnClaimPrizeDailyRewards(int day);
  /// The calendar component on `dailyReward`, if there is one.
  DailyRewards* DailyRewardCalendar() const;

  /// The player won a normal level: the rate popup at the second win of a
  /// run (never once rated), then the win screen.
  void ShowWin() override;
  void ShowWinPanel();
  /// The player lost the race: shows the loss screen.
  void ShowLoss() override;

  // What the race asks of the screens (RaceScreens).
  bool HasCountDown() const override;
  void StartCountDown(engine::Action complete) override;
  void ShowInGame(const std::string& title) override;
  void HideInGame() override;
  void ShowLevelBonusResult() override;
  void ShowHome() override;
  void ShowNotice(const std::string& content) override;
  void InitShop() override;
  void ActivateDailyReward() override;
  std::vector<engine::Ref<CharacterProgress>> ProgressBars() const override;
  /// "Video not available, come back later!" over whatever is up: the
  /// answer of every reward-video button that no network could serve (at
  /// the tap, or when the video shown failed and no other had one).
  static void ShowVideoNotAvailable();
  /// Gives the daily-reward window what it asks of the screens: home up or
  /// down, and the full-screen promotion.
  void HostDailyRewards(DailyRewardsWindow& window);
  /// The more-games list, or the offline notice (`notAvirable` runs when it is
  /// closed). Offline, a new connectivity check starts first; its answer
  /// counts from the next call on.
  void ShowListMoreApp(engine::Action actionHide, engine::Action notAvirable);
  /// The full-screen promotion, when online and a game was picked for it;
  /// false (nothing shown) otherwise.
  bool ShowMoreApp(engine::Action actionHide);

  void VisitRefs(engine::RefVisitor& v) override;

 private:
  /// The calendar listened to; a copy of the manager starts unsubscribed.
  struct ClaimSubscription {
    engine::Ref<DailyRewards> source;
    uint64_t handle = 0;
    ClaimSubscription() = default;
    ClaimSubscription(const ClaimSubscription&) {}
    ClaimSubscription& operator=(const ClaimSubscription&) { return *this; }
  };
  ClaimSubscription claims_;
};

class HomePanel : public GameCommon::UI::FrameBase {
 public:
  engine::Ref<engine::Button> btnPlay;
  engine::Ref<engine::Button> btnShop;
  engine::Ref<engine::Button> btnRemoveAds;
  engine::Ref<engine::Button> btnSetting;
  engine::Ref<engine::Button> btnHowtoPlay;
  engine::Ref<engine::Button> btnMoreGame;
  engine::Ref<engine::InputField> inputName;
  engine::Ref<UIManager> uis;
  engine::Ref<engine::Text> txtCoins;
  /// "LEVEL n": the level Play starts, shown on the home screen.
  engine::Ref<engine::Text> txtLevel;
  /// The logo's animation: runs on the home screen shown at launch, still after any Show.
  engine::Ref<engine::Component> animLogo;
  /// The shop badge: shown and shaking while a locked item is affordable.
  engine::Ref<engine::Image> imgIconNotice;

  /// Most characters a player's name may have.
  static constexpr int kNameLimit = 15;

  void Start() override;
  void Show(engine::Action actionClose) override;
  void Hide() override;
  /// Back with nothing over the home screen: the player asks to leave the
  /// game, as the window's close button does (the quit question).
  bool OnBack() override;
  void OnButtonPlay();
  void OnButtonShop();
  void OnButtonSetting();
  void OnButtonRemoveAds();
  void OnButtonMoreGame();
  void OnButtonHowToPlay();
  /// End of editing the name: an empty text brings the stored name back.
  void OnInputField(const std::string& text);
  /// The coin total and the level Play starts.
  void SetUpText();
  void SetNotice();
  /// Shakes the badge for 5 s, then again 3 s (real time) after, until killed.
  void ShakeRotation();
  /// The remove-ads button is offered only while the remove-ads purchase is not recorded.
  void SetUpRemoveAds();
  void OnDestroy() override;
  void VisitRefs(engine::RefVisitor& v) override;

 private:
  /// The purchase manager listened to (from the first frame on), so a
  /// purchase the store completes while the screen is up hides the button at
  /// once; a copy of the screen starts unsubscribed.
  struct PurchaseSubscription {
    engine::Ref<GameCommon::IapPurchase::Purchaser> source;
    uint64_t handle = 0;
    PurchaseSubscription() = default;
    PurchaseSubscription(const PurchaseSubscription&) {}
    PurchaseSubscription& operator=(const PurchaseSubscription&) { return *this; }
  };
  PurchaseSubscription purchases_;
};

class InGamePanel : public GameCommon::UI::FrameBase {
 public:
  engine::Ref<engine::Button> btnPause;
  engine::Ref<engine::Text> txtRound;
  engine::Ref<engine::Text> txtCurLevel;
  engine::Ref<engine::Image> imgTitle;
  engine::Ref<engine::Transform> startPosAnim;
  engine::Ref<engine::Transform> endPosAnim;
  /// The level label, painted in the current theme's level colour when shown.
  engine::Ref<engine::Text> txtLevel;
  engine::Vec3 posTitle{0.0f};
  /// The racers' progress bars: 0 and 1 the AI racers, 2 the player.
  std::vector<engine::Ref<CharacterProgress>> characterProgresses;

  void Awake() override;
  void Start() override;
  void Show(engine::Action actionClose) override;
  /// A gamepad's start button presses the pause button during a race.
  void Update() override;
  /// Back presses the pause button during a race; otherwise it is kept.
  bool OnBack() override;
  void OnButtonPause();
  /// Each racer's bar and dot take the colour of the outfit it wears.
  void PaintBars();
  void SetUpTextTitle(const std::string& title);
  void PlayAnimTitle();
  void VisitRefs(engine::RefVisitor& v) override;
};

class CountDownPanel : public GameCommon::UI::FrameBase {
 public:
  engine::Ref<engine::Image> imgCoutndown;
  engine::Ref<engine::Text> txtCount;
  int timeCount = 0;

  /// Shows the digits timeCount..0 a second apart (real time) and runs the
  /// fill down over timeCount + 1 s (game time), then `complete`, then hides.
  void StartCountDown(engine::Action complete);
  void VisitRefs(engine::RefVisitor& v) override;
};
