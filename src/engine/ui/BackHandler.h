// The back action: Escape on a keyboard and a phone's back button (both
// arrive as Key::Escape). A component implements IBackHandler to answer it;
// the EventSystem offers each press to the handlers on screen, topmost
// first, in drawing order reversed as pointer raycasts are (canvases from
// the highest sorting order down, later siblings above earlier ones,
// children above their parents; a nested canvas's layer also offers it to
// the objects above that canvas), until one takes it. Handlers on inactive
// objects or disabled components are not asked. A press while an input
// field has focus only ends the editing.
#pragma once

namespace engine {

class IBackHandler {
 public:
  virtual ~IBackHandler() = default;
  /// True when this handler took the press: the handlers below are not
  /// asked. A handler that declines must change nothing.
  virtual bool OnBack() = 0;
};

}  // namespace engine
