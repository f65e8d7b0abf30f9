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

void NoTargetCue::Show() {
  engine::World& world = GetWorld();
  const engine::Transform* ring = GetTransform().Find("Ring");
  const engine::Transform& at = ring ? *ring : GetTransform();
  engine::GameObject* cue = world.CreateObject("NoTargetCue");
  engine::Transform& t = cue->GetTransform();
  t.SetPosition(at.Position());
  const float size = ring ? ring->LossyScale().x : 1.0f;
  t.SetLocalScale(glm::vec3(size));
  std::vector<engine::MeshRenderer*> parts = {
      AddPart(world, t, "ring", glm::vec3(1.0f), 0.0f, Color),
      AddPart(world, t, "box", {0.75f, 0.02f, 0.12f}, 45.0f, Color),
      AddPart(world, t, "box", {0.75f, 0.02f, 0.12f}, -45.0f, Color),
  };
  GetWorld().Services().audio->PlaySound(engine::Sounds::Click, 0.5f);
  // One tween drives the whole cue: it shrinks to 60 % and fades out, then goes.
  engine::Ref<engine::GameObject> ref = cue;
  auto progress = std::make_shared<float>(0.0f);
  const glm::vec4 color = Color;
  world.Tweens()
      .To([progress] { return *progress; },
          [ref, parts, progress, size, color](float k) {
            *progress = k;
            engine::GameObject* o = ref.Get();
            if (!o) return;
            o->GetTransform().SetLocalScale(glm::vec3(size * (1.0f - 0.4f * k)));
            for (engine::MeshRenderer* r : parts) r->Color.a = color.a * (1.0f - k * k);
          },
          1.0f, Seconds, {.ease = engine::Ease::Linear, .unscaled = true, .target = cue})
      .OnComplete([ref] {
        if (engine::GameObject* o = ref.Get()) o->GetWorld().Destroy(o);
      });
}

PP_COMPONENT_TYPE(NoTargetCue) {
  t.Field("Color", &NoTargetCue::Color);
  t.Field("Seconds", &NoTargetCue::Seconds);
  t.Check([](const NoTargetCue& c) -> std::string {
    if (!(c.Seconds > 0.0f && c.Seconds <= 5.0f)) return "Seconds: expected real seconds above 0, at most 5";
    return "";
  });
}
