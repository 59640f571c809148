// The world every level sits in: the main camera (driven by the virtual
// camera of the camera rig), the sun, a gradient sky with matching fog, and
// the water under the course: the default look, which the load's theme
// replaces at the scene's first frame.
#include "content/Backdrop.h"

#include "content/Decorations.h"
#include "engine/assets/Templates.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/GameObject.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFactory.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Skybox.h"
#include "world/CameraInfo.h"

using namespace engine;

namespace content {

Backdrop BuildBackdrop(const std::string& themeAsset) {
  if (!Templates::Has("DecoBalloon")) RegisterDecorationTemplates();
  Backdrop b;
  GameObject* cam = GameObject::Create("Main Camera");
  cam->tag("MainCamera");
  b.camera = cam->AddComponentWith<Camera>([](Camera& c) {
    c.fieldOfView(CameraInfo::kFieldOfView);
    c.farClipPlane(600.0f);
  });
  cam->AddComponent<CameraBrain>();
  auto* skybox = cam->AddComponent<Skybox>();
  cam->transform()->position(Vec3(0, 14, -30));
  cam->transform()->eulerAngles(Vec3(23.5f, 0, 0));

  GameObject* sun = GameObject::Create("Sun");
  // High, from behind the camera's left shoulder: faces towards the camera
  // are lit and every shadow falls to the right of its caster, where the
  // camera sees it beside the racer rather than hidden behind it.
  sun->transform()->eulerAngles(Vec3(52.0f, 58.0f, 0.0f));
  sun->AddComponentWith<Light>([](Light& l) {
    l.color(Vec4(1.0f, 0.97f, 0.9f, 1.0f));
    // With the ambient, a face towards the sun sits just over its own
    // colour and one in shadow well under it: white keeps its shading.
    l.intensity(0.62f);
  });

  auto sky = Material::Create(ShaderKind::Sky, Vec4(1.0f), "Sky");
  sky->SetColor("_TopColor", Vec4(0.22f, 0.52f, 0.95f, 1.0f));
  sky->SetColor("_HorizonColor", Vec4(0.72f, 0.88f, 1.0f, 1.0f));
  sky->SetColor("_BottomColor", Vec4(0.55f, 0.78f, 0.98f, 1.0f));
  RenderSettings::skybox(sky);
  skybox->material(sky);
  RenderSettings::ambientLight(Vec4(0.52f, 0.55f, 0.64f, 1.0f));
  RenderSettings::shadows(true);
  RenderSettings::shadowStrength(0.7f);
  RenderSettings::fog(true);
  RenderSettings::fogColor(Vec4(0.72f, 0.88f, 1.0f, 1.0f));
  RenderSettings::fogDensity(0.006f);
  // The course ahead stays in its own colours; fog takes over past it.
  RenderSettings::fogStart(45.0f);

  GameObject* water = GameObject::Create("Water");
  water->transform()->position(Vec3(0.0f, -2.0f, 60.0f));
  auto waterMat = Material::Create(ShaderKind::Water, Vec4(0.35f, 0.8f, 0.95f, 1.0f), "Water");
  waterMat->SetColor("_DeepColor", Vec4(0.05f, 0.35f, 0.65f, 1.0f));
  b.water = water->AddComponentWith<MeshRenderer>([&](MeshRenderer& r) {
    r.mesh(MeshFactory::Plane(Vec2(1400.0f, 1400.0f), 56, 56));
    r.material(waterMat);
  });

  GameObject* decorations = GameObject::Create("Decorations");
  GameObject* themes = GameObject::Create("ThemeManager");
  b.themes = themes->AddComponentWith<ThemeManager>([&](ThemeManager& t) {
    t.data = ThemeData::Load(themeAsset);
    t.skybox = skybox;
    t.water = waterMat;
    t.tranDeco = decorations->transform();
    t.tranWater = water->transform();
  });
  return b;
}

}  // namespace content
