/*
 * Fetches the game catalogue through a chain of coroutines and turns it into list rows and a
 * full-screen promotion. Awake starts the check, a good check starts the catalogue request, and
 * its answer feeds BuildList and ShowAppFull, which start one picture download per image.
 * Configure has to come before Awake, as the check uses its addresses at once. Transfers in flight
 * sit in requests_ so that OnDisable can abort them, and three flags keep checks and catalogue
 * requests from overlapping.
 */
#include "services/GetAppData.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/net/WebClient.h"
#include "engine/platform/Application.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"

using engine::Ref;
using engine::WebClient;
using engine::WebRequest;

// Stops at the first field that fails, leaving the later ones untouched; only urlIOS is read as
// optional.
bool ReadData(engine::DataReader& r, MoreGamesData& d) {
  return r.Get("urlAndroid", d.urlAndroid) && r.Opt("urlIOS", d.urlIOS) &&
         r.Get("urlCheckInternet", d.urlCheckInternet) && r.Get("connectTimeout", d.connectTimeout, 0.1f, 120.0f) &&
         r.Get("timeout", d.timeout, 0.1f, 600.0f);
}

void GetAppData::Configure(const MoreGamesData& d) {
  urlAndroid = d.urlAndroid;
  urlIOS = d.urlIOS;
  urlCheckInternet = d.urlCheckInternet;
  connectTimeout = d.connectTimeout;
  timeout = d.timeout;
  // Loaded from a site (the browser's page): the configured addresses are
  // the desktop's, and the page asks only its own site.
  const std::string site = engine::Application::platform().SiteAddress(kSiteCatalogue);
  // A non-empty site address switches the whole component to site mode. The check address is
  // cleared because CheckRoutine's site branch makes no separate request.
  siteCatalogue = !site.empty();
  if (siteCatalogue) {
    urlAndroid = urlIOS = site;
    urlCheckInternet.clear();
  }
}

// Clamps again because the fields are public and can be set without ReadData: 8 seconds become
// 8000 ms, 0 becomes 100 ms. The body limit is 1,048,576 bytes, for pictures as well as the
// catalogue.
engine::WebRequestSettings GetAppData::Settings() const {
  engine::WebRequestSettings s;
  s.connectTimeoutMs = long(std::clamp(connectTimeout, 0.1f, 120.0f) * 1000.0f);
  s.timeoutMs = long(std::clamp(timeout, 0.1f, 600.0f) * 1000.0f);
  s.maxBodyBytes = size_t(1) << 20;
  return s;
}

void GetAppData::Awake() { CheckInternet(); }

void GetAppData::OnDisable() {
  // Deactivation ends this component's coroutines; their transfers go with
  // them, and a catalogue that never arrived may be asked for again.
  for (auto& r : requests_) r->Abort();
  requests_.clear();
  // The ended coroutine can no longer clear this flag; left set, it would make CheckInternet
  // return early from then on.
  checking_ = false;
  // Tested before loadingCatalogue_ is cleared. A catalogue that already arrived stays marked as
  // requested, so its rows are not built twice.
  if (loadingCatalogue_) catalogueRequested_ = false;
  loadingCatalogue_ = false;
}

void GetAppData::CheckInternet() {
  if (checking_) return;
  checking_ = true;
  StartCoroutine(CheckRoutine());
}

engine::Coroutine GetAppData::CheckRoutine() {
  if (siteCatalogue) {
    // The fetch of the catalogue is the check; the browser's flag spares a
    // request that cannot work.
    checking_ = false;
    if (!engine::Application::platform().online()) {
      haveInternet = false;
      engine::Log::Info("More games: offline (the browser says so)");
      co_return;
    }
    if (catalogueRequested_) {
      // A finished catalogue request proves the connection, while one still running leaves
      // haveInternet as it was for CatalogueRoutine to settle.
      haveInternet = haveInternet || !loadingCatalogue_;
    } else {
      catalogueRequested_ = true;
      StartCoroutine(CatalogueRoutine());
    }
    co_return;
  }
  auto request = WebClient::Get(urlCheckInternet, Settings());
  requests_.push_back(request);
  co_await request;
  std::erase(requests_, request);
  checking_ = false;
  // Any answer, even an HTTP error, proves the way out is open.
  haveInternet = request->reachedServer();
  if (!haveInternet) engine::Log::Info("More games: offline ({})", request->error());
  if (haveInternet && !catalogueRequested_) {
    // Set before the coroutine starts, so another check finishing during the transfer does not
    // request the catalogue again.
    catalogueRequested_ = true;
    StartCoroutine(CatalogueRoutine());
  }
}

engine::Coroutine GetAppData::CatalogueRoutine() {
  loadingCatalogue_ = true;
  auto request = WebClient::Get(urlAndroid, Settings());
  requests_.push_back(request);
  co_await request;
  std::erase(requests_, request);
  loadingCatalogue_ = false;
  if (siteCatalogue) haveInternet = request->reachedServer();
  // A server that answers with an HTTP error counts as reached, so the catalogue stays marked as
  // requested and later checks do not fetch it again.
  if (request->result() != engine::WebResult::Success) {
    engine::Log::Info("More games: catalogue not loaded: {}", request->error());
    // The site's file is the check as well: a later check asks for it again.
    if (siteCatalogue && !haveInternet) catalogueRequested_ = false;
    co_return;
  }
  ParseCatalogue(request->text(), nameApp, listApp, &jsonResult, {}, siteCatalogue ? urlAndroid : std::string());
  appData = jsonResult;
  BuildList();
  ShowAppFull();
}

void GetAppData::BuildList() {
  if (!objAppTmp) return;
  engine::Transform* parent = objAppTmp->transform()->parent();
  engine::RectTransform* content = parent ? engine::RectTransform::Of(parent->gameObject()) : nullptr;
  if (!content) return;
  const float h = engine::RectTransform::Of(objAppTmp->gameObject())->rect().height;
  // Sized for all rows at once, each with its gap: 5 rows of height 200 need (200 + 30) * 5 =
  // 1150.
  content->sizeDelta(engine::Vec2(kContentWidth, (h + kRowGap) * float(listApp.size())));
  for (const AppData& app : listApp) {
    engine::GameObject* row = engine::Instantiate(objAppTmp->gameObject(), parent->gameObject());
    if (!row) continue;
    row->SetActive(true);
    auto* obj = row->GetComponent<ObjectApp>();
    if (!obj) continue;
    obj->LoadData(app.name, app.description, app.linkDownload, app.id);
    if (obj->logo) {
      // Each logo loads in its own coroutine, so rows appear with their text without waiting for
      // pictures.
      StartCoroutine(ImageRoutine(app.linkLogo, obj->logo, kLogoWidth, kLogoHeight));
      obj->logo->SetNativeSize();
    }
    obj->ChangeSprite();
  }
}

void GetAppData::ShowAppFull() {
  if (listApp.empty()) return;
  const size_t k = size_t(engine::Random::Range(0, int(listApp.size())));
  // Kept as an index into listApp, which appFull() turns into a pointer on demand.
  appFull_ = k;
  const AppData& app = listApp[k];
  if (bannerFull) {
    StartCoroutine(ImageRoutine(app.linkBanner, bannerFull, kBannerWidth, kBannerHeight));
    bannerFull->SetNativeSize();
  }
  if (btnInstallAppFull)
    btnInstallAppFull->onClick.AddListener([link = app.linkDownload] { engine::Application::OpenURL(link); });
}

// The address and the Ref are taken by value because the coroutine outlives the call; references
// could dangle once it suspends.
engine::Coroutine GetAppData::ImageRoutine(std::string url, Ref<engine::Image> image, int width, int height) {
  engine::ImageLimits limits;
  auto request = WebClient::GetTexture(url, limits, Settings());
  requests_.push_back(request);
  co_await request;
  std::erase(requests_, request);
  // The row or banner may have been destroyed during the download.
  if (!image) co_return;
  auto texture = request->texture();
  if (!texture) {
    engine::Log::Info("More games: picture {} not loaded: {}", url, request->error());
    co_return;
  }
  // Guarantees that the cut-out lies inside the picture: a 400x200 banner gives y = 200 - 156 =
  // 44, while a lower picture would make it negative.
  if (texture->width() < width || texture->height() < height) {
    engine::Log::Info("More games: picture {} is {}x{}, smaller than {}x{}", url, texture->width(), texture->height(),
                      width, height);
    co_return;
  }
  // The rectangle from the picture's bottom-left corner, pivot at that corner.
  const engine::Rect rect(0.0f, float(texture->height() - height), float(width), float(height));
  image->overrideSprite(engine::Sprite::Create(texture, rect, engine::Vec2(0.0f)));
}

// Covers each Ref field, with listObjApp passed whole; requests_ holds shared pointers and stays
// out.
void GetAppData::VisitRefs(engine::RefVisitor& v) {
  v(objAppTmp);
  v(listObjApp);
  v(moreApp);
  v(moreAppFull);
  v(btnInstallAppFull);
  v(bannerFull);
}
