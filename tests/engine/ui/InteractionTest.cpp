// Pointer and key interaction without a window: buttons, listeners, the
// topmost target, sliders, input fields, the touch surface, scroll lists,
// and the mapping of window pixels into the canvas.
#include <map>

#include "UiFixture.h"
#include "engine/platform/Application.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Layout.h"
#include "engine/ui/PointerReceiver.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

using namespace engine;
using namespace engine::uitest;

namespace {

using Interaction = UiFixture;

TEST_F(Interaction, ButtonClicksOnlyWhenPressedAndReleasedOverItself) {
  struct Case {
    const char* why;
    Vec2 down, up;
    int clicks;
  };
  const Case cases[] = {
      {"press and release inside", {540, 960}, {560, 970}, 1},
      {"press outside", {100, 100}, {100, 100}, 0},
      {"press inside, release outside", {540, 960}, {900, 960}, 0},
      {"press outside, release inside", {900, 960}, {540, 960}, 0},
      {"on the label, which passes the press to the button", {540, 960}, {540, 960}, 1},
  };
  Button* b = MakeButton("Play", Vec2(540, 960), Vec2(300, 120));
  b->gameObject()->GetComponentInChildren<Text>()->raycastTarget(true);
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  for (const auto& c : cases) {
    clicks = 0;
    Down(c.down);
    Frame();
    Move(c.up);
    Up(c.up);
    Frame();
    EXPECT_EQ(clicks, c.clicks) << c.why;
    EXPECT_FALSE(b->isPressed()) << c.why;
  }
}

TEST_F(Interaction, ButtonShowsPressedAndIgnoresTapsWhenNotInteractable) {
  Button* b = MakeButton("Buy", Vec2(540, 960), Vec2(300, 120));
  Graphic* g = b->targetGraphic();
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  Down(Vec2(540, 960));
  Frame();
  EXPECT_TRUE(b->isPressed());
  EXPECT_EQ(g->tint(), b->colors().pressed);
  Up(Vec2(540, 960));
  Frame();
  EXPECT_EQ(g->tint(), b->colors().normal);
  EXPECT_EQ(clicks, 1);

  b->interactable(false);
  Tap(Vec2(540, 960));
  EXPECT_EQ(clicks, 0 + 1);
  EXPECT_EQ(g->tint(), b->colors().disabled);

  b->interactable(true);
  auto* group = root->AddComponent<CanvasGroup>();
  group->interactable(false);
  Tap(Vec2(540, 960));
  EXPECT_EQ(clicks, 1) << "a non-interactable group above disables the button";
  Frame();
  EXPECT_EQ(g->tint(), b->colors().disabled);
}

struct Panel : Component {
  int closes = 0;
  void OnClose() { ++closes; }
};

TEST_F(Interaction, EveryGroupCountsOnAnObjectWithManyComponents) {
  // More components and groups than a UI object usually has: the look-up of
  // an object's UI parts must still see them all, and see one removed.
  GameObject* panel = UiFactory::CreateObject("Panel", root, Vec2(1080, 1920));
  for (int i = 0; i < 9; ++i) panel->AddComponent<Panel>();
  Button* b = MakeButton("Buy", Vec2(540, 960), Vec2(300, 120), panel);
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  for (int i = 0; i < 2; ++i) panel->AddComponent<CanvasGroup>();
  Tap(Vec2(540, 960));
  ASSERT_EQ(clicks, 1);
  auto* closed = panel->AddComponent<CanvasGroup>();
  closed->interactable(false);
  Tap(Vec2(540, 960));
  EXPECT_EQ(clicks, 1) << "the third group on the object shuts the button";
  DestroyImmediate(closed);
  Tap(Vec2(540, 960));
  EXPECT_EQ(clicks, 2) << "and is forgotten once removed";
}

TEST_F(Interaction, CodeListenersComeAndGoWhileBuiltOnesStay) {
  Button* b = MakeButton("Close", Vec2(540, 960), Vec2(200, 200));
  Panel* panel = root->AddComponent<Panel>();
  b->onClick.AddPersistentListener(panel, &Panel::OnClose);
  int a = 0, c = 0;
  auto ha = b->onClick.AddListener([&] { ++a; });
  b->onClick.AddListener([&] { ++c; });
  b->Press();
  EXPECT_EQ(panel->closes, 1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(c, 1);

  b->onClick.RemoveListener(ha);
  b->Press();
  EXPECT_EQ(a, 1) << "removed by its handle";
  EXPECT_EQ(c, 2);

  b->onClick.RemoveAllListeners();
  Tap(Vec2(540, 960));
  EXPECT_EQ(c, 2) << "code-added listeners are all gone";
  EXPECT_EQ(panel->closes, 3) << "the built-in binding stays";
}

TEST_F(Interaction, CopiesKeepBuiltBindingsPointedAtTheirOwnObjects) {
  auto tmpl = GameObject::CreateDetached("PopupTemplate");
  RectTransform::Of(tmpl.get());
  Panel* panel = tmpl->AddComponent<Panel>();
  Button* b = UiFactory::CreateButton(tmpl.get(), "Close", "X", Vec2(100, 100));
  b->onClick.AddPersistentListener(panel, &Panel::OnClose);
  int runtime = 0;
  b->onClick.AddListener([&] { ++runtime; });

  GameObject* copy = Instantiate(tmpl.get(), root);
  Button* cb = copy->GetComponentInChildren<Button>();
  Panel* cp = copy->GetComponent<Panel>();
  ASSERT_NE(cb, nullptr);
  cb->Press();
  EXPECT_EQ(cp->closes, 1);
  EXPECT_EQ(panel->closes, 0) << "the template is not called by its copy";
  EXPECT_EQ(runtime, 0) << "run-time listeners stay with the original";
}

TEST_F(Interaction, ListenersMayHideOrDestroyWhatWasTapped) {
  // A popup whose button hides the popup, over a button that stays.
  int below = 0, closes = 0;
  MakeButton("below", Vec2(540, 960), Vec2(400, 400))->onClick.AddListener([&] { ++below; });
  GameObject* popup = UiFactory::CreateObject("popup", root, Vec2(1080, 1920));
  Centre(popup->GetComponent<RectTransform>(), Vec2(540, 960));
  Button* close = UiFactory::CreateButton(popup, "close", "X", Vec2(200, 200));
  close->onClick.AddListener([&] {
    ++closes;
    popup->SetActive(false);
  });
  Tap(Vec2(540, 960));
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(below, 0);
  Tap(Vec2(540, 960));
  EXPECT_EQ(below, 1) << "the hidden popup no longer takes the tap";

  // A button destroying its own object in the middle of its click.
  Button* once = MakeButton("once", Vec2(200, 200), Vec2(150, 150));
  int onceClicks = 0;
  once->onClick.AddListener([&, go = once->gameObject()] {
    ++onceClicks;
    DestroyImmediate(go);
  });
  once->onClick.AddListener([&] { ++onceClicks; });
  Down(Vec2(200, 200));
  Frame();
  Up(Vec2(200, 200));
  Down(Vec2(200, 200));
  Up(Vec2(200, 200));
  Frame();
  Frame();
  EXPECT_EQ(onceClicks, 2) << "both listeners of the one click ran; the second tap found nothing";
}

TEST_F(Interaction, TopmostTargetGetsThePress) {
  int under = 0, over = 0, child = 0;
  Button* a = MakeButton("under", Vec2(540, 960), Vec2(400, 400));
  Button* b = MakeButton("over", Vec2(600, 960), Vec2(400, 400));  // later sibling: drawn above
  a->onClick.AddListener([&] { ++under; });
  b->onClick.AddListener([&] { ++over; });
  Tap(Vec2(560, 960));
  EXPECT_EQ(over, 1);
  EXPECT_EQ(under, 0);
  Tap(Vec2(360, 960));  // only the first covers this point
  EXPECT_EQ(under, 1);

  // A child button sits above its parent button.
  Button* inner = UiFactory::CreateButton(b->gameObject(), "inner", "", Vec2(100, 100));
  inner->onClick.AddListener([&] { ++child; });
  Tap(Vec2(600, 960));
  EXPECT_EQ(child, 1);
  EXPECT_EQ(over, 1);

  // A canvas with a higher sorting order is above, even though enabled first here.
  Canvas* popup = UiFactory::CreateCanvas("Popup", 10);
  int blocker = 0;
  Button* cover = UiFactory::CreateButton(popup->gameObject(), "cover", "", Vec2(1080, 1920));
  cover->onClick.AddListener([&] { ++blocker; });
  canvas->sortingOrder(5);
  Tap(Vec2(600, 960));
  EXPECT_EQ(blocker, 1);
  EXPECT_EQ(child, 1);

  // A group that does not block raycasts lets the press through.
  popup->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts(false);
  Tap(Vec2(600, 960));
  EXPECT_EQ(child, 2);
  EXPECT_EQ(blocker, 1);
}

TEST_F(Interaction, PointerPositionsMapOntoACanvasThatFillsTheWindow) {
  struct Case {
    const char* why;
    Vec2 window;
    glm::ivec2 drawable;
    Vec2 pixel, canvasPoint, canvasSize;
  };
  const Case cases[] = {
      {"exact 9:16, centre", {540, 960}, {540, 960}, {270, 480}, {540, 960}, {1080, 1920}},
      {"exact 9:16, top-left corner", {540, 960}, {540, 960}, {0, 0}, {0, 1920}, {1080, 1920}},
      {"exact 9:16, bottom-right corner", {540, 960}, {540, 960}, {540, 960}, {1080, 0}, {1080, 1920}},
      {"tall phone: 1080 wide, taller canvas",
       {390, 844},
       {390, 844},
       {195, 0},
       {540, 1080.0f * 844 / 390},
       {1080, 1080.0f * 844 / 390}},
      {"tall window, bottom-right corner", {540, 1200}, {540, 1200}, {540, 1200}, {1080, 0}, {1080, 2400}},
      {"wide window: 1920 high, wider canvas",
       {960, 540},
       {960, 540},
       {960, 0},
       {1920.0f * 960 / 540, 1920},
       {1920.0f * 960 / 540, 1920}},
      {"wide window, centre", {1080, 960}, {1080, 960}, {540, 480}, {1080, 960}, {2160, 1920}},
      {"high-DPI drawable twice the window", {540, 960}, {1080, 1920}, {135, 240}, {270, 1440}, {1080, 1920}},
  };
  for (const auto& c : cases) {
    Input::screenSize(c.window);
    const bool needsGraphics = c.drawable != glm::ivec2(int(c.window.x), int(c.window.y));
    Graphics::SetDrawableSize(c.drawable);
    Graphics::SetAvailable(needsGraphics);  // only the mapping is exercised; no frame runs meanwhile
    const Vec2 size = Canvas::size();
    const Vec2 got = Canvas::ScreenToCanvas(c.pixel);
    const Vec2 back = Canvas::CanvasToScreen(got);
    Graphics::SetAvailable(false);
    EXPECT_NEAR(size.x, c.canvasSize.x, 0.01f) << c.why;
    EXPECT_NEAR(size.y, c.canvasSize.y, 0.01f) << c.why;
    EXPECT_NEAR(got.x, c.canvasPoint.x, 0.5f) << c.why;
    EXPECT_NEAR(got.y, c.canvasPoint.y, 0.5f) << c.why;
    EXPECT_NEAR(back.x, c.pixel.x, 0.01f) << c.why;
    EXPECT_NEAR(back.y, c.pixel.y, 0.01f) << c.why;
  }
}

TEST_F(Interaction, ATapLandsOnTheButtonDrawnThereAtEveryWindowShape) {
  // Buttons pinned to the corners and edges the way screens pin theirs, plus
  // a full-screen backdrop that takes any other tap.
  struct Pin {
    const char* name;
    Vec2 anchor;  // also the pivot: the button sits flush in that corner
  };
  const Pin pins[] = {{"topLeft", {0, 1}}, {"topRight", {1, 1}}, {"bottom", {0.5f, 0}}, {"middle", {0.5f, 0.5f}}};
  std::map<std::string, int> clicks;
  for (const Pin& p : pins) {
    Button* b = MakeButton(p.name, Vec2(0), Vec2(120, 120));
    RectTransform* rt = b->gameObject()->GetComponent<RectTransform>();
    rt->SetAnchors(p.anchor, p.anchor);
    rt->pivot(p.anchor);
    rt->anchoredPosition(Vec2(0));
    b->onClick.AddListener([&clicks, name = std::string(p.name)] { ++clicks[name]; });
  }
  Button* backdrop = MakeButton("backdrop", Vec2(0), Vec2(0));
  backdrop->gameObject()->GetComponent<RectTransform>()->Stretch();
  backdrop->transform()->SetAsFirstSibling();
  backdrop->onClick.AddListener([&] { ++clicks["backdrop"]; });

  for (Vec2 window : {Vec2(540, 960), Vec2(390, 844), Vec2(960, 540), Vec2(1000, 1000)}) {
    SCOPED_TRACE(std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)));
    Input::screenSize(window);
    Graphics::SetDrawableSize({int(window.x), int(window.y)});
    // Window pixels per canvas unit, worked out here from the window alone:
    // by width on a window taller than 9:16, by height on a wider one.
    const float k = window.x / window.y <= 1080.0f / 1920.0f ? window.x / 1080.0f : window.y / 1920.0f;
    const float half = 60.0f * k;
    const std::pair<const char*, Vec2> taps[] = {
        {"topLeft", {half, half}},
        {"topRight", {window.x - half, half}},
        {"bottom", {window.x * 0.5f, window.y - half}},
        {"middle", {window.x * 0.5f, window.y * 0.5f}},
        {"backdrop", {window.x * 0.5f, half}},             // the top edge between the corner buttons
        {"backdrop", {window.x - half, window.y * 0.5f}},  // the right edge
    };
    for (const auto& [name, px] : taps) {
      clicks.clear();
      Input::InjectPointer(PointerEvent::Type::Down, px);
      Frame();
      Input::InjectPointer(PointerEvent::Type::Up, px);
      Frame();
      EXPECT_EQ(clicks.size(), 1u) << name;
      EXPECT_EQ(clicks[name], 1) << name << " at pixel " << px.x << "," << px.y;
    }
  }
}

TEST_F(Interaction, SliderFollowsPressAndDrag) {
  Slider* s = UiFactory::CreateSlider(root, "Music", Vec2(600, 60));
  Centre(s->gameObject()->GetComponent<RectTransform>(), Vec2(540, 960));
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
  // The handle slides in an area inset by half the height at both ends: 270..810 minus 30 each side.
  const float x0 = 240.0f + 30.0f, len = 600.0f - 60.0f;
  Down(Vec2(x0 + len * 0.25f, 960));
  Frame();
  EXPECT_NEAR(s->value(), 0.25f, 1e-3f);
  Move(Vec2(x0 + len * 0.75f, 965));  // sliders drag at once, with no threshold
  Frame();
  EXPECT_NEAR(s->value(), 0.75f, 1e-3f);
  Move(Vec2(x0 + len * 2.0f, 965));
  Up(Vec2(x0 + len * 2.0f, 965));
  Frame();
  EXPECT_FLOAT_EQ(s->value(), 1.0f);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[0], 0.25f, 1e-3f);

  // The fill and the handle track the value.
  s->SetValueWithoutNotify(0.5f);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_NEAR(s->fillRect()->anchorMax().x, 0.5f, 1e-6f);
  EXPECT_NEAR(s->handleRect()->anchorMin().x, 0.5f, 1e-6f);

  s->maxValue(10.0f);
  s->wholeNumbers(true);
  s->value(3.4f);
  EXPECT_FLOAT_EQ(s->value(), 3.0f);
  s->value(3.2f);
  EXPECT_FLOAT_EQ(s->value(), 3.0f);
  EXPECT_EQ(seen.back(), 3.0f);
  const size_t before = seen.size();
  s->value(3.0f);
  EXPECT_EQ(seen.size(), before) << "setting the same value raises nothing";
}

TEST_F(Interaction, InputFieldTakesTypingUpToItsLimitAndEndsEditing) {
  // The platform hears when editing starts and ends (the browser opens its
  // text element and a phone's keyboard then).
  struct EditingPlatform : HeadlessPlatform {
    std::vector<bool>* calls = nullptr;
    void TextEditing(bool on) override { calls->push_back(on); }
  };
  std::vector<bool> editing;
  auto platform = std::make_unique<EditingPlatform>();
  platform->calls = &editing;
  Application::SetPlatform(std::move(platform));
  struct Restore {
    ~Restore() { Application::SetPlatform(std::make_unique<HeadlessPlatform>()); }
  } restore;
  InputField* f = UiFactory::CreateInputField(root, "Name", "Your name", Vec2(600, 100));
  Centre(f->gameObject()->GetComponent<RectTransform>(), Vec2(540, 1200));
  f->characterLimit(15);
  f->SetTextWithoutNotify("Player");
  std::vector<std::string> changed, ended;
  f->onValueChanged.AddListener([&](const std::string& t) { changed.push_back(t); });
  f->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
  EXPECT_TRUE(changed.empty());

  Tap(Vec2(540, 1200));
  ASSERT_TRUE(f->isFocused());
  Input::InjectKey(Key::Backspace, true);
  Input::InjectKey(Key::Backspace, false);
  Frame();
  EXPECT_EQ(f->text(), "Playe");
  Input::InjectText("r One Two Three Four");
  Frame();
  EXPECT_EQ(f->text(), "Player One Two ") << "15 characters at most";
  EXPECT_EQ(InputField::Length(f->text()), 15);
  Input::InjectText("X");
  Frame();
  EXPECT_EQ(f->text(), "Player One Two ");
  EXPECT_TRUE(ended.empty());

  Key(Key::Return, true);
  Key(Key::Return, false);
  EXPECT_FALSE(f->isFocused());
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0], "Player One Two ");
  EXPECT_EQ(changed.size(), 2u);

  // A press elsewhere ends the edit too; typing afterwards goes nowhere.
  Tap(Vec2(540, 1200));
  ASSERT_TRUE(f->isFocused());
  Input::InjectText("é");  // multi-byte characters count as one
  Frame();
  Tap(Vec2(100, 100));
  EXPECT_FALSE(f->isFocused());
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_EQ(editing, (std::vector<bool>{true, false, true, false}));
  Input::InjectText("Z");
  Frame();
  EXPECT_EQ(f->text(), "Player One Two ");

  // The placeholder shows only while the text is empty.
  Graphic* ph = f->placeholder();
  EXPECT_FALSE(ph->enabled());
  f->text("");
  EXPECT_TRUE(ph->enabled());
}

TEST_F(Interaction, TouchSurfaceGetsDownAndUpFromPointersAndSpace) {
  PointerReceiver* run = UiFactory::CreateTouchSurface(root, "GameController", true);
  std::vector<std::string> seen;
  run->onPointerDown.AddListener([&](const PointerEventData& e) { seen.push_back(e.fromKey ? "key down" : "down"); });
  run->onPointerUp.AddListener([&](const PointerEventData& e) { seen.push_back(e.fromKey ? "key up" : "up"); });

  Down(Vec2(300, 300));
  Frame();
  Move(Vec2(900, 1800));
  Frame();
  Up(Vec2(2000, 2000));  // released off the canvas: the press still owns the pointer
  Frame();
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "up"}));
  EXPECT_FALSE(run->held());

  seen.clear();
  Key(Key::Space, true);
  EXPECT_TRUE(run->held());
  Key(Key::Space, false);
  Key(Key::GamepadSouth, true);
  Key(Key::GamepadSouth, false);
  EXPECT_EQ(seen, (std::vector<std::string>{"key down", "key up", "key down", "key up"}));

  // Finger, then Space, then lifting the finger: still one pointer held until Space goes up.
  seen.clear();
  Down(Vec2(500, 500));
  Frame();
  Key(Key::Space, true);
  Up(Vec2(500, 500));
  Frame();
  EXPECT_TRUE(EventSystem::Instance().runSurfaceHeld());
  EXPECT_TRUE(run->held());
  Key(Key::Space, false);
  EXPECT_EQ(seen, (std::vector<std::string>{"down", "key up"}));
  EXPECT_FALSE(run->held());
}

TEST_F(Interaction, SpaceReachesOnlyAnUncoveredRunSurface) {
  PointerReceiver* run = UiFactory::CreateTouchSurface(root, "GameController", true);
  PointerReceiver* other = UiFactory::CreateTouchSurface(root, "Other", false);
  other->gameObject()->transform()->SetAsFirstSibling();  // below the run surface
  int downs = 0, otherDowns = 0;
  run->onPointerDown.AddListener([&](const PointerEventData&) { ++downs; });
  other->onPointerDown.AddListener([&](const PointerEventData&) { ++otherDowns; });
  Key(Key::Space, true);
  Key(Key::Space, false);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(otherDowns, 0);

  // A pause popup over the middle of the screen takes the finger; Space must not run the racer.
  Canvas* popup = UiFactory::CreateCanvas("Pause", 10);
  UiFactory::CreatePanel(popup->gameObject(), "Panel", Vec4(1.0f));
  Key(Key::Space, true);
  Key(Key::Space, false);
  EXPECT_EQ(downs, 1);
  popup->gameObject()->SetActive(false);

  // Nor while a name is being typed: Space is a character then.
  InputField* f = UiFactory::CreateInputField(root, "Name", "", Vec2(600, 100));
  Centre(f->gameObject()->GetComponent<RectTransform>(), Vec2(540, 1500));
  Tap(Vec2(540, 1500));
  ASSERT_TRUE(f->isFocused());
  Input::InjectKey(Key::Space, true);
  Input::InjectText(" ");
  Frame();
  Key(Key::Space, false);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(f->text(), " ");
}

TEST_F(Interaction, DraggingAListScrollsItAndCancelsTheButtonPress) {
  ScrollRect* list = UiFactory::CreateScrollView(root, "List", Vec2(800, 1000));
  Centre(list->gameObject()->GetComponent<RectTransform>(), Vec2(540, 960));  // 460..1460 vertically
  list->movementType(ScrollRect::MovementType::Clamped);
  list->inertia(false);
  RectTransform* content = list->content();
  auto* group = content->gameObject()->AddComponent<VerticalLayoutGroup>();
  group->spacing = 0;
  content->gameObject()->AddComponentWith<ContentSizeFitter>(
      [](ContentSizeFitter& f) { f.verticalFit = ContentSizeFitter::FitMode::PreferredSize; });
  int clicks = 0;
  for (int i = 0; i < 10; ++i) {
    Button* row = UiFactory::CreateButton(content->gameObject(), "row", "row", Vec2(800, 200));
    row->onClick.AddListener([&] { ++clicks; });
  }
  Frame();
  EXPECT_NEAR(content->rect().height, 2000.0f, 1e-3f);
  EXPECT_NEAR(list->verticalNormalizedPosition(), 1.0f, 1e-3f) << "starts at the top";

  // A tap on a row clicks it.
  Tap(Vec2(540, 1300));
  EXPECT_EQ(clicks, 1);

  // Dragging up 300 units moves the content up 300 and the row does not click.
  Down(Vec2(540, 1000));
  Frame();
  Move(Vec2(540, 1150));
  Frame();
  Move(Vec2(540, 1300));
  Up(Vec2(540, 1300));
  Frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_NEAR(content->anchoredPosition().y, 300.0f, 1e-3f);
  EXPECT_NEAR(list->verticalNormalizedPosition(), 1.0f - 300.0f / 1000.0f, 1e-3f);

  // Clamped at the bottom end.
  Down(Vec2(540, 500));
  Frame();
  Move(Vec2(540, 1450));
  Frame();
  Up(Vec2(540, 1450));
  Frame();
  EXPECT_NEAR(content->anchoredPosition().y, 1000.0f, 1e-3f);
  EXPECT_NEAR(list->verticalNormalizedPosition(), 0.0f, 1e-3f);

  // Rows scrolled out of the viewport cannot be tapped through its edge.
  const int before = clicks;
  Tap(Vec2(540, 1500));  // above the viewport, where rows now sit clipped
  EXPECT_EQ(clicks, before);

  list->verticalNormalizedPosition(1.0f);
  EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 1e-3f);
}

TEST_F(Interaction, ElasticListSpringsBackAfterOverscroll) {
  ScrollRect* list = UiFactory::CreateScrollView(root, "List", Vec2(800, 1000));
  Centre(list->gameObject()->GetComponent<RectTransform>(), Vec2(540, 960));
  list->content()->sizeDelta(Vec2(0, 2000));
  Frame();
  Down(Vec2(540, 900));
  Frame();
  Move(Vec2(540, 500));  // pull down past the top: rubber-banded
  Frame();
  const float pulled = list->content()->anchoredPosition().y;
  EXPECT_LT(pulled, 0.0f);
  EXPECT_GT(pulled, -400.0f) << "resists the overscroll";
  Up(Vec2(540, 500));
  Frame();
  world.Seconds(1.0);
  EXPECT_NEAR(list->content()->anchoredPosition().y, 0.0f, 0.5f);
}

}  // namespace
