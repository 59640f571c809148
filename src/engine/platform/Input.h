// Input as the game sees it, fed by a backend (SDL window, or tests and the
// headless runner injecting events). Positions are window pixels, origin at
// the top left, y down. Events injected between frames become this frame's
// events at BeginFrame.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Math.h"

namespace engine {

enum class Key { Space, Escape, Return, Backspace, Left, Right, F1, F2, GamepadSouth, GamepadStart, Count };

struct PointerEvent {
  enum class Type { Down, Up, Move };
  Type type;
  Vec2 position;
  int pointerId = 0;  // 0 mouse, 1.. touches
};

struct KeyEvent {
  Key key;
  bool down;
};

class Input {
 public:
  /// Window size in pixels (the backend keeps it current).
  static Vec2 screenSize();
  static void screenSize(Vec2 size);

  /// Any pointer is held (mouse button, touch).
  static bool pointerHeld();
  static Vec2 pointerPosition();
  static bool GetKey(Key k);
  /// The key went down this frame.
  static bool GetKeyDown(Key k);
  static bool GetKeyUp(Key k);
  static const std::vector<PointerEvent>& pointerEvents();
  static const std::vector<KeyEvent>& keyEvents();
  /// Text typed this frame (UTF-8).
  static const std::string& textInput();
  /// Mouse-wheel notches turned this frame, positive away from the user
  /// (content above comes into view), at pointerPosition().
  static float scrollDelta();

  // Backends and tests.
  static void InjectPointer(PointerEvent::Type type, Vec2 position, int pointerId = 0);
  static void InjectKey(Key k, bool down);
  static void InjectText(const std::string& utf8);
  static void InjectScroll(float notches);
  /// Starts a frame: queued events become current.
  static void BeginFrame();
  static void Reset();
};

}  // namespace engine
