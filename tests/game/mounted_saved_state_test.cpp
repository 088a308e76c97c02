// A saved state of the mounted weapons with values no game writes (the saved-state fuzz target's
// seed): read into the running session, each takes only what it can use.
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>

#include "packages/CompressedScript.h"
#include "player/weapons/AIMissileNuke.h"
#include "player/weapons/AIStaticGunDouble.h"
#include "player/weapons/AIStaticNukeLauncher.h"
#include "save_support.h"

namespace {

// Feeds a state full of unusable values through the normal reading path and checks what each
// object kept. The seed text is compressed into the saves folder, read into the session, and the
// gun, launcher and missile are then looked up by name.
class MountedSavedStateTest : public save_test::SaveTest {};

// Gives null when no live object of type T has the name, so callers assert the result before using
// it.
template <class T>
T* Live(const char* name) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    return registry.FindLiveAs<T>(registry.FindByName(name));
}

TEST_F(MountedSavedStateTest, LimitsHeatZoomBarrelsAndFlightTimesOutsideTheirRangesAreNotTaken) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/fuzz/corpus/saved_state/mounted-weapons", std::ios::binary);
    const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing seed file also gives an empty string, so this stops the test before it checks a
    // state that was never read.
    ASSERT_FALSE(seed.empty());
    const std::string state = m_Saves + "/MountedState";
    ASSERT_TRUE(CompressScriptText(seed, state));
    ASSERT_TRUE(Session().ReadStateFile(state));

    auto* gun = Live<AIStaticGunDouble>("Quarry_TwinGun");
    ASSERT_NE(gun, nullptr);
    EXPECT_TRUE(gun->IsDestroyed());
    EXPECT_FLOAT_EQ(gun->GetHeadingRange(), 0.0f) << "a negative limit turns nothing";
    EXPECT_FLOAT_EQ(gun->GetTemperature(), 1.0f);
    EXPECT_FLOAT_EQ(gun->GetZoom(), 1.0f);
    EXPECT_EQ(gun->GetOverheatTime(), 0.0);
    EXPECT_EQ(gun->GetBarrelNum(), 0);
    EXPECT_TRUE(std::isfinite(gun->GetGunHeading()) || gun->GetGunHeading() == 0.0f);

    auto* launcher = Live<AIStaticNukeLauncher>("Quarry_Sledge");
    ASSERT_NE(launcher, nullptr);
    // Speed and climb are compared with the missile class's own limits, so the launcher has to
    // keep to the same bounds as what it fires.
    EXPECT_FLOAT_EQ(launcher->GetMissileSpeed(), AIMissileNuke::kLeastSpeed);
    EXPECT_FLOAT_EQ(launcher->GetMissileClimb(), AIMissileNuke::kSteepestClimb);
    EXPECT_EQ(launcher->GetUseActions(), nullptr) << "a gun is no action";
    // Fired by a script at its floor, the count does not wrap round.
    EXPECT_EQ(launcher->GetAmmoCount(), INT_MIN);
    // Taking one from INT_MIN would overflow a signed int, which is undefined behaviour in C++.
    launcher->Fire();
    EXPECT_EQ(launcher->GetAmmoCount(), INT_MIN);

    auto* missile = Live<AIMissileNuke>("Quarry_Warhead");
    ASSERT_NE(missile, nullptr);
    // NaN equals nothing, so comparing with zero rules it out as well.
    EXPECT_EQ(missile->GetEndTime(), 0.0);
    EXPECT_EQ(missile->GetStartPoint().x, 0.0f);
    EXPECT_EQ(missile->GetImpactActions(), nullptr) << "a gun is no action";
    EXPECT_EQ(missile->GetFlameTrail(), nullptr) << "a launcher is no trail";
}

}  // namespace
