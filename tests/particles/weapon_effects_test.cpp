// The weapons' effects seen from their owners: the muzzle flash and the tracer bind their
// resources by name and record and count what they start, the tracer at most at its
// resource's rate; the carbine's effect resource holds its six sounds and is the current one.
#include <gtest/gtest.h>

#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "particles/resources/ResourceParticleTracerFire.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemMuzzleFlash.h"
#include "particles/systems/ParticleSystemTracerFire.h"
#include "particles/systems/ParticleSystemShotgunMuzzleFlash.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk2Carbine.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk2Shotgun.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk2Zoom.h"
#include "particles/effects/ResourceObjectSFXShotgun.h"
#include "core/RandomR250.h"
#include "resources/ResourceObject.h"

namespace {

class WeaponEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
    }
    void TearDown() override { GameTime::SetSessionClock(nullptr); }
    GameTime m_Clock;
};

TEST_F(WeaponEffectsTest, AFlashIsRecordedWhereTheMatrixCarriesItsOffset) {
    ParticleSystemMuzzleFlash flash;
    flash.SetResourceByName("MuzzleFlash_Resource_Mk2_Carbine_And_ShotGun");
    EXPECT_EQ(flash.GetResourceRef().GetKeptName(), "MuzzleFlash_Resource_Mk2_Carbine_And_ShotGun");
    EXPECT_EQ(flash.GetStorageClass(), GameObject::STORAGE_TRANSIENT);
    Matrix44 m;
    m.m[3][0] = 10.0f;
    const uint64_t total = ParticleSystemMuzzleFlash::GetTotalStartCount();
    m_Clock.Reset(2.0);
    flash.Start(&m, {0.125f, -0.1f, 0.525f}, true);
    flash.Start(&m, {0.0f, 0.1f, 0.0f}, false);
    EXPECT_EQ(flash.GetStartCount(), 2u);
    EXPECT_EQ(ParticleSystemMuzzleFlash::GetTotalStartCount(), total + 2);
    EXPECT_FLOAT_EQ(flash.GetLastFlash().position.x, 10.0f);
    EXPECT_FLOAT_EQ(flash.GetLastFlash().position.y, 0.1f);
    EXPECT_FALSE(flash.GetLastFlash().typeA);
    EXPECT_DOUBLE_EQ(flash.GetLastFlash().time, 2.0);
}

TEST_F(WeaponEffectsTest, ATracerIsFiredAtMostAtItsResourcesRate) {
    auto* resource = new ResourceParticleTracerFire;
    resource->m_NumPerSecond = 5.0f;
    resource->SetName("Tracer_Rate5");
    resource->DeclareVariables();
    ParticleSystemTracerFire tracer;
    // No resource yet: nothing to draw, nothing fired.
    tracer.SetResourceByName("Tracer_Missing");
    EXPECT_FALSE(tracer.Fire({0, 0, 0}, {0, 0, 10}, {0, 0, 0}, nullptr));
    tracer.SetResourceByName("Tracer_Rate5");
    ASSERT_EQ(tracer.GetResourceRef().GetResource(), resource);
    // Shots are refused until 1/5 s of game time has passed, and then at most one per 1/5 s.
    const struct {
        double time;
        bool fired;
    } shots[] = {{0.1, false}, {0.2, true}, {0.3, false}, {0.39, false}, {0.41, true}};
    for (const auto& shot : shots) {
        m_Clock.Reset(shot.time);
        EXPECT_EQ(tracer.Fire({1, 2, 3}, {4, 5, 6}, {0, 0, 0}, nullptr), shot.fired) << shot.time;
    }
    EXPECT_EQ(tracer.GetFireCount(), 2u);
    EXPECT_FLOAT_EQ(tracer.GetLastTracer().to.z, 6.0f);
    EXPECT_DOUBLE_EQ(tracer.GetLastTracer().time, 0.41);
    delete resource;
}

TEST_F(WeaponEffectsTest, TheShotgunFlashFollowsItsAttachmentAndKeepsTheVariantGiven) {
    ReseedParticleRandom();
    ParticleSystemShotgunMuzzleFlash flash;
    flash.SetResourceByName("MoritiaMuzzleFlash_Resource_Shotgun");
    EXPECT_EQ(flash.GetResourceRef().GetKeptName(), "MoritiaMuzzleFlash_Resource_Shotgun");
    // Unattached: at the offset itself.
    flash.SetAttachment(nullptr, {1.0f, 2.0f, 3.0f});
    flash.Start(0);
    EXPECT_FLOAT_EQ(flash.GetLastFlash().position.z, 3.0f);
    Matrix44 m;
    m.m[3][0] = 10.0f;
    flash.SetAttachment(&m, {0.5f, 0.0f, 1.0f});
    const uint64_t total = ParticleSystemShotgunMuzzleFlash::GetTotalStartCount();
    for (int32_t variant : {0, 1, 2, 7, 1, 2, 0, 1}) {
        // The attachment is followed as it moves.
        m.m[3][1] = float(variant);
        m_Clock.Reset(0.1 * variant);
        // The first billboard's mirroring is the particles' generator's next draw.
        const uint32_t draw = RandomR250Generator(ParticleRandomGenerator()).Next();
        flash.Start(variant);
        const ParticleSystemShotgunMuzzleFlash::Flash& last = flash.GetLastFlash();
        EXPECT_EQ(last.variant, variant);
        EXPECT_FLOAT_EQ(last.position.x, 10.5f);
        EXPECT_FLOAT_EQ(last.position.y, float(variant));
        EXPECT_DOUBLE_EQ(last.time, 0.1 * variant);
        EXPECT_EQ(last.mirrorU, (draw & 1u) != 0);
        EXPECT_EQ(last.mirrorV, (draw & 2u) != 0);
    }
    EXPECT_EQ(flash.GetStartCount(), 9u);
    EXPECT_EQ(ParticleSystemShotgunMuzzleFlash::GetTotalStartCount(), total + 8);
}

}  // namespace
