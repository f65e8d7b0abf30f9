// Registration by list: a name belongs to one type, a type has one name, and a definition next to
// the class gives the registered fields and methods.
#include <gtest/gtest.h>

#include "test_world.h"
#include "engine/core/log.h"
#include "engine/scene/world.h"
#include "engine/serial/type_registry.h"

namespace {

class Drum : public engine::Component {
 public:
  float Tempo = 1.0f;
  int beats = 0;
  void Beat() { ++beats; }
};
// Exactly one method is defined here, which lets a test detect a definition applied twice by
// counting methods.
PP_COMPONENT_TYPE(Drum) {
  t.Field("Tempo", &Drum::Tempo);
  t.Method("Beat", &Drum::Beat);
}

// An empty component with an empty definition, used as the type that is left unlisted or that
// competes for a taken name.
class Bell : public engine::Component {};
PP_COMPONENT_TYPE(Bell) {}

TEST(TypeRegistry, AddGivesTheDefinitionsFieldsMethodsAndFactory) {
  engine::TypeRegistry types;
  ASSERT_TRUE(types.Add<Drum>("Drum"));
  const engine::TypeInfo* drum = types.Find("Drum");
  ASSERT_NE(drum, nullptr);
  EXPECT_NE(drum->FindField("Tempo"), nullptr);
  EXPECT_NE(drum->FindMethod("Beat"), nullptr);
  ASSERT_TRUE(drum->factory);
  // The cast looks at the dynamic type, so a factory making some other component would give null.
  // The made object is a temporary that lives to the end of this statement.
  EXPECT_NE(dynamic_cast<Drum*>(drum->factory().get()), nullptr);
  EXPECT_EQ(types.Find("Bell"), nullptr) << "an unlisted type is not found by name";
}

TEST(TypeRegistry, RefusesASecondTypeOfTheSameNameAndASecondNameOfTheSameType) {
  struct Case {
    const char* what;
    // The second Add of each case, run after Drum is registered as "Drum". The lambdas capture
    // nothing, so they convert to plain function pointers.
    bool (*second)(engine::TypeRegistry&);
    bool accepted;
  };
  const Case cases[] = {
      {"another type under a taken name", [](engine::TypeRegistry& t) { return t.Add<Bell>("Drum"); }, false},
      {"the same type under another name", [](engine::TypeRegistry& t) { return t.Add<Drum>("Snare"); }, false},
      {"the same type under its own name again", [](engine::TypeRegistry& t) { return t.Add<Drum>("Drum"); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::TypeRegistry types;
    ASSERT_TRUE(types.Add<Drum>("Drum"));
    // Opened after the first Add, so it holds only what the second one logs.
    engine::LogCapture cap;
    EXPECT_EQ(c.second(types), c.accepted);
    // A refusal must log exactly one error, while repeating the same pair is accepted silently.
    EXPECT_EQ(cap.Errors().size(), c.accepted ? 0u : 1u);
    // What was registered first stays as it was.
    const engine::TypeInfo* drum = types.Find("Drum");
    ASSERT_NE(drum, nullptr);
    EXPECT_EQ(drum->type, std::type_index(typeid(Drum)));
    EXPECT_EQ(drum->methods.size(), 1u) << "a repeated Add does not define the type twice";
    EXPECT_EQ(types.Find("Snare"), nullptr);
  }
}

TEST(TypeRegistry, AComponentAddedBeforeItsTypeIsRegisteredGetsTheRegisteredMethods) {
  testutil::TestWorld w;
  // The component exists before the registry knows its type, so CallMethod has to work with a
  // registration that came later.
  Drum* drum = w.CreateObject("drum")->AddComponent<Drum>();
  w.Types().Add<Drum>("Drum");
  EXPECT_TRUE(drum->CallMethod("Beat"));
  EXPECT_EQ(drum->beats, 1);
}

}  // namespace
