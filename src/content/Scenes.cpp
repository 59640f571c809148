// The three scenes: loading (starts the app), start (the game flow and the
// screens, both kept across loads) and game (the level builder and the course).
#include "common/PoolManager.h"
#include "content/Backdrop.h"
#include "content/Bonus.h"
#include "content/Content.h"
#include "content/Course.h"
#include "content/DailyRewardWindow.h"
#include "content/MoreGames.h"
#include "services/GetAppData.h"
#include "content/Palette.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "game/GameDefine.h"
#include "engine/assets/Templates.h"
#include "game/GameManager.h"
#include "racers/CharacterProgress.h"
#include "racers/EnemyController.h"
#include "racers/GameController.h"
#include "racers/PlayerController.h"
#include "services/AdmodAdvertisement.h"
#include "services/DailyRewardsWindow.h"
#include "services/NotifyManager.h"
#include "services/Purchaser.h"
#include "services/VideoAdvertisement.h"
#include "ui/Screens.h"
#include "world/MapManger.h"

using namespace engine;
using GameCommon::UI::FrameBase;
using GameCommon::UI::NoticePanel;

namespace content {

namespace {

void Place(GameObject* g, Vec2 anchored) { RectTransform::Of(g)->anchoredPosition(anchored); }

void BuildLoadingScene(Scene&) {
  GameDefine::RegisterLayers();
  Log::Info("Scene: loading");
  Canvas* canvas = UiFactory::CreateCanvas("LoadingCanvas", 50);
  GameObject* root = canvas->gameObject();
  UiFactory::CreatePanel(root, "Back", palette::kSky);
  Text* title = UiFactory::CreateText(root, "Logo", "KORVANTA", 150, Vec2(1000, 220), TextAnchor::MiddleCenter, palette::kWhite);
  Place(title->gameObject(), Vec2(0, 300));
  Text* label = UiFactory::CreateText(root, "Loading", "Loading", 64, Vec2(600, 100), TextAnchor::MiddleLeft, palette::kWhite);
  Place(label->gameObject(), Vec2(60, -300));
  root->AddComponentWith<LoadingPanel>([&](LoadingPanel& p) { p.txtLoading = label; });
}

// A hidden full-screen panel with a title and a close button.
template <class P = FrameBase>
P* PlainPanel(GameObject* parent, const std::string& name, const std::string& title) {
  GameObject* g = UiFactory::CreateObject(name, parent);
  RectTransform::Of(g)->Stretch();
  UiFactory::CreatePanel(g, "Back", palette::kDim);
  Text* t = UiFactory::CreateText(g, "Title", title, 96, Vec2(1000, 160), TextAnchor::MiddleCenter, palette::kWhite);
  Place(t->gameObject(), Vec2(0, 600));
  Button* close = UiFactory::CreateIconButton(g, "Close", "icon_close", Vec2(140, 140), palette::kBanner);
  Place(close->gameObject(), Vec2(420, 820));
  P* p = g->AddComponentWith<P>([&](P& panel) { panel.btnClose = close; });
  g->SetActive(false);
  return p;
}

HomePanel* BuildHome(GameObject* parent) {
  GameObject* g = UiFactory::CreateObject("HomePanel", parent);
  RectTransform::Of(g)->Stretch();
  Text* logo = UiFactory::CreateText(g, "Logo", "KORVANTA", 150, Vec2(1000, 220), TextAnchor::MiddleCenter, palette::kWhite);
  Place(logo->gameObject(), Vec2(0, 560));
  Image* coinBack = UiFactory::CreateImage(g, "Coins", "pill", Vec2(360, 110), Vec4(0, 0, 0, 0.35f));
  Place(coinBack->gameObject(), Vec2(300, 860));
  UiFactory::PinToEdge(coinBack->gameObject(), Vec2(1, 1));
  UiFactory::CreateImage(coinBack->gameObject(), "Icon", "icon_coin", Vec2(90, 90));
  Place(coinBack->transform()->Find("Icon")->gameObject(), Vec2(-120, 0));
  Text* coins = UiFactory::CreateText(coinBack->gameObject(), "Value", "0", 60, Vec2(220, 100), TextAnchor::MiddleCenter,
                                      palette::kWhite);
  Place(coins->gameObject(), Vec2(40, 0));
  Button* play = UiFactory::CreateButton(g, "Play", "PLAY", Vec2(560, 200), palette::kGo);
  Place(play->gameObject(), Vec2(0, -560));
  UiFactory::PinToEdge(play->gameObject(), Vec2(0.5f, 0));
  return g->AddComponentWith<HomePanel>([&](HomePanel& h) {
    h.btnPlay = play;
    h.txtCoins = coins;
  });
}

CountDownPanel* BuildCountDown(GameObject* parent) {
  GameObject* g = UiFactory::CreateObject("CountDownPanel", parent);
  RectTransform::Of(g)->Stretch();
  Image* ring = UiFactory::CreateImage(g, "Ring", "circle", Vec2(360, 360), palette::kAccent);
  ring->type(Image::Type::Filled);
  ring->fillMethod(Image::FillMethod::Radial360);
  Text* digit = UiFactory::CreateText(g, "Count", "3", 200, Vec2(360, 360), TextAnchor::MiddleCenter, palette::kWhite);
  auto* p = g->AddComponentWith<CountDownPanel>([&](CountDownPanel& c) {
    c.imgCoutndown = ring;
    c.txtCount = digit;
    c.timeCount = 3;
  });
  g->SetActive(false);
  return p;
}

InGamePanel* BuildInGame(GameObject* parent) {
  GameObject* g = UiFactory::CreateObject("InGamePanel", parent);
  RectTransform::Of(g)->Stretch();
  Button* pause = UiFactory::CreateIconButton(g, "Pause", "icon_pause", Vec2(140, 140), palette::kSky);
  Place(pause->gameObject(), Vec2(-420, 840));
  UiFactory::PinToEdge(pause->gameObject(), Vec2(0, 1));
  Text* level = UiFactory::CreateText(g, "Level", "Level 1", 64, Vec2(500, 100), TextAnchor::MiddleCenter, palette::kWhite);
  Place(level->gameObject(), Vec2(0, 840));
  UiFactory::PinToEdge(level->gameObject(), Vec2(0.5f, 1));
  Image* banner = UiFactory::CreateImage(g, "Title", "pill", Vec2(700, 160), palette::kBanner);
  Place(banner->gameObject(), Vec2(0, 300));
  Text* round = UiFactory::CreateText(banner->gameObject(), "Round", "Round 1", 80, Vec2(680, 150),
                                      TextAnchor::MiddleCenter, palette::kWhite);
  GameObject* from = UiFactory::CreateObject("TitleFrom", g, Vec2(10));
  Place(from, Vec2(-1100, 300));
  UiFactory::PinToEdge(from, Vec2(0, 0.5f));  // off screen at every width
  GameObject* to = UiFactory::CreateObject("TitleTo", g, Vec2(10));
  Place(to, Vec2(1100, 300));
  UiFactory::PinToEdge(to, Vec2(1, 0.5f));
  // The racers' bars, top to bottom: AI racer 0, AI racer 1, the player.
  std::vector<Ref<CharacterProgress>> bars;
  const Vec4 barColors[3] = {Vec4(1.0f, 0.55f, 0.15f, 1.0f), Vec4(0.75f, 0.35f, 0.9f, 1.0f), Vec4(0.2f, 0.55f, 1.0f, 1.0f)};
  for (int b = 0; b < 3; ++b) {
    Image* back = UiFactory::CreateImage(g, "Progress" + std::to_string(b), "pill",
                                         Vec2(CharacterProgress::maxSize, 26), Vec4(0, 0, 0, 0.35f));
    Place(back->gameObject(), Vec2(0, 720 - 40 * b));
    UiFactory::PinToEdge(back->gameObject(), Vec2(0.5f, 1));
    Image* fill = UiFactory::CreateImage(back->gameObject(), "Fill", "pill", Vec2(0, 0), barColors[b]);
    RectTransform* fr = RectTransform::Of(fill->gameObject());
    fr->pivot(Vec2(0.0f, 0.5f));
    fr->SetLayout(Vec2(0.0f, 0.0f), Vec2(0.0f, 1.0f), Vec2(0.0f), Vec2(0.0f, 1.0f));
    bars.emplace_back(back->gameObject()->AddComponentWith<CharacterProgress>(
        [&](CharacterProgress& c) { c.imgProgess = fr; }));
  }
  auto* p = g->AddComponentWith<InGamePanel>([&](InGamePanel& i) {
    i.characterProgresses = bars;
    i.btnPause = pause;
    i.txtCurLevel = level;
    i.txtRound = round;
    i.imgTitle = banner;
    i.startPosAnim = from->transform();
    i.endPosAnim = to->transform();
  });
  banner->gameObject()->SetActive(false);
  g->SetActive(false);
  return p;
}

NoticePanel* BuildNotice(GameObject* parent) {
  NoticePanel* n = PlainPanel<NoticePanel>(parent, "NoticePanel", "");
  GameObject* g = n->gameObject();
  Text* content = UiFactory::CreateText(g, "Content", "", 56, Vec2(900, 500), TextAnchor::MiddleCenter, palette::kWhite,
                                        FontStyle::Regular);
  content->wordWrap(true);
  n->txtContent = content;
  n->txtTitle = g->transform()->Find("Title")->gameObject()->GetComponent<Text>();
  return n;
}

void BuildStartScene(Scene&) {
  GameDefine::RegisterLayers();
  Log::Info("Scene: start");
  Canvas* canvas = UiFactory::CreateCanvas("UICanvas", 10);
  GameObject* root = canvas->gameObject();
  HomePanel* home = BuildHome(root);
  CountDownPanel* countDown = BuildCountDown(root);
  InGamePanel* inGame = BuildInGame(root);
  ShopPanel* shop = PlainPanel<ShopPanel>(root, "ShopPanel", "SHOP");
  NoticePanel* notice = BuildNotice(root);
  FrameBase* win = PlainPanel(root, "WinPanel", "YOU QUALIFIED!");
  FrameBase* loss = PlainPanel(root, "LossPanel", "ELIMINATED");
  FrameBase* bonus = PlainPanel(root, "LevelBonusPanel", "BONUS");
  FrameBase* pause = PlainPanel(root, "PausePanel", "PAUSED");
  FrameBase* setting = PlainPanel(root, "SettingPanel", "SETTINGS");
  FrameBase* howto = PlainPanel(root, "HowToPlayPanel", "HOW TO PLAY");
  const MoreGamesScreens moreGames = BuildMoreGames(root);
  DailyRewardsWindow* dailyWindow = BuildDailyReward(root);
  GameObject* daily = dailyWindow->gameObject();

  UIManager* ui = root->AddComponentWith<UIManager>([&](UIManager& u) {
    u.homePanel = home;
    u.inGamePanel = inGame;
    u.winPanel = win;
    u.lossPanel = loss;
    u.shopPanel = shop;
    u.levelBonusPanel = bonus;
    u.countDownPanel = countDown;
    u.pausePanel = pause;
    u.settingPanel = setting;
    u.dailyReward = daily;
    u.noticePanel = notice;
    u.howtousePanel = howto;
    u.moreApp = moreGames.list;
    u.moreAppFull = moreGames.full;
    u.getAppData = moreGames.loader;
  });
  dailyWindow->uiManager = ui;
  GameObject::Create("NotifyManager")->AddComponent<GameCommon::GameNotify::NotifyManager>();
  // The pool keeps its stored copies across loads; no startup pools yet.
  GameObject::Create("PoolManager")->AddComponent<GameCommon::PoolManager>();
  // The purchase manager starts the store at its first frame and keeps listening across loads.
  GameObject::Create("Purchaser")->AddComponent<GameCommon::IapPurchase::Purchaser>();
  GameObject* flow = GameObject::Create("GameManager");
  flow->AddComponentWith<GameManager>([&](GameManager& g) { g.uiManager = ui; });
  // The ad adapters start with the start scene and live for the whole run.
  GameObject::Create("AdmodAdvertisement")->AddComponent<GameCommon::GameAdvertisment::AdmodAdvertisement>();
  GameObject::Create("VideoAdvertisement")->AddComponent<GameCommon::GameAdvertisment::VideoAdvertisement>();
}

void BuildGameScene(Scene&) {
  GameDefine::RegisterLayers();
  Log::Info("Scene: game");
  BuildBackdrop();
  BuildCourse();
  // The run control: a full-screen touch surface under every screen of the start scene.
  Canvas* canvas = UiFactory::CreateCanvas("GameCanvas", 0);
  GameObject* surface = UiFactory::CreateObject("GameController", canvas->gameObject());
  RectTransform::Of(surface)->Stretch();
  surface->AddComponent<RaycastZone>();
  surface->AddComponentWith<GameController>([](GameController& g) { g.runSurface(true); });
}

}  // namespace

void RegisterScenes() {
  SceneManager::Register(int(SceneId::Loading), "Loading", BuildLoadingScene);
  SceneManager::Register(int(SceneId::StartScene), "StartScene", BuildStartScene);
  SceneManager::Register(int(SceneId::GameScene), "GameScene", BuildGameScene);
}

void RegisterContent() {
  RegisterScenes();
  RegisterPopupTemplates();
  RegisterCourseTemplates();
  RegisterRacerTemplates();
  RegisterBonusTemplates();
}

}  // namespace content
