// The sample level's ground as the running level has it (a level run through the application's
// own services): one compiled terrain object in each zone the ridge reaches, drawn and collided
// with; a ray straight down from the overlook meets the ground at the model's height, and one
// down the trench meets the shaft's floor in the shaft's own object.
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
