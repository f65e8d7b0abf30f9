/*
 * Builds levels from their files and lists what would keep them from being played through.
 * RunLevelCheck prints what CheckLevels gathers; CheckLevels reads the level count and passes each
 * level to CheckLevel, which parses the file, instantiates it in a World of its own and hands the
 * objects to LevelCheck. No frame is run: the checks read the freshly built objects, and rides are
 * simulated from a plain layout copied out of them. FilePaths leads from an object back to its
 * place in the JSON, so a problem can name the spot to edit. Problems are collected, and only a
 * level that can't be read, parsed or built ends its own check early.
 */
#include "game/level_checker.h"

#include <fmt/format.h>

#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "game/game_manager.h"
#include "game/game_setup.h"
#include "game/level.h"
#include "game/level_info.h"
#include "game/level_reach.h"
#include "gameplay/ground_check.h"
#include "gameplay/npc_controller.h"
#include "gameplay/npc_manager.h"
#include "gameplay/throw_reach.h"
#include "shared/game_layers.h"
#include "shared/tags.h"

namespace {

using nlohmann::json;

struct Aabb {
  glm::vec3 min{0.0f}, max{0.0f};
};

// World-space bounds of a box collider, read as axis-aligned: rotation doesn't enter into it. The
// abs keeps min below max under a negative scale: size 2 at scale -3 gives a half extent of 3, not
// -3.
Aabb BoxOf(const engine::BoxCollider& box) {
  const engine::Transform& t = box.GetTransform();
  const glm::vec3 c = t.Position() + box.Center;
  const glm::vec3 half = 0.5f * glm::abs(box.Size * t.LossyScale());
  return {c - half, c + half};
}

template <typename T>
std::vector<T*> All(const engine::GameObject& root) {
  std::vector<T*> out;
  root.GetComponentsInChildren<T>(out, true);
  return out;
}

// Depth first, an object before its children, and the starting object itself is tested too.
void CollectTagged(engine::GameObject& obj, std::string_view tag, std::vector<engine::GameObject*>& out) {
  if (obj.CompareTag(tag)) out.push_back(&obj);
  for (engine::Transform* child : obj.GetTransform().Children()) CollectTagged(child->Object(), tag, out);
}

std::vector<engine::GameObject*> Tagged(engine::GameObject& root, std::string_view tag) {
  std::vector<engine::GameObject*> out;
  CollectTagged(root, tag, out);
  return out;
}

// Where each object of the built level comes from in the level's file: the JSON pointer of its
// node. Children are matched by name, so a template that adds objects of its own leaves them out.
class FilePaths {
 public:
  // Keeps the addresses of nodes inside doc and of the built objects, so both must outlive this
  // map and stay unchanged while it is used.
  FilePaths(const json& doc, const engine::GameObject& root) { Map(doc, "", root); }

  [[nodiscard]] std::string Of(const engine::GameObject& obj) const {
    // Climbs to the nearest ancestor that has a node in the file. An object that came out of a
    // template thus reports the instance that brought it in. The root is mapped to the empty
    // pointer, which is shown as "/".
    for (const engine::GameObject* o = &obj; o; o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->Object() : nullptr)
      if (const auto it = m_Pointer.find(o); it != m_Pointer.end()) return it->second.empty() ? "/" : it->second;
    return "/";
  }

  // The pointer of a field as the file writes it (on the object's own component or in an override
  // of a template instance); the object's pointer when the value comes from a template.
  [[nodiscard]] std::string OfField(const engine::GameObject& obj, std::string_view component, std::string_view field) const {
    const auto it = m_Node.find(&obj);
    if (it == m_Node.end()) return Of(obj);
    const json& node = *it->second;
    const std::string at = m_Pointer.at(&obj);
    for (const char* list : {"components", "overrides"}) {
      const auto l = node.find(list);
      if (l == node.end() || !l->is_array()) continue;
      for (size_t k = 0; k < l->size(); ++k) {
        const json& c = (*l)[k];
        // A component entry names its class in "type", an override in "component". Only overrides
        // with an empty or absent "path" count, since a filled one is aimed at some other object
        // than this one.
        const bool named = c.is_object() && ((c.contains("type") && c["type"] == component) ||
                                             (c.contains("component") && c["component"] == component && c.value("path", "") == ""));
        if (!named || !c.contains("fields") || !c["fields"].is_object()) continue;
        // For a wallet under the fourth child this gives, for example,
        // /children/3/components/0/fields/m_TotalMoney.
        if (c["fields"].contains(std::string(field))) return fmt::format("{}/{}/{}/fields/{}", at, list, k, field);
        // The component is written here but the field is not, so its "fields" object is the
        // closest place to name. An override without the field is passed over instead, because a
        // later override may still hold it.
        if (std::string_view(list) == "components") return fmt::format("{}/{}/{}/fields", at, list, k);
      }
    }
    return at.empty() ? "/" : at;
  }

 private:
  void Map(const json& node, const std::string& at, const engine::GameObject& obj) {
    m_Pointer[&obj] = at;
    m_Node[&obj] = &node;
    const auto kids = node.find("children");
    if (kids == node.end() || !kids->is_array()) return;
    // Objects already paired with a node. Two siblings both named "Npc" are matched in order, the
    // second node taking the second object; without this set both nodes would land on the first.
    std::unordered_set<const engine::GameObject*> used;
    for (size_t i = 0; i < kids->size(); ++i) {
      const json& child = (*kids)[i];
      // A node without a string name can't be matched, so its object gets no entry and Of falls
      // back to the parent's pointer.
      if (!child.is_object() || !child.contains("name") || !child["name"].is_string()) continue;
      const std::string name = child["name"];
      for (engine::Transform* t : obj.GetTransform().Children())
        if (t->Object().Name() == name && used.insert(&t->Object()).second) {
          Map(child, fmt::format("{}/children/{}", at, i), t->Object());
          break;
        }
    }
  }

  std::unordered_map<const engine::GameObject*, std::string> m_Pointer;
  std::unordered_map<const engine::GameObject*, const json*> m_Node;
};

// A loader message "<file>: <json path>: <problem>" as a problem of that file.
LevelProblem FromMessage(const std::string& file, std::string message) {
  // With file "a.json", the message "a.json: /children/2: bad layer" loses its first 8 characters
  // here and is then split at the next ": " into the path /children/2 and the text "bad layer". A
  // message that doesn't start with a slash, or has no such separator, is kept whole under "/".
  if (message.rfind(file + ": ", 0) == 0) message.erase(0, file.size() + 2);
  if (!message.empty() && message[0] == '/') {
    const auto colon = message.find(": ");
    if (colon != std::string::npos) return {file, message.substr(0, colon), message.substr(colon + 2)};
  }
  return {file, "/", message};
}

// The checks of one built level, sharing what they find through the members. The object is meant
// for a single Run, which moves the result out.
class LevelCheck {
 public:
  LevelCheck(std::string file, const json& doc, engine::GameObject& root)
      : m_File(std::move(file)), m_Root(root), m_Paths(doc, root) {}

  // The order matters: CheckLevelComponent sets m_Start and CheckFinish sets m_FinishObject and
  // m_FinishZ, and both CheckKillVolumes and CheckReach work from these values.
  std::vector<LevelProblem> Run() {
    CheckLevelComponent();
    CheckFinish();
    CheckWallets();
    CheckKillVolumes();
    CheckReach();
    return std::move(m_Out);
  }

 private:
  void Add(std::string path, std::string what) { m_Out.push_back({m_File, std::move(path), std::move(what)}); }

  void CheckLevelComponent() {
    m_Level = m_Root.GetComponent<Level>();
    if (!m_Level) {
      Add("/", "no Level component on the root: the level has no start point and no staircase");
      return;
    }
    // Without a start object m_Start stays at the origin, and the later checks carry on from
    // there.
    if (engine::GameObject* start = m_Level->StartPoint().Get()) {
      m_Start = start->GetTransform().Position();
    } else {
      Add(m_Paths.OfField(m_Root, "Level", "StartPoint"), "no start point: StartPoint names no object");
    }
    const std::string stairs = m_Paths.OfField(m_Root, "Level", "Stairs");
    if (static_cast<int>(m_Level->Stairs.size()) != kLevelStairCount)
      Add(stairs, fmt::format("the staircase has {} stairs; it needs {} (x1.0 to x1.7, then x2.0)", m_Level->Stairs.size(),
                              kLevelStairCount));
    // The count and the references are checked separately: a list of the right length may still
    // hold paths that resolve to nothing, and each of those is reported under its own index.
    for (size_t k = 0; k < m_Level->Stairs.size(); ++k)
      if (!m_Level->Stairs[k].IsAlive()) Add(fmt::format("{}/{}", stairs, k), fmt::format("stair {} names no object", k));
  }

  void CheckFinish() {
    for (engine::GameObject* obj : Tagged(m_Root, Tags::Finish))
      if (auto* box = obj->GetComponent<engine::BoxCollider>(); box && box->IsTrigger) {
        m_FinishObject = obj;
        // With several finish triggers the line is the lowest z of them all, while m_FinishObject
        // is the last one found.
        m_FinishZ = std::min(m_FinishZ, BoxOf(*box).min.z);
      }
    if (!m_FinishObject) Add("/", "no finish line: no object tagged \"Finish\" with a trigger box collider");
    engine::GameObject* stairsStart = nullptr;
    float stairsZ = std::numeric_limits<float>::max();
    for (engine::GameObject* obj : Tagged(m_Root, Tags::StairsStart))
      if (auto* box = obj->GetComponent<engine::BoxCollider>(); box && box->IsTrigger) {
        stairsStart = obj;
        stairsZ = std::min(stairsZ, BoxOf(*box).min.z);
      }
    if (!stairsStart) {
      Add("/", "no stairs' start: no object tagged \"StairsStart\" with a trigger box collider, so the level never ends");
      return;
    }
    // A missing finish was reported above, and without it there is no distance to measure.
    if (!m_FinishObject) return;
    // It acts only once the finish has run, which waits for the landing: a rider thrown over the
    // line onto the quickest carrier must come down short of it.
    float fastest = 0.0f;
    // Starts from 0, so a level without carriers is measured by the throw alone.
    for (NPCController* npc : All<NPCController>(m_Root)) fastest = std::max(fastest, npc->m_Speed);
    const float gravity = engine::PhysicsWorld::Of(m_Root.GetWorld()).Gravity().y;
    // The longest throw, plus 1 m, plus the way the carrier walks while she is in the air. If
    // kMaxAhead were 10, the flight 1 s and the fastest carrier 5 m/s, the stairs' start would
    // have to lie at least 10 + 1 + 5 = 16 m after the line.
    const float reach = ThrowReach::kMaxAhead + 1.0f + fastest * ThrowReach::FlightSeconds(ThrowReach::kMaxAhead, gravity);
    if (stairsZ - m_FinishZ < reach)
      Add(m_Paths.Of(*stairsStart),
          fmt::format("{}: the stairs' start is {:.1f} m after the finish line; a throw over the line onto a {:.1f} m/s "
                      "carrier lands up to {:.1f} m after it, past a start that only acts once the finish has run",
                      stairsStart->Name(), stairsZ - m_FinishZ, fastest, reach));
  }

  void CheckWallets() {
    // Written as "not greater than 0" so that a NaN is reported along with zero and negative
    // amounts; "<= 0" would let it through.
    for (NPCManager* wallet : All<NPCManager>(m_Root))
      if (!(wallet->m_TotalMoney > 0.0f))
        Add(m_Paths.OfField(wallet->Object(), "NPCManager", "m_TotalMoney"),
            fmt::format("{}: the wallet holds {}; it must hold more than 0", wallet->Object().Name(), wallet->m_TotalMoney));
  }

  void CheckKillVolumes() {
    // The floor's top: the highest solid box of the ground layer, else the carriers' feet.
    std::optional<float> floor;
    // The -1e9 only stands in until the first box is found, so that the max takes that box's top
    // whatever its height.
    for (engine::BoxCollider* box : All<engine::BoxCollider>(m_Root))
      if (!box->IsTrigger && box->Object().Layer() == kLayerGround) floor = std::max(floor.value_or(-1e9f), BoxOf(*box).max.y);
    // With no ground box the lowest carrier's y is taken. If there are no carriers either, the
    // floor counts as y 0 below.
    if (!floor)
      for (NPCController* npc : All<NPCController>(m_Root)) floor = std::min(floor.value_or(1e9f), npc->GetTransform().Position().y);
    const float top = floor.value_or(0.0f) - kKillVolumeClearance;
    bool underTrack = false;
    for (engine::GameObject* obj : Tagged(m_Root, Tags::EndingTrigger)) {
      auto* box = obj->GetComponent<engine::BoxCollider>();
      if (!box || !box->IsTrigger) continue;
      const Aabb b = BoxOf(*box);
      // A volume that reaches too high is reported and then left out of the coverage test, so a
      // level whose only kill volume is too high gets both problems.
      if (b.max.y > top) {
        Add(m_Paths.Of(*obj), fmt::format("{}: the kill volume reaches up to y {:.2f}; keep its top at y {:.2f} or lower, "
                                          "below the floor and clear of the carriers' feet", obj->Name(), b.max.y, top));
        continue;
      }
      // With no finish line the volume only has to cover the start point.
      const float endZ = m_FinishObject ? m_FinishZ : m_Start.z;
      // One box has to span the whole stretch alone: two that each cover half the track don't add
      // up. Sideways it only has to contain the start point's x.
      if (b.min.z <= m_Start.z && b.max.z >= endZ && b.min.x <= m_Start.x && b.max.x >= m_Start.x) underTrack = true;
    }
    if (!underTrack)
      Add("/", "no kill volume under the whole track (an object tagged \"EndingTrigger\" with a trigger box below the "
               "floor, from the start point to the finish line): a missed jump would fall for ever");
  }

  void CheckReach() {
    // m_FinishZ would still be the largest float, which is no goal to simulate towards; the
    // missing finish is already in the list.
    if (!m_FinishObject) return;
    LevelLayout layout;
    layout.startPoint = m_Start;
    layout.finishZ = m_FinishZ;
    layout.gravity = engine::PhysicsWorld::Of(m_Root.GetWorld()).Gravity().y;
    // SimulateRides knows only positions in a layout and answers by index. walkers, pits and
    // pickups here must therefore be filled in step with the layout's lists, or problems would
    // name the wrong objects.
    const auto walkers = All<NPCController>(m_Root);
    for (NPCController* npc : walkers)
      layout.walkers.push_back({npc->GetTransform().Position(), npc->GetTransform().Forward() * npc->m_Speed});
    std::vector<GroundCheck*> pits;
    // A GroundCheck without a box collider has no extent to walk into and is left out of both
    // lists.
    for (GroundCheck* g : All<GroundCheck>(m_Root))
      if (auto* box = g->Object().GetComponent<engine::BoxCollider>()) {
        const Aabb b = BoxOf(*box);
        layout.pits.push_back({b.min, b.max});
        pits.push_back(g);
      }
    std::vector<engine::GameObject*> pickups;
    for (engine::GameObject* obj : Tagged(m_Root, Tags::Collectible))
      if (auto* s = obj->GetComponent<engine::SphereCollider>()) {
        layout.pickups.push_back({obj->GetTransform().Position() + s->Center, s->Radius});
        pickups.push_back(obj);
      }
    const LevelReach reach = SimulateRides(layout);
    for (size_t k = 0; k < walkers.size(); ++k) {
      // A landing time below kNever means she can get onto this carrier, so there is nothing to
      // report.
      if (reach.landing[k] < LevelReach::kNever) continue;
      const glm::vec3 p = layout.walkers[k].start;
      std::string why;
      // A negative index means that no pit takes him; otherwise the message adds which one does
      // and when, as that is often what to move.
      if (reach.fallPit[k] >= 0)
        why = fmt::format(" before {} takes him, {:.1f} s into the level", pits[static_cast<size_t>(reach.fallPit[k])]->Object().Name(),
                          reach.fallAt[k]);
      Add(m_Paths.Of(walkers[k]->Object()),
          fmt::format("{} (x {:.1f}, z {:.1f}, {:.1f} m/s): never within reach of a throw ({:.1f} to {:.1f} m ahead, {:.1f} m "
                      "aside) from the start or from a carrier she can reach{}",
                      walkers[k]->Object().Name(), p.x, p.z, walkers[k]->m_Speed, ThrowReach::kMinAhead,
                      ThrowReach::kMaxAhead, ThrowReach::kMaxSide, why));
    }
    if (!reach.finishReached) {
      // A negative index stands for no carrier reached at all. Otherwise the name shows where the
      // chain of rides breaks off.
      const std::string last = reach.lastLanded >= 0
                                   ? fmt::format(" (the furthest carrier she can reach is {})",
                                                 walkers[static_cast<size_t>(reach.lastLanded)]->Object().Name())
                                   : std::string(" (she can reach no carrier)");
      Add(m_Paths.Of(*m_FinishObject), fmt::format("the finish line at z {:.1f} is out of reach: no ride gets there{}", m_FinishZ, last));
    }
    for (size_t i = 0; i < pickups.size(); ++i)
      if (!reach.pickupMet[i]) {
        const glm::vec3 c = layout.pickups[i].center;
        Add(m_Paths.Of(*pickups[i]), fmt::format("{} (x {:.1f}, z {:.1f}): no carrier ever walks through it", pickups[i]->Name(), c.x, c.z));
      }
    for (size_t i = 0; i < pits.size(); ++i)
      if (!reach.pitMet[i]) {
        const auto& b = layout.pits[i];
        Add(m_Paths.Of(pits[i]->Object()), fmt::format("{} (x {:.1f} to {:.1f}, z {:.1f} to {:.1f}): no carrier ever walks into it",
                                                       pits[i]->Object().Name(), b.min.x, b.max.x, b.min.z, b.max.z));
      }
  }

  std::string m_File;
  engine::GameObject& m_Root;
  FilePaths m_Paths;
  Level* m_Level = nullptr;
  glm::vec3 m_Start{0.0f};
  // Null until a finish trigger is found. Test it before using m_FinishZ, which holds the largest
  // float until then.
  engine::GameObject* m_FinishObject = nullptr;
  float m_FinishZ = std::numeric_limits<float>::max();
  std::vector<LevelProblem> m_Out;
};

}  // namespace

std::vector<LevelProblem> CheckLevel(engine::Services& services, engine::ResourceStore& store, const std::string& path) {
  const std::string file = store.Resolve(path).string();
  std::string error;
  const auto text = store.ReadText(path, &error);
  if (!text) return {{file, "/", "cannot be read: " + error}};
  // Opened before parsing and read after Instantiate, so errors logged while the objects are built
  // become problems as well.
  engine::LogCapture log;
  const auto level = engine::ObjectTemplate::Parse(*text, file, *services.types, &store, error);
  if (!level) return {FromMessage(file, error)};
  if (level->IsScene()) return {{file, "/", "a scene, not an object template: it cannot be a level"}};
  engine::World world(services);
  // Must come before Instantiate, so that whatever the level loads through this World is looked up
  // under the same root as the level itself.
  world.Resources().SetRoot(store.Root());
  // The checks ask this World's PhysicsWorld for its gravity, so the subsystems have to be in
  // place.
  InstallGameSubsystems(world);
  engine::GameObject* root = level->Instantiate(world);
  std::vector<LevelProblem> out;
  for (const std::string& line : log.Errors()) out.push_back(FromMessage(file, line));
  // A failed build yields at least one problem even when nothing was logged; otherwise the level
  // would pass as faultless.
  if (!root) {
    if (out.empty()) out.push_back({file, "/", "the level could not be built"});
    return out;
  }
  // Parsed a second time as plain JSON because FilePaths needs the nodes themselves. The last
  // argument turns exceptions off. doc is a local of its own since the LevelCheck below keeps
  // pointers into it.
  const json doc = json::parse(*text, nullptr, false);
  for (LevelProblem& p : LevelCheck(file, doc, *root).Run()) out.push_back(std::move(p));
  return out;
}

std::vector<LevelProblem> CheckLevels(engine::Services& services, const std::filesystem::path& root, int* levelsChecked) {
  engine::ResourceStore store(*services.types);
  store.SetRoot(root);
  // Set before anything can fail, so an early return leaves the caller with 0 and not an old
  // value.
  if (levelsChecked) *levelsChecked = 0;
  std::optional<LevelInfo> info;
  std::vector<LevelProblem> out;
  {
    // The inner block ends this capture before the levels are checked, each of which opens its
    // own.
    engine::LogCapture log;
    info = LevelInfo::Load(store, "LevelInfo");
    if (!info) {
      const std::string file = store.Resolve("LevelInfo").string();
      for (const std::string& line : log.Errors()) out.push_back(FromMessage(file, line));
      return out;
    }
  }
  // Levels are numbered from 1. A broken one only adds its problems and the loop goes on, so a
  // single run covers the whole set.
  for (int n = 1; n <= info->LevelCount; ++n) {
    for (LevelProblem& p : CheckLevel(services, store, GameManager::LevelPath(n))) out.push_back(std::move(p));
    if (levelsChecked) *levelsChecked = n;
  }
  return out;
}

// Prints one line per problem and a closing total to standard output. The result, 0 for no
// problems and 1 otherwise, fits a process exit code.
int RunLevelCheck(engine::Services& services, const std::filesystem::path& assetsRoot) {
  int checked = 0;
  const auto problems = CheckLevels(services, assetsRoot, &checked);
  for (const LevelProblem& p : problems) std::printf("%s\n", p.Text().c_str());
  if (problems.empty()) {
    std::printf("check-levels: %d levels under %s: no problems\n", checked, assetsRoot.string().c_str());
    return 0;
  }
  std::printf("check-levels: %d levels under %s: %zu problems\n", checked, assetsRoot.string().c_str(), problems.size());
  return 1;
}
