// The screens after a race: the win and loss screens with the race's ranking
// board, and the bonus result. Each leads on through the game flow's own
// operations, may show an interstitial first (paced by the flow's shared
// counter) and offers a reward video.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Image.h"
#include "services/TypeAds.h"
#include "ui/FrameBase.h"

class BoardPopup : public GameCommon::UI::FrameBase {
 public:
  /// The ranking rows, top to bottom. A row's image is its own Image; its
  /// label is the first Text on the row or below it.
  std::vector<engine::Ref<engine::GameObject>> listWinner;
  engine::Vec4 colwin{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Vec4 colLoss{1.0f, 1.0f, 1.0f, 0.25f};
  /// The player's own row stands out on every board: its ring and label
  /// take `colPlayer`, and its child "Plate" (when the row has one) takes
  /// `colPlayerPlate` where the others take `colPlate`.
  /// The winner's row (ring and label) when it is not the player's.
  engine::Vec4 colFirst{1.0f, 0.62f, 0.12f, 1.0f};
  engine::Vec4 colPlayer{1.0f, 0.84f, 0.2f, 1.0f};
  engine::Vec4 colPlate{1.0f, 1.0f, 1.0f, 0.08f};
  engine::Vec4 colPlayerPlate{1.0f, 1.0f, 1.0f, 0.3f};

  /// Fills the rows from the flow's finishing board; rows past its end are
  /// hidden. Rows below the first fade as `SetLoss` says, except the player's.
  void GetBoard();
  /// The network a button that involves an advertisement asks first (one
  /// half each); the ad events name it whichever network then serves.
  static GameCommon::GameAdvertisment::TypeAds DrawNetwork();
  /// Counts `label` up from `from` to `to` on real time; the label ends on `to` exactly.
  void CountCoins(engine::Text* label, int from, int to);
  void VisitRefs(engine::RefVisitor& v) override;
  /// Return presses `button` when nothing covers it (a notice, an advert):
  /// the keyboard's way to lead on, through the button's own click path.
  static void PressOnReturn(engine::Button* button);

 protected:
  /// Leading on: an interstitial when the pacing allows one, then hides and runs `next`.
  void LeadOn(bool watchedVideo, engine::Action next);
  /// A reward video; once watched: the counter, the coins, `label` counted up
  /// to the new total, `events` logged, `hideButton` hidden, then the notice.
  void RewardVideo(int amount, engine::Text* label, engine::Button* hideButton, bool* watched,
                   std::function<void(GameCommon::GameAdvertisment::TypeAds)> events);
  /// Shows `button` only while a reward video is available.
  static void ShowWhenVideo(engine::Button* button);

 private:
  void SetLoss(engine::GameObject* item, bool isWin);
};

class WinPanel : public BoardPopup {
 public:
  engine::Ref<engine::Button> btnNext;
  engine::Ref<engine::Button> btnVideo;
  engine::Ref<engine::Text> txtCoins;
  bool watchedVideo = false;

  void Start() override;
  void Update() override;
  /// The coin label counts up to the total from what it was before the win paid.
  void Show(engine::Action actionClose) override;
  void OnButtonNext();
  void OnButtonVideo();
  void VisitRefs(engine::RefVisitor& v) override;

 private:
  void SetUpVideo();
};

class LossPanel : public BoardPopup {
 public:
  engine::Ref<engine::Button> btnReplay;
  engine::Ref<engine::Button> btnVideo;
  engine::Ref<engine::Text> txtCoins;
  bool watchedVideo = false;

  void Start() override;
  void Update() override;
  void Show(engine::Action actionClose) override;
  void OnButtonReplay();
  void OnButtonVideo();
  void VisitRefs(engine::RefVisitor& v) override;

 private:
  void SetUpVideo();
};

class LevelBonusPanel : public GameCommon::UI::FrameBase {
 public:
  engine::Ref<engine::Text> txtCoinEarn;
  engine::Ref<engine::Button> btnPlayAgain;
  engine::Ref<engine::Button> btnNothank;
  engine::Ref<engine::Text> txtCoins;
  std::string stcoin = "<sprite=0>+";
  /// Real seconds before No thanks is offered.
  static constexpr float kNoThanksDelay = 1.3f;

  void Start() override;
  void Update() override;
  void Show(engine::Action actionClose) override;
  void OnButtonNoThank();
  void OnButtonPlayAgain();
  void VisitRefs(engine::RefVisitor& v) override;
};
