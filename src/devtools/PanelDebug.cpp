/*
 * Carries out the tester's actions and holds the two ways of opening the panel. A typed level goes
 * through ParseWhole, then a range check, then a check against the shipped count, before it is
 * stored and the game scene loaded. The key and the long press both ask DebugPanelKey::CanOpen
 * before showing the panel, so the rule for when it may open lives in one place.
 */
#include "devtools/PanelDebug.h"

#include <charconv>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "game/DataCache.h"
#include "game/GameDefine.h"
#include "game/GameManager.h"
#include "services/NotifyManager.h"
#include "services/TrackingEvent.h"
#include "ui/Screens.h"
#include "world/LevelData.h"

using engine::Action;

namespace {

// The level numbers a tester may type; outside them the current level reloads.
constexpr int kFirstLevelNumber = 1;
constexpr int kLastLevelNumber = 103;

// A decimal whole number and nothing else (blanks around it allowed).
bool ParseWhole(const std::string& text, int& out) {
  size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return false;
  size_t e = text.find_last_not_of(" \t") + 1;
  // from_chars takes a minus sign but not a plus, so a leading plus is stepped over here; a plus
  // alone leaves nothing and is refused.
  if (text[b] == '+') ++b;
  const char* first = text.data() + b;
  const char* last = text.data() + e;
  if (first == last) return false;
  auto [p, ec] = std::from_chars(first, last, out);
  // Too many digits for an int is still a whole number: far outside 1..103.
  if (ec == std::errc::result_out_of_range) {
    out = *first == '-' ? -1 : kLastLevelNumber + 1;
    for (const char* c = (*first == '-') ? first + 1 : first; c < last; ++c)
      if (*c < '0' || *c > '9') return false;
    return true;
  }
  // Requiring the parse to end at the last character refuses input such as "12abc" or "3.5".
  return ec == std::errc() && p == last;
}

}  // namespace

void PanelDebug::Show(Action actionClose) {
  FrameBase::Show(std::move(actionClose));
  // Clears a refusal left from the last time the panel was open.
  Say("");
}

void PanelDebug::Say(const std::string& message) {
  if (txtMessage) txtMessage->text(message);
}

void PanelDebug::AddCoins() {
  DataCache::AddCoins(1000);
  // The counter under the panel shows the new total at once.
  if (UIManager* ui = UIManager::Recorded(); ui && ui->homePanel && ui->homePanel->gameObject()->activeInHierarchy())
    ui->homePanel->SetUpText();
}

void PanelDebug::PlayeLevel() {
  int n = 0;
  if (!inputLevel || !ParseWhole(inputLevel->text(), n)) {
    Say("Type a level number");
    return;
  }
  if (n >= kFirstLevelNumber && n <= kLastLevelNumber) {
    // The level builder needs a level that exists; jumping past the shipped
    // list would leave the game with no course to race.
    AssetDataCache* levels = AssetDataCache::Instance();
    // Without the level data the count is 0, so any number from 1 to 103 is refused.
    const int shipped = levels ? levels->count() : 0;
    if (n > shipped) {
      engine::Log::Info("Debug: level {} refused, the game ships {} levels", n, shipped);
      Say("Level " + std::to_string(n) + " is not in the game (levels 1-" + std::to_string(shipped) + ")");
      return;
    }
    // The stored level is zero-based: a typed 5 is stored as 4. Numbers outside the range skip
    // this block, so the stored level stays and is loaded again.
    DataCache::CurrentLevel(n - 1);
  }
  Hide();
  engine::SceneManager::LoadScene(int(SceneId::GameScene));
  if (UIManager* ui = UIManager::Instance(); ui && ui->homePanel) ui->homePanel->Show(nullptr);
}

void PanelDebug::TestTracking() {
  engine::Log::Info("Test Tracking");
  TrackingEvent::LogEventTracking("TestTracking");
}

void PanelDebug::TestNotify() {
  GameCommon::GameNotify::GameNotify::RegisterNofity(GameDefine::TitleNotify, GameDefine::GetContentsNotify(),
                                                     std::chrono::minutes(1));
}

void PanelDebug::VisitRefs(engine::RefVisitor& v) {
  FrameBase::VisitRefs(v);
  v(inputLevel);
  v(txtMessage);
}

// ---- Ways in ----------------------------------------------------------------------

bool DebugPanelKey::CanOpen() {
  UIManager* ui = UIManager::Recorded();
  return ui && ui->homePanel && ui->homePanel->gameObject()->activeInHierarchy();
}

void DebugPanelKey::Update() {
  if (!panel || !engine::Input::GetKeyDown(engine::Key::F2)) return;
  // Closing does not ask CanOpen, so F2 can still hide the panel when the home screen is no longer
  // up.
  if (panel->gameObject()->activeSelf())
    panel->Hide();
  else if (CanOpen())
    panel->Show(nullptr);
}

void DebugPanelHold::OnPointerDown(engine::PointerEventData&) {
  holding_ = true;
  // Unscaled time keeps the hold counting at a time scale of 0.
  downAt_ = engine::Time::unscaledTimeAsDouble();
}

void DebugPanelHold::OnPointerUp(engine::PointerEventData&) { holding_ = false; }

void DebugPanelHold::Update() {
  if (!holding_ || engine::Time::unscaledTimeAsDouble() - downAt_ < kHoldSeconds) return;
  // Cleared before the checks below, so one press makes one attempt: if the panel cannot open at
  // that moment, a new press is needed.
  holding_ = false;
  if (panel && !panel->gameObject()->activeSelf() && DebugPanelKey::CanOpen()) panel->Show(nullptr);
}
