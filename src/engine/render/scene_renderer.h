#pragma once
// Draws the 3D view of a World through its main Camera: a sky gradient, every enabled
// MeshRenderer as an instanced primitive, soft blob shadows, fog at the far end, and particles.
//
// Materials (MeshRenderer::Material): a shading model by name ("lit", the default; "unlit";
// "glow"; "outlined") or a material asset of the World's resource store (materials/<name>.json,
// see material.h), whose named parameters fill the instance's material slots; unknown names are
// logged once and drawn lit. A colour alpha below 1 draws the object transparent (sorted back to
// front).
//
// A MeshRenderer beside a MeshFilter with a mesh draws that mesh (in the object's space, seen
// from both sides) instead of its primitive, in the renderer's colour and material; it casts
// and receives no blob shadow.
//
// Blob shadows: a renderer with CastShadow gets a soft dark disc on the highest opaque surface
// (box, plane, stairs, cylinder or disc without CastShadow) right below its centre; the disc
// fades as the object rises and disappears above LightingSettings::shadowMaxHeight.
#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/dynamic_mesh.h"
#include "engine/render/scene_target.h"
#include "engine/render/primitive_mesh.h"
#include "engine/render/shader_program.h"

namespace engine {

class Camera;
class Mesh;
class MeshRenderer;
class World;
enum class ShadingModel;

struct LightingSettings {
  glm::vec3 lightDirection = glm::normalize(glm::vec3(-0.35f, -1.0f, 0.45f));  // the way light travels
  glm::vec3 lightColor{0.72f, 0.69f, 0.64f};
  glm::vec3 skyAmbient{0.56f, 0.6f, 0.68f};
  glm::vec3 groundAmbient{0.36f, 0.33f, 0.31f};
  float fogStart = 0.5f;   // fractions of the camera's far distance
  float fogEnd = 0.97f;
  float shadowOpacity = 0.42f;
  float shadowMaxHeight = 6.0f;  // world units above the ground
};

struct SceneStats {
  int objects = 0;     // renderers drawn (after culling)
  int culled = 0;
  int drawCalls = 0;
  int triangles = 0;
  int shadows = 0;
  int particles = 0;
};

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Needs a current GL context; builds the shaders and every primitive mesh once.
  bool Init();
  void Release();

  // Draws into the bound framebuffer (width x height pixels): clears it, then sky, meshes,
  // shadows, transparent meshes, particles. Without a camera only the sky colour is cleared.
  // `seconds` animates the line of "fill" materials. A `scale` below 1 draws all that at that
  // fraction of the width and height into an offscreen target and stretches it over the whole
  // framebuffer (nothing of the framebuffer is kept); at 1, or when the target cannot be made,
  // the scene is drawn straight into the framebuffer. The camera's view, its aspect and the
  // meshes' detail are the window's either way.
  void Render(World& world, int width, int height, float seconds, float scale = 1.0f);
  // Draws the overlay meshes Render collected (MeshRenderer::Overlay) over what the framebuffer
  // holds, with the same camera: call after Render and after anything drawn over the scene that
  // overlays must cover (the world's texts).
  void RenderOverlay();
  // Draws the particles of emitters marked AboveUi, with the same camera and no depth test:
  // call where the UI wants them (its particle layer, or after it).
  void RenderAboveUi();
  // Draws every colour of Render and RenderOverlay as it would look under a layer of dim.rgb at
  // opacity dim.a blended over the whole framebuffer (the plain SRC_ALPHA, ONE_MINUS_SRC_ALPHA
  // blend; the alpha channel is not dimmed), so the caller can leave that layer out: within one
  // level of 255 of drawing it, and no pixel of it to fill. The particles above the UI are not
  // dimmed. Zero (the default) draws as without it; kept until set again.
  void SetDimming(const glm::vec4& dim);
  [[nodiscard]] const glm::vec4& Dimming() const { return m_Dim; }

  [[nodiscard]] const SceneStats& Stats() const { return m_Stats; }
  LightingSettings lighting;

 private:
  struct Instance {
    float model[16];
    float color[4];
    float color2[4];
    float params[4];  // shading model, then the material's floats
  };
  struct DrawItem {
    PrimitiveMesh mesh;
    MeshDetail detail;  // small on the screen: a mesh with fewer segments
    bool fill;  // drawn by the fill program
    bool clear;  // wholly nearer than the fog's start: drawn by a program without fog
    bool backdrop = false;  // big enough (the ground, the meadows) to lie behind most of the rest
    float depth;  // along the view axis
    Instance instance;
    const Mesh* custom = nullptr;  // a MeshFilter's mesh drawn instead of `mesh`
    int rowsFrom = 0, rowsTo = 0;  // drawn only in these rows of pixels from the bottom, if rowsTo > 0
  };
  // A mesh with its own instance buffer: the vertex array's layout is set once, at Init, and a
  // draw only refills the buffer.
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0, instances = 0;
    int indexCount = 0;
  };
  struct ParticleInstance {
    float posSize[4];
    float color[4];
    float misc[4];  // rotation, flutter phase, confetti flag, unused
  };
  struct Box3 {
    glm::vec3 min, max;
  };
  struct Frame;

  void Collect(World& world, Frame& f);
  void DrawOverlay(Frame& f);
  void CollectShadows(Frame& f);
  void CollectParticles(World& world, Frame& f);
  void DrawInstances(PrimitiveMesh mesh, MeshDetail detail, const Instance* instances, int count);
  void DrawCustom(const Mesh& mesh, const Instance& instance);
  void DrawOpaque(Frame& f);
  void DrawSky(Frame& f);
  void DrawShadows(Frame& f);
  void DrawTransparent(Frame& f);
  void DrawParticles(const std::vector<ParticleInstance>& particles, const Frame& f, bool depthTest, const glm::vec4& dim);
  void SetSceneUniforms(const ShaderProgram& program, const Frame& f);
  void DrawRuns(const Frame& f, const std::vector<DrawItem>& items, bool cull);
  void DrawScene(World& world, Frame& f);
  [[nodiscard]] bool MeshProgramsValid() const {
    return m_Mesh.Valid() && m_Fill.Valid() && m_ClearMesh.Valid() && m_ClearFill.Valid() && m_Dimmed[0].Valid() && m_Dimmed[1].Valid() &&
           m_Dimmed[2].Valid() && m_Dimmed[3].Valid();
  }
  ShadingModel ResolveMaterial(World& world, const MeshRenderer& r, Instance& inst);
  [[nodiscard]] PrimitiveMesh MeshId(const std::string& name);

  ShaderProgram m_Mesh;
  ShaderProgram m_Fill;
  ShaderProgram m_ClearMesh;  // m_Mesh and m_Fill without fog, for what lies wholly before its start
  ShaderProgram m_ClearFill;
  std::array<ShaderProgram, 4> m_Dimmed;  // the four above, in that order, with DIM (see SetDimming)
  ShaderProgram m_Sky;
  ShaderProgram m_Blob;
  ShaderProgram m_Particle;
  std::array<GpuMesh, kMeshDetailCount * kPrimitiveMeshCount> m_Meshes{};  // fine, coarse, then tiny
  unsigned m_ParticleBuffer = 0;
  unsigned m_ParticleVao = 0;
  unsigned m_EmptyVao = 0;
  std::unordered_set<std::string> m_Reported;
  SceneStats m_Stats;
  DynamicMeshBuffer m_Custom;
  std::unique_ptr<Frame> m_Frame;  // the last Render's, kept for RenderOverlay
  std::vector<Instance> m_RunScratch;  // one pass's instances, in draw order
  SceneTarget m_Target;  // made on the first frame drawn at a scale below 1
  glm::vec4 m_Dim{0.0f};  // see SetDimming
};

}  // namespace engine
