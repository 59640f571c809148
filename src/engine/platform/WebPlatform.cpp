#include "engine/platform/WebPlatform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
  Key k;
  if (!MapKey(e->code, k)) return EM_FALSE;  // the browser keeps its own keys
  if (!e->repeat) Input::InjectKey(k, type == EMSCRIPTEN_EVENT_KEYDOWN);
  return EM_TRUE;  // Space would scroll the page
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
    if (!t.isChanged) continue;
    const bool start = type == EMSCRIPTEN_EVENT_TOUCHSTART;
    const bool end = type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
    const int id = g_platform->PointerIdFor(t.identifier, start);
    if (id < 0) continue;
    const auto kind = start ? PointerEvent::Type::Down : end ? PointerEvent::Type::Up : PointerEvent::Type::Move;
    Input::InjectPointer(kind, Vec2(float(t.targetX), float(t.targetY)), id);
    if (end) g_platform->ReleasePointerId(t.identifier);
  }
  return EM_TRUE;  // no scrolling, zooming or emulated mouse events
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  Application::Pause(e->hidden != 0);
  return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void*) {
  Log::Error("WebGL context lost; the page needs a reload");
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
}

// clang-format off
EM_JS(void, korvanta_open_url, (const char* url), {
  window.open(UTF8ToString(url), "_blank", "noopener");
});
// clang-format on

}  // namespace

std::unique_ptr<WebPlatform> WebPlatform::Open(const std::string& canvas, std::string* whyNot) {
  auto fail = [&](std::string reason) -> std::unique_ptr<WebPlatform> {
    Log::Info("No window: {}", reason);
    if (whyNot) *whyNot = std::move(reason);
    return nullptr;
  };
  if (Surface::available()) return fail("a GL context is already open");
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
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(canvas.c_str(), &attrs);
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
  return p;
}

WebPlatform::~WebPlatform() {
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

void WebPlatform::PollEvents() { SyncSizes(); }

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
