/*
 * Builds the hidden settings, pause and developer screens, plus the object that plays the scene's
 * music. The three screen builders take the same path: make a dimmed root with a card, place
 * widgets on the card, add the panel component to the root with pointers to those widgets, then
 * switch the root off. BuildPauseScreens runs them in turn and gives the finished developer panel
 * to the two components that open it, so that panel has to exist first. BuildSoundManager stands
 * apart and reads the current level from the data cache to choose its loops.
 */
#include "content/PauseScreens.h"

#include <vector>

#include "content/Palette.h"
#include "content/UiStyle.h"
#include "devtools/PanelDebug.h"
#include "engine/audio/AudioLibrary.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "game/DataCache.h"
#include "ui/PausePanels.h"
#include "ui/QuitConfirm.h"
#include "ui/Screens.h"
#include "ui/SoundManager.h"
#include "world/LevelData.h"

using namespace engine;

namespace content {

namespace {

// The wide buttons are stacked 180 apart, so a height of 150 leaves a gap of 30 between
// neighbours.
constexpr Vec2 kWideButton(620, 150);

// Offsets count from the card's centre with y upwards, so height * 0.5 is its top edge and
// negative values lie in the lower half.
void Place(GameObject* g, Vec2 anchored) { RectTransform::Of(g)->anchoredPosition(anchored); }

struct Card {
  GameObject* root = nullptr;  // the full-screen panel object
  GameObject* card = nullptr;  // the rounded card on it
};

// A hidden full-screen panel dimming the game, with a white rounded card of
// `height` centred on it and the card's title at its top.
Card MakeCard(GameObject* parent, const std::string& name, const std::string& title, float height) {
  // The root is still active on return. The builder that called this adds its component to c.root
  // and then hides it.
  Card c;
  c.root = UiFactory::CreateObject(name, parent);
  RectTransform::Of(c.root)->Stretch();
  // Past the edges, so a tween's overshoot never shows the game at a border.
  style::Dim(c.root, "Dim", palette::kDim)->rectTransform()->Stretch(-20, -20, -20, -20);
  c.card = style::Card(c.root, "Card", Vec2(920, height), palette::kCard);
  Text* t = style::Label(c.card, "Title", title, style::kTitle, Vec2(700, 130), palette::kInk);
  // Tied to the height, so the title keeps its distance from the top: y is 290 on a card of 800
  // and 510 on one of 1240.
  Place(t->gameObject(), Vec2(0, height * 0.5f - 110));
  return c;
}

// `height` must be the value given to MakeCard, or the button leaves the corner. At x = 400 a 120
// wide button ends at 460, flush with the right edge of the 920 wide card.
Button* CloseButton(const Card& c, float height) {
  Button* close = style::IconButton(c.card, "Close", "icon_close", Vec2(120, 120), palette::kBanner);
  Place(close->gameObject(), Vec2(400, height * 0.5f - 20));
  return close;
}

// An icon and a volume slider side by side.
Slider* VolumeRow(GameObject* card, const std::string& name, const std::string& icon, float y) {
  // The badge covers x from -390 to -270 and the slider from -210 to 350, which leaves 60 between
  // them.
  Image* badge = UiFactory::CreateImage(card, name + "Icon", "circle", Vec2(120, 120), palette::kSky);
  Place(badge->gameObject(), Vec2(-330, y));
  Image* glyph = UiFactory::CreateImage(badge->gameObject(), "Glyph", icon, Vec2(80, 80), palette::kWhite);
  // The glyph is decoration: it takes no pointer hits of its own.
  glyph->raycastTarget(false);
  Slider* s = UiFactory::CreateSlider(card, name, Vec2(560, 44));
  Place(s->gameObject(), Vec2(70, y));
  return s;
}

Button* WideButton(GameObject* card, const std::string& name, const std::string& label, Vec4 color, float y) {
  Button* b = style::TextButton(card, name, label, kWideButton, color);
  Place(b->gameObject(), Vec2(0, y));
  return b;
}

SettingPanel* BuildSetting(GameObject* parent) {
  const float h = 800;
  Card c = MakeCard(parent, "SettingPanel", "SETTINGS", h);
  Button* close = CloseButton(c, h);
  Slider* music = VolumeRow(c.card, "Music", "icon_music_on", 140);
  Slider* sound = VolumeRow(c.card, "Sound", "icon_sound_on", -20);
  Button* quit = WideButton(c.card, "Quit", "QUIT", palette::kBanner, -220);
  // The initialiser captures the local pointers by reference, so it has to run before this call
  // returns.
  auto* p = c.root->AddComponentWith<SettingPanel>([&](SettingPanel& s) {
    s.btnClose = close;
    s.slMusic = music;
    s.slSound = sound;
    s.btnQuit = quit;
  });
  // Switching off the root rather than the card takes the dimming away as well.
  c.root->SetActive(false);
  return p;
}

// This card has no corner button. Its lowest button, at -420, ends at -495, which leaves 55 above
// the card's bottom edge at -550.
PausePanel* BuildPause(GameObject* parent) {
  const float h = 1100;
  Card c = MakeCard(parent, "PausePanel", "PAUSED", h);
  Slider* music = VolumeRow(c.card, "Music", "icon_music_on", 290);
  Slider* sound = VolumeRow(c.card, "Sound", "icon_sound_on", 130);
  Button* resume = WideButton(c.card, "Resume", "RESUME", palette::kGo, -60);
  Button* replay = WideButton(c.card, "Replay", "REPLAY", palette::kAccent, -240);
  Button* home = WideButton(c.card, "Home", "HOME", palette::kSky, -420);
  auto* p = c.root->AddComponentWith<PausePanel>([&](PausePanel& s) {
    // Resuming is the same as closing, so the panel gets the resume button as its close button.
    s.btnClose = resume;
    s.slMusic = music;
    s.slSound = sound;
    s.btnHome = home;
    s.btnReplay = replay;
  });
  c.root->SetActive(false);
  return p;
}

PanelDebug* BuildDebug(GameObject* parent) {
  const float h = 1240;
  Card c = MakeCard(parent, "PanelDebug", "DEVELOPER", h);
  Button* close = CloseButton(c, h);
  Button* coins = WideButton(c.card, "AddCoins", "+1000 COINS", palette::kAccent, 330);
  InputField* level = UiFactory::CreateInputField(c.card, "InputLevel", "Level 1-103", Vec2(400, 120));
  level->characterLimit(6);
  // A field on a white card needs a tint of its own to be seen.
  level->gameObject()->GetComponent<Image>()->color(Vec4(0.88f, 0.91f, 0.97f, 1.0f));
  // The field spans -310 to 90 and the GO button 110 to 310, so together they form one row centred
  // on the card.
  Place(level->gameObject(), Vec2(-110, 150));
  Button* go = style::TextButton(c.card, "PlayLevel", "GO", Vec2(200, 120), palette::kGo);
  Place(go->gameObject(), Vec2(210, 150));
  Text* message = style::Label(c.card, "Message", "", style::kCaption, Vec2(820, 110), palette::kBanner,
                               TextAnchor::MiddleCenter, FontStyle::Regular);
  message->wordWrap(true);
  Place(message->gameObject(), Vec2(0, 30));
  Button* tracking = WideButton(c.card, "TestTracking", "TEST EVENT", palette::kSky, -120);
  Button* notify = WideButton(c.card, "TestNotify", "TEST REMINDER", palette::kSky, -300);
  Text* hint = style::Label(c.card, "Hint", "F2 or a long press on the coins opens this panel", style::kCaption,
                            Vec2(820, 110), palette::kInkSoft, TextAnchor::MiddleCenter, FontStyle::Regular);
  hint->wordWrap(true);
  Place(hint->gameObject(), Vec2(0, -460));
  // The component is added before the buttons are wired because `p` is the receiver of their
  // listeners. Those four buttons are therefore not passed in as fields.
  auto* p = c.root->AddComponentWith<PanelDebug>([&](PanelDebug& d) {
    d.btnClose = close;
    d.inputLevel = level;
    d.txtMessage = message;
  });
  // The panel's buttons are tied to its operations here, in the layout.
  coins->onClick.AddPersistentListener(p, &PanelDebug::AddCoins);
  go->onClick.AddPersistentListener(p, &PanelDebug::PlayeLevel);
  tracking->onClick.AddPersistentListener(p, &PanelDebug::TestTracking);
  notify->onClick.AddPersistentListener(p, &PanelDebug::TestNotify);
  c.root->SetActive(false);
  return p;
}

}  // namespace

// `home` may be null, or have no coin text. The long press is then left out, while the key still
// opens the developer panel.
PauseScreens BuildPauseScreens(GameObject* parent, HomePanel* home) {
  PauseScreens s;
  s.setting = BuildSetting(parent);
  s.pause = BuildPause(parent);
  s.debug = BuildDebug(parent);
  // The key component sits on the parent, since the panel's own root has just been switched off.
  parent->AddComponentWith<DebugPanelKey>([&](DebugPanelKey& k) { k.panel = s.debug; });
  // The hidden touch gesture: hold the coin counter (its frame takes the press).
  if (home && home->txtCoins) {
    // The hold goes on the text's parent, or on the text itself when it has none.
    Transform* counter = home->txtCoins->transform()->parent();
    GameObject* target = counter ? counter->gameObject() : home->txtCoins->gameObject();
    target->AddComponentWith<DebugPanelHold>([&](DebugPanelHold& h) { h.panel = s.debug; });
  }
  parent->AddComponent<QuitConfirm>();
  return s;
}

void BuildSoundManager() {
  GameObject* g = GameObject::Create("SoundManager");
  AudioSource* source = g->AddComponentWith<AudioSource>([](AudioSource& a) { a.loop(true); });
  AudioSource* efx = GameObject::Create("ScreenSounds", g)->AddComponentWith<AudioSource>([](AudioSource& a) {
    a.playOnAwake(false);
  });
  // A bonus level has its own loop; every other scene draws one of the two.
  const AssetDataCache* list = AssetDataCache::Instance();
  // Without a cache or an entry for this level, `level` is null and the ordinary loops are used.
  const LevelData* level = list ? list->GetLevelData(DataCache::CurrentLevel()) : nullptr;
  const bool bonus = level && level->isLevelBonus;
  g->AddComponentWith<SoundManager>([&](SoundManager& m) {
    m.bgAudio = source;
    // Both lists are built once, on the first call. The loop below picks one by reference, and a
    // loop the library doesn't have is skipped, so `clips` may end up shorter than the list.
    static const std::vector<const char*> kBonus = {"music_bonus"}, kOthers = {"music_home", "music_race"};
    for (const char* name : bonus ? kBonus : kOthers)
      if (AudioClipPtr clip = AudioLibrary::Get(name)) m.clips.push_back(clip);
    m.efxAudio = efx;
    m.clickClip = AudioLibrary::Get("click");
    m.tickClip = AudioLibrary::Get("countdown_tick");
    m.goClip = AudioLibrary::Get("countdown_go");
  });
}

}  // namespace content
