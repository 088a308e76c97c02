// The sample level's ground as the running level has it (a level run through the application's
// own services): one compiled terrain object in each zone the ridge reaches, drawn and collided
// with; a ray straight down from the overlook meets the ground at the model's height, and one
// down the trench meets the shaft's floor in the shaft's own object; round the trench's opening
// the ground has no gap and its sides stand where the level's places expect them; the lantern's
// light baked into the square follows the lantern between the ground's vertices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/GameSession.h"
#include "models/CompiledTerrain.h"
#include "models/ModelTerrainCompiled.h"
#include "platform/gfx/GfxTypes.h"
#include "render/device/RenBuffers.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModelKinds.h"
#include "render/scene/RenLight.h"
#include "tests/app/AppHooksSupport.h"
#include "world/Collider.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectLight.h"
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

namespace {

// The brightest channel of a pre-lit vertex's baked colour (blue, green, red, alpha at byte 60).
float BakedLight(const uint8_t* vertex) {
    const uint8_t* colour = vertex + 60;
    return float(std::max({colour[0], colour[1], colour[2]}));
}

}  // namespace

// The lantern's pool on the square as the ground's baked light draws it. The light is baked at
// the ground's vertices and drawn as the straight blend between them, so where the vertices
// stood 5 units apart the pool was drawn in blocks: between two of them the drawn light missed
// the lantern's by up to 30 levels. Along the grid lines 5 units apart (triangle edges at any
// cell size finer or equal, so the drawn light there is the blend of the two vertices either
// side), every quarter unit, the drawn light is the lantern's own (the ground's pre-lighting at
// that very place, times the ash's tint) within a few levels. Points within a cell of the edge of
// the lantern's reach are left out: the light itself ends there at a step.
TEST_F(AppTerrainTest, TheSquaresBakedLightFollowsTheLanternsPoolBetweenItsVertices) {
    constexpr int kQuarters = 4;  // places in quarter units
    constexpr int kWest = -60 * kQuarters, kEast = 100 * kQuarters, kSouth = -60 * kQuarters,
                  kNorth = 40 * kQuarters;  // the flat square (the ridge rises north of it)
    constexpr int kLine = 5 * kQuarters;
    std::map<std::pair<int, int>, float> baked;  // (x, z) -> the vertex's light; NAN where two disagree
    std::map<std::pair<int, int>, float> lantern;  // (x, z) on the lines -> the lantern's light there
    Vec3 lanternAt;
    float reach = 0.0f;
    App().SetStepObserver([&](const std::string& step) {
        if (step != "Frame.Present" || !baked.empty()) return;
        WorldObjectLight* light = nullptr;
        for (WorldObjectLight* each : WorldObjectLight::GetAll())
            if (each->GetName() == "Cinderholt_Lantern") light = each;
        std::vector<WorldObject*> objects;
        GameSession::GetCurrent()->CollectWorldObjects(objects, false);
        for (WorldObject* object : objects) {
            auto* compiled = dynamic_cast<ModelTerrainCompiled*>(object);
            if (!light || !compiled || compiled->GetName() != "TerrainCompiled_For_Cinderholt_Town") continue;
            RenModelRigidPreLit* model = compiled->GetCompiledModel();
            RenMesh* mesh = model->GetMainMesh();
            RenVertexBuffer* buffer = mesh->GetVertexBuffer();
            const auto* bytes = static_cast<const uint8_t*>(buffer->Lock(gfx::kLockReadOnly));
            if (!bytes) continue;
            for (uint32_t v = 0; v < mesh->GetVertexCount(); ++v) {
                const uint8_t* vertex = bytes + size_t(v) * mesh->GetStride();
                Vec3 p;
                std::memcpy(&p, vertex, 12);
                if (std::abs(p.y) > 1e-3f || p.z > kNorth / kQuarters) continue;
                const std::pair<int, int> key{int(std::lround(p.x * kQuarters)), int(std::lround(p.z * kQuarters))};
                auto [it, added] = baked.emplace(key, BakedLight(vertex));
                if (!added && std::abs(it->second - BakedLight(vertex)) > 0.5f) it->second = NAN;
            }
            buffer->Unlock();
            // The lantern's light at each place of the lines, by the ground's own pre-lighting.
            RenModelRigidPreLit::PreLightList() = {light->GetRenLight()};
            for (int x = kWest; x <= kEast; ++x)
                for (int z = kSouth; z <= kNorth; ++z) {
                    if (x % kLine != 0 && z % kLine != 0) continue;
                    uint8_t source[48] = {}, out[RenModelRigidPreLit::kPreLitStride] = {};
                    const Vec3 p{float(x) / kQuarters, 0.0f, float(z) / kQuarters}, up{0.0f, 1.0f, 0.0f};
                    std::memcpy(source, &p, 12);
                    std::memcpy(source + 12, &up, 12);
                    model->PreLightVertex(source, out);
                    lantern[{x, z}] = BakedLight(out);
                }
            RenModelRigidPreLit::PreLightList().clear();
            lanternAt = light->GetRenLight()->GetPosition();
            reach = light->GetRenLight()->GetRange();
        }
    });
    UnattendedRun run;
    run.framesPerLevel = 2;
    App().SetUnattendedRun(run);
    App().SetQuit(false);
    App().SetLevelName("Level_Cinderholt");
    App().RunLevel();
    App().SetStepObserver(nullptr);
    ASSERT_FALSE(baked.empty());
    ASSERT_GT(reach, 0.0f);

    // The ash's tint: what the vertices bake against the lantern's light there.
    std::vector<float> tints;
    for (const auto& [at, light] : baked)
        if (auto it = lantern.find(at); it != lantern.end() && it->second > 20.0f && !std::isnan(light))
            tints.push_back(light / it->second);
    ASSERT_GT(tints.size(), 20u) << "the lantern lights too few of the square's vertices";
    std::sort(tints.begin(), tints.end());
    const float tint = tints[tints.size() / 2];

    // The drawn light at a place on a line: its vertex's, or the blend of the nearest either side.
    const auto drawn = [&](bool alongX, int fixed, int at, float& out) {
        const auto find = [&](int k) -> const float* {
            auto it = baked.find(alongX ? std::pair{k, fixed} : std::pair{fixed, k});
            return it == baked.end() || std::isnan(it->second) ? nullptr : &it->second;
        };
        if (const float* v = find(at)) return out = *v, true;
        int before = at, after = at;
        const float *a = nullptr, *b = nullptr;
        while (!a && at - before < kLine) a = find(--before);
        while (!b && after - at < kLine) b = find(++after);
        if (!a || !b) return false;
        out = *a + (*b - *a) * float(at - before) / float(after - before);
        return true;
    };
    size_t lit = 0;
    float worst = 0.0f;
    std::string worstAt;
    for (const bool alongX : {true, false})
        for (int fixed = alongX ? kSouth : kWest; fixed <= (alongX ? kNorth : kEast); fixed += kLine)
            for (int at = alongX ? kWest : kSouth; at <= (alongX ? kEast : kNorth); ++at) {
                const std::pair<int, int> place = alongX ? std::pair{at, fixed} : std::pair{fixed, at};
                float light = 0.0f;
                if (!drawn(alongX, fixed, at, light)) continue;
                const float want = lantern[place] * tint;
                const Vec3 p{float(place.first) / kQuarters, 0.0f, float(place.second) / kQuarters};
                if (want <= 0.0f && light <= 0.0f) continue;
                if (std::abs(Vec3Length(p - lanternAt) - reach) < 1.3f) continue;
                ++lit;
                if (std::abs(light - want) > worst) {
                    worst = std::abs(light - want);
                    worstAt = std::to_string(p.x) + ", " + std::to_string(p.z);
                }
            }
    EXPECT_GT(lit, 500u);
    EXPECT_LE(worst, 3.0f) << "the drawn light misses the lantern's by " << worst << " at " << worstAt;
}
