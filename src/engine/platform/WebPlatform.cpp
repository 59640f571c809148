#include "engine/platform/WebPlatform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/Surface.h"

namespace engine {

namespace {

WebPlatform* g_platform = nullptr;

bool MapKey(const char* code, Key& out) {
  static const struct {
    const char* code;
    Key key;
  } kKeys[] = {{"Space", Key::Space},
               {"Escape", Key::Escape},
               {"Enter", Key::Return},
               {"NumpadEnter", Key::Return},
               {"Backspace", Key::Backspace},
               {"ArrowLeft", Key::Left},
               {"ArrowRight", Key::Right},
               {"F1", Key::F1},
               {"F2", Key::F2}};
  for (const auto& k : kKeys)
    if (std::strcmp(code, k.code) == 0) {
      out = k.key;
      return true;
    }
  return false;
}

// --- the text element --------------------------------------------------------
// Typed text needs an editable element: a hidden input on the page, focused
// while a field is being edited (which brings up a phone's keyboard). What
// it receives, typed, pasted or composed (IME), goes to Input as text once
// committed, and the element is emptied again; a composition in progress
// keeps its keys for itself.
// clang-format off
EM_JS(void, korvanta_text_open, (), {
  if (Module["korvantaText"]) return;
  var input = document.createElement("input");
  input.type = "text";
  input.id = "korvanta-text";
  input.setAttribute("autocomplete", "off");
  input.setAttribute("autocorrect", "off");
  input.setAttribute("autocapitalize", "words");
  input.setAttribute("spellcheck", "false");
  input.setAttribute("enterkeyhint", "done");
  input.setAttribute("aria-label", "Your name");
  // Out of sight but not display:none (which could not be focused); 16 px
  // text keeps a phone's browser from zooming in on it.
  input.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;opacity:0;border:0;padding:0;" +
                        "margin:0;font-size:16px;pointer-events:none;z-index:-1;";
  document.body.appendChild(input);
  var text = Module["korvantaText"] = {input: input, composing: false, editing: false};
  var send = function(value) {
    if (!value || !text.editing) return;
    var n = lengthBytesUTF8(value) + 1, p = _malloc(n);
    stringToUTF8(value, p, n);
    Module["_korvanta_web_text"](p);
    _free(p);
  };
  input.addEventListener("compositionstart", function() { text.composing = true; });
  input.addEventListener("compositionend", function(e) {
    text.composing = false;
    send(e.data || input.value);
    input.value = "";
  });
  input.addEventListener("input", function(e) {
    if (text.composing || e.isComposing) return;
    send(input.value);
    input.value = "";
  });
  // A phone's keyboard deletes through the element, not with a key event:
  // the element is empty, so that becomes the game's Backspace.
  input.addEventListener("beforeinput", function(e) {
    if (e.inputType === "deleteContentBackward" && !text.composing && input.value === "") {
      e.preventDefault();
      Module["_korvanta_web_backspace"]();
    }
  });
});

EM_JS(void, korvanta_text_editing, (int on), {
  var text = Module["korvantaText"];
  if (!text) return;
  text.editing = !!on;
  if (on) {
    text.input.value = "";
    text.input.focus({preventScroll: true});
  } else {
    text.composing = false;
    text.input.value = "";
    text.input.blur();
  }
});

EM_JS(int, korvanta_text_state, (), {
  var text = Module["korvantaText"];
  return !text || !text.editing ? 0 : text.composing ? 2 : 1;
});
// clang-format on

constexpr int kTextEditing = 1, kTextComposing = 2;

// While text is edited, typed text and keys wait here in the order they
// came: a field takes a frame's text before its keys, so a frame gets text
// then keys, and text after a key waits for the next frame (a phone's
// keyboard may delete and retype a word at once).
struct Pending {
  bool isText = false;
  std::string text;
  Key key = Key::Space;
  bool down = false;
};
std::deque<Pending>& Queue() {
  static std::deque<Pending> queue;
  return queue;
}

void TakeKey(Key k, bool down) {
  if (korvanta_text_state() == kTextEditing || !Queue().empty())
    Queue().push_back({false, {}, k, down});
  else
    Input::InjectKey(k, down);
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  const int text = korvanta_text_state();
  // Keys of a composition (229: the browser's code for them) belong to the IME.
  if (text == kTextComposing || e->keyCode == 229) return EM_FALSE;
  Key k;
  if (!MapKey(e->code, k)) return EM_FALSE;  // the browser keeps its own keys
  if (!e->repeat) TakeKey(k, type == EMSCRIPTEN_EVENT_KEYDOWN);
  // Space would scroll the page, except into the text element, where it is a character.
  return text == kTextEditing && k == Key::Space ? EM_FALSE : EM_TRUE;
}

// clang-format off
EM_JS(void, korvanta_canvas_origin, (const char* selector, double* x, double* y), {
  var c = document.querySelector(UTF8ToString(selector));
  var r = c ? c.getBoundingClientRect() : {left: 0, top: 0};
  HEAPF64[x >> 3] = r.left;
  HEAPF64[y >> 3] = r.top;
});
// clang-format on

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (!g_platform) return EM_FALSE;
  // Relative to the canvas, wherever the event was caught (a release may
  // come from outside it).
  double left = 0, top = 0;
  korvanta_canvas_origin(g_platform->canvas().c_str(), &left, &top);
  const Vec2 p(float(double(e->clientX) - left), float(double(e->clientY) - top));
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      if (e->button != 0) return EM_FALSE;
      Input::InjectPointer(PointerEvent::Type::Down, p, 0);
      return EM_TRUE;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button != 0) return EM_FALSE;
      Input::InjectPointer(PointerEvent::Type::Up, p, 0);
      return EM_TRUE;
    default: Input::InjectPointer(PointerEvent::Type::Move, p, 0); return EM_FALSE;
  }
}

// The wheel over the canvas: notches as the desktop counts them, positive
// away from the user (a browser's deltaY is positive towards the user, in
// pixels, lines or pages by deltaMode; about 100 pixels or 3 lines a notch).
EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
  if (!g_platform) return EM_FALSE;
  const double perNotch = e->deltaMode == DOM_DELTA_PIXEL ? 100.0 : e->deltaMode == DOM_DELTA_LINE ? 3.0 : 1.0;
  Input::InjectScroll(float(-e->deltaY / perNotch));
  return EM_TRUE;  // the page itself does not scroll under the game
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  if (!g_platform) return EM_FALSE;
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The event also lists fingers that did not change; injecting those would repeat or end the
    // wrong touch.
    if (!t.isChanged) continue;
    const bool start = type == EMSCRIPTEN_EVENT_TOUCHSTART;
    const bool end = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
    // Only a start may claim an id, so the move or end of a finger that found no slot is dropped
    // here.
    const int id = g_platform->PointerIdFor(t.identifier, start);
    if (id < 0) continue;
    const auto kind = start ? PointerEvent::Type::Down : end ? PointerEvent::Type::Up : PointerEvent::Type::Move;
    // targetX and targetY are already relative to the canvas, so unlike the mouse no origin is
    // subtracted.
    Input::InjectPointer(kind, Vec2(float(t.targetX), float(t.targetY)), id);
    // Freed after the Up has gone out under this id, so the next finger can take the slot.
    if (end) g_platform->ReleasePointerId(t.identifier);
  }
  return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  Application::Pause(e->hidden != 0);
  return EM_FALSE;
}

// The browser may take the GL context away (another tab needed the GPU, a
// driver reset). The frames go on without drawing; when the browser gives
// it back, a new context handle is made on the same canvas and the renderer
// rebuilds its GL objects from their sources (the context generation moves
// on). The page says so on screen meanwhile.
EM_BOOL OnContextLost(int, const void*, void*) {
  Log::Warning("WebGL context lost; drawing resumes when the browser restores it");
  Surface::SetAvailable(false);
  return EM_TRUE;  // the default would refuse a restore
}

EM_BOOL OnContextRestored(int, const void*, void*) {
  if (g_platform) g_platform->Restore();
  return EM_TRUE;
}

// Every browser event the game listens to, on the canvas `c` or the window;
// with `on` false the same listeners come off again.
void Listen(const char* c, bool on) {
  const auto key = on ? OnKey : nullptr;
  const auto mouse = on ? OnMouse : nullptr;
  const auto touch = on ? OnTouch : nullptr;
  const auto wheel = on ? OnWheel : nullptr;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, key);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, key);
  emscripten_set_mousedown_callback(c, nullptr, EM_TRUE, mouse);
  emscripten_set_mousemove_callback(c, nullptr, EM_TRUE, mouse);
  // A release outside the canvas still ends the hold.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, mouse);
  emscripten_set_wheel_callback(c, nullptr, EM_TRUE, wheel);
  emscripten_set_touchstart_callback(c, nullptr, EM_TRUE, touch);
  emscripten_set_touchmove_callback(c, nullptr, EM_TRUE, touch);
  emscripten_set_touchend_callback(c, nullptr, EM_TRUE, touch);
  emscripten_set_touchcancel_callback(c, nullptr, EM_TRUE, touch);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, on ? OnVisibility : nullptr);
  emscripten_set_webglcontextlost_callback(c, nullptr, EM_TRUE, on ? OnContextLost : nullptr);
  emscripten_set_webglcontextrestored_callback(c, nullptr, EM_TRUE, on ? OnContextRestored : nullptr);
}

EMSCRIPTEN_WEBGL_CONTEXT_HANDLE CreateContext(const char* canvas) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_TRUE;
  attrs.antialias = EM_FALSE;
  attrs.premultipliedAlpha = EM_FALSE;
  // Screenshots of the page read the canvas after the frame.
  attrs.preserveDrawingBuffer = EM_TRUE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  return emscripten_webgl_create_context(canvas, &attrs);
}

// clang-format off
EM_JS(void, korvanta_open_url, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener");
});

EM_JS(char*, korvanta_site_address, (const char* relative), {
  var address = new URL(UTF8ToString(relative), document.baseURI).href;
  var n = lengthBytesUTF8(address) + 1, out = _malloc(n);
  stringToUTF8(address, out, n);
  return out;
});

EM_JS(int, korvanta_online, (), { return navigator.onLine === false ? 0 : 1; });
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void korvanta_web_text(const char* utf8) { Queue().push_back({true, utf8}); }

extern "C" EMSCRIPTEN_KEEPALIVE void korvanta_web_backspace() {
  TakeKey(Key::Backspace, true);
  TakeKey(Key::Backspace, false);
}

std::unique_ptr<WebPlatform> WebPlatform::Open(const std::string& canvas, std::string* whyNot) {
  auto fail = [&](std::string reason) -> std::unique_ptr<WebPlatform> {
    Log::Info("No window: {}", reason);
    if (whyNot) *whyNot = std::move(reason);
    return nullptr;
  };
  if (Surface::available()) return fail("a GL context is already open");
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = CreateContext(canvas.c_str());
  if (ctx <= 0) return fail("this browser has no WebGL 2");
  if (emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS) {
    emscripten_webgl_destroy_context(ctx);
    return fail("cannot make the WebGL 2 context current");
  }
  auto p = std::unique_ptr<WebPlatform>(new WebPlatform());
  p->canvas_ = canvas;
  p->context_ = int(ctx);
  g_platform = p.get();
  Surface::SetAvailable(true);
  p->SyncSizes();
  Log::Info("Canvas {}x{}: {} ({})", Surface::drawableSize().x, Surface::drawableSize().y,
            reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));

  Listen(canvas.c_str(), true);
  korvanta_text_open();
  return p;
}

void WebPlatform::Restore() {
  // Dropping the old handle takes the canvas's listeners with it; all of
  // them come back on once the new context is current.
  Listen(canvas_.c_str(), false);
  if (context_ > 0) emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
  context_ = 0;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = CreateContext(canvas_.c_str());
  if (ctx <= 0 || emscripten_webgl_make_context_current(ctx) != EMSCRIPTEN_RESULT_SUCCESS) {
    Log::Error("WebGL context could not be made again after the browser restored it");
    if (ctx > 0) emscripten_webgl_destroy_context(ctx);
    Listen(canvas_.c_str(), true);
    return;
  }
  context_ = int(ctx);
  ++restores_;
  Surface::SetAvailable(true);
  SyncSizes();
  Listen(canvas_.c_str(), true);
  Log::Info("WebGL context restored; drawing again");
}

std::string WebPlatform::SiteAddress(const std::string& relative) const {
  char* a = korvanta_site_address(relative.c_str());
  std::string out(a);
  std::free(a);
  return out;
}

bool WebPlatform::online() const { return korvanta_online() != 0; }

void WebPlatform::TextEditing(bool on) { korvanta_text_editing(on ? 1 : 0); }

WebPlatform::~WebPlatform() {
  korvanta_text_editing(0);
  Listen(canvas_.c_str(), false);
  Surface::SetAvailable(false);
  if (context_ > 0) emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
  if (g_platform == this) g_platform = nullptr;
}

void WebPlatform::SyncSizes() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(canvas_.c_str(), &cssW, &cssH);
  const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
  const int w = std::max(1, int(std::lround(cssW * ratio)));
  const int h = std::max(1, int(std::lround(cssH * ratio)));
  int curW = 0, curH = 0;
  emscripten_get_canvas_element_size(canvas_.c_str(), &curW, &curH);
  if (curW != w || curH != h) emscripten_set_canvas_element_size(canvas_.c_str(), w, h);
  Surface::SetDrawableSize({w, h});
  Input::screenSize(Vec2(float(std::max(1.0, cssW)), float(std::max(1.0, cssH))));
}

// Slot i stands for id i + 1. Fingers 7 and 9 get ids 1 and 2; once 7 lifts, the next finger gets
// 1 while 9 keeps 2.
int WebPlatform::PointerIdFor(long touch, bool create) {
  for (size_t i = 0; i < touches_.size(); ++i)
    if (touchUsed_[i] && touches_[i] == touch) return int(i) + 1;
  if (!create) return -1;
  for (size_t i = 0; i < touches_.size(); ++i)
    if (!touchUsed_[i]) {
      touchUsed_[i] = true;
      touches_[i] = touch;
      return int(i) + 1;
    }
  return -1;
}

void WebPlatform::ReleasePointerId(long touch) {
  for (size_t i = 0; i < touches_.size(); ++i)
    if (touchUsed_[i] && touches_[i] == touch) touchUsed_[i] = false;
}

void WebPlatform::PollEvents() {
  SyncSizes();
  auto& queue = Queue();
  while (!queue.empty() && queue.front().isText) {
    Input::InjectText(queue.front().text);
    queue.pop_front();
  }
  while (!queue.empty() && !queue.front().isText) {
    Input::InjectKey(queue.front().key, queue.front().down);
    queue.pop_front();
  }
}

bool WebPlatform::OpenURL(const std::string& url) {
  korvanta_open_url(url.c_str());
  return true;
}

double WebPlatform::FrameSeconds() {
  const double now = emscripten_get_now() / 1000.0;
  double dt = last_ > 0 ? now - last_ : 1.0 / 60.0;
  last_ = now;
  return std::clamp(dt, 0.0, kMaxFrameSeconds);
}

}  // namespace engine
