#include "racers/CharacterProgress.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "racers/CharacterController.h"
#include "racers/SkinModel.h"

using engine::Vec4;

void CharacterProgress::UpdateProgress(float value) {
  percent = value;
  if (imgProgess) imgProgess->sizeDelta(engine::Vec2(maxSize * value, 1.0f));
}

void CharacterProgress::Paint(Vec4 colour) {
  colour.w = 1.0f;
  if (imgDot) imgDot->color(colour);
  if (imgProgess)
    if (auto* fill = imgProgess->gameObject()->GetComponent<engine::Image>()) fill->color(colour);
}

namespace {

float Saturation(Vec4 c) {
  const float hi = std::max({c.x, c.y, c.z}), lo = std::min({c.x, c.y, c.z});
  return hi <= 0.0f ? 0.0f : (hi - lo) / hi;
}

// The texture's main colour: each colour's share of the pixels (colours
// binned at 4 bits a channel, on the stack: a race start allocates nothing),
// weighted so that a coloured ground beats a white or black pattern of equal
// share. The bin's first pixel gives the exact colour.
Vec4 MainColour(const engine::Texture& tex) {
  const std::vector<uint8_t>& px = tex.pixels();
  std::array<uint16_t, 4096> counts{};
  auto bin = [&](size_t i) { return size_t(px[i] >> 4) << 8 | size_t(px[i + 1] >> 4) << 4 | size_t(px[i + 2] >> 4); };
  auto colour = [&](size_t i) {
    return Vec4(float(px[i]) / 255.0f, float(px[i + 1]) / 255.0f, float(px[i + 2]) / 255.0f, 1.0f);
  };
  for (size_t i = 0; i + 3 < px.size(); i += 4) counts[bin(i)] = uint16_t(std::min(counts[bin(i)] + 1, 65535));
  Vec4 best(1.0f);
  float bestScore = -1.0f;
  for (size_t i = 0; i + 3 < px.size(); i += 4) {
    const size_t b = bin(i);
    if (counts[b] == 0) continue;
    const Vec4 c = colour(i);
    const float score = float(counts[b]) * (0.25f + Saturation(c));
    counts[b] = 0;  // each bin scored once, at its first pixel
    if (score > bestScore) {
      bestScore = score;
      best = c;
    }
  }
  return best;
}

}  // namespace

Vec4 CharacterProgress::OutfitColour(const CharacterController& racer) {
  engine::Transform* model = racer.skin.get();
  auto* look = model ? model->gameObject()->GetComponent<SkinModel>() : nullptr;
  if (!look) return Vec4(1.0f);
  for (const auto& r : look->bodyRenderers) {
    const auto material = r ? r->material() : nullptr;
    if (!material) continue;
    Vec4 c = material->color();
    if (const auto& tex = material->mainTexture(); tex && !tex->pixels().empty()) c *= MainColour(*tex);
    c.w = 1.0f;
    return c;
  }
  return Vec4(1.0f);
}
