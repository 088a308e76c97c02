// Damage and death as a table of hits, and what the dead leave behind.
#include <cmath>

#include "ai/humans/AIHumanState.h"
#include "models/ModelHooks.h"
#include "particles/systems/ParticleSystemBloodSpurt.h"
#include "tests/support/CollisionTerrain.h"
#include "tests/ai/humans/squad_support.h"
#include "tests/models/ModelsSupport.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"

namespace {

using namespace squad_test;

// The grenade pickup the dead drop, by its name.
class Pickup : public ResourceObject {
    PQ_DECLARE_CLASS(Pickup)
public:
    void Load() override {}
    void Unload() override {}
};

// The player's soldier as the damage code sees it: a human that is the player.
class FakePlayer : public AIHuman {
public:
    bool IsA(eAITypeID type) const override { return type == AITYPEID_PLAYER || AIHuman::IsA(type); }
};

class HumanDamageTest : public SquadTest {
protected:
    AITestEntity* Bug(eAITypeID kind = AITYPEID_BUGWARRIOR) {
        auto* bug = Keep(new AITestEntity(kind));
        bug->SetPosition({0, 0, 20});
        return bug;
    }
    static DamageInfo Hit(int type, float intensity, Abstract* aggressor, float scale = 1.0f) {
        DamageInfo info({0, 1, 1}, {0, 0, -1}, {0, 1, 10}, aggressor, scale);
        info.m_Intensity[type] = intensity;
        return info;
    }
};

TEST_F(HumanDamageTest, EachHitTakesHealthByItsTypeAndItsAggressor) {
    const struct {
        const char* what;
        int type;
        float intensity;
        int aggressor;  // 0 a bug, 1 the player, 2 another soldier, 3 none
        float health;   // afterwards, from 1
        int spurts;
    } cases[] = {
        {"slash 10 at strength 50", DAMAGETYPE_SLASH, 10, 0, 0.8f, 1},
        {"the player's shot", DAMAGETYPE_PIERCEHARD, 10, 1, 1.0f, 0},
        {"a soldier's shot", DAMAGETYPE_PIERCEHARD, 10, 2, 1.0f, 0},
        {"pierce soft: immune, but it bleeds", DAMAGETYPE_PIERCESOFT, 10, 0, 1.0f, 1},
        {"punch: immune, but it bleeds", DAMAGETYPE_PUNCH, 10, 0, 1.0f, 1},
        {"psi-ops alone is ignored", DAMAGETYPE_PSIOPS, 10, 0, 1.0f, 0},
        {"light only blinds", DAMAGETYPE_LIGHT, 10, 0, 1.0f, 0},
        {"the eleventh kind: no blood", 10, 10, 3, 0.8f, 0},
        {"not a number", DAMAGETYPE_SLASH, std::nanf(""), 0, 1.0f, 0},
    };
    for (const auto& c : cases) {
        AIHuman* human = Soldier();
        Abstract* aggressor = nullptr;
        if (c.aggressor == 0) aggressor = Bug();
        if (c.aggressor == 1) aggressor = Keep(new FakePlayer);
        if (c.aggressor == 2) aggressor = Soldier({5, 0, 5});
        const uint64_t spurts = ParticleSystemBloodSpurt::GetTotalStartCount();
        DamageInfo info = Hit(c.type, c.intensity, aggressor);
        human->ApplyDamage(info);
        EXPECT_NEAR(human->GetHealth(), c.health, 1e-5f) << c.what;
        EXPECT_EQ(ParticleSystemBloodSpurt::GetTotalStartCount() - spurts, uint64_t(c.spurts)) << c.what;
        EXPECT_TRUE(human->IsAlive()) << c.what;
    }
}

TEST_F(HumanDamageTest, LightBlindsForItsStrengthAndTheBlindTimeNeverShrinks) {
    AIHuman* human = Soldier();
    DamageInfo strong = Hit(DAMAGETYPE_LIGHT, 100, Bug());
    human->ApplyDamage(strong);
    EXPECT_FLOAT_EQ(human->GetBlindTime(), 2.0f);
    DamageInfo weak = Hit(DAMAGETYPE_LIGHT, 50, Bug());
    human->ApplyDamage(weak);
    EXPECT_FLOAT_EQ(human->GetBlindTime(), 2.0f);
}

TEST_F(HumanDamageTest, AnIgnoringSoldierNotesItsAggressorOnlyWhenItMayBreakTheIgnore) {
    for (bool canBreak : {false, true}) {
        AIHuman* human = Soldier();
        human->SetBreakIgnore(canBreak);
        human->SetAlertState(AIALERT_IGNORE);
        AITestEntity* bug = Bug();
        DamageInfo info = Hit(DAMAGETYPE_SLASH, 1, bug);
        human->ApplyDamage(info);
        EXPECT_EQ(human->GetBreakIgnoreTarget(), canBreak ? bug : nullptr);
        EXPECT_EQ(human->GetTarget(), nullptr);
    }
    AIHuman* alert = Soldier();
    AITestEntity* bug = Bug();
    DamageInfo info = Hit(DAMAGETYPE_SLASH, 1, bug);
    alert->ApplyDamage(info);
    EXPECT_EQ(alert->GetTarget(), bug);
}

TEST_F(HumanDamageTest, ABlastThrowsTheDeadOnlyAboveItsThresholdAfterAtMostElevenTries) {
    for (const auto& [blast, thrown] : {std::pair{10.0f, false}, std::pair{10.01f, true}}) {
        AIHuman* human = Soldier();
        human->SetHealthValue(0.1f);
        DamageInfo info = Hit(DAMAGETYPE_BLAST, blast, Bug());
        human->ApplyDamage(info);
        EXPECT_EQ(human->GetMode(), AIMODE_DYING) << blast;
        EXPECT_EQ(human->GetSpecialMode() == AIHSM_FLYING, thrown) << blast;
        EXPECT_EQ(human->GetFlightKeyCount() > 0, thrown) << blast;
        if (thrown) {
            EXPECT_TRUE(human->GetFlightPath().back().last) << blast;
            // With no ground to land on, every attempt tilts the throw towards the vertical
            // and the eleventh, the last, goes straight up: its path keeps his x and z.
            for (const auto& key : human->GetFlightPath()) {
                EXPECT_NEAR(key.matrix.m[3][0], 0.0f, 1e-3f);
                EXPECT_NEAR(key.matrix.m[3][2], 0.0f, 1e-3f);
            }
        }
    }
}

TEST_F(HumanDamageTest, TheDeadDropOneOrTwoBundlesNeverThree) {
    static int made = 0;
    ModelHooks hooks = GetModelHooks();
    const ModelHooks kept = hooks;
    hooks.createAmmoBundle = [](ResourceObject*) -> ModelDetailDynamic* {
        ++made;
        return nullptr;  // counted only: no bundle class in this test
    };
    SetModelHooks(hooks);
    auto* pickup = new Pickup;
    pickup->SetName("AmmoPickupResource_HandGrenade_1");
    int counts[4] = {};
    for (int i = 0; i < 60; ++i) {
        made = 0;
        Soldier()->DropAmmoBundles();
        ASSERT_GE(made, 1);
        ASSERT_LE(made, 2);
        ++counts[made];
    }
    EXPECT_GT(counts[1], 0);
    EXPECT_GT(counts[2], 0);
    SetModelHooks(kept);
    delete pickup;
}

TEST_F(HumanDamageTest, AScriptKillFallsLeftOrBackwardsAndEndsInOneDyingThink) {
    ModelWithSets("Model_Fallen", {"Die_Forwards", "Die_Backwards", "Die_Left", "Die_Right"});
    Character("Char_Fallen", "AIHUMAN_KELTAN_MEDIC", "Model_Fallen");
    for (int i = 0; i < 20; ++i) {
        AIHuman* human = Soldier();
        human->Kill(false, false, 0.0f);
        EXPECT_EQ(human->GetMode(), AIMODE_DYING);
        EXPECT_FLOAT_EQ(human->GetHealth(), 0.0f);
        const auto& playing = human->GetAnimationQueue().GetSegment(0).entries;
        ASSERT_EQ(playing.size(), 1u);
        const auto* set = playing[0].animation->GetOwner()->GetSet();
        EXPECT_TRUE(set == Find<ResourceObjectAnimationSet>("Model_Fallen_Die_Left") ||
                    set == Find<ResourceObjectAnimationSet>("Model_Fallen_Die_Backwards"));
        EXPECT_FLOAT_EQ(AIHumanStateDying::Instance()->Score(human), 10.0f);
        AIHumanStateDying::Instance()->Update(human);
        EXPECT_EQ(human->GetMode(), AIMODE_DEAD);
        EXPECT_FALSE(human->IsActive());
        EXPECT_EQ(human->GetCollisionInfo().GetFlags(), 2u);
    }
}

// A soldier falling dead beside a wall: the body's last pose (a box 3 across, lying at his feet)
// is measured from the ground towards its corners, and a corner the wall cuts pushes the body
// back along that corner's way by the overlap and 0.1, once for each face met (the wall's second
// corner meets the same face and adds nothing).
TEST_F(HumanDamageTest, ADeathByAWallIsPushedOffByTheOverlapAndATenth) {
    CollisionCellStore store;
    CollisionCellStore::SetCurrent(&store);
    ResourceObjectModel* model = ModelWithSets("Model_Lying", {"Die_Forwards", "Die_Backwards", "Die_Left", "Die_Right"});
    model->SetRenderModel(new BoxModel({Bounds({-2, 0, -2}, {2, 1, 2}), Bounds({-1.5f, 0, -1.5f}, {1.5f, 0.5f, 1.5f})},
                                       {MatrixIdentity()}));
    Character("Char_Lying", "AIHUMAN_KELTAN_MEDIC", "Model_Lying");
    MakeCollisionTerrain({{-20, 0, -20}, {-20, 0, 20}, {20, 0, -20}, {20, 0, 20}}, {0, 1, 2, 2, 1, 3});
    const float overlap = (1.5f - 1.0f) / 1.5f * std::sqrt(4.5f);  // the cut part of a corner's reach
    const struct {
        const char* what;
        bool wall;
        Vec3 rests;
    } cases[] = {
        {"open ground: where he fell", false, {0, 0, 0}},
        {"a wall 1 to his right: pushed off it", true,
         {-(overlap + 0.1f) / std::sqrt(2.0f), 0, (overlap + 0.1f) / std::sqrt(2.0f)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelTerrain* wall = nullptr;
        if (c.wall)  // facing the soldier, on both sides
            wall = MakeCollisionTerrain({{1, -1, -20}, {1, 5, -20}, {1, -1, 20}, {1, 5, 20}}, {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1});
        AIHuman* human = Soldier();
        human->Kill(false, false, 0.0f);
        ASSERT_EQ(human->GetMode(), AIMODE_DYING);
        const Vec3 at = human->GetPosition();
        EXPECT_NEAR(at.x, c.rests.x, 1e-3f);
        EXPECT_NEAR(at.y, c.rests.y, 1e-3f);
        EXPECT_NEAR(at.z, c.rests.z, 1e-3f);
        delete human;
        delete wall;
    }
    CollisionCellStore::SetCurrent(nullptr);
}

}  // namespace

// A body torn apart lies as the rag doll moves it: its death animation no longer poses it, even
// though putting back its place (which updates its bounds) sees a blend set still full.
TEST_F(HumanDamageTest, AGibbedBodyIsPosedByNoAnimation) {
    ModelWithSets("Model_Torn", {"Die_Forwards", "Die_Backwards", "Die_Left", "Die_Right"});
    Character("Char_Torn", "AIHUMAN_KELTAN_MEDIC", "Model_Torn");
    AIHuman* human = Soldier();
    models_test::BoxModel body({});
    human->GetRenderInstance()->SetModel(&body);
    human->Kill(false, false, 0.0f);
    ASSERT_FALSE(human->GetAnimationBlendSet().GetBlends().empty());
    human->UpdateBounds();
    ASSERT_NE(human->GetRenderInstance()->GetAnimator(), nullptr);
    human->Gib(0.0f, false);
    EXPECT_EQ(human->GetRenderInstance()->GetAnimator(), nullptr);
    human->GetRenderInstance()->SetModel(nullptr);
}
