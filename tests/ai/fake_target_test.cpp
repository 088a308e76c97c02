// Fake targets and generic entities: damage per type through the divisors (a switched-off fake
// target and a zero divisor take none), the collision a fake target gets with and without
// health actions, its target points, and the generic entity's clips: one default clip after
// another riding its two keys, a scripted clip blended in over a quarter of its length (at most
// half a second), and a model without a "Default" set that plays nothing.
#include <gtest/gtest.h>

#include <set>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIAnimation.h"
#include "ai/AIEntityHealthAction.h"
#include "ai/AIFakeTarget.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimationSet.h"
#include "tests/models/ModelsSupport.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"

namespace {

using namespace models_test;

bool Same(const Matrix44& a, const Matrix44& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

DamageInfo Hit(int type, float intensity, float damage) {
    DamageInfo hit({0, 0, 0}, {0, 1, 0}, {0, 0, 0}, nullptr, damage);
    hit.m_Intensity[type] = intensity;
    return hit;
}

class FakeTargetTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        SetPlaybackAnimationHooks(AIAnimation::GetPlaybackHooks());
        SeedRandomR250();
        GameTime::SetSessionClock(&m_Clock);
        m_Clock.Reset(10.0);
    }
    void TearDown() override {
        GameTime::SetSessionClock(nullptr);
        ModelsTest::TearDown();
        SetPlaybackAnimationHooks({});
    }
    static void SetDivisor(AIFakeTarget& target, const char* name, const char* value) {
        target.GetVariableSet()->FindAs<PQVariableSet>("DamageType")->Find(name)->FromString(value,
                                                                                             true);
    }
    // A model with a "Default" set of two clips of 2 s and 3 s (or no set), and a generic
    // entity on it.
    AIEntityGeneric* Bellows(bool withDefaultSet) {
        std::string script =
            "class_ResourceObjectModel:\n{\n\t__GUID: { \"Forge_Model\" }\n}\n"
            "class_ResourceObjectAnimation:\n{\n\t__GUID: { \"Forge_Puff\" }\n\tLength: { \"2\" }\n}\n"
            "class_ResourceObjectAnimation:\n{\n\t__GUID: { \"Forge_Sigh\" }\n\tLength: { \"3\" }\n}\n";
        if (withDefaultSet)
            script +=
                "class_ResourceObjectAnimationSet:\n{\n\t__GUID: { \"Forge_Default\" }\n"
                "\tAnimation Type: { \"Default\" }\n\tAnimations: { [ \"Forge_Puff\" , \"Forge_Sigh\" ] }\n"
                "\tRef_Model: { \"Forge_Model\" }\n}\n";
        script +=
            "class_AIEntityGeneric:\n{\n\t__GUID: { \"Forge_Bellows\" }\n"
            "\tResourceRef: { \"Forge_Model\" }\n}\n";
        Load(script);
        return Find<AIEntityGeneric>("Forge_Bellows");
    }
    static AIAnimation* Clip(const char* name) {
        auto* resource = Find<ResourceObjectAnimation>(name);
        return resource ? dynamic_cast<AIAnimation*>(&resource->GetPlayback()) : nullptr;
    }

    GameTime m_Clock;
};

// Health taken by one hit: damage / divisor x intensity x vulnerability; the generic entity
// counts the vulnerability twice and ignores its switch.
TEST_F(FakeTargetTest, DamageGoesThroughTheDivisorOfEachType) {
    struct Case {
        const char* what;
        bool generic;
        const char* word;
        const char* divisor;
        int type;
        float vulnerability;
        bool switchedOn;
        float lost;
    };
    const Case cases[] = {
        {"default divisors take nothing", false, nullptr, nullptr, DAMAGETYPE_BLAST, 1, true, 0},
        {"blast 2, intensity 1, damage 0.5", false, "Blast", "2.0", DAMAGETYPE_BLAST, 1, true, 0.25f},
        {"the word binds its own type", false, "Blast", "2.0", DAMAGETYPE_SLASH, 1, true, 0},
        {"vulnerability once", false, "Heat", "1", DAMAGETYPE_HEAT, 0.5f, true, 0.25f},
        {"switched off", false, "Blast", "2.0", DAMAGETYPE_BLAST, 1, false, 0},
        {"generic: switch not tested", true, "Blast", "2.0", DAMAGETYPE_BLAST, 1, false, 0.25f},
        {"generic: vulnerability twice", true, "Heat", "1", DAMAGETYPE_HEAT, 0.5f, true, 0.125f},
        {"generic: zero divisor skipped", true, "Blast", "0", DAMAGETYPE_BLAST, 1, true, 0},
        {"generic: negative divisor", true, "Blast", "-2", DAMAGETYPE_BLAST, 1, true, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<AIFakeTarget> target(c.generic ? new AIEntityGeneric : new AIFakeTarget);
        target->GetVariableSet();
        if (c.word) SetDivisor(*target, c.word, c.divisor);
        target->ReadVariables();
        target->SetVulnerability(c.vulnerability);
        target->SetSwitchedOn(c.switchedOn);
        target->SetHealth(1.0f);
        DamageInfo hit = Hit(c.type, 1.0f, 0.5f);
        target->ApplyDamage(hit);
        EXPECT_FLOAT_EQ(1.0f - target->GetHealth(), c.lost) << c.what;
    }
}

TEST_F(FakeTargetTest, BulletsHitItOnlyWithHealthActions) {
    Load(
        "class_AIEntityHealthAction:\n{\n\t__GUID: { \"Field_Half\" }\n"
        "\tTriggerPercentage: { \"50\" }\n}\n"
        "class_AIFakeTarget:\n{\n\t__GUID: { \"Field_Straw\" }\n\tAIEntity:\n\t{\n"
        "\t\tHealthActions: { [ \"Field_Half\" ] }\n\t}\n\tAABB:\n\t{\n"
        "\t\tMin_X: { \"2\" }\n\t\tMin_Y: { \"0\" }\n\t\tMin_Z: { \"4\" }\n"
        "\t\tMax_X: { \"3\" }\n\t\tMax_Y: { \"2\" }\n\t\tMax_Z: { \"5\" }\n\t}\n}\n"
        "class_AIFakeTarget:\n{\n\t__GUID: { \"Field_Post\" }\n}\n");
    auto* straw = Find<AIFakeTarget>("Field_Straw");
    auto* post = Find<AIFakeTarget>("Field_Post");
    ASSERT_TRUE(straw && post);
    straw->StartInPlay();
    post->StartInPlay();
    EXPECT_EQ(straw->GetCollisionInfo().GetFlags(), AIFakeTarget::kShootableFlags);
    EXPECT_NE(straw->GetCollisionInfo().GetCollidable(3), nullptr);
    EXPECT_EQ(post->GetCollisionInfo().GetFlags(), 0u);
    EXPECT_EQ(straw->GetPosition(), (Vec3{2.5f, 1, 4.5f}));
    for (int i = 0; i < 200; ++i) {
        const Vec3 p = straw->GetTargetPoint(0.5f);
        ASSERT_TRUE(p.x >= 2 && p.x < 3 && p.y >= 0 && p.y < 2 && p.z >= 4 && p.z < 5) << i;
    }
    // Moving keeps the size.
    straw->SetPosition({0, 0, 0});
    EXPECT_EQ(straw->GetWorldBox().GetMin(), (Vec3{-0.5f, -1, -0.5f}));
}

TEST_F(FakeTargetTest, TheGenericEntityPlaysOneDefaultClipAfterAnother) {
    AIEntityGeneric* bellows = Bellows(true);
    ASSERT_NE(bellows, nullptr);
    ASSERT_NE(bellows->GetDefaultSet(), nullptr);
    EXPECT_EQ(bellows->GetDefaultSet()->GetAnimationCount(), 2u);
    AIAnimation* puff = Clip("Forge_Puff");
    AIAnimation* sigh = Clip("Forge_Sigh");
    ASSERT_TRUE(puff && sigh);
    bellows->SetPosition({4, 0, 7});
    bellows->StartInPlay();
    EXPECT_EQ(bellows->GetCollisionInfo().GetFlags(), AIEntityGeneric::kCollisionFlags);
    std::set<Animation*> seen;
    double end = bellows->GetStateMatrix().GetKeyTime(1);
    for (int clip = 0; clip < 12; ++clip) {
        Animation* current = bellows->GetCurrentAnimation();
        ASSERT_TRUE(current == puff || current == sigh) << clip;
        seen.insert(current);
        const AITwoStateMatrix& keys = bellows->GetStateMatrix();
        EXPECT_DOUBLE_EQ(keys.GetKeyTime(1) - keys.GetKeyTime(0), current->GetLength()) << clip;
        // Mid-clip the entity's matrix is its keys' evaluation and stays where it is.
        m_Clock.Reset((keys.GetKeyTime(0) + keys.GetKeyTime(1)) / 2);
        bellows->Process();
        Matrix44 expected;
        keys.Evaluate(expected, m_Clock.GetGameTime());
        EXPECT_TRUE(Same(bellows->GetMatrix(), expected)) << clip;
        EXPECT_EQ(bellows->GetPosition(), (Vec3{4, 0, 7})) << clip;
        // Just past key 1 the next clip starts where the last ended.
        m_Clock.Reset(end + 0.01);
        bellows->Process();
        EXPECT_DOUBLE_EQ(bellows->GetStateMatrix().GetKeyTime(0), end) << clip;
        end = bellows->GetStateMatrix().GetKeyTime(1);
        EXPECT_GT(end, m_Clock.GetGameTime()) << clip;
        EXPECT_EQ(bellows->GetAnimationBlendSet().GetBlends().size(), 1u) << clip;
    }
    EXPECT_EQ(seen.size(), 2u);
}

// Blend-in = min(0.25 x length, 0.5): the transition ends there and the plain request begins.
TEST_F(FakeTargetTest, AScriptedClipBlendsInOverAQuarterOfItsLengthAtMostHalfASecond) {
    struct Case {
        float length;
        double blend;
    };
    AIEntityGeneric* bellows = Bellows(true);
    ASSERT_NE(bellows, nullptr);
    bellows->StartInPlay();
    AIAnimation* cue = Clip("Forge_Puff");
    for (const Case& c : {Case{1.0f, 0.25}, Case{4.0f, 0.5}, Case{1.6f, 0.4}}) {
        cue->SetLength(c.length);
        const double now = m_Clock.GetGameTime();
        bellows->PlayScriptedAnimation(cue);
        EXPECT_EQ(bellows->GetGenMode(), AIEntityGeneric::GENMODE_SCRIPTED);
        const auto& history = bellows->GetAnimationBlendSet().GetHistory();
        ASSERT_GE(history.size(), 2u) << c.length;
        const AIAnimationRequest& in = history[history.size() - 2];
        const AIAnimationRequest& rest = history.back();
        EXPECT_TRUE(in.transition);
        EXPECT_NEAR(in.endTime, now + c.blend, 1e-6) << c.length;
        EXPECT_NEAR(rest.startTime, now + c.blend, 1e-6) << c.length;
        EXPECT_NEAR(rest.endTime, now + c.length, 1e-6) << c.length;
        EXPECT_FLOAT_EQ(in.animationEnd, 0.25f);
        // Past its end the defaults return.
        m_Clock.Reset(now + c.length + 0.01);
        bellows->Process();
        EXPECT_EQ(bellows->GetGenMode(), AIEntityGeneric::GENMODE_DEFAULT) << c.length;
        m_Clock.Reset(bellows->GetStateMatrix().GetKeyTime(1) - 0.01);
    }
}

TEST_F(FakeTargetTest, NoClipAndNoDefaultSetChangeNothing) {
    AIEntityGeneric* bellows = Bellows(false);
    ASSERT_NE(bellows, nullptr);
    EXPECT_EQ(bellows->GetDefaultSet(), nullptr);
    bellows->SetPosition({1, 2, 3});
    bellows->StartInPlay();
    const Matrix44 pose = bellows->GetMatrix();
    m_Clock.Reset(20.0);
    bellows->Process();
    EXPECT_EQ(bellows->GetCurrentAnimation(), nullptr);
    EXPECT_TRUE(Same(bellows->GetMatrix(), pose));
    bellows->PlayScriptedAnimation(nullptr);
    EXPECT_EQ(bellows->GetGenMode(), AIEntityGeneric::GENMODE_DEFAULT);
    // A request arriving after the last clip ended is not dropped by the return to defaults.
    AIAnimation* cue = Clip("Forge_Sigh");
    m_Clock.Reset(30.0);
    bellows->PlayScriptedAnimation(cue);
    EXPECT_EQ(bellows->GetGenMode(), AIEntityGeneric::GENMODE_SCRIPTED);
    EXPECT_DOUBLE_EQ(bellows->GetStateMatrix().GetKeyTime(1), 33.0);
}

// On the host a blast of several damage types lowers a generic entity's health type by type and
// tells every client each value in turn; the client's copy takes the values and ignores its own
// hits.
TEST_F(FakeTargetTest, AGenericEntityHitByThreeDamageTypesSendsThreeHealthValuesInOrder) {
    const char* words[] = {"Slash", "Blast", "Heat"};
    const int types[] = {DAMAGETYPE_SLASH, DAMAGETYPE_BLAST, DAMAGETYPE_HEAT};
    DamageInfo blast = Hit(DAMAGETYPE_BLAST, 1.0f, 0.5f);
    blast.m_Intensity[DAMAGETYPE_HEAT] = 0.5f;
    blast.m_Intensity[DAMAGETYPE_SLASH] = 0.25f;
    std::vector<float> sent;
    {
        MultiplayerServerGame server;
        AIEntityGeneric host;
        host.GetVariableSet();
        for (const char* word : words) SetDivisor(host, word, "1");
        host.ReadVariables();
        host.SetHealth(1.0f);
        host.CreateNetObject(5, 9, 0, 1);
        host.ApplyDamage(blast);
        for (const NetCallRecord& call : host.GetNetObject()->GetSentCalls())
            if (call.call == NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C) sent.push_back(call.value);
        ASSERT_EQ(sent.size(), 3u);
        // The types in their order, each value the health after it.
        float health = 1.0f;
        for (size_t i = 0; i < 3; ++i) {
            health -= blast.m_Intensity[types[i]] * 0.5f;
            EXPECT_FLOAT_EQ(sent[i], health) << words[i];
        }
        EXPECT_FLOAT_EQ(host.GetHealth(), sent.back());
    }
    MultiplayerClientGame client;
    AIEntityGeneric copy;
    copy.SetHealth(1.0f);
    MultiplayerNetObject ghost;
    ghost.SetEntity(&copy);
    copy.SetNetGhost(&ghost);
    copy.ApplyDamage(blast);
    EXPECT_FLOAT_EQ(copy.GetHealth(), 1.0f) << "a client's own hit does nothing";
    for (float value : sent) ghost.Receive(NetCallRecord(NETCALL_AIENTITYGENERIC_APPLYDAMAGE_S2C, value));
    EXPECT_FLOAT_EQ(copy.GetHealth(), sent.back());
    copy.SetNetGhost(nullptr);
}

}  // namespace
