/*
 * Passes the static settings through to the state held by the Renderer system, where the next pass
 * reads them; fog density and start are kept at 0 or more and the shadow strength within 0..1.
 */
#include "engine/render/RenderSettings.h"

#include "engine/render/Material.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {
// Looked up on each call, so no reference is held here between calls.
RenderSettingsState& S() { return Runtime::GetSystem<Renderer>().settings(); }
}  // namespace

Vec4 RenderSettings::ambientLight() { return S().ambientLight; }
void RenderSettings::ambientLight(const Vec4& c) { S().ambientLight = c; }
bool RenderSettings::fog() { return S().fog; }
void RenderSettings::fog(bool on) { S().fog = on; }
Vec4 RenderSettings::fogColor() { return S().fogColor; }
void RenderSettings::fogColor(const Vec4& c) { S().fogColor = c; }
float RenderSettings::fogDensity() { return S().fogDensity; }
// The shader squares density times distance, so -0.01 would fog just like 0.01; it becomes 0, no
// fog.
void RenderSettings::fogDensity(float d) { S().fogDensity = d < 0.0f ? 0.0f : d; }
float RenderSettings::fogStart() { return S().fogStart; }
void RenderSettings::fogStart(float metres) { S().fogStart = metres < 0.0f ? 0.0f : metres; }
bool RenderSettings::shadows() { return S().shadows; }
void RenderSettings::shadows(bool on) { S().shadows = on; }
float RenderSettings::shadowStrength() { return S().shadowStrength; }
void RenderSettings::shadowStrength(float s) { S().shadowStrength = Clamp01(s); }
std::shared_ptr<Material> RenderSettings::skybox() { return S().skybox; }
void RenderSettings::skybox(std::shared_ptr<Material> m) { S().skybox = std::move(m); }

}  // namespace engine
