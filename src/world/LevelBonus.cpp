/*
 * Spawns a pooled coin for each record, or lays none and logs an error when coins are listed
 * without a template.
 */
#include "world/LevelBonus.h"

#include "common/PoolManager.h"
#include "engine/core/Log.h"

using namespace engine;

void LevelBonus::SetLevelCoins(const std::vector<CoinsInfo>& coins) {
  if (!coin) {
    if (!coins.empty()) Log::Error("LevelBonus: no coin template; {} coins not laid", coins.size());
    return;
  }
  for (const CoinsInfo& c : coins) {
    GameObject* g = GameCommon::PoolManager::Spawn(coin.get(), gameObject(), Vec3(0.0f), Identity());
    if (!g) continue;
    // The spawn gets a zero position and no turn; the record's placement is set here.
    g->transform()->position(c.position);
    g->transform()->eulerAngles(c.rotation);
    g->transform()->localScale(c.scale);
  }
}
