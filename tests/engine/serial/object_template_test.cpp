/*
 * Writes small JSON templates into a temporary asset folder, loads them through a World's resource
 * store, instantiates them and checks the resulting objects, fields, references and hook order.
 * Failures come at two stages: LoadTemplate gives null for malformed content, unknown names and
 * exceeded limits, while Instantiate gives null for references and overrides whose target is not
 * in the built tree. Walker receives the fields under test, and Recorder logs creation order in a
 * static list that outlives each World. Before loading, a test writes its files, registers the
 * component types its JSON names and points the store at the folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "test_world.h"
#include "engine/core/log.h"
#include "engine/serial/object_template.h"
#include "engine/serial/resource_store.h"
#include "engine/serial/type_registry.h"

namespace {

// JSON gives the enum as a number, so the order here matters: Rider's "Pace": 2 must come out as
// Run.
enum class Gait { Walk, Trot, Run };

// Has a field for each kind of value the templates fill in: numbers, an enum, a bool, a string, a
// vector, lists, and references to an object or to a component.
class Walker : public engine::Component {
 public:
  // The defaults differ from what the Carrier template sets, so a field that was skipped shows up
  // as a wrong value.
  float Speed = 1.0f;
  Gait Pace = Gait::Walk;
  int Lane = 0;
  bool Loud = false;
  std::string Label;
  glm::vec3 Offset{0.0f};
  std::vector<float> Steps;
  engine::Ref<engine::GameObject> Target;
  // In JSON this is the path of an object, like Target, but it binds to the Walker that object
  // carries.
  engine::Ref<Walker> Buddy;
  std::vector<engine::Ref<engine::GameObject>> Marks;
  // Set by the hook and left out of the field list below, so a template cannot set it itself.
  bool createdWithFields = false;
  // Records whether the template's data was in place when the hook ran: a Speed other than the
  // default 1, or a bound Target, is enough.
  void OnCreate() override { createdWithFields = Speed != 1.0f || Target.IsAlive(); }
};
// The strings are the keys a template may use under "fields". A member with no line here is
// refused as an unknown field, as the misspelt "Sped" is in the error cases, so a new field needs
// its line here as well as its declaration.
PP_COMPONENT_TYPE(Walker) {
  t.Field("Speed", &Walker::Speed);
  t.Field("Lane", &Walker::Lane);
  t.Field("Loud", &Walker::Loud);
  t.Field("Label", &Walker::Label);
  t.Field("Offset", &Walker::Offset);
  t.Field("Steps", &Walker::Steps);
  t.Field("Target", &Walker::Target);
  t.Field("Buddy", &Walker::Buddy);
  t.Field("Marks", &Walker::Marks);
  t.Field("Pace", &Walker::Pace);
}

// Logs its object's name when created; by its Role it changes the tree from OnCreate: 1 turns
// its parent's child "C" off and gives "B" a new child, 2 instantiates templates/Inner under itself.
class Recorder : public engine::Component {
 public:
  // The default 0 only logs, which is what the plain Recorders in the templates do.
  int Role = 0;
  // Shared by every Recorder in every World and kept between tests, so a test clears it before it
  // instantiates anything.
  static inline std::vector<std::string> log;
  void OnCreate() override;
};
PP_COMPONENT_TYPE(Recorder) { t.Field("Role", &Recorder::Role); }

// An asset folder that lasts as long as this object. The tests declare it before their TestWorld:
// locals are destroyed in reverse order, so the World goes first and its folder after it.
class TempAssets {
 public:
  // The process id keeps test processes running side by side apart, and the counter keeps folders
  // within one process apart: process 42 makes pp_assets_42_0, then pp_assets_42_1.
  TempAssets() : root(std::filesystem::temp_directory_path() / ("pp_assets_" + std::to_string(::getpid()) + "_" + std::to_string(counter++))) {
    std::filesystem::create_directories(root);
  }
  ~TempAssets() { std::filesystem::remove_all(root); }
  // Takes a path relative to the root. The parent folders are made first because an ofstream does
  // not create them, and the unnamed stream closes at the end of its statement, so the text can be
  // read as soon as this returns.
  void Write(const std::string& rel, const std::string& text) {
    auto p = root / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  std::filesystem::path root;
  static inline int counter = 0;
};

TEST(ObjectTemplate, InstantiatesFieldsReferencesAndNestedTemplates) {
  TempAssets assets;
  assets.Write("templates/Sign.json", R"({"name":"Sign","tag":"Sign","components":[{"type":"Walker","fields":{"Speed":2}}]})");
  // The walker sits on the root, so "Body/Head" and "/Body/Head" reach the same object. "Sign" is
  // the name the nested template gives its own root, and the override's empty path means that same
  // root, whose Speed goes from 2 to 7.
  assets.Write("templates/Carrier.json", R"({
    "name": "Carrier", "tag": "Stuckable", "layer": 9, "position": [1, 2, 3],
    "components": [{"type": "Walker", "fields": {
        "Speed": 2.5, "Lane": -1, "Loud": true, "Label": "hi", "Offset": [0, 1, 0], "Steps": [1, 2],
        "Target": "Body/Head", "Buddy": "Sign", "Marks": ["Body", "/Body/Head"]}}],
    "children": [
      {"name": "Body", "children": [{"name": "Head", "position": [0, 1.5, 0]}]},
      {"template": "templates/Sign", "position": [0, 3, 0],
       "overrides": [{"path": "", "component": "Walker", "fields": {"Speed": 7}}]}
    ]})");
  testutil::TestWorld w;
  w.Types().Add<Walker>("Walker");
  w.Resources().SetRoot(assets.root);
  auto tpl = w.Resources().LoadTemplate("templates/Carrier");
  ASSERT_TRUE(tpl);
  EXPECT_EQ(w.Resources().LoadTemplate("templates/Carrier"), tpl) << "loaded once, then cached";
  // Carrier and the Sign it nests make two loads; the repeated request just above adds none.
  EXPECT_EQ(w.Resources().LoadCount(), 2u);

  auto* root = tpl->Instantiate(w);
  ASSERT_NE(root, nullptr);
  auto* walker = root->GetComponent<Walker>();
  EXPECT_EQ(root->Tag(), "Stuckable");
  EXPECT_EQ(root->Layer(), 9);
  EXPECT_EQ(walker->Speed, 2.5f);
  EXPECT_EQ(walker->Lane, -1);
  EXPECT_TRUE(walker->Loud);
  EXPECT_EQ(walker->Label, "hi");
  EXPECT_EQ(walker->Steps, (std::vector<float>{1, 2}));
  EXPECT_TRUE(walker->createdWithFields) << "OnCreate sees fields and references";
  ASSERT_TRUE(walker->Target.IsAlive());
  EXPECT_EQ(walker->Target->Name(), "Head");
  ASSERT_TRUE(walker->Buddy.IsAlive());
  EXPECT_EQ(walker->Buddy->Speed, 7.0f) << "override wins over the nested template's value";
  ASSERT_EQ(walker->Marks.size(), 2u);
  EXPECT_EQ(walker->Marks[1]->Name(), "Head");
  // The heights add up along the chain: 2 for the root, 0 for Body, which has no position, and 1.5
  // for Head.
  EXPECT_FLOAT_EQ(walker->Target->GetTransform().Position().y, 3.5f);

  auto* second = tpl->Instantiate(w);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->GetComponent<Walker>()->Target.Get(), walker->Target.Get()) << "references bind within each copy";
}

// A template reads its values once; every object it builds gets them whole, whatever was done to
// the objects built before, and each binds its references within its own copy.
TEST(ObjectTemplate, EveryInstanceGetsTheTemplatesValues) {
  TempAssets assets;
  // "Seat" and "/Seat" name the same child because the walker is on the root, "." is the walker's
  // own object, and null leaves Buddy unbound.
  assets.Write("templates/Rider.json", R"({"name": "Rider", "components": [{"type": "Walker", "fields": {
      "Pace": 2, "Label": "a label longer than any short string buffer", "Steps": [0.5, 4],
      "Marks": ["Seat", "/Seat", "."], "Buddy": null, "Target": "Seat"}}],
    "children": [{"name": "Seat"}]})");
  testutil::TestWorld w;
  w.Types().Add<Walker>("Walker");
  w.Resources().SetRoot(assets.root);
  auto tpl = w.Resources().LoadTemplate("templates/Rider");
  ASSERT_TRUE(tpl);
  // Nothing here destroys an object or steps the World, so the walker of the copy before is still
  // valid to compare with.
  Walker* previous = nullptr;
  for (int copy = 0; copy < 3; ++copy) {
    SCOPED_TRACE(copy);
    auto* root = tpl->Instantiate(w);
    ASSERT_NE(root, nullptr);
    auto* walker = root->GetComponent<Walker>();
    EXPECT_EQ(walker->Pace, Gait::Run);
    EXPECT_EQ(walker->Label, "a label longer than any short string buffer");
    EXPECT_EQ(walker->Steps, (std::vector<float>{0.5f, 4.0f}));
    EXPECT_FALSE(walker->Buddy.IsAlive());
    engine::Transform* seat = root->GetTransform().Find("Seat");
    ASSERT_NE(seat, nullptr);
    EXPECT_EQ(walker->Target.Get(), &seat->Object());
    ASSERT_EQ(walker->Marks.size(), 3u);
    EXPECT_EQ(walker->Marks[0].Get(), &seat->Object());
    EXPECT_EQ(walker->Marks[1].Get(), &seat->Object());
    EXPECT_EQ(walker->Marks[2].Get(), root);
    if (previous) {
      EXPECT_NE(walker->Target.Get(), previous->Target.Get());
    }
    // What play does to one object stays with it.
    walker->Label.clear();
    // The next copy checks for full values again, so a list or string shared with the template
    // would show up as empty there.
    walker->Steps.clear();
    walker->Marks.clear();
    walker->Pace = Gait::Walk;
    previous = walker;
  }
}

// Logs before it acts, so an object's name stands ahead of whatever its hook creates. A Role of 1
// needs a parent with children named B and C.
void Recorder::OnCreate() {
  log.push_back(Object().Name());
  // Null for a root object; it is used only under Role 1, which the template gives to a child.
  engine::Transform* parent = GetTransform().Parent();
  if (Role == 1) {
    // Runs before the walk reaches C, so neither C nor its child C1 gets into the log.
    parent->Find("C")->Object().SetActive(false);
    engine::GameObject* added = GetWorld().CreateObject("Added", parent->Find("B"));
    // Its hook has run by the time this returns, so the later walk over B's children must not
    // create it a second time.
    added->AddComponent<Recorder>();  // created at once: the object is live
  } else if (Role == 2) {
    // The inner Instantiate runs its own create hooks before it returns, so Inner and Inner1 are
    // logged before the outer walk goes on to B1. The assertion needs a function returning void;
    // on failure it leaves this hook only.
    ASSERT_NE(GetWorld().Resources().LoadTemplate("templates/Inner")->Instantiate(GetWorld(), &GetTransform()), nullptr);
  }
}

// Components are created object by object, each object before its children and each child's
// subtree before the next child's, with the children as they are once the object's own hooks have
// run: hooks that turn a later object off, give one a child or instantiate a template (which
// walks its own objects meanwhile) are seen as they happen.
TEST(ObjectTemplate, CreateHooksRunInHierarchyOrderWhileTheyChangeTheTree) {
  TempAssets assets;
  assets.Write("templates/Inner.json", R"({"name": "Inner", "components": [{"type": "Recorder"}],
    "children": [{"name": "Inner1", "components": [{"type": "Recorder"}]}]})");
  assets.Write("templates/Tree.json", R"({"name": "R", "components": [{"type": "Recorder"}], "children": [
    {"name": "A", "components": [{"type": "Recorder", "fields": {"Role": 1}}],
     "children": [{"name": "A1", "components": [{"type": "Recorder"}]}]},
    {"name": "B", "components": [{"type": "Recorder", "fields": {"Role": 2}}],
     "children": [{"name": "B1", "components": [{"type": "Recorder"}]}]},
    {"name": "C", "components": [{"type": "Recorder"}], "children": [{"name": "C1", "components": [{"type": "Recorder"}]}]},
    {"name": "D", "components": [{"type": "Recorder"}]}]})");
  testutil::TestWorld w;
  w.Types().Add<Recorder>("Recorder");
  w.Resources().SetRoot(assets.root);
  Recorder::log.clear();
  ASSERT_NE(w.Resources().LoadTemplate("templates/Tree")->Instantiate(w), nullptr);
  // R comes first. A logs itself, and its hook switches C off and makes Added, which logs at once;
  // A1 follows. B logs, and its hook builds Inner and Inner1 before B1 has its turn. Added and
  // Inner are children of B by then but are not logged again, C and C1 are passed over, and D ends
  // the walk.
  EXPECT_EQ(Recorder::log, (std::vector<std::string>{"R", "A", "Added", "A1", "B", "Inner", "Inner1", "B1", "D"}));
  // C was switched off and not destroyed; the lookup gives null because it passes over inactive
  // objects.
  engine::GameObject* c = w.Find("C");
  EXPECT_EQ(c, nullptr) << "C was turned off before its turn";
}

TEST(ObjectTemplate, LoadErrorsNameFilePathAndProblem) {
  struct Case {
    const char* text;
    const char* expected;  // fragment of the one error line
  };
  // Each text is saved as templates/Self.json, which is how the case naming templates/Self comes
  // to contain itself. 3000000000 is past the 2147483647 a 32-bit int holds, and 1e400 is past the
  // range of a double, so it fails as JSON before any key is looked at.
  const Case cases[] = {
      {R"({"name": "x", "components": [{"type": "Nope"}]})", "/components/0/type: unknown component \"Nope\""},
      {R"({"components": [{"type": "Walker", "fields": {"Sped": 1}}]})", "/components/0/fields/Sped: unknown field of Walker"},
      {R"({"components": [{"type": "Walker", "fields": {"Speed": "fast"}}]})", "/components/0/fields/Speed: expected a number, found string"},
      {R"({"components": [{"type": "Walker", "fields": {"Lane": 3000000000}}]})", "/components/0/fields/Lane: integer out of range"},
      {R"({"components": [{"type": "Walker", "fields": {"Offset": [1, 2]}}]})", "/components/0/fields/Offset: expected 3 numbers"},
      {R"({"components": [{"type": "Walker", "fields": {"Marks": ["A", 3]}}]})", "/components/0/fields/Marks: element 1: "},
      {R"({"children": [{"name": 5}]})", "/children/0/name: expected a string, found number"},
      {R"({"layer": 40})", "/layer: layer must be 0 to 31"},
      {R"({"colour": 1})", "/colour: unknown key"},
      {R"({"children": [{"template": "templates/Missing"}]})", "/children/0/template: cannot load the template"},
      {R"({"template": "templates/Self"})", "the template contains an instance of itself"},
      {R"({"template": "../../etc/passwd"})", "the path leaves the asset folder"},
      {R"({"name": "x",)", "not valid JSON"},
      {R"({"objects": [1e400]})", "not valid JSON"},  // the JSON library throws for unrepresentable numbers
      {R"({"name": "s", "objects": [], "position": 1e400})", "not valid JSON"},
      {R"([1, 2])", "/: expected an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Every case uses the same template name and a store keeps what it has loaded, so each case
    // gets its own folder and World.
    TempAssets assets;
    assets.Write("templates/Self.json", c.text);
    testutil::TestWorld w;
    w.Types().Add<Walker>("Walker");
    w.Resources().SetRoot(assets.root);
    engine::LogCapture cap;
    EXPECT_EQ(w.Resources().LoadTemplate("templates/Self"), nullptr);
    // Both flags are gathered over all captured errors: the expected fragment and the file name
    // may be found in different lines.
    bool found = false, namesFile = false;
    for (const auto& e : cap.Errors()) {
      found |= e.find(c.expected) != std::string::npos;
      namesFile |= e.find("Self.json") != std::string::npos;
    }
    // The last error is shown for help when a case fails; the check for an empty list comes first
    // because back() on one is undefined.
    EXPECT_TRUE(found && namesFile) << (cap.Errors().empty() ? "no error" : cap.Errors().back());
  }
}

// `depth` objects, each the only child of the one before.
std::string Chain(int depth) {
  // Starts with the innermost object and wraps it from the outside. That object is already one
  // level, so the loop starts at 1: Chain(3) wraps twice, and Chain(1) is a lone object.
  std::string text = "{\"name\": \"o\"}";
  for (int i = 1; i < depth; ++i) text = "{\"name\": \"o\", \"children\": [" + text + "]}";
  return text;
}

// A root whose children are `instances` instances of templates/Inner and `plain` lone objects.
std::string Row(int instances, int plain) {
  std::string text = "{\"name\": \"row\", \"children\": [";
  // The instances come first, so a plain object's index in the children list starts at instances.
  // The root counts too: Row(0, 999) builds 1,000 objects.
  for (int i = 0; i < instances + plain; ++i)
    text += std::string(i ? "," : "") + (i < instances ? "{\"template\": \"templates/Inner\"}" : "{}");
  return text + "]}";
}

// Counts and depths include the templates a template instances: small files cannot build a
// huge tree. At the limit a template loads; one past it is refused with the path and the limit.
TEST(ObjectTemplate, ObjectCountAndNestingHaveLimitsNestedTemplatesIncluded) {
  constexpr int kDepth = engine::ObjectTemplate::kMaxDepth;
  constexpr int kObjects = static_cast<int>(engine::ObjectTemplate::kMaxObjects);
  struct Case {
    const char* name;
    std::string top;        // templates/Top.json
    std::string inner;      // templates/Inner.json
    const char* expected;   // fragment of the error, or "" when Top loads
  };
  // Puts the instance at level 3, under two plain objects, so Inner may be kDepth - 2 deep: 2 + 62
  // reaches the limit of 64, and 2 + 63 goes one past it.
  const std::string nested = "{\"children\": [{\"children\": [{\"template\": \"templates/Inner\"}]}]}";
  // Inner builds 1,000 objects: the root, 99 of them and 999 more make exactly the limit.
  const Case cases[] = {
      {"deepest chain", Chain(kDepth), "{}", ""},
      {"one too deep", Chain(kDepth + 1), "{}", "/children: objects are nested more than 64 deep (the limit)"},
      {"deepest through an instance", nested, Chain(kDepth - 2), ""},
      {"too deep through an instance", nested, Chain(kDepth - 1),
       "/children/0/children/0/template: with the template \"templates/Inner\" objects are nested more than 64 deep"},
      {"most objects", Row(kObjects / 1000 - 1, 999), Row(0, 999), ""},
      {"one object too many", Row(kObjects / 1000 - 1, 1000), Row(0, 999),
       "/children/1098: the template builds more than 100000 objects (the limit), nested templates included"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempAssets assets;
    assets.Write("templates/Top.json", c.top);
    assets.Write("templates/Inner.json", c.inner);
    testutil::TestWorld w;
    // No component type is registered, since these templates hold bare objects.
    w.Resources().SetRoot(assets.root);
    engine::LogCapture cap;
    auto tpl = w.Resources().LoadTemplate("templates/Top");
    // An empty expected text marks a case at the limit: it must load, and the error checks below
    // are skipped for it.
    if (std::string(c.expected).empty()) {
      ASSERT_TRUE(tpl) << (cap.Errors().empty() ? "" : cap.Errors().back());
      EXPECT_LE(tpl->ObjectCount(), engine::ObjectTemplate::kMaxObjects);
      EXPECT_LE(tpl->Depth(), kDepth);
      continue;
    }
    EXPECT_EQ(tpl, nullptr);
    ASSERT_FALSE(cap.Errors().empty());
    // The error names the file being loaded, also where it is the nested Inner that takes the tree
    // past a limit.
    EXPECT_NE(cap.Errors().back().find("Top.json: "), std::string::npos) << cap.Errors().back();
    EXPECT_NE(cap.Errors().back().find(c.expected), std::string::npos) << cap.Errors().back();
  }
}

// A reference written in a nested template binds to what the whole tree holds once it is built:
// the objects and components its instancing node adds (a second "Arm" comes after the template's
// own, a Walker on the root), the siblings built after it, and the name the node gives its root.
TEST(ObjectTemplate, NestedTemplateReferencesSeeTheWholeTree) {
  TempAssets assets;
  // Paths start at the Arm holding the walker: ".." is the part's root and "../../Sibling" goes up
  // to Whole and down again. "/Arm" starts at the root of the template it is written in, not at
  // Whole, which has no child of that name. The last mark goes through the name the instancing
  // node gives.
  assets.Write("templates/Part.json", R"({"name": "Part", "children": [{"name": "Arm", "components": [{"type": "Walker",
      "fields": {"Buddy": "..", "Target": "../../Sibling", "Marks": ["..", "/Arm", "../Arm", "../../Renamed/Arm"]}}]}]})");
  assets.Write("templates/Whole.json", R"({"name": "Whole", "children": [
      {"template": "templates/Part", "name": "Renamed", "components": [{"type": "Walker"}], "children": [{"name": "Arm"}]},
      {"name": "Sibling"}]})");
  // Renames the root of Bad, whose reference still goes through the old name Part. Both files
  // load, because the path is looked up only once the tree is built.
  assets.Write("templates/Stale.json", R"({"name": "Stale", "children": [{"template": "templates/Bad", "name": "Renamed"}]})");
  assets.Write("templates/Bad.json", R"({"name": "Part", "children": [{"name": "Arm", "components": [{"type": "Walker",
      "fields": {"Target": "../../Part/Arm"}}]}]})");
  testutil::TestWorld w;
  w.Types().Add<Walker>("Walker");
  w.Resources().SetRoot(assets.root);
  auto whole = w.Resources().LoadTemplate("templates/Whole");
  ASSERT_TRUE(whole);
  for (int copy = 0; copy < 2; ++copy) {
    SCOPED_TRACE(copy);
    engine::GameObject* root = whole->Instantiate(w);
    ASSERT_NE(root, nullptr);
    engine::GameObject& part = root->GetTransform().GetChild(0)->Object();
    // Child 0 is the template's own Arm; the one added by the instancing node is child 1. Both
    // match the name, and the lookup takes the first.
    engine::GameObject& arm = part.GetTransform().GetChild(0)->Object();
    ASSERT_EQ(part.GetTransform().ChildCount(), 2);
    auto* walker = arm.GetComponent<Walker>();
    ASSERT_NE(walker, nullptr);
    EXPECT_EQ(walker->Buddy.Get(), part.GetComponent<Walker>()) << "a component the instancing node adds";
    EXPECT_EQ(walker->Target.Get(), &root->GetTransform().GetChild(1)->Object()) << "a sibling built later";
    ASSERT_EQ(walker->Marks.size(), 4u);
    EXPECT_EQ(walker->Marks[0].Get(), &part);
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(walker->Marks[i].Get(), &arm) << "the first Arm, mark " << i;
  }
  auto stale = w.Resources().LoadTemplate("templates/Stale");
  ASSERT_TRUE(stale);
  engine::LogCapture cap;
  // The path climbs from Arm to Stale and looks for a child called Part, but that child is now
  // called Renamed.
  EXPECT_EQ(stale->Instantiate(w), nullptr) << "the root is no longer named Part";
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("\"../../Part/Arm\" names no object"), std::string::npos) << cap.Errors()[0];
}

TEST(ObjectTemplate, DanglingReferenceRefusesTheInstanceWithoutCrashing) {
  TempAssets assets;
  assets.Write("t.json", R"({"name": "A", "components": [{"type": "Walker", "fields": {"Target": "Nowhere"}}]})");
  testutil::TestWorld w;
  w.Types().Add<Walker>("Walker");
  w.Resources().SetRoot(assets.root);
  auto tpl = w.Resources().LoadTemplate("t");
  // Loading accepts a path that leads nowhere; the refusal comes from Instantiate.
  ASSERT_TRUE(tpl);
  engine::LogCapture cap;
  EXPECT_EQ(tpl->Instantiate(w), nullptr);
  ASSERT_EQ(cap.Errors().size(), 1u);
  EXPECT_NE(cap.Errors()[0].find("the reference \"Nowhere\" names no object"), std::string::npos);
  // The refused instance had already made its object, which is marked for destruction and goes
  // with this step's sweep.
  w.Step(0.016f);
  EXPECT_EQ(w.ObjectCount(), 0u);
}

// An override whose object or component is not there refuses the instance with the file, the
// override's place, the type and the path; the objects made so far go with the next sweep.
TEST(ObjectTemplate, OverrideWithoutItsTargetRefusesTheInstance) {
  // The path is spliced into the JSON and expected back in the error; the reason only labels a
  // failing case.
  struct Case {
    const char* path;
    const char* why;
  };
  // Nowhere matches no object, while Body exists but carries no Walker. Both end in the same
  // message, "no Walker at" and the path.
  for (const Case& c : {Case{"Nowhere", "no such object"}, Case{"Body", "the object has no Walker"}}) {
    TempAssets assets;
    assets.Write("templates/Part.json", R"({"name": "Part", "components": [{"type": "Walker"}], "children": [{"name": "Body"}]})");
    // The raw string is cut in two so that the path can be put in between. The instance is child
    // 1, after Before, and its first override is valid, which is why the error has to point at
    // /children/1/overrides/1.
    assets.Write("Whole.json", std::string(R"({"name": "Whole", "children": [{"name": "Before"}, {"template": "templates/Part",
        "overrides": [{"path": "", "component": "Walker", "fields": {"Speed": 3}},
                      {"path": ")") + c.path + R"(", "component": "Walker", "fields": {"Speed": 4}}]}]})");
    testutil::TestWorld w;
    w.Types().Add<Walker>("Walker");
    w.Resources().SetRoot(assets.root);
    auto tpl = w.Resources().LoadTemplate("Whole");
    ASSERT_TRUE(tpl) << c.why;
    engine::LogCapture cap;
    EXPECT_EQ(tpl->Instantiate(w), nullptr) << c.why;
    ASSERT_EQ(cap.Errors().size(), 1u) << c.why;
    EXPECT_NE(cap.Errors()[0].find("Whole.json: /children/1/overrides/1: no Walker at \"" + std::string(c.path) + "\""),
              std::string::npos)
        << cap.Errors()[0];
    w.Step(0.016f);
    // Before and the part's objects were built ahead of the failing override, so a zero here shows
    // that they were cleaned up too.
    EXPECT_EQ(w.ObjectCount(), 0u) << c.why;
  }
}

TEST(ObjectTemplate, ScenesListRootObjects) {
  TempAssets assets;
  assets.Write("scenes/Mini.json", R"({"name": "Mini", "objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C"}]}]})");
  testutil::TestWorld w;
  w.Types().Add<Walker>("Walker");
  w.Resources().SetRoot(assets.root);
  // No builder is registered for this name, so the scene comes from scenes/Mini.json under the
  // asset root.
  ASSERT_TRUE(w.LoadSceneNow("Mini"));
  EXPECT_NE(w.Find("A"), nullptr);
  EXPECT_NE(w.Find("C"), nullptr);
  // A and B are roots; C is found by name above but does not count here, being a child of B.
  EXPECT_EQ(w.RootObjects().size(), 2u);
}

}  // namespace
