// The two mounted-weapon actions, read from level text: the gun's wreck and its repair, the
// launcher's scripted fire, and a reference that is missing, of another class or gone.
#include <gtest/gtest.h>

#include <string>

#include "ai/actions/AIActionsMounted.h"
#include "core/PQVariableAbstractRef.h"
#include "player/weapons/AIMissileNuke.h"
#include "player/weapons/AIStaticGunDouble.h"
#include "player/weapons/AIStaticNukeLauncher.h"
#include "tests/ai/actions/action_support.h"

namespace {

using action_test::ActionTest;
using action_test::Fixture;
using action_test::Load;
using action_test::Named;
using action_test::Object;
using action_test::Property;

class MountedActionsTest : public ActionTest {
protected:
    // An action of the class read from level text, its reference naming the object.
    AIAction* Action(const std::string& className, const std::string& reference, const std::string& target,
                     const std::string& more = "") {
        const std::string name = "Mounted_Act_" + std::to_string(++m_Made);
        Load(Object(className, name, (target.empty() ? "" : Property(reference, target)) + more));
        return Named<AIAction>(name);
    }
    int m_Made = 0;
};

}  // namespace

TEST_F(MountedActionsTest, TheGunIsWreckedAndRepairedOnlyThroughItsReference) {
    Load(Object("AIStaticGunDouble", "Mounted_GateGun", ""));
    auto* gun = Named<AIStaticGunDouble>("Mounted_GateGun");
    ASSERT_NE(gun, nullptr);
    Load(Object("Fixture", "Mounted_Crate", ""));
    struct Case {
        std::string target, more;
        bool destroyedAfter;
        const char* what;
    };
    const Case cases[] = {
        {"", "", false, "no reference: nothing, even run by the gun's user"},
        {"Mounted_Crate", "", false, "not a gun: nothing"},
        {"Mounted_GateGun", "", true, "destroyed by default"},
        {"Mounted_GateGun", Property("Destroyed", "0"), false, "restored"},
    };
    auto* user = new action_test::TestEntity(AITYPEID_HUMAN);
    for (const Case& c : cases) {
        AIAction* action = Action("AIA_StaticGun_SetDestroyed", "Target", c.target, c.more);
        ASSERT_NE(action, nullptr) << c.what;
        EXPECT_EQ(action->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD) << c.what;
        action->Run(user);
        EXPECT_EQ(gun->IsDestroyed(), c.destroyedAfter) << c.what;
    }
    delete user;
}

TEST_F(MountedActionsTest, TheLauncherFiresWhateverAmmunitionItHasLeft) {
    Load(Object("Fixture", "Mounted_Mound", ""));
    auto* launcher = new AIStaticNukeLauncher;
    launcher->SetName("Mounted_Launcher");
    launcher->SetAmmo(0);
    launcher->SetLaunchTarget(Named<WorldObject>("Mounted_Mound"));
    AIAction* fire = Action("AIA_StaticNukeLauncher_Fire", "StaticNukeLauncher", "Mounted_Launcher");
    ASSERT_NE(fire, nullptr);
    fire->Run(nullptr);
    EXPECT_EQ(launcher->GetLaunchCount(), 1u);
    EXPECT_EQ(launcher->GetAmmoCount(), -1);
    // Without its reference it never takes the triggerer, not even the launcher itself.
    AIAction* unnamed = Action("AIA_StaticNukeLauncher_Fire", "StaticNukeLauncher", "");
    unnamed->Run(launcher);
    EXPECT_EQ(launcher->GetLaunchCount(), 1u);
    // Gone, it is written back as none, and the run does nothing.
    delete launcher;
    fire->Run(nullptr);
    fire->WriteVariables();
    auto* reference = FindMember<PQVariableAbstractRef>(fire->GetVariableSet(), "StaticNukeLauncher");
    ASSERT_NE(reference, nullptr);
    EXPECT_EQ(reference->GetTarget(), nullptr);
}
