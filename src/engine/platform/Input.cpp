/*
 * Collects injected input in queues and hands it to the game one frame at a time. The Inject calls
 * only append; BeginFrame swaps the queues in and replays them to work out held pointers, position
 * and key edges. The getters' answers therefore hold still until the next BeginFrame or Reset,
 * except the screen size, which changes as soon as it is set.
 */
#include "engine/platform/Input.h"

#include <algorithm>
#include <array>
#include <string>

namespace engine {

namespace {
struct State {
  Vec2 screen{540.0f, 960.0f};
  std::vector<PointerEvent> queued, current;
  std::vector<KeyEvent> queuedKeys, currentKeys;
  std::string queuedText, currentText;
  float queuedScroll = 0.0f, currentScroll = 0.0f;
  std::vector<int> heldPointers;
  Vec2 position{0.0f};
  std::array<bool, size_t(Key::Count)> held{};
  std::array<bool, size_t(Key::Count)> down{}, up{};
};
State& S() {
  static State s;
  return s;
}
}  // namespace

Vec2 Input::screenSize() { return S().screen; }
void Input::screenSize(Vec2 size) { S().screen = size; }
bool Input::pointerHeld() { return !S().heldPointers.empty(); }
Vec2 Input::pointerPosition() { return S().position; }
bool Input::GetKey(Key k) { return S().held[size_t(k)]; }
bool Input::GetKeyDown(Key k) { return S().down[size_t(k)]; }
bool Input::GetKeyUp(Key k) { return S().up[size_t(k)]; }
const std::vector<PointerEvent>& Input::pointerEvents() { return S().current; }
const std::vector<KeyEvent>& Input::keyEvents() { return S().currentKeys; }
const std::string& Input::textInput() { return S().currentText; }
float Input::scrollDelta() { return S().currentScroll; }

void Input::InjectPointer(PointerEvent::Type type, Vec2 position, int id) {
  S().queued.push_back({type, position, id});
}
void Input::InjectKey(Key k, bool isDown) { S().queuedKeys.push_back({k, isDown}); }
void Input::InjectText(const std::string& utf8) { S().queuedText += utf8; }
void Input::InjectScroll(float notches) { S().queuedScroll += notches; }

void Input::BeginFrame() {
  auto& s = S();
  // Swapping and then clearing drops last frame's events while both vectors keep their storage, so
  // steady input needs no new allocations.
  s.current.swap(s.queued);
  s.queued.clear();
  s.currentKeys.swap(s.queuedKeys);
  s.queuedKeys.clear();
  s.currentText.swap(s.queuedText);
  s.queuedText.clear();
  s.currentScroll = s.queuedScroll;
  s.queuedScroll = 0.0f;
  s.down.fill(false);
  s.up.fill(false);
  for (auto& e : s.current) {
    // Ends at the frame's last event, whichever pointer sent it.
    s.position = e.position;
    auto it = std::find(s.heldPointers.begin(), s.heldPointers.end(), e.pointerId);
    if (e.type == PointerEvent::Type::Down && it == s.heldPointers.end()) s.heldPointers.push_back(e.pointerId);
    if (e.type == PointerEvent::Type::Up && it != s.heldPointers.end()) s.heldPointers.erase(it);
  }
  for (auto& k : s.currentKeys) {
    const size_t i = size_t(k.key);
    // Edges compare with held as the earlier events left it, so a second press of a held key gives
    // none. A press and release within one frame set both down and up and leave held false.
    if (k.down && !s.held[i]) s.down[i] = true;
    if (!k.down && s.held[i]) s.up[i] = true;
    s.held[i] = k.down;
  }
}

void Input::Reset() { S() = State{}; }

}  // namespace engine
