// InputField: one line of editable text (the player's name). A tap focuses
// it; typed text (Input::textInput) goes in at the caret up to the character
// limit, Backspace deletes, Left and Right move the caret, and Return, Escape
// or a press anywhere else ends the edit and raises onEndEdit. The caret
// blinks on real time, so a paused game still shows it.
#pragma once

#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class Graphic;
class Text;

class InputField : public Selectable, public IPointerClickHandler {
 public:
  InputField() = default;
  InputField(const InputField&) = default;

  /// Raised with the new text after every change by typing or text().
  UiEvent<const std::string&> onValueChanged;
  /// Raised with the text when editing ends.
  UiEvent<const std::string&> onEndEdit;

  const std::string& text() const { return text_; }
  /// Sets the text (cut to the limit, one line) and raises onValueChanged if it changed.
  void text(const std::string& t);
  void SetTextWithoutNotify(const std::string& t);
  /// Most characters (code points) the text may hold; 0 for no limit.
  int characterLimit() const { return limit_; }
  void characterLimit(int n);
  /// Caret blinks per second.
  float caretBlinkRate() const { return blinkRate_; }
  void caretBlinkRate(float r) { blinkRate_ = r; }
  /// Caret position as a character index.
  int caretPosition() const { return caret_; }
  void caretPosition(int i);

  Text* textComponent() const;
  void textComponent(Text* t);
  /// Shown while the text is empty.
  Graphic* placeholder() const;
  void placeholder(Graphic* g);

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& e) override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void VisitRefs(RefVisitor& v) override;

  /// Number of code points of a UTF-8 string.
  static int Length(const std::string& utf8);

 private:
  std::string Clean(const std::string& t) const;
  void Change(std::string t, bool notify);
  void Refresh();

  std::string text_;
  int limit_ = 0;
  float blinkRate_ = 0.85f;
  int caret_ = 0;
  bool focused_ = false;
  double blinkStart_ = 0.0;
  Ref<Text> textComponent_;
  Ref<Graphic> placeholder_;
};

}  // namespace engine
