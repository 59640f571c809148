// The renderer's shader sources, in the GLSL ES 3.00 subset and without a
// version line (ShaderProgram adds it). Internal to the render module.
//
// Shading is per vertex and the fragment stages stay a few instructions
// long: in software, fill is the frame's main cost, and the game's low-poly
// surfaces are flat-faced (per-vertex light equals per-pixel light there).
// Surfaces come in two variants: with TEXTURED defined they sample their
// texture, without it they skip the lookup (most surfaces are plain colours).
#pragma once

namespace engine::shaders {

// Exponential squared fog: the share of a surface's own colour left at its
// distance from the camera (1 without fog, as density 0 gives).
#define KORVANTA_FOG_GLSL                                   \
  "uniform vec3 uCameraPos;\n"                              \
  "uniform float uFogDensity;\n"                            \
  "float FogKeep(vec3 world) {\n"                           \
  "  float d = uFogDensity * length(world - uCameraPos);\n" \
  "  return exp(-d * d);\n"                                 \
  "}\n"

inline constexpr const char* kSurfaceVertex = KORVANTA_FOG_GLSL R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec4 uUvRect;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec2 vUv;
out vec4 vColor;
out vec3 vLightFront;
out vec3 vLightBack;
out float vFog;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vec3 n = normalize(uNormalMatrix * aNormal);
  float d = dot(n, uLightDir);
  vLightFront = uAmbient + uLightColor * max(d, 0.0);
  vLightBack = uAmbient + uLightColor * max(-d, 0.0);
  vUv = uUvRect.xy + aUv * uUvRect.zw;
  vColor = aColor;
  vFog = FogKeep(world.xyz);
  gl_Position = uViewProj * world;
}
)";

// Lit and Unlit share the vertex stage; Unlit ignores its light terms.
inline constexpr const char* kLitFragment = R"(
precision highp float;
in vec2 vUv;
in vec4 vColor;
in vec3 vLightFront;
in vec3 vLightBack;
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
  vec3 lit = base.rgb * (gl_FrontFacing ? vLightFront : vLightBack);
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

// Two travelling sine waves displace the surface in world space and tilt its
// normal. Looking straight down shows the deep colour, a grazing look the
// surface colour, and a highlight follows the light; all of it per vertex
// (the water mesh is a fine grid), kept light so a theme's two colours read
// as authored. uWave x: height, y: wavelength, z: cycles per second, w: time.
inline constexpr const char* kWaterVertex = KORVANTA_FOG_GLSL R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform vec4 uWave;
uniform vec4 uColor;
uniform vec4 uDeepColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
out vec4 vWater;
out float vFog;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  float k = 6.2831853 / max(uWave.y, 0.01);
  float phase = uWave.w * uWave.z * 6.2831853;
  float a1 = world.x * k + phase;
  float a2 = (world.x * 0.6 + world.z * 0.8) * k * 1.37 + phase * 1.3;
  world.y += uWave.x * (0.6 * sin(a1) + 0.4 * sin(a2));
  float dx = uWave.x * (0.6 * k * cos(a1) + 0.4 * k * 1.37 * 0.6 * cos(a2));
  float dz = uWave.x * (0.4 * k * 1.37 * 0.8 * cos(a2));
  vec3 n = normalize(vec3(-dx, 1.0, -dz));
  vec3 v = normalize(uCameraPos - world.xyz);
  float facing = clamp(dot(n, v), 0.0, 1.0);
  vec4 water = mix(uDeepColor, uColor, (1.0 - facing) * (1.0 - facing)) * aColor;
  float highlight = pow(max(dot(n, normalize(uLightDir + v)), 0.0), 60.0) * 0.5;
  vWater = vec4(water.rgb * (0.85 + 0.15 * max(dot(n, uLightDir), 0.0)) + uLightColor * highlight, water.a);
  vFog = FogKeep(world.xyz);
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kWaterFragment = R"(
precision highp float;
in vec4 vWater;
in float vFog;
uniform vec4 uFogColor;
out vec4 fragColor;
void main() { fragColor = vec4(mix(uFogColor.rgb, vWater.rgb, vFog), vWater.a); }
)";

// A dome of directions around the eye, pushed to the far plane so that only
// pixels no surface covered take the sky. The gradient is worked out per
// vertex; the dome has rings enough for it to stay smooth.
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
                      : mix(uHorizon.rgb, uBottom.rgb, pow(-dir.y, e));
  gl_Position = (uViewRotProj * vec4(dir, 1.0)).xyww;
}
)";

inline constexpr const char* kSkyFragment = R"(
precision highp float;
in vec3 vSky;
out vec4 fragColor;
void main() { fragColor = vec4(vSky, 1.0); }
)";

#undef KORVANTA_FOG_GLSL

}  // namespace engine::shaders
