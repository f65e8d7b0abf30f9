/*
 * Turns the frame's list of virtual cameras into one pose and writes it to the Camera on the
 * brain's object. UpdateBrain picks a winner with ChooseLive, passes a change of winner to
 * Activate, mixes the two shots while a blend runs and ends in WriteOutput. The pose last written
 * stays in m_Output, so an interrupted blend can start again from it. The registration at the end
 * lets the blend settings be read from JSON.
 */
#include "engine/camera/camera_brain.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/camera/camera_system.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/log.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"

namespace engine {

void CameraBrain::OnEnable() { CameraSystem::Ensure(GetWorld()).Add(this); }

void CameraBrain::OnDisable() {
  if (CameraSystem* s = GetWorld().GetSubsystem<CameraSystem>()) s->Remove(this);
}

VirtualCamera* CameraBrain::ChooseLive(const std::vector<VirtualCamera*>& cameras) {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* c : cameras) {
    // Serials settle ties whatever the list order: with priority 10 twice and serials 3 and 5, the
    // camera with 5 wins.
    if (!best || c->Priority > best->Priority ||
        (c->Priority == best->Priority && c->ActivationSerial() > best->ActivationSerial()))
      best = c;
  }
  return best;
}

VirtualCamera* CameraBrain::ActiveVirtualCamera() const { return m_Live.Get(); }

float CameraBrain::BlendWeight() const {
  if (!m_Blending) return 1.0f;
  // The division is sound because Activate sets m_Blending only for a blend that is not a cut, so
  // Time is above 0. At 0.5 s of 2 s, t is 0.25 and the weight 0.15625.
  return EaseInOutWeight(m_BlendElapsed / m_Blend.Time);
}

void CameraBrain::Activate(VirtualCamera* incoming) {
  VirtualCamera* outgoing = m_Live.Get();
  const CameraBlendDefinition blend = DefaultBlend;
  // Until a pose has been written there is nothing to blend from, hence the cut.
  if (!m_HasOutput || blend.IsCut()) {
    m_Blending = false;
  } else {
    // Mid-blend, or the outgoing shot is gone: start from what is on screen now.
    const bool fromScreen = m_Blending || !outgoing;
    // A null m_From freezes the start: UpdateBrain then has no camera from which to refresh
    // m_FromPose.
    m_From = fromScreen ? nullptr : outgoing;
    m_FromPose = fromScreen ? m_Output : outgoing->Pose();
    m_Blend = blend;
    m_BlendElapsed = 0.0f;
    m_Blending = true;
  }
  // Set before the callback, so a subscriber that asks for ActiveVirtualCamera gets the incoming
  // one.
  m_Live = incoming;
  if (CameraActivated.HasSubscribers()) CameraActivated.Invoke(incoming, outgoing);
}

void CameraBrain::UpdateBrain(const std::vector<VirtualCamera*>& cameras, float gameDt, float realDt) {
  VirtualCamera* live = ChooseLive(cameras);
  if (!live) {
    // m_HasOutput stays true, so a camera that appears later can blend from the last written pose.
    m_Live.Reset();
    m_Blending = false;
    return;
  }
  if (live != m_Live.Get()) {
    // The frame of the change adds no time, so a new blend shows its starting pose first.
    Activate(live);
  } else if (m_Blending) {
    const float dt = BlendInGameTime ? gameDt : realDt;
    if (dt > 0.0f && std::isfinite(dt)) m_BlendElapsed += dt;
  }
  CameraPose pose = live->Pose();
  if (m_Blending) {
    // Once the outgoing camera is disabled or gone, its last pose stays as the start.
    if (const VirtualCamera* from = m_From.Get(); from && from->IsActiveAndEnabled()) m_FromPose = from->Pose();
    if (m_BlendElapsed >= m_Blend.Time) {
      m_Blending = false;
      m_From.Reset();
    } else {
      pose = CameraPose::Lerp(m_FromPose, pose, EaseInOutWeight(m_BlendElapsed / m_Blend.Time));
    }
  }
  WriteOutput(pose);
}

void CameraBrain::WriteOutput(const CameraPose& pose) {
  // Stored before the Camera lookup, so blends keep their starting pose even with no Camera to
  // drive.
  m_Output = pose;
  m_HasOutput = true;
  Camera* cam = Object().GetComponent<Camera>();
  if (!cam) {
    if (!m_ReportedNoCamera) Log::Errorf("CameraBrain on \"{}\": the object has no Camera to drive", Object().Name());
    m_ReportedNoCamera = true;
    return;
  }
  Transform& t = GetTransform();
  t.SetPosition(pose.position);
  t.SetRotation(pose.rotation);
  cam->FieldOfView = pose.fieldOfView;
}

namespace {

// "DefaultBlend": {"Style": 0 | 1 | "Cut" | "EaseInOut", "Time": seconds}
std::string ReadBlend(const nlohmann::json& j, CameraBlendDefinition& out) {
  if (!j.is_object()) return "expected an object {\"Style\", \"Time\"}";
  // Keys are read into a copy: an error leaves `out` untouched, and an absent key keeps its
  // present value.
  CameraBlendDefinition b = out;
  for (const auto& [key, value] : j.items()) {
    if (key == "Style") {
      if (value.is_string()) {
        const std::string s = value.get<std::string>();
        if (s != "Cut" && s != "EaseInOut") return "Style: expected \"Cut\" or \"EaseInOut\", found \"" + s + "\"";
        b.Style = s == "Cut" ? CameraBlendStyle::Cut : CameraBlendStyle::EaseInOut;
        continue;
      }
      int v = 0;
      if (auto err = serial::Read(value, v); !err.empty()) return "Style: " + err;
      if (v != 0 && v != 1) return "Style: expected 0 (cut) or 1 (ease in-out), found " + std::to_string(v);
      b.Style = static_cast<CameraBlendStyle>(v);
    } else if (key == "Time") {
      if (auto err = serial::Read(value, b.Time); !err.empty()) return "Time: " + err;
      // The negated test also rejects NaN. Zero passes and acts as a cut.
      if (!(b.Time >= 0.0f) || !std::isfinite(b.Time)) return "Time: expected seconds >= 0";
    } else {
      return "unknown key \"" + key + "\" (expected Style, Time)";
    }
  }
  out = b;
  return "";
}

}  // namespace

PP_COMPONENT_TYPE(CameraBrain) {
  t.Field("BlendInGameTime", &CameraBrain::BlendInGameTime);
  FieldInfo blend;
  blend.name = "DefaultBlend";
  blend.set = [](Component& c, const nlohmann::json& j, RefContext&) {
    return ReadBlend(j, static_cast<CameraBrain&>(c).DefaultBlend);
  };
  t.CustomField(std::move(blend));
}

}  // namespace engine
