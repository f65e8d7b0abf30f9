// The carrier's body shows his wallet through the game's "money" material.
#include <gtest/gtest.h>

#include "test_world.h"
#include "engine/serial/material.h"
#include "engine/serial/resource_store.h"
#include "test_paths.h"

namespace {

TEST(MoneyMaterial, IsAFillDrivenByTheWallet) {
  engine::ResourceStore store(testutil::AllTypes());
  store.SetRoot(testutil::AssetsDir());
  const auto money = store.LoadMaterial("money");
  ASSERT_TRUE(money);
  EXPECT_EQ(money->shader, engine::ShadingModel::Fill);
  ASSERT_FALSE(money->floats.empty());
  const engine::MaterialFloat& wallet = money->floats[0];
  EXPECT_EQ(wallet.name, "_Money");
  // A full wallet (-1.2) puts the line above the top, an empty one (1.0) at the bottom.
  EXPECT_GT(wallet.defaultValue * wallet.scale + wallet.offset, 0.5f);
  EXPECT_FLOAT_EQ(1.0f * wallet.scale + wallet.offset, -0.5f);
}

}  // namespace
