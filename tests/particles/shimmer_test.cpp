// The shimmer's trail: drops spaced along the path by the rate, oldest first, the rest of the
// path carried; a jump capped at a thousand drops; a pause that restarts the trail; nothing to
// follow or a rate of 0; and its resource's defaults.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/ObjectRegistry.h"
#include "core/TextObjectReader.h"
#include "game/objects/GameObjectList.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleShimmer.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemShimmer.h"
#include "platform/math/Math.h"
#include "resources/ResourceManager.h"

namespace {

// All trails of a test follow the one m_Matrix through a pointer, so MoveTo moves every trail
// already made. The matrix belongs to the fixture and so outlives TearDown, where the object list
// is emptied while it is still the current one.
class ShimmerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameObjectList::SetCurrent(&m_Objects);
        // Reseeding gives each test the same random sequence whichever tests ran before it.
        ReseedParticleRandom();
        m_Matrix = MatrixIdentity();
    }
    void TearDown() override {
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        DestroyTuningAndResources();
    }
    // The counter gives each look a fresh name, so the lookup cannot return one made earlier in
    // the test. The result is null if the name is not found or belongs to another type.
    ResourceParticleShimmer* Look(const std::string& body) {
        const std::string name = "Shimmer_Look_" + std::to_string(++m_Made);
        LoadedObjectList().clear();
        EXPECT_TRUE(LoadScriptText("shimmer.resources",
                                   "class_ResourceParticleShimmer:\n{\n\t__GUID: { \"" + name + "\" }\n" + body + "}\n"));
        ReflectLoadedObjects(false);
        LoadedObjectList().clear();
        return dynamic_cast<ResourceParticleShimmer*>(ObjectRegistry::Instance().FindByName(name));
    }
    ParticleSystemShimmer* Trail(const std::string& body) {
        auto* shimmer = new ParticleSystemShimmer(Look(body));
        shimmer->m_FollowMatrix = &m_Matrix;
        return shimmer;
    }
    // The position is absolute, not a step from the last one, and the whole matrix is replaced.
    void MoveTo(const Vec3& at) { m_Matrix = MatrixTranslation(at.x, at.y, at.z); }

    Matrix44 m_Matrix;
    GameObjectList m_Objects;
    int m_Made = 0;
};

TEST_F(ShimmerTest, AResourceNamingNothingHasTheTablesDefaults) {
    ResourceParticleShimmer* look = Look("");
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->m_StartColour, 0xFFFFFFFFu);
    // The end colour is the same white with alpha 0, so by default a drop fades out without
    // changing its tint.
    EXPECT_EQ(look->m_EndColour, 0x00FFFFFFu);
    EXPECT_EQ(look->m_Rate, 10.0f);
    EXPECT_EQ(look->m_Life, 1.0f);
    EXPECT_EQ(look->m_Drag, 1.0f);
    EXPECT_EQ(look->m_Gravity, 0.0f);
    EXPECT_EQ(look->m_Random, 1.0f);
    EXPECT_EQ(look->GetKeyName(), "SmokeTrail_Resource");
}

TEST_F(ShimmerTest, DropsAreSpacedByTheRateOldestFirstAndTheRestCarried) {
    // Rate counts drops per unit of distance here: at 10, one falls every 0.1 units. Random is set
    // to 0 so that the positions can be predicted.
    ParticleSystemShimmer* shimmer = Trail("\tRate: { \"10\" }\n\tLife: { \"5\" }\n\tRandom: { \"0\" }\n");
    shimmer->Step(10.0, 0.1f);  // the first frame only starts the trail
    EXPECT_EQ(shimmer->GetParticles().GetLiveCount(), 0u);
    MoveTo({1.0f, 0.0f, 0.0f});
    shimmer->Step(10.1, 0.1f);
    auto& drops = shimmer->GetParticles();
    // The tenth drop would fall at exactly 1.0, and as 0.1 has no exact binary form, rounding
    // decides whether it comes in this frame or waits. Both counts are right.
    ASSERT_GE(drops.GetLiveCount(), 9u);
    ASSERT_LE(drops.GetLiveCount(), 10u);
    // k starts at 1 because the first drop falls one spacing after the start, not on it. The
    // velocity term allows for the 0.1 s the drops have already moved within this step.
    for (size_t i = drops.GetFirstLive(), k = 1; i < drops.GetSize(); ++i, ++k) {
        EXPECT_NEAR(drops[i].m_Position.x, 0.1f * float(k) + drops[i].m_Velocity.x * 0.1f, 1e-4f);
        if (i > drops.GetFirstLive()) {
            // m_Time grows with age, so it must fall from one index to the next.
            EXPECT_GT(drops[i - 1].m_Time, drops[i].m_Time) << "oldest first";
        }
    }
    EXPECT_LT(shimmer->m_LastDropPoint.x, 1.0f);
    EXPECT_GE(shimmer->m_LastDropPoint.x, 0.9f - 1e-4f) << "the rest waits for the next frame";
}

TEST_F(ShimmerTest, AJumpDropsAtMostAThousand) {
    ParticleSystemShimmer* shimmer = Trail("\tRate: { \"10\" }\n\tLife: { \"5\" }\n");
    shimmer->Step(10.0, 0.1f);
    // At 10 drops a unit this jump would call for 10000 drops, ten times the cap.
    MoveTo({1000.0f, 0.0f, 0.0f});
    shimmer->Step(10.1, 0.1f);
    EXPECT_LE(shimmer->GetParticles().GetLiveCount(), 1000u);
    EXPECT_GE(shimmer->GetParticles().GetLiveCount(), 999u);
}

TEST_F(ShimmerTest, APauseRestartsTheTrailAndNothingToFollowOrNoRateDropsNothing) {
    struct Case {
        const char* rate;
        bool follows;
        double pause;
        size_t dropped;
    } cases[] = {
        {"10", true, 0.1, 9},     // moving on
        {"10", true, 1.2, 0},     // over a second and a frame: starts afresh
        {"10", false, 0.1, 0},    // nothing to follow
        {"0", true, 0.1, 0},      // no rate
        {"-5", true, 0.1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " " << c.pause);
        // The matrix is shared by all the cases, so it has to go back to the origin before the new
        // trail takes its first step there.
        MoveTo({0.0f, 0.0f, 0.0f});
        ParticleSystemShimmer* shimmer = Trail(std::string("\tRate: { \"") + c.rate + "\" }\n\tLife: { \"5\" }\n");
        if (!c.follows) shimmer->m_FollowMatrix = nullptr;
        shimmer->Step(10.0, 0.1f);
        MoveTo({1.0f, 0.0f, 0.0f});
        shimmer->Step(10.0 + c.pause, 0.1f);
        EXPECT_GE(shimmer->GetParticles().GetLiveCount(), c.dropped);
        // One extra drop is allowed for the rounding at the end of the path, but a case that
        // expects none must have exactly none.
        EXPECT_LE(shimmer->GetParticles().GetLiveCount(), c.dropped ? c.dropped + 1 : 0);
    }
}

TEST_F(ShimmerTest, ParticlesFadeFromTheStartColourAndDieAtTheirLife) {
    // The rate keeps its default of 10, but the matrix never moves, so the three burst particles
    // are the only ones there can be.
    ParticleSystemShimmer* shimmer = Trail("\tLife: { \"1\" }\n\tDrag: { \"0\" }\n");
    shimmer->EmitBurst(3);
    ASSERT_EQ(shimmer->GetParticles().GetLiveCount(), 3u);
    shimmer->Step(10.0, 0.5f);
    auto& drops = shimmer->GetParticles();
    // Half way through its life the alpha lies midway between 0xFF and 0: 127.5, truncated to 127.
    EXPECT_EQ(drops[drops.GetFirstLive()].m_Colour >> 24, 127u);
    shimmer->Step(10.5, 0.5f);
    // The two half-second steps bring the age to exactly the life of 1, and that already ends a
    // particle.
    EXPECT_EQ(drops.GetLiveCount(), 0u);
}

}  // namespace
