// What the race asks of the screens above it. The flow, the racers and the
// level builder sit on a floor below the screens and never include them:
// they reach the screen manager through this interface, which it
// implements. A course built without screens (a test's, or a level tool's)
// has none, and every caller treats that as "nothing to show".
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"

class CharacterProgress;

class RaceScreens : public engine::Component {
 public:
  /// The screens of the loaded scenes, or null when there are none.
  static RaceScreens* Find();

  /// A count-down screen is there to start a race with.
  virtual bool HasCountDown() const = 0;
  /// Runs the count-down; `complete` runs as it ends.
  virtual void StartCountDown(engine::Action complete) = 0;
  /// The in-game screen comes up with the race's title.
  virtual void ShowInGame(const std::string& title) = 0;
  virtual void HideInGame() = 0;
  /// The player won a normal level / lost the race.
  virtual void ShowWin() = 0;
  virtual void ShowLoss() = 0;
  /// The end of a bonus run: its result screen.
  virtual void ShowLevelBonusResult() = 0;
  virtual void ShowHome() = 0;
  /// A notice with one button.
  virtual void ShowNotice(const std::string& content) = 0;
  /// The shop reads the catalogue and dresses its preview.
  virtual void InitShop() = 0;
  /// The daily-reward calendar comes up (it hides itself when nothing is due).
  virtual void ActivateDailyReward() = 0;
  /// The in-game screen's progress bars (0, 1: the AI racers; 2: the player).
  virtual std::vector<engine::Ref<CharacterProgress>> ProgressBars() const = 0;
};
