/*
 * Covers two separate helpers: the tutorial manager, which is one per world and decides from the
 * stored level whether a tutorial runs, and the recursive layer setter.
 */
#include <gtest/gtest.h>

#include "test_world.h"
#include "engine/scene/world.h"
#include "engine/services/prefs_store.h"
#include "shared/registry.h"
#include "util/extensions.h"
#include "util/tutorial_manager.h"

namespace {

TEST(TutorialManager, ActiveForLevelsOneTwoAndSixFollowingTheStoredLevel) {
  testutil::TestWorld w;
  auto& tm = Varnox::TutorialManager::Instance(w);
  EXPECT_EQ(&tm, &Varnox::TutorialManager::Instance(w)) << "one manager";
  // Levels below 1 count as active too, here -4 and 0.
  const std::pair<int, bool> cases[] = {{-4, true}, {0, true}, {1, true}, {2, true}, {3, false}, {5, false},
                                        {6, true},  {7, false}, {100, false}};
  for (auto [level, active] : cases) {
    // The manager is not told about the change, so it has to read the stored level anew on each
    // query.
    Registry::SetCurrentLevelNo(level);
    EXPECT_EQ(tm.IsTutorialActive(), active) << "level " << level;
  }
  w.RegisterScene("Other", [](engine::World&) {});
  ASSERT_TRUE(w.LoadSceneNow("Other"));
  EXPECT_EQ(&tm, &Varnox::TutorialManager::Instance(w)) << "survives scene loads";
  // A second manager made by hand gives way to the registered one.
  auto* extra = w.CreateObject("Extra")->AddComponent<Varnox::TutorialManager>();
  EXPECT_NE(extra, &Varnox::TutorialManager::Instance(w));
  // The extra manager is gone only after a step, so the lookup has to follow it.
  w.Step(0.016f);
  EXPECT_EQ(w.Find("Extra"), nullptr);
}

TEST(Extensions, SetLayerRecursivelyReachesTheWholeHierarchy) {
  testutil::TestWorld w;
  auto* root = w.CreateObject("root");
  auto* a = w.CreateObject("a", &root->GetTransform());
  auto* b = w.CreateObject("b", &a->GetTransform());
  // The chain is three deep, so stopping at direct children would leave b unchanged.
  Varnox::Extensions::SetLayerRecursively(*root, 8);
  EXPECT_EQ(root->Layer(), 8);
  EXPECT_EQ(a->Layer(), 8);
  EXPECT_EQ(b->Layer(), 8);
}

}  // namespace
