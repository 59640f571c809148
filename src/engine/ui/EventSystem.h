// EventSystem: turns this frame's pointer and key input into UI events.
//
// It runs at the start of the frame (BeginFrame, after Input has taken the
// frame's events), lays out the canvases, then for each pointer event finds
// the topmost raycast target under the pointer: canvases from the highest
// sorting order down, and inside a canvas later siblings above earlier ones
// and children above their parents. A press captures its pointer until the
// release. Space and the gamepad's south button act as one more finger on
// the receiver flagged as the run surface, and several fingers (and keys) on
// the run surface count as one pointer: it sees the first press and the
// last release only. Escape (a phone's back button too) is offered to the
// IBackHandler components on screen, topmost first (engine/ui/BackHandler.h).
#pragma once

#include <deque>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/platform/Input.h"
#include "engine/ui/PointerEvents.h"

namespace engine {

class Component;
class Graphic;
class InputField;
class PointerReceiver;

class EventSystem : public System {
 public:
  static EventSystem& Instance() { return Runtime::GetSystem<EventSystem>(); }

  int Order() const override { return 50; }
  void BeginFrame() override;
  void OnReset() override;

  /// Movement (canvas units) before a press turns into a drag.
  float dragThreshold() const { return dragThreshold_; }
  void dragThreshold(float units) { dragThreshold_ = units; }

  /// The topmost raycast target at a canvas point; null if none.
  Graphic* RaycastTop(Vec2 canvasPoint) const;
  /// Every raycast target at a canvas point, topmost first.
  std::vector<Graphic*> RaycastAll(Vec2 canvasPoint) const;

  /// The input field taking typed text, if any.
  InputField* focusedInput() const;
  void Focus(InputField* field);
  /// Ends editing in the focused field (its end-edit event fires).
  void ClearFocus();

  /// Whether the run surface is being held by any pointer or key.
  bool runSurfaceHeld() const;
  /// The enabled run surface on the topmost canvas; null if none.
  PointerReceiver* RunSurface() const;

  // Called by the components themselves.
  void Register(PointerReceiver* r);
  void Unregister(PointerReceiver* r);
  void ReleaseFocus(InputField* f);
  /// The pointer is over UI that takes raycasts (to keep world taps off buttons).
  bool IsPointerOverUi(Vec2 canvasPoint) const { return RaycastTop(canvasPoint) != nullptr; }

  /// Offers the back action to the handlers on screen, topmost first, until
  /// one takes it; false when none did. The frame does this for each press
  /// of Escape unless an input field has focus.
  bool Back();

  /// Handles one pointer event given in canvas units now (tests and tools;
  /// the frame does this for Input's events).
  void ProcessPointer(int pointerId, PointerEvent::Type type, Vec2 canvasPoint, Vec2 screenPoint = Vec2(0.0f));

 private:
  struct PointerState {
    int id = 0;
    bool down = false;
    PointerEventData data;
    Ref<Component> press;  // got PointerDown; gets PointerUp
    Ref<Component> click;  // click handler under the press
    Ref<Component> drag;   // drag handler under the press
    bool eligibleForClick = false;
  };
  struct Hold {
    Ref<PointerReceiver> receiver;
    int source;  // pointer id, or a key's negative id
  };

  PointerState& StateFor(int id);
  void Down(PointerState& p, Vec2 pos, Vec2 screen);
  void Move(PointerState& p, Vec2 pos, Vec2 screen);
  void Up(PointerState& p, Vec2 pos, Vec2 screen);
  void Keys();
  // Run-surface merging: false when the receiver already holds another source.
  bool AddHold(PointerReceiver* r, int source);
  bool RemoveHold(PointerReceiver* r, int source);
  void SendDown(Component* c, PointerEventData& e, int source);
  // False when a merged run surface keeps being held by another source.
  bool SendUp(Component* c, PointerEventData& e, int source);

  std::deque<PointerState> pointers_;  // references stay valid while handlers run
  std::vector<Hold> holds_;
  std::vector<Ref<PointerReceiver>> receivers_;
  Ref<InputField> focused_;
  float dragThreshold_ = 20.0f;
};

}  // namespace engine
