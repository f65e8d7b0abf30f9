// Spares of a template made while a level loads: they wait without running anything, and a
// taken one is what Instantiate would have made under the same parent.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/world.h"
#include "engine/serial/object_template.h"
#include "engine/serial/template_pool.h"
#include "engine/serial/type_registry.h"
#include "test_world.h"

namespace {

// Counts its callbacks and notes, inside OnCreate, whether the parent was already attached, so a
// test can tell a create under the final parent from one followed by a move.
class Ticker : public engine::Component {
 public:
  float Rate = 1.0f;
  int creates = 0, updates = 0;
  bool createdUnderParent = false;
  void OnCreate() override {
    ++creates;
    // The parent is tested for null first, since a root has none. For the Ticker on Face the
    // parent is Bill, so this stays false there.
    createdUnderParent = GetTransform().Parent() && GetTransform().Parent()->Object().Name() == "Stack";
  }
  void OnUpdate() override { ++updates; }
};
PP_COMPONENT_TYPE(Ticker) { t.Field("Rate", &Ticker::Rate); }

// Builds the template from text with the type registry of `w`, so the test adds Ticker to that
// world before calling this. Only the root's Ticker is given a Rate.
std::shared_ptr<engine::ObjectTemplate> Bill(engine::World& w) {
  std::string error;
  auto tpl = engine::ObjectTemplate::Parse(
      R"({"name": "Bill", "position": [0, 0.5, 0], "scale": [2, 1, 1], "components": [{"type": "Ticker", "fields": {"Rate": 3}}],
          "children": [{"name": "Face", "position": [0, 0, 0.1], "components": [{"type": "Ticker"}]}]})",
      "Bill.json", w.Types(), nullptr, error);
  EXPECT_TRUE(tpl) << error;
  return tpl;
}

TEST(TemplatePool, SparesWaitUnbornAndATakenOneIsAFreshInstance) {
  testutil::TestWorld w;
  w.Types().Add<Ticker>("Ticker");
  auto* stack = w.CreateObject("Stack");
  stack->GetTransform().SetPosition({5, 0, 0});
  engine::TemplatePool pool;
  pool.Fill(w, Bill(w), 3, &stack->GetTransform());
  EXPECT_EQ(pool.Spares(), 3);
  EXPECT_EQ(w.Find("Bill"), nullptr) << "spares are not in the scene's active objects";
  // All three spares are waiting during this step; an update reaching them would show in the count
  // read after Take.
  w.Step(0.016f);

  engine::GameObject* b = pool.Take(w, &stack->GetTransform());
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(pool.Spares(), 2);
  auto* ticker = b->GetComponent<Ticker>();
  EXPECT_EQ(ticker->creates, 1);
  EXPECT_TRUE(ticker->createdUnderParent) << "created where it is put, as Instantiate does";
  EXPECT_EQ(ticker->updates, 0) << "nothing ran while it waited";
  EXPECT_EQ(ticker->Rate, 3.0f);
  EXPECT_EQ(b->GetTransform().LocalPosition(), glm::vec3(0, 0.5f, 0));
  // The parent's (5, 0, 0) plus the template's local (0, 0.5, 0).
  EXPECT_EQ(b->GetTransform().Position(), glm::vec3(5, 0.5f, 0));
  EXPECT_EQ(b->GetTransform().LocalScale(), glm::vec3(2, 1, 1));
  ASSERT_NE(b->GetTransform().Find("Face"), nullptr);
  EXPECT_EQ(b->GetTransform().Find("Face")->Object().GetComponent<Ticker>()->creates, 1);
  w.Step(0.016f);
  EXPECT_EQ(ticker->updates, 1) << "it starts with the next frame and runs like any object";

  // Emptied, the pool builds on demand; refilled, it tops up to the count.
  pool.Take(w, &stack->GetTransform());
  pool.Take(w, &stack->GetTransform());
  EXPECT_EQ(pool.Spares(), 0);
  // All three spares are gone, so this fourth object has to be built during the call.
  EXPECT_NE(pool.Take(w, &stack->GetTransform()), nullptr);
  pool.Fill(w, pool.Template(), 2);
  EXPECT_EQ(pool.Spares(), 2);
  // Three taken spares and the one built on demand make four; the two new spares are not counted
  // as children of the stack.
  EXPECT_EQ(stack->GetTransform().ChildCount(), 4);
}

}  // namespace
