// The sample level's ground as the running level has it (a level run through the application's
// own services): one compiled terrain object in each zone the ridge reaches, drawn and collided
// with; a ray straight down from the overlook meets the ground at the model's height, and one
// down the trench meets the shaft's floor in the shaft's own object; round the trench's opening
// the ground has no gap and its sides stand where the level's places expect them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/GameSession.h"
#include "models/CompiledTerrain.h"
#include "models/ModelTerrainCompiled.h"
#include "render/models/RenModelKinds.h"
#include "tests/app/AppHooksSupport.h"
#include "world/Collider.h"
#include "world/WorldObjectContext.h"
#include "world/WorldQueryManager.h"

namespace {


struct Ray {
    std::string hit;  // the object the ray met, none when it met nothing
    float height = 0.0f;
};

Ray Down(const Vec3& from) {
    Collider collider;
    collider.m_Query.Set(from, {from.x, from.y - 200.0f, from.z}, 0.0f, 1.0f, 1.0f, 1.0f);
    WorldObject* hit = WorldQueryManager::Instance().Collide(collider, nullptr);
    return {hit ? hit->GetName() : std::string(), collider.m_Query.m_Contact.y};
}

using AppTerrainTest = AppHooksTest;

}  // namespace

TEST_F(AppTerrainTest, TheRidgeIsCompiledIntoTheZonesItReachesAndIsTheGroundUnderTheOverlook) {
    std::map<std::string, std::string> zones;  // compiled object -> its context
    std::vector<std::string> terrainModels;
    bool drawn = true;
    Ray overlook, trench;
    App().SetStepObserver([&](const std::string& step) {
        if (step != "Frame.Present" || !zones.empty()) return;
        std::vector<WorldObject*> objects;
        GameSession::GetCurrent()->CollectWorldObjects(objects, false);
        for (WorldObject* object : objects) {
            if (auto* compiled = dynamic_cast<ModelTerrainCompiled*>(object)) {
                zones[compiled->GetName()] = compiled->GetContext() ? compiled->GetContext()->GetName() : "";
                drawn = drawn && compiled->GetRenderInstance()->IsVisible() &&
                        dynamic_cast<RenModelRigidPreLit*>(compiled->GetRenderInstance()->GetModel());
            } else if (object->IsTerrainModel()) {
                terrainModels.push_back(object->GetName());
            }
        }
        overlook = Down({16.0f, 3.5f, 32.5f});  // "Camera_Overlook"
        trench = Down({70.0f, 5.0f, 90.0f});
    });
    UnattendedRun run;
    run.framesPerLevel = 2;
    App().SetUnattendedRun(run);
    App().SetQuit(false);
    App().SetLevelName("Level_Cinderholt");
    App().RunLevel();
    App().SetStepObserver(nullptr);

    EXPECT_EQ(zones, (std::map<std::string, std::string>{
                         {"TerrainCompiled_For_Cinderholt_MineShaft", "Cinderholt_MineShaft"},
                         {"TerrainCompiled_For_Cinderholt_Town", "Cinderholt_Town"}}));
    EXPECT_TRUE(drawn);
    EXPECT_TRUE(terrainModels.empty());  // the ridge's own model went with the compile
    EXPECT_EQ(overlook.hit, "TerrainCompiled_For_Cinderholt_Town");
    EXPECT_NEAR(overlook.height, 0.0f, 1e-3f);  // the square lies flat at 0
    EXPECT_EQ(trench.hit, "TerrainCompiled_For_Cinderholt_MineShaft");
    EXPECT_NEAR(trench.height, -30.0f, 1e-3f);  // the shaft's floor
}

// The ground round the trench's opening, where the square's ground falls away into the shaft:
// every point of a ring about the opening has ground under it, and the places the level stands
// things at the square's height on the trench's sides (the fence's posts, the spots a player is
// put at by the fence) have it at the height the level was laid out with, below them. The
// sides are steep: cells of another size drew them otherwise, and a player put there stood
// inside the side's rock and fell through under it.
TEST_F(AppTerrainTest, TheGroundRoundTheShaftsOpeningHasNoGapAndKeepsItsSides) {
    struct Stand {
        const char* what;
        float x, z;
        float ground;  // the ground's height there
    };
    const Stand kStands[] = {
        {"the fence's west post", 58.0f, 50.0f, -2.0f},
        {"the fence's east post", 68.0f, 50.0f, -10.0f},
        {"the fence line west of the posts", 59.0f, 50.0f, -6.0f},
        {"the spot by the fence, south of it", 59.0f, 44.0f, -2.0f},
        {"the trench's east side", 81.0f, 44.0f, -4.0f},
        {"the west side at the shaft's mouth", 59.0f, 58.0f, -10.0f},
        {"the east side at the shaft's mouth", 81.0f, 58.0f, -12.0f},
    };
    std::vector<std::string> gaps;
    std::vector<std::pair<const Stand*, Ray>> stood;
    bool looked = false;
    App().SetStepObserver([&](const std::string& step) {
        if (step != "Frame.Present" || looked) return;
        looked = true;
        // The ring: the opening's box from the square's edge to short of the mouth's portal, a
        // ray every quarter unit along its edges.
        constexpr float kWest = 54.0f, kEast = 86.0f, kSouth = 38.0f, kNorth = 59.0f, kStep = 0.25f;
        std::vector<Vec3> ring;
        for (float x = kWest; x <= kEast; x += kStep) {
            ring.push_back({x, 30.0f, kSouth});
            ring.push_back({x, 30.0f, kNorth});
        }
        for (float z = kSouth; z <= kNorth; z += kStep) {
            ring.push_back({kWest, 30.0f, z});
            ring.push_back({kEast, 30.0f, z});
        }
        for (const Vec3& at : ring)
            if (Down(at).hit.empty()) gaps.push_back(std::to_string(at.x) + ", " + std::to_string(at.z));
        for (const Stand& stand : kStands) stood.push_back({&stand, Down({stand.x, 0.5f, stand.z})});
    });
    UnattendedRun run;
    run.framesPerLevel = 2;
    App().SetUnattendedRun(run);
    App().SetQuit(false);
    App().SetLevelName("Level_Cinderholt");
    App().RunLevel();
    App().SetStepObserver(nullptr);

    ASSERT_TRUE(looked);
    EXPECT_TRUE(gaps.empty()) << "no ground under " << ::testing::PrintToString(gaps);
    for (const auto& [stand, ray] : stood) {
        SCOPED_TRACE(stand->what);
        EXPECT_EQ(ray.hit, "TerrainCompiled_For_Cinderholt_Town");
        EXPECT_NEAR(ray.height, stand->ground, 1e-3f);
    }
}
