// Racer looks: the catalogue's content, dressing the player's racer from the
// selection (models through the pool, hats, the dance), the AI's looks from
// its own catalogue, the round-two opponent and the skin that takes no hat.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "../TestLevel.h"
#include "CourseFixture.h"
#include "common/PoolManager.h"
#include "content/RacerAnimations.h"
#include "engine/anim/Animator.h"
#include "engine/anim/HumanoidRig.h"
#include "engine/assets/Templates.h"
#include "engine/core/Random.h"
#include "engine/physics/Ragdoll.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "racers/RacerLook.h"
#include "racers/SkinModel.h"
#include "shop/ShopData.h"

using namespace engine;
using namespace content;
using GameCommon::PoolManager;

namespace {

// Checks what each racer ends up wearing by reading the built objects: the model's first body
// material, the number of hats under its hat holder, and the pool's record of which template a
// model came from. A test selects items, builds the course and reads the result through ModelOf,
// BodyMaterial and HatCount. Fresh makes a new flow controller, so a selection has to be made
// again after it and before Build. Materials are compared as pointers, so the checks count on
// SkinMaterial giving the same object for the same name.
std::string Level(int racers) { return testgame::StraightLevel(racers); }

// The skin field is the transform of the model in use, and SkinModel sits on that same object. A
// null racer, or one without a model, gives null instead of a crash.
SkinModel* ModelOf(CharacterController* c) {
  return c && c->skin ? c->skin->gameObject()->GetComponent<SkinModel>() : nullptr;
}

std::shared_ptr<Material> BodyMaterial(CharacterController* c) {
  SkinModel* m = ModelOf(c);
  return m && !m->bodyRenderers.empty() && m->bodyRenderers[0] ? m->bodyRenderers[0]->material() : nullptr;
}

// Minus one tells a racer without a model or hat holder from a bare head, so an expected 0 cannot
// pass by accident.
int HatCount(CharacterController* c) {
  SkinModel* m = ModelOf(c);
  return m && m->tranHat ? m->tranHat->childCount() : -1;
}

struct LooksTest : CourseFixture {
  const ShopData* shop = nullptr;
  const ShopData* ai = nullptr;
  void SetUp() override {
    // The base goes first: it copies the catalogues into the test's folder and points Assets
    // there, and both loads below read from it.
    CourseFixture::SetUp();
    shop = ShopData::Load("ShopData");
    ai = ShopData::Load(EnemyController::kEnemyCatalogue);
    ASSERT_TRUE(shop && ai);
  }
  // Only for ids of body skins and whole characters: with a hat or dance id the cast gives null,
  // which is then dereferenced. An unknown id throws, since a reference has no empty value to
  // return.
  const SkinInfo& Skin(int id) const {
    for (const ShopItem* i : shop->AllItems())
      if (i->id == id) return *dynamic_cast<const SkinInfo*>(i);
    throw std::runtime_error("no skin " + std::to_string(id));
  }
  /// The player uses these items: states in the store and the flow's selection.
  void Select(std::initializer_list<int> ids) {
    // Empties only the flow's list. The store keeps the select state of items chosen earlier
    // unless a test changes it, as is done for skin 18.
    gm->curSkin.clear();
    for (int id : ids) {
      const ShopItem* item = shop->FindItem(id);
      ASSERT_TRUE(item) << id;
      DataCache::SetStateSkin(id, StateSkin::select);
      gm->UpdateCurSkin(item);
    }
  }
};

}  // namespace

TEST_F(LooksTest, CataloguesHoldTheStartingItemsAndEveryItemHasItsLook) {
  std::set<int> ids;
  for (const ShopItem* i : shop->AllItems()) {
    // Skins, hats and dances share one id space: FindItem and SetStateSkin are given nothing but
    // the id, so a repeat in another list would be ambiguous.
    EXPECT_TRUE(ids.insert(i->id).second) << "id " << i->id << " twice";
    EXPECT_GE(i->price, 500) << i->id;
    EXPECT_LE(i->price, 5000) << i->id;
  }
  for (int id : {0, 31, 42}) EXPECT_TRUE(ids.count(id)) << id;
  auto inList = [](const auto& list, int id) {
    for (const auto& i : list)
      if (i.id == id) return true;
    return false;
  };
  EXPECT_TRUE(inList(shop->skinInfos, 0));
  EXPECT_TRUE(inList(shop->skinInfos, 18)) << "the skin that takes no hat is a body skin";
  EXPECT_TRUE(inList(shop->hatInfors, 31));
  EXPECT_TRUE(inList(shop->danceInfos, 42));

  std::set<std::string> characterShapes;
  for (const SkinInfo& c : shop->characterInfos) characterShapes.insert(c.model);
  EXPECT_GE(characterShapes.size(), 3u) << "whole characters of different shapes";

  // Every model is a dressable racer model on the shared rig, with its material.
  auto controller = MakeRacerAnimatorController();
  for (const ShopData* cat : {shop, ai})
    for (const auto* list : {&cat->skinInfos, &cat->characterInfos})
      for (const SkinInfo& s : *list) {
        SCOPED_TRACE(s.model + " / " + s.material);
        GameObject* tpl = RacerLook::ModelTemplate(s);
        ASSERT_TRUE(tpl);
        auto* model = tpl->GetComponent<SkinModel>();
        ASSERT_TRUE(model && model->col && model->tranHat && !model->bodyRenderers.empty());
        EXPECT_TRUE(RacerLook::SkinMaterial(s.material));
        // The animated rig has to be the template's first child; the tests below reach the
        // Animator through GetChild(0) as well.
        GameObject* rig = tpl->transform()->GetChild(0)->gameObject();
        auto* bones = rig->GetComponent<HumanoidRig>();
        EXPECT_TRUE(bones && bones->complete());
        EXPECT_TRUE(rig->GetComponent<Ragdoll>());
        EXPECT_TRUE(rig->GetComponent<Animator>());
      }
  for (const ShopData* cat : {shop, ai})
    for (const Hat& h : cat->hatInfors) EXPECT_TRUE(RacerLook::HatTemplate(h)) << h.deco;
  std::set<std::string> dances;
  for (const DanceInfor& d : shop->danceInfos) {
    EXPECT_TRUE(controller->FindState(d.danceName) >= 0) << d.danceName;
    EXPECT_TRUE(dances.insert(d.danceName).second) << d.danceName << " twice";
  }
}

TEST_F(LooksTest, PlayerWearsTheSelectionAndReDressingReplacesTheModelThroughThePool) {
  const int level = AddLevel(Level(2));
  Select({12, 33, 44});  // a whole character, a hat, a dance
  MapManger* map = Build(level);
  PlayerController* player = map->player.get();
  GameObject* robot = Templates::Find(Skin(12).model);
  // The worn model is a spawned copy, not the template itself, so the pool's list of copies made
  // from that template is searched for it.
  auto wearsRobot = [&] {
    std::vector<GameObject*> out;
    PoolManager::GetSpawned(robot, out, false);
    return std::find(out.begin(), out.end(), player->skin->gameObject()) != out.end();
  };
  EXPECT_TRUE(wearsRobot());
  const int pooled = PoolManager::CountPooled(robot);
  EXPECT_EQ(player->skin->parent()->childCount(), 1) << "the default model went back";
  EXPECT_EQ(BodyMaterial(player), RacerLook::SkinMaterial(Skin(12).material));
  ASSERT_EQ(HatCount(player), 1);
  EXPECT_EQ(player->stateWin, "Dance2");
  // The racer is bound to the model it wears.
  EXPECT_TRUE(player->isSetUp());
  EXPECT_EQ(player->animController->gameObject(), player->skin->GetChild(0)->gameObject());

  // The shop closes with a body skin selected: a new model, the hat kept on it.
  Transform* before = player->skin.get();
  Select({3, 33, 44});
  player->UpdateAllSkin();
  world->Frames(2);
  EXPECT_NE(player->skin.get(), before);
  EXPECT_FALSE(wearsRobot());
  EXPECT_EQ(PoolManager::CountPooled(robot), pooled + 1) << "the character waits in the pool for the next dressing";
  EXPECT_EQ(BodyMaterial(player), RacerLook::SkinMaterial(Skin(3).material));
  EXPECT_EQ(HatCount(player), 1);
  EXPECT_EQ(player->animController->gameObject(), player->skin->GetChild(0)->gameObject());
}

TEST_F(LooksTest, TheSkinThatTakesNoHatHidesHatsOnEveryRacerAndOnDressedModels) {
  const int level = AddLevel(Level(3));
  Select({18, 33});
  // Every AI racer draws a hat (one chance in three) on one of these seeds.
  bool aiDrewHat = false;
  // Two AI racers over eight seeds give 16 draws; at one in three, the chance that none draws a
  // hat is about 0.0015. The seeds are fixed, so the outcome repeats.
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    Fresh();
    Select({18, 33});
    Random::InitState(seed);
    MapManger* map = Build(level);
    EXPECT_EQ(HatCount(map->player.get()), 0);
    for (auto& e : map->enemies) {
      // curHatId keeps the drawn hat even while skin 18 hides it; without at least one such draw
      // the zero counts would prove nothing.
      aiDrewHat = aiDrewHat || e->curHatId >= 0;
      EXPECT_EQ(HatCount(e.get()), 0) << "seed " << seed;
    }
  }
  EXPECT_TRUE(aiDrewHat);
  // Another skin brings the selected hat back.
  DataCache::SetStateSkin(18, StateSkin::open);
  Select({5, 33});
  MapManger* map = Build(level);
  EXPECT_EQ(HatCount(map->player.get()), 1);

  // A dressed model (the shop's preview) hides the hat of skin 18 whatever the player wears.
  const Hat* hat = &shop->hatInfors[5];  // not one the racers wear
  GameObject* holder = GameObject::Create("Preview");
  GameObject* helmet = RacerLook::SpawnDressed({&Skin(18), hat, nullptr}, holder);
  GameObject* plain = RacerLook::SpawnDressed({&Skin(0), hat, nullptr}, holder);
  ASSERT_TRUE(helmet && plain);
  EXPECT_EQ(helmet->GetComponent<SkinModel>()->tranHat->childCount(), 0);
  EXPECT_EQ(plain->GetComponent<SkinModel>()->tranHat->childCount(), 1);
  RacerLook::Release(plain);
  // The helmet model is still out at this point, so zero also shows that no hat is held for it.
  EXPECT_EQ(PoolManager::CountSpawned(RacerLook::HatTemplate(*hat)), 0) << "the hat goes back with its model";
}

TEST_F(LooksTest, DressedModelShowsOneItemOnTheBaseLook) {
  GameObject* holder = GameObject::Create("Preview");
  // SpawnItemModel swaps one item into this look and keeps the rest: a hat item leaves skin 0 and
  // Dance0 in place, while skin 18 replaces the body and so loses the base hat.
  const RacerLook::Dress base{&Skin(0), &shop->hatInfors[0], &shop->danceInfos[0]};
  struct Case {
    const ShopItem* item;
    const SkinInfo* skin;
    int hats;
    const char* dance;
  } cases[] = {
      {&shop->characterInfos[1], &shop->characterInfos[1], 1, "Dance0"},
      {&shop->hatInfors[4], &Skin(0), 1, "Dance0"},
      {&shop->danceInfos[3], &Skin(0), 1, "Dance3"},
      {&Skin(18), &Skin(18), 0, "Dance0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item->id);
    GameObject* m = RacerLook::SpawnItemModel(*c.item, base, holder);
    ASSERT_TRUE(m);
    auto* look = m->GetComponent<SkinModel>();
    EXPECT_EQ(look->bodyRenderers[0]->material(), RacerLook::SkinMaterial(c.skin->material));
    EXPECT_EQ(look->tranHat->childCount(), c.hats);
    auto* anim = m->transform()->GetChild(0)->gameObject()->GetComponent<Animator>();
    // The animator enters the dance as it updates, so the state name is read only after a frame.
    world->Frames(1);
    EXPECT_EQ(anim->currentStateName(), c.dance);
    RacerLook::Release(m);
  }
}

TEST_F(LooksTest, AiNeverWearsThePlayersSelectedSkin) {
  const int level = AddLevel(Level(3));
  // The AI's catalogue has the player's skin under its own id and in its own
  // entry: neither may be drawn, whatever the seed.
  ShopData tiny;
  auto skin = [](int id, const SkinInfo& like) {
    SkinInfo s = like;
    s.id = id;
    return s;
  };
  // Entry 0 matches the player's skin by id, entry 1 only by its look under id 900, and entry 2 is
  // a different skin. A filter on ids alone would still let entry 1 through.
  tiny.skinInfos = {skin(Skin(4).id, Skin(4)), skin(900, Skin(4)), skin(Skin(6).id, Skin(6))};
  tiny.hatInfors = ai->hatInfors;
  Select({4, 31});
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    Fresh();
    Select({4, 31});
    Random::InitState(seed);
    MapManger* map = Build(level);
    for (auto& e : map->enemies) {
      e->skinEnemy = &tiny;
      e->UpdateAllSkin();
      // curSkinId is an index into skinInfos, not an item id: 2 is the entry that holds skin 6.
      EXPECT_EQ(e->curSkinId, 2) << "seed " << seed;
      EXPECT_EQ(BodyMaterial(e.get()), RacerLook::SkinMaterial(Skin(6).material));
    }
    // With the shipped catalogue too.
    for (auto& e : map->enemies) {
      // This also takes the racers off tiny, a local that is gone before TearDown destroys the
      // world.
      e->skinEnemy = ai;
      e->UpdateAllSkin();
      EXPECT_NE(BodyMaterial(e.get()), BodyMaterial(map->player.get())) << "seed " << seed;
    }
  }
}

TEST_F(LooksTest, SecondRoundOpponentWearsTheFirstRoundWinnersLook) {
  const int level = AddLevel(Level(3));
  Select({0, 31});
  for (uint64_t seed : {2u, 5u, 9u}) {
    SCOPED_TRACE(seed);
    Fresh();
    Select({0, 31});
    Random::InitState(seed);
    MapManger* round1 = Build(level);
    EnemyController* winner = round1->enemies[1].get();
    const SkinInfo& worn = ai->skinInfos[size_t(winner->curSkinId)];
    ASSERT_EQ(BodyMaterial(winner), RacerLook::SkinMaterial(worn.material));
    const int hats = HatCount(winner);
    gm->GetDataEnemyWin(winner);
    // Copied out here because Fresh replaces the flow controller that holds them.
    const int skinWin = gm->idSkinEWin, hatWin = gm->idHatEWin;
    ASSERT_EQ(hats, hatWin >= 0 ? 1 : 0);

    Fresh();
    Select({0, 31});
    gm->idSkinEWin = skinWin;
    gm->idHatEWin = hatWin;
    // With another seed, a match in round two cannot come from repeating the draws of round one.
    Random::InitState(seed + 100);
    MapManger* round2 = Build(level, 1);
    EnemyController* opponent = round2->enemies[0].get();
    EXPECT_EQ(BodyMaterial(opponent), RacerLook::SkinMaterial(worn.material));
    // Two skins could share a material, so the template the model came from is checked as well.
    std::vector<GameObject*> models;
    PoolManager::GetSpawned(RacerLook::ModelTemplate(worn), models, false);
    EXPECT_NE(std::find(models.begin(), models.end(), opponent->skin->gameObject()), models.end()) << worn.model;
    EXPECT_EQ(HatCount(opponent), hats);
  }
}
