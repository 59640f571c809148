/*
 * Runs the reward calendar's window from the calendar's two events and the player's clicks. Awake
 * hides everything and subscribes, Start wires the buttons, and the initialize event fills the
 * cells and decides whether the window comes up. A claim goes through the calendar, whose claim
 * event fills the popup and records the day in dayInCurReward. Closing the popup or the window
 * ends in AfterWindow, which reads that day to choose the way home.
 */
#include "services/DailyRewardsWindow.h"

#include <chrono>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Sprite.h"
#include "game/CoinText.h"
#include "game/GameDefine.h"
#include "services/DailyReward.h"
#include "services/NotifyManager.h"

using engine::Ref;

namespace {
const engine::Vec4 kCellClaimed{0.78f, 0.93f, 0.80f, 1.0f};
const engine::Vec4 kCellToday{1.0f, 0.86f, 0.45f, 1.0f};
const engine::Vec4 kCellLater{0.93f, 0.95f, 0.99f, 1.0f};
}  // namespace

// Leaves out both handles and shownTimeLeft_. With copied handles, the copy's OnDestroy would
// remove the original's listeners. A new public field has to be added to this list, or copies
// silently get its default.
DailyRewardsWindow::DailyRewardsWindow(const DailyRewardsWindow& o)
    : engine::Component(o),
      dailyRewards(o.dailyRewards),
      canvas(o.canvas),
      panelReward(o.panelReward),
      imageReward(o.imageReward),
      textReward(o.textReward),
      buttonClaim(o.buttonClaim),
      buttonCloseReward(o.buttonCloseReward),
      buttonClose(o.buttonClose),
      buttonCloseWindow(o.buttonCloseWindow),
      textTimeLeft(o.textTimeLeft),
      scrollRect(o.scrollRect),
      cells(o.cells),
      readyToClaim(o.readyToClaim),
      camReward(o.camReward),
      dayInCurReward(o.dayInCurReward),
      screens(o.screens) {}

// Has to cover each Ref the component holds, those inside cells included, so a new Ref member
// needs a line here.
void DailyRewardsWindow::VisitRefs(engine::RefVisitor& v) {
  v(dailyRewards);
  v(canvas);
  v(panelReward);
  v(imageReward);
  v(textReward);
  v(buttonClaim);
  v(buttonCloseReward);
  v(buttonClose);
  v(buttonCloseWindow);
  v(textTimeLeft);
  v(scrollRect);
  for (DailyRewardCell& c : cells) {
    v(c.background);
    v(c.textDay);
    v(c.textReward);
    v(c.imageReward);
    v(c.imageClaimed);
  }
  v(camReward);
}

void DailyRewardsWindow::Awake() {
  ShowWindow(false);
  if (panelReward) panelReward->SetActive(false);
  // Listening from creation on: the calendar reports at its first frame.
  if (dailyRewards) {
    // The callbacks hold a Ref and test it, instead of a bare this, because the event may fire
    // after this component is gone.
    Ref<DailyRewardsWindow> self(this);
    initHandle_ = dailyRewards->onInitialize.Add([self](bool ok) {
      if (self) self->OnInitialize(ok);
    });
    claimHandle_ = dailyRewards->onClaimPrize.Add([self](int day) {
      if (self) self->OnClaimPrize(day);
    });
  }
}

void DailyRewardsWindow::Start() {
  // A button missing from the layout is skipped, so the window works with any subset of them.
  auto bind = [this](const Ref<engine::Button>& b, void (DailyRewardsWindow::*method)()) {
    if (!b) return;
    Ref<DailyRewardsWindow> self(this);
    b->onClick.AddListener([self, method] {
      if (self) (self.get()->*method)();
    });
  };
  bind(buttonClaim, &DailyRewardsWindow::OnClaimButton);
  bind(buttonCloseReward, &DailyRewardsWindow::OnCloseReward);
  bind(buttonClose, &DailyRewardsWindow::OnCloseWindow);
  bind(buttonCloseWindow, &DailyRewardsWindow::OnCloseWindow);
  if (buttonClose) buttonClose->gameObject()->SetActive(false);
}

void DailyRewardsWindow::OnDestroy() {
  if (dailyRewards) {
    dailyRewards->onInitialize.Remove(initHandle_);
    dailyRewards->onClaimPrize.Remove(claimHandle_);
  }
}

void DailyRewardsWindow::Update() {
  if (!shown() || !textTimeLeft) return;
  std::string line = TimeLeftText();
  // Set only on change: a new text rebuilds the label's geometry.
  if (line != shownTimeLeft_) {
    textTimeLeft->text(line);
    shownTimeLeft_ = std::move(line);
  }
}

bool DailyRewardsWindow::shown() const { return canvas && canvas->activeSelf(); }

std::string DailyRewardsWindow::TimeLeftText() const {
  if (!dailyRewards) return "";
  if (dailyRewards->availableReward() > 0) return "Claim your reward!";
  const auto left = std::chrono::duration_cast<std::chrono::seconds>(dailyRewards->TimeUntilNextReward()).count();
  // Whole days are split off and the rest wraps: 93784 seconds give d=1, h=26%24=2, m=1563%60=3,
  // s=4, shown as "1d 02:03:04".
  const long long d = left / 86400, h = left / 3600 % 24, m = left / 60 % 60, s = left % 60;
  char buf[64];
  if (d > 0)
    std::snprintf(buf, sizeof buf, "Next reward in %lldd %02lld:%02lld:%02lld", d, h, m, s);
  else
    std::snprintf(buf, sizeof buf, "Next reward in %02lld:%02lld:%02lld", h, m, s);
  return buf;
}

void DailyRewardsWindow::UpdateUI() {
  if (!dailyRewards) return;
  const int available = dailyRewards->availableReward();
  const int next = dailyRewards->nextReward();
  readyToClaim = available > 0;
  for (size_t i = 0; i < cells.size(); ++i) {
    const int day = int(i) + 1;
    DailyRewardCell& c = cells[i];
    const DailyRewardItem* item = dailyRewards->GetReward(day);
    // Days below nextReward() count as claimed. With next and available both 3, days 1 and 2 are
    // claimed, 3 is highlighted and 4 onward are later. With available 0 no day matches, so
    // nothing is highlighted.
    const bool claimed = day < next;
    if (c.textDay) c.textDay->text("Day " + std::to_string(day));
    if (c.textReward) c.textReward->text(item ? CoinText(item->reward) : "");
    if (c.imageReward && item) c.imageReward->sprite(engine::SpriteLibrary::Instance().Get(item->sprite));
    if (c.imageClaimed) c.imageClaimed->gameObject()->SetActive(claimed);
    if (c.background) c.background->color(day == available ? kCellToday : claimed ? kCellClaimed : kCellLater);
  }
  if (buttonClaim) buttonClaim->interactable(readyToClaim);
}

void DailyRewardsWindow::ScrollToCurrent() {
  // Fewer than two cells would make the divisor below zero. With 7 cells and day 4 the position is
  // 1 - 3/6 = 0.5.
  if (!scrollRect || !dailyRewards || cells.size() < 2) return;
  const int day = dailyRewards->nextReward();
  // The list runs top to bottom: day 1 at 1, the last day at 0.
  scrollRect->verticalNormalizedPosition(1.0f - float(day - 1) / float(cells.size() - 1));
}

// Switches the window's canvas and its camera together; panelReward is left alone, so callers
// handle the popup themselves.
void DailyRewardsWindow::ShowWindow(bool show) {
  if (canvas) canvas->SetActive(show);
  if (camReward) camReward->gameObject()->SetActive(show);
}

void DailyRewardsWindow::ShowHome() { engine::Invoke(screens.showHome); }

// A failed initialization changes nothing, so the window stays hidden as Awake left it. Cells are
// filled before the window is shown, and home gets the opposite state.
void DailyRewardsWindow::OnInitialize(bool ok) {
  if (!ok || !dailyRewards) return;
  UpdateUI();
  const bool show = dailyRewards->availableReward() > 0 || dailyRewards->keepOpen;
  ShowWindow(show);
  if (screens.homeUp) screens.homeUp(!show);
  ScrollToCurrent();
  // Forgetting the last text forces the Update call below to write the label now instead of a
  // frame later.
  shownTimeLeft_.clear();
  Update();
}

void DailyRewardsWindow::OnClaimButton() {
  if (!dailyRewards) return;
  // The claim, its payment and the next day's reminder are saved together.
  engine::Prefs::Group together;
  // A refused claim returns before the reminder is scheduled, so only a successful one sets the
  // 24-hour notification.
  if (!dailyRewards->ClaimPrize()) return;
  readyToClaim = false;
  UpdateUI();
  GameCommon::GameNotify::GameNotify::RegisterNofity(GameDefine::TitleNotify, GameDefine::GetContentsNotify(),
                                                     std::chrono::hours(24));
}

void DailyRewardsWindow::OnClaimPrize(int day) {
  // Stored before the early return below, because AfterWindow needs the day even when it has no
  // reward item.
  dayInCurReward = day;
  if (panelReward) panelReward->SetActive(true);
  const DailyRewardItem* item = dailyRewards ? dailyRewards->GetReward(day) : nullptr;
  if (!item) return;
  if (imageReward) imageReward->sprite(engine::SpriteLibrary::Instance().Get(item->sprite));
  // Amounts below 1 are left out: a reward of 0 with the unit "hat" reads "You got hat!".
  if (textReward)
    textReward->text(item->reward >= 1 ? "You got " + CoinText(item->reward) + " " + item->unit + "!"
                                       : "You got " + item->unit + "!");
}

void DailyRewardsWindow::OnCloseReward() {
  if (panelReward) panelReward->SetActive(false);
  ShowWindow(dailyRewards && dailyRewards->keepOpen);
  AfterWindow();
}

void DailyRewardsWindow::OnCloseWindow() {
  ShowWindow(false);
  AfterWindow();
}

void DailyRewardsWindow::AfterWindow() {
  // Days 1, 3, 5 go straight home; 2, 4 and the initial 0 (nothing claimed yet) try the promotion
  // first.
  if (dayInCurReward % 2 != 0) {
    ShowHome();
    return;
  }
  Ref<DailyRewardsWindow> self(this);
  // The promotion takes over the step home through its callback; when it declines, home must be
  // shown here or no screen would follow.
  if (!ShowPromotion([self] {
        if (self) self->ShowHome();
      }))
    ShowHome();
}

bool DailyRewardsWindow::OnBack() {
  // The popup has its own canvas and may be up while the window is hidden, so it is tested apart
  // from shown().
  if (panelReward && panelReward->activeSelf()) {
    OnCloseReward();
    return true;
  }
  if (!shown()) return false;
  OnCloseWindow();
  return true;
}

bool DailyRewardsWindow::PressThrough() {
  if (!shown() && !(panelReward && panelReward->activeSelf())) return false;
  // Straight home: a promotion would show nobody anything, and the check it
  // starts would put a transfer of wall-clock length before the race.
  if (panelReward) panelReward->SetActive(false);
  ShowWindow(false);
  ShowHome();
  return true;
}

bool DailyRewardsWindow::ShowPromotion(engine::Action onHide) {
  // An unset showPromotion counts as "cannot show", which sends AfterWindow straight home.
  return screens.showPromotion && screens.showPromotion(std::move(onHide));
}
