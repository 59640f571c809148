// One row of the more-games list: the promoted game's logo, name and
// description, an install button that opens its store page, and a look
// (background and two review images) picked from five by the game's id.
// Rows are copies of an inactive template row; the lists of sprites are set
// on the template.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class ObjectApp : public engine::Component {
 public:
  engine::Ref<engine::Image> logo;
  engine::Ref<engine::Text> txtName;
  engine::Ref<engine::Text> txtDes;
  engine::Ref<engine::Text> txtReview;
  engine::Ref<engine::Text> txtReview1;
  engine::Ref<engine::Button> btnInstall;
  /// Shown when the row starts.
  engine::Ref<engine::GameObject> adsAndroid;
  engine::Ref<engine::Image> BG;
  engine::Ref<engine::Image> review;
  engine::Ref<engine::Image> review1;
  int ID = 0;
  std::string Url;
  /// Five sprites each; entry ID mod 5 is shown.
  std::vector<engine::SpritePtr> listBG;
  std::vector<engine::SpritePtr> listReview;
  std::vector<engine::SpritePtr> listReview1;

  /// Shows the marker object and binds the install button to open Url.
  void Start() override;
  void LoadData(const std::string& name, const std::string& description, const std::string& url, int id);
  /// Background and review images from entry ID mod 5 of their lists (as override sprites).
  void ChangeSprite();
  /// The index ChangeSprite uses for an id.
  static int SpriteIndex(int id);
  void VisitRefs(engine::RefVisitor& v) override;
};
