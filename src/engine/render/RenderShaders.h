// The renderer's shader sources, in the GLSL ES 3.00 subset and without a
// version line (ShaderProgram adds it). Internal to the render module.
//
// The look is a toy one: the diffuse light comes in two flat steps with a
// soft edge between them, surfaces turning away from the eye darken at
// their silhouette like an inked outline, and everything lit receives the
// sun's shadow map. Light terms are worked out per vertex (the game's
// low-poly surfaces are flat-faced, so per-vertex light equals per-pixel
// light there) and the fragment stages stay short: in software, fill is
// the frame's main cost. Surfaces come in two variants: with TEXTURED
// defined they sample their texture, without it they skip the lookup.
#pragma once

namespace engine::shaders {

// Exponential squared fog that starts uFogStart metres from the camera: the
// share of a surface's own colour left at its distance (1 without fog, as
// density 0 gives). The clear zone keeps the course ahead in its own colours
// while the horizon still melts into the sky.
#define KORVANTA_FOG_GLSL                                                         \
  "uniform vec3 uCameraPos;\n"                                                    \
  "uniform float uFogDensity;\n"                                                  \
  "uniform float uFogStart;\n"                                                    \
  "float FogKeep(vec3 world) {\n"                                                 \
  "  float d = uFogDensity * max(length(world - uCameraPos) - uFogStart, 0.0);\n" \
  "  return exp(-d * d);\n"                                                       \
  "}\n"

// vShade x: the signed facing to the light (front faces; back faces negate
// it), y: how much of a silhouette the vertex is (0 facing the eye, 1 edge
// on; nothing for flat ground seen at a grazing angle). vShadowPos: the
// point in the shadow map's texture space.
inline constexpr const char* kSurfaceVertex = KORVANTA_FOG_GLSL R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform mat4 uShadowMatrix;
uniform vec4 uUvRect;
uniform vec3 uLightDir;
out vec2 vUv;
out vec4 vColor;
out vec2 vShade;
out vec3 vShadowPos;
out float vFog;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 n = normalize(uNormalMatrix * aNormal);
  vec3 v = normalize(uCameraPos - world.xyz);
  float facing = abs(dot(n, v));
  vShade = vec2(dot(n, uLightDir), (1.0 - facing) * (1.0 - n.y * n.y));
  vShadowPos = (uShadowMatrix * world).xyz;
  vUv = uUvRect.xy + aUv * uUvRect.zw;
  vColor = aColor;
  vFog = FogKeep(world.xyz);
  gl_Position = uViewProj * world;
}
)";

// One hardware-filtered compare tap (four depth tests blended): the edge
// softens over a texel, 4 cm across the view and 10 cm along it, and a
// single lookup keeps the fill cost of software GL down. Outside the map
// everything is lit.
// uShadowParams x: one texel, y: how dark a shadow is (0 none).
#define KORVANTA_SHADOW_GLSL                                                                \
  "uniform highp sampler2DShadow uShadowMap;\n"                                             \
  "uniform vec4 uShadowParams;\n"                                                           \
  "float SunLit(vec3 p) {\n"                                                                \
  "  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;\n" \
  "  return 1.0 - uShadowParams.y * (1.0 - texture(uShadowMap, p));\n"                      \
  "}\n"

inline constexpr const char* kLitFragment = "precision highp float;\n" KORVANTA_SHADOW_GLSL R"(
in vec2 vUv;
in vec4 vColor;
in vec2 vShade;
in vec3 vShadowPos;
in float vFog;
uniform vec4 uColor;
uniform vec4 uFogColor;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
#ifdef TEXTURED
  vec4 base = uColor * vColor * texture(uTexture, vUv);
#else
  vec4 base = uColor * vColor;
#endif
  float d = gl_FrontFacing ? vShade.x : -vShade.x;
  // Two steps: the lit side, and a brighter band facing the sun.
  float ramp = 0.78 * smoothstep(-0.02, 0.1, d) + 0.22 * smoothstep(0.5, 0.6, d);
  ramp *= SunLit(vShadowPos);
  vec3 lit = base.rgb * (uAmbient + uLightColor * ramp);
  lit *= 1.0 - 0.5 * smoothstep(0.62, 0.92, vShade.y);
  fragColor = vec4(mix(uFogColor.rgb, lit, vFog), base.a);
}
)";

inline constexpr const char* kUnlitFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
in float vFog;
uniform vec4 uColor;
uniform vec4 uFogColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
#ifdef TEXTURED
  vec4 base = uColor * vColor * texture(uTexture, vUv);
#else
  vec4 base = uColor * vColor;
#endif
  fragColor = vec4(mix(uFogColor.rgb, base.rgb, vFog), base.a);
}
)";

// The shadow pass: depth only, from the sun.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uShadowMatrix;
void main() { gl_Position = uShadowMatrix * (uModel * vec4(aPosition, 1.0)); }
)";

inline constexpr const char* kDepthFragment = R"(
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// Water: two long travelling swells move the vertices (the grid is coarse),
// and three short ripple trains tilt the normal per pixel. The surface
// mirrors the sky (its horizon colour at a grazing look, its top colour
// looking down steeply) over the deep colour by a fresnel term, a sun
// glint sparkles on the ripple crests, and with distance the water turns
// into the sky's horizon colour (or the fog's, if that comes sooner) so
// that sea and sky meet without a seam.
// uWave x: swell height, y: wavelength, z: cycles per second, w: time.
inline constexpr const char* kWaterVertex = KORVANTA_FOG_GLSL R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uShadowMatrix;
uniform vec4 uWave;
out vec3 vWorld;
out vec3 vShadowPos;
out float vFar;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  float k = 6.2831853 / max(uWave.y, 0.01);
  float phase = uWave.w * uWave.z * 6.2831853;
  world.y += uWave.x * (0.6 * sin(world.x * k + phase) + 0.4 * sin((world.x * 0.6 + world.z * 0.8) * k * 1.37 + phase * 1.3));
  vWorld = world.xyz;
  vShadowPos = (uShadowMatrix * world).xyz;
  float dist = length(world.xz - uCameraPos.xz);
  vFar = max(smoothstep(70.0, 300.0, dist), 1.0 - FogKeep(world.xyz));
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kWaterFragment = "precision highp float;\n" KORVANTA_SHADOW_GLSL R"(
in vec3 vWorld;
in vec3 vShadowPos;
in float vFar;
uniform vec3 uCameraPos;
uniform vec4 uColor;
uniform vec4 uDeepColor;
uniform vec4 uWave;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec4 uSkyTop;
uniform vec4 uSkyHorizon;
out vec4 fragColor;
void main() {
  float t = uWave.w;
  vec2 p = vWorld.xz;
  // Ripple slopes; they calm down with distance so far water does not shimmer.
  float calm = 1.0 - vFar;
  float a1 = dot(p, vec2(0.83, 0.55)) * 1.9 + t * 2.1;
  float a2 = dot(p, vec2(-0.45, 0.89)) * 2.7 + t * 2.9;
  float a3 = dot(p, vec2(0.2, -0.98)) * 4.3 + t * 3.7;
  vec2 slope = (vec2(0.83, 0.55) * cos(a1) * 0.16 + vec2(-0.45, 0.89) * cos(a2) * 0.12 +
                vec2(0.2, -0.98) * cos(a3) * 0.07) * calm;
  vec3 n = normalize(vec3(-slope.x, 1.0, -slope.y));
  vec3 v = normalize(uCameraPos - vWorld);
  float facing = clamp(dot(n, v), 0.0, 1.0);
  float fresnel = 0.08 + 0.92 * pow(1.0 - facing, 4.0);
  vec3 r = reflect(-v, n);
  vec3 sky = mix(uSkyHorizon.rgb, uSkyTop.rgb, clamp(r.y * 1.6, 0.0, 1.0));
  vec3 body = mix(uDeepColor.rgb, uColor.rgb, 0.35 + 0.65 * (1.0 - facing));
  vec3 water = mix(body, sky, fresnel * 0.7);
  float glint = pow(max(dot(r, uLightDir), 0.0), 90.0);
  water += uLightColor * (glint * 0.9 * calm);
  // Bright crest lines where the ripple trains meet.
  float crest = smoothstep(0.9, 1.0, sin(a1) * 0.6 + sin(a3) * 0.4);
  water = mix(water, vec3(1.0), crest * 0.18 * calm);
  water *= 0.72 + 0.28 * SunLit(vShadowPos);
  fragColor = vec4(mix(water, uSkyHorizon.rgb, vFar), uColor.a);
}
)";

// A dome of directions around the eye, pushed to the far plane so that only
// pixels no surface covered take the sky. The gradient is worked out per
// vertex; the dome has rings enough for it to stay smooth. Below the horizon
// the horizon colour holds for a band before the bottom colour takes over,
// so that the sky meets the far water in one colour.
inline constexpr const char* kSkyVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewRotProj;
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uBottom;
uniform float uExponent;
out vec3 vSky;
void main() {
  vec3 dir = normalize(aPosition);
  float e = max(uExponent, 0.01);
  vSky = dir.y >= 0.0 ? mix(uHorizon.rgb, uTop.rgb, pow(dir.y, e))
                      : mix(uHorizon.rgb, uBottom.rgb, pow(clamp(-dir.y * 1.4 - 0.1, 0.0, 1.0), e));
  gl_Position = (uViewRotProj * vec4(dir, 1.0)).xyww;
}
)";

inline constexpr const char* kSkyFragment = R"(
precision highp float;
in vec3 vSky;
out vec4 fragColor;
void main() { fragColor = vec4(vSky, 1.0); }
)";

#undef KORVANTA_SHADOW_GLSL
#undef KORVANTA_FOG_GLSL

}  // namespace engine::shaders
