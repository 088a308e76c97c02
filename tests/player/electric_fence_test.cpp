// The electric fence: how often it tests the gap between its posts and at which heights, what
// it strikes and with what, how its arc and crack answer a strike, and how its posts take
// damage and switch.
#include <gtest/gtest.h>

#include <vector>

#include "audio/AudioPlayableManager.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimation.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/effects/ResourceObjectSFXElectricFence.h"
#include "particles/resources/ResourceParticleElectricFence.h"
#include "player/weapons/AIElectricFence.h"
#include "tests/ai/AITestEntity.h"
#include "tests/models/ModelsSupport.h"
#include "world/CollisionInfo.h"
#include "world/Collidable.h"

namespace {

using namespace models_test;

// Someone walking through the fence: an entity standing in a fixed box, carrying the collision
// types it is given, recording the damage it takes.
class Crosser : public AITestEntity {
    PQ_DECLARE_CLASS(Crosser)
public:
    Crosser(const AABoundingBox& box, uint32_t types) : AITestEntity(AITYPEID_PLAYER), m_Fixed(box) {
        GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
        GetCollisionInfo().SetFlags(types);
        UpdateContext();
    }
    void UpdateBounds() override { GetWorldBox() = m_Fixed; }
    void BuildCollidables() override {}
    void ApplyDamage(DamageInfo& damage) override { hits.push_back(damage); }

    AABoundingBox m_Fixed;
    std::vector<DamageInfo> hits;
};

AABoundingBox Box(Vec3 minimum, Vec3 maximum) {
    AABoundingBox box;
    box.Set(minimum, maximum);
    return box;
}

class FenceTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        AudioPlayableManager::DestroyInstance();
        m_Clock.Reset(0.0);
        GameTime::SetSessionClock(&m_Clock);
        GameObjectList::SetCurrent(&m_Objects);
        // The effect resource comes first: fences and posts take their sounds from it.
        m_Effects = new ResourceObjectSFXElectricFence;
        m_Effects->EnsureVariableSet();
        for (auto [name, sound] : {std::pair{"SoundElectricFence", &m_CrackSound}, std::pair{"SoundElectricFencePost", &m_HumSound}}) {
            *sound = new QuietSound;
            (*sound)->SetName(std::string("Snd_") + name);
            m_Effects->GetVariableSet()->Find(name)->FromString((*sound)->GetName(), true);
        }
        m_Effects->ReadVariables();
        // The arcs' look: a strike burns a second, as the sample's does.
        m_Look = new ResourceParticleElectricFence;
        m_Look->SetName(ParticleSystemElectricFence::kResourceName);
        m_Look->m_ArcLife = 1.0f;
    }
    void TearDown() override {
        delete m_Effects;
        delete m_Look;
        delete m_CrackSound;
        delete m_HumSound;
        EventQueue::DestroyInstance();
        m_Objects.DestroyAll();
        GameObjectList::SetCurrent(nullptr);
        GameTime::SetSessionClock(nullptr);
        AudioPlayableManager::DestroyInstance();
        ModelsTest::TearDown();
    }

    AIElectricFencePost* Post(const Vec3& at) {
        auto* post = new AIElectricFencePost;
        post->SetPosition(at);
        post->UpdateContext();
        return post;
    }
    // Posts 10 apart along x, both on, and the fence between them, its first test due now.
    AIElectricFence* Fence() {
        m_Post0 = Post({0, 0, 0});
        m_Post1 = Post({10, 0, 0});
        auto* fence = new AIElectricFence;
        fence->SetPosts(m_Post0, m_Post1);
        return fence;
    }
    // Someone 2 wide across the middle of the gap, from the ground to 1.9 up.
    Crosser* Cross(uint32_t types = COLTYPE_EFENCE | COLTYPE_PLAYER) {
        return new Crosser(Box({4, 0, -1}, {6, 1.9f, 1}), types);
    }
    void FrameAt(double time, AIElectricFence* fence) {
        m_Clock.Reset(time);
        if (ParticleSystemElectricFence* arc = fence->GetArcEffect()) arc->Process();
        if (fence->IsActive()) fence->Process();
    }
    static void Tune(int index, float value) {
        TuningDataManager::Instance()->GetUnit(TDSTYPE_GLOBALNORMAL, index)->SetValue(value);
    }
    // Every test at height 1, inside the crosser.
    static void LowTests() {
        Tune(AIElectricFence::kHeightBottom, 1.0f);
        Tune(AIElectricFence::kHeightTop, 1.0f);
    }
    static int Plays(const AudioPlayable* playable) {
        int plays = 0;
        for (const auto& record : AudioPlayableManager::Instance().GetPlayLog())
            if (playable && record.playable == playable) ++plays;
        return plays;
    }
    static QuietPlayable* Quiet(const ProjectileSound& sound) { return dynamic_cast<QuietPlayable*>(sound.Get()); }
    // The tests a fence ran since its check time stood at `from`.
    static int TestsSince(const AIElectricFence& fence, double from) {
        return int((fence.GetCheckTime() - from) / double(0.1f) + 0.5);
    }

    GameTime m_Clock;
    GameObjectList m_Objects;
    ResourceObjectSFXElectricFence* m_Effects = nullptr;
    ResourceParticleElectricFence* m_Look = nullptr;
    QuietSound* m_CrackSound = nullptr;
    QuietSound* m_HumSound = nullptr;
    AIElectricFencePost* m_Post0 = nullptr;
    AIElectricFencePost* m_Post1 = nullptr;
};

TEST_F(FenceTest, TestsTenTimesASecondAtRandomHeightsAndStrikesWhereTheHeightsCrossSomeone) {
    AIElectricFence* fence = Fence();
    Crosser* crosser = Cross();
    // The heights and ends the fence will draw, from a copy of the seeded generator.
    SeedRandomR250();
    RandomR250Generator model = GlobalRandomR250();
    for (int frame = 1; frame <= 600; ++frame) FrameAt(frame / 30.0, fence);
    const int tests = TestsSince(*fence, 0.0);
    EXPECT_EQ(tests, 200);  // 20 s at 0.1 s
    int predicted = 0;
    for (int i = 0; i < tests; ++i) {
        const float h = 1.0f + float(double(model.Next()) * (1.0 / 4294967296.0)) * 5.0f;
        model.Next();  // which post the segment starts from
        ASSERT_GE(h, 1.0f);
        ASSERT_LE(h, 6.0f);
        predicted += h <= 1.9f;
    }
    EXPECT_EQ(int(crosser->hits.size()), predicted);
    // About 0.9 of the 5 units of height.
    EXPECT_NEAR(double(crosser->hits.size()) / tests, 0.18, 0.07);
    for (const DamageInfo& hit : crosser->hits) {
        EXPECT_EQ(hit.m_Intensity[DAMAGETYPE_ELECTRICITY], 10.0f);
        EXPECT_EQ(hit.m_fDamage, 1.0f);
        EXPECT_EQ(hit.m_pAggressor, nullptr);
        EXPECT_GE(hit.m_Pos.y, 1.0f);
        EXPECT_LE(hit.m_Pos.y, 1.9f);
    }
    // The generator stands where the fence's draws left it.
    EXPECT_EQ(model.GetIndex(), GlobalRandomR250().GetIndex());
}

TEST_F(FenceTest, ALongFrameRunsTheTestsItsCheckTimeLeftRoomForAndAPauseIsNeverCaughtUp) {
    const struct {
        double activated;  // where the check time stood
        double frame;
        int tests;
    } cases[] = {
        {0.0, 0.35, 4},
        {0.06, 0.35, 3},
        {0.0, 60.05, 1},  // off for a minute: no burst of 600 tests
    };
    for (const auto& c : cases) {
        AIElectricFence* fence = Fence();
        fence->SetActive(false);
        m_Clock.Reset(c.activated);
        fence->SetActive(true);
        if (c.frame > 1.0) {
            fence->SetActive(false);
            m_Clock.Reset(c.frame - 0.05);
            fence->SetActive(true);
        }
        const double from = fence->GetCheckTime();
        FrameAt(c.frame, fence);
        EXPECT_EQ(TestsSince(*fence, from), c.tests) << c.activated << " " << c.frame;
        delete fence;
    }
}

TEST_F(FenceTest, OnlyWhatCarriesTheFenceTypeIsStruckAndNeverAPost) {
    LowTests();
    const struct {
        const char* what;
        bool crosser;
        uint32_t types;
        bool farPostSolid;
        bool struck;
    } cases[] = {
        {"someone carrying the fence type", true, COLTYPE_EFENCE | COLTYPE_PLAYER, false, true},
        {"someone without it", true, COLTYPE_OBJECT | COLTYPE_PLAYER, false, false},
        {"nobody, the far post in the way", false, 0, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AIElectricFence* fence = Fence();
        for (AIElectricFencePost* post : {m_Post0, m_Post1}) {
            if (!c.farPostSolid) break;
            // A post the segment can reach: its shape stands around its foot, 7 up.
            post->SetModelBox(Box({-0.3f, 0, -0.3f}, {0.3f, 7, 0.3f}));
            post->GetCollisionInfo().SetCollidable(0, COLLIDABLE_BOUNDINGBOX, 1.0f);
            post->GetCollisionInfo().SetFlags(COLTYPE_EFENCE);
            post->UpdateContext();
        }
        Crosser* crosser = c.crosser ? Cross(c.types) : nullptr;
        for (int frame = 1; frame <= 10; ++frame) FrameAt(frame * 0.1 - 0.05, fence);
        EXPECT_EQ(TestsSince(*fence, 0.0), 10);
        if (crosser) {
            EXPECT_EQ(crosser->hits.empty(), !c.struck);
        }
        EXPECT_EQ(fence->GetArcEffect() != nullptr, c.struck);
        EXPECT_EQ(m_Post0->GetHealth(), 1.0f);
        EXPECT_EQ(m_Post1->GetHealth(), 1.0f);
        delete crosser;
        delete fence;
        delete m_Post0;
        delete m_Post1;
        m_Clock.Reset(0.0);
    }
}

TEST_F(FenceTest, AStrikeWhileTheArcShowsHurtsButStartsNoArcAndNoCrack) {
    LowTests();
    AIElectricFence* fence = Fence();
    Crosser* crosser = Cross();
    ASSERT_NE(Quiet(fence->GetCrack()), nullptr);
    Quiet(fence->GetCrack())->status = 0;
    FrameAt(0.05, fence);
    ParticleSystemElectricFence* arc = fence->GetArcEffect();
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(arc->IsStriking());
    EXPECT_EQ(arc->GetVictim(), crosser);
    EXPECT_EQ(Plays(fence->GetCrack().Get()), 1);
    EXPECT_EQ(AudioPlayableManager::Instance().GetPlayLog().back().flags, AIElectricFence::kCrackFlags);
    // The arc made at the fence's centre, from each post's foot and a little over half way up.
    EXPECT_EQ(arc->GetAnchor(0), (Vec3{0, 0, 0}));
    EXPECT_EQ(arc->GetAnchor(2), (Vec3{10, 0, 0}));
    // Strikes while it shows: hurt, no new arc, no new crack.
    for (double t = 0.15; t < 1.4; t += 0.1) FrameAt(t, fence);
    EXPECT_EQ(crosser->hits.size(), 14u);
    EXPECT_EQ(arc->GetStrikeCount(), 1u);
    EXPECT_EQ(Plays(fence->GetCrack().Get()), 1);
    EXPECT_EQ(fence->GetArcEffect(), arc);
    // Burnt out (1 s) and faded (0.5 s), the next strike is a new one; a crack still sounding
    // is not started again.
    Quiet(fence->GetCrack())->status = 1;
    FrameAt(1.56, fence);
    EXPECT_EQ(arc->GetStrikeCount(), 2u);
    EXPECT_EQ(Plays(fence->GetCrack().Get()), 1);
}

TEST_F(FenceTest, ATestDelayOfZeroRunsOneTestAFrameAndAFenceFarBehindSkipsToNow) {
    LowTests();
    AIElectricFence* fence = Fence();
    Crosser* crosser = Cross();
    Tune(AIElectricFence::kTestDelay, 0.0f);
    for (double t : {0.1, 0.2, 0.3}) FrameAt(t, fence);
    EXPECT_EQ(crosser->hits.size(), 3u);
    EXPECT_EQ(fence->GetCheckTime(), 0.3);
    Tune(AIElectricFence::kTestDelay, 0.001f);
    FrameAt(1.3, fence);  // a second behind: a thousand tests due
    EXPECT_EQ(crosser->hits.size(), 3u + AIElectricFence::kMaxTestsPerFrame);
    EXPECT_EQ(fence->GetCheckTime(), 1.3);
}

TEST_F(FenceTest, AFenceWithAPostMissingOffOrNotAPostStops) {
    const struct {
        const char* what;
        int change;  // 0 delete post 1, 1 switch post 0 off, 2 a level names a fence as post 1
    } cases[] = {{"post deleted", 0}, {"post off", 1}, {"not a post", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AIElectricFence* fence = Fence();
        FrameAt(0.05, fence);
        ASSERT_TRUE(fence->IsActive());
        AIElectricFence* other = nullptr;
        if (c.change == 0) delete m_Post1;
        if (c.change == 1) m_Post0->SetSwitchedOn(false);
        if (c.change == 2) {
            other = new AIElectricFence;
            fence->EnsureVariableSet();
            fence->WriteVariables();
            fence->GetVariableSet()->FindAs<PQVariableAbstractRef>("Post1")->Set(other, true);
            fence->ReadVariables();
            EXPECT_EQ(fence->GetPost(1), nullptr);
            // Without both posts its box is the unit box at the origin.
            EXPECT_EQ(fence->GetPosition(), (Vec3{0, 0, 0}));
        }
        FrameAt(0.15, fence);
        EXPECT_FALSE(fence->IsActive());
        // Switching the post back on does not start it again; an activation does.
        if (c.change == 1) {
            m_Post0->SetSwitchedOn(true);
            FrameAt(0.25, fence);
            EXPECT_FALSE(fence->IsActive());
        }
        delete other;
        delete fence;
        if (c.change != 0) delete m_Post1;
        delete m_Post0;
    }
}

TEST_F(FenceTest, AQuickSaveKeepsTheNextTestAndTheArcOnlyWhenItNamesAnArc) {
    LowTests();
    AIElectricFence* fence = Fence();
    Crosser* crosser = Cross();
    FrameAt(12.3456789, fence);
    ParticleSystemElectricFence* arc = fence->GetArcEffect();
    ASSERT_NE(arc, nullptr);
    ASSERT_FALSE(crosser->hits.empty());
    fence->EnsureVariableSet();
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    fence->WriteVariables();
    auto* group = fence->GetVariableSet()->FindAs<PQVariableSet>(AIElectricFence::kQuickSaveGroup);
    ASSERT_NE(group, nullptr);
    const float saved = group->FindAs<PQVariableFloat>("m_CheckTime")->Get();
    EXPECT_EQ(saved, float(fence->GetCheckTime()));
    EXPECT_EQ(group->Find("m_pElectricFence")->ToString(), arc->GetName());
    const struct {
        Abstract* named;
        bool kept;
    } cases[] = {{arc, true}, {m_Post0, false}};
    for (const auto& c : cases) {
        auto* restored = new AIElectricFence;
        restored->EnsureVariableSet();
        PQVariableSet* set = restored->GetVariableSet();
        set->FindAs<PQVariableAbstractRef>("Post0")->Set(m_Post0, true);
        set->FindAs<PQVariableAbstractRef>("Post1")->Set(m_Post1, true);
        auto* into = set->FindAs<PQVariableSet>(AIElectricFence::kQuickSaveGroup);
        into->FindAs<PQVariableFloat>("m_CheckTime")->SetValue(saved);
        into->FindAs<PQVariableAbstractRef>("m_pElectricFence")->Set(c.named, true);
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
        restored->ReadVariables();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        EXPECT_EQ(restored->GetCheckTime(), double(saved));
        EXPECT_EQ(restored->GetArcEffect(), c.kept ? arc : nullptr);
        EXPECT_EQ(restored->GetPost(0), m_Post0);
        delete restored;
    }
}

TEST_F(FenceTest, APostLosesHealthOnlyToTypesItIsNotImmuneToAndSwitchesOffBelowZero) {
    const struct {
        const char* what;
        float blastStrength;
        float health;
        float blast;
        float light;
        float healthAfter;
        bool onAfter;
    } cases[] = {
        {"default strengths: immune", -1.0f, 1.0f, 60.0f, 0.0f, 1.0f, true},
        {"blast 50", 50.0f, 1.0f, 60.0f, 0.0f, -0.2f, false},
        {"at exactly 0 no further harm", 50.0f, 0.0f, 60.0f, 0.0f, 0.0f, true},
        // Past the nine strengths lies the fence's force (10): light must not read it as one.
        {"light never hurts", 50.0f, 1.0f, 0.0f, 60.0f, 1.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tune(AIElectricFencePost::kFirstStrength + DAMAGETYPE_BLAST, c.blastStrength);
        AIElectricFencePost* post = Post({0, 0, 0});
        post->SetHealth(c.health);
        DamageInfo damage({0, 1, 0}, {0, 1, 0}, {0, 1, -1}, nullptr, 1.0f);
        damage.m_Intensity[DAMAGETYPE_BLAST] = c.blast;
        damage.m_Intensity[DAMAGETYPE_LIGHT] = c.light;
        post->ApplyDamage(damage);
        EXPECT_NEAR(post->GetHealth(), c.healthAfter, 1e-6);
        EXPECT_EQ(post->IsSwitchedOn(), c.onAfter);
        delete post;
    }
}

// Posts on a model whose "Default" animation lasts 2 s: the start of the animation is the off
// pose, its end the on pose.
class PostSwitchTest : public FenceTest {
protected:
    void SetUp() override {
        FenceTest::SetUp();
        Load("class_ResourceObjectAnimation:\n{\n\t__GUID: { \"AIAnim_FencePost_Coil\" }\n\tLength: { \"2\" }\n}\n"
             "class_ResourceObjectAnimationSet:\n{\n\t__GUID: { \"AIAnimSet_FencePost_Default\" }\n"
             "\tAnimation Type: { \"Default\" }\n\tAnimations: { [ \"AIAnim_FencePost_Coil\" ] }\n}\n"
             "class_ResourceObjectModel:\n{\n\t__GUID: { \"AIModel_ElectricFencePost\" }\n"
             "\tAnimation Sets: { [ \"AIAnimSet_FencePost_Default\" ] }\n}\n");
    }
};

TEST_F(PostSwitchTest, ASwitchRunsTheWholeMotionFromTheOtherStatesPose) {
    AIElectricFencePost* post = Post({0, 0, 0});
    ASSERT_EQ(AIElectricFencePost::GetSwitchLength(), 2.0f);
    ASSERT_NE(Quiet(post->GetHum()), nullptr);
    const struct {
        double at;
        int action;  // 0 nothing, 1 switch off, 2 switch on, 3 damage below zero
        float factor;
        bool processing;
    } steps[] = {
        {10.0, 1, 1.0f, true},   // off: from the on pose
        {11.0, 0, 0.5f, true},
        {12.5, 0, 0.0f, false},  // at rest in the off pose
        {20.0, 3, 1.0f, true},   // already off, hurt below zero: the off motion again
        {30.0, 1, 1.0f, true},
        {31.0, 2, 0.0f, true},   // on while switching off: from the off pose
        {32.0, 0, 0.5f, true},
        {33.5, 0, 1.0f, false},
    };
    Tune(AIElectricFencePost::kFirstStrength + DAMAGETYPE_BLAST, 50.0f);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        m_Clock.Reset(step.at);
        if (step.action == 1) post->SetSwitchedOn(false);
        if (step.action == 2) post->SetSwitchedOn(true);
        if (step.action == 3) {
            post->SetHealth(0.1f);
            DamageInfo damage({0, 1, 0}, {0, 1, 0}, {0, 1, -1}, nullptr, 1.0f);
            damage.m_Intensity[DAMAGETYPE_BLAST] = 60.0f;
            post->ApplyDamage(damage);
            EXPECT_FALSE(post->IsSwitchedOn());
        }
        if (post->IsActive()) post->Process();
        EXPECT_NEAR(post->GetSwitchFactor(), step.factor, 1e-6);
        EXPECT_EQ(post->IsActive(), step.processing);
    }
    // The hum started with the switch on (at once, exclusive, looping) and only then.
    EXPECT_EQ(Plays(post->GetHum().Get()), 1);
    EXPECT_EQ(AudioPlayableManager::Instance().GetPlayLog().back().flags, AIElectricFencePost::kHumFlags);
    delete post;
}

TEST_F(PostSwitchTest, OffReadWhileALevelLoadsPosesItOffQuietlyAndSetsNoTimes) {
    ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
    Load("class_AIElectricFencePost:\n{\n\t__GUID: { \"Fence_Post_Quiet\" }\n\tOn: { \"0\" }\n}\n");
    auto* post = Find<AIElectricFencePost>("Fence_Post_Quiet");
    ASSERT_NE(post, nullptr);
    EXPECT_FALSE(post->IsSwitchedOn());
    EXPECT_EQ(post->GetSwitchFactor(), 0.0f);
    EXPECT_EQ(post->GetAnimTime(0), -2.0);
    EXPECT_EQ(post->GetAnimTime(1), -1.0);
    EXPECT_EQ(AudioPlayableManager::Instance().GetPlayLog().size(), 0u);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
}

TEST_F(FenceTest, APostWithoutASwitchAnimationSwitchesAtOnce) {
    AIElectricFencePost* post = Post({0, 0, 0});
    ASSERT_EQ(AIElectricFencePost::GetSwitchLength(), 0.0f);
    m_Clock.Reset(5.0);
    post->SetSwitchedOn(false);
    post->Process();
    EXPECT_EQ(post->GetSwitchFactor(), 0.0f);
    EXPECT_FALSE(post->IsActive());
    delete post;
}

}  // namespace
