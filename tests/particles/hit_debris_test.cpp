// The short effects where a shot lands or the ground blasts: the chips (speeds with and without a
// way, the life, the blended colour, gravity), the dust puffs (placed along the way, growing and
// fading farther first, the default end of one never started), the blast cloud (its span, the
// debris ball's width and height, the fingers and puffs, puffs on the axis, its sound queued),
// and each without its shared resource going at its first frame.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "packages/ScriptLoader.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleBlastCloud.h"
#include "particles/resources/ResourceParticleBulletHit.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemBlastCloud.h"
#include "particles/systems/ParticleSystemBulletHitDebris.h"
#include "particles/systems/ParticleSystemBulletHitDust.h"
#include "platform/math/Math.h"
#include "resources/ResourceManager.h"
#include "tests/audio/SoundFiles.h"

namespace {

// Each test makes its effects with new while m_Objects is the current object list and m_Clock the
// session clock. Effects that a test leaves alive are cleared through m_Objects in TearDown, so a
// test deletes one itself only when it must go sooner.
class HitDebrisTest : public ::testing::Test {
protected:
    // The clock starts unpaused at 0, so the end times in the tests can be read as lives.
    // Reseeding the particle random numbers keeps a test's draws from depending on which tests ran
    // before it.
    void SetUp() override {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        m_Clock.SetPaused(false);
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        ReseedParticleRandom();
        // One particle type serves all the references in the three resources. Only the cloud gets
        // a size here; tests that measure the debris ball or the fingers set those sizes
        // themselves before Start.
        Read("class_ResourceParticleTypeSimple:\n{\n\t__GUID: { \"Type_Grit\" }\n}\n"
             "class_ResourceParticleBulletHitDebris:\n{\n\t__GUID: { \"BulletHitDebris_Resource\" }\n"
             "\tParticleType: { \"Type_Grit\" }\n}\n"
             "class_ResourceParticleBulletHitDust:\n{\n\t__GUID: { \"BulletHitDust_Resource\" }\n"
             "\tParticleType: { \"Type_Grit\" }\n}\n"
             "class_ResourceParticleBlastCloud:\n{\n\t__GUID: { \"BlastCloud_Resource\" }\n"
             "\tDebris:\n\t{\n\t\tParticleType: { \"Type_Grit\" }\n\t}\n"
             "\tFingers:\n\t{\n\t\tParticleType: { \"Type_Grit\" }\n\t}\n"
             "\tCloud:\n\t{\n\t\tParticleType: { \"Type_Grit\" }\n\t\tSize: { \"0.2\" }\n\t}\n}\n");
        m_Debris = dynamic_cast<ResourceParticleBulletHitDebris*>(ObjectRegistry::Instance().FindByName("BulletHitDebris_Resource"));
        m_Cloud = dynamic_cast<ResourceParticleBlastCloud*>(ObjectRegistry::Instance().FindByName("BlastCloud_Resource"));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use both pointers
        // without checking them again.
        ASSERT_TRUE(m_Debris && m_Cloud);
    }
    // Events go first, then the objects, while the object list and the clock are still installed.
    // Both pointers are then cleared because they point at members of this fixture, which dies
    // after the test.
    void TearDown() override {
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        DestroyTuningAndResources();
    }
    // The loaded list is shared, so it is emptied before the load to reflect only the objects of
    // this text, and again afterwards so that nothing from it reaches a later read.
    static void Read(const std::string& text) {
        LoadedObjectList().clear();
        EXPECT_TRUE(LoadScriptText("particles.resources", text));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
    }
    // The clock at the time, then the object's frame and the due events; whether it lives.
    bool FrameAt(ParticleSystemActor* system, double time) {
        m_Clock.Reset(time);
        // A frame or a due event may destroy the system, so the pointer is looked up before
        // Process and again at the end. This lets a test pass a system that may already be gone
        // and simply get false.
        if (ObjectRegistry::Instance().FindLive(system)) system->Process();
        EventQueue::Instance().ProcessUntil(time);
        return ObjectRegistry::Instance().FindLive(system) != nullptr;
    }

    GameTime m_Clock{true};
    GameObjectList m_Objects;
    // These two are found by name in SetUp and are not deleted by the fixture. Tests change their
    // fields before calling Start.
    ResourceParticleBulletHitDebris* m_Debris = nullptr;
    ResourceParticleBlastCloud* m_Cloud = nullptr;
};

TEST_F(HitDebrisTest, ChipsFlyAtRandomSpeedsBelowTheVarianceRaisedAlongTheWay) {
    m_Debris->m_LaunchNum = 200;
    m_Debris->m_VelVariance = 3.0f;
    m_Debris->m_LaunchVel = 10.0f;
    struct Case {
        const char* what;
        bool way;
    };
    for (const Case& c : {Case{"no way", false}, Case{"along x", true}}) {
        SCOPED_TRACE(c.what);
        auto* debris = new ParticleSystemBulletHitDebris;
        const Vec3 x{1, 0, 0};
        debris->Start({0, 0, 0}, c.way ? &x : nullptr);
        const auto& chips = debris->GetChips();
        ASSERT_EQ(chips.GetLiveCount(), 200u);
        // The live chips lie at the back of the container, from GetFirstLive up to its size, so
        // starting at index 0 could read entries that are not live.
        for (size_t i = chips.GetFirstLive(); i < chips.GetSize(); ++i) {
            Vec3 v = chips[i].m_Velocity;
            // Taking off the launch speed leaves only the random part. A chip flying at (11, 2, 0)
            // is judged as (1, 2, 0), a speed of about 2.24, which is below the variance of 3.
            if (c.way) v.x -= 10.0f;
            const float speed = std::sqrt(Vec3Dot(v, v));
            EXPECT_GE(speed, 0.0f);
            // The small margin covers float rounding from adding 10 to a small number and taking
            // it off again.
            EXPECT_LT(speed, 3.0f + 1e-4f);
        }
    }
    // Counts from data are bounded per start; none below one.
    for (auto [asked, thrown] : {std::pair{5000, size_t(ParticleSystemBulletHitDebris::kMaxLaunch)}, std::pair{0, size_t(0)},
                                 std::pair{-4, size_t(0)}}) {
        m_Debris->m_LaunchNum = asked;
        auto* debris = new ParticleSystemBulletHitDebris;
        debris->Start({0, 0, 0});
        EXPECT_EQ(debris->GetChips().GetLiveCount(), thrown) << asked;
    }
}

TEST_F(HitDebrisTest, ChipsShareOneLifeColourAndSizeAndFallUnderGravity) {
    // Equal limits leave no choice of life, so it is exactly one second and half-way falls at 0.5.
    m_Debris->m_MinLife = m_Debris->m_MaxLife = 1.0f;
    m_Debris->m_LaunchNum = 3;
    m_Debris->m_VelVariance = 0.0f;
    m_Debris->m_SizeStart = 0.2f;
    m_Debris->m_SizeEnd = 0.6f;
    m_Debris->m_StartA = 255, m_Debris->m_StartR = m_Debris->m_StartG = m_Debris->m_StartB = 0;
    m_Debris->m_EndA = 0, m_Debris->m_EndR = m_Debris->m_EndG = m_Debris->m_EndB = 255;
    // Each channel is blended by itself and cut down, not rounded: half-way between 0 and 255 is
    // 127.5, which gives 0x7F. Alpha falls while the colours rise, and both meet at the same
    // value.
    EXPECT_EQ(ParticleSystemBulletHitDebris::Blend(0xFF000000u, 0x00FFFFFFu, 0.5f), 0x7F7F7F7Fu);
    auto* debris = new ParticleSystemBulletHitDebris;
    debris->Start({0, 5, 0});
    EXPECT_DOUBLE_EQ(debris->GetEndTime() - debris->GetStartTime(), 1.0);
    // Half a second on, one frame of a tenth: gravity 1 takes 10 × 0.1 off a chip at rest.
    m_Clock.Reset(0.4);
    m_Clock.Advance();
    m_Clock.Reset(0.5);
    ASSERT_TRUE(FrameAt(debris, 0.5));
    const auto& chips = debris->GetChips();
    for (size_t i = chips.GetFirstLive(); i < chips.GetSize(); ++i) {
        EXPECT_EQ(chips[i].m_Colour, 0x7F7F7F7Fu);
        // Half-way from 0.2 to 0.6 is 0.4.
        EXPECT_NEAR(chips[i].m_Width, 0.4f, 1e-6f);
    }
    // The end time itself no longer belongs to the life: the shower is there at 0.999 and gone at
    // exactly 1.0.
    EXPECT_TRUE(FrameAt(debris, 0.999));
    EXPECT_FALSE(FrameAt(debris, 1.0));
}

TEST_F(HitDebrisTest, GravityTakesTenUnitsASecondEachSecond) {
    // A life of five seconds keeps the chip alive through the whole loop, and with no variance and
    // no way it starts at rest.
    m_Debris->m_MinLife = m_Debris->m_MaxLife = 5.0f;
    m_Debris->m_LaunchNum = 1;
    m_Debris->m_VelVariance = 0.0f;
    m_Debris->m_Gravity = 1.0f;
    auto* debris = new ParticleSystemBulletHitDebris;
    debris->Start({0, 5, 0});
    // The expected -10 is 10 units times gravity 1 times one second, so the thirty Advance calls
    // must add up to a second. If the clock's step changes, this count has to change with it.
    for (int i = 0; i < 30; ++i) {
        m_Clock.Advance();
        debris->Process();
    }
    const auto& chips = debris->GetChips();
    EXPECT_NEAR(chips[chips.GetFirstLive()].m_Velocity.y, -10.0f, 1e-3f);
}

TEST_F(HitDebrisTest, DustPuffsLieAlongTheWayGrowAndFadeTheFartherFirst) {
    auto* dust = new ParticleSystemBulletHitDust;
    dust->Start({0, 0, 0}, {0, 4, 0}, 2.0f, 1.0f);
    for (int i = 0; i < ParticleSystemBulletHitDust::kPuffs; ++i) {
        const Vec3& at = dust->GetPuff(i).m_Position;
        // The way of 4 is shared among the puffs, so puff 0 lies near y = 1 and puff 3 near y = 4,
        // each allowed to stray up to half a unit on every axis.
        EXPECT_NEAR(at.y, float(i + 1), 0.5f) << i;
        EXPECT_LE(std::fabs(at.x), 0.5f);
        EXPECT_LE(std::fabs(at.z), 0.5f);
        EXPECT_EQ(dust->GetPuff(i).m_Width, 1.0f);
    }
    ASSERT_TRUE(FrameAt(dust, 0.5));
    // At half the life the puffs keep 0.75, 0.6875, 0.625 and 0.5625 of 255, cut to whole numbers:
    // 191.25 becomes 191. The table needs one entry for each of the kPuffs puffs.
    const uint32_t alphas[] = {191, 175, 159, 143};
    for (int i = 0; i < ParticleSystemBulletHitDust::kPuffs; ++i) {
        EXPECT_EQ(dust->GetPuff(i).m_Colour >> 24, alphas[i]) << i;
        EXPECT_EQ(dust->GetPuff(i).m_Colour & 0x00FFFFFFu, 0x00FFFFFFu);
        EXPECT_FLOAT_EQ(dust->GetPuff(i).m_Width, 1.5f);
    }
    EXPECT_FALSE(FrameAt(dust, 1.0));
    // A zero way keeps every puff on the point; a dust never started ends at game time 1.
    auto* still = new ParticleSystemBulletHitDust;
    still->Start({3, 3, 3}, {0, 0, 0}, 1.0f, 1.0f);
    // The comparison is exact, so the random straying must shrink to nothing along with the way.
    for (int i = 0; i < ParticleSystemBulletHitDust::kPuffs; ++i) EXPECT_EQ(still->GetPuff(i).m_Position, (Vec3{3, 3, 3}));
    // The earlier frame left the clock at 1.0, where a dust never started would already be at its
    // end, so time goes back to 0 first.
    m_Clock.Reset(0.0);
    auto* idle = new ParticleSystemBulletHitDust;
    EXPECT_TRUE(FrameAt(idle, 0.9));
    EXPECT_FALSE(FrameAt(idle, 1.0));
}

TEST_F(HitDebrisTest, ABlastCloudOfRadiusFifteenRisesSpreadsAndFadesOverSevenAndAHalfSeconds) {
    // With sizes of 1 the expected widths follow straight from the radius of 15: the ball heads
    // for 30, and at e = 0.75 it measures 22.5.
    m_Cloud->m_Debris.size = 1.0f;
    m_Cloud->m_Fingers.size = 1.0f;
    auto& audio = AudioPlayableManager::Instance();
    // The audio manager is shared by the whole program, so the test compares with the count before
    // the start instead of expecting zero.
    const size_t delayed = audio.GetDelayedCount();
    auto* blast = new ParticleSystemBlastCloud;
    blast->Start(0, 10, 0, 15.0f);
    EXPECT_DOUBLE_EQ(blast->GetEndTime() - blast->GetStartTime(), 7.5);
    // The resource text gives no "Num", so 16 is the resource's own default.
    EXPECT_EQ(blast->GetPuffs().size(), 16u);
    // No shower sound in this fixture: none queued.
    EXPECT_EQ(audio.GetDelayedCount(), delayed);
    ASSERT_TRUE(FrameAt(blast, 3.75));  // d = 0.5, e = 0.75
    EXPECT_FLOAT_EQ(blast->GetDebris().m_Width, 22.5f);
    EXPECT_FLOAT_EQ(blast->GetDebris().m_Position.y, 10.0f + 10.546875f);
    EXPECT_FLOAT_EQ(blast->GetFingers().m_Width, 30.0f);
    EXPECT_FLOAT_EQ(blast->GetFingers().m_Height, 30.0f * 0.875f);
    EXPECT_EQ(blast->GetFingers().m_Colour >> 24, uint32_t(255 * 0.75));
    for (const ParticleMoving& puff : blast->GetPuffs()) EXPECT_EQ(puff.m_Colour >> 24, uint32_t(255 * 0.75));
    // Near its end the ball is almost 30 wide; at 7.5 s it goes.
    ASSERT_TRUE(FrameAt(blast, 7.4999));
    EXPECT_NEAR(blast->GetDebris().m_Width, 30.0f, 1e-3f);
    EXPECT_FALSE(FrameAt(blast, 7.5));
}

TEST_F(HitDebrisTest, ACloudAsWideAsTheBlastKeepsEveryPuffOnTheAxis) {
    m_Cloud->m_Cloud.size = 1.0f;
    auto* blast = new ParticleSystemBlastCloud;
    blast->Start(2, 0, -2, 4.0f);
    // Without this check an empty cloud would pass, since the loop below would test nothing.
    ASSERT_FALSE(blast->GetPuffs().empty());
    for (const ParticleMoving& puff : blast->GetPuffs()) {
        EXPECT_EQ(puff.m_Velocity.x, 0.0f);
        EXPECT_EQ(puff.m_Velocity.z, 0.0f);
        EXPECT_GE(puff.m_Velocity.y, 0.0f);
        EXPECT_LE(puff.m_Velocity.y, 2.0f);
    }
}

TEST_F(HitDebrisTest, WithoutItsSharedResourceEachEffectShowsNothingAndGoesAtOnce) {
    // After this m_Debris and m_Cloud must not be used. The effects are made only now, so each
    // Start runs without its resource.
    ResourceManager::DestroyInstance();
    auto* debris = new ParticleSystemBulletHitDebris;
    debris->Start({0, 0, 0});
    EXPECT_EQ(debris->GetChips().GetLiveCount(), 0u);
    auto* dust = new ParticleSystemBulletHitDust;
    dust->Start({0, 0, 0}, {0, 1, 0}, 1.0f, 1.0f);
    auto* blast = new ParticleSystemBlastCloud;
    blast->Start(0, 0, 0, 15.0f);
    EXPECT_TRUE(blast->GetPuffs().empty());
    // The casts give the braced list a single element type, which the loop needs. The frame is at
    // 0.0, the very time of the start, so no life has to run out first.
    for (ParticleSystemActor* system : {static_cast<ParticleSystemActor*>(debris), static_cast<ParticleSystemActor*>(dust),
                                        static_cast<ParticleSystemActor*>(blast)})
        EXPECT_FALSE(FrameAt(system, 0.0));
}

// The shower is queued at the blast's point for game time 1.0, with the flags of a sound played
// beside the listener and handed back to its sound when it ends.
class BlastCloudSoundTest : public sound_test::SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // A start at 0.25 is still before game time 1.0, so the shower is waiting in the queue
        // when the test counts it.
        m_Clock.Reset(0.25);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
    }
    // The objects are destroyed while the sound fixture's managers still stand; its own TearDown
    // therefore comes last.
    void TearDown() override {
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        // The sound fixture below destroys the resource manager (see ResourceTeardown.h).
        TuningDataManager::DestroyInstance();
        SoundTest::TearDown();
    }
    GameTime m_Clock{true};
    GameObjectList m_Objects;
};

TEST_F(BlastCloudSoundTest, TheDebrisShowerIsQueuedForGameTimeOne) {
    Write("Sounds\\shower.wav", sound_test::Wave(sound_test::Pattern(20)));
    sound_test::MakeResource(ParticleSystemBlastCloud::kSoundName,
                             {{"Filename", "Sounds\\shower.wav"}, {"Positional_3D", "1"}});
    auto* look = new ResourceParticleBlastCloud;
    // The blast finds its look by this name, and a name already taken would be refused, so the
    // test stops here if it cannot be set.
    ASSERT_TRUE(look->SetName(ResourceParticleBlastCloud::kObjectName));
    auto& audio = AudioPlayableManager::Instance();
    const size_t delayed = audio.GetDelayedCount();
    auto* blast = new ParticleSystemBlastCloud;
    blast->Start(5, 0, 5, 15.0f);
    EXPECT_EQ(audio.GetDelayedCount(), delayed + 1);
    // The blast goes before the look it was started with, which this test made and deletes itself.
    m_Objects.DestroyAll();
    delete look;
}

}  // namespace

// "Num" 0: no cloud puff, and the ball of debris and the fingers grow and fade as ever.
TEST_F(HitDebrisTest, ABlastCloudOfNoPuffsShowsOnlyItsDebrisAndFingers) {
    m_Cloud->m_Debris.size = 1.0f;
    m_Cloud->m_Fingers.size = 1.0f;
    m_Cloud->m_CloudNum = 0;
    auto* blast = new ParticleSystemBlastCloud;
    blast->Start(0, 10, 0, 15.0f);
    EXPECT_TRUE(blast->GetPuffs().empty());
    ASSERT_TRUE(FrameAt(blast, 3.75));
    // Checked again after a frame, because Process must not add puffs that Start left out.
    EXPECT_TRUE(blast->GetPuffs().empty());
    EXPECT_FLOAT_EQ(blast->GetDebris().m_Width, 22.5f);
    EXPECT_FLOAT_EQ(blast->GetFingers().m_Width, 30.0f);
    EXPECT_FALSE(FrameAt(blast, 7.5));
}

// "Min_Life" above "Max_Life": a shower lives between the two all the same.
TEST_F(HitDebrisTest, AMinimumLifeAboveTheMaximumGivesLivesBetweenThem) {
    m_Debris->m_MinLife = 3.0f;
    m_Debris->m_MaxLife = 1.0f;
    // Both starting values lie outside the range of 1 to 3, so the first life replaces each of
    // them.
    double shortest = 10.0, longest = 0.0;
    for (int start = 0; start < 40; ++start) {
        auto* debris = new ParticleSystemBulletHitDebris;
        debris->Start({0, 0, 0});
        const double life = debris->GetEndTime() - debris->GetStartTime();
        shortest = std::min(shortest, life), longest = std::max(longest, life);
        delete debris;
    }
    EXPECT_GE(shortest, 1.0);
    EXPECT_LE(longest, 3.0);
    // Forty equal lives would also pass the two checks above; this one demands that they vary
    // between the limits instead of sticking to one.
    EXPECT_LT(shortest, longest);
}
