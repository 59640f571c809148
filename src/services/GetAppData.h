// The cross-promotion loader. When created it checks whether the device is
// online; once a check succeeds it downloads the maker's catalogue of games
// (once per creation), fills the more-games list with one row per game other
// than this one, and prepares a full-screen promotion of one game picked at
// random. All of it runs as coroutines waiting on the web client, so no
// frame ever waits on the network.
//
// Object structure it relies on: `objAppTmp` is an inactive row template
// whose parent is the list's content area (its RectTransform is resized to
// hold the rows); `bannerFull` and `btnInstallAppFull` belong to the
// full-screen promotion. This component's own object must stay active (its
// coroutines end when it is deactivated).
//
// On a platform loaded from a site (the browser's page) the catalogue comes
// from that site instead (siteCatalogue): the file kSiteCatalogue beside
// the page, its pictures named relative to it. There is no separate
// connectivity check: the platform's own online flag says whether to try,
// and the fetch of that file says whether it worked, so a page never calls
// another site unless the player opens a store page.
//
// A failed check is tried again whenever CheckInternet() is called (the
// screen manager calls it each time the more-games screens are asked for
// while offline), and the catalogue is requested after the first check that
// succeeds.
#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/DataReader.h"
#include "engine/core/Component.h"
#include "engine/net/WebRequest.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "services/AppData.h"
#include "services/ObjectApp.h"

/// The data asset "MoreGamesData": where the catalogue and the connectivity
/// check are requested, and how long a request may take.
struct MoreGamesData {
  std::string urlAndroid;
  std::string urlIOS;
  std::string urlCheckInternet;
  /// Seconds allowed to reach a server, and for a whole request.
  float connectTimeout = 8.0f;
  float timeout = 20.0f;
};
bool ReadData(engine::DataReader& r, MoreGamesData& d);

class GetAppData : public engine::Component {
 public:
  std::string urlAndroid;
  std::string urlIOS;
  nlohmann::json jsonResult;
  nlohmann::json appData;
  std::vector<AppData> listApp;
  engine::Ref<ObjectApp> objAppTmp;
  std::vector<engine::Ref<ObjectApp>> listObjApp;
  engine::Ref<engine::GameObject> moreApp;
  engine::Ref<engine::GameObject> moreAppFull;
  engine::Ref<engine::Button> btnInstallAppFull;
  engine::Ref<engine::Image> bannerFull;
  bool haveInternet = false;
  std::string nameApp = "Korvanta";
  std::string urlAppFull;

  /// The well-known address the connectivity check requests.
  std::string urlCheckInternet;
  /// Connect and total timeouts of every request, in seconds.
  float connectTimeout = 8.0f;
  float timeout = 20.0f;
  /// The catalogue comes from the platform's own site (see the class); set by Configure.
  bool siteCatalogue = false;

  /// Where the browser build's catalogue sits, relative to the page.
  static constexpr const char* kSiteCatalogue = "more-games/catalogue.json";

  /// Sizes of the pictures: the part of each downloaded picture shown.
  static constexpr int kLogoWidth = 200, kLogoHeight = 200;
  static constexpr int kBannerWidth = 320, kBannerHeight = 156;
  /// Gap below each row of the list, in canvas units.
  static constexpr float kRowGap = 30.0f;
  static constexpr float kContentWidth = 1080.0f;

  /// Fields from the data asset.
  void Configure(const MoreGamesData& d);

  void Awake() override;
  void OnDisable() override;
  /// Starts a connectivity check (unless one is running) whose result
  /// replaces haveInternet; the first success also requests the catalogue.
  void CheckInternet();
  /// Picks the game of the full-screen promotion and loads its banner.
  void ShowAppFull();
  /// The game picked by ShowAppFull, if any.
  const AppData* appFull() const { return appFull_ ? &listApp[*appFull_] : nullptr; }
  /// True while a check or the catalogue request is on its way.
  bool busy() const { return checking_ || loadingCatalogue_; }

  void VisitRefs(engine::RefVisitor& v) override;

 private:
  engine::Coroutine CheckRoutine();
  engine::Coroutine CatalogueRoutine();
  engine::Coroutine ImageRoutine(std::string url, engine::Ref<engine::Image> image, int width, int height);
  void BuildList();
  engine::WebRequestSettings Settings() const;

  bool checking_ = false;
  bool loadingCatalogue_ = false;
  bool catalogueRequested_ = false;
  std::optional<size_t> appFull_;
  std::vector<std::shared_ptr<engine::WebRequest>> requests_;
};
