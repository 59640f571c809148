/*
 * Fills one row of a game list and makes its button open the row's address. LoadData must run
 * before ChangeSprite, which picks the images from the stored ID.
 */
#include "services/ObjectApp.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"

void ObjectApp::Start() {
  if (adsAndroid) adsAndroid->SetActive(true);
  if (!btnInstall) return;
  // Url is read at the click, so LoadData may run after Start; the Ref makes a click do nothing
  // once the row is gone.
  btnInstall->onClick.AddListener([self = engine::Ref<ObjectApp>(this)] {
    if (self) engine::Application::OpenURL(self->Url);
  });
}

void ObjectApp::LoadData(const std::string& name, const std::string& description, const std::string& url, int id) {
  if (txtName) txtName->text(name);
  if (txtDes) txtDes->text(description);
  ID = id;
  Url = url;
}

int ObjectApp::SpriteIndex(int id) {
  // Ids are list positions, never negative; the guard keeps a hand-set one in range too.
  const int k = id % 5;
  // C++ remainders keep the sign: -7 % 5 is -2, which becomes 3.
  return k < 0 ? k + 5 : k;
}

void ObjectApp::ChangeSprite() {
  const size_t k = size_t(SpriteIndex(ID));
  auto pick = [k](const engine::Ref<engine::Image>& img, const std::vector<engine::SpritePtr>& list) {
    // A list too short for the index leaves its image unchanged.
    if (img && k < list.size()) img->overrideSprite(list[k]);
  };
  pick(BG, listBG);
  pick(review, listReview);
  pick(review1, listReview1);
}

void ObjectApp::VisitRefs(engine::RefVisitor& v) {
  v(logo);
  v(txtName);
  v(txtDes);
  v(txtReview);
  v(txtReview1);
  v(btnInstall);
  v(adsAndroid);
  v(BG);
  v(review);
  v(review1);
}
