#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_emitter.h"
#include "engine/render/internal/fog_rows.h"
#include "engine/render/internal/gl.h"
#include "engine/render/internal/scene_shaders.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/serial/material.h"
#include "engine/serial/resource_store.h"

namespace engine {

namespace {

// Radius of the round cross-section on the screen, pixels, below which the coarse and the tiny
// meshes are used. A polygon of n segments strays r (1 - cos(pi / n)) inside its circle: 1.4
// pixels for the coarse (12) at its limit, 1.2 for the tiny (8) at its own.
constexpr float kCoarsePixels = 40.0f;
constexpr float kTinyPixels = 16.0f;
// Opaque objects at least this big (bounding radius, metres) that reach into the fog are drawn
// in two bands of rows: without fog below the lowest row their fogged part can reach.
constexpr float kSplitRadius = 20.0f;
// The blob shadows' colour (their opacity is LightingSettings::shadowOpacity, faded).
constexpr glm::vec3 kShadowColor{0.05f, 0.05f, 0.09f};

// World-space box of the unit cube under `m`.
glm::vec3 HalfExtents(const glm::mat4& m) {
  const glm::mat3 a(m);
  return 0.5f * glm::vec3(std::abs(a[0].x) + std::abs(a[1].x) + std::abs(a[2].x), std::abs(a[0].y) + std::abs(a[1].y) + std::abs(a[2].y),
                          std::abs(a[0].z) + std::abs(a[1].z) + std::abs(a[2].z));
}

bool Receives(PrimitiveMesh m) {
  return m == PrimitiveMesh::Box || m == PrimitiveMesh::Plane || m == PrimitiveMesh::Stairs || m == PrimitiveMesh::Cylinder ||
         m == PrimitiveMesh::Disc;
}

// `color` under a translucent layer of dim.rgb at opacity dim.a, as the blend would give it; the
// colour itself when dim.a is 0.
glm::vec3 Dimmed(const glm::vec3& color, const glm::vec4& dim) { return glm::mix(color, glm::vec3(dim), dim.a); }

void CopyVec4(float* dst, const glm::vec4& v) { std::memcpy(dst, glm::value_ptr(v), sizeof(float) * 4); }

// World-space box of a mesh's vertices under `m`: its centre and half extents.
void CustomBounds(const Mesh& mesh, const glm::mat4& m, glm::vec3& centre, glm::vec3& half) {
  glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  for (const glm::vec3& v : mesh.Vertices()) {
    const glm::vec3 w(m * glm::vec4(v, 1.0f));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  centre = 0.5f * (lo + hi);
  half = 0.5f * (hi - lo);
}

}  // namespace

struct SceneRenderer::Frame {
  int width = 0, height = 0;  // the scene's pixels: the window's, or fewer (see Render's scale)
  int windowWidth = 0, windowHeight = 0;  // what overlays and the particles above the UI cover
  float seconds = 0.0f;
  glm::vec4 dim{0.0f};  // see SetDimming; zero for the particles above the UI
  glm::mat4 view{1.0f}, proj{1.0f}, viewProj{1.0f};
  glm::vec3 eye{0.0f}, forward{0.0f, 0.0f, 1.0f}, right{1.0f, 0.0f, 0.0f}, up{0.0f, 1.0f, 0.0f};
  glm::vec3 zenith{0.0f}, horizon{0.0f};
  float farDistance = 300.0f;
  float fogStart = 150.0f, fogEnd = 291.0f;  // view depths
  float focal = 1.0f;  // pixels per world unit at distance 1
  std::array<glm::vec4, 6> planes{};
  std::vector<DrawItem> opaque;
  std::vector<DrawItem> transparent;
  std::vector<DrawItem> overlay;
  struct Caster {
    glm::vec3 centre, half;
  };
  std::vector<Caster> casters;
  std::vector<Box3> receivers;
  std::vector<Instance> shadows;
  std::vector<ParticleInstance> particles;
  std::vector<ParticleInstance> particlesAboveUi;
  std::vector<MeshRenderer*> renderers;
  std::vector<ParticleEmitter*> emitters;
};


SceneRenderer::SceneRenderer() = default;
SceneRenderer::~SceneRenderer() { Release(); }

bool SceneRenderer::Init() {
  bool ok = m_Mesh.Build("mesh", shaders::kMeshVertex, shaders::kMeshFragment);
  ok = m_Fill.Build("fill", shaders::kMeshVertex, shaders::kMeshFragment, "#define FILL\n") && ok;
  ok = m_ClearMesh.Build("mesh without fog", shaders::kMeshVertex, shaders::kMeshFragment, "#define CLEAR\n") && ok;
  ok = m_ClearFill.Build("fill without fog", shaders::kMeshVertex, shaders::kMeshFragment, "#define FILL\n#define CLEAR\n") && ok;
  ok = m_Dimmed[0].Build("mesh, dimmed", shaders::kMeshVertex, shaders::kMeshFragment, "#define DIM\n") && ok;
  ok = m_Dimmed[1].Build("fill, dimmed", shaders::kMeshVertex, shaders::kMeshFragment, "#define FILL\n#define DIM\n") && ok;
  ok = m_Dimmed[2].Build("mesh without fog, dimmed", shaders::kMeshVertex, shaders::kMeshFragment, "#define CLEAR\n#define DIM\n") && ok;
  ok = m_Dimmed[3].Build("fill without fog, dimmed", shaders::kMeshVertex, shaders::kMeshFragment, "#define FILL\n#define CLEAR\n#define DIM\n") && ok;
  ok = m_Sky.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment) && ok;
  ok = m_Blob.Build("blob shadow", shaders::kBlobVertex, shaders::kBlobFragment) && ok;
  ok = m_Particle.Build("particles", shaders::kParticleVertex, shaders::kParticleFragment) && ok;
  glGenBuffers(1, &m_ParticleBuffer);
  glGenVertexArrays(1, &m_EmptyVao);
  for (int i = 0; i < kMeshDetailCount * kPrimitiveMeshCount; ++i) {
    const MeshData data = BuildPrimitive(static_cast<PrimitiveMesh>(i % kPrimitiveMeshCount), static_cast<MeshDetail>(i / kPrimitiveMeshCount));
    GpuMesh& g = m_Meshes[static_cast<size_t>(i)];
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glGenBuffers(1, &g.instances);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint16_t)), data.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, g.instances);
    for (GLuint a = 0; a < 7; ++a) {
      glEnableVertexAttribArray(2 + a);
      glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(a * 4 * sizeof(float)));
      glVertexAttribDivisor(2 + a, 1);
    }
    g.indexCount = static_cast<int>(data.indices.size());
  }
  m_Custom.Init(sizeof(Instance));
  glGenVertexArrays(1, &m_ParticleVao);
  glBindVertexArray(m_ParticleVao);
  glBindBuffer(GL_ARRAY_BUFFER, m_ParticleBuffer);
  for (GLuint a = 0; a < 3; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribPointer(a, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<void*>(a * 4 * sizeof(float)));
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return !gl::CheckError("SceneRenderer::Init") && ok;
}

void SceneRenderer::Release() {
  for (GpuMesh& g : m_Meshes) {
    if (g.vao) glDeleteVertexArrays(1, &g.vao);
    if (g.vbo) glDeleteBuffers(1, &g.vbo);
    if (g.ibo) glDeleteBuffers(1, &g.ibo);
    if (g.instances) glDeleteBuffers(1, &g.instances);
    g = {};
  }
  if (m_ParticleBuffer) glDeleteBuffers(1, &m_ParticleBuffer);
  if (m_ParticleVao) glDeleteVertexArrays(1, &m_ParticleVao);
  if (m_EmptyVao) glDeleteVertexArrays(1, &m_EmptyVao);
  m_ParticleBuffer = m_ParticleVao = m_EmptyVao = 0;
  m_Custom.Release();
  m_Target.Release();
  m_Mesh.Release();
  m_Fill.Release();
  m_ClearMesh.Release();
  m_ClearFill.Release();
  for (ShaderProgram& p : m_Dimmed) p.Release();
  m_Sky.Release();
  m_Blob.Release();
  m_Particle.Release();
}

// The shading model and the instance's material slots (params.yzw, color2) of one renderer.
ShadingModel SceneRenderer::ResolveMaterial(World& world, const MeshRenderer& r, Instance& inst) {
  if (r.Material.empty()) return ShadingModel::Lit;
  if (auto model = ShadingModelFromName(r.Material)) return *model;  // no parameters: all slots 0
  const Material* m = world.Resources().LoadMaterial(r.Material).get();
  if (!m) {
    if (m_Reported.insert("material:" + r.Material).second)
      Log::Errorf("renderer: unknown material \"{}\", drawn as \"lit\"", r.Material);
    return ShadingModel::Lit;
  }
  for (size_t i = 0; i < m->floats.size(); ++i) {
    const MaterialFloat& p = m->floats[i];
    inst.params[1 + i] = r.GetFloat(p.name, p.defaultValue) * p.scale + p.offset;
  }
  if (!m->colors.empty()) CopyVec4(inst.color2, r.GetColor(m->colors[0].name, m->colors[0].defaultValue));
  return m->shader;
}

PrimitiveMesh SceneRenderer::MeshId(const std::string& name) {
  if (auto m = PrimitiveFromName(name)) return *m;
  if (m_Reported.insert("mesh:" + name).second) Log::Errorf("renderer: unknown mesh \"{}\", drawn as \"box\"", name);
  return PrimitiveMesh::Box;
}

void SceneRenderer::Collect(World& world, Frame& f) {
  std::vector<MeshRenderer*>& renderers = f.renderers;
  renderers.clear();
  world.FindObjectsOfType<MeshRenderer>(renderers);
  for (MeshRenderer* r : renderers) {
    if (!r->Enabled() || r->Color.a <= 0.0f) continue;
    const glm::mat4& m = r->GetTransform().LocalToWorld();
    const MeshFilter* filter = r->Object().GetComponent<MeshFilter>();
    const Mesh* custom = filter ? filter->GetMesh() : nullptr;
    if (custom && custom->TriangleCount() == 0) continue;
    glm::vec3 centre(m[3]);
    glm::vec3 half = HalfExtents(m);
    if (custom) CustomBounds(*custom, m, centre, half);
    const float radius = glm::length(half);
    bool visible = std::isfinite(radius);
    for (const glm::vec4& p : f.planes) visible = visible && glm::dot(glm::vec3(p), centre) + p.w >= -radius;
    const PrimitiveMesh mesh = MeshId(r->Mesh);
    const bool opaque = r->Color.a >= 0.999f;
    // A game-built mesh takes no part in the blob shadows.
    if (!custom && r->CastShadow) f.casters.push_back({centre, half});
    else if (!custom && opaque && Receives(mesh)) f.receivers.push_back({centre - half, centre + half});
    if (!visible) {
      ++m_Stats.culled;
      continue;
    }
    Instance inst{};
    std::memcpy(inst.model, glm::value_ptr(m), sizeof inst.model);
    CopyVec4(inst.color, r->Color);
    const ShadingModel shading = ResolveMaterial(world, *r, inst);
    inst.params[0] = static_cast<float>(shading);
    ++m_Stats.objects;
    const float depth = glm::dot(centre - f.eye, f.forward);
    // Round shapes a few dozen pixels across look the same with half the segments, and the
    // vertex work of software GL is all on one thread. Segments run around the y axis, so what
    // counts is the radius across x and z (a thin limb is coarse even when it is long).
    const float sx = glm::length(glm::vec3(m[0])), sy = glm::length(glm::vec3(m[1])), sz = glm::length(glm::vec3(m[2]));
    const float round = 0.5f * (mesh == PrimitiveMesh::Sphere ? std::max(sy, std::max(sx, sz)) : std::max(sx, sz));
    const float onScreen = round * f.focal / std::max(depth, 0.05f);
    // The outlined model's dark rim follows the vertices' facing, so it shows the tiny mesh's corners.
    const bool tinyOk = shading != ShadingModel::Outlined;
    const MeshDetail detail = tinyOk && onScreen < kTinyPixels ? MeshDetail::Tiny
                              : onScreen < kCoarsePixels     ? MeshDetail::Coarse
                                                             : MeshDetail::Fine;
    const bool clear = depth + radius < f.fogStart;
    DrawItem item{mesh, detail, shading == ShadingModel::Fill, clear, radius >= kSplitRadius, depth, inst, custom};
    if (!r->Overlay && opaque && !clear && radius >= kSplitRadius) {
      // Big pieces (the ground, the meadow) reach into the fog but cover many rows before it.
      if (const int rows = FogFreeRows(f.view, f.proj, f.height, f.fogStart, centre, half); rows >= f.height) {
        item.clear = true;  // its fogged part is off the screen
      } else if (rows > 0) {
        DrawItem near = item;
        near.clear = true;
        near.rowsFrom = 0;
        near.rowsTo = rows;
        f.opaque.push_back(near);
        item.rowsFrom = rows;
        item.rowsTo = f.height;
      }
    }
    (r->Overlay ? f.overlay : opaque ? f.opaque : f.transparent).push_back(item);
  }
}

void SceneRenderer::CollectShadows(Frame& f) {
  for (const Frame::Caster& c : f.casters) {
    const float bottom = c.centre.y - c.half.y;
    float ground = -1e30f;
    for (const Box3& r : f.receivers) {
      if (c.centre.x < r.min.x || c.centre.x > r.max.x || c.centre.z < r.min.z || c.centre.z > r.max.z) continue;
      if (r.max.y <= bottom + 0.05f) ground = std::max(ground, r.max.y);
    }
    const float height = bottom - ground;
    if (ground < -1e29f || height > lighting.shadowMaxHeight) continue;
    const float fade = 1.0f - std::max(0.0f, height) / std::max(lighting.shadowMaxHeight, 1e-3f);
    const float radius = std::max(c.half.x, c.half.z) * 2.4f * (1.0f + 0.12f * std::max(0.0f, height));
    glm::mat4 m = glm::translate(glm::mat4(1.0f), {c.centre.x, ground + 0.012f, c.centre.z});
    m = glm::scale(m, {radius, 1.0f, radius});
    Instance inst{};
    std::memcpy(inst.model, glm::value_ptr(m), sizeof inst.model);
    CopyVec4(inst.color, {0.0f, 0.0f, 0.0f, lighting.shadowOpacity * fade});
    f.shadows.push_back(inst);
  }
  m_Stats.shadows = static_cast<int>(f.shadows.size());
}

void SceneRenderer::CollectParticles(World& world, Frame& f) {
  std::vector<ParticleEmitter*>& emitters = f.emitters;
  emitters.clear();
  world.FindObjectsOfType<ParticleEmitter>(emitters);
  for (ParticleEmitter* e : emitters) {
    if (!e->Enabled()) continue;
    for (const Particle& p : e->Particles()) {
      const float size = e->SizeOf(p);
      const glm::vec4 color = e->ColorOf(p);
      if (size <= 0.0f || color.a <= 0.0f) continue;
      (e->AboveUi ? f.particlesAboveUi : f.particles).push_back({{p.position.x, p.position.y, p.position.z, size},
                             {color.r, color.g, color.b, color.a},
                             {p.rotation, p.phase, e->Confetti ? 1.0f : 0.0f, 0.0f}});
    }
  }
  m_Stats.particles = static_cast<int>(f.particles.size() + f.particlesAboveUi.size());
}

void SceneRenderer::DrawInstances(PrimitiveMesh mesh, MeshDetail detail, const Instance* instances, int count) {
  const GpuMesh& g = m_Meshes[static_cast<size_t>(mesh) + static_cast<size_t>(detail) * kPrimitiveMeshCount];
  glBindVertexArray(g.vao);
  // A fresh store each time (the driver may still be drawing from the last one): no stall.
  glBindBuffer(GL_ARRAY_BUFFER, g.instances);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(Instance)), instances, GL_STREAM_DRAW);
  glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_SHORT, nullptr, count);
  ++m_Stats.drawCalls;
  m_Stats.triangles += g.indexCount / 3 * count;
}

void SceneRenderer::DrawCustom(const Mesh& mesh, const Instance& instance) {
  const int indexCount = m_Custom.Upload(mesh, &instance, sizeof instance);
  glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, 1);
  ++m_Stats.drawCalls;
  m_Stats.triangles += indexCount / 3;
}

void SceneRenderer::SetSceneUniforms(const ShaderProgram& program, const Frame& f) {
  glUseProgram(program.Id());
  glUniformMatrix4fv(program.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProj));
  glUniformMatrix4fv(program.Uniform("uView"), 1, GL_FALSE, glm::value_ptr(f.view));
  const glm::vec3 toLight = -glm::normalize(lighting.lightDirection);
  glUniform3fv(program.Uniform("uToLight"), 1, glm::value_ptr(toLight));
  glUniform3fv(program.Uniform("uLightColor"), 1, glm::value_ptr(lighting.lightColor));
  glUniform3fv(program.Uniform("uSkyAmbient"), 1, glm::value_ptr(lighting.skyAmbient));
  glUniform3fv(program.Uniform("uGroundAmbient"), 1, glm::value_ptr(lighting.groundAmbient));
  glUniform3fv(program.Uniform("uFogColor"), 1, glm::value_ptr(f.horizon));  // the dimmed programs dim after the fog
  glUniform4fv(program.Uniform("uDim"), 1, glm::value_ptr(f.dim));
  glUniform2f(program.Uniform("uFog"), f.fogStart, f.fogEnd);
  glUniform3fv(program.Uniform("uCameraPos"), 1, glm::value_ptr(f.eye));
  glUniform1f(program.Uniform("uTime"), f.seconds);
}

// Draws `items` in order, one instanced call per run of the same mesh and program.
void SceneRenderer::DrawRuns(const Frame& f, const std::vector<DrawItem>& items, bool cull) {
  std::vector<Instance>& all = m_RunScratch;
  all.clear();
  for (const DrawItem& d : items) all.push_back(d.instance);
  const ShaderProgram* bound = nullptr;
  size_t i = 0;
  while (i < items.size()) {
    size_t j = i + 1;
    while (j < items.size() && !items[i].custom && !items[j].custom && items[j].mesh == items[i].mesh &&
           items[j].detail == items[i].detail && items[j].fill == items[i].fill && items[j].clear == items[i].clear &&
           items[j].rowsFrom == items[i].rowsFrom && items[j].rowsTo == items[i].rowsTo)
      ++j;
    if (items[i].rowsTo > 0) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, items[i].rowsFrom, f.width, items[i].rowsTo - items[i].rowsFrom);
    } else {
      glDisable(GL_SCISSOR_TEST);
    }
    const ShaderProgram& program = f.dim.a > 0.0f ? m_Dimmed[(items[i].clear ? 2 : 0) + (items[i].fill ? 1 : 0)]
                                   : items[i].clear ? (items[i].fill ? m_ClearFill : m_ClearMesh)
                                   : items[i].fill  ? m_Fill
                                                    : m_Mesh;
    if (&program != bound) {
      SetSceneUniforms(program, f);
      bound = &program;
    }
    // Flat shapes are seen from both sides; closed ones only from outside.
    const bool flat = items[i].custom || items[i].mesh == PrimitiveMesh::Plane || items[i].mesh == PrimitiveMesh::Disc ||
                      items[i].mesh == PrimitiveMesh::Ring;
    if (flat || !cull) glDisable(GL_CULL_FACE);
    else glEnable(GL_CULL_FACE);
    if (items[i].custom) {
      DrawCustom(*items[i].custom, all[i]);
    } else {
      DrawInstances(items[i].mesh, items[i].detail, all.data() + i, static_cast<int>(j - i));
    }
    i = j;
  }
  glDisable(GL_SCISSOR_TEST);
}

void SceneRenderer::DrawOpaque(Frame& f) {
  if (f.opaque.empty() || !MeshProgramsValid()) return;
  // Grouped by program and mesh for instancing; what lies before the fog first, flat ground
  // pieces and the big backdrop (the ground boxes, the meadows, which everything else stands on
  // or in front of) last and every group front to back, so the depth test rejects hidden pixels
  // before they are shaded.
  const auto key = [](const DrawItem& d) {
    const bool ground = d.backdrop || d.mesh == PrimitiveMesh::Plane || d.mesh == PrimitiveMesh::Disc;
    return (ground ? 1000 : 0) + (d.clear ? 0 : 100) + (d.fill ? 50 : 0) + 10 * static_cast<int>(d.detail) + static_cast<int>(d.mesh);
  };
  std::stable_sort(f.opaque.begin(), f.opaque.end(), [&](const DrawItem& a, const DrawItem& b) {
    const int ka = key(a), kb = key(b);
    return ka != kb ? ka < kb : a.depth < b.depth;
  });
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  DrawRuns(f, f.opaque, true);
}

void SceneRenderer::DrawSky(Frame& f) {
  if (!m_Sky.Valid()) return;
  glUseProgram(m_Sky.Id());
  const glm::mat4 inv = glm::inverse(f.viewProj);
  glUniformMatrix4fv(m_Sky.Uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
  glUniform3fv(m_Sky.Uniform("uCameraPos"), 1, glm::value_ptr(f.eye));
  const glm::vec3 zenith = Dimmed(f.zenith, f.dim), horizon = Dimmed(f.horizon, f.dim);
  glUniform3fv(m_Sky.Uniform("uZenith"), 1, glm::value_ptr(zenith));
  glUniform3fv(m_Sky.Uniform("uHorizon"), 1, glm::value_ptr(horizon));
  // Drawn first, under everything: the opaque meshes replace its pixels where they cover it, which
  // is what the depth test against them gave, and without the test no pixel reads the depth.
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindVertexArray(m_EmptyVao);
  glDrawArrays(GL_TRIANGLES, 0, shaders::kSkyVertexCount);
  ++m_Stats.drawCalls;
}

void SceneRenderer::DrawShadows(Frame& f) {
  if (f.shadows.empty() || !m_Blob.Valid()) return;
  glUseProgram(m_Blob.Id());
  glUniformMatrix4fv(m_Blob.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProj));
  const glm::vec3 color = Dimmed(kShadowColor, f.dim);
  glUniform3fv(m_Blob.Uniform("uColor"), 1, glm::value_ptr(color));
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -2.0f);
  DrawInstances(PrimitiveMesh::Plane, MeshDetail::Fine, f.shadows.data(), static_cast<int>(f.shadows.size()));
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void SceneRenderer::DrawTransparent(Frame& f) {
  if (f.transparent.empty() || !MeshProgramsValid()) return;
  std::stable_sort(f.transparent.begin(), f.transparent.end(), [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  DrawRuns(f, f.transparent, true);
}

void SceneRenderer::DrawOverlay(Frame& f) {
  if (f.overlay.empty() || !MeshProgramsValid()) return;
  // Back to front without the depth test: nothing of the scene hides them, and an object listed
  // earlier at the same depth (a ring's dark backing) stays under one listed later.
  std::stable_sort(f.overlay.begin(), f.overlay.end(), [](const DrawItem& a, const DrawItem& b) {
    return std::round(a.depth * 1000.0f) > std::round(b.depth * 1000.0f);  // to the millimetre
  });
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  DrawRuns(f, f.overlay, true);
}

void SceneRenderer::RenderOverlay() {
  if (!m_Frame || m_Frame->overlay.empty()) return;
  glViewport(0, 0, m_Frame->windowWidth, m_Frame->windowHeight);
  glFrontFace(GL_CW);
  DrawOverlay(*m_Frame);
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDisable(GL_BLEND);
  gl::CheckError("SceneRenderer::RenderOverlay");
}

void SceneRenderer::DrawParticles(const std::vector<ParticleInstance>& particles, const Frame& f, bool depthTest, const glm::vec4& dim) {
  if (particles.empty() || !m_Particle.Valid()) return;
  glBindBuffer(GL_ARRAY_BUFFER, m_ParticleBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles.size() * sizeof(ParticleInstance)), particles.data(), GL_STREAM_DRAW);
  glUseProgram(m_Particle.Id());
  glUniformMatrix4fv(m_Particle.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(f.viewProj));
  glUniform3fv(m_Particle.Uniform("uRight"), 1, glm::value_ptr(f.right));
  glUniform3fv(m_Particle.Uniform("uUp"), 1, glm::value_ptr(f.up));
  glUniform4fv(m_Particle.Uniform("uDim"), 1, glm::value_ptr(dim));
  if (depthTest) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glBindVertexArray(m_ParticleVao);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles.size()));
  ++m_Stats.drawCalls;
}

void SceneRenderer::RenderAboveUi() {
  if (!m_Frame || m_Frame->particlesAboveUi.empty()) return;
  glViewport(0, 0, m_Frame->windowWidth, m_Frame->windowHeight);
  DrawParticles(m_Frame->particlesAboveUi, *m_Frame, false, glm::vec4(0.0f));
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  gl::CheckError("SceneRenderer::RenderAboveUi");
}

void SceneRenderer::SetDimming(const glm::vec4& dim) {
  m_Dim = std::isfinite(dim.r + dim.g + dim.b + dim.a) ? glm::clamp(dim, 0.0f, 1.0f) : glm::vec4(0.0f);
}

void SceneRenderer::Render(World& world, int width, int height, float seconds, float scale) {
  m_Stats = {};
  if (!m_Frame) m_Frame = std::make_unique<Frame>();
  Frame& f = *m_Frame;
  f.windowWidth = std::max(1, width);
  f.windowHeight = std::max(1, height);
  f.width = f.windowWidth;
  f.height = f.windowHeight;
  f.seconds = seconds;
  f.dim = m_Dim;
  GLint into = 0;
  bool offscreen = false;
  if (scale < 1.0f) {
    const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(f.windowWidth) * std::max(scale, 0.0f))));
    const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(f.windowHeight) * std::max(scale, 0.0f))));
    if (w < f.windowWidth || h < f.windowHeight) {
      glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &into);
      offscreen = m_Target.Bind(w, h);
      if (offscreen) {
        f.width = w;
        f.height = h;
      }
    }
  }
  DrawScene(world, f);
  if (offscreen) m_Target.Present(static_cast<unsigned>(into), f.windowWidth, f.windowHeight);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  gl::CheckError("SceneRenderer::Render");
}

void SceneRenderer::DrawScene(World& world, Frame& f) {
  // Every list keeps its capacity from frame to frame.
  f.opaque.clear();
  f.transparent.clear();
  f.overlay.clear();
  f.casters.clear();
  f.receivers.clear();
  f.shadows.clear();
  f.particles.clear();
  f.particlesAboveUi.clear();
  glViewport(0, 0, f.width, f.height);
  glDepthMask(GL_TRUE);
  Camera* cam = Camera::MainCamera(world);
  const glm::vec4 bg = cam ? cam->Background : glm::vec4(0.55f, 0.75f, 0.95f, 1.0f);
  f.zenith = glm::clamp(glm::vec3(bg) * glm::vec3(0.72f, 0.8f, 0.92f), 0.0f, 1.0f);
  f.horizon = glm::mix(glm::vec3(bg), glm::vec3(1.0f, 0.98f, 0.95f), 0.5f);
  // The clear colour is the horizon's: below the horizon the sky is not drawn.
  const glm::vec3 clear = Dimmed(f.horizon, f.dim);
  glClearColor(clear.r, clear.g, clear.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!cam) return;

  const Transform& t = cam->GetTransform();
  f.eye = t.Position();
  f.forward = t.Forward();
  f.view = cam->View();
  // The window's aspect and pixels per unit: a smaller target is the same picture, stretched.
  f.proj = cam->Projection(static_cast<float>(f.windowWidth) / static_cast<float>(f.windowHeight));
  f.viewProj = f.proj * f.view;
  f.right = glm::vec3(f.view[0][0], f.view[1][0], f.view[2][0]);
  f.up = glm::vec3(f.view[0][1], f.view[1][1], f.view[2][1]);
  f.farDistance = cam->Far;
  f.fogStart = f.farDistance * lighting.fogStart;
  f.fogEnd = f.farDistance * lighting.fogEnd;
  f.focal = static_cast<float>(f.windowHeight) / (2.0f * std::tan(glm::radians(cam->FieldOfView) * 0.5f));
  // Frustum planes (inside: dot(n, p) + d >= 0), from the rows of the view-projection.
  const glm::mat4 vp = glm::transpose(f.viewProj);
  f.planes = {vp[3] + vp[0], vp[3] - vp[0], vp[3] + vp[1], vp[3] - vp[1], vp[3] + vp[2], vp[3] - vp[2]};
  for (glm::vec4& p : f.planes) p /= std::max(glm::length(glm::vec3(p)), 1e-6f);

  // Meshes are wound clockwise seen from outside in the left-handed world (see Camera::Projection).
  glFrontFace(GL_CW);
  Collect(world, f);
  CollectShadows(f);
  CollectParticles(world, f);
  DrawSky(f);
  DrawOpaque(f);
  DrawShadows(f);
  DrawTransparent(f);
  DrawParticles(f.particles, f, true, f.dim);
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
}

}  // namespace engine
