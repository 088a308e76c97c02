// Surface effects: footfalls strike once when a foot point passes down through the bug's ground
// plane (punch by speed and strength, the camera shaken by the distance to the player), and the
// dust follows the surface material and the kick-up rate.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai/bugs/SurfaceEffects.h"
#include "particles/systems/ParticleSystemDust.h"
#include "particles/materials/ResourceMaterial.h"
#include "particles/resources/ResourceParticleGeneric.h"
#include "render/scene/RenCamera.h"
#include "tests/ai/AITestEntity.h"
#include "tests/ai/bugs/BugRig.h"

namespace bug_rig {
namespace {

using models_test::ScriptObject;

class SurfaceEffectsTest : public BugRigTest {
protected:
    void SetUp() override {
        BugRigTest::SetUp();
        m_Camera.MakeCurrent();
    }
    void TearDown() override {
        m_Camera.ClearShakers();
        BugRigTest::TearDown();
    }
    // The local player standing at the point.
    AITestEntity* Player(const Vec3& at) {
        auto* player = new AITestEntity(AITYPEID_PLAYER);
        player->SetPosition(at);
        m_Manager.AddPlayer(player);
        return player;
    }
    // A material named for the level with a dust resource (or none).
    const ResourceMaterial* Material(const std::string& name, bool dust) {
        if (dust && !Find<Abstract>("Rig_Dust")) (new ResourceParticleGeneric)->SetName("Rig_Dust");
        Load(ScriptObject("ResourceMaterial", "Rig_Material_" + name,
                          "\tMaterialName: { \"" + name + "\" }\n\tDustParticleResource: { \"" +
                              (dust ? "Rig_Dust" : "") + "\" }\n"));
        return Find<ResourceMaterial>("ResourceMaterial_" + name);
    }
    RenCamera m_Camera;
};

TEST_F(SurfaceEffectsTest, AFootStrikesOnlyOnTheFrameItPassesDownThroughTheGroundPlane) {
    auto* ground = Floor<RecordingGround>(0.0f);
    RigBug* bug = Bug({0, 0.5f, 0});
    // Heights of the foot in the bug's frame (the bug stands half a unit above the ground).
    const struct {
        const char* what;
        float from, to;
        bool strikes;
    } cases[] = {
        {"stays above", 1.0f, 0.25f, false},
        {"rises through", -0.5f, 0.5f, false},
        {"stays below", -0.25f, -0.5f, false},
        {"comes down through", 0.5f, -0.25f, true},
        {"touches the plane", 0.5f, 0.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ground->hits.clear();
        SurfaceEffects effects(bug);
        PoseBone(*bug, 3, {2, 0.5f + c.from, 1});
        effects.AddEmitter(3, {0, 0, 0}, 2.0f);
        PoseBone(*bug, 3, {2, 0.5f + c.to, 1});
        Frame();
        effects.CheckFootfalls();
        ASSERT_EQ(ground->hits.size(), c.strikes ? 1u : 0u);
        if (!c.strikes) continue;
        const DamageInfo& hit = ground->hits[0];
        EXPECT_NEAR(hit.m_Intensity[DAMAGETYPE_PUNCH], (c.from - c.to) / kStep * 2.0f, 1e-3f);
        EXPECT_EQ(hit.m_pAggressor, bug);
        EXPECT_NEAR(hit.m_Pos.y, 0.0f, 1e-4f);
        EXPECT_NEAR(hit.m_Origin.y, 0.5f + c.from, 1e-5f);
        // The next frame in the same place is no second strike.
        Frame();
        effects.CheckFootfalls();
        EXPECT_EQ(ground->hits.size(), 1u);
    }
}

TEST_F(SurfaceEffectsTest, TwoFeetOnOneBoneBothStrikeAndEachShakesTheCamera) {
    auto* ground = Floor<RecordingGround>(0.0f);
    RigBug* bug = Bug();
    Player({0, 0, 10});
    SurfaceEffects effects(bug);
    PoseBone(*bug, 5, {0, 1, 0});
    effects.AddEmitter(5, {1, 0, 0}, 1.0f);
    effects.AddEmitter(5, {-1, 0, 0}, 4.0f);
    PoseBone(*bug, 5, {0, -1, 0});
    Frame();
    effects.CheckFootfalls();
    ASSERT_EQ(ground->hits.size(), 2u);
    EXPECT_NEAR(ground->hits[1].m_Intensity[DAMAGETYPE_PUNCH], 4 * ground->hits[0].m_Intensity[DAMAGETYPE_PUNCH], 1e-2f);
    EXPECT_EQ(m_Camera.GetShakerCount(), 2u);
}

TEST_F(SurfaceEffectsTest, AStrikeOnNothingStillShakesAndWithoutAPlayerNothingShakes) {
    RigBug* bug = Bug();
    SurfaceEffects effects(bug);
    auto strike = [&] {
        PoseBone(*bug, 1, {0, 1, 0});
        effects.UpdateEmitters();
        PoseBone(*bug, 1, {0, -1, 0});
        Frame();
        effects.CheckFootfalls();
    };
    effects.AddEmitter(1, {0, 0, 0}, 1.0f);
    strike();
    EXPECT_EQ(m_Camera.GetShakerCount(), 0u);  // no player 0

    Player({3, 0, 0});
    strike();  // no ground under the foot either
    EXPECT_EQ(m_Camera.GetShakerCount(), 1u);
}

TEST_F(SurfaceEffectsTest, TheShakeFallsWithTheSquaredDistanceUpToEachAnglesLimit) {
    const float limit = 3.0f * 0.017452007f;
    EXPECT_FLOAT_EQ(limit, 0.052356021f);
    const struct {
        float strength, speed, distanceSq, want;
    } cases[] = {
        {1.0f, 0.2f, 0.0f, 0.02f},     // the player at the foot: not divided
        {1.0f, 0.2f, 4.0f, 0.005f},
        {2.0f, 0.1f, 0.5f, 0.04f},     // closer than a unit: divided and so larger
        {4.0f, 900.0f, 1.0f, limit},   // fast and near: every angle at its limit
    };
    for (const auto& c : cases) {
        const Vec3 shake = SurfaceEffects::ShakeAmplitudes(c.strength, c.speed, c.distanceSq);
        EXPECT_FLOAT_EQ(shake.x, c.want);
        EXPECT_FLOAT_EQ(shake.y, c.want);
        EXPECT_FLOAT_EQ(shake.z, c.want);
    }
    // The limits are each their own tuning value.
    TuningDataManager::Instance()->GetUnit(TDSTYPE_GLOBALNORMAL, SurfaceEffects::kShakeMaxAngleYValue)->SetValue(1.0f);
    EXPECT_FLOAT_EQ(SurfaceEffects::ShakeAmplitudes(4, 900, 1).y, 0.017452007f);
    EXPECT_FLOAT_EQ(SurfaceEffects::ShakeAmplitudes(4, 900, 1).x, limit);
}

TEST_F(SurfaceEffectsTest, DustComesFromTheSurfaceUnderTheBugAndFollowsItsMaterial) {
    const ResourceMaterial* ash = Material("Ash", true);
    const ResourceMaterial* stone = Material("Stone", false);
    ASSERT_NE(ash, nullptr);
    ASSERT_NE(stone, nullptr);
    Floor(0.0f, ash);
    RigBug* bug = Bug({4, 0.5f, -2});
    SurfaceEffects effects(bug);
    effects.SetupDust({5, 0, 5}, {0, 1, 0}, 1.0f);
    ASSERT_EQ(effects.GetSurface(), ash);
    ParticleSystemDust* dust = effects.GetDust();
    ASSERT_NE(dust, nullptr);
    EXPECT_EQ(dust->GetResource(), Find<Abstract>("Rig_Dust"));
    EXPECT_EQ(dust->GetStorageClass(), GameObject::STORAGE_TRANSIENT);
    EXPECT_NEAR(effects.GetPosition().y, 0.0f, 1e-4f);  // the box stands on the ground
    EXPECT_FLOAT_EQ(dust->GetKickupBox().GetMax().x - dust->GetKickupBox().GetMin().x, 5.0f);

    // The same surface again changes nothing; another releases the old dust, which then ends
    // on its own; a surface without dust raises none.
    effects.SetSurface(ash);
    EXPECT_EQ(effects.GetDust(), dust);
    effects.SetSurface(stone);
    EXPECT_EQ(effects.GetDust(), nullptr);
    EXPECT_TRUE(dust->m_AutoDelete);
    EXPECT_EQ(dust->m_KickupRate, 0.0);
    effects.SetSurface(ash);
    ASSERT_NE(effects.GetDust(), nullptr);
    effects.SetSurface(nullptr);
    EXPECT_EQ(effects.GetDust(), nullptr);
    EXPECT_EQ(effects.GetSurface(), nullptr);

    // Without a dusty surface under it a bug raises no dust.
    RigBug* wader = Bug({0, 40, 0});
    SurfaceEffects dry(wader);
    dry.SetupDust({5, 0, 5}, {0, 1, 0}, 1.0f);
    EXPECT_EQ(dry.GetDust(), nullptr);
}

// A bug coming up out of the ground is set up below it, where the ray from a metre above its
// feet meets nothing; it raises its dust once it stands on the ground.
TEST_F(SurfaceEffectsTest, ABugSetUpBelowTheGroundRaisesItsDustOnceItStandsOnIt) {
    const ResourceMaterial* ash = Material("Ash", true);
    ASSERT_NE(ash, nullptr);
    Floor(0.0f, ash);
    RigBug* bug = Bug({4, -3, -2});
    SurfaceEffects effects(bug);
    effects.SetupDust({5, 0, 5}, {0, 1, 0}, 1.0f);
    EXPECT_EQ(effects.GetDust(), nullptr);
    effects.SetPosition({4, 0, -2});
    EXPECT_EQ(effects.GetSurface(), ash);
    ParticleSystemDust* dust = effects.GetDust();
    ASSERT_NE(dust, nullptr);
    EXPECT_NEAR(dust->GetKickupBox().GetMin().y, 0.0f, 1e-4f);
    // Found, the dust follows the bug and is not made again.
    effects.SetPosition({6, 0, -2});
    EXPECT_EQ(effects.GetDust(), dust);
}

TEST_F(SurfaceEffectsTest, ALowerRateKeepsTheEmissionTimeAHigherOneRestartsItFromNow) {
    const ResourceMaterial* ash = Material("Ash", true);
    RigBug* bug = Bug();
    SurfaceEffects effects(bug);
    effects.SetSurface(ash);
    ParticleSystemDust* dust = effects.GetDust();
    ASSERT_NE(dust, nullptr);
    effects.SetKickupRate(10.0);
    EXPECT_EQ(dust->m_LastT, ParticleSystemDust::kNever);
    for (int i = 0; i < 1000 && m_Clock.GetGameTime() < 1.0; ++i) Frame();
    dust->Process();
    // Empty, it starts two rate intervals back: two particles, emitted up to now.
    EXPECT_EQ(dust->GetLiveCount(), 2u);
    const double last = dust->m_LastT;
    EXPECT_NEAR(last, m_Clock.GetGameTime(), 1e-9);

    effects.SetKickupRate(2.0);
    EXPECT_EQ(dust->m_LastT, last);
    EXPECT_EQ(dust->m_KickupRate, 2.0);
    effects.SetKickupRate(30.0);
    EXPECT_EQ(dust->m_LastT, ParticleSystemDust::kNever);

    // A burst takes its own variance and leaves the configured one.
    effects.KickUpBurst(80, 4.0f);
    EXPECT_EQ(dust->GetLiveCount(), 82u);
    EXPECT_EQ(dust->m_KickupVariance, -1.0f);

    // Released, the system deletes itself once its last particle has died.
    effects.SetSurface(nullptr);
    for (int i = 0; i < 1000 && !dust->IsDeletionQueued(); ++i) {
        Frame();
        dust->Process();
    }
    EXPECT_TRUE(dust->IsDeletionQueued());
    EXPECT_EQ(dust->GetLiveCount(), 0u);
}

TEST_F(SurfaceEffectsTest, OutsidePlayTheDestructorLeavesTheDustAlone) {
    const ResourceMaterial* ash = Material("Ash", true);
    RigBug* bug = Bug();
    auto effects = std::make_unique<SurfaceEffects>(bug);
    effects->SetSurface(ash);
    effects->SetKickupRate(5.0);
    ParticleSystemDust* dust = effects->GetDust();
    ObjectRegistry::Instance().SetPhase(PHASE_SESSION);
    effects.reset();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_FALSE(dust->m_AutoDelete);
    EXPECT_EQ(dust->m_KickupRate, 5.0);
}

}  // namespace
}  // namespace bug_rig
