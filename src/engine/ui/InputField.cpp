/*
 * Holds one line of UTF-8 text with a caret and a focus flag, and mirrors them into a text
 * component and a placeholder. Edits to the text go through Change, which filters it, keeps the
 * caret in range, refreshes the display and raises onValueChanged. Activation takes the event
 * system's focus and turns platform text editing on; deactivation reverses both and raises
 * onEndEdit. The caret and the limit count code points, so ByteOffset must translate them before
 * the string is cut or edited.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// Byte offset of the code point at `index` (the size when past the end).
size_t ByteOffset(const std::string& s, int index) {
  size_t i = 0;
  int n = 0;
  while (i < s.size() && n < index) {
    // Steps over a lead byte, then over its continuation bytes (10xxxxxx), so a result never
    // splits a character: index 1 in a string starting with a two-byte letter gives 2.
    ++i;
    while (i < s.size() && (uint8_t(s[i]) & 0xC0) == 0x80) ++i;
    ++n;
  }
  return i;
}

}  // namespace

int InputField::Length(const std::string& s) {
  int n = 0;
  for (char c : s)
    if ((uint8_t(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string InputField::Clean(const std::string& t) const {
  std::string out;
  out.reserve(t.size());
  // Filtering byte by byte leaves multi-byte characters whole, as all their bytes are 0x80 or
  // above. The cast matters where char is signed.
  for (char c : t)
    if (uint8_t(c) >= 0x20 && c != 0x7F) out.push_back(c);  // one line: no line breaks or controls
  if (limit_ > 0 && Length(out) > limit_) out.resize(ByteOffset(out, limit_));
  return out;
}

void InputField::Change(std::string t, bool notify) {
  t = Clean(t);
  const bool changed = t != text_;
  text_ = std::move(t);
  caret_ = std::clamp(caret_, 0, Length(text_));
  Refresh();
  // Listeners run last, when the text and the display are already up to date.
  if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::text(const std::string& t) {
  Change(t, true);
  // Measured on the stored text, which filtering and the limit may have made shorter than t.
  caret_ = Length(text_);
  Refresh();
}

void InputField::SetTextWithoutNotify(const std::string& t) {
  Change(t, false);
  caret_ = Length(text_);
  Refresh();
}

void InputField::characterLimit(int n) {
  limit_ = n < 0 ? 0 : n;
  Change(text_, true);
}

void InputField::caretPosition(int i) {
  caret_ = std::clamp(i, 0, Length(text_));
  // Restarting the blink shows the caret at once after a move.
  blinkStart_ = Time::unscaledTimeAsDouble();
  Refresh();
}

Text* InputField::textComponent() const { return textComponent_.get(); }
Graphic* InputField::placeholder() const { return placeholder_.get(); }

void InputField::textComponent(Text* t) {
  textComponent_ = t;
  Refresh();
}

void InputField::placeholder(Graphic* g) {
  placeholder_ = g;
  Refresh();
}

void InputField::ActivateInputField() {
  // A second tap on a focused field returns here, so it does not move the caret to the end.
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  caret_ = Length(text_);
  blinkStart_ = Time::unscaledTimeAsDouble();
  EventSystem::Instance().Focus(this);
  Application::TextEditing(true);
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the calls below, so a nested deactivation stops at the test above and onEndEdit
  // is raised once per edit.
  focused_ = false;
  if (auto* es = Runtime::TryGetSystem<EventSystem>()) es->ReleaseFocus(this);
  Application::TextEditing(false);
  Refresh();
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
  if (isActiveAndEnabled() && IsInteractable()) ActivateInputField();
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  Refresh();
}

void InputField::OnDisable() {
  DeactivateInputField();
  Selectable::OnDisable();
}

void InputField::Update() {
  Selectable::Update();
  if (!focused_) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  // Works on copies and commits once, so several keys in one frame raise onValueChanged at most
  // once.
  std::string t = text_;
  int caret = caret_;
  bool end = false, moved = false;
  const std::string& typed = Input::textInput();
  if (!typed.empty()) {
    std::string add = Clean(typed);
    if (limit_ > 0) {
      // Trims the new text, not the result: with limit 10 and 8 characters present, 2 of 5 typed
      // ones go in. Leaving the cut to Change would drop characters from the end of the existing
      // text instead.
      const int room = std::max(0, limit_ - Length(t));
      if (Length(add) > room) add.resize(ByteOffset(add, room));
    }
    t.insert(ByteOffset(t, caret), add);
    caret += Length(add);
  }
  for (const KeyEvent& k : Input::keyEvents()) {
    if (!k.down) continue;
    switch (k.key) {
      case Key::Backspace:
        if (caret > 0) {
          const size_t a = ByteOffset(t, caret - 1), b = ByteOffset(t, caret);
          t.erase(a, b - a);
          --caret;
        }
        break;
      case Key::Left:
        caret = std::max(0, caret - 1);
        moved = true;
        break;
      case Key::Right:
        caret = std::min(Length(t), caret + 1);
        moved = true;
        break;
      // Only noted here, so the frame's other edits are stored before onEndEdit is raised. Escape
      // keeps the edited text just as Return does.
      case Key::Return:
      case Key::Escape: end = true; break;
      default: break;
    }
  }
  if (t != text_ || moved) blinkStart_ = Time::unscaledTimeAsDouble();
  // Must come before Change, which clamps this caret to the new text and draws it.
  caret_ = caret;
  Change(t, true);
  if (end)
    DeactivateInputField();
  else
    Refresh();
}

void InputField::Refresh() {
  if (Text* tc = textComponent_.get()) {
    tc->richText(false);
    tc->text(text_);
    bool on = false;
    if (focused_) {
      // The caret shows for the first half of each period: 0.85 blinks per second is about 1.18 s,
      // so 0.59 s on. A rate of zero or less keeps it lit.
      const double period = blinkRate_ > 0.0f ? 1.0 / blinkRate_ : 0.0;
      const double t = Time::unscaledTimeAsDouble() - blinkStart_;
      on = period <= 0.0 || std::fmod(t, period) < period * 0.5;
    }
    tc->caret(focused_ ? caret_ : -1, on);
  }
  if (Graphic* ph = placeholder_.get()) ph->enabled(text_.empty());
}

void InputField::VisitRefs(RefVisitor& v) {
  Selectable::VisitRefs(v);
  v(textComponent_);
  v(placeholder_);
  onValueChanged.VisitRefs(v);
  onEndEdit.VisitRefs(v);
}

}  // namespace engine
