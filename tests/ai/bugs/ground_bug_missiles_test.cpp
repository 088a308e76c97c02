// The ground bugs' spits and effect resources: the fireball bursts at the first thing it meets
// with the blast it was given, sparing its spitter; the shard hits once with its factor's share
// of the damage or ends at its life; each kind's current effect resource.
#include <gtest/gtest.h>

#include "ai/bugs/AIMissileCliffMite.h"
#include "ai/bugs/AIMissileTigerSpit.h"
#include "core/ObjectRegistry.h"
#include "particles/systems/ParticleSystemDustEx.h"
#include "tests/ai/bugs/GroundBugRig.h"

namespace bug_rig {
namespace {

TEST_F(GroundBugTest, AFireballBurstsAtTheFirstThingItMeetsSparingItsSpitter) {
    RecordingGround* ground = Floor<RecordingGround>();
    Target spitter;
    spitter.SetPosition({0, 0, 0});
    spitter.UpdateContext();
    auto* spit = new AIMissileTigerSpit;
    spit->SetBlast(20.0f, 1.0f, 1.5f);
    // From inside the spitter, down at the ground in front of it.
    spit->Launch({0, 1, 0}, {0, -1, 4}, &spitter);
    EXPECT_NEAR(Vec3Length(spit->GetVelocity()), 20.0f, 1e-4f);  // the tiger spit's bolt speed
    const uint64_t bursts = AIMissileTigerSpit::GetBurstCount();
    for (int i = 0; i < 120 && !spit->HasBurst(); ++i) {
        Frame();
        spit->Process();
    }
    ASSERT_TRUE(spit->HasBurst());
    EXPECT_EQ(AIMissileTigerSpit::GetBurstCount(), bursts + 1);
    EXPECT_NEAR(spit->GetBurstPoint().y, 0.0f, 1e-3f);
    EXPECT_TRUE(spitter.hits.empty());
    ASSERT_FALSE(ground->hits.empty());
    EXPECT_GT(ground->hits.back().m_Intensity[DAMAGETYPE_BLAST], 0.0f);
}

TEST_F(GroundBugTest, AFireballsGlowOutlivesTheSpitThatLentItsMatrix) {
    Floor<RecordingGround>();
    Target spitter;
    auto* fireball = new ResourceParticleDustEx;
    // A glow let out where the spit bursts, for a quarter second.
    fireball->m_KickupRate = 96.0f;
    fireball->m_Moving = false;
    fireball->m_NotMovingLife = 0.25f;
    fireball->m_LifeTime = 1.0f;
    auto* spit = new AIMissileTigerSpit(ResourcePtr<ResourceParticleDustEx>(fireball),
                                        ResourcePtr<ResourceParticleSmokeTrail>());
    spit->Launch({0, 1, 0}, {0, -1, 4}, &spitter);
    for (int i = 0; i < 120 && !spit->HasBurst(); ++i) {
        Frame();
        spit->Process();
    }
    ASSERT_TRUE(spit->HasBurst());
    const Vec3 at = spit->GetBurstPoint();
    ParticleSystemDustEx* glow = nullptr;
    for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects())
        if (auto* burst = dynamic_cast<ParticleSystemDustEx*>(object)) glow = burst;
    ASSERT_NE(glow, nullptr);
    EXPECT_NE(glow->GetFrameMatrix(), nullptr);

    // The spit goes as its burst begins; the glow, which was following the spit's own frame,
    // keeps its particles at the burst point and never reads the freed matrix.
    delete spit;
    EXPECT_EQ(glow->GetOwnerMatrix(), nullptr);
    EXPECT_EQ(glow->GetFrameMatrix(), nullptr);
    for (int i = 0; i < 6; ++i) {
        Frame();
        glow->Process();
    }
    ASSERT_GT(glow->GetLiveCount(), 0u);
    const auto& particles = glow->GetParticles();
    for (size_t i = particles.GetFirstLive(); i < particles.GetSize(); ++i)
        EXPECT_LT(Vec3Length(particles[i].m_Position - at), 3.0f);
}

TEST_F(GroundBugTest, AShardHitsOnceWithItsShareOfTheDamageOrEndsAtItsLife) {
    Target mite;
    Target victim;
    victim.SetPosition({0, 0, 10});
    victim.UpdateContext();
    const int users = AIMissileCliffMite::GetUserCount();
    AIMissileCliffMite::AddUser();
    EXPECT_EQ(AIMissileCliffMite::GetUserCount(), users + 1);
    AIMissileCliffMite::RemoveUser();
    EXPECT_EQ(AIMissileCliffMite::GetUserCount(), users);

    auto* shard = new AIMissileCliffMite(0.5f);
    shard->Launch({0, 1, 0}, {0, 0, 2}, &mite);
    EXPECT_NEAR(Vec3Length(shard->GetVelocity()), 25.0f, 1e-4f);
    for (int i = 0; i < 200 && !shard->HasEnded(); ++i) {
        Frame();
        shard->Process();
    }
    ASSERT_TRUE(shard->HasHit());
    ASSERT_EQ(victim.hits.size(), 1u);
    EXPECT_FLOAT_EQ(victim.hits[0].m_Intensity[DAMAGETYPE_PIERCESOFT], 6.0f);  // 12 x 0.5
    EXPECT_EQ(victim.hits[0].m_pAggressor, &mite);

    // Into open sky it flies its 2.5 seconds and ends with nothing hit.
    auto* lost = new AIMissileCliffMite(1.0f);
    const double launched = m_Clock.GetGameTime();
    lost->Launch({0, 1, 0}, {0, 1, 0}, &mite);
    while (!lost->HasEnded() && m_Clock.GetGameTime() < launched + 5.0) {
        Frame();
        lost->Process();
    }
    EXPECT_TRUE(lost->HasEnded());
    EXPECT_FALSE(lost->HasHit());
    EXPECT_NEAR(m_Clock.GetGameTime() - launched, 2.5, 2 * kStep);
    EXPECT_EQ(victim.hits.size(), 1u);
}

TEST_F(GroundBugTest, EachKindsEffectResourceIsTheLastMadeAndGoesWithAnyOfItsKind) {
    auto* first = new ResourceObjectSFXBlaster;
    auto* second = new ResourceObjectSFXBlaster;
    auto* mite = new ResourceObjectSFXCliffMite;
    EXPECT_EQ(ResourceObjectSFXBlaster::GetInstance(), second);
    EXPECT_EQ(ResourceObjectSFXCliffMite::GetInstance(), mite);
    EXPECT_EQ(ResourceObjectSFXChariot::GetInstance(), nullptr);
    EXPECT_EQ(first->GetInternedKeyName(), InternedName("ResourceSFXBlaster"));
    EXPECT_EQ(mite->GetName(), "AIResourceObjectSFXCliffMite");
    EXPECT_EQ(first->GetSoundDeath(), nullptr);
    EXPECT_EQ(first->GetMaterial(), nullptr);
    delete first;
    // Any of the kind going leaves none current: a bug never reads one that is gone.
    EXPECT_EQ(ResourceObjectSFXBlaster::GetInstance(), nullptr);
    EXPECT_EQ(ResourceObjectSFXCliffMite::GetInstance(), mite);
    delete second;
    delete mite;
}

}  // namespace
}  // namespace bug_rig
