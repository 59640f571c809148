// The back action (Escape, a phone's back button): which handler on screen
// is asked first, and what passes it on.
#include <functional>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/ui/BackHandler.h"
#include "engine/ui/InputField.h"

using namespace engine;
using namespace engine::uitest;

namespace {

// Checks which handler the back action reaches. Probes put on objects and canvases write their
// label into one shared list and then take or decline the action, so the list shows both the order
// of asking and where it stopped. The action comes from an Escape press sent through the fixture,
// or from a direct call to the EventSystem. A probe writes through its asked pointer without a
// check, so it has to be made with Probe, which sets it.
struct BackProbe : Component, IBackHandler {
  std::string label;
  bool take = true;
  std::vector<std::string>* asked = nullptr;
  bool OnBack() override {
    asked->push_back(label);
    return take;
  }
};

struct Back : UiFixture {
  std::vector<std::string> asked;
  BackProbe* Probe(GameObject* on, const std::string& label, bool take = true) {
    return on->AddComponentWith<BackProbe>([&](BackProbe& p) {
      p.label = label;
      p.take = take;
      p.asked = &asked;
    });
  }
  // The object's name doubles as the probe's label, so expected lists can be written in object
  // names.
  GameObject* Panel(const std::string& name, GameObject* parent, bool take = true) {
    GameObject* g = UiFactory::CreateObject(name, parent);
    Probe(g, name, take);
    return g;
  }
  // Sends the release as well, so the key is not left held before the next press.
  void PressEscape() {
    Key(Key::Escape, true);
    Key(Key::Escape, false);
  }
};

}  // namespace

TEST_F(Back, TheTopmostHandlerOnScreenIsAskedFirst) {
  struct Case {
    const char* why;
    std::function<void(Back&)> build;
    std::vector<std::string> asked;
  } cases[] = {
      {"a later sibling draws above an earlier one",
       [](Back& t) {
         t.Panel("home", t.root);
         t.Panel("shop", t.root);
       },
       {"shop"}},
      {"a child draws above its parent", [](Back& t) { t.Panel("popup", t.Panel("screen", t.root)); }, {"popup"}},
      {"a canvas of a higher order draws above, whenever it was made",
       [](Back& t) {
         t.Panel("top", UiFactory::CreateCanvas("Popups", 100)->gameObject());
         t.Panel("screen", t.root);
       },
       {"top"}},
      {"a hidden panel and a disabled handler are not asked",
       [](Back& t) {
         t.Panel("home", t.root);
         t.Panel("closed", t.root)->SetActive(false);
         // The first child is "home", made first, so it carries an enabled probe and a disabled
         // one side by side.
         t.Probe(t.root->children().front().get(), "off")->enabled(false);
         t.Probe(UiFactory::CreateObject("plain", t.root), "off too")->enabled(false);
       },
       {"home"}},
      {"one that declines passes it down, layer after layer",
       [](Back& t) {
         t.Panel("home", t.root);
         // Order 500 puts the banner first; it declines, then "idle" declines as the later
         // sibling, and "home" takes it.
         t.Panel("banner", UiFactory::CreateCanvas("Banner", 500)->gameObject(), false);
         t.Panel("idle", t.root, false);
       },
       {"banner", "idle", "home"}},
      {"a nested canvas's layer asks the panel that holds it, above its parent layer",
       [](Back& t) {
         // Alone, "later" would be asked before "window", being the later sibling. The nested
         // canvas of order 20 lifts the question to "window" first, and its refusal then passes to
         // "later".
         GameObject* window = t.Panel("window", t.root, false);
         t.Panel("later", t.root);
         GameObject* layer = UiFactory::CreateCanvas("WindowLayer", 20, window)->gameObject();
         UiFactory::CreateObject("card", layer);
       },
       {"window", "later"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    // Every case on a screen of its own.
    std::vector<Ref<GameObject>> layers;
    // Collects the roots before destroying them, since destroying a canvas changes the set being
    // walked. Nested canvases go with their parents.
    for (Canvas* c : Canvas::ActiveCanvases())
      if (c->isRootCanvas()) layers.emplace_back(c->gameObject());
    for (const Ref<GameObject>& g : layers)
      if (g) DestroyImmediate(g.get());
    // The fixture's root went with the old canvases, and the cases build on it, so it is replaced
    // first.
    root = UiFactory::CreateCanvas("Canvas")->gameObject();
    asked.clear();
    c.build(*this);
    PressEscape();
    EXPECT_EQ(asked, c.asked);
  }
}

TEST_F(Back, OnePressIsOneStepAndATypedEscapeOnlyEndsEditing) {
  GameObject* home = Panel("home", root);
  GameObject* popup = Panel("popup", root);
  PressEscape();
  popup->SetActive(false);
  PressEscape();
  EXPECT_EQ(asked, (std::vector<std::string>{"popup", "home"}));

  asked.clear();
  InputField* f = UiFactory::CreateInputField(root, "Name", "", Vec2(600, 100));
  Centre(f->gameObject()->GetComponent<RectTransform>(), Vec2(540, 1200));
  // The tap gives the field focus, which decides whether Escape ends an edit or goes to the
  // handlers.
  Tap(Vec2(540, 1200));
  ASSERT_TRUE(f->isFocused());
  PressEscape();
  EXPECT_FALSE(f->isFocused()) << "Escape ends the edit";
  EXPECT_TRUE(asked.empty()) << "and goes no further";
  PressEscape();
  EXPECT_EQ(asked, (std::vector<std::string>{"home"}));

  DestroyImmediate(home);
  // "home" is destroyed and "popup" is still inactive, so Back finds no taker and says so.
  EXPECT_FALSE(EventSystem::Instance().Back()) << "nobody to take it";
}
