#include "util/field_of_view.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/graphics/mesh_filter.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "util/layer_helper.h"

namespace Varnox {
namespace {

constexpr float kDegToRad = 0.01745329f;
// Two points closer than this (squared distance) are the same point.
constexpr float kSamePointSqr = 1e-10f;

[[nodiscard]] bool IsZero(const glm::vec3& v) { return glm::dot(v, v) < kSamePointSqr; }

// The turn about the vertical axis, degrees: the heading of the forward axis (or, when it points
// straight up or down, of the right axis).
[[nodiscard]] float YawDegrees(const glm::quat& rotation) {
  const glm::vec3 f = rotation * glm::vec3(0, 0, 1);
  if (f.x * f.x + f.z * f.z > 1e-12f) return glm::degrees(std::atan2(f.x, f.z));
  const glm::vec3 r = rotation * glm::vec3(1, 0, 0);
  return glm::degrees(std::atan2(-r.z, r.x));
}

// The angle between two directions in degrees, accurate near the cone's edge (atan2 of the cross
// and dot products, in double precision).
[[nodiscard]] double AngleDegrees(const glm::vec3& a, const glm::vec3& b) {
  const glm::dvec3 da(a), db(b);
  const double c = glm::length(glm::cross(da, db));
  const double d = glm::dot(da, db);
  if (c == 0.0 && d == 0.0) return 0.0;  // a zero direction
  return std::atan2(c, d) * (180.0 / 3.14159265358979323846);
}

template <typename T>
[[nodiscard]] bool Contains(const std::vector<T>& list, const T& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// ---- geometry ----

engine::Transform& FieldOfView::ViewTransform() const {
  if (engine::MeshFilter* filter = ViewMeshFilter.Get()) return filter->GetTransform();
  return GetTransform();
}

glm::vec3 FieldOfView::Center() const { return ViewTransform().Position(); }

glm::vec3 FieldOfView::DirectionFromAngle(float angleInDegrees, bool angleIsGlobal) const {
  if (!angleIsGlobal) angleInDegrees += YawDegrees(GetTransform().Rotation());
  const float a = angleInDegrees * kDegToRad;
  return {std::sin(a), 0.0f, std::cos(a)};
}

ViewCastInfo FieldOfView::ViewCast(float globalAngle) const {
  ++m_RayCount;
  const glm::vec3 dir = DirectionFromAngle(globalAngle, true);
  const glm::vec3 center = Center();
  engine::RaycastHit hit;
  if (engine::PhysicsWorld::Of(GetWorld()).Raycast(center, dir, ViewRadius, LayerHelper::Or(m_ObstacleLayers), hit))
    return {true, hit.point, hit.distance, globalAngle};
  return {false, center + dir * ViewRadius, ViewRadius, globalAngle};
}

EdgeInfo FieldOfView::FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast) const {
  float minAngle = minViewCast.Angle;
  float maxAngle = maxViewCast.Angle;
  EdgeInfo edge;
  for (int i = 0; i < EdgeResolveIterations; ++i) {
    const float angle = (minAngle + maxAngle) / 2.0f;
    const ViewCastInfo cast = ViewCast(angle);
    // Always against the ray passed in, not the latest point on its side.
    const bool exceeded = std::abs(minViewCast.Distance - cast.Distance) > EdgeDistanceThreshold;
    if (cast.IsHit == minViewCast.IsHit && !exceeded) {
      minAngle = angle;
      edge.PointA = cast.Point;
    } else {
      maxAngle = angle;
      edge.PointB = cast.Point;
    }
  }
  return edge;
}

// ---- the fan ----

int FieldOfView::StepCount() const {
  const double product = static_cast<double>(ViewAngle) * static_cast<double>(MeshResolution);
  // Not-a-number fails this test too: no fan rather than rays in no direction.
  if (!(product > 0.0)) return 0;
  // nearbyint rounds a half to the even neighbour (the default rounding mode).
  return static_cast<int>(std::nearbyint(std::min(product, static_cast<double>(kMaxStepCount))));
}

void FieldOfView::AddEdgePoints(const ViewCastInfo& prev, const ViewCastInfo& cast, std::vector<glm::vec3>& points) {
  const bool exceeded = std::abs(prev.Distance - cast.Distance) > EdgeDistanceThreshold;
  if (prev.IsHit == cast.IsHit && !(prev.IsHit && exceeded)) return;
  const EdgeInfo edge = FindEdge(prev, cast);
  if (!IsZero(edge.PointA)) points.push_back(edge.PointA);
  if (!IsZero(edge.PointB)) points.push_back(edge.PointB);
}

void FieldOfView::DrawFieldOfView() {
  engine::Transform& view = ViewTransform();
  const glm::quat q = view.Rotation();
  const glm::quat flat(q.w, 0.0f, q.y, 0.0f);
  const float flatLength = glm::length(flat);
  if (flatLength > 1e-6f) view.SetRotation(flat / flatLength);

  m_RayCount = 0;
  std::vector<glm::vec3> points;
  const int stepCount = StepCount();
  if (stepCount > 0) {
    const float stepAngle = ViewAngle / static_cast<float>(stepCount);
    const float yaw = YawDegrees(view.Rotation());
    points.reserve(static_cast<size_t>(stepCount) + 1);
    ViewCastInfo prev;
    for (int i = 0; i <= stepCount; ++i) {
      const float angle = yaw - ViewAngle / 2.0f + stepAngle * static_cast<float>(i);
      const ViewCastInfo cast = ViewCast(angle);
      if (i > 0) AddEdgePoints(prev, cast, points);
      points.push_back(cast.Point);
      prev = cast;
    }
  }
  m_LastRayCount = m_RayCount;
  WriteMesh(points);
}

void FieldOfView::WriteMesh(const std::vector<glm::vec3>& points) {
  if (!m_ViewMesh) return;
  const engine::Transform& view = ViewTransform();
  std::vector<glm::vec3> vertices;
  std::vector<uint32_t> triangles;
  if (!points.empty()) {
    vertices.reserve(points.size() + 1);
    vertices.emplace_back(0.0f);
    for (const glm::vec3& p : points) vertices.push_back(view.InverseTransformPoint(p));
    triangles.reserve((points.size() - 1) * 3);
    for (uint32_t k = 0; k + 1 < points.size(); ++k) {
      triangles.push_back(0);
      triangles.push_back(k + 1);
      triangles.push_back(k + 2);
    }
  }
  m_ViewMesh->Clear();
  m_ViewMesh->SetVertices(vertices);
  m_ViewMesh->SetTriangles(triangles);
  m_ViewMesh->RecalculateNormals();
}

// ---- targets ----

void FieldOfView::FindVisibleTargets() {
  const glm::vec3 center = Center();
  const glm::vec3 forward = ViewTransform().Forward();
  const int obstacleMask = LayerHelper::Or(m_ObstacleLayers);
  std::vector<engine::Collider*> colliders;
  engine::PhysicsWorld::Of(GetWorld()).OverlapSphere(center, ViewRadius, LayerHelper::Or(m_TargetLayers), colliders);

  std::vector<engine::Ref<engine::GameObject>> found;
  for (engine::Collider* collider : colliders) {
    engine::GameObject& target = collider->Object();
    const glm::vec3 offset = target.GetTransform().Position() - center;
    const float distance = glm::length(offset);
    const glm::vec3 dirTo = distance > 0.0f ? offset / distance : glm::vec3(0.0f);
    if (!(AngleDegrees(forward, dirTo) < static_cast<double>(ViewAngle) / 2.0)) continue;
    engine::RaycastHit hit;
    if (engine::PhysicsWorld::Of(GetWorld()).Raycast(center, dirTo, distance, obstacleMask, hit)) continue;
    if (!Contains(found, engine::Ref<engine::GameObject>(&target))) found.emplace_back(&target);
  }

  // Lost targets first, in list order, then the new ones in the order they were found. The
  // lists are settled before each event so a subscriber reading VisibleTargets sees them whole.
  std::vector<engine::Ref<engine::GameObject>> lost;
  for (const auto& seen : VisibleTargets)
    if (!Contains(found, seen) && !Contains(lost, seen)) lost.push_back(seen);
  for (const auto& gone : lost) {
    std::erase(VisibleTargets, gone);
    engine::GameObject* obj = gone.Get();
    if (obj && TargetExit.HasSubscribers()) TargetExit.Invoke(obj);
  }
  const std::vector<engine::Ref<engine::GameObject>> before = VisibleTargets;
  for (const auto& target : found) {
    if (Contains(before, target)) continue;
    VisibleTargets.push_back(target);
    engine::GameObject* obj = target.Get();
    if (obj && TargetEnter.HasSubscribers()) TargetEnter.Invoke(obj);
  }
}

engine::Routine FieldOfView::FindTargetsWithDelay(float delay) {
  for (;;) {
    if (delay > 0.0f) {
      co_await engine::Seconds{delay};
    } else {
      co_await engine::NextFrame{};
    }
    FindVisibleTargets();
  }
}

// ---- lifecycle ----

void FieldOfView::OnStart() {
  m_ViewMesh = std::make_shared<engine::Mesh>("View Mesh");
  if (engine::MeshFilter* filter = ViewMeshFilter.Get()) filter->SharedMesh = m_ViewMesh;
  StartRoutine(FindTargetsWithDelay(kSearchDelaySeconds));
}

void FieldOfView::OnEnable() {
  // Disabling stops the component's routines: a sensor switched back on shows its fan again and
  // resumes its searches. (The first enable comes before OnStart, which starts them.)
  if (!IsStarted()) return;
  if (engine::MeshFilter* filter = ViewMeshFilter.Get()) filter->Object().SetActive(true);
  StartRoutine(FindTargetsWithDelay(kSearchDelaySeconds));
}

void FieldOfView::OnLateUpdate() { DrawFieldOfView(); }

void FieldOfView::OnDisable() {
  // When a parent is being deactivated the fan is already on its way out; leaving its own flag
  // alone lets the engine's walk notify it as usual.
  engine::MeshFilter* filter = ViewMeshFilter.Get();
  if (filter && filter->Object().ActiveInHierarchy()) filter->Object().SetActive(false);
}

// ---- registration ----

namespace {

std::string CheckLayers(const char* field, const std::vector<Layer>& layers) {
  for (size_t i = 0; i < layers.size(); ++i) {
    const int layer = static_cast<int>(layers[i]);
    if (layer < 0 || layer >= engine::kLayerCount)
      return std::string(field) + "[" + std::to_string(i) + "]: layer " + std::to_string(layer) +
             " is not a layer (0 to 31)";
  }
  return "";
}

}  // namespace

PP_COMPONENT_TYPE(FieldOfView) {
  t.Field("ViewRadius", &FieldOfView::ViewRadius);
  t.Field("ViewAngle", &FieldOfView::ViewAngle, {.hasRange = true, .min = 0.0f, .max = 360.0f});
  t.Field("MeshResolution", &FieldOfView::MeshResolution);
  t.Field("EdgeResolveIterations", &FieldOfView::EdgeResolveIterations);
  t.Field("EdgeDistanceThreshold", &FieldOfView::EdgeDistanceThreshold);
  t.Field("ViewMeshFilter", &FieldOfView::ViewMeshFilter);
  t.Field("ObstacleLayers", &FieldOfView::m_ObstacleLayers);
  t.Field("TargetLayers", &FieldOfView::m_TargetLayers);
  t.Check([](const FieldOfView& f) { return CheckLayers("ObstacleLayers", f.m_ObstacleLayers); });
  t.Check([](const FieldOfView& f) { return CheckLayers("TargetLayers", f.m_TargetLayers); });
  t.Method("FindVisibleTargets", &FieldOfView::FindVisibleTargets);
  t.Method("DrawFieldOfView", &FieldOfView::DrawFieldOfView);
}

}  // namespace Varnox
