/*
 * Builds one inactive cue object from a ring and two crossed bars and reuses it for each flash.
 * Show places it at the marker, resets it and starts a tween that feeds Apply a progress from 0 to
 * 1, and Hide deactivates it at the end. The cue has no parent, so it stays put when the marker
 * moves, and OnDestroy has to destroy it explicitly.
 */
#include "gameplay/no_target_cue.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "engine/graphics/mesh_renderer.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/services/audio.h"
#include "engine/tween/tween_engine.h"

namespace {

engine::MeshRenderer* AddPart(engine::World& world, engine::Transform& parent, const char* mesh, glm::vec3 scale, float yawDegrees,
                              const glm::vec4& color) {
  engine::GameObject* o = world.CreateObject(mesh, &parent);
  o->GetTransform().SetLocalScale(scale);
  o->GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f)));
  auto* r = o->AddComponent<engine::MeshRenderer>();
  r->Mesh = mesh;
  r->Material = "unlit";
  r->Overlay = true;  // over the money figure and the carriers, like the aim itself
  r->Color = color;
  return r;
}

}  // namespace

void NoTargetCue::OnStart() { Build(); }

void NoTargetCue::OnDestroy() {
  if (engine::GameObject* cue = m_Cue.Get()) GetWorld().Destroy(cue);
}

void NoTargetCue::Build() {
  engine::World& world = GetWorld();
  engine::GameObject* cue = world.CreateObject("NoTargetCue");
  engine::Transform& t = cue->GetTransform();
  m_Parts[0] = AddPart(world, t, "ring", glm::vec3(1.0f), 0.0f, Color);
  // Two equal flat bars, turned 45 degrees either way about the vertical axis, make the cross.
  m_Parts[1] = AddPart(world, t, "box", {0.75f, 0.02f, 0.12f}, 45.0f, Color);
  m_Parts[2] = AddPart(world, t, "box", {0.75f, 0.02f, 0.12f}, -45.0f, Color);
  cue->SetActive(false);
  m_Cue = cue;
}

void NoTargetCue::Show() {
  engine::World& world = GetWorld();
  engine::GameObject* cue = m_Cue.Get();
  if (!cue || cue->IsDestroyed()) {
    Build();  // its level went (the cue lives in the scene it was made in)
    cue = m_Cue.Get();
  }
  // Must come before the restart: an earlier tween left running would keep writing its own
  // progress and hide the new flash partway through.
  world.Tweens().Kill(cue);
  const engine::Transform* ring = GetTransform().Find("Ring");
  const engine::Transform& at = ring ? *ring : GetTransform();
  engine::Transform& t = cue->GetTransform();
  t.SetPosition(at.Position());
  // The parentless cue needs the ring's world scale; its local scale would miss any scaling of the
  // marker.
  m_Size = ring ? ring->LossyScale().x : 1.0f;
  // The tween's getter reads this value, so a leftover 1 from the last flash would leave it
  // nothing to animate.
  m_Progress = 0.0f;
  // Size and colour are reset before activation, or the cue could appear in the shrunken,
  // transparent state the last flash ended in.
  Apply(0.0f);
  cue->SetActive(true);
  world.Services().audio->PlaySound(engine::Sounds::Click, 0.5f);
  // One tween drives the whole cue: it shrinks to 60 % and fades out, then goes. Its closures
  // hold a weak reference only, small enough for std::function's own buffer.
  const engine::Ref<NoTargetCue> self = this;
  world.Tweens()
      .To([self] { return self ? self->m_Progress : 1.0f; },
          [self](float k) {
            if (NoTargetCue* c = self.Get()) c->Apply(k);
          },
          1.0f, Seconds, {.ease = engine::Ease::Linear, .unscaled = true, .target = cue})
      .OnComplete([self] {
        if (NoTargetCue* c = self.Get()) c->Hide();
      });
}

void NoTargetCue::Apply(float k) {
  m_Progress = k;
  engine::GameObject* cue = m_Cue.Get();
  if (!cue) return;
  cue->GetTransform().SetLocalScale(glm::vec3(m_Size * (1.0f - 0.4f * k)));
  for (const auto& part : m_Parts)
    if (engine::MeshRenderer* r = part.Get()) r->Color = glm::vec4(glm::vec3(Color), Color.a * (1.0f - k * k));
}

void NoTargetCue::Hide() {
  if (engine::GameObject* cue = m_Cue.Get()) cue->SetActive(false);
}

PP_COMPONENT_TYPE(NoTargetCue) {
  t.Field("Color", &NoTargetCue::Color);
  t.Field("Seconds", &NoTargetCue::Seconds);
  t.Check([](const NoTargetCue& c) -> std::string {
    // The lower bound is exclusive, so a flash cannot be given zero length.
    if (!(c.Seconds > 0.0f && c.Seconds <= 5.0f)) return "Seconds: expected real seconds above 0, at most 5";
    return "";
  });
}
