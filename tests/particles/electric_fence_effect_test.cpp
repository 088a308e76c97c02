// The electric fence's electricity: how many arcs a strike makes and how far they reach, where
// their far ends leap, how a strike burns, fades and ends with the fence light, and what a
// victim without a body, a victim gone mid-strike or a short arc life do.
#include <gtest/gtest.h>

#include <cmath>

#include "core/ObjectRegistry.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "tests/particles/ResourceTeardown.h"
#include "particles/resources/ResourceParticleElectricFence.h"
#include "particles/systems/ParticleHost.h"
#include "particles/systems/ParticleRandom.h"
#include "particles/systems/ParticleSystemElectricFence.h"
#include "resources/ResourceManager.h"
#include "tests/ai/AITestEntity.h"
#include "world/Collidable.h"
#include "world/WorldObjectLight.h"

namespace {

// Two posts 10 apart along x, `height` tall.
struct TwoPosts : ElectricFencePosts {
    Vec3 origins[2] = {{0, 0, 0}, {10, 0, 0}};
    float height = 3.0f;
    bool GetPostOrigin(int post, Vec3& out) const override {
        out = origins[post & 1];
        return true;
    }
    float GetPostHeight() const override { return height; }
};

// Someone touching the fence, with the bone boxes it is given (a box per bone, each at its own
// place in the world).
class Touching : public AITestEntity {
public:
    explicit Touching(eAITypeID kind = AITYPEID_ENTITY) : AITestEntity(kind) {}
    const AnimatedBoneBoxes* GetAnimatedBoneBoxes() const override { return bones.boxes.empty() ? nullptr : &bones; }
    void AddBone(const Vec3& centre) {
        AABoundingBox box;
        box.Set(centre - Vec3{0.1f, 0.1f, 0.1f}, centre + Vec3{0.1f, 0.1f, 0.1f});
        bones.boxes.push_back(box);
        bones.matrices.emplace_back();  // identity: the box is in the world already
    }
    AnimatedBoneBoxes bones;
};

class FenceEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReseedParticleRandom();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        GameTime::SetRealTimeSource(&Stopwatch);
        s_Seconds = 0;
        m_Clock.Reset(0.0);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        SetParticleHost({});
        m_Look = new ResourceParticleElectricFence;
        m_Look->SetName(ParticleSystemElectricFence::kResourceName);
        m_Look->m_TextureAlignAtPostPcent = 0.0f;
        m_Look->m_TextureAlignAtEndPcent = 0.0f;
        m_Look->m_ArcLife = 1.0f;
    }
    void TearDown() override {
        SetParticleHost({});
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        delete m_Look;
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        GameTime::SetRealTimeSource(nullptr);
        DestroyTuningAndResources();
    }
    void Frame(ParticleSystemElectricFence& effect, double seconds = 1.0 / 60.0) {
        s_Seconds += seconds;
        m_Clock.Advance();
        effect.Process();
    }
    // A player standing in the middle of the fence.
    Touching* Player() {
        auto* player = new Touching(AITYPEID_PLAYER);
        player->SetPosition({5, 0, 0});
        return player;
    }
    static long double Stopwatch() { return s_Seconds; }
    static inline long double s_Seconds = 0;
    GameTime m_Clock;
    GameObjectList m_Objects;
    ResourceParticleElectricFence* m_Look = nullptr;
    TwoPosts m_Posts;
};

TEST_F(FenceEffectTest, AStrikeMakesBurstsOfSparksOfArcsFromEachAnchor) {
    const struct {
        const char* what;
        float arcsPerSpark, sparksPerSec, sectionsPerArc;
        size_t perAnchor;  // sections in each anchor's list
    } cases[] = {
        {"the resource's defaults", 2.0f, 1.0f, 1.0f, 2},
        {"three sparks of one burst", 1.0f, 2.5f, 1.0f, 3},
        {"a burst and nine tenths is one", 1.9f, 1.0f, 1.0f, 1},
        {"twenty sections are cut to sixteen", 1.0f, 1.0f, 20.0f, 16},
        {"forty sections likewise", 1.0f, 1.0f, 40.0f, 16},
        {"two and a half sections are three", 1.0f, 1.0f, 2.5f, 3},
        {"bursts and sparks at most sixteen each", 100.0f, 100.0f, 1.0f, 256},
        {"no bursts", -1.0f, 1.0f, 1.0f, 0},
        {"no sparks", 2.0f, 0.0f, 1.0f, 0},
        {"no sections", 1.0f, 1.0f, 0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Look->m_ArcsPerSpark = c.arcsPerSpark;
        m_Look->m_SparksPerSec = c.sparksPerSec;
        m_Look->m_SectionsPerArc = c.sectionsPerArc;
        ParticleSystemElectricFence effect({5, 0, 0}, m_Posts);
        Touching* player = Player();
        ASSERT_TRUE(effect.Zap(m_Posts, player));
        for (int anchor = 0; anchor < 4; ++anchor) EXPECT_EQ(effect.GetArcs(anchor).size(), c.perAnchor);
        // The light jumps to the strike's range even when no arc is made.
        ASSERT_NE(effect.GetLight(), nullptr);
        EXPECT_EQ(effect.GetLight()->GetRange(), m_Look->m_LightRangeEffect);
        if (c.perAnchor == 0) {
            Frame(effect);
            EXPECT_FALSE(effect.IsStriking());
            EXPECT_EQ(effect.GetLight()->GetRange(), m_Look->m_LightRangePost);
        }
        delete player;
    }
}

TEST_F(FenceEffectTest, SixteenOfTwentySectionsCoverSixteenTwentiethsOfTheWay) {
    m_Look->m_ArcsPerSpark = 1.0f;
    m_Look->m_SectionsPerArc = 20.0f;
    ParticleSystemElectricFence effect({5, 0, 0}, m_Posts);
    Touching* player = Player();
    ASSERT_TRUE(effect.Zap(m_Posts, player));
    const auto& arc = effect.GetArcs(0);
    ASSERT_EQ(arc.size(), 16u);
    const Vec3 step = arc.front().m_End - arc.front().m_Position;
    const Vec3 covered = arc.back().m_End - effect.GetAnchor(0);
    for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR((&covered.x)[axis], 16.0f * (&step.x)[axis], 1e-4f);
    // The strike moved the high anchors down the posts.
    EXPECT_NEAR(effect.GetAnchor(1).y, 0.5556f * 3.0f, 1e-6f);
    EXPECT_NEAR(effect.GetAnchor(3).y, 0.5556f * 3.0f, 1e-6f);
    EXPECT_EQ(effect.GetAnchor(2), (Vec3{10, 0, 0}));
    delete player;
}

TEST_F(FenceEffectTest, ArcsLeapOntoThePlayerOrABoneAndCollapseWhenTooLong) {
    const struct {
        const char* what;
        eAITypeID kind;
        std::vector<Vec3> bones;
        Vec3 at;     // where the entity stands
        bool zaps;
        Vec3 aimed;  // where the arcs of anchor 0 end after a frame
    } cases[] = {
        {"the player, a unit above its feet", AITYPEID_PLAYER, {}, {5, 0, 0}, true, {5, 1, 0}},
        {"a body of one bone: that bone", AITYPEID_ENTITY, {{5, 2, 1}}, {5, 0, 0}, true, {5, 2, 1}},
        {"two bones: never the root", AITYPEID_ENTITY, {{9, 9, 9}, {4, 1, 0}}, {5, 0, 0}, true, {4, 1, 0}},
        {"a bone beyond 40 units: onto the start", AITYPEID_ENTITY, {{0, 0, 60}}, {0, 0, 60}, true, {0, 0, 0}},
        {"no body at all", AITYPEID_ENTITY, {}, {5, 0, 0}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ParticleSystemElectricFence effect({5, 0, 0}, m_Posts);
        auto* victim = new Touching(c.kind);
        victim->SetPosition(c.at);
        for (const Vec3& bone : c.bones) victim->AddBone(bone);
        EXPECT_EQ(effect.Zap(m_Posts, victim), c.zaps);
        if (c.zaps) {
            Frame(effect);
            for (const ParticleLine& section : effect.GetArcs(0)) {
                EXPECT_EQ(section.m_Position, c.aimed);
                EXPECT_EQ(section.m_End, effect.GetAnchor(0));
            }
        }
        delete victim;
    }
}

TEST_F(FenceEffectTest, AZapDuringAStrikeOnlyMirrorsTheTemplate) {
    ParticleSystemElectricFence effect({5, 0, 0}, m_Posts);
    Touching* player = Player();
    ASSERT_TRUE(effect.Zap(m_Posts, player));
    const size_t sections = effect.GetSectionCount();
    const uint32_t strikes = effect.GetStrikeCount();
    bool mirrored = false;
    for (int i = 0; i < 8; ++i) {
        const float u0 = effect.GetTemplate().m_U0;
        EXPECT_FALSE(effect.Zap(m_Posts, player));
        mirrored = mirrored || effect.GetTemplate().m_U0 != u0;
    }
    EXPECT_TRUE(mirrored);
    EXPECT_EQ(effect.GetSectionCount(), sections);
    EXPECT_EQ(effect.GetStrikeCount(), strikes);
    delete player;
}

// At 60 frames a second an arc life of 1 burns about a second and fades half a second, the
// light narrowing back from the strike's range; a quarter second into the fade it is half way.
// An arc life shorter than the fade no longer ends every section in one pass, but the strike
// still ends, its phase never below 0.
TEST_F(FenceEffectTest, AStrikeBurnsFadesAndEndsWithTheLightBackAtRest) {
    const struct {
        float arcLife;
        int burnFrames, fadeFrames;  // about; 0: not timed
    } cases[] = {{1.0f, 60, 30}, {0.2f, 12, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arcLife);
        m_Look->m_ArcLife = c.arcLife;
        ParticleSystemElectricFence effect({5, 0, 0}, m_Posts);
        Touching* player = Player();
        ASSERT_TRUE(effect.Zap(m_Posts, player));
        int frames = 0;
        while (effect.GetPhase() == 2 && frames < 1000) Frame(effect), ++frames;
        EXPECT_NEAR(frames, c.burnFrames, 1);
        EXPECT_EQ(effect.GetPhase(), 1);
        int fade = 0;
        float quarter = 0.0f;
        while (effect.IsStriking() && fade < 1000) {
            Frame(effect), ++fade;
            EXPECT_GE(effect.GetPhase(), 0);
            if (fade == 16) quarter = effect.GetLight()->GetRange();
        }
        EXPECT_LT(fade, 1000);
        if (c.fadeFrames) {
            EXPECT_NEAR(fade, c.fadeFrames, 1);
            EXPECT_NEAR(quarter, 0.5f * (m_Look->m_LightRangePost + m_Look->m_LightRangeEffect), 0.8f);
        }
        EXPECT_EQ(effect.GetPhase(), 0);
        EXPECT_EQ(effect.GetSectionCount(), 0u);
        EXPECT_EQ(effect.GetLight()->GetRange(), m_Look->m_LightRangePost);
        // Idle, it draws nothing; the next zap strikes again.
        ParticleBucket lists[5];
        effect.CollectParticles(lists, 0);
        for (const auto& list : lists) EXPECT_TRUE(list.empty());
        EXPECT_TRUE(effect.Zap(m_Posts, player));
        effect.CollectParticles(lists, 0);
        EXPECT_EQ(lists[0].size(), effect.GetPostLines().size() + effect.GetSectionCount());
        delete player;
    }
}

TEST_F(FenceEffectTest, AVictimGoneMidStrikeLeavesTheArcsOnTheirLastEnds) {
    ParticleSystemElectricFence effect({5, 0, 0}, m_Posts);
    Touching* player = Player();
    ASSERT_TRUE(effect.Zap(m_Posts, player));
    Frame(effect);
    const Vec3 last = effect.GetArcs(2).front().m_Position;
    delete player;
    for (int i = 0; i < 10; ++i) Frame(effect);
    EXPECT_EQ(effect.GetVictim(), nullptr);
    EXPECT_TRUE(effect.IsStriking());
    EXPECT_EQ(effect.GetArcs(2).front().m_Position, last);
}

TEST_F(FenceEffectTest, WithoutDynamicLightsThereIsNoLightButTheArcsStillStrike) {
    SetParticleHost({nullptr, [] { return 0; }, nullptr, nullptr});
    ParticleSystemElectricFence effect({5, 0, 0}, m_Posts);
    EXPECT_EQ(effect.GetLight(), nullptr);
    EXPECT_EQ(effect.GetPostLines().size(), 6u);
    Touching* player = Player();
    EXPECT_TRUE(effect.Zap(m_Posts, player));
    Frame(effect);
    EXPECT_EQ(effect.GetSectionCount(), 8u);
    delete player;
}

}  // namespace
