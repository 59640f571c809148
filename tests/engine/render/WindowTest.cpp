// The SDL platform: events become engine input, app pause and quit; the
// frame clock is measured and clamped. Events are pushed into SDL's queue
// as the OS would deliver them.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstring>
#include <vector>

#include "GlTestContext.h"
#include "engine/core/TestWorld.h"
#include "engine/platform/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderFrameHooks.h"

using namespace engine;

namespace {

// Drives the platform through SDL's own queue: the static helpers build single events, Deliver
// passes a batch through polling, and the tests read the result from Input and Application. Those
// two hold static state, so it is cleared before and after each test.
class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KORVANTA_REQUIRE_GL();
    platform = engine::testing::TestWindow();
    // Drops events left in the queue, such as those from an earlier window resize, so that the
    // first Deliver sees just its own.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    Application::Reset();
    Input::Reset();
  }
  void TearDown() override {
    Application::Reset();
    Input::Reset();
  }
  /// Pushes the events, polls them and starts an input frame.
  void Deliver(std::initializer_list<SDL_Event> events) {
    // Each event is copied because list elements are const and SDL_PushEvent takes a plain
    // pointer; SDL keeps its own copy. Polling must come before BeginFrame, which turns what was
    // gathered into this frame's presses, releases and event lists. A batch is thus one frame, and
    // the next call starts a new one.
    for (SDL_Event e : events) SDL_PushEvent(&e);
    platform->PollEvents();
    Input::BeginFrame();
  }
  static SDL_Event KeyEvent(SDL_Keycode k, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = k;
    e.key.repeat = repeat;
    return e;
  }
  static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    // Motion and button data are different members of the event union, so the fields must be
    // written through the one that matches the type.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
      e.motion.which = which;
    } else {
      e.button.x = x;
      e.button.y = y;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.which = which;
    }
    return e;
  }
  static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
  }
  static SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
  }
  TestWorld world;
  SdlPlatform* platform = nullptr;
};

}  // namespace

TEST_F(WindowTest, KeysAndGamepadButtonsMapToEngineKeys) {
  struct Row {
    SDL_Keycode sdl;
    Key key;
  };
  const Row rows[] = {{SDLK_SPACE, Key::Space},   {SDLK_ESCAPE, Key::Escape},   {SDLK_AC_BACK, Key::Escape},
                      {SDLK_RETURN, Key::Return}, {SDLK_KP_ENTER, Key::Return}, {SDLK_BACKSPACE, Key::Backspace},
                      {SDLK_LEFT, Key::Left},     {SDLK_RIGHT, Key::Right},     {SDLK_F2, Key::F2}};
  for (const Row& r : rows) {
    Deliver({KeyEvent(r.sdl, true)});
    EXPECT_TRUE(Input::GetKeyDown(r.key)) << SDL_GetKeyName(r.sdl);
    Deliver({KeyEvent(r.sdl, true, true), KeyEvent(r.sdl, false)});
    EXPECT_TRUE(Input::GetKeyUp(r.key)) << SDL_GetKeyName(r.sdl);
    EXPECT_EQ(Input::keyEvents().size(), 1u) << "auto-repeat is not a new press";
  }
  Deliver({KeyEvent(SDLK_a, true)});
  EXPECT_TRUE(Input::keyEvents().empty());

  for (auto [button, key] : {std::pair{SDL_CONTROLLER_BUTTON_A, Key::GamepadSouth},
                             std::pair{SDL_CONTROLLER_BUTTON_START, Key::GamepadStart}}) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = Uint8(button);
    Deliver({e});
    EXPECT_TRUE(Input::GetKeyDown(key));
  }

  // F1 also shows and hides the renderer's frame-time overlay.
  RenderFrameHooks hooks;
  EXPECT_FALSE(hooks.overlayVisible());
  Deliver({KeyEvent(SDLK_F1, true), KeyEvent(SDLK_F1, false)});
  hooks.BeginFrame();
  EXPECT_TRUE(Input::GetKeyDown(Key::F1));
  EXPECT_TRUE(hooks.overlayVisible());
  Deliver({KeyEvent(SDLK_F1, true), KeyEvent(SDLK_F1, false)});
  hooks.BeginFrame();
  EXPECT_FALSE(hooks.overlayVisible());
}

TEST_F(WindowTest, MouseAndTouchArePointersInWindowPixels) {
  const glm::ivec2 size = platform->window().size();
  Deliver({Mouse(SDL_MOUSEBUTTONDOWN, 100, 200)});
  EXPECT_TRUE(Input::pointerHeld());
  EXPECT_EQ(Input::pointerPosition(), Vec2(100, 200));
  Deliver({Mouse(SDL_MOUSEMOTION, 120, 220), Mouse(SDL_MOUSEBUTTONUP, 120, 220)});
  EXPECT_FALSE(Input::pointerHeld());
  EXPECT_EQ(Input::pointerEvents().size(), 2u);

  // Touches come normalised; each finger is its own pointer from 1 up.
  Deliver({Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), Finger(SDL_FINGERDOWN, 91, 0.1f, 0.9f)});
  ASSERT_EQ(Input::pointerEvents().size(), 2u);
  EXPECT_EQ(Input::pointerEvents()[0].pointerId, 1);
  EXPECT_EQ(Input::pointerEvents()[1].pointerId, 2);
  // In a 540 by 960 window, (0.5, 0.25) becomes (270, 240).
  EXPECT_EQ(Input::pointerEvents()[0].position, Vec2(0.5f * float(size.x), 0.25f * float(size.y)));
  Deliver({Finger(SDL_FINGERMOTION, 91, 0.2f, 0.8f), Finger(SDL_FINGERUP, 77, 0.5f, 0.25f)});
  EXPECT_EQ(Input::pointerEvents()[0].pointerId, 2);
  EXPECT_TRUE(Input::pointerHeld()) << "the second finger is still down";
  // Finger 77 was lifted in the batch before and 91 goes first in this one, so ids 1 and 2 are
  // both free and the new finger must get the lower.
  Deliver({Finger(SDL_FINGERUP, 91, 0.2f, 0.8f), Finger(SDL_FINGERDOWN, 5, 0.3f, 0.3f)});
  EXPECT_EQ(Input::pointerEvents()[1].pointerId, 1) << "ids are reused once free";

  // Mouse events SDL makes up from touches are not a second pointer.
  Input::Reset();
  Deliver({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID)});
  EXPECT_TRUE(Input::pointerEvents().empty());
}

TEST_F(WindowTest, TextPauseAndQuitReachTheApp) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // Five bytes of UTF-8 for three characters; the text must arrive byte for byte.
  std::strcpy(text.text.text, "\xc3\xa9t\xc3\xa9");
  Deliver({text});
  EXPECT_EQ(Input::textInput(), "\xc3\xa9t\xc3\xa9");

  struct Row {
    Uint32 type;
    Uint8 windowEvent;
    bool paused;
  };
  // The rows alternate between paused and running, so each one must change the state the row
  // before it left; their order matters.
  const Row rows[] = {
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED, true},
      {SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED, false},
      {SDL_APP_WILLENTERBACKGROUND, 0, true},
      {SDL_APP_DIDENTERFOREGROUND, 0, false},
  };
  for (const Row& r : rows) {
    SDL_Event e = r.type == SDL_WINDOWEVENT ? WindowEvent(r.windowEvent) : SDL_Event{};
    if (r.type != SDL_WINDOWEVENT) e.type = r.type;
    Deliver({e});
    EXPECT_EQ(Application::isPaused(), r.paused);
  }

  EXPECT_FALSE(Application::quitRequested());
  Deliver({WindowEvent(SDL_WINDOWEVENT_CLOSE)});
  EXPECT_TRUE(Application::quitRequested());
}

TEST_F(WindowTest, FrameTimeIsMeasuredAndClamped) {
  // Discards the time since the last call, so the next result covers just the delay.
  platform->FrameSeconds();
  SDL_Delay(20);
  const double dt = platform->FrameSeconds();
  EXPECT_GE(dt, 0.019);
  EXPECT_LT(dt, 0.1);
  // The check needs this delay to be longer than kMaxFrameSeconds, so a raised limit calls for a
  // longer delay.
  SDL_Delay(150);
  EXPECT_DOUBLE_EQ(platform->FrameSeconds(), SdlPlatform::kMaxFrameSeconds) << "a stall is not a time jump";
}

TEST_F(WindowTest, OpenKeepsGraphicsCurrentAndRefusesASecondWindow) {
  EXPECT_TRUE(Graphics::available());
  EXPECT_EQ(Graphics::drawableSize(), platform->window().drawableSize());
  EXPECT_EQ(Input::screenSize(), Vec2(platform->window().size()));
  std::string why;
  // The test window is already open, so this must fail, returning null and filling in the reason.
  EXPECT_EQ(Window::Open({}, &why), nullptr);
  EXPECT_FALSE(why.empty());
}

TEST_F(WindowTest, SwapBoundsTheFramesQueuedInTheDriver) {
  // The offscreen driver's swap never blocks: without a bound the frames (and
  // the buffers they stream) pile up in the driver. A fence of our own after
  // each swap tells when that frame's work has run.
  Window& w = platform->window();
  std::vector<GLsync> ours;
  const int frames = 12;
  for (int f = 0; f < frames; ++f) {
    // Forty clears give each frame some work to queue, with the red value changing from one clear
    // to the next.
    for (int k = 0; k < 40; ++k) {
      glClearColor(float(k % 2), 0.0f, float(f % 2), 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    w.Swap();
    ours.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
    EXPECT_LE(w.framesInFlight(), Window::kMaxFramesInFlight) << "after frame " << f;
    // Swap waited for the frame kMaxFramesInFlight back, so everything queued
    // before that frame's end (our fence one frame earlier) has run too.
    const int done = f - Window::kMaxFramesInFlight - 1;
    // If the limit were 2, frame 5 would check our fence 2, and frames 0 to 2 would have nothing
    // to check yet.
    if (done >= 0) {
      GLint status = GL_UNSIGNALED;
      // Asks for the state without waiting; a waiting call would let the fence finish and hide a
      // missing bound.
      glGetSynciv(ours[size_t(done)], GL_SYNC_STATUS, 1, nullptr, &status);
      EXPECT_EQ(status, GL_SIGNALED) << "frame " << done << " still queued after frame " << f;
    }
  }
  for (GLsync s : ours) glDeleteSync(s);
}

// The offscreen driver's swap never waits for a refresh, like Xvfb and some
// drivers with vsync asked for: Present then waits out the refresh period,
// or a light screen renders hundreds of frames a second on every core.
// Screenshot runs switch pacing off and never sleep.
TEST_F(WindowTest, PresentKeepsToTheDisplaysRateWhereTheSwapDoesNot) {
  ASSERT_TRUE(platform->pacing()) << "windows pace their frames unless told not to";
  const double period = platform->pacer().period();
  EXPECT_GE(period, 1.0 / 1000.0);
  const int frames = 12;
  platform->Present();  // starts the count
  const Uint64 t0 = SDL_GetPerformanceCounter();
  for (int i = 0; i < frames; ++i) platform->Present();
  const double took = double(SDL_GetPerformanceCounter() - t0) / double(SDL_GetPerformanceFrequency());
  EXPECT_GE(took, frames * period * 0.95) << frames << " frames at " << platform->pacer().refreshRate() << " Hz";

  platform->pacing(false);
  const uint64_t slept = platform->pacer().sleptFrames();
  for (int i = 0; i < frames; ++i) platform->Present();
  platform->pacing(true);
  EXPECT_EQ(platform->pacer().sleptFrames(), slept) << "unpaced, Present never sleeps";
}
