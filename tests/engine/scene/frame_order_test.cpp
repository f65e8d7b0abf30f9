// Pins the order of the frame and of the component lifecycle with a recording component.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "test_world.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"
#include "engine/tween/tween_engine.h"

namespace {

std::vector<std::string> g_Log;
std::string g_NextId;  // OnCreate runs inside AddComponent, so the id is handed over before

class Recorder : public engine::Component {
 public:
  std::string id = g_NextId;
  std::function<void(Recorder&, const char*)> onHook;

  void Rec(const char* hook) {
    g_Log.push_back(id + "." + hook);
    if (onHook) onHook(*this, hook);
  }
  void OnCreate() override { Rec("Create"); }
  void OnEnable() override { Rec("Enable"); }
  void OnStart() override { Rec("Start"); }
  void OnFixedStep() override { Rec("Fixed"); }
  void OnUpdate() override { Rec("Update"); }
  void OnLateUpdate() override { Rec("Late"); }
  void OnDisable() override { Rec("Disable"); }
  void OnDestroy() override { Rec("Destroy"); }
  void OnApplicationPause(bool paused) override { Rec(paused ? "Pause" : "Resume"); }
  void Ping() { Rec("Ping"); }
  engine::Routine Wait() {
    co_await engine::NextFrame{};
    Rec("Routine");
  }
};

PP_COMPONENT_TYPE(Recorder) { t.Method("Ping", &Recorder::Ping); }

Recorder* Make(engine::World& w, const std::string& id) {
  g_NextId = id;
  return w.CreateObject(id)->AddComponent<Recorder>();
}

TEST(FrameOrder, OneFramePhasesInOrder) {
  testutil::TestWorld w;
  w.Types().Add<Recorder>("Recorder");
  g_Log.clear();
  w.GetTime().fixedDeltaTime = 1.0f / 60.0f;
  Recorder* a = Make(w, "a");
  a->Invoke("Ping", 0.0f);
  a->StartRoutine(a->Wait());
  float value = 0.0f;
  w.Tweens().To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 10.0f).OnUpdate([] { g_Log.push_back("tween"); });
  std::vector<engine::FramePhase> phases;
  w.phaseObserver = [&](engine::FramePhase p) { phases.push_back(p); };
  w.Step(1.0f / 60.0f);
  // The routine was started before frame 1, so frame 1 is its "next frame".
  EXPECT_EQ(g_Log, (std::vector<std::string>{"a.Create", "a.Enable", "a.Start", "a.Fixed", "a.Update", "a.Ping", "a.Routine", "tween", "a.Late"}));
  using P = engine::FramePhase;
  EXPECT_EQ(phases, (std::vector<P>{P::Input, P::Start, P::FixedStep, P::Update, P::Invocations, P::Routines, P::Animate,
                                    P::Tweens, P::LateUpdate, P::EndOfFrame}));
  g_Log.clear();
  a->StartRoutine(a->Wait());
  w.Step(1.0f / 60.0f);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"a.Fixed", "a.Update", "a.Routine", "tween", "a.Late"}));
  g_Log.clear();
  w.Destroy(&a->Object());
  EXPECT_TRUE(g_Log.empty()) << "destruction waits for the end of the frame";
  w.Step(1.0f / 60.0f);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"a.Fixed", "a.Update", "tween", "a.Late", "a.Disable", "a.Destroy"}));
}

// Objects made or destroyed inside each phase: made ones start next frame (or in the same start
// pass), destroyed ones keep running until the end of the frame.
TEST(FrameOrder, CreateAndDestroyDuringEachPhase) {
  struct Case {
    const char* hook;
    std::vector<std::string> frame1;
    std::vector<std::string> frame2;
  };
  const std::vector<Case> cases = {
      // Enabled during the start pass, the victim starts in it too and runs the whole frame.
      {"Start", {"a.Start", "n.Create", "n.Enable", "n.Start", "a.Fixed", "v.Fixed", "n.Fixed", "a.Update", "v.Update", "n.Update",
                 "a.Late", "v.Late", "n.Late", "v.Disable", "v.Destroy"},
       {"a.Fixed", "n.Fixed", "a.Update", "n.Update", "a.Late", "n.Late"}},
      {"Fixed", {"a.Start", "a.Fixed", "n.Create", "n.Enable", "a.Update", "a.Late", "v.Disable", "v.Destroy"},
       {"n.Start", "a.Fixed", "n.Fixed", "a.Update", "n.Update", "a.Late", "n.Late"}},
      {"Update", {"a.Start", "a.Fixed", "a.Update", "n.Create", "n.Enable", "a.Late", "v.Disable", "v.Destroy"},
       {"n.Start", "a.Fixed", "n.Fixed", "a.Update", "n.Update", "a.Late", "n.Late"}},
      {"Late", {"a.Start", "a.Fixed", "a.Update", "a.Late", "n.Create", "n.Enable", "v.Disable", "v.Destroy"},
       {"n.Start", "a.Fixed", "n.Fixed", "a.Update", "n.Update", "a.Late", "n.Late"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hook);
    testutil::TestWorld w;
    w.Types().Add<Recorder>("Recorder");
    w.GetTime().fixedDeltaTime = 1.0f / 60.0f;
    Recorder* a = Make(w, "a");
    Recorder* victim = Make(w, "v");
    victim->SetEnabled(false);  // stays quiet apart from its destruction
    engine::Ref<Recorder> victimRef = victim;
    bool done = false;
    const std::string hook = c.hook;
    a->onHook = [&](Recorder& self, const char* h) {
      if (done || hook != h) return;
      done = true;
      Make(self.GetWorld(), "n");
      victimRef->SetEnabled(true);  // enabled, so it sees OnDisable when it goes
      self.GetWorld().Destroy(&victimRef->Object());
    };
    g_Log.clear();
    w.Step(1.0f / 60.0f);
    std::erase_if(g_Log, [](const std::string& s) { return s == "a.Create" || s == "a.Enable" || s.rfind("v.Enable", 0) == 0 || s.rfind("v.Create", 0) == 0 || s.rfind("v.Start", 0) == 0; });
    EXPECT_EQ(g_Log, c.frame1);
    EXPECT_FALSE(victimRef.IsAlive());
    g_Log.clear();
    w.Step(1.0f / 60.0f);
    EXPECT_EQ(g_Log, c.frame2);
  }
}

// Components enabled in any order start in creation order in the next start pass, and one
// destroyed while waiting never starts.
TEST(FrameOrder, WaitingComponentsStartInCreationOrderAndTheDestroyedOnesNot) {
  testutil::TestWorld w;
  w.Types().Add<Recorder>("Recorder");
  Recorder* a = Make(w, "a");
  std::vector<engine::Ref<Recorder>> rest;
  for (const char* id : {"b", "c", "d", "e"}) {
    rest.emplace_back(Make(w, id));
    rest.back()->SetEnabled(false);
  }
  w.Step(1.0f / 60.0f);
  a->onHook = [&](Recorder& self, const char* h) {
    if (std::string(h) != "Update") return;
    self.onHook = nullptr;
    for (const int i : {3, 1, 2, 0}) rest[static_cast<size_t>(i)]->SetEnabled(true);
    self.GetWorld().Destroy(&rest[1]->Object());
  };
  w.Step(1.0f / 60.0f);
  g_Log.clear();
  w.Step(1.0f / 60.0f);
  std::erase_if(g_Log, [](const std::string& s) { return s.find(".Start") == std::string::npos; });
  EXPECT_EQ(g_Log, (std::vector<std::string>{"b.Start", "d.Start", "e.Start"}));
}

TEST(FrameOrder, InactiveObjectDefersCreateUntilActivated) {
  testutil::TestWorld w;
  w.Types().Add<Recorder>("Recorder");
  g_Log.clear();
  auto* parent = w.CreateObject("p");
  parent->SetActive(false);
  auto* child = w.CreateObject("c", &parent->GetTransform());
  g_NextId = "c";
  child->AddComponent<Recorder>();
  w.Step(0.02f);
  EXPECT_TRUE(g_Log.empty());
  parent->SetActive(true);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"c.Create", "c.Enable"}));
  g_Log.clear();
  parent->SetActive(false);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"c.Disable"}));
}

// The platform's pause notification reaches the components that run: created, enabled, on an
// active object; started or not.
TEST(FrameOrder, ApplicationPauseReachesRunningComponentsAtOnce) {
  testutil::TestWorld w;
  Recorder* a = Make(w, "a");
  Recorder* off = Make(w, "off");
  off->SetEnabled(false);
  Make(w, "hidden")->Object().SetActive(false);
  Recorder* fresh = nullptr;
  a->onHook = [&](Recorder&, const char* hook) {
    if (std::string(hook) == "Pause" && !fresh) fresh = Make(w, "fresh");  // joins from the next one
  };
  w.Step(1.0f / 60.0f);
  g_Log.clear();
  w.ApplicationPause(true);
  w.ApplicationPause(false);
  EXPECT_EQ(g_Log, (std::vector<std::string>{"a.Pause", "fresh.Create", "fresh.Enable", "a.Resume", "fresh.Resume"}));
}

// Many components at once (a level's worth) keep the creation order of the few: enabled in a
// scrambled order, they start in creation order, and objects marked in a scrambled order are
// destroyed in creation order. The cases: a few; many with close serials (every one, every
// second); many spread out among components and objects left alone; many nearly in order, as a
// level's build queues them (each one scrambled only among its 8 neighbours).
TEST(FrameOrder, ManyComponentsStartAndGoInCreationOrder) {
  struct Case {
    int made;
    int every;  // every `every`-th one made is enabled, then destroyed
    size_t window = 0;  // scrambled within runs of this many (0: all at once)
  };
  for (const Case c : {Case{6, 1}, Case{900, 1}, Case{900, 2}, Case{3000, 10}, Case{900, 1, 8}, Case{3000, 3, 8}}) {
    SCOPED_TRACE(testing::Message() << c.made << " made, every " << c.every << ", window " << c.window);
    testutil::TestWorld w;
    w.Types().Add<Recorder>("Recorder");
    std::vector<engine::Ref<Recorder>> all;
    for (int i = 0; i < c.made; ++i) {
      all.emplace_back(Make(w, std::to_string(i)));
      all.back()->SetEnabled(false);
    }
    w.Step(1.0f / 60.0f);
    std::vector<int> chosen;
    for (int i = 0; i < c.made; i += c.every) chosen.push_back(i);
    std::vector<int> scrambled = chosen;
    std::mt19937 random(static_cast<unsigned>(c.made + c.every));
    const size_t window = c.window ? c.window : scrambled.size();
    for (size_t at = 0; at < scrambled.size(); at += window)
      std::shuffle(scrambled.begin() + static_cast<std::ptrdiff_t>(at),
                   scrambled.begin() + static_cast<std::ptrdiff_t>(std::min(scrambled.size(), at + window)), random);
    const auto expect = [&](const char* hook) {
      std::vector<std::string> want;
      for (const int i : chosen) want.push_back(std::to_string(i) + "." + hook);
      std::vector<std::string> got = g_Log;
      std::erase_if(got, [&](const std::string& s) { return !s.ends_with(std::string(".") + hook); });
      EXPECT_EQ(got, want);
    };
    for (const int i : scrambled) all[static_cast<size_t>(i)]->SetEnabled(true);
    g_Log.clear();
    w.Step(1.0f / 60.0f);
    expect("Start");
    for (const int i : scrambled) w.Destroy(&all[static_cast<size_t>(i)]->Object());
    g_Log.clear();
    w.Step(1.0f / 60.0f);
    expect("Destroy");
  }
}

// A component whose type has no OnStart and no frame hook has nothing to wait for: it counts as
// started as soon as it could start (created, enabled, on an active object), while one with an
// OnStart waits for the start pass. Disabled or on an inactive object, it waits until it can.
TEST(FrameOrder, ComponentsWithoutStartOrHooksCountAsStartedOnceTheyCouldStart) {
  class Plain : public engine::Component {};
  testutil::TestWorld w;
  w.Types().Add<Recorder>("Recorder");
  auto* obj = w.CreateObject("obj");
  Plain* plain = obj->AddComponent<Plain>();
  g_NextId = "r";
  Recorder* recorder = obj->AddComponent<Recorder>();
  EXPECT_TRUE(plain->IsStarted());
  EXPECT_FALSE(recorder->IsStarted());
  w.Step(1.0f / 60.0f);
  EXPECT_TRUE(recorder->IsStarted());

  auto* hidden = w.CreateObject("hidden");
  hidden->SetActive(false);
  Plain* inside = hidden->AddComponent<Plain>();
  Plain* off = hidden->AddComponent<Plain>();
  off->SetEnabled(false);
  w.Step(1.0f / 60.0f);
  EXPECT_FALSE(inside->IsStarted());
  hidden->SetActive(true);
  EXPECT_TRUE(inside->IsStarted()) << "created when its object became active";
  EXPECT_FALSE(off->IsStarted()) << "disabled";
  off->SetEnabled(true);
  EXPECT_TRUE(off->IsStarted());
}

}  // namespace
