#pragma once
// A horizontal cone of sight. Every 0.2 s of game time the sensor looks for targets in a sphere
// of ViewRadius around Center, keeps those inside the cone that no obstacle hides, and raises
// TargetEnter / TargetExit for each change. Every frame (late update) it rebuilds a flat fan mesh
// of what it can see into ViewMeshFilter: rays across the cone, each stopped by the first
// obstacle, with a short bisection at every obstacle edge so the outline follows it.
//
// Angles are degrees about the vertical axis: 0 along world +z, 90 along world +x. Distances are
// world units. The view mesh object (the one carrying ViewMeshFilter) gives the position and the
// facing; its rotation is flattened to a pure turn about y each frame. Without a ViewMeshFilter
// the sensor's own object does, and the fan is built but shown nowhere.
//
// Serialized fields (scene settings):
//   "ViewRadius" (6), "ViewAngle" (60, editor range 0..360), "MeshResolution" (1 ray per degree),
//   "EdgeResolveIterations" (5), "EdgeDistanceThreshold" (1), "ViewMeshFilter" (object path),
//   "ObstacleLayers", "TargetLayers": lists of layer numbers (0..31) whose OR is the ray mask for
//   obstacles and the overlap mask for targets; both empty by default, so the sensor sees nothing
//   until the scene names its layers.
//
// A ViewAngle x MeshResolution that rounds to 0 or below (or is not a number) builds an empty fan.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/callback.h"
#include "engine/scene/component.h"
#include "engine/scene/handle.h"
#include "engine/time/routine.h"
#include "util/layer.h"

namespace engine {
class GameObject;
class Mesh;
class MeshFilter;
class Transform;
}  // namespace engine

namespace Varnox {

struct EdgeInfo {
  glm::vec3 PointA{0.0f};  // last point found on the near side of the edge; (0,0,0) when never found
  glm::vec3 PointB{0.0f};  // last point found on the far side; (0,0,0) when never found
};

struct ViewCastInfo {
  bool IsHit = false;
  glm::vec3 Point{0.0f};  // world position where the ray ends
  float Distance = 0.0f;  // world units from Center to Point
  float Angle = 0.0f;     // degrees about y (0 = world +z)
};

class FieldOfView : public engine::Component {
 public:
  static constexpr float kSearchDelaySeconds = 0.2f;
  // The fan never has more rays than this, whatever ViewAngle x MeshResolution asks for.
  static constexpr int kMaxStepCount = 100000;

  float ViewRadius = 6.0f;
  float ViewAngle = 60.0f;
  float MeshResolution = 1.0f;
  int EdgeResolveIterations = 5;
  float EdgeDistanceThreshold = 1.0f;
  engine::Ref<engine::MeshFilter> ViewMeshFilter;
  // Targets seen by the last search, oldest first. Only the sensor changes it. A target that is
  // destroyed leaves the list at the next search without a TargetExit (there is no object left
  // to pass).
  std::vector<engine::Ref<engine::GameObject>> VisibleTargets;
  engine::CallbackList<engine::GameObject*> TargetExit;
  engine::CallbackList<engine::GameObject*> TargetEnter;

  // World position of the view mesh object.
  [[nodiscard]] glm::vec3 Center() const;
  // The horizontal unit direction (sin a, 0, cos a). Unless angleIsGlobal, the yaw of the
  // sensor's own object is added first.
  [[nodiscard]] glm::vec3 DirectionFromAngle(float angleInDegrees, bool angleIsGlobal) const;
  // One ray from Center at a world angle, ViewRadius long, against the obstacle layers.
  [[nodiscard]] ViewCastInfo ViewCast(float globalAngle) const;
  // Bisects between two rays that disagree, EdgeResolveIterations times.
  [[nodiscard]] EdgeInfo FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast) const;
  // One target search; raises the events.
  void FindVisibleTargets();
  // Rebuilds the fan mesh.
  void DrawFieldOfView();
  // Repeats the target search every `delay` seconds of game time, forever; the first search
  // comes one delay after the start. A delay of 0 or less searches once per frame.
  engine::Routine FindTargetsWithDelay(float delay);

  [[nodiscard]] const std::vector<Layer>& ObstacleLayers() const { return m_ObstacleLayers; }
  [[nodiscard]] const std::vector<Layer>& TargetLayers() const { return m_TargetLayers; }
  void SetObstacleLayers(std::vector<Layer> layers) { m_ObstacleLayers = std::move(layers); }
  void SetTargetLayers(std::vector<Layer> layers) { m_TargetLayers = std::move(layers); }
  // The fan, once the sensor has started (null before).
  [[nodiscard]] const engine::Mesh* ViewMesh() const { return m_ViewMesh.get(); }
  // Rays cast by the last DrawFieldOfView, edge searches included (a cost figure for tools).
  [[nodiscard]] int LastRayCount() const { return m_LastRayCount; }

  void OnStart() override;
  void OnEnable() override;
  void OnLateUpdate() override;
  void OnDisable() override;

 private:
  friend PP_COMPONENT_TYPE(FieldOfView);
  [[nodiscard]] engine::Transform& ViewTransform() const;
  [[nodiscard]] int StepCount() const;
  void AddEdgePoints(const ViewCastInfo& prev, const ViewCastInfo& cast, std::vector<glm::vec3>& points);
  void WriteMesh(const std::vector<glm::vec3>& points);

  std::shared_ptr<engine::Mesh> m_ViewMesh;
  std::vector<Layer> m_ObstacleLayers;
  std::vector<Layer> m_TargetLayers;
  mutable int m_RayCount = 0;
  int m_LastRayCount = 0;
};
PP_COMPONENT_TYPE(FieldOfView);

}  // namespace Varnox
