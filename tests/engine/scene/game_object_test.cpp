#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "test_world.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"

namespace {

class Tagged : public engine::Component {
 public:
  int value = 0;
};
class Other : public engine::Component {};
class Special : public Tagged {};

bool Near(glm::vec3 a, glm::vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

// The values of the World's Tagged components (subclasses included), in the order it finds them.
std::vector<int> TaggedValues(engine::World& w) {
  std::vector<Tagged*> found;
  w.FindObjectsOfType<Tagged>(found);
  std::vector<int> v;
  for (Tagged* t : found) v.push_back(t->value);
  return v;
}

TEST(Handles, ReadNullOnceTheObjectIsSwept) {
  testutil::TestWorld w;
  auto* obj = w.CreateObject("x");
  auto* c = obj->AddComponent<Tagged>();
  engine::Ref<engine::GameObject> ro = obj;
  engine::Ref<Tagged> rc = c;
  w.Destroy(obj);
  EXPECT_TRUE(ro.IsAlive()) << "still exists until the end of the frame";
  EXPECT_EQ(w.Find("x"), nullptr) << "but queries skip marked objects";
  w.Step(0.016f);
  EXPECT_FALSE(ro.IsAlive());
  EXPECT_FALSE(rc.IsAlive());
  // A new object in the same slot does not revive old handles.
  auto* again = w.CreateObject("y");
  EXPECT_FALSE(ro.IsAlive());
  EXPECT_TRUE(engine::Ref<engine::GameObject>(again).IsAlive());
}

TEST(Transform, SetParentKeepsWorldOrLocal) {
  testutil::TestWorld w;
  auto* p = w.CreateObject("p");
  p->GetTransform().SetLocalPosition({10, 0, 0});
  p->GetTransform().SetLocalEulerAngles({0, 90, 0});
  p->GetTransform().SetLocalScale({2, 2, 2});
  auto* c = w.CreateObject("c");
  c->GetTransform().SetLocalPosition({1, 2, 3});

  c->GetTransform().SetParent(&p->GetTransform(), true);
  EXPECT_TRUE(Near(c->GetTransform().Position(), {1, 2, 3}));
  EXPECT_TRUE(Near(c->GetTransform().LossyScale(), {1, 1, 1}));

  auto* d = w.CreateObject("d");
  d->GetTransform().SetLocalPosition({1, 0, 0});
  d->GetTransform().SetParent(&p->GetTransform(), false);
  EXPECT_TRUE(Near(d->GetTransform().LocalPosition(), {1, 0, 0}));
  // 90 degrees about y turns local +x into world -z; scale 2 doubles the offset.
  EXPECT_TRUE(Near(d->GetTransform().Position(), {10, 0, -2}));

  p->GetTransform().SetLocalPosition({0, 5, 0});
  EXPECT_TRUE(Near(d->GetTransform().Position(), {0, 5, -2})) << "children follow their parent";
  EXPECT_EQ(p->GetTransform().ChildCount(), 2);
  EXPECT_EQ(&p->GetTransform().GetChild(1)->Object(), d);
  EXPECT_EQ(p->GetTransform().GetChild(2), nullptr);
  EXPECT_EQ(p->GetTransform().Find("d"), &d->GetTransform());
}

TEST(Transform, SetForwardPointsPlusZ) {
  testutil::TestWorld w;
  auto* o = w.CreateObject("o");
  o->GetTransform().SetForward({1, 0, 0});
  EXPECT_TRUE(Near(o->GetTransform().Forward(), {1, 0, 0}));
  o->GetTransform().SetForward({0, 0, -1});
  EXPECT_TRUE(Near(o->GetTransform().Forward(), {0, 0, -1}));
}

TEST(GameObject, FindsComponentsOnObjectAndChildren) {
  testutil::TestWorld w;
  auto* root = w.CreateObject("root");
  auto* a = w.CreateObject("a", &root->GetTransform());
  auto* b = w.CreateObject("b", &a->GetTransform());
  auto* hidden = w.CreateObject("hidden", &root->GetTransform());
  b->AddComponent<Tagged>()->value = 2;
  hidden->AddComponent<Tagged>()->value = 3;
  hidden->SetActive(false);
  root->AddComponent<Other>();
  EXPECT_EQ(root->GetComponent<Tagged>(), nullptr);
  ASSERT_NE(root->GetComponentInChildren<Tagged>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Tagged>()->value, 2);
  std::vector<Tagged*> all;
  root->GetComponentsInChildren<Tagged>(all);
  EXPECT_EQ(all.size(), 1u);
  all.clear();
  root->GetComponentsInChildren<Tagged>(all, true);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_NE(b->GetComponentInParent<Other>(), nullptr);
}

TEST(GameObject, DestroyAllChildrenAndPersistentObjectsAcrossSceneLoads) {
  testutil::TestWorld w;
  w.RegisterScene("One", [](engine::World& world) { world.CreateObject("fromOne"); });
  w.RegisterScene("Two", [](engine::World& world) { world.CreateObject("fromTwo"); });
  ASSERT_TRUE(w.LoadSceneNow("One"));
  auto* keeper = w.CreateObject("keeper");
  w.DontDestroyOnLoad(keeper);
  w.CreateObject("kid1", &keeper->GetTransform());
  w.CreateObject("kid2", &keeper->GetTransform());
  w.LoadScene("Two");
  EXPECT_NE(w.Find("fromOne"), nullptr) << "a requested load waits for the end of the frame";
  w.Step(0.016f);
  EXPECT_EQ(w.Find("fromOne"), nullptr);
  EXPECT_NE(w.Find("fromTwo"), nullptr);
  EXPECT_NE(w.Find("keeper"), nullptr);
  EXPECT_EQ(w.ActiveSceneName(), "Two");
  keeper->DestroyAllChildren();
  w.Step(0.016f);
  EXPECT_EQ(keeper->GetTransform().ChildCount(), 0);
  EXPECT_FALSE(w.LoadSceneNow("Missing"));
}

// An object that joins a dying one after it was marked (moved under it, or made under it or
// under one of its children) dies with it, in the same sweep, and its parent is never left behind.
TEST(GameObject, ObjectJoiningADyingParentDiesWithIt) {
  for (int way = 0; way < 3; ++way) {
    testutil::TestWorld w;
    auto* p = w.CreateObject("p");
    auto* kid = w.CreateObject("kid", &p->GetTransform());
    w.Destroy(p);
    engine::GameObject* late = nullptr;
    if (way == 0) {
      late = w.CreateObject("late");
      late->GetTransform().SetParent(&p->GetTransform(), false);
    } else {
      late = w.CreateObject("late", way == 1 ? &p->GetTransform() : &kid->GetTransform());
    }
    auto* lateChild = w.CreateObject("lateChild", &late->GetTransform());
    engine::Ref<engine::GameObject> r = late, rc = lateChild;
    w.Step(0.016f);
    EXPECT_FALSE(r.IsAlive()) << "way " << way;
    EXPECT_FALSE(rc.IsAlive()) << "way " << way;
    EXPECT_EQ(w.ObjectCount(), 0u) << "way " << way;
  }
}

// Destroyed from inside the sweep (by a dying component's OnDestroy), a component of a live
// object still gets its OnDisable and OnDestroy, its handle reads null, and the frame goes on
// without it while its object keeps the rest.
TEST(GameObject, ComponentDestroyedByADyingOneIsSweptProperly) {
  struct Log : engine::Component {
    std::vector<std::string>* log = nullptr;
    std::string name;
    engine::Ref<engine::Component> victim;
    int updates = 0;
    void OnUpdate() override { ++updates; }
    void OnDisable() override { log->push_back(name + ".Disable"); }
    void OnDestroy() override {
      log->push_back(name + ".Destroy");
      if (engine::Component* v = victim.Get()) GetWorld().Destroy(v);
    }
  };
  std::vector<std::string> log;
  testutil::TestWorld w;
  auto* doomed = w.CreateObject("doomed");
  auto* keeper = w.CreateObject("keeper");
  auto* killer = doomed->AddComponent<Log>();
  auto* victim = keeper->AddComponent<Log>();
  auto* stays = keeper->AddComponent<Log>();
  for (auto [c, n] : {std::pair{killer, "killer"}, {victim, "victim"}, {stays, "stays"}}) {
    c->log = &log;
    c->name = n;
  }
  killer->victim = victim;
  engine::Ref<Log> victimRef = victim;
  w.Step(0.016f);
  w.Destroy(doomed);
  w.Step(0.016f);
  EXPECT_EQ(log, (std::vector<std::string>{"killer.Disable", "killer.Destroy", "victim.Disable", "victim.Destroy"}));
  EXPECT_FALSE(victimRef.IsAlive());
  ASSERT_EQ(keeper->Components().size(), 1u);
  w.Step(0.016f);
  EXPECT_EQ(stays->updates, 3);
}

// A hook of the sweep that adds a component to its own dying object (from OnDisable or OnDestroy)
// gets one that goes with the object: never created, gone from the lists and the handle table,
// and the frames after run without it.
TEST(GameObject, ComponentAddedToADyingObjectByItsHookGoesWithIt) {
  struct Late : engine::Component {
    int* created = nullptr;
    int updates = 0;
    void OnCreate() override {
      if (created) ++*created;
    }
    void OnUpdate() override { ++updates; }
  };
  struct Adder : engine::Component {
    bool inDisable = false;
    int* lateCreated = nullptr;
    engine::Ref<Late>* added = nullptr;
    void Add() {
      Late* l = Object().AddComponent<Late>();
      l->created = lateCreated;
      *added = l;
    }
    void OnDisable() override {
      if (inDisable) Add();
    }
    void OnDestroy() override {
      if (!inDisable) Add();
    }
  };
  for (const bool inDisable : {true, false}) {
    SCOPED_TRACE(inDisable ? "added in OnDisable" : "added in OnDestroy");
    testutil::TestWorld w;
    int lateCreated = 0;
    engine::Ref<Late> added;
    auto* doomed = w.CreateObject("doomed");
    auto* adder = doomed->AddComponent<Adder>();
    adder->inDisable = inDisable;
    adder->lateCreated = &lateCreated;
    adder->added = &added;
    auto* kept = w.CreateObject("keeper")->AddComponent<Late>();
    w.Step(0.016f);
    w.Destroy(doomed);
    w.Step(0.016f);
    EXPECT_EQ(lateCreated, 0);
    EXPECT_FALSE(added.IsAlive());
    std::vector<Late*> found;
    w.FindObjectsOfType<Late>(found);
    EXPECT_EQ(found, (std::vector<Late*>{kept}));
    w.Step(0.016f);
    EXPECT_EQ(kept->updates, 3);
  }
}

// What a hook of the sweep puts under its own dying object (an object made there, a live one moved
// there) dies with it, in the next round; a dying child whose hook destroys its live parent leaves
// it first. The frames after run on what is left.
TEST(GameObject, ObjectPutUnderADyingObjectByItsHookDiesWithIt) {
  struct Hook : engine::Component {
    std::function<void(Hook&)> onDestroy;
    void OnDestroy() override {
      if (onDestroy) onDestroy(*this);
    }
  };
  testutil::TestWorld w;
  auto* doomed = w.CreateObject("doomed");
  auto* moved = w.CreateObject("moved");
  auto* parent = w.CreateObject("parent");
  auto* lone = w.CreateObject("lone", &parent->GetTransform());
  auto* keeper = w.CreateObject("keeper");
  engine::Ref<engine::GameObject> made;
  doomed->AddComponent<Hook>()->onDestroy = [&](Hook& h) {
    made = h.GetWorld().CreateObject("made", &h.GetTransform());
    moved->GetTransform().SetParent(&h.GetTransform(), false);
  };
  lone->AddComponent<Hook>()->onDestroy = [&](Hook& h) { h.GetWorld().Destroy(parent); };
  const engine::Ref<engine::GameObject> refs[] = {doomed, moved, parent, lone};
  w.Step(0.016f);
  w.Destroy(doomed);
  w.Destroy(lone);
  w.Step(0.016f);
  for (const auto& r : refs) EXPECT_FALSE(r.IsAlive()) << "an object outlived its sweep";
  EXPECT_FALSE(made.IsAlive());
  EXPECT_EQ(w.ObjectCount(), 1u);
  EXPECT_EQ(keeper->GetTransform().ChildCount(), 0);
  w.Step(0.016f);
}

// What a sweep frees goes back to the handle table components first, then objects, each in
// creation order, whatever mix it frees (a parent with its child, a child of a live parent, a
// lone component of a live object between them); the table hands the slots out again last in,
// first out. Particle seeds come from these slots, so the order is part of a replay.
TEST(World, SweptSlotsComeBackInOneOrder) {
  testutil::TestWorld w;
  auto* a = w.CreateObject("a");
  auto* c = w.CreateObject("c", &a->GetTransform());
  auto* live = w.CreateObject("live");
  auto* d = w.CreateObject("d", &live->GetTransform());
  auto* b = w.CreateObject("b");
  auto* a1 = a->AddComponent<Tagged>();
  auto* a2 = a->AddComponent<Other>();
  auto* c1 = c->AddComponent<Tagged>();
  auto* l1 = live->AddComponent<Tagged>();
  auto* l2 = live->AddComponent<Other>();
  auto* d1 = d->AddComponent<Other>();
  auto* b1 = b->AddComponent<Tagged>();
  w.Step(0.016f);
  std::vector<uint32_t> released;
  for (engine::HandleId id : {a1->Handle(), a2->Handle(), c1->Handle(), l1->Handle(), d1->Handle(), b1->Handle(),
                              a->Handle(), c->Handle(), d->Handle(), b->Handle()})
    released.push_back(id.index);
  engine::Ref<Other> kept = l2;
  w.Destroy(b);
  w.Destroy(l1);
  w.Destroy(d);
  w.Destroy(a);
  w.Step(0.016f);
  EXPECT_TRUE(kept.IsAlive());
  ASSERT_EQ(live->Components().size(), 1u);
  EXPECT_EQ(live->GetTransform().ChildCount(), 0);
  std::vector<uint32_t> handedOut;
  for (size_t i = 0; i < released.size(); ++i) handedOut.push_back(w.CreateObject("new")->Handle().index);
  EXPECT_EQ(handedOut, std::vector<uint32_t>(released.rbegin(), released.rend()));
}

// The answer is kept between questions: every change that alters it must show at once.
TEST(World, FindObjectsOfTypeSeesEveryChangeToTheScene) {
  testutil::TestWorld w;
  auto* a = w.CreateObject("a");
  auto* b = w.CreateObject("b");
  auto* parent = w.CreateObject("parent");
  a->AddComponent<Tagged>()->value = 1;
  b->AddComponent<Tagged>()->value = 2;
  EXPECT_EQ(TaggedValues(w), (std::vector<int>{1, 2}));
  b->SetActive(false);
  EXPECT_EQ(TaggedValues(w), (std::vector<int>{1}));
  b->SetActive(true);
  parent->SetActive(false);
  a->GetTransform().SetParent(&parent->GetTransform(), false);
  EXPECT_EQ(TaggedValues(w), (std::vector<int>{2})) << "moved under an inactive parent";
  parent->SetActive(true);
  a->AddComponent<Tagged>()->value = 3;
  EXPECT_EQ(TaggedValues(w), (std::vector<int>{1, 3, 2}));
  w.Destroy(a->GetComponent<Tagged>());
  w.Destroy(b);
  EXPECT_EQ(TaggedValues(w), (std::vector<int>{1, 3, 2})) << "marked ones stay until the sweep";
  w.Step(0.016f);
  EXPECT_EQ(TaggedValues(w), (std::vector<int>{3}));
  testutil::TestWorld other;  // another World asks the same question of its own scene
  std::vector<Tagged*> none;
  other.FindObjectsOfType<Tagged>(none);
  EXPECT_TRUE(none.empty());
}

// A class's components come from every type that is one (the class and its subclasses), merged
// in the order of a walk over the objects, and stay right as the World drops and reuses slots.
TEST(World, FindObjectsOfTypeMergesSubclassesInObjectOrderThroughManySweeps) {
  testutil::TestWorld w;
  std::vector<engine::GameObject*> objects;
  for (int i = 0; i < 200; ++i) {
    objects.push_back(w.CreateObject("o"));
    Tagged* t = i % 3 == 0 ? objects.back()->AddComponent<Special>() : objects.back()->AddComponent<Tagged>();
    t->value = i;
  }
  objects[0]->AddComponent<Tagged>()->value = 1000;  // later, on the first object: second in its list
  std::vector<int> expected{0, 1000};
  for (int i = 1; i < 200; ++i) expected.push_back(i);
  EXPECT_EQ(TaggedValues(w), expected);
  std::vector<Special*> special;
  w.FindObjectsOfType<Special>(special);
  EXPECT_EQ(special.size(), 67u);
  // Most of them go (the lists are compacted), new ones come after the survivors.
  for (int i = 0; i < 180; ++i) w.Destroy(objects[i]);
  w.Step(0.016f);
  for (int i = 0; i < 3; ++i) w.CreateObject("n")->AddComponent<Special>()->value = 500 + i;
  expected.assign({180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194, 195, 196, 197, 198, 199, 500,
                   501, 502});
  EXPECT_EQ(TaggedValues(w), expected);
  w.Destroy(objects[190]);
  w.Step(0.016f);
  expected.erase(expected.begin() + 10);
  EXPECT_EQ(TaggedValues(w), expected);
}

// Activity is the whole chain's: moving a subtree between active and inactive branches, at any
// depth, and switching an ancestor far above, leave every object's flag as the chain says.
TEST(GameObject, ActivityFollowsTheWholeChainThroughReparenting) {
  testutil::TestWorld w;
  auto* top = w.CreateObject("top");
  auto* mid = w.CreateObject("mid", &top->GetTransform());
  auto* low = w.CreateObject("low", &mid->GetTransform());
  auto* other = w.CreateObject("other");
  auto* leaf = w.CreateObject("leaf", &other->GetTransform());
  auto* sub = w.CreateObject("sub", &leaf->GetTransform());
  top->SetActive(false);
  EXPECT_FALSE(low->ActiveInHierarchy());
  leaf->GetTransform().SetParent(&low->GetTransform(), false);
  EXPECT_FALSE(leaf->ActiveInHierarchy()) << "moved under an inactive great-grandparent";
  EXPECT_FALSE(sub->ActiveInHierarchy());
  auto* late = w.CreateObject("late", &sub->GetTransform());
  EXPECT_FALSE(late->ActiveInHierarchy()) << "made under an inactive chain";
  top->SetActive(true);
  for (auto* o : {top, mid, low, leaf, sub, late}) EXPECT_TRUE(o->ActiveInHierarchy()) << o->Name();
  mid->SetActive(false);
  sub->SetActive(false);
  mid->SetActive(true);
  EXPECT_TRUE(leaf->ActiveInHierarchy());
  EXPECT_FALSE(sub->ActiveInHierarchy()) << "its own flag still holds it";
  EXPECT_FALSE(late->ActiveInHierarchy());
  mid->SetActive(false);
  leaf->GetTransform().SetParent(&other->GetTransform(), true);
  EXPECT_TRUE(leaf->ActiveInHierarchy()) << "moved out of the inactive branch";
  sub->SetActive(true);
  EXPECT_TRUE(late->ActiveInHierarchy());
}

// A transform cannot become its own parent or the child of anything below it; a leaf can move.
TEST(Transform, SetParentRefusesCycles) {
  testutil::TestWorld w;
  auto* a = w.CreateObject("a");
  auto* b = w.CreateObject("b", &a->GetTransform());
  auto* c = w.CreateObject("c", &b->GetTransform());
  a->GetTransform().SetParent(&a->GetTransform(), false);
  EXPECT_EQ(a->GetTransform().Parent(), nullptr);
  a->GetTransform().SetParent(&c->GetTransform(), false);
  EXPECT_EQ(a->GetTransform().Parent(), nullptr) << "below itself";
  c->GetTransform().SetParent(&c->GetTransform(), false);
  EXPECT_EQ(c->GetTransform().Parent(), &b->GetTransform()) << "a leaf is not its own parent";
  c->GetTransform().SetParent(&a->GetTransform(), false);
  EXPECT_EQ(c->GetTransform().Parent(), &a->GetTransform());
  EXPECT_EQ(a->GetTransform().ChildCount(), 2);
}

// A subsystem that overrides OnObjectSwept hears of every swept object, children included, in
// creation order, whether it is added as its own class or as a plain Subsystem.
TEST(World, SubsystemsThatListenHearOfEverySweptObject) {
  class Listener : public engine::Subsystem {
   public:
    explicit Listener(std::vector<std::string>& heard) : m_Heard(heard) {}
    void OnObjectSwept(engine::GameObject& obj) override { m_Heard.push_back(obj.Name()); }

   private:
    std::vector<std::string>& m_Heard;
  };
  std::vector<std::string> asItself, asBase;  // outlive the World, which sweeps the rest at its end
  testutil::TestWorld w;
  w.AddSubsystem(std::make_unique<Listener>(asItself));
  w.AddSubsystem(std::unique_ptr<engine::Subsystem>(std::make_unique<Listener>(asBase)));
  auto* p = w.CreateObject("p");
  w.CreateObject("kid", &p->GetTransform());
  w.CreateObject("stays");
  w.Destroy(p);
  w.Step(0.016f);
  const std::vector<std::string> expected{"p", "kid"};
  EXPECT_EQ(asItself, expected);
  EXPECT_EQ(asBase, expected);
  w.Destroy(w.Find("stays"));
  w.Step(0.016f);
  EXPECT_EQ(asItself.back(), "stays");
}

// GetSubsystem answers with the first subsystem of the class asked for, also once it has kept
// the answer: a later one of the same class does not take its place, and a class that was missing
// when asked is found once it is added.
TEST(World, GetSubsystemKeepsTheFirstOfAClass) {
  class Stage : public engine::Subsystem {};
  class Lights : public Stage {};
  class Sound : public engine::Subsystem {};
  testutil::TestWorld w;
  EXPECT_EQ(w.GetSubsystem<Lights>(), nullptr);
  Stage& first = w.AddSubsystem(std::make_unique<Stage>());
  EXPECT_EQ(w.GetSubsystem<Stage>(), &first);
  EXPECT_EQ(w.GetSubsystem<Lights>(), nullptr);
  Lights& lights = w.AddSubsystem(std::make_unique<Lights>());
  EXPECT_EQ(w.GetSubsystem<Lights>(), &lights) << "missing when first asked";
  EXPECT_EQ(w.GetSubsystem<Stage>(), &first) << "the first stays the answer";
  EXPECT_EQ(w.GetSubsystem<Sound>(), nullptr);
  Sound& sound = w.AddSubsystem(std::make_unique<Sound>());
  EXPECT_EQ(w.GetSubsystem<Sound>(), &sound);
  EXPECT_EQ(w.GetSubsystem<engine::Subsystem>(), w.GetSubsystem<Stage>()) << "first of all";
}

}  // namespace
