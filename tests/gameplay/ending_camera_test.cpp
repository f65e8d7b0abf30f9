// The ending as the player sees it, on the real first level played by the built-in player: from
// the finish line to the level-passed panel the camera keeps the rider, her bills and the stair
// she has lit on the screen (below the top bar) on every screen shape, never flies through the
// finish banner or lets it come between the camera and her, and shows every stair's multiplier
// label facing it, large enough to read, when the climb begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "auto_player.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/text_mesh.h"
#include "engine/scene/world.h"
#include "game/game_manager.h"
#include "game/level.h"
#include "gameplay/game_rig.h"
#include "gameplay/player_controller.h"
#include "test_paths.h"

namespace {

using gameplay::GameRig;

struct Shape {
  int width, height;
};
constexpr Shape kShapes[] = {{540, 960}, {1080, 1920}, {768, 1024}, {1080, 2520}, {900, 600}};

std::string ReadAsset(const std::string& path) {
  std::ifstream in(std::string(testutil::AssetsDir()) + "/" + path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first level with every carrier's wallet `scale` times as full.
std::string FirstLevel(float scale) {
  nlohmann::json level = nlohmann::json::parse(ReadAsset("Levels/Level001.json"));
  if (scale != 1.0f)
    for (auto& child : level["children"])
      if (child.value("template", "") == "templates/CarrierNPC")
        child["overrides"].push_back({{"path", ""}, {"component", "NPCManager"}, {"fields", {{"m_TotalMoney", 10.0f * scale}}}});
  return level.dump(1);
}

struct Box {
  glm::vec3 min, max;
};

Box WorldBox(const engine::GameObject& obj) {
  const glm::mat4& m = obj.GetTransform().LocalToWorld();
  const glm::mat3 a(m);
  const glm::vec3 half = 0.5f * glm::vec3(std::abs(a[0].x) + std::abs(a[1].x) + std::abs(a[2].x),
                                          std::abs(a[0].y) + std::abs(a[1].y) + std::abs(a[2].y),
                                          std::abs(a[0].z) + std::abs(a[1].z) + std::abs(a[2].z));
  const glm::vec3 c(m[3]);
  return {c - half, c + half};
}

// Whether the segment a-b passes through the box (slabs).
bool SegmentHits(const glm::vec3& a, const glm::vec3& b, const Box& box) {
  float t0 = 0.0f, t1 = 1.0f;
  for (int i = 0; i < 3; ++i) {
    const float d = b[i] - a[i];
    if (std::abs(d) < 1e-6f) {
      if (a[i] < box.min[i] || a[i] > box.max[i]) return false;
      continue;
    }
    float n = (box.min[i] - a[i]) / d, f = (box.max[i] - a[i]) / d;
    if (n > f) std::swap(n, f);
    t0 = std::max(t0, n);
    t1 = std::min(t1, f);
    if (t0 > t1) return false;
  }
  return true;
}

// In view: in front of the camera, inside the sides and the bottom, and below the top bar.
bool InView(const engine::Camera& cam, const glm::vec3& p, Shape s) {
  const glm::vec3 q = cam.WorldToScreenPoint(p, s.width, s.height);
  const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  return q.z > cam.Near && q.x >= 0.03f * w && q.x <= 0.97f * w && q.y >= 0.03f * h && q.y <= 0.85f * h;
}

void CheckEnding(float walletScale, int leastStairs) {
  GameRig rig;
  rig.WriteLevel(1, FirstLevel(walletScale));
  rig.WriteLevelInfo(1);
  ASSERT_TRUE(rig.Launch());
  AutoPlayer autoplayer(rig.World());
  PlayerController& player = rig.Player();
  const auto play = [&] {
    autoplayer.BeforeFrame();
    rig.Step();
  };
  for (int i = 0; i < 9000 && !player.m_EndGame; ++i) play();
  ASSERT_TRUE(player.m_EndGame) << "the built-in player never reached the finish";

  engine::GameObject* banner = rig.LevelObject("Banner");
  ASSERT_NE(banner, nullptr);
  const Box bannerBox = WorldBox(*banner);
  engine::GameObject* hips = rig.PlayerChild("RiderHolder/Female/Hips");
  engine::GameObject* head = rig.PlayerChild("RiderHolder/Female/Hips/Spine/Head");
  engine::GameObject* stack = rig.PlayerChild("RiderHolder/Female/Hips/Spine/MoneyStack");
  ASSERT_TRUE(hips && head && stack);
  const Level* level = rig.Manager().CurrentLevel.Get();
  ASSERT_NE(level, nullptr);

  bool labelsChecked = false;
  int framesAfterPass = -1, frames = 0, mostBills = 0, litStairs = 0;
  while (framesAfterPass < 30 && frames < 2400) {
    if (rig.State() == GameState::LevelPassed && framesAfterPass < 0) framesAfterPass = 0;
    if (framesAfterPass >= 0) {
      rig.Step();  // the built-in player would tap CONTINUE
      ++framesAfterPass;
    } else {
      play();
    }
    ++frames;
    const engine::Camera* cam = engine::Camera::MainCamera(rig.World());
    ASSERT_NE(cam, nullptr);
    const glm::vec3 eye = cam->GetTransform().Position();
    const auto stairs = rig.Events("stair");
    std::vector<std::pair<const char*, glm::vec3>> points = {{"her hips", hips->GetTransform().Position()},
                                                             {"her head", head->GetTransform().Position()}};
    if (const int bills = stack->GetTransform().ChildCount(); bills > 0) {
      mostBills = std::max(mostBills, bills);
      points.emplace_back("her top bill", stack->GetTransform().GetChild(bills - 1)->Position());
    }
    if (!stairs.empty()) {
      litStairs = static_cast<int>(stairs.size());
      const int lit = static_cast<int>(stairs.back().Num("index"));
      const Box step = WorldBox(*level->Stairs[static_cast<size_t>(lit)]);  // the stair's mesh
      points.emplace_back("the lit stair", glm::vec3((step.min.x + step.max.x) * 0.5f, step.max.y, step.min.z));
    }
    for (const Shape& s : kShapes)
      for (const auto& [what, p] : points)
        ASSERT_TRUE(InView(*cam, p, s)) << what << " is off a " << s.width << "x" << s.height << " screen, frame " << frames
                                        << " of the ending";
    ASSERT_FALSE(SegmentHits(eye, eye + glm::vec3(0.0f, 0.0f, 0.01f), bannerBox)) << "the camera is inside the banner";
    for (const auto& [what, p] : points)
      ASSERT_FALSE(SegmentHits(eye, p, bannerBox)) << "the finish banner hides " << what << ", frame " << frames;

    // When the climb begins, every stair's label faces the camera and is large enough to read.
    if (!labelsChecked && !stairs.empty()) {
      labelsChecked = true;
      std::vector<engine::TextMesh*> labels;
      // A stair's label sits beside its mesh.
      for (const auto& stair : level->Stairs)
        if (const engine::Transform* parent = stair ? stair->GetTransform().Parent() : nullptr) {
          std::vector<engine::TextMesh*> own;
          parent->Object().GetComponentsInChildren<engine::TextMesh>(own);
          labels.insert(labels.end(), own.begin(), own.end());
        }
      ASSERT_GE(labels.size(), 9u);
      for (const engine::TextMesh* label : labels) {
        const glm::vec3 at = label->GetTransform().Position();
        const glm::vec3 facing = label->GetTransform().Rotation() * glm::vec3(0.0f, 0.0f, -1.0f);
        const float angle = glm::degrees(std::acos(glm::dot(facing, glm::normalize(eye - at))));
        EXPECT_LT(angle, 60.0f) << label->Text << " is seen edge-on";
        for (const Shape& s : kShapes) {
          const glm::vec3 q = cam->WorldToScreenPoint(at, s.width, s.height);
          const float em = label->FontSize * static_cast<float>(s.height) / (2.0f * std::tan(glm::radians(cam->FieldOfView) * 0.5f) * q.z);
          EXPECT_TRUE(InView(*cam, at, s)) << label->Text << " is off a " << s.width << "x" << s.height << " screen";
          EXPECT_GT(em, 0.011f * static_cast<float>(s.height)) << label->Text << " is too small on " << s.width << "x" << s.height;
        }
      }
    }
  }
  EXPECT_EQ(framesAfterPass, 30) << "the level was not passed";
  EXPECT_TRUE(labelsChecked);
  EXPECT_GT(mostBills, 0);
  EXPECT_GE(litStairs, leastStairs);
}

TEST(SceneEndingCameraTest, TheRiderHerBillsAndTheLitStairStayInViewAndTheBannerNeverHidesHer) {
  {
    SCOPED_TRACE("wallets as authored: a short climb");
    CheckEnding(1.0f, 1);
  }
  {
    // Three times the authored wallets is the least that takes the built-in player to the top
    // stair of the first level: a tall stack, as good play brings.
    SCOPED_TRACE("full wallets: the climb to the top");
    CheckEnding(3.0f, 9);
  }
}

}  // namespace
