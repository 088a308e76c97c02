// The psi-ops soldier's stand-in weapon: the seeded draw that kills his target while he fires,
// its ranges, and that it is never picked up, never seen and never heard.
#include <gtest/gtest.h>

#include <vector>

#include "player/weapons/AIWeaponPsiOpsFake.h"
#include "render/models/RenModelInstance.h"
#include "tests/player/weapons/GrenadeTestSupport.h"

namespace {

// An entity that counts the kills it takes.
class KillCounter : public AITestEntity {
    PQ_DECLARE_CLASS(KillCounter)
public:
    KillCounter() : AITestEntity(AITYPEID_HUMAN) {}
    // The override only appends its arguments and nothing dies, so one target can take any number
    // of kills and every call can be counted and checked.
    void Kill(bool setOnFire, bool gib, float gibForce) override {
        kills.push_back({setOnFire, gib, gibForce});
    }
    struct Call {
        bool setOnFire;
        bool gib;
        float gibForce;
    };
    std::vector<Call> kills;
};

class PsiOpsTest : public GrenadeTest {
protected:
    void SetUp() override {
        GrenadeTest::SetUp();
        m_Weapon = new AIWeaponPsiOpsFake;
        m_Target = new KillCounter;
    }
    // Frames of the step asking to fire; the frames whose kill the seeded draws foretell.
    std::vector<int> Fire(int frames, double step, double killRate) {
        std::vector<int> foretold;
        for (int i = 0; i < frames; ++i) {
            Step(step);
            // A copy of the global generator, taken after Step and just before Process: drawing
            // from the copy shows the next number without using it up, so the weapon still draws
            // the same one. The forecast holds only while the weapon's draw is the first that
            // Process makes.
            RandomR250Generator next = GlobalRandomR250();
            // The factor scales a 32-bit draw into 0 to just under 1. With a step of 0.1 s and a
            // rate of 1 the frame kills when the draw is below 0.1; with a rate of 10 the limit is
            // 1 and every draw passes.
            if (double(next.Next()) * (1.0 / 4294967296.0) < GameTime::GetSessionStep() * killRate) foretold.push_back(i);
            m_Weapon->SetDesiredMode(AIWEAPMODE_FIRE1);
            m_Weapon->Process();
        }
        return foretold;
    }
    AIWeaponPsiOpsFake* m_Weapon = nullptr;
    KillCounter* m_Target = nullptr;
};

TEST_F(PsiOpsTest, FiringAtATargetKillsItInTheFramesWhoseDrawIsBelowTheStepOverTheKillTime) {
    m_Weapon->SetTarget(m_Target);
    const std::vector<int> foretold = Fire(400, 0.1, 1.0);
    ASSERT_EQ(m_Target->kills.size(), foretold.size());
    // One frame in ten on average: about 40 of 400.
    EXPECT_GT(foretold.size(), 20u);
    // The spread of such a count is about sqrt(400 x 0.1 x 0.9) = 6, so both limits lie more than
    // three spreads from 40.
    EXPECT_LT(foretold.size(), 65u);
    for (const KillCounter::Call& kill : m_Target->kills) {
        EXPECT_FALSE(kill.setOnFire);
        EXPECT_TRUE(kill.gib);
        EXPECT_FLOAT_EQ(kill.gibForce, 10.0f);
    }
}

TEST_F(PsiOpsTest, AStepAsLongAsTheKillTimeKillsAtOnce) {
    SetTuning(AIWeaponPsiOpsFake::kAverageKillTimeValue, 0.1f);
    SetTuning(AIWeaponPsiOpsFake::kKillGibForceValue, 4.0f);
    // The fixture's weapon was built before the tuning changed, and the tuning is taken at
    // construction, so a new one is needed.
    delete m_Weapon;
    m_Weapon = new AIWeaponPsiOpsFake;
    m_Weapon->SetTarget(m_Target);
    // The rate is one over the tuned time, 1 / 0.1 = 10. The forecast is not needed: five frames
    // must give five kills.
    Fire(5, 0.1, 10.0);
    ASSERT_EQ(m_Target->kills.size(), 5u);
    EXPECT_FLOAT_EQ(m_Target->kills[0].gibForce, 4.0f);
}

TEST_F(PsiOpsTest, NoTargetOrNoFireRequestKillsNothing) {
    Fire(50, 0.1, 1.0);  // no target
    m_Weapon->SetTarget(m_Target);
    // The target is set now, so the mode alone holds the kills back. If it did not, 200 frames at
    // one in ten would give about 20.
    for (eAIWeapMode mode : {AIWEAPMODE_INHAND, AIWEAPMODE_FIRE2, AIWEAPMODE_RELOAD, AIWEAPMODE_STOWED}) {
        for (int i = 0; i < 50; ++i) {
            Step(0.1);
            m_Weapon->SetDesiredMode(mode);
            m_Weapon->Process();
            // The asked mode is reached within the same Process, with no change-over mode between.
            EXPECT_EQ(m_Weapon->GetMode(), mode);
        }
    }
    EXPECT_TRUE(m_Target->kills.empty());
}

TEST_F(PsiOpsTest, ItAnswersTheSoldiersRangesAndIsNeitherSeenHeardNorPickedUp) {
    EXPECT_EQ(m_Weapon->GetWeaponType(), AIWT_PSIOP_FAKE);
    for (int mode = 0; mode < 3; ++mode) {
        EXPECT_EQ(m_Weapon->GetMinRange(mode), 0.0f);
        EXPECT_EQ(m_Weapon->GetMaxRange(mode), 25.0f);
        EXPECT_FLOAT_EQ(m_Weapon->GetFireInterval(mode), 0.1f);
    }
    SetTuning(AIWeaponPsiOpsFake::kMaxKillDistanceValue, 40.0f);
    auto* later = new AIWeaponPsiOpsFake;
    // The latest construction's tuning holds for every fake weapon.
    EXPECT_EQ(m_Weapon->GetMaxRange(0), 40.0f);
    EXPECT_EQ(later->GetMaxRange(1), 40.0f);
    EXPECT_FALSE(m_Weapon->IsUsable(m_Target));
    EXPECT_FALSE(m_Weapon->GetRenderInstance()->IsVisible());
    for (int slot = 0; slot < AIWeapon::kSoundCount; ++slot) EXPECT_EQ(m_Weapon->GetPlayable(slot), nullptr);
    m_Weapon->SetPosition({1, 2, 3});
    m_Weapon->UpdateBounds();
    // The box reaches 0.1 m each way from the position, so x = 1 gives 0.9 to 1.1.
    EXPECT_LT(Vec3Length(m_Weapon->GetWorldBox().GetMin() - Vec3(0.9f, 1.9f, 2.9f)), 1e-5f);
    EXPECT_LT(Vec3Length(m_Weapon->GetWorldBox().GetMax() - Vec3(1.1f, 2.1f, 3.1f)), 1e-5f);
    m_Weapon->SetTarget(m_Target);
    // Fired with a target first, so that the missing animation and the zero ammunition are checked
    // on a weapon that has been in use.
    Fire(20, 0.1, 1.0);
    EXPECT_EQ(m_Weapon->GetCurrentAnim(), nullptr);
    EXPECT_EQ(m_Weapon->GetAmmo(0), 0);
}

TEST_F(PsiOpsTest, ItIsReadyToFireWheneverInHandThoughItHoldsNoAmmunition) {
    // The soldier's fight step fires only what is ready: the fake, holding nothing, must still be.
    const struct {
        eAIWeapMode mode;
        bool ready;
    } cases[] = {{AIWEAPMODE_INHAND, true},    {AIWEAPMODE_INHAND2, true}, {AIWEAPMODE_FIRE1, true},
                 {AIWEAPMODE_FIRE2, true},     {AIWEAPMODE_NOOWNER, false}, {AIWEAPMODE_STOWED, false},
                 {AIWEAPMODE_PICKUP, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // Sets the mode directly instead of wishing for it through Process, so each case stands
        // alone and does not depend on which changes the weapon allows.
        m_Weapon->SetMode(c.mode);
        EXPECT_EQ(m_Weapon->GetAmmo(0), 0);
        EXPECT_EQ(m_Weapon->IsReadyToFire(0), c.ready);
    }
}

}  // namespace
