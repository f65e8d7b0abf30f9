#pragma once
// GLSL bodies of the scene's programs (the `#version 300 es` prelude is added by ShaderProgram).
//
// Software GL (Mesa llvmpipe) is the slowest target, and there the cost is per pixel, so the
// lighting is done per vertex (flat faces and a directional light lose nothing by it) and the
// fragment shaders do only what must be per pixel: fog and the line of fill materials. Fog is a
// quarter of the frame's pixel cost there, so CLEAR builds the programs without it for objects
// wholly nearer than its start (where it is exactly zero).
//
// uDim (rgb, a) mixes what a program draws towards rgb by a, as a translucent layer blended over
// the whole picture would (SceneRenderer::SetDimming). The layer blends what the framebuffer
// holds, colours already clamped to 0..1, so a colour that can leave that range (lit meshes) is
// clamped first, per pixel: DIM builds the mesh programs that do it. Colours that stay in range
// and are flat or interpolated linearly are dimmed where they are made (per vertex, or on the
// uniforms they come from: blending is linear in them).
namespace engine::shaders {

// Instanced primitives: per-vertex position (w: capsule cap sign) and normal; per-instance model
// matrix, colours and material parameters (shading model, then the material's floats: for fill,
// the line and the band's bottom and top). FILL selects the fill program; otherwise lit, unlit,
// glow and outlined are told apart per instance.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iColor2;
layout(location = 8) in vec4 iParams;
uniform mat4 uViewProj;
uniform mat4 uView;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uCameraPos;
uniform vec2 uFog;   // view depths where fog starts and where it is whole
out vec3 vColor;     // final colour before fog (FILL: the light factor)
flat out float vAlpha;  // one per instance: nothing to interpolate per pixel
#ifndef CLEAR
out float vFog;      // view depth from the fog's start (0) to its end (1), affine so exact per pixel
#endif
#ifdef FILL
out vec3 vRim;
out float vHeight;   // where this point sits on the fill scale, -0.5 bottom .. 0.5 top
flat out vec3 vBase;
flat out vec3 vFillColor;
flat out float vLine;
#endif
void main() {
  mat4 m = mat4(iM0, iM1, iM2, iM3);
  vec3 s = max(vec3(length(m[0].xyz), length(m[1].xyz), length(m[2].xyz)), vec3(1e-6));
  vec3 p = aPos.xyz;
  vec3 n = aNormal / (s * s);
  if (aPos.w != 0.0) {
    // Capsule: round ends of the world radius, the straight part takes the rest of the height.
    float capH = min(min(s.x, s.z), s.y);
    float halfLen = max(0.5 * s.y - 0.5 * capH, 0.0);
    p.y = (aPos.w * halfLen + aPos.y * capH) / s.y;
    n = aNormal / s;
  }
  vec4 world = m * vec4(p, 1.0);
  vec3 N = normalize(mat3(m) * n);
  vec3 V = normalize(uCameraPos - world.xyz);
  float ndl = max(dot(N, uToLight), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, N.y * 0.5 + 0.5);
  vec3 light = ambient + uLightColor * ndl;
  vec3 rim = uSkyAmbient * (pow(1.0 - max(dot(N, V), 0.0), 3.0) * 0.2);
#ifndef CLEAR
  vFog = ((uView * world).z - uFog.x) / (uFog.y - uFog.x);  // view space looks along +z
#endif
#ifdef FILL
  vColor = light;
  vAlpha = iColor.a;
  vRim = rim;
  vHeight = iParams.z < iParams.w ? (world.y - iParams.z) / (iParams.w - iParams.z) - 0.5 : p.y;
  vBase = iColor.rgb;
  vFillColor = iColor2.rgb;
  vLine = iParams.y;
#else
  vec3 base = iColor.rgb;
  int material = int(iParams.x + 0.5);
  vec3 c = base * light + rim;
  if (material == 1) c = base;
  if (material == 2) c = base * (0.85 + 0.3 * ndl) + base * base * 0.35 + vec3(0.06);
  if (material == 4) c = base * mix(0.25, 1.0, smoothstep(0.3, 0.6, max(dot(N, V), 0.0)));
  vColor = c;
  vAlpha = iColor.a;
#endif
  gl_Position = uViewProj * world;
}
)";

inline constexpr const char* kMeshFragment = R"(
in vec3 vColor;
flat in float vAlpha;
#ifndef CLEAR
in float vFog;
#endif
#ifdef FILL
in vec3 vRim;
in float vHeight;
flat in vec3 vBase;
flat in vec3 vFillColor;
flat in float vLine;
uniform float uTime;
#endif
#ifdef DIM
uniform vec4 uDim;
#endif
uniform vec3 uFogColor;
out vec4 outColor;
void main() {
#ifdef FILL
  // The line at vLine (-0.5 bottom .. 0.5 top, with a slow wobble); the part below it shows the
  // fill colour, with a bright band on the line.
  float level = vLine + 0.012 * sin(uTime * 5.0 + vHeight * 3.0);
  float below = level - vHeight;
  float aa = max(fwidth(vHeight), 1e-4);
  float filled = smoothstep(-aa, aa, below);
  float inside = step(-0.5, level) * step(level, 0.5);
  float band = (1.0 - smoothstep(0.0, 0.035 + aa, abs(below))) * inside;
  vec3 base = mix(vBase, vFillColor, filled);
  vec3 c = base * vColor + vRim + vFillColor * (0.22 * filled) + vec3(0.45 * band);
#else
  vec3 c = vColor;
#endif
#ifdef CLEAR
  outColor = vec4(c, vAlpha);
#else
  // smoothstep(start, end, depth), with the division done per vertex.
  float t = clamp(vFog, 0.0, 1.0);
  outColor = vec4(mix(c, uFogColor, t * t * (3.0 - 2.0 * t)), vAlpha);
#endif
#ifdef DIM
  outColor.rgb = mix(clamp(outColor.rgb, 0.0, 1.0), uDim.rgb, uDim.a);
#endif
}
)";

// The sky: a grid over the screen at the far plane, the gradient worked out per vertex from the
// view direction (so it stays put when the camera turns); the pixels only interpolate.
inline constexpr const char* kSkyVertex = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCameraPos;
uniform vec3 uZenith;
uniform vec3 uHorizon;
const int kCols = 4;
const int kRows = 24;
out vec3 vColor;
float DirY(vec2 ndc) {
  vec4 w = uInvViewProj * vec4(ndc, 1.0, 1.0);
  return normalize(w.xyz / w.w - uCameraPos).y;
}
void main() {
  int cell = gl_VertexID / 6;
  int corner = gl_VertexID - cell * 6;
  int cx = cell - (cell / kCols) * kCols;
  int cy = cell / kCols;
  // Two triangles per cell: (0,0) (1,0) (1,1) / (0,0) (1,1) (0,1).
  int ox = (corner == 1 || corner == 2 || corner == 4) ? 1 : 0;
  int oy = (corner == 2 || corner == 4 || corner == 5) ? 1 : 0;
  vec2 lo = vec2(float(cx) / float(kCols), float(cy) / float(kRows)) * 2.0 - 1.0;
  vec2 hi = vec2(float(cx + 1) / float(kCols), float(cy + 1) / float(kRows)) * 2.0 - 1.0;
  vec2 ndc = vec2(ox == 1 ? hi.x : lo.x, oy == 1 ? hi.y : lo.y);
  float t = DirY(ndc);
  vColor = mix(uHorizon, uZenith, pow(clamp(t, 0.0, 1.0), 0.55));
  // Cells wholly below the horizon are left to the ground (and the clear colour, which is the
  // horizon's): every vertex of such a cell collapses to one point, so nothing is rasterised.
  float top = max(max(DirY(lo), DirY(hi)), max(DirY(vec2(lo.x, hi.y)), DirY(vec2(hi.x, lo.y))));
  gl_Position = top < -0.01 ? vec4(0.0, 0.0, 0.0, 1.0) : vec4(ndc, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFragment = R"(
in vec3 vColor;
out vec4 outColor;
void main() { outColor = vec4(vColor, 1.0); }
)";
inline constexpr int kSkyVertexCount = 4 * 24 * 6;

// Blob shadows: the plane mesh, instanced, in one colour (uColor) faded towards the rim.
inline constexpr const char* kBlobVertex = R"(
layout(location = 0) in vec4 aPos;
layout(location = 2) in vec4 iM0;
layout(location = 3) in vec4 iM1;
layout(location = 4) in vec4 iM2;
layout(location = 5) in vec4 iM3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProj;
out vec2 vLocal;
flat out float vAlpha;
void main() {
  vLocal = aPos.xz * 2.0;
  vAlpha = iColor.a;
  gl_Position = uViewProj * (mat4(iM0, iM1, iM2, iM3) * vec4(aPos.xyz, 1.0));
}
)";

inline constexpr const char* kBlobFragment = R"(
in vec2 vLocal;
flat in float vAlpha;
uniform vec3 uColor;
out vec4 outColor;
void main() {
  float k = clamp(1.0 - dot(vLocal, vLocal), 0.0, 1.0);
  outColor = vec4(uColor, vAlpha * k * k * (3.0 - 2.0 * k));
}
)";

// Particles: camera-facing quads from gl_VertexID (a 4-vertex strip), one instance each.
inline constexpr const char* kParticleVertex = R"(
layout(location = 0) in vec4 iPosSize;
layout(location = 1) in vec4 iColor;
layout(location = 2) in vec4 iMisc;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec4 uDim;
out vec2 vUV;
out vec4 vColor;
flat out float vConfetti;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1)) - 0.5;
  vUV = corner * 2.0;
  vec2 q = corner;
  vConfetti = iMisc.z;
  vColor = iColor;
  if (iMisc.z > 0.5) {
    float flip = cos(iMisc.y);
    q *= vec2(1.0, 0.12 + 0.5 * abs(flip));
    vColor.rgb *= 0.75 + 0.25 * flip;
  }
  // One colour over the quad: clamped here as the framebuffer would clamp it.
  if (uDim.a > 0.0) vColor.rgb = mix(clamp(vColor.rgb, 0.0, 1.0), uDim.rgb, uDim.a);
  float c = cos(iMisc.x);
  float s = sin(iMisc.x);
  q = vec2(c * q.x - s * q.y, s * q.x + c * q.y);
  vec3 world = iPosSize.xyz + (uRight * q.x + uUp * q.y) * iPosSize.w;
  gl_Position = uViewProj * vec4(world, 1.0);
}
)";

inline constexpr const char* kParticleFragment = R"(
in vec2 vUV;
in vec4 vColor;
flat in float vConfetti;
out vec4 outColor;
void main() {
  float a = vConfetti > 0.5 ? 1.0 : clamp(1.0 - dot(vUV, vUV), 0.0, 1.0);
  outColor = vec4(vColor.rgb, a * vColor.a);
}
)";

}  // namespace engine::shaders
