/*
 * Adds the engine's component classes to a type registry, each under its class name as a string,
 * and folds the answers into one flag. What a type offers by name is described apart from this
 * list, in the PP_COMPONENT_TYPE body beside the class, as for TextMesh. A new engine component
 * needs both.
 */
#include "engine/engine_types.h"

#include "engine/anim/animator.h"
#include "engine/camera/camera_brain.h"
#include "engine/camera/virtual_camera.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/particle_emitter.h"
#include "engine/graphics/text_mesh.h"
#include "engine/physics/character_joint.h"
#include "engine/physics/collider.h"
#include "engine/physics/ragdoll.h"
#include "engine/physics/rigidbody.h"
#include "engine/serial/type_registry.h"
#include "engine/services/audio_source.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/label.h"
#include "engine/ui/particle_layer.h"
#include "engine/ui/rect_transform.h"

namespace engine {

bool RegisterEngineTypes(TypeRegistry& types) {
  // Stays true until one Add fails. &= still evaluates its right-hand side after a failure, so a
  // refusal does not stop the list: with "Collider" refused, "BoxCollider" and the rest are still
  // tried.
  bool ok = true;
  // scene and graphics
  ok &= types.Add<Camera>("Camera");
  ok &= types.Add<MeshFilter>("MeshFilter");
  ok &= types.Add<MeshRenderer>("MeshRenderer");
  ok &= types.Add<ParticleEmitter>("ParticleEmitter");
  ok &= types.Add<TextMesh>("TextMesh");
  // physics
  ok &= types.Add<Rigidbody>("Rigidbody");
  ok &= types.Add<Collider>("Collider");
  ok &= types.Add<BoxCollider>("BoxCollider");
  ok &= types.Add<SphereCollider>("SphereCollider");
  ok &= types.Add<CapsuleCollider>("CapsuleCollider");
  ok &= types.Add<CharacterJoint>("CharacterJoint");
  ok &= types.Add<Ragdoll>("Ragdoll");
  // animation, cameras, sound
  ok &= types.Add<Animator>("Animator");
  ok &= types.Add<CameraBrain>("CameraBrain");
  ok &= types.Add<VirtualCamera>("VirtualCamera");
  ok &= types.Add<AudioSource>("AudioSource");
  // UI canvas
  ok &= types.Add<Canvas>("Canvas");
  ok &= types.Add<RectTransform>("RectTransform");
  ok &= types.Add<Graphic>("Graphic");
  ok &= types.Add<Image>("Image");
  ok &= types.Add<Label>("Label");
  ok &= types.Add<Button>("Button");
  ok &= types.Add<ParticleLayer>("ParticleLayer");
  return ok;
}

}  // namespace engine
