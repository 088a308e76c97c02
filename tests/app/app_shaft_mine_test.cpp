// The sample level's land mine, height map and hot spot in a level run through the
// application's own services: the pump engine on the shaft road stands inside the mine's
// instant radius, so the mine goes off at its first check with its sound and is gone three
// seconds later; the square's height map answers the ground's height that a ray finds, and the
// hot spot by the well rests on the ground below it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ai/AIHeightMap.h"
#include "ai/AIHotspot.h"
#include "ai/AILandMine.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "platform/input/HeadlessInput.h"
#include "platform/window/NativeWindow.h"
#include "tests/app/AppHooksSupport.h"
#include "ui/UIManager.h"
#include "world/Collider.h"
#include "world/WorldQueryManager.h"

namespace {

constexpr double kEarlyLook = 1.0;
constexpr double kLateLook = 3.5;

// The ground's height below the point by a terrain ray, as the height map's build casts them.
bool GroundBelow(float x, float z, float& height) {
    Collider ray;
    ray.m_Query.m_TypeMask = 1;
    ray.m_Query.Set({x, 10, z}, {x, -10, z}, 0.0f, 1, 1, 1);
    if (!WorldQueryManager::Instance().Collide(ray, nullptr)) return false;
    height = ray.m_Query.m_Contact.y;
    return true;
}

struct Road : RunFindings {
    bool early = false, late = false;
};

void LookEarly(Road& road) {
    road.early = true;
    auto* mine = Named<AILandMine>("Cinderholt_ShaftMine");
    road.Expect(mine != nullptr, "the mine waits for its deletion");
    road.Expect(mine && mine->HasExploded(), "the mine went off");
    road.Expect(mine && !mine->IsActive(), "the mine is inactive for good");
    bool heard = false;
    AudioPlayable* playable = mine ? mine->GetPlayable() : nullptr;
    for (const auto& played : AudioPlayableManager::Instance().GetPlayLog())
        heard = heard || (playable && played.playable == playable);
    road.Expect(playable && playable->GetCreator() && playable->GetCreator()->GetName() == AILandMine::kSoundName,
                "the explosion is SndExplodeMine");
    road.Expect(heard, "the explosion was played");

    auto* grid = Named<AIHeightMap>("Cinderholt_SquareGrid");
    road.Expect(grid && grid->GetNodeCountX() == 20 && grid->GetNodeCountZ() == 14, "the grid has 20 x 14 cells");
    road.Expect(grid && grid->GetCollisionTypeFlags() == 256, "the grid answers particles' queries");
    for (const auto& [x, z] : {std::pair{24.0f, 30.0f}, std::pair{2.0f, 20.0f}, std::pair{31.0f, 41.0f}}) {
        float ground = 0, sampled = 0;
        const bool found = GroundBelow(x, z, ground);
        const bool answered = grid && grid->SampleHeight(x, z, sampled);
        road.Expect(found, "the square has ground at " + std::to_string(x));
        road.Expect(answered, "the grid answers at " + std::to_string(x));
        if (found && answered)
            road.Expect(std::fabs(sampled - ground) < 0.05f, "the grid's height is the ground's at " + std::to_string(x));
    }
    auto* post = Named<AIHotspot>("Cinderholt_WellGuard");
    float ground = 0;
    road.Expect(post != nullptr, "the well's hot spot is there");
    // Placed 0.6 above the ground, it came down onto it as the level started.
    road.Expect(GroundBelow(22, 28, ground) && post && std::fabs(post->GetPosition().y - ground) < 1e-3f,
                "the hot spot rests on the ground");
    road.Expect(post && std::fabs(post->GetAngle() - 3.1415927f) < 1e-5f, "the hot spot faces the gate");
}

// The sound mixes on the run's stopwatch too, as the game clock counts: what waits on a line
// being heard (the sample level's opening hands the view to the player once its speech is
// done) waits as long in game time however fast the frames go.
using ShaftMineTest = AppRecordedLevelTest;

// The run plays a thirtieth of a second a frame on its own stopwatch, for at most a second past
// its late look: on the wall clock it played as many frames as the machine could.
constexpr int kShaftMineMostFrames = int(kLateLook * 30.0) + 30;

}  // namespace

TEST_F(ShaftMineTest, TheMineGoesOffAtItsFirstCheckAndIsGoneThreeSecondsLater) {
    Road road;
    RunSteppedSampleLevel(kShaftMineMostFrames, [&](GameSession& session, double now) {
        if (!road.early && now >= kEarlyLook) LookEarly(road);
        if (road.early && !road.late && now >= kLateLook) {
            road.late = true;
            road.Expect(Named<AILandMine>("Cinderholt_ShaftMine") == nullptr, "the mine is gone 3 s after");
            session.SetFinished(true);
        }
    });
    ASSERT_TRUE(road.early && road.late) << "the run reached " << kLateLook << " s";
    EXPECT_TRUE(road.problems.empty()) << ::testing::PrintToString(road.problems);
}
