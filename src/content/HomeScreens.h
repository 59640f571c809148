// The screens around a race, laid out in code: home, count-down, the
// in-game overlay and the how-to-play card.
#pragma once

namespace engine {
class GameObject;
}
namespace GameCommon::UI {
class FrameBase;
}
class HomePanel;
class CountDownPanel;
class InGamePanel;
class SaveNotice;

namespace content {

HomePanel* BuildHome(engine::GameObject* parent);
CountDownPanel* BuildCountDown(engine::GameObject* parent);
InGamePanel* BuildInGame(engine::GameObject* parent);
/// The "hold to run, release to stop" card; its button closes it.
GameCommon::UI::FrameBase* BuildHowToPlay(engine::GameObject* parent);
/// Binds the home screen's how-to-play button (its start-up leaves it unbound).
void BindHowToPlay(HomePanel* home);
/// The strip that says, over every screen, that progress is not being saved.
/// `inGame` is the race's overlay, whose progress bars it keeps clear of.
SaveNotice* BuildSaveNotice(engine::GameObject* parent, InGamePanel* inGame);

}  // namespace content
