// The Mk2 sight rifle: the sight's stages as modes (raising, zoomed, lowering) paced by their
// animations, the magnification they give the view, the reload that waits for the sight to come
// down, the unzoomed and the zoomed fire at their rates and reach, and what a quick save keeps.
#include <gtest/gtest.h>

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "particles/systems/ParticleSystemMuzzleFlash.h"
#include "particles/systems/ParticleSystemTracerFire.h"
#include "player/weapons/AIWeaponMoritiaMk2Zoom.h"
#include "tests/player/weapons/WeaponTestSupport.h"

namespace {

using world_test::Block;
using world_test::Box;

class Mk2ZoomTest : public WeaponWorldTest {
protected:
    void SetUp() override {
        WeaponWorldTest::SetUp();
        m_Holder = new TestHolder;
        m_Rifle = new AIWeaponMoritiaMk2Zoom;
        m_Rifle->BuildCollidables();
        SetClassAnimLengths(AIWeaponMoritiaMk2Zoom::ClassData(),
                            {{AIWAS_INHAND, 2.0f}, {AIWAS_MODE12, 0.4f}, {AIWAS_INHAND2, 2.0f}, {AIWAS_MODE21, 0.3f},
                             {AIWAS_RELOAD, 1.0f}},
                            m_Anims);
    }
    // In hand (or zoomed) from the time given, as if the stage had just ended.
    void Hold(bool player, eAIWeapMode mode = AIWEAPMODE_INHAND, double from = 0.0) {
        m_Holder->playerHeld = player;
        m_Rifle->SetOwner(m_Holder, player);
        m_Rifle->SetActive(true);
        m_Rifle->ForceModeForTest(mode);
        m_Rifle->SetModeTimes(from, from);
    }
    // One frame a little after the time, asking for the mode unless none is given.
    static constexpr auto kAsBefore = eAIWeapMode(-1);
    void Frame(double time, eAIWeapMode desired = kAsBefore) {
        At(time + 0.001);
        if (desired != kAsBefore) m_Rifle->SetDesiredMode(desired);
        m_Rifle->Process();
    }
    // The modes the frames of 0.01 s end in, each with the first frame that showed it.
    std::vector<std::pair<eAIWeapMode, double>> Stages(double from, double to, eAIWeapMode desired) {
        std::vector<std::pair<eAIWeapMode, double>> seen;
        for (int i = 0; from + 0.01 * i <= to + 1e-9; ++i) {
            Frame(from + 0.01 * i, desired);
            if (seen.empty() || seen.back().first != m_Rifle->GetMode())
                seen.emplace_back(m_Rifle->GetMode(), from + 0.01 * i);
        }
        return seen;
    }
    uint64_t Rounds() const { return m_Rifle->GetMuzzleFlash()->GetStartCount(); }

    TestHolder* m_Holder = nullptr;
    AIWeaponMoritiaMk2Zoom* m_Rifle = nullptr;
    std::vector<std::unique_ptr<Animation>> m_Anims;
};

TEST_F(Mk2ZoomTest, TheRifleIsBuiltByNameWithItsPromptsAndDefaults) {
    Abstract* made = BuilderRegistry::Instance().CreateByName(InternedName("class_AIWeaponMoritiaMk2Zoom"));
    ASSERT_NE(dynamic_cast<AIWeaponMoritiaMk2Zoom*>(made), nullptr);
    delete made;
    EXPECT_EQ(m_Rifle->GetWeaponType(), AIWT_MORITIA_MK2_ZOOM);
    EXPECT_EQ(m_Rifle->GetUsePrompt().GetKey(), InternedName("USEMORITIAMK2ZOOM"));
    EXPECT_EQ(m_Rifle->GetPickUpPrompt().GetKey(), InternedName("PICKUPMORITIAMK2ZOOM"));
    EXPECT_EQ(m_Rifle->GetAmmo(0), 100);
    EXPECT_FLOAT_EQ(m_Rifle->GetFireInterval(0), 1.0f / 11.0f);
    EXPECT_FLOAT_EQ(m_Rifle->GetFireInterval(1), 1.0f / 7.0f);
    EXPECT_FLOAT_EQ(m_Rifle->GetMaxRange(1), 160.0f);
    EXPECT_FLOAT_EQ(AIWeaponMoritiaMk2Zoom::GetTuning().zoomFactor, 3.0f);
    EXPECT_EQ(m_Rifle->GetTracer()->GetResourceRef().GetKeptName(), AIWeaponMoritiaMk2Zoom::kTracerResource);
    // The zoomed shots take from the magazine but count no ammunition of their own.
    for (int32_t magazine : {100, 1, 0}) {
        m_Rifle->SetAmmo(magazine);
        EXPECT_EQ(m_Rifle->GetAmmo(1), 0) << magazine;
    }
}

TEST_F(Mk2ZoomTest, AHeldSecondTriggerRaisesAndLowersTheSightInTurnEvenWithAnEmptyMagazine) {
    m_Rifle->SetAmmo(0);
    Hold(true);
    const auto seen = Stages(0.0, 1.45, AIWEAPMODE_FIRE2);
    // Up 0.4 s, zoomed for no time (the held request lowers it at once), down 0.3 s, and again.
    const std::vector<std::pair<eAIWeapMode, double>> expected = {
        {AIWEAPMODE_MODE12, 0.0}, {AIWEAPMODE_MODE21, 0.4}, {AIWEAPMODE_MODE12, 0.7}, {AIWEAPMODE_MODE21, 1.1},
        {AIWEAPMODE_MODE12, 1.4}};
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, expected[i].first) << i;
        // Seen at the frame on or after the stage's start.
        EXPECT_NEAR(seen[i].second, expected[i].second + 0.005, 0.0065) << i;
    }
}

TEST_F(Mk2ZoomTest, OneRequestRaisesTheSightOnceAndTheZoomedIdleHoldsIt) {
    Hold(true);
    Frame(0.0, AIWEAPMODE_FIRE2);
    EXPECT_EQ(m_Rifle->GetMode(), AIWEAPMODE_MODE12);
    m_Rifle->SetDesiredMode(AIWEAPMODE_INHAND);
    for (double t = 0.01; t < 3.0; t += 0.01) Frame(t);
    EXPECT_EQ(m_Rifle->GetMode(), AIWEAPMODE_INHAND2);
    EXPECT_EQ(m_Rifle->GetDesiredMode(), AIWEAPMODE_INHAND2);
}

TEST_F(Mk2ZoomTest, TheViewZoomFollowsTheStages) {
    Hold(true);
    Frame(0.0, AIWEAPMODE_FIRE2);
    struct Case {
        double time;
        eAIWeapMode desired;
        float factor;
    };
    // Up over 0.4 s, held, then down over 0.3 s after the second request at 1.0.
    for (const Case c : {Case{0.2, AIWEAPMODE_INHAND, 2.0f}, Case{0.9, kAsBefore, 3.0f},
                         Case{1.0, AIWEAPMODE_FIRE2, 3.0f}, Case{1.15, AIWEAPMODE_INHAND2, 2.0f},
                         Case{1.5, AIWEAPMODE_INHAND, 1.0f}}) {
        Frame(c.time, c.desired);
        ViewZoomRecord zoom;
        m_Rifle->GetViewZoom(zoom, false);
        EXPECT_NEAR(zoom.factor, c.factor, 1e-4f) << c.time;
        EXPECT_FLOAT_EQ(zoom.values[0], 0.75f);
        EXPECT_FLOAT_EQ(zoom.values[1], 1.0f);
        EXPECT_FLOAT_EQ(zoom.values[2], 0.75f);
        EXPECT_FLOAT_EQ(zoom.values[3], 1.0f);
        EXPECT_EQ(zoom.active, 1);
        m_Rifle->GetViewZoom(zoom, true);
        EXPECT_FLOAT_EQ(zoom.factor, 1.0f) << c.time;
    }
}

TEST_F(Mk2ZoomTest, AReloadAskedForWhileZoomedLowersTheSightFirst) {
    m_Holder->reserve[AIAT_BULLET] = 500;
    m_Rifle->SetAmmo(40);
    Hold(true, AIWEAPMODE_INHAND2);
    Frame(0.0, AIWEAPMODE_RELOAD);
    EXPECT_EQ(m_Rifle->GetMode(), AIWEAPMODE_MODE21);
    EXPECT_TRUE(m_Rifle->GetReloadAfterZoomOut());
    // Nobody asks again: once down, the reload starts from the hand and fills the magazine.
    const auto seen = Stages(0.01, 1.5, AIWEAPMODE_INHAND);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[1].first, AIWEAPMODE_RELOAD);
    EXPECT_NEAR(seen[1].second, 0.305, 0.0065);
    EXPECT_FALSE(m_Rifle->GetReloadAfterZoomOut());
    EXPECT_EQ(seen[2].first, AIWEAPMODE_INHAND);
    EXPECT_EQ(m_Rifle->GetAmmo(0), 100);
}

TEST_F(Mk2ZoomTest, TheTriggerFiresElevenRoundsASecondUnzoomedAndSevenHarderOnesZoomed) {
    // A wall beyond the unzoomed reach and within the zoomed one.
    auto* wall = new Block(Box({-50, -50, 130.75f}, {50, 50, 131.75f}));
    wall->UpdateContext();
    Hold(false);
    for (double t = 0.0; t < 0.995; t += 0.01) Frame(t, AIWEAPMODE_FIRE1);
    EXPECT_EQ(Rounds(), 11u);
    EXPECT_TRUE(wall->m_Damage.empty());
    const uint64_t tracers = m_Rifle->GetTracer()->GetFireCount();
    Hold(false, AIWEAPMODE_INHAND2, 2.0);
    for (double t = 2.0; t < 2.995; t += 0.01) Frame(t, AIWEAPMODE_FIRE1);
    EXPECT_EQ(Rounds(), 18u);
    ASSERT_EQ(wall->m_Damage.size(), 7u);
    EXPECT_FLOAT_EQ(wall->m_Damage[0].m_Intensity[DAMAGETYPE_PIERCEHARD], 12.0f);
    EXPECT_EQ(m_Rifle->GetTracer()->GetFireCount(), tracers) << "the zoomed rounds draw no tracer";
    EXPECT_EQ(m_Rifle->GetMode(), AIWEAPMODE_FIRE2);
    EXPECT_EQ(m_Rifle->GetAmmo(0), 100) << "a soldier's rifle spends nothing";
}

TEST_F(Mk2ZoomTest, TheBurstAndTheRememberedReloadAreKeptOnlyAcrossAQuickSave) {
    Hold(false);
    for (double t = 0.0; t < 0.25; t += 0.01) Frame(t, AIWEAPMODE_FIRE1);
    EXPECT_EQ(m_Rifle->GetBurstNum(), 3);
    m_Rifle->RefillAmmo();
    EXPECT_EQ(m_Rifle->GetBurstNum(), 3) << "a refill keeps the burst";
    m_Holder->reserve[AIAT_BULLET] = 10;
    m_Rifle->SetAmmo(20);
    Hold(false, AIWEAPMODE_INHAND2, 1.0);
    Frame(1.0, AIWEAPMODE_RELOAD);
    ASSERT_TRUE(m_Rifle->GetReloadAfterZoomOut());
    m_Rifle->DeclareVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    m_Rifle->WriteVariables();
    auto* made = new AIWeaponMoritiaMk2Zoom;
    made->DeclareVariables();
    for (const char* name : {"m_BurstNum", "m_bDesReload"}) {
        PQVariableSet* from = m_Rifle->GetVariableSet()->FindAs<PQVariableSet>(AIWeaponMoritiaMk2Zoom::kQuickSaveGroup);
        PQVariableSet* to = made->GetVariableSet()->FindAs<PQVariableSet>(AIWeaponMoritiaMk2Zoom::kQuickSaveGroup);
        ASSERT_NE(from, nullptr);
        ASSERT_NE(to, nullptr);
        to->SetLocked(0);
        to->FindAs<PQVariable>(name)->FromString(from->FindAs<PQVariable>(name)->ToString(), true);
    }
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    made->ReadVariables();
    EXPECT_FALSE(made->GetReloadAfterZoomOut());
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    made->ReadVariables();
    EXPECT_TRUE(made->GetReloadAfterZoomOut());
    EXPECT_EQ(made->GetBurstNum(), 3);
}

// A holder with a body in the world, as the player's column of spheres is.
class BodiedHolder : public TestHolder {
public:
    void SetBody(const AABoundingBox& box) {
        m_Box = box;
        GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
        UpdateContext();
    }
};

TEST_F(Mk2ZoomTest, TheLongBarrelIsObstructedByAWallButNeverByItsOwnHolder) {
    auto* holder = new BodiedHolder;
    m_Rifle->SetOwner(holder, true);
    // The barrel runs from (0.125, -0.1, 0) to (0.125, -0.1, 1.1) of the weapon at the origin.
    holder->SetBody(Box({-0.5f, -1.8f, -0.4f}, {0.5f, 0.2f, 1.05f}));
    EXPECT_FALSE(m_Rifle->IsObstructed());
    Block* wall = Place(Box({-1, -1, 1.05f}, {1, 1, 1.2f}));
    EXPECT_TRUE(m_Rifle->IsObstructed());
    delete wall;
    EXPECT_FALSE(m_Rifle->IsObstructed());
}

TEST_F(Mk2ZoomTest, TuningMagnifiesAtLeastOnce) {
    float values[25] = {};
    EXPECT_FLOAT_EQ(Mk2ZoomTuning::FromValues(values).zoomFactor, 1.0f);
    values[1183 - 1167] = 4.0f;
    EXPECT_FLOAT_EQ(Mk2ZoomTuning::FromValues(values).zoomFactor, 4.0f);
}

}  // namespace
