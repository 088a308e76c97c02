// A psi-ops soldier's weapon, as the soldiers' weapon factory makes it for its type: the
// invisible stand-in whose ranges the fight logic reads.
#include <gtest/gtest.h>

#include "ai/humans/AIHuman.h"
#include "player/weapons/AIWeaponPsiOpsFake.h"
#include "render/models/RenModelInstance.h"

namespace {

TEST(PsiOpsSoldierTest, TheFactoryMakesTheStandInForItsType) {
    AIWeapon* weapon = AIHuman::MakeWeapon(AIWT_PSIOP_FAKE);
    auto* fake = dynamic_cast<AIWeaponPsiOpsFake*>(weapon);
    ASSERT_NE(fake, nullptr);
    EXPECT_EQ(fake->GetWeaponType(), AIWT_PSIOP_FAKE);
    EXPECT_FALSE(fake->GetRenderInstance()->IsVisible());
    EXPECT_EQ(fake->GetMinRange(0), 0.0f);
    EXPECT_EQ(fake->GetMaxRange(1), AIWeaponPsiOpsFake::GetTuning().maxKillDistance);
    delete weapon;
}

}  // namespace
