// A saved state of a weapon spawner, its queued respawns and an illumination flare with values
// no game writes (the saved-state fuzz target's seed): read into the running session, each
// takes only what it can use.
#include <cmath>
#include <fstream>
#include <iterator>

#include "packages/CompressedScript.h"
#include "player/weapons/AIProjectileFlare.h"
#include "player/weapons/AIWeaponSpawner.h"
#include "save_support.h"

namespace {

class SpawnerFlareSavedStateTest : public save_test::SaveTest {};

template <class T>
T* Live(const char* name) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    return registry.FindLiveAs<T>(registry.FindByName(name));
}

TEST_F(SpawnerFlareSavedStateTest, TheRespawnComesBackWithItsSpawnerAndNoNumberTimesAreNotTaken) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/fuzz/corpus/saved_state/spawners-flares", std::ios::binary);
    const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(seed.empty());
    const std::string state = m_Saves + "/SpawnerState";
    ASSERT_TRUE(CompressScriptText(seed, state));
    ASSERT_TRUE(Session().ReadStateFile(state));

    auto* spawner = Live<AIWeaponSpawner>("Quell_Spawner");
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->GetWeapon(), nullptr);  // an event is no weapon
    EXPECT_EQ(spawner->GetTotalNumber(), 3);
    EventAIWeaponSpawner_Spawn* pending = spawner->GetPendingSpawn();
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending, Live<EventAIWeaponSpawner_Spawn>("Quell_Respawn"));
    auto* stale = Live<EventAIWeaponSpawner_Spawn>("Quell_RespawnStale");
    ASSERT_NE(stale, nullptr);
    EXPECT_EQ(stale->GetSpawner(), nullptr);

    auto* flare = Live<AIProjectileFlare>("Quell_Illumination");
    ASSERT_NE(flare, nullptr);
    for (double t : {flare->GetLaunchTime(), flare->GetTopTime(), flare->GetEndTime(), flare->GetNextLightChange()})
        EXPECT_TRUE(std::isfinite(t));
    // A spawner is no trail.
    EXPECT_NE(static_cast<void*>(flare->GetTrail(AIProjectileFlare::TRAIL_FLARE1)), static_cast<void*>(spawner));
}

}  // namespace
