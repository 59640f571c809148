// The three scenes: loading (starts the app), start (the game flow and the
// screens, both kept across loads) and game (the level builder and the course).
#include "common/PoolManager.h"
#include "content/Backdrop.h"
#include "content/Bonus.h"
#include "content/Content.h"
#include "content/Course.h"
#include "content/DailyRewardWindow.h"
#include "content/GameAssets.h"
#include "content/HomeScreens.h"
#include "content/MoreGames.h"
#include "content/Palette.h"
#include "content/PauseScreens.h"
#include "content/ResultScreens.h"
#include "content/ShopScreens.h"
#include "content/UiStyle.h"
#include "engine/assets/Templates.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "game/GameDefine.h"
#include "game/GameManager.h"
#include "racers/CharacterProgress.h"
#include "racers/EnemyController.h"
#include "racers/GameController.h"
#include "racers/PlayerController.h"
#include "services/AdmodAdvertisement.h"
#include "services/DailyRewardsWindow.h"
#include "services/GetAppData.h"
#include "services/NotifyManager.h"
#include "services/Purchaser.h"
#include "services/VideoAdvertisement.h"
#include "shop/ShopPanel.h"
#include "ui/ResultPanels.h"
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
  style::Dim(root, "Back", palette::kSky);
  // The title as the home screen shows it.
  Text* title = style::OutlinedLabel(root, "Logo", "KORVANTA", style::kDisplay, Vec2(920, 210), style::kTitleFace);
  Place(title->transform()->parent()->gameObject(), Vec2(0, 300));
  Text* label =
      UiFactory::CreateText(root, "Loading", "Loading", 64, Vec2(600, 100), TextAnchor::MiddleLeft, palette::kWhite);
  Place(label->gameObject(), Vec2(60, -300));
  root->AddComponentWith<LoadingPanel>([&](LoadingPanel& p) { p.txtLoading = label; });
}

// A notice is a card over whatever screen is up: it must read clearly over
// a busy result board as well as over the course.
NoticePanel* BuildNotice(GameObject* parent) {
  GameObject* g = UiFactory::CreateObject("NoticePanel", parent);
  RectTransform::Of(g)->Stretch();
  // A square-cornered dim layer: the rounded panel sprite would leave the window's corners bright.
  UiFactory::CreateImage(g, "Back", "white", Vec2(0.0f), palette::kDim)->rectTransform()->Stretch();
  GameObject* card = style::Card(g, "Card", Vec2(900, 640), palette::kCard);
  Text* title = style::Label(card, "Title", "", style::kHeading, Vec2(800, 110), palette::kInk);
  Place(title->gameObject(), Vec2(0, 230));
  Text* content = UiFactory::CreateText(card, "Content", "", style::kBody, Vec2(800, 300), TextAnchor::MiddleCenter,
                                        palette::kInk, FontStyle::Regular);
  content->wordWrap(true);
  Place(content->gameObject(), Vec2(0, 30));
  Button* ok = style::TextButton(card, "Close", "OK", style::kButton, palette::kGo);
  Place(ok->gameObject(), Vec2(0, -220));
  NoticePanel* n = g->AddComponentWith<NoticePanel>([&](NoticePanel& p) {
    p.btnClose = ok;
    p.txtContent = content;
    p.txtTitle = title;
  });
  g->SetActive(false);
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
  ShopPanel* shop = BuildShop(root);
  root->AddComponent<ShopCanvas>();
  NoticePanel* notice = BuildNotice(root);
  const ResultScreens results = BuildResultScreens(root);
  FrameBase* howto = BuildHowToPlay(root);
  BindHowToPlay(home);
  const MoreGamesScreens moreGames = BuildMoreGames(root);
  DailyRewardsWindow* dailyWindow = BuildDailyReward(root);
  const PauseScreens pauseScreens = BuildPauseScreens(root, home);
  GameObject* daily = dailyWindow->gameObject();
  // Notices answer whatever screen is up (a reward on a result screen, the
  // end of content over the calendar): they draw, and take taps, above all.
  notice->transform()->SetAsLastSibling();
  // Above even the notices: it takes no taps, and says what no popup may hide.
  BuildSaveNotice(root, inGame);

  UIManager* ui = root->AddComponentWith<UIManager>([&](UIManager& u) {
    u.homePanel = home;
    u.inGamePanel = inGame;
    u.winPanel = results.win;
    u.lossPanel = results.loss;
    u.shopPanel = shop;
    u.levelBonusPanel = results.bonus;
    u.countDownPanel = countDown;
    u.pausePanel = pauseScreens.pause;
    u.settingPanel = pauseScreens.setting;
    u.dailyReward = daily;
    u.noticePanel = notice;
    u.howtousePanel = howto;
    u.moreApp = moreGames.list;
    u.moreAppFull = moreGames.full;
    u.getAppData = moreGames.loader;
  });
  ui->HostDailyRewards(*dailyWindow);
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
  BuildSoundManager();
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
  RegisterGameAssets();
  RegisterScenes();
  RegisterPopupTemplates();
  RegisterCourseTemplates();
  RegisterRacerTemplates();
  RegisterBonusTemplates();
  RegisterShopTemplates();
}

}  // namespace content
