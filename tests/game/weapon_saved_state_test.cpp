// A saved state of weapons and a thrown grenade with values no game writes (the saved-state fuzz
// target's seed): read into the running session, each takes only what it can use.
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>

#include "packages/CompressedScript.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "player/weapons/AIWeaponMoritiaMk2Carbine.h"
#include "player/weapons/AIWeaponMoritiaMk2Grenade.h"
#include "player/weapons/AIWeaponMoritiaMk2Zoom.h"
#include "save_support.h"

namespace {

class WeaponSavedStateTest : public save_test::SaveTest {};

template <class T>
T* LiveWeapon(const char* name) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    return registry.FindLiveAs<T>(registry.FindByName(name));
}

TEST_F(WeaponSavedStateTest, ModesReferencesCountsAndMotionOutsideTheirRangesAreNotTaken) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/fuzz/corpus/saved_state/weapons_0", std::ios::binary);
    const std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(seed.empty());
    const std::string state = m_Saves + "/WeaponState";
    ASSERT_TRUE(CompressScriptText(seed, state));
    ASSERT_TRUE(Session().ReadStateFile(state));

    auto* carbine = LiveWeapon<AIWeaponMoritiaMk2Carbine>("Brenn_Carbine");
    ASSERT_NE(carbine, nullptr);
    EXPECT_EQ(carbine->GetMode(), AIWEAPMODE_NOOWNER);  // no such mode: lying in the world
    EXPECT_EQ(carbine->GetDesiredMode(), AIWEAPMODE_RELOAD);
    EXPECT_EQ(carbine->GetTarget(), nullptr);       // the state record is no world object
    EXPECT_EQ(carbine->GetCurrentAnim(), nullptr);  // no animation of that index
    EXPECT_EQ(carbine->GetAmmo(0), 0);
    // A count the next shot would carry past the largest number stays within reach of a burst.
    EXPECT_GE(carbine->GetBurstNum(), 0);
    EXPECT_LT(carbine->GetBurstNum(), INT_MAX);

    auto* sight = LiveWeapon<AIWeaponMoritiaMk2Zoom>("Brenn_Sight");
    ASSERT_NE(sight, nullptr);
    EXPECT_GE(sight->GetBurstNum(), 0);
    EXPECT_GE(sight->GetAmmo(0), 0);

    auto* launcher = LiveWeapon<AIWeaponMoritiaMk2Grenade>("Brenn_Launcher");
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->GetAmmo(1), 5);  // a launcher holds five grenades at most

    auto* grenade = LiveWeapon<AIMissileHandGrenade>("Brenn_Grenade");
    ASSERT_NE(grenade, nullptr);
    EXPECT_EQ(grenade->GetOwner(), nullptr);  // a carbine is no thrower
    EXPECT_EQ(grenade->GetTime(), 0.0f);
    const Vec3& velocity = grenade->GetVelocity();
    EXPECT_TRUE(std::isfinite(velocity.x) && std::isfinite(velocity.y) && std::isfinite(velocity.z));
}

TEST_F(WeaponSavedStateTest, ATargetNamedButNotThereReadsAsNone) {
    // A name no object holds waits in the reference, which hands out a marker while the state is
    // read: the weapon must not take that for an object.
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/fuzz/corpus/saved_state/weapons_0", std::ios::binary);
    std::string seed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string named = "m_pTarget: { \"State_0012\" }";
    const size_t at = seed.find(named);
    ASSERT_NE(at, std::string::npos);
    seed.replace(at, named.size(), "m_pTarget: { \"Brenn_Nobody\" }");
    const std::string state = m_Saves + "/WeaponState";
    ASSERT_TRUE(CompressScriptText(seed, state));
    ASSERT_TRUE(Session().ReadStateFile(state));
    auto* carbine = LiveWeapon<AIWeaponMoritiaMk2Carbine>("Brenn_Carbine");
    ASSERT_NE(carbine, nullptr);
    EXPECT_EQ(carbine->GetTarget(), nullptr);
}

}  // namespace
