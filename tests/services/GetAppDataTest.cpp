// The cross-promotion loader and its screens against a catalogue server on
// 127.0.0.1: the rows and the promotion it builds, the offline notice and the
// re-check, and every kind of bad answer showing nothing broken, with one log
// line each and frames running on while a request hangs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "LocalHttpServer.h"
#include "content/MoreGames.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/TestWorld.h"
#include "engine/net/WebClient.h"
#include "engine/platform/Application.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "services/GetAppData.h"
#include "ui/Screens.h"

using namespace engine;
using GameCommon::UI::NoticePanel;
using nettest::HttpReply;
using nettest::LocalHttpServer;
using Clock = std::chrono::steady_clock;

namespace {

double SecondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

HttpReply Json(std::string body) { return {200, "application/json", "", std::move(body)}; }
HttpReply Png(int w, int h) { return {200, "image/png", "", nettest::MakePng(w, h)}; }

// One self-contained setting per test: a fresh world, its own server with hit counts from zero,
// and the screens. Members are torn down in reverse order, so the world outlives the server, and
// it already exists when the constructor creates the canvas.
struct MoreGamesWorld {
  TestWorld world;
  LocalHttpServer server;
  content::MoreGamesScreens screens;
  GameObject* root = nullptr;
  // Filled by a case's setup when the catalogue is to be asked for somewhere other than `server`;
  // empty means the usual route.
  std::string catalogueOverride;

  MoreGamesWorld() {
    // The connectivity check succeeds by default, so a test that wants to be offline or undecided
    // has to change this route or the address asked.
    server.Route("/generate_204", {204, "text/plain", "", ""});
    root = UiFactory::CreateCanvas("UI")->gameObject();
  }
  // Catalogue entries whose pictures are served at /<name>/logo.png and /<name>/cover.png.
  std::string Entry(const std::string& name, const std::string& link = "") const {
    // The rating is written as text here, so the loader tests also pass through the reader's
    // conversion of a text to a number.
    nlohmann::json e = {{"name", name},
                        {"description", "About " + name},
                        {"link_download", link.empty() ? "https://store.example/" + name : link},
                        {"image", server.Url("/" + name + "/logo.png")},
                        {"image_cover", server.Url("/" + name + "/cover.png")},
                        {"star", "4.5"}};
    return e.dump();
  }
  // The logo is exactly 200x200, the smallest size that passes: a 100x100 one is reported as too
  // small further down.
  void ServePictures(const std::string& name) {
    server.Route("/" + name + "/logo.png", Png(200, 200));
    server.Route("/" + name + "/cover.png", Png(320, 156));
  }
  // Serves the entries together with good pictures for them. A test that wants one bad picture
  // calls this first and then sets that picture's route again, as the later route has to win.
  void Catalogue(const std::vector<std::string>& names) {
    std::string body = "{\"data\":[";
    for (size_t i = 0; i < names.size(); ++i) {
      body += (i ? "," : "") + Entry(names[i]);
      ServePictures(names[i]);
    }
    server.Route("/catalogue.json", Json(body + "]}"));
  }
  // The catalogue and the check both point at this world's server. The timeouts are in seconds,
  // and `timeout` is the one the tests vary: short to end a hang soon, long to keep it hanging.
  MoreGamesData Data(float timeout = 5.0f) const {
    MoreGamesData d;
    d.urlAndroid = server.Url("/catalogue.json");
    d.urlCheckInternet = server.Url("/generate_204");
    d.connectTimeout = 2.0f;
    d.timeout = timeout;
    return d;
  }
  // Has to come before loader(), Rows(), Content() and RunUntilIdle(), which all go through
  // `screens`.
  GetAppData* Build(const MoreGamesData& d) {
    screens = content::BuildMoreGames(root, &d);
    return screens.loader;
  }
  GetAppData* loader() const { return screens.loader; }
  // Frames until nothing is loading any more (check, catalogue, pictures).
  bool RunUntilIdle(double wallSeconds = 10.0) {
    // The limit is wall time because the replies come from a real socket, while game frames pass
    // as fast as they can be run.
    const auto t0 = Clock::now();
    do {
      // One frame runs before the first look at busy(), so work that begins in that frame is
      // waited for and not mistaken for an idle loader.
      world.Frames(1);
      std::this_thread::yield();
    } while ((loader()->busy() || WebClient::Instance().pending() > 0) && SecondsSince(t0) < wallSeconds);
    // Asked again because the loop also ends when time runs out; false then tells the caller that
    // something was still loading.
    return !loader()->busy() && WebClient::Instance().pending() == 0;
  }
  std::vector<ObjectApp*> Rows() const {
    std::vector<ObjectApp*> rows;
    // The rows are siblings of the template they are cloned from. The template carries an
    // ObjectApp too but stays inactive, so the activeSelf test is what keeps it out of the count.
    for (auto& ch : loader()->objAppTmp->transform()->parent()->gameObject()->children())
      if (ch->activeSelf())
        if (auto* row = ch->GetComponent<ObjectApp>()) rows.push_back(row);
    return rows;
  }
  RectTransform* Content() const { return RectTransform::Of(loader()->objAppTmp->transform()->parent()->gameObject()); }
};

// The cast is to a reference, so a platform of another kind throws std::bad_cast here instead of
// giving a null pointer.
HeadlessPlatform& Headless() { return dynamic_cast<HeadlessPlatform&>(Application::platform()); }

int MoreGamesLines(const LogCapture& log) { return log.CountContaining("More games:"); }

}  // namespace

TEST(GetAppData, ACatalogueOfThreeWithThisGameSecondGivesRowsZeroAndTwo) {
  MoreGamesWorld w;
  w.Catalogue({"Alpha", "Korvanta", "Beta"});
  // The capture begins before Build, so a line written while the loader is set up would count as
  // well.
  LogCapture log;
  GetAppData* g = w.Build(w.Data());
  EXPECT_FALSE(g->haveInternet) << "false until the first check reports";
  ASSERT_TRUE(w.RunUntilIdle());
  EXPECT_TRUE(g->haveInternet);
  EXPECT_EQ(MoreGamesLines(log), 0) << log.texts().size();
  ASSERT_EQ(g->listApp.size(), 2u);
  // The raw document keeps all three entries, the game itself included; just `listApp` is
  // filtered.
  EXPECT_EQ(g->jsonResult["data"].size(), 3u);
  EXPECT_EQ(g->appData, g->jsonResult);

  // Rows start (and bind their buttons) when the list is first shown.
  w.screens.list->Show(nullptr);
  w.world.Frames(1);
  const auto rows = w.Rows();
  ASSERT_EQ(rows.size(), 2u);
  const ObjectApp& tmp = *g->objAppTmp;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ObjectApp& row = *rows[i];
    // The second row is catalogue entry 2, because the game itself took number 1. Its sprites
    // therefore come from slot 2 of the template's lists, not from slot 1.
    const size_t id = i == 0 ? 0 : 2;
    EXPECT_EQ(row.ID, int(id));
    EXPECT_EQ(row.txtName->text(), i == 0 ? "Alpha" : "Beta");
    EXPECT_EQ(row.txtDes->text(), i == 0 ? "About Alpha" : "About Beta");
    EXPECT_EQ(row.BG->overrideSprite(), tmp.listBG[id]) << "backgrounds are entries 0 and 2";
    EXPECT_EQ(row.review->overrideSprite(), tmp.listReview[id]);
    EXPECT_EQ(row.review1->overrideSprite(), tmp.listReview1[id]);
    EXPECT_TRUE(row.adsAndroid->activeSelf()) << "shown when the row starts";
    // An assertion, since the next line follows the sprite pointer.
    ASSERT_TRUE(row.logo->overrideSprite()) << "the logo arrived";
    EXPECT_EQ(row.logo->overrideSprite()->pixelRect.size(), Vec2(200, 200));
    EXPECT_EQ(row.logo->rectTransform()->rect().size(), row.logo->sprite()->nativeSize())
        << "sized to the sprite it had when its download started";
  }
  // The expected height is worked out from the template: each row takes its own height plus 30,
  // and there are two rows.
  const float h = RectTransform::Of(tmp.gameObject())->rect().height;
  EXPECT_EQ(w.Content()->rect().size(), Vec2(1080, (h + 30) * 2));

  // The promotion shows one of the two, and each install button opens its own store page.
  ASSERT_TRUE(g->appFull());
  ASSERT_TRUE(g->bannerFull->overrideSprite());
  EXPECT_EQ(g->bannerFull->overrideSprite()->pixelRect.size(), Vec2(320, 156));
  w.screens.full->Show(nullptr);
  w.world.Frames(1);
  // Remembers how many addresses were opened so far, so the checks look just at the two presses
  // that follow.
  const size_t opened = Headless().openedUrls().size();
  g->btnInstallAppFull->Press();
  rows[1]->btnInstall->Press();
  ASSERT_EQ(Headless().openedUrls().size(), opened + 2);
  // Either game may have been chosen for the promotion, so the address is compared with the chosen
  // entry's own link and not with a fixed name. The row's link on the next line is known.
  EXPECT_EQ(Headless().openedUrls()[opened], g->appFull()->linkDownload);
  EXPECT_EQ(Headless().openedUrls()[opened + 1], "https://store.example/Beta");

  // Asking again does not fetch the catalogue again.
  g->CheckInternet();
  ASSERT_TRUE(w.RunUntilIdle());
  EXPECT_EQ(w.server.Hits("/catalogue.json"), 1);
  EXPECT_EQ(w.Rows().size(), 2u);
}

TEST(GetAppData, SevenGamesInRowsOf150MakeContentOf1080By1260) {
  MoreGamesWorld w;
  w.Catalogue({"A", "B", "C", "D", "E", "F", "G"});
  GetAppData* g = w.Build(w.Data());
  // Set before any frame runs, because the content's height is worked out from the template when
  // the catalogue arrives.
  RectTransform::Of(g->objAppTmp->gameObject())->sizeDelta(Vec2(1000, 150));
  ASSERT_TRUE(w.RunUntilIdle());
  EXPECT_EQ(w.Rows().size(), 7u);
  // Seven rows of 150 + 30 make 7 * 180 = 1260. The width stays 1080 although the template is 1000
  // wide.
  EXPECT_EQ(w.Content()->rect().size(), Vec2(1080, 1260));
}

TEST(GetAppData, OnlyTheGameItselfGivesNoRowsAndNoPromotion) {
  MoreGamesWorld w;
  w.Catalogue({"Korvanta"});
  GetAppData* g = w.Build(w.Data());
  ASSERT_TRUE(w.RunUntilIdle());
  // Being online and having something to show are separate answers: the check passed, yet
  // `appFull` stays empty, and the screen manager has to look at both.
  EXPECT_TRUE(g->haveInternet);
  EXPECT_TRUE(w.Rows().empty());
  EXPECT_FALSE(g->appFull());
  EXPECT_FALSE(g->bannerFull->overrideSprite());
  auto* ui = w.root->AddComponentWith<UIManager>([&](UIManager& u) {
    u.moreApp = w.screens.list;
    u.moreAppFull = w.screens.full;
    u.getAppData = g;
  });
  EXPECT_FALSE(ui->ShowMoreApp(nullptr)) << "online, but nothing to promote: no empty promotion";
  EXPECT_FALSE(w.screens.full->gameObject()->activeSelf());
}

TEST(GetAppData, TheSpriteIndexIsTheIdModuloFive) {
  MoreGamesWorld w;
  // The check hangs for the whole test, so no catalogue arrives and the template is cloned by hand
  // without the loader adding rows of its own.
  w.server.Route("/generate_204", {200, "", "", "", HttpReply::Mode::Hang});
  GetAppData* g = w.Build(w.Data());
  // 7 leaves 2, 12 leaves 2 again and 99 leaves 4 (95 is the nearest multiple of five below it),
  // so ids past the five sprites wrap round instead of reading beyond the lists.
  const struct { int id, index; } cases[] = {{0, 0}, {4, 4}, {5, 0}, {7, 2}, {12, 2}, {99, 4}};
  for (const auto& c : cases) {
    EXPECT_EQ(ObjectApp::SpriteIndex(c.id), c.index) << c.id;
    GameObject* copy = Instantiate(g->objAppTmp->gameObject(), w.root);
    auto* row = copy->GetComponent<ObjectApp>();
    // LoadData comes first: ChangeSprite takes no argument and picks the sprites by the id the row
    // was given here.
    row->LoadData("Name", "Text", "https://store.example/x", c.id);
    row->ChangeSprite();
    EXPECT_EQ(row->BG->overrideSprite(), row->listBG[size_t(c.index)]) << c.id;
    EXPECT_EQ(row->review->overrideSprite(), row->listReview[size_t(c.index)]) << c.id;
    EXPECT_EQ(row->review1->overrideSprite(), row->listReview1[size_t(c.index)]) << c.id;
  }
}

// The screen manager's side: offline it shows the notice and re-checks; the
// first check that succeeds brings the catalogue, and from then on the list.
TEST(GetAppData, AFailedCheckIsRetriedWhenTheListIsAskedForAndThenBringsTheCatalogue) {
  MoreGamesWorld w;
  w.Catalogue({"Alpha"});
  // The temporary server gets a port and is gone at the end of this statement, which leaves a
  // number that nobody listens on. A connection to it fails at once instead of waiting for a
  // timeout.
  int closedPort = LocalHttpServer().port();
  MoreGamesData d = w.Data();
  d.urlCheckInternet = "http://127.0.0.1:" + std::to_string(closedPort) + "/generate_204";
  LogCapture log;
  GetAppData* g = w.Build(d);

  GameObject* noticeObject = UiFactory::CreateObject("Notice", w.root);
  Button* close = UiFactory::CreateButton(noticeObject, "Close", "OK", Vec2(100));
  Text* text = UiFactory::CreateText(noticeObject, "Content", "", 40, Vec2(500, 100));
  auto* notice = noticeObject->AddComponentWith<NoticePanel>([&](NoticePanel& n) {
    n.btnClose = close;
    n.txtContent = text;
  });
  // Starts hidden, so finding it active later proves that the screen manager opened it.
  noticeObject->SetActive(false);
  auto* ui = w.root->AddComponentWith<UIManager>([&](UIManager& u) {
    u.noticePanel = notice;
    u.moreApp = w.screens.list;
    u.moreAppFull = w.screens.full;
    u.getAppData = g;
  });

  ASSERT_TRUE(w.RunUntilIdle());
  EXPECT_FALSE(g->haveInternet);
  EXPECT_EQ(log.CountContaining("More games: offline"), 1);
  EXPECT_EQ(w.server.Hits("/catalogue.json"), 0) << "no catalogue while offline";

  std::vector<std::string> calls;
  // The returned callback keeps its own copy of the label but refers to `calls`, which must
  // outlive the buttons' use of it. The order of entries is then the order in which screens were
  // closed.
  auto record = [&](std::string what) { return [&calls, what] { calls.push_back(what); }; };
  // Two callbacks go in, and the one belonging to the screen that really opens is run on closing.
  // Offline that is the notice, so "list closed" must not appear in `calls` yet.
  ui->ShowListMoreApp(record("list closed"), record("notice closed"));
  EXPECT_TRUE(noticeObject->activeSelf());
  EXPECT_EQ(text->text(), "Internet not available, Check your internet and comeback later.");
  EXPECT_FALSE(w.screens.list->gameObject()->activeSelf());
  // The promotion is optional: offline it returns false and shows neither itself nor a notice, and
  // its callback is not run, as the comparison of `calls` below confirms.
  EXPECT_FALSE(ui->ShowMoreApp(record("promotion closed")));
  EXPECT_FALSE(w.screens.full->gameObject()->activeSelf());
  // Asking for the list started a new check by itself; this waits for that check to fail.
  ASSERT_TRUE(w.RunUntilIdle());
  EXPECT_FALSE(g->haveInternet) << "the re-check failed too";
  close->Press();
  EXPECT_EQ(calls, std::vector<std::string>{"notice closed"});

  // The network comes back: the next ask still sees the old answer, starts a
  // check, and that check's success brings the catalogue.
  g->urlCheckInternet = w.server.Url("/generate_204");
  ui->ShowListMoreApp(record("list closed"), record("notice closed"));
  EXPECT_TRUE(noticeObject->activeSelf());
  close->Press();
  // The check started by the last ask now succeeds and goes on to the catalogue without another
  // call, which is why one hit and one row are expected.
  ASSERT_TRUE(w.RunUntilIdle());
  EXPECT_TRUE(g->haveInternet);
  EXPECT_EQ(w.server.Hits("/catalogue.json"), 1);
  EXPECT_EQ(w.Rows().size(), 1u);

  ui->ShowListMoreApp(record("list closed"), record("notice closed"));
  EXPECT_TRUE(w.screens.list->gameObject()->activeSelf());
  // Gives the screen just shown a frame to start before its close button is pressed.
  w.world.Frames(1);
  w.screens.list->btnClose->Press();
  EXPECT_TRUE(ui->ShowMoreApp(record("promotion closed")));
  EXPECT_TRUE(w.screens.full->gameObject()->activeSelf());
  w.world.Frames(1);
  w.screens.full->btnClose->Press();
  // Two notices, then the list, then the promotion. The callbacks handed over with the refused
  // requests have left no trace.
  EXPECT_EQ(calls, (std::vector<std::string>{"notice closed", "notice closed", "list closed", "promotion closed"}));
  EXPECT_EQ(w.server.Hits("/catalogue.json"), 1);
}

TEST(GetAppData, BadAnswersShowNothingBrokenWithOneLineEach) {
  const std::string big(size_t(3) << 19, ' ');  // 1.5 MiB of blanks: valid JSON padding, over the cap
  // A case sets the routes and says what must remain: the number of rows, whether a promotion is
  // chosen, the number of log lines, and a text that exactly one of them contains. Trouble with
  // the catalogue leaves nothing; trouble with a picture leaves the row and the promotion
  // standing.
  struct Case {
    const char* what;
    // Sets up the server's routes (or where the catalogue is asked for).
    std::function<void(MoreGamesWorld&)> setup;
    size_t rows;
    bool promotion;
    int lines;
    const char* line;
  } cases[] = {
      {"catalogue server unreachable",
       [](MoreGamesWorld& w) {
         // The same closed-port trick as above, but for the catalogue alone: the connectivity
         // check still reaches the live server.
         w.catalogueOverride = "http://127.0.0.1:" + std::to_string(LocalHttpServer().port()) + "/c";
       },
       0, false, 1, "catalogue not loaded"},
      {"catalogue server error",
       [](MoreGamesWorld& w) {
         w.server.Route("/catalogue.json", {500, "text/plain", "", "oops"});
       },
       0, false, 1, "catalogue not loaded: HTTP 500"},
      {"catalogue missing",
       [](MoreGamesWorld& w) {
         w.server.Route("/catalogue.json", {404, "text/plain", "", "no"});
       },
       0, false, 1, "HTTP 404"},
      {"connection dropped",
       [](MoreGamesWorld& w) {
         w.server.Route("/catalogue.json", {200, "", "", "", HttpReply::Mode::Close});
       },
       0, false, 1, "catalogue not loaded"},
      {"catalogue that never answers",
       [](MoreGamesWorld& w) {
         // The server accepts the request and stays silent, so it is the request's own timeout
         // that has to end this.
         w.server.Route("/catalogue.json", {200, "", "", "", HttpReply::Mode::Hang});
       },
       0, false, 1, "catalogue not loaded"},
      {"body over the cap",
       [&big](MoreGamesWorld& w) {
         w.server.Route("/catalogue.json", Json("{\"data\":[" + w.Entry("A") + "]" + big + "}"));
       },
       0, false, 1, "over the cap"},
      {"body streamed past the cap",
       [](MoreGamesWorld& w) {
         // size_t(4) << 20 is 4 MiB, more than twice the 1.5 MiB that the case before already
         // finds refused. The reader must stop while data is still coming in.
         w.server.Route("/catalogue.json", {200, "application/json", "", std::string(8192, ' '),
                                            HttpReply::Mode::Stream, size_t(4) << 20});
       },
       0, false, 1, "over the cap"},
      {"invalid UTF-8",
       [](MoreGamesWorld& w) { w.server.Route("/catalogue.json", Json("{\"data\":[{\"name\":\"\xc3\x28\"}]}")); }, 0,
       false, 1, "not valid JSON"},
      {"an array where the object stands",
       [](MoreGamesWorld& w) { w.server.Route("/catalogue.json", Json("[" + w.Entry("A") + "]")); }, 0, false, 1,
       "not a JSON object"},
      {"a number where a name stands",
       [](MoreGamesWorld& w) {
         w.ServePictures("B");
         // The bad entry stands at index 0 and B at index 1, so the log names entry 0 while B
         // still gets its row and the promotion.
         w.server.Route("/catalogue.json",
                        Json("{\"data\":[{\"name\":7,\"description\":\"\",\"link_download\":\"https://s.example/\","
                             "\"image\":\"https://s.example/l.png\",\"image_cover\":\"https://s.example/c.png\","
                             "\"star\":1}," +
                             w.Entry("B") + "]}"));
       },
       1, true, 1, "entry 0 left out"},
      {"a script address to install from",
       [](MoreGamesWorld& w) {
         w.ServePictures("A");
         // The sole entry is refused for its link, so nothing remains to list or promote; the log
         // line must name the key at fault.
         w.server.Route("/catalogue.json", Json("{\"data\":[" + w.Entry("A", "javascript:alert(1)") + "]}"));
       },
       0, false, 1, "link_download"},
      {"a huge logo",
       [](MoreGamesWorld& w) {
         w.Catalogue({"A"});
         w.server.Route("/A/logo.png", Png(4000, 200));
       },
       1, true, 1, "over the limit"},
      {"a broken logo",
       [](MoreGamesWorld& w) {
         w.Catalogue({"A"});
         w.server.Route("/A/logo.png", {200, "image/png", "", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR broken"});
       },
       1, true, 1, "not loaded"},
      {"a logo too small for its rectangle",
       [](MoreGamesWorld& w) {
         w.Catalogue({"A"});
         // A logo of the wrong size is dropped, not stretched: the row stays and keeps the sprite
         // it was built with.
         w.server.Route("/A/logo.png", Png(100, 100));
       },
       1, true, 1, "smaller than 200x200"},
      {"a banner that is a web page",
       [](MoreGamesWorld& w) {
         w.Catalogue({"A"});
         // The promotion is chosen from the catalogue entry, so it counts as present even when its
         // banner cannot be decoded.
         w.server.Route("/A/cover.png", {200, "text/html", "", "<html></html>"});
       },
       1, true, 1, "not loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MoreGamesWorld w;
    // Runs before Data and Build, because it may fill `catalogueOverride` and the routes must be
    // in place before the first request.
    c.setup(w);
    LogCapture log;
    // 0.8 seconds keeps the hanging case short and far below the ten seconds RunUntilIdle allows,
    // so the loader gives up first and the wait can succeed.
    MoreGamesData d = w.Data(0.8f);
    if (!w.catalogueOverride.empty()) d.urlAndroid = w.catalogueOverride;
    GetAppData* g = w.Build(d);
    ASSERT_TRUE(w.RunUntilIdle());
    // True even where the catalogue failed: with a separate check, its success alone decides this.
    // On a site, tested further down, the catalogue request decides instead.
    EXPECT_TRUE(g->haveInternet);
    EXPECT_EQ(w.Rows().size(), c.rows);
    EXPECT_EQ(bool(g->appFull()), c.promotion);
    EXPECT_EQ(MoreGamesLines(log), c.lines) << (log.texts().empty() ? "" : log.texts().back());
    EXPECT_EQ(log.CountContaining(c.line), 1) << (log.texts().empty() ? "" : log.texts().back());
    // A row may lack a downloaded logo, but one that is shown must be the good 200x200 picture, so
    // the huge and the small ones cannot slip through.
    for (ObjectApp* row : w.Rows())
      if (row->logo->overrideSprite()) {
        EXPECT_EQ(row->logo->overrideSprite()->pixelRect.size(), Vec2(200, 200));
      }
  }
}

TEST(GetAppData, FramesRunOnAndQuitIsPromptWhileTheCatalogueHangs) {
  // Used twice: first to bound the wait for the request, then set again to time the teardown
  // alone.
  auto t0 = Clock::now();
  {
    MoreGamesWorld w;
    w.server.Route("/catalogue.json", {200, "", "", "", HttpReply::Mode::Hang});
    // The 30 second timeout is far beyond the one second allowed at the end, so a quick finish
    // cannot be the timeout's doing.
    GetAppData* g = w.Build(w.Data(30.0f));
    // Frames run until the server has really received the request; otherwise the test could end
    // before there was anything hanging.
    while (w.server.Hits("/catalogue.json") == 0 && SecondsSince(t0) < 5) {
      w.world.Frames(1);
      std::this_thread::yield();
    }
    ASSERT_EQ(w.server.Hits("/catalogue.json"), 1);
    w.world.Frames(300);  // five seconds of game frames
    EXPECT_TRUE(g->busy()) << "still waiting for the catalogue";
    EXPECT_TRUE(g->haveInternet);
    // The clock restarts just before the block closes, so what is measured is the destruction of
    // the server, the screens and the world.
    t0 = Clock::now();
  }
  EXPECT_LT(SecondsSince(t0), 1.0) << "the hung request does not hold up the end";
}

// A platform loaded from a site (the browser's page): one request to the
// site's own file, pictures beside it, no connectivity check elsewhere, and
// no request at all while the platform says it is offline.
TEST(GetAppData, OnASiteTheCatalogueComesFromItAndIsItsOwnCheck) {
  // Stands in for a platform that has a home address of its own. `isOnline` can be switched during
  // the test, and starts as false to show that no request is made.
  struct SitePlatform : HeadlessPlatform {
    std::string base;
    bool isOnline = false;
    std::string SiteAddress(const std::string& relative) const override { return base + relative; }
    bool online() const override { return isOnline; }
  };
  MoreGamesWorld w;
  auto owned = std::make_unique<SitePlatform>();
  // Ownership moves to Application two lines below, so this plain pointer is the way to reach
  // `isOnline` later. It is valid until Restore puts another platform in place.
  SitePlatform* site = owned.get();
  site->base = w.server.Url("/");
  // Must happen before Build, which takes the catalogue's address from the platform.
  Application::SetPlatform(std::move(owned));
  // Puts the usual platform back even when an ASSERT leaves the test early, so later tests do not
  // inherit this one. Declared after `w`, it runs before the world is torn down.
  struct Restore {
    ~Restore() { Application::SetPlatform(std::make_unique<HeadlessPlatform>()); }
  } restore;
  nlohmann::json e = nlohmann::json::parse(w.Entry("Alpha"));
  // Resolved against the catalogue's own address: alpha/logo.png beside /more-games/catalogue.json
  // becomes /more-games/alpha/logo.png, the route set below.
  e["image"] = "alpha/logo.png";
  e["image_cover"] = "alpha/cover.png";
  w.server.Route("/more-games/catalogue.json", Json("{\"data\":[" + e.dump() + "]}"));
  w.server.Route("/more-games/alpha/logo.png", Png(200, 200));
  w.server.Route("/more-games/alpha/cover.png", Png(320, 156));

  LogCapture log;
  GetAppData* g = w.Build(w.Data());  // the configured addresses give way to the site's
  EXPECT_TRUE(g->siteCatalogue);
  EXPECT_EQ(g->urlAndroid, w.server.Url("/more-games/catalogue.json"));
  ASSERT_TRUE(w.RunUntilIdle());
  EXPECT_FALSE(g->haveInternet);
  EXPECT_EQ(log.CountContaining("More games: offline"), 1);
  EXPECT_EQ(w.server.Hits("/more-games/catalogue.json"), 0) << "nothing asked while offline";

  site->isOnline = true;
  // Going online does not start anything in this test by itself; the loader is asked to check
  // again, and that check is the catalogue request.
  g->CheckInternet();
  ASSERT_TRUE(w.RunUntilIdle());
  EXPECT_TRUE(g->haveInternet);
  EXPECT_EQ(w.server.Hits("/generate_204"), 0) << "no separate check";
  EXPECT_EQ(w.server.Hits("/more-games/catalogue.json"), 1);
  ASSERT_EQ(g->listApp.size(), 1u);
  EXPECT_EQ(g->listApp[0].linkLogo, w.server.Url("/more-games/alpha/logo.png"));
  w.screens.list->Show(nullptr);
  w.world.Frames(1);
  ASSERT_EQ(w.Rows().size(), 1u);
  EXPECT_TRUE(w.Rows()[0]->logo->overrideSprite()) << "the logo arrived from beside the catalogue";
  EXPECT_TRUE(g->bannerFull->overrideSprite());
  // Once the catalogue is in, a further check must not ask the site again, although the catalogue
  // was its own check.
  g->CheckInternet();
  ASSERT_TRUE(w.RunUntilIdle());
  EXPECT_EQ(w.server.Hits("/more-games/catalogue.json"), 1) << "fetched once";
}

// A site that cannot be reached is offline, and the next check asks again.
TEST(GetAppData, AnUnreachableSiteIsOfflineAndAskedAgain) {
  // `online` is left as the base class has it, so here it is the failed request, not the
  // platform's word, that makes the loader offline.
  struct SitePlatform : HeadlessPlatform {
    std::string base;
    std::string SiteAddress(const std::string& relative) const override { return base + relative; }
  };
  MoreGamesWorld w;
  auto owned = std::make_unique<SitePlatform>();
  // Ends in a slash because SiteAddress simply puts the relative part behind it.
  owned->base = "http://127.0.0.1:" + std::to_string(LocalHttpServer().port()) + "/";
  Application::SetPlatform(std::move(owned));
  struct Restore {
    ~Restore() { Application::SetPlatform(std::make_unique<HeadlessPlatform>()); }
  } restore;
  LogCapture log;
  GetAppData* g = w.Build(w.Data());
  ASSERT_TRUE(w.RunUntilIdle());
  // The catalogue request doubles as the check, so its failure means offline. The failed attempt
  // must not count as done, or the check below would have nothing to fetch.
  EXPECT_FALSE(g->haveInternet);
  EXPECT_EQ(log.CountContaining("More games: catalogue not loaded"), 1);
  w.Catalogue({"Alpha"});
  // Just the catalogue's address moves to the live server. The pictures need no change, as Entry
  // writes them with full addresses.
  g->urlAndroid = w.server.Url("/catalogue.json");
  g->CheckInternet();
  ASSERT_TRUE(w.RunUntilIdle());
  EXPECT_TRUE(g->haveInternet);
  EXPECT_EQ(g->listApp.size(), 1u);
}

TEST(GetAppData, TheShippedAddressesAreWebAddresses) {
  // Loads the data that goes out with the game, so a mistyped address or timeout in the asset
  // fails here and not on a player's device.
  auto d = Assets::Load<MoreGamesData>("MoreGamesData");
  ASSERT_TRUE(d);
  EXPECT_TRUE(WebClient::IsWebAddress(d->urlAndroid));
  EXPECT_TRUE(WebClient::IsWebAddress(d->urlCheckInternet));
  // With the two limits equal, a connection made at the last moment would leave no time for the
  // answer.
  EXPECT_GT(d->timeout, d->connectTimeout);
}
