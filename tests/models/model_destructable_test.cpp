// The destructible model: its resource's strengths turn hits into lost health, the hit that
// takes it to 0 destroys it once (dead look or deletion, pieces, blast, sound, statistics,
// ammunition), and a damaging hit may set it burning with heat damage credited to the player.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioPlayableManager.h"
#include "audio/ResourceDestructableObject.h"
#include "core/RandomR250.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/EventQueue.h"
#include "game/objects/GameTime.h"
#include "models/ModelDestructable.h"
#include "models/ModelDetailDynamicLists.h"
#include "models/ModelHooks.h"
#include "platform/math/Math.h"
#include "player/ResourceAmmoPickup.h"
#include "tests/models/ModelsSupport.h"
#include "world/AITypeID.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"
#include "world/RagDoll.h"

namespace {

using namespace models_test;

// What the destruction asked of the layers above.
struct Asked {
    // Hit point and size in the order the explosion hook was called; the tests check both the
    // count and the values.
    std::vector<std::pair<Vec3, float>> explosions;
    // Bundles the ammunition hook made. The tests own them: they are deleted between the cases of
    // the scatter test and in TearDown.
    std::vector<ModelDetailDynamic*> bundles;
    // Calls of the statistics hook. Staying at 1 after further hits is how the tests show that an
    // object is destroyed once.
    int destroyed = 0;
};
// At file scope because the hook lambdas capture nothing. SetUp and TearDown both reset it, so no
// count or pointer passes from one test to the next.
Asked g_Asked;
// The model each new bundle gets. The hook reads it only when it is called, so SetUp may fill it
// after installing the hooks, but before the first hit.
ResourceObjectModel* g_BundleModel = nullptr;

// The deletion a destroyed object queued, if any (nothing else is queued here).
const EventDeleteAbstract* QueuedDeletion() {
    // No queue, an empty queue and a first event of another kind all give null. Only the head is
    // looked at, so this answers rightly only while nothing else gets queued.
    EventQueue* queue = EventQueue::FindInstance();
    return queue ? dynamic_cast<const EventDeleteAbstract*>(queue->GetFirst()) : nullptr;
}

// The colliders' host: one object is the player.
struct PlayerHost : ColliderHost {
    // Set by each case of the burning test; while it is null, no live object counts as the player.
    WorldObject* player = nullptr;
    bool IsA(WorldObject* entity, int type) override { return type == AITYPEID_PLAYER && entity == player; }
    float GetTargetPriority(WorldObject*, WorldObject*) override { return 0; }
    Vec3 GetTargetPoint(WorldObject*) override { return {}; }
    bool IsSinglePlayer() override { return true; }
    bool GetPlayerPosition(Vec3&) override { return false; }
    // Fixed at 0 and independent of the fixture's m_Clock, which is the clock that Frame moves.
    double GetGameTime() override { return 0; }
    void StartCameraShake(double, double, const Vec3&) override {}
    float Random() override { return 0; }
    void RailGunHitEffect(const Vec3&, const Vec3&) override {}
};

// Replaces the global hooks, collider host and session clock with recording or silent ones and
// puts the earlier hooks and host back afterwards. Tests build a resource, then a crate that names
// it, then hit the crate and read the outcome from the crate, g_Asked, the event queue or the play
// log.
class ModelDestructableTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        AudioPlayableManager::DestroyInstance();
        ModelDetailDynamicLists::ClearAll();
        // Seeded before each test, so the number of random draws an earlier test made does not
        // shift the scatter here.
        SeedRandomR250();
        g_Asked = Asked();
        // Kept for TearDown, as are the model hooks and collider host below: all three are global
        // and would otherwise stay replaced for later tests.
        m_RagDollHooks = GetRagDollListHooks();
        RagDollListHooks ragDolls;
        // Both hooks do nothing, so the rag dolls of pieces and bundles are not entered in any
        // list that would have to be emptied afterwards.
        ragDolls.add = [](RagDoll*) {};
        ragDolls.remove = [](RagDoll*) {};
        SetRagDollListHooks(ragDolls);
        m_Hooks = GetModelHooks();
        ModelHooks hooks;
        // Gives a lit crate real flames to hold; the burning tests see them through GetFlames and
        // delete them to put the fire out.
        hooks.createAttachedParticles = [](int type) -> ModelAttachedParticles* { return new TestFire(type); };
        hooks.triggerExplosion = [](const Vec3& at, float size) { g_Asked.explosions.push_back({at, size}); };
        // The pickup resource is ignored. The bundle gets its model before it is returned, and is
        // recorded so that a test can count it and later delete it.
        hooks.createAmmoBundle = [](ResourceObject*) {
            auto* bundle = new ModelDetailDynamic;
            bundle->SetModel(g_BundleModel);
            g_Asked.bundles.push_back(bundle);
            return bundle;
        };
        hooks.countDestroyedObject = [](Abstract*) { ++g_Asked.destroyed; };
        SetModelHooks(hooks);
        m_ColliderHost = GetColliderHost();
        // The global host now points into this fixture, so TearDown must replace it before the
        // fixture goes; the same holds for the session clock.
        SetColliderHost(&m_Host);
        m_Clock.SetPaused(false);
        GameTime::SetSessionClock(&m_Clock);

        auto box = [](Vec3 lo, Vec3 hi) { return new BoxModel({Bounds(lo, hi)}); };
        MakeModel("Crate_Whole", box({-1, 0, -1}, {1, 2, 1}));
        // The render model itself is kept, so that tests can compare it directly with what a
        // crate's render instance shows.
        m_Dead = box({-1, 0, -1}, {1, 0.5f, 1});
        MakeModel("Crate_Dead", m_Dead);
        // The first box is the whole crate; the next two are its halves, x from -1 to 0 and from 0
        // to 1, with the transforms at their centres, -0.5 and 0.5. The rag doll test expects two
        // bones from this, one for each half.
        MakeModel("Crate_Pieces", new BoxModel({Bounds({-1, 0, -1}, {1, 2, 1}), Bounds({-1, 0, -1}, {0, 2, 1}),
                                                Bounds({0, 0, -1}, {1, 2, 1})},
                                               {MatrixTranslation(-0.5f, 0, 0), MatrixTranslation(0.5f, 0, 0)}));
        g_BundleModel = MakeModel("Bundle_Model", box({-0.2f, 0, -0.2f}, {0.2f, 0.2f, 0.2f}));
        auto* pickup = new ResourceAmmoPickup;
        pickup->SetName("Pickup_Rounds");
        auto* sound = new QuietSound;
        sound->SetName("Snd_Splinter");
    }
    void TearDown() override {
        // Goes before the reset of g_Asked, which would drop the only record of these pointers.
        for (ModelDetailDynamic* bundle : g_Asked.bundles) delete bundle;
        g_Asked = Asked();
        // A test may end with a deletion still queued for a crate it has already deleted itself;
        // the queue goes here so that no later test runs that event.
        EventQueue::DestroyInstance();
        GameTime::SetSessionClock(nullptr);
        SetColliderHost(m_ColliderHost);
        SetModelHooks(m_Hooks);
        SetRagDollListHooks(m_RagDollHooks);
        ModelDetailDynamicLists::ClearAll();
        ModelsTest::TearDown();
        AudioPlayableManager::DestroyInstance();
    }

    // The crate's resource: strengths by damage type index, then whatever the case sets.
    ResourceDestructableObject* Resource(const std::string& name, const std::vector<std::pair<int, float>>& strengths,
                                         const std::string& extra = "") {
        // The four shared properties come first and the case's own text after them. The names in
        // the text are those given to the models and the sound in SetUp.
        Load(ScriptObject("ResourceDestructableObject", name,
                          "\tModelWhole: { \"Crate_Whole\" }\n\tModelDead: { \"Crate_Dead\" }\n"
                          "\tModelPieces: { \"Crate_Pieces\" }\n\tSoundDeath: { \"Snd_Splinter\" }\n" + extra));
        auto* resource = Find<ResourceDestructableObject>(name);
        // Written straight into the loaded resource, indexed by damage type. Types not listed keep
        // their default, which does no damage, so a case names only the types it needs.
        for (const auto& [type, strength] : strengths) resource->m_Strengths[size_t(type)] = strength;
        return resource;
    }
    ModelDestructable* Crate(const std::string& resource, const std::string& extra = "") {
        // The counter makes each crate's name unique within a test, so Find returns the crate just
        // loaded and not an earlier one.
        const std::string name = "Crate_" + std::to_string(++m_Made);
        Load(ScriptObject("ModelDestructable", name, "\tDestructableObjectResource: { \"" + resource + "\" }\n" + extra));
        auto* crate = Find<ModelDestructable>(name);
        // Set by hand to the bounds of the whole model. A test that moves its crate and depends on
        // the box has to set the box again.
        crate->GetWorldBox().Set({-1, 0, -1}, {1, 2, 1});
        return crate;
    }
    // Fills one intensity, so a case exercises a single damage type. The health lost is intensity
    // times damage divided by the type's strength; the point {0, 1, 1} is where the explosion is
    // later expected.
    static DamageInfo Hit(int type, float intensity, float damage, Abstract* aggressor = nullptr) {
        DamageInfo hit({0, 1, 1}, {0, 0, 1}, {0, 1, 5}, aggressor, damage);
        hit.m_Intensity[type] = intensity;
        return hit;
    }
    void Frame(ModelDestructable& crate) {
        // The clock moves first, so that Process sees a time step; heat damage is scaled by that
        // step.
        m_Clock.Advance();
        crate.Process();
    }

    ResourceObjectModel* Model(const char* name) { return Find<ResourceObjectModel>(name); }

    GameTime m_Clock{true};
    PlayerHost m_Host;
    ColliderHost* m_ColliderHost = nullptr;
    RagDollListHooks m_RagDollHooks;
    ModelHooks m_Hooks;
    RenModel* m_Dead = nullptr;
    // Crates made so far in this test; it also serves to build distinct resource names.
    int m_Made = 0;
};

TEST_F(ModelDestructableTest, StrengthsTurnHitsIntoLostHealth) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, float>> strengths;
        int type;
        float intensity, damage;
        // Health expected to go from a start of 10; 0 means the hit must leave it untouched.
        float lost;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"blast strength 10, intensity 1, damage 25", {{DAMAGETYPE_BLAST, 10}}, DAMAGETYPE_BLAST, 1, 25, 2.5f},
        {"a strength of 0 is harmless", {{DAMAGETYPE_PIERCESOFT, 0}}, DAMAGETYPE_PIERCESOFT, 1, 25, 0},
        {"the default strength -1 is harmless", {}, DAMAGETYPE_SLASH, 1, 25, 0},
        {"psionics never damage", {{DAMAGETYPE_PSIOPS, 1}}, DAMAGETYPE_PSIOPS, 1, 25, 0},
        {"electricity, the last type summed", {{DAMAGETYPE_ELECTRICITY, 5}}, DAMAGETYPE_ELECTRICITY, 2, 5, 2},
        {"an undefined strength does no damage", {{DAMAGETYPE_HEAT, nan}}, DAMAGETYPE_HEAT, 1, 25, 0},
        {"an infinite strength does no damage", {{DAMAGETYPE_HEAT, infinity}}, DAMAGETYPE_HEAT, infinity, 1, 0},
        {"an undefined hit does no damage", {{DAMAGETYPE_PUNCH, 2}}, DAMAGETYPE_PUNCH, nan, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceDestructableObject* resource = Resource("Res_" + std::to_string(m_Made), c.strengths);
        // Health 10 is more than the largest loss in the table, 2.5, so no case destroys its crate
        // and the count after the loop must still be 0.
        ModelDestructable* crate = Crate(resource->GetName(), "\tHealth: { \"10\" }\n");
        DamageInfo hit = Hit(c.type, c.intensity, c.damage);
        crate->ApplyDamage(hit);
        // For intensity 2, damage 5 and strength 5 the loss is 2 and 8 is left. An undefined
        // health would fail here too, since no comparison with it holds.
        EXPECT_NEAR(crate->GetHealth(), 10.0f - c.lost, 1e-5f);
        delete crate;
    }
    EXPECT_EQ(g_Asked.destroyed, 0);
}

TEST_F(ModelDestructableTest, TheHitToZeroDestroysOnce) {
    Resource("Res_Crate", {{DAMAGETYPE_PIERCESOFT, 2}, {DAMAGETYPE_BLAST, 4}},
             "\tPiecesMovement:\n\t{\n\t\tBlastStrength: { \"6\" }\n\t\tBlastExplode: { \"1\" }\n"
             "\t\tBlastExplodeRadius: { \"2.5\" }\n\t\tPieceDensity: { \"0.3\" }\n\t}\n");
    ModelDestructable* crate = Crate("Res_Crate");
    EXPECT_EQ(crate->GetRenderInstance()->GetModel(), Model("Crate_Whole")->GetRenderModel());
    EXPECT_FLOAT_EQ(crate->GetDensity(), 0.3f);
    // Damage 1 against strength 2 takes 0.5, and a crate without a Health line starts at 1, so two
    // such hits bring it to exactly 0.
    DamageInfo half = Hit(DAMAGETYPE_PIERCESOFT, 1, 1);
    crate->ApplyDamage(half);
    EXPECT_FLOAT_EQ(crate->GetHealth(), 0.5f);
    EXPECT_EQ(g_Asked.destroyed, 0);
    crate->ApplyDamage(half);  // 0.5 to exactly 0
    EXPECT_FLOAT_EQ(crate->GetHealth(), 0.0f);
    EXPECT_EQ(g_Asked.destroyed, 1);
    // The dead look, hit by bullets only; no deletion.
    EXPECT_EQ(crate->GetRenderInstance()->GetModel(), m_Dead);
    EXPECT_TRUE(crate->GetRenderInstance()->IsVisible());
    EXPECT_EQ(crate->GetCollisionInfo().GetFlags(), uint32_t(COLTYPE_BULLET));
    EXPECT_EQ(QueuedDeletion(), nullptr);
    // The dead crate stays in the world but is no longer processed each frame.
    EXPECT_FALSE(crate->IsActive());
    // The explosion at the hit, of the blast's radius.
    ASSERT_EQ(g_Asked.explosions.size(), 1u);
    EXPECT_EQ(g_Asked.explosions[0].first, (Vec3{0, 1, 1}));
    EXPECT_FLOAT_EQ(g_Asked.explosions[0].second, 2.5f);
    // The death sound, played once.
    EXPECT_EQ(AudioPlayableManager::Instance().GetPlayLog().size(), 1u);
    // A later hit is only the body's reaction.
    crate->ApplyDamage(half);
    EXPECT_EQ(g_Asked.destroyed, 1);
    EXPECT_EQ(g_Asked.explosions.size(), 1u);
    delete crate;
}

TEST_F(ModelDestructableTest, ThePiecesFlyAsARagDoll) {
    Resource("Res_Crate", {{DAMAGETYPE_BLAST, 1}}, "\tPiecesMovement:\n\t{\n\t\tPieceDensity: { \"0.3\" }\n\t}\n");
    ModelDestructable* crate = Crate("Res_Crate");
    crate->SetPosition({4, 0, 0});
    const size_t before = ObjectRegistry::Instance().GetLiveCount();
    // Takes 5 from a health of 1: a hit far past zero destroys just as one that lands on it.
    DamageInfo hit = Hit(DAMAGETYPE_BLAST, 1, 5);
    crate->ApplyDamage(hit);
    ASSERT_EQ(g_Asked.destroyed, 1);
    // Among the objects made: the pieces, a dynamic model on the pieces' model under a rag doll.
    ModelDetailDynamic* pieces = nullptr;
    for (Abstract* object : ObjectRegistry::Instance().GetLiveObjects()) {
        // The pieces are not reachable from the crate, so they are searched for by type and model
        // among all live objects, leaving out the crate itself.
        auto* model = dynamic_cast<ModelDetailDynamic*>(object);
        if (model && model != crate && model->GetModel() == Model("Crate_Pieces")) pieces = model;
    }
    ASSERT_NE(pieces, nullptr);
    EXPECT_GT(ObjectRegistry::Instance().GetLiveCount(), before);
    ASSERT_NE(pieces->GetRagDoll(), nullptr);
    EXPECT_EQ(pieces->GetRagDoll()->GetBones().size(), 2u);
    EXPECT_FLOAT_EQ(pieces->GetDensity(), 0.3f);
    EXPECT_EQ(pieces->GetCollisionInfo().GetFlags(), uint32_t(COLTYPE_BULLET));
    EXPECT_TRUE(pieces->GetRenderInstance()->IsVisible());
    // No explosion without "BlastExplode".
    EXPECT_TRUE(g_Asked.explosions.empty());
    // The pieces live apart from the crate, so deleting the crate would not be enough.
    delete pieces;
    delete crate;
}

TEST_F(ModelDestructableTest, WithoutADeadModelTheObjectGoesAtTheNextQueueRun) {
    // Loaded directly because the Resource helper would add a dead model, pieces and a sound, and
    // this case needs them absent.
    Load(ScriptObject("ResourceDestructableObject", "Res_Bare", "\tModelWhole: { \"Crate_Whole\" }\n"));
    Find<ResourceDestructableObject>("Res_Bare")->m_Strengths[DAMAGETYPE_PUNCH] = 1;
    ModelDestructable* crate = Crate("Res_Bare");
    DamageInfo hit = Hit(DAMAGETYPE_PUNCH, 1, 3);
    crate->ApplyDamage(hit);
    // The hit only queues the deletion. The queue is not run in this test, so the crate is still
    // live below and is deleted by hand.
    ASSERT_EQ(EventQueue::Instance().GetCount(), 1u);
    const EventDeleteAbstract* deletion = QueuedDeletion();
    ASSERT_NE(deletion, nullptr);
    EXPECT_EQ(deletion->GetObject(), crate);
    EXPECT_EQ(deletion->GetFireTime(), 0.0);
    // No pieces model, no sound: nothing more.
    EXPECT_TRUE(AudioPlayableManager::Instance().GetPlayLog().empty());
    delete crate;

    // Loaded dead: it shows the dead model and is not destroyed again.
    Resource("Res_Crate", {{DAMAGETYPE_PUNCH, 1}});
    // The health of 0 comes from the loaded text and not from a hit, so the dead look has to be
    // chosen while loading.
    ModelDestructable* wreck = Crate("Res_Crate", "\tHealth: { \"0\" }\n");
    EXPECT_EQ(wreck->GetRenderInstance()->GetModel(), m_Dead);
    wreck->ApplyDamage(hit);
    // The 1 is from the bare crate above; the wreck adds nothing to it.
    EXPECT_EQ(g_Asked.destroyed, 1);
    // A hidden object ignores every hit.
    ModelDestructable* hidden = Crate("Res_Crate", "\tRender: { \"0\" }\n");
    // The same hit would take 3 from a visible crate with a health of 1.
    hidden->ApplyDamage(hit);
    EXPECT_FLOAT_EQ(hidden->GetHealth(), 1.0f);
    EXPECT_EQ(g_Asked.destroyed, 1);
    delete wreck;
    delete hidden;
}

TEST_F(ModelDestructableTest, BonusAmmunitionScattersInACone) {
    Resource("Res_Crate", {{DAMAGETYPE_PUNCH, 1}});
    struct Case {
        const char* count;
        size_t bundles;
    };
    // A count of 1000 is cut to 64, and a negative count gives no bundles, just as 0 does.
    for (const Case& c : {Case{"4", 4}, Case{"0", 0}, Case{"1000", 64}, Case{"-3", 0}}) {
        SCOPED_TRACE(c.count);
        // The previous case's bundles go first, or they would be counted again with this case's.
        for (ModelDetailDynamic* bundle : g_Asked.bundles) delete bundle;
        g_Asked.bundles.clear();
        ModelDestructable* crate =
            Crate("Res_Crate", std::string("\tBonusAmmoPickupResource: { \"Pickup_Rounds\" }\n\tBonusAmmoNum: { \"") +
                                   c.count + "\" }\n");
        crate->SetPosition({2, 0, 3});
        // The box's centre is (2, 1, 3). The bundles are expected at height 1, which is the
        // centre's height and not that of the position, 0.
        crate->GetWorldBox().Set({1, 0, 2}, {3, 2, 4});
        DamageInfo hit = Hit(DAMAGETYPE_PUNCH, 1, 1);
        crate->ApplyDamage(hit);
        ASSERT_EQ(g_Asked.bundles.size(), c.bundles);
        // The speed scale grows with the fourth root of the count: 4 bundles give 200 to the power
        // 0.25, about 3.76, and 64 give about 7.52. With no bundles it is 0 and the loop below
        // does not run.
        const float s = std::pow(float(c.bundles) * 50.0f, 0.25f);
        if (c.bundles == 4) {
            EXPECT_NEAR(s, 3.76f, 0.01f);
        }
        for (ModelDetailDynamic* bundle : g_Asked.bundles) {
            // At the death point, turned, under a rag doll thrown up and out.
            EXPECT_NEAR(bundle->GetMatrix().m[3][0], 2.0f, 1e-4f);
            EXPECT_NEAR(bundle->GetMatrix().m[3][1], 1.0f, 1e-4f);
            ASSERT_NE(bundle->GetRagDoll(), nullptr);
            // One vertex of the first bone stands for the throw. For 4 bundles, x and z lie within
            // about 1.88 either way and y between 0 and 3.76, which makes the cone open upwards.
            const Vec3 v = bundle->GetRagDoll()->GetBones()[0]->VertVel[0];
            EXPECT_LE(std::fabs(v.x), s * 0.5f);
            EXPECT_LE(std::fabs(v.z), s * 0.5f);
            EXPECT_GE(v.y, 0.0f);
            EXPECT_LT(v.y, s);
        }
        delete crate;
    }
}

TEST_F(ModelDestructableTest, ADamagingHitSetsItBurningCreditedToThePlayer) {
    struct Case {
        const char* what;
        // Script text, "1" or "0", put into the resource as it stands.
        const char* flamingBits;
        int type;
        // Whether the collider host recognises the aggressor as the player; the aggressor itself
        // is passed in every case.
        bool player;
        bool burning;
        // Also decides whether the crate is processed: flames alone, as in the heat case, leave it
        // inactive.
        bool heatDamage;  // processed while it burns
    };
    const Case cases[] = {
        {"a bullet lights it and starts its heat damage", "1", DAMAGETYPE_PIERCESOFT, true, true, true},
        {"heat lights it through the body's reaction, without heat damage", "1", DAMAGETYPE_HEAT, false, true, false},
        {"without flaming bits a bullet still lights it", "0", DAMAGETYPE_PIERCESOFT, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelDetailDynamicLists::ClearAll();
        // Heat strength 10 takes no health from the lighting heat hit of 0.5 (intensity 1,
        // damage 0.5, strength 10: 0.05), bullets 1 each.
        Resource("Res_" + std::to_string(m_Made),
                 {{DAMAGETYPE_PIERCESOFT, 100}, {DAMAGETYPE_HEAT, 1000000}},
                 std::string("\tSetOnFireAtHealthPercent: { \"1\" }\n\tSelfDamageWhenOnFire: { \"30\" }\n"
                             "\tPiecesMovement:\n\t{\n\t\tFlamingBits: { \"") +
                     c.flamingBits + "\" }\n\t}\n");
        // The resource name is built before Crate raises m_Made, so it is the same name the
        // resource above was given.
        ModelDestructable* crate = Crate("Res_" + std::to_string(m_Made), "\tHealth: { \"5\" }\n");
        auto* player = new ModelDetailDynamic;
        m_Host.player = c.player ? player : nullptr;
        EXPECT_EQ(crate->IsExplosive(), std::string(c.flamingBits) == "1");
        // Its first frame finds no flames: it stops being processed.
        Frame(*crate);
        EXPECT_FALSE(crate->IsActive());
        // By the strengths set above, the bullet takes 1 / 100 = 0.01 and the heat hit one
        // millionth of the 5 health. With the threshold at 1, the bullet's small loss is already
        // enough to light the crate.
        DamageInfo hit = Hit(c.type, 1, 1, player);
        crate->ApplyDamage(hit);
        EXPECT_EQ(crate->GetFlames() != nullptr, c.burning);
        EXPECT_EQ(crate->IsActive(), c.heatDamage);
        // An igniter needs both a player and running heat damage: the heat case has neither, and
        // the last case burns with damage but its aggressor is not the player.
        EXPECT_EQ(crate->GetIgniter(), c.player && c.heatDamage ? player : nullptr);
        if (c.heatDamage) {
            // Heat of the frame's step x 30 against strength 1,000,000: it burns slowly.
            const float before = crate->GetHealth();
            Frame(*crate);
            EXPECT_LT(crate->GetHealth(), before);
            EXPECT_TRUE(crate->IsActive());
            // Without its flames it stops.
            delete crate->GetFlames()->AsAbstract();
            Frame(*crate);
            EXPECT_FALSE(crate->IsActive());
        }
        delete player;
        delete crate;
    }
}

TEST_F(ModelDestructableTest, ABurningObjectThatTakesNoSelfDamageBurnsOn) {
    // No SelfDamageWhenOnFire is given, and the heat strength is only 1, so even a little heat
    // damage would show clearly in the health.
    Resource("Res_Crate", {{DAMAGETYPE_PIERCESOFT, 10}, {DAMAGETYPE_HEAT, 1}}, "\tSetOnFireAtHealthPercent: { \"1\" }\n");
    ModelDestructable* crate = Crate("Res_Crate", "\tHealth: { \"5\" }\n");
    DamageInfo hit = Hit(DAMAGETYPE_PIERCESOFT, 1, 1);
    crate->ApplyDamage(hit);
    // Taken after the lighting hit, which costs 1 / 10 = 0.1 and leaves about 4.9; from here on
    // nothing may be lost.
    const float lit = crate->GetHealth();
    for (int i = 0; i < 30; ++i) Frame(*crate);
    EXPECT_FLOAT_EQ(crate->GetHealth(), lit);
    // Losing no health must not be taken as the fire having ended: the crate goes on being
    // processed as long as it has its flames.
    EXPECT_TRUE(crate->IsActive());
    EXPECT_NE(crate->GetFlames(), nullptr);
    delete crate;
}

}  // namespace
