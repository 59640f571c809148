/*
 * Turns a finished race into ranking rows, a climbing coin label and the buttons that lead to the
 * next level or a replay. The win and loss screens share BoardPopup: Show refreshes the video
 * button and coins, GetBoard paints the rows, RewardVideo pays a bonus, and LeadOn decides on an
 * interstitial before hiding and continuing. The panel's watched flag links the last two, since a
 * player who has just watched a reward video is spared the interstitial. The bonus screen stands
 * apart and only borrows the network draw and the Return key handling.
 */
#include "ui/ResultPanels.h"

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/CoinText.h"
#include "game/DataCache.h"
#include "game/GameDefine.h"
#include "game/GameManager.h"
#include "racers/CharacterController.h"
#include "racers/CharacterProgress.h"
#include "racers/PlayerController.h"
#include "services/AdvertismentSynthetic.h"
#include "services/TrackingEvent.h"
#include "ui/Screens.h"
#include "world/MapManger.h"

using engine::Action;
using engine::Ref;
using GameCommon::GameAdvertisment::AdvertismentSynthetic;
using GameCommon::GameAdvertisment::ToString;
using GameCommon::GameAdvertisment::TypeAds;
namespace Tweens = engine::Tweens;

namespace {
// Long enough to watch the number climb, short enough not to hold up Next.
constexpr float kCoinCountSeconds = 0.8f;

// The row's racer colour sits on a child named "Colour" when the layout has one.
void PaintRacerColour(engine::GameObject* row, CharacterController* racer) {
  // The colour is copied from the fill image of the racer's progress bar. If any link on the way
  // is missing, the row's dot keeps the colour it had.
  engine::Transform* dot = row->transform()->Find("Colour");
  auto* img = dot ? dot->gameObject()->GetComponent<engine::Image>() : nullptr;
  if (!img || !racer || !racer->progress || !racer->progress->imgProgess) return;
  if (auto* fill = racer->progress->imgProgess->gameObject()->GetComponent<engine::Image>()) img->color(fill->color());
}
}  // namespace

// ---- Board ---------------------------------------------------------------------------

void BoardPopup::GetBoard() {
  GameManager* gm = GameManager::Instance.get();
  const size_t n = gm ? gm->characterBoard.size() : 0;
  for (size_t i = 0; i < listWinner.size(); ++i) {
    engine::GameObject* row = listWinner[i].get();
    if (!row) continue;
    if (i >= n) {
      row->SetActive(false);
      continue;
    }
    row->SetActive(true);
    CharacterController* racer = gm->characterBoard[i].get();
    if (auto* label = row->GetComponentInChildren<engine::Text>(true))
      label->text(std::to_string(i + 1) + ". " + (racer ? racer->nameCharacter : std::string()));
    PaintRacerColour(row, racer);
    // Only the last finisher gets the loss colour. With four racers, rows 1 and 2 take `colwin`
    // and row 3 takes `colLoss`. The unsigned `n - 1` cannot wrap, because a shown row with i
    // above 0 means n is at least 2.
    if (i > 0) SetLoss(row, i < n - 1);
    const bool mine = racer && racer == PlayerController::Instance.get();
    // Runs after SetLoss so that it overrides the fade: a player who finishes last still gets
    // `colPlayer`. The player's colour also beats `colFirst` when the player wins.
    if (mine || i == 0) {
      const engine::Vec4& c = mine ? colPlayer : colFirst;
      if (auto* img = row->GetComponent<engine::Image>()) img->color(c);
      if (auto* label = row->GetComponentInChildren<engine::Text>(true)) label->color(c);
    }
    // Both cases write a colour, so a plate highlighted on an earlier board does not stay
    // highlighted when another racer takes the row.
    engine::Transform* plate = row->transform()->Find("Plate");
    if (auto* img = plate ? plate->gameObject()->GetComponent<engine::Image>() : nullptr)
      img->color(mine ? colPlayerPlate : colPlate);
  }
}

void BoardPopup::SetLoss(engine::GameObject* item, bool isWin) {
  const engine::Vec4& c = isWin ? colwin : colLoss;
  if (auto* img = item->GetComponent<engine::Image>()) img->color(c);
  if (auto* label = item->GetComponentInChildren<engine::Text>(true)) label->color(c);
}

void BoardPopup::CountCoins(engine::Text* label, int from, int to) {
  if (!label) return;
  // An older count on this label would go on writing its own numbers over the new ones.
  Tweens::KillTweensOf(label);
  label->text(CoinText(from));
  if (from == to) return;
  Ref<engine::Text> ref(label);
  // The getter and setter share this value, which outlives the call along with the tween. A float
  // holds whole numbers exactly only up to 16,777,216, so the last text is written from the
  // integer `to` and not from the animated value.
  auto shown = std::make_shared<float>(float(from));
  // Real time: the result screens count on whatever the game clock does.
  Tweens::To([shown] { return *shown; },
             [shown, ref](float v) {
               *shown = v;
               if (ref) ref->text(CoinText(int(std::lround(v))));
             },
             float(to), kCoinCountSeconds)
      .SetUpdate(true)
      .SetTarget(label)
      .OnComplete([ref, to] {
        if (ref) ref->text(CoinText(to));
      });
}

TypeAds BoardPopup::DrawNetwork() { return AdvertismentSynthetic::DrawNetwork(); }

void BoardPopup::LeadOn(bool watchedVideo, Action next) {
  GameManager* g = GameManager::Instance.get();
  const TypeAds drawn = DrawNetwork();
  if (!g) {
    Hide();
    engine::Invoke(next);
    return;
  }
  // A watched reward video rules out the interstitial but still moves the counter on: RewardVideo
  // sets it to 1, and leading on makes it 2. CheckHasVideo is asked only when the pacing has
  // already come round.
  if (watchedVideo || g->countShowVideo % GameDefine::indexAds != 0 || !AdvertismentSynthetic::CheckHasVideo()) {
    g->countShowVideo++;
    Hide();
    engine::Invoke(next);
    return;
  }
  Ref<BoardPopup> self(this);
  AdvertismentSynthetic::ShowInterstitial(drawn, [self, drawn, next = std::move(next)] {
    if (GameManager::Instance) GameManager::Instance->countShowVideo = 1;
    TrackingEvent::LogEventVideoFull(ToString(drawn));
    if (self) self->Hide();
    engine::Invoke(next);
  });
}

// `watched` must point into this same panel, because the callback checks only that the panel is
// alive before writing through it. Nothing is paid, counted or hidden until the reward callback
// runs.
void BoardPopup::RewardVideo(int amount, engine::Text* label, engine::Button* hideButton, bool* watched,
                             std::function<void(TypeAds)> events) {
  const TypeAds drawn = DrawNetwork();
  Ref<BoardPopup> self(this);
  Ref<engine::Text> labelRef(label);
  Ref<engine::Button> buttonRef(hideButton);
  AdvertismentSynthetic::ShowVideoReward(
      drawn,
      [self, labelRef, buttonRef, watched, amount, drawn, events = std::move(events)] {
        // The watched flag lives on the panel: nothing to set once it is gone.
        if (!self) return;
        *watched = true;
        if (GameManager::Instance) GameManager::Instance->countShowVideo = 1;
        if (buttonRef) buttonRef->gameObject()->SetActive(false);
        // Read before the payment, so the label climbs from the old total to the one AddCoins
        // returns.
        const int before = DataCache::TotalCoins();
        const int total = DataCache::AddCoins(amount);
        if (labelRef) self->CountCoins(labelRef.get(), before, total);
        if (events) events(drawn);
        UIManager* ui = UIManager::Recorded();
        if (ui && ui->noticePanel)
          ui->noticePanel->ShowNotice("", "Congrats! You Collected " + CoinText(amount) + " <sprite=0>", [self] {
            if (self) self->gameObject()->SetActive(true);
          });
      },
      UIManager::ShowVideoNotAvailable);
}

void BoardPopup::ShowWhenVideo(engine::Button* button) {
  // Availability is looked at once per call, so the button does not follow later changes until the
  // next Show.
  if (button) button->gameObject()->SetActive(AdvertismentSynthetic::CheckHasVideo());
}

void BoardPopup::PressOnReturn(engine::Button* button) {
  if (!button || !engine::Input::GetKeyDown(engine::Key::Return)) return;
  if (!button->gameObject()->activeInHierarchy() || !button->interactable()) return;
  // The layout is brought up to date first, so the centre taken below is where the button really
  // is. The press goes through only if the topmost graphic at that point belongs to the button,
  // which keeps Return from acting through a notice lying over it.
  engine::Canvas::ForceUpdateCanvases();
  const engine::Vec2 at = engine::RectTransform::Of(button->gameObject())->canvasRect().center();
  engine::Graphic* top = engine::EventSystem::Instance().RaycastTop(at);
  if (!top || !top->transform()->IsChildOf(button->transform())) return;
  button->Press();
}

void BoardPopup::VisitRefs(engine::RefVisitor& v) {
  FrameBase::VisitRefs(v);
  v(listWinner);
}

// ---- Win -----------------------------------------------------------------------------

void WinPanel::Start() {
  BoardPopup::Start();
  Bind(btnNext, this, &WinPanel::OnButtonNext);
  Bind(btnVideo, this, &WinPanel::OnButtonVideo);
}

void WinPanel::Update() { PressOnReturn(btnNext.get()); }

void WinPanel::Show(Action actionClose) {
  BoardPopup::Show(std::move(actionClose));
  SetUpVideo();
  const int total = DataCache::TotalCoins();
  // The win paid its coins just before this screen: the label climbs by them.
  CountCoins(txtCoins.get(), std::max(0, total - GameDefine::coinsWin), total);
  // The same panel serves every win, so a video watched after an earlier race must not count for
  // this one.
  watchedVideo = false;
}

void WinPanel::SetUpVideo() { ShowWhenVideo(btnVideo.get()); }

void WinPanel::OnButtonNext() {
  LeadOn(watchedVideo, [] {
    if (GameManager::Instance) GameManager::Instance->SetValueNextLevel();
  });
}

void WinPanel::OnButtonVideo() {
  RewardVideo(GameDefine::coinsBonusWin, txtCoins.get(), btnVideo.get(), &watchedVideo, [](TypeAds drawn) {
    TrackingEvent::LogEventVideoReward(ToString(drawn));
    TrackingEvent::LogEventVideoRewardPosition("WinBonus");
  });
}

void WinPanel::VisitRefs(engine::RefVisitor& v) {
  BoardPopup::VisitRefs(v);
  v(btnNext);
  v(btnVideo);
  v(txtCoins);
}

// ---- Loss ----------------------------------------------------------------------------

void LossPanel::Start() {
  BoardPopup::Start();
  Bind(btnReplay, this, &LossPanel::OnButtonReplay);
  Bind(btnVideo, this, &LossPanel::OnButtonVideo);
}

void LossPanel::Update() { PressOnReturn(btnReplay.get()); }

void LossPanel::Show(Action actionClose) {
  BoardPopup::Show(std::move(actionClose));
  SetUpVideo();
  const int total = DataCache::TotalCoins();
  // Equal ends make CountCoins write the total at once with no animation, while still stopping a
  // count left from an earlier showing.
  CountCoins(txtCoins.get(), total, total);
  watchedVideo = false;
}

void LossPanel::SetUpVideo() { ShowWhenVideo(btnVideo.get()); }

void LossPanel::OnButtonReplay() {
  LeadOn(watchedVideo, [] {
    if (GameManager::Instance) GameManager::Instance->SetValueReplay();
  });
}

void LossPanel::OnButtonVideo() {
  RewardVideo(GameDefine::coinsBonusLoss, txtCoins.get(), btnVideo.get(), &watchedVideo, [](TypeAds drawn) {
    TrackingEvent::LogEventVideoReward(ToString(drawn));
    TrackingEvent::LogEventVideoReward("Loss");
  });
}

void LossPanel::VisitRefs(engine::RefVisitor& v) {
  BoardPopup::VisitRefs(v);
  v(btnReplay);
  v(btnVideo);
  v(txtCoins);
}

// ---- Bonus result --------------------------------------------------------------------

void LevelBonusPanel::Start() {
  FrameBase::Start();
  Bind(btnNothank, this, &LevelBonusPanel::OnButtonNoThank);
  Bind(btnPlayAgain, this, &LevelBonusPanel::OnButtonPlayAgain);
}

// PressOnReturn ignores an inactive button, so the keyboard has to wait out the No thanks delay as
// well.
void LevelBonusPanel::Update() { BoardPopup::PressOnReturn(btnNothank.get()); }

void LevelBonusPanel::Show(Action actionClose) {
  FrameBase::Show(std::move(actionClose));
  // Without a map the screen still opens and shows 0 earned.
  const int earned = MapManger::Instance ? MapManger::Instance->CoinsBonus : 0;
  if (txtCoinEarn) txtCoinEarn->text(stcoin + CoinText(earned));
  if (txtCoins) txtCoins->text(CoinText(DataCache::TotalCoins()));
  if (!btnNothank) return;
  btnNothank->gameObject()->SetActive(false);
  // A wait left from an earlier showing (hidden and shown again within the
  // delay) would offer No thanks early: each showing waits its own delay.
  Tweens::KillTweensOf(this);
  Ref<LevelBonusPanel> self(this);
  Tweens::DelayedCall(kNoThanksDelay, [self] {
    // The panel may have been hidden during the wait, in which case the button stays off.
    if (self && self->gameObject()->activeInHierarchy() && self->btnNothank)
      self->btnNothank->gameObject()->SetActive(true);
  }).SetTarget(this);
}

void LevelBonusPanel::OnButtonNoThank() {
  // Declining goes straight to the next level: it neither passes through LeadOn nor touches the
  // interstitial counter.
  Hide();
  if (GameManager::Instance) GameManager::Instance->SetValueNextLevel();
}

void LevelBonusPanel::OnButtonPlayAgain() {
  const TypeAds drawn = BoardPopup::DrawNetwork();
  Ref<LevelBonusPanel> self(this);
  AdvertismentSynthetic::ShowVideoReward(
      drawn,
      [self, drawn] {
        // Hiding and replaying wait for the reward callback, so the bonus result stays up until
        // the video has been earned.
        if (self) self->Hide();
        if (GameManager::Instance) GameManager::Instance->SetValueReplay();
        TrackingEvent::LogEventVideoReward(ToString(drawn));
        TrackingEvent::LogEventVideoReward("LevelBonus");
      },
      UIManager::ShowVideoNotAvailable);
}

void LevelBonusPanel::VisitRefs(engine::RefVisitor& v) {
  FrameBase::VisitRefs(v);
  v(txtCoinEarn);
  v(btnPlayAgain);
  v(btnNothank);
  v(txtCoins);
}
