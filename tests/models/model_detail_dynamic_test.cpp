// The dynamic model as a body: blasts knock it loose and push it, heat and blasts set it
// burning under the class-wide caps, a script hands it to the rag doll and takes it back, and
// a quick save carries its state and the lists of burning systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "models/ModelAttachedParticles.h"
#include "models/ModelDetailDynamic.h"
#include "models/ModelDetailDynamicLists.h"
#include "models/ModelHooks.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/math/Math.h"
#include "tests/models/ModelsSupport.h"
#include "world/DamageInfo.h"
#include "world/RagDoll.h"
#include "world/WorldQueryManager.h"

namespace {

using namespace models_test;

// Kind and activity are fixed, so the box is all that differs between markers. GetWorldBox returns
// a reference to the member, so a marker has to outlive its registration with the query manager.
struct Marker : MarkerBoxEntry {
    AABoundingBox box;
    bool IsActive() const override { return true; }
    eAIMarkerBoxType GetKind() const override { return AIBMT_FIREPRIORITY; }
    const AABoundingBox& GetWorldBox() const override { return box; }
};

// Records which rag dolls are on the list at the moment. It sits at namespace scope because the
// hook lambdas capture nothing and so cannot reach a fixture member.
std::vector<RagDoll*> g_Listed;

// Replaces the process-wide hooks with recording ones and starts each test with empty system
// lists. Whatever SetUp replaces is kept in a member and put back by TearDown, so the hooks do not
// leak into other tests.
class ModelDetailDynamicTest : public ModelsTest {
protected:
    void SetUp() override {
        ModelsTest::SetUp();
        // The old hooks must be read before the new ones are set, or TearDown would restore the
        // test's own lambdas.
        m_RagDollHooks = GetRagDollListHooks();
        g_Listed.clear();
        RagDollListHooks ragDolls;
        ragDolls.add = [](RagDoll* r) { g_Listed.push_back(r); };
        // Erases every entry equal to the pointer, and removing one that is not listed changes
        // nothing. A rag doll added twice would still show up in the size checks made while it is
        // listed.
        ragDolls.remove = [](RagDoll* r) { g_Listed.erase(std::remove(g_Listed.begin(), g_Listed.end(), r), g_Listed.end()); };
        SetRagDollListHooks(ragDolls);
        m_ModelHooks = GetModelHooks();
        ModelHooks hooks;
        // Flames and smoke both come through this hook, so either can be cast to TestFire to read
        // the life, rate and processing values a test checks.
        hooks.createAttachedParticles = [](int type) -> ModelAttachedParticles* { return new TestFire(type); };
        SetModelHooks(hooks);
        // The lists are shared by all bodies, so an entry left by an earlier test would count
        // against this test's cap and could be evicted in place of the expected one.
        ModelDetailDynamicLists::ClearAll();
        // Parts 1 and 2 are boxes stacked along y, from 0 to 2 and from 2 to 3. The world box test
        // at the end takes its expected corners from these two and leaves out entry 0.
        m_Resource = MakeModel("Model_Keg", new BoxModel({Bounds({-1, -1, -1}, {1, 1, 1}), Bounds({-1, 0, -1}, {1, 2, 1}),
                                                         Bounds({-1, 2, -1}, {1, 3, 1})},
                                                        {MatrixIdentity(), MatrixIdentity()}));
    }
    // The query manager goes first because it was given raw pointers to the markers. Those stay
    // alive in m_Markers until the fixture itself is destroyed, after this method.
    void TearDown() override {
        WorldQueryManager::DestroyInstance();
        ModelDetailDynamicLists::ClearAll();
        SetModelHooks(m_ModelHooks);
        SetRagDollListHooks(m_RagDollHooks);
        ModelsTest::TearDown();
    }

    // A body at x along the street; its world box is the unit cube there.
    ModelDetailDynamic* Body(float x) {
        // The caller owns the body and deletes it by hand, since what the destructor does to rag
        // dolls and burning systems is part of what the tests check.
        auto* body = new ModelDetailDynamic;
        body->SetModel(m_Resource);
        body->SetPosition({x, 0, 0});
        body->GetWorldBox().Set({x - 0.5f, 0, -0.5f}, {x + 0.5f, 1, 0.5f});
        return body;
    }
    // A blast is weighed as intensity times damage. With the default damage of 1 the blast
    // argument is the force itself, while Hit(1, 0, 10) gives a force of 10.
    static DamageInfo Hit(float blast, float heat, float damage = 1.0f) {
        DamageInfo hit({0, 0, 0}, {0, 1, 0}, {0, -1, 0}, nullptr, damage);
        hit.m_Intensity[DAMAGETYPE_BLAST] = blast;
        hit.m_Intensity[DAMAGETYPE_HEAT] = heat;
        return hit;
    }
    // Lights the body through ApplyDamage rather than by attaching a system directly, so caps and
    // eviction apply as they do in play. The blast is 0, so this hit cannot knock the body loose.
    static void Burn(ModelDetailDynamic& body) {
        body.SetFlamable(true);
        DamageInfo hit = Hit(0, 1);
        body.ApplyDamage(hit);
    }
    // Gives null for a body without flames, because a dynamic_cast of a null pointer is null.
    // Tests use that to tell burning from not burning.
    static TestFire* Fire(const ModelDetailDynamic& body) { return dynamic_cast<TestFire*>(body.GetFlames()); }
    // The cap is a global tuning value, not a property of a body, so it has to be set before the
    // hit it is meant to limit.
    static void SetCap(int value, float cap) {
        TuningDataManager::Instance()->GetUnit(TDSTYPE_GLOBALNORMAL, value)->SetValue(cap);
    }
    // A fire-priority box around the street from a to b.
    void PriorityBox(float a, float b) {
        // The box reaches 10 either way in y and z, far beyond the unit cube of a body, so only x
        // decides who is inside. The manager gets a plain pointer and m_Markers keeps the
        // ownership.
        auto marker = std::make_unique<Marker>();
        marker->box.Set({a, -10, -10}, {b, 10, 10});
        WorldQueryManager::Instance().AddMarkerBox(marker.get());
        m_Markers.push_back(std::move(marker));
    }
    // Returns the live list and not a copy, so each call shows the state of that moment. Only
    // groups 0 and 1 are passed here, as the returned pointer is dereferenced unchecked.
    static ModelDetailDynamicLists::List& FlameList(int group) { return *ModelDetailDynamicLists::Flames(group); }

    ResourceObjectModel* m_Resource = nullptr;
    std::vector<std::unique_ptr<Marker>> m_Markers;
    RagDollListHooks m_RagDollHooks;
    ModelHooks m_ModelHooks;
};

// Each row is one hit on a fresh body. The blast must exceed the breakout force: 50 against 50
// holds and 50.5 breaks loose. Burning is decided apart from that, so a held explosive body still
// catches fire, but an immovable one does not.
TEST_F(ModelDetailDynamicTest, BlastsKnockMovableBodiesLooseAboveTheirBreakoutForce) {
    struct Case {
        const char* what;
        bool movable;
        bool explosive;
        float breakout;
        float blast;  // intensity x damage
        float heat;
        bool loose;
        bool burning;
    };
    const Case cases[] = {
        {"any blast above 0 with no breakout force", true, false, 0.0f, 0.01f, 0, true, false},
        {"a blast of 50 against a force of 50", true, false, 50.0f, 50.0f, 0, false, false},
        {"a blast above 50 against 50", true, false, 50.0f, 50.5f, 0, true, false},
        {"no blast", true, false, 0.0f, 0.0f, 0, false, false},
        {"an explosive body loose and burning", true, true, 0.0f, 1.0f, 0, true, true},
        {"an explosive body held by its force burns still", true, true, 50.0f, 1.0f, 0, false, true},
        {"an immovable explosive body: nothing at all", false, true, 0.0f, 100.0f, 0, false, false},
        {"an immovable body burns from heat without a blast", false, false, 0.0f, 0.0f, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelDetailDynamic* body = Body(0);
        body->SetMovable(c.movable);
        body->SetExplosive(c.explosive);
        body->SetBreakoutForce(c.breakout);
        // The body has to start active, or the later check that knocking it loose makes it
        // inactive would pass without proving anything.
        ASSERT_TRUE(body->IsActive());
        DamageInfo hit = Hit(c.blast, c.heat, 1.0f);
        body->ApplyDamage(hit);
        EXPECT_EQ(body->GetRagDoll() != nullptr, c.loose);
        EXPECT_EQ(body->IsBeingControlled(), c.loose);
        EXPECT_EQ(body->HasBeenControlled(), c.loose);
        // Knocking loose also stops the body's own work.
        EXPECT_EQ(body->IsActive(), !c.loose);
        EXPECT_EQ(g_Listed.size(), c.loose ? 1u : 0u);
        EXPECT_EQ(body->GetFlames() != nullptr, c.burning);
        delete body;
        // Deleting the body must take its rag doll off the list and its systems out of theirs. The
        // next row counts from zero and would fail on anything left behind.
        EXPECT_TRUE(g_Listed.empty());
        EXPECT_EQ(ModelDetailDynamicLists::GetTotalCount(), 0u);
    }
}

// A body that is already loose keeps its rag doll. The second blast must neither replace it nor
// list it again, only add velocity to its bones.
TEST_F(ModelDetailDynamicTest, ASecondBlastPushesTheSameRagDollAgain) {
    ModelDetailDynamic* body = Body(0);
    DamageInfo hit = Hit(1, 0, 10);
    body->ApplyDamage(hit);
    RagDoll* ragDoll = body->GetRagDoll();
    ASSERT_NE(ragDoll, nullptr);
    // The first blast already set the vertices moving. Zeroing them means that any speed found
    // afterwards comes from the second hit.
    for (PQRagDoll_Bone* bone : ragDoll->GetBones())
        for (Vec3& v : bone->VertVel) v = {0, 0, 0};
    body->ApplyDamage(hit);
    EXPECT_EQ(body->GetRagDoll(), ragDoll);
    EXPECT_EQ(g_Listed.size(), 1u);
    float pushed = 0;
    for (PQRagDoll_Bone* bone : ragDoll->GetBones())
        for (const Vec3& v : bone->VertVel) pushed += Vec3Length(v);
    EXPECT_GT(pushed, 0.0f);
    delete body;
}

// Heat works only through the flamable flag and blast only through the explosive one, so the two
// crossed rows and the row with neither flag must start nothing.
TEST_F(ModelDetailDynamicTest, HeatBurnsFlamableBodiesAndBlastsExplosiveOnes) {
    struct Case {
        const char* what;
        bool flamable, explosive;
        float blast, heat;
        bool burning;
    };
    const Case cases[] = {
        {"explosive, blast", false, true, 1, 0, true},
        {"explosive, heat", false, true, 0, 1, false},
        {"flamable, heat", true, false, 0, 1, true},
        {"flamable, blast", true, false, 1, 0, false},
        {"neither", false, false, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelDetailDynamic* body = Body(0);
        body->SetFlamable(c.flamable);
        body->SetExplosive(c.explosive);
        DamageInfo hit = Hit(c.blast, c.heat);
        body->ApplyDamage(hit);
        TestFire* fire = Fire(*body);
        ASSERT_EQ(fire != nullptr, c.burning);
        if (fire) {
            EXPECT_EQ(fire->GetModel(), body);
            EXPECT_TRUE(fire->processing);
            EXPECT_FLOAT_EQ(fire->life, ModelDetailDynamic::kFlameLifeTime);
            // One hit starts both systems: smoke comes along with the flames, with a lifetime of
            // its own.
            ASSERT_NE(body->GetSmoke(), nullptr);
            EXPECT_FLOAT_EQ(body->GetSmoke()->GetLifeTime(), ModelDetailDynamic::kSmokeLifeTime);
            // Comparing the whole list also proves that damage files the fire under group 0 and
            // enters it once.
            EXPECT_EQ(FlameList(0), ModelDetailDynamicLists::List{fire});
        }
        delete body;
    }
}

// UpdateAttachedParticles starts a kind only if its rate is above 0 and none is attached. For an
// attached system a positive rate is passed on and a rate of 0 or less is ignored, which is why
// smoke stays at 0.25 below.
TEST_F(ModelDetailDynamicTest, AttachedSystemsAreFedRatherThanStartedTwice) {
    ModelDetailDynamic* body = Body(0);
    // A rate of 0 for one kind starts only the other.
    body->UpdateAttachedParticles(0, 0.0f, 1.0f);
    EXPECT_EQ(body->GetFlames(), nullptr);
    ModelAttachedParticles* smoke = body->GetSmoke();
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(ModelDetailDynamicLists::Smoke(0)->size(), 1u);
    // Another call only sets the rate; a rate of 0 stops nothing.
    body->UpdateAttachedParticles(0, 0.0f, 0.25f);
    body->UpdateAttachedParticles(0, -1.0f, 0.0f);
    EXPECT_EQ(body->GetSmoke(), smoke);
    EXPECT_FLOAT_EQ(smoke->GetRateFactor(), 0.25f);
    EXPECT_EQ(ModelDetailDynamicLists::Smoke(0)->size(), 1u);
    // A group outside 0 and 1 does nothing.
    body->UpdateAttachedParticles(2, 1.0f, 1.0f);
    body->UpdateAttachedParticles(-1, 1.0f, 1.0f);
    EXPECT_EQ(body->GetFlames(), nullptr);
    // An attached system only takes the rate: a burning body hit again keeps its fire.
    Burn(*body);
    TestFire* fire = Fire(*body);
    ASSERT_NE(fire, nullptr);
    // A fire lit by a hit runs at rate 1, so 0.5 works as a mark. Finding it unchanged shows that
    // the second hit neither started a new fire nor wrote a rate to the old one.
    fire->rate = 0.5f;
    Burn(*body);
    EXPECT_EQ(Fire(*body), fire);
    EXPECT_FLOAT_EQ(fire->rate, 0.5f);
    delete body;
}

// When the list is full, the oldest fire outside the priority box gives way first. If all are
// inside, the oldest of them goes, but only for a newcomer that is inside too. For {10, 20, 3} and
// a newcomer at 15, the fire at 3 goes although it is the youngest.
TEST_F(ModelDetailDynamicTest, AFullListMakesRoomByPriority) {
    SetCap(ModelDetailDynamic::kMaxFlameSystemsValue, 3);
    // Bodies are one unit wide, so those from 10 to 20 lie wholly within 9 to 21, and the ones at
    // 1 to 4 end at 4.5 at the latest. No row depends on a body that straddles the edge.
    PriorityBox(9.0f, 21.0f);  // bodies at 10 and 20 stand in it
    struct Case {
        const char* what;
        std::vector<float> burning;  // where the bodies already burning stand, oldest first
        float newcomer;
        int evicted;  // the index of the one that gives way, -1 for none
    };
    const Case cases[] = {
        {"all outside, a newcomer outside: the oldest goes", {1, 2, 3}, 4, 0},
        {"a newcomer inside passes older priority fires for the oldest outside", {10, 20, 3}, 15, 2},
        {"all inside, a newcomer inside: the oldest goes", {10, 20, 15}, 12, 0},
        {"all inside, a newcomer outside: nothing starts", {10, 20, 15}, 4, -1},
        {"a newcomer outside passes priority fires for the oldest outside", {10, 3, 20}, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<ModelDetailDynamic*> bodies;
        for (float x : c.burning) {
            bodies.push_back(Body(x));
            // The list keeps the order of lighting, so burning the bodies in table order makes
            // index 0 the oldest. With a cap of 3, all three start without an eviction.
            Burn(*bodies.back());
        }
        std::vector<TestFire*> fires;
        for (ModelDetailDynamic* body : bodies) fires.push_back(Fire(*body));
        ModelDetailDynamic* newcomer = Body(c.newcomer);
        Burn(*newcomer);
        if (c.evicted < 0) {
            // Later hits try again: the pointer stays empty.
            EXPECT_EQ(newcomer->GetFlames(), nullptr);
            for (TestFire* fire : fires) EXPECT_FLOAT_EQ(fire->life, ModelDetailDynamic::kFlameLifeTime);
            EXPECT_EQ(FlameList(0).size(), 3u);
        } else {
            ASSERT_NE(newcomer->GetFlames(), nullptr);
            TestFire* gone = fires[size_t(c.evicted)];
            // Eviction does not destroy the system. It shortens the remaining life and drops the
            // list entry, so the count stays at 3 while the old fire dies down.
            EXPECT_FLOAT_EQ(gone->life, ModelDetailDynamic::kEvictedLifeTime);
            // Out of the list; its body keeps it until the system's own end.
            EXPECT_EQ(std::count(FlameList(0).begin(), FlameList(0).end(), gone), 0);
            EXPECT_EQ(bodies[size_t(c.evicted)]->GetFlames(), gone);
            EXPECT_EQ(FlameList(0).back(), Fire(*newcomer));
            EXPECT_EQ(FlameList(0).size(), 3u);
            // Deleting a system in the running phase reports back to its body, which clears its
            // pointer. Without that, the body would be left holding a dead system when it is
            // deleted below.
            delete gone;
            EXPECT_EQ(bodies[size_t(c.evicted)]->GetFlames(), nullptr);
        }
        for (ModelDetailDynamic* body : bodies) delete body;
        delete newcomer;
        EXPECT_TRUE(FlameList(0).empty());
    }
}

TEST_F(ModelDetailDynamicTest, TheTwoGroupsAreCappedApartAndSystemsThatDiedDoNotCount) {
    // With a cap of 1 per group, a shared count would make the creature's fire evict the object's,
    // which the checks on life and size would show.
    SetCap(ModelDetailDynamic::kMaxFlameSystemsValue, 1);
    ModelDetailDynamic* object = Body(0);
    Burn(*object);
    ModelDetailDynamic* creature = Body(5);
    // A creature's fire (group 1) leaves the object's (group 0) alone.
    creature->UpdateAttachedParticles(1, 1.0f, 1.0f);
    EXPECT_EQ(creature->GetFlameListNum(), 1);
    ASSERT_NE(Fire(*object), nullptr);
    EXPECT_FLOAT_EQ(Fire(*object)->life, ModelDetailDynamic::kFlameLifeTime);
    EXPECT_EQ(FlameList(0).size(), 1u);
    EXPECT_EQ(FlameList(1).size(), 1u);
    // A system that died outside play (no call back) leaves an entry that no longer counts.
    ObjectRegistry::Instance().SetPhase(PHASE_SESSION);
    delete Fire(*object);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(FlameList(0).size(), 1u);
    ModelDetailDynamic* other = Body(9);
    Burn(*other);
    ASSERT_NE(Fire(*other), nullptr);
    // At a cap of 1 the new fire could start only if the dead entry was not counted. The list
    // holding just the new fire shows that the dead entry was dropped as well.
    EXPECT_EQ(FlameList(0), ModelDetailDynamicLists::List{Fire(*other)});
    for (ModelDetailDynamic* body : {object, creature, other}) delete body;
    // A cap of 0 over an empty list starts nothing.
    ASSERT_EQ(ModelDetailDynamicLists::GetTotalCount(), 0u);
    SetCap(ModelDetailDynamic::kMaxFlameSystemsValue, 0);
    ModelDetailDynamic* last = Body(12);
    Burn(*last);
    EXPECT_EQ(last->GetFlames(), nullptr);
    EXPECT_NE(last->GetSmoke(), nullptr);
    delete last;
}

// In play the destructor lets go of both systems: no model, rate 0, life 0 and no list entry. They
// outlive the body, so the test deletes them itself.
TEST_F(ModelDetailDynamicTest, ABurningBodyDestroyedInPlayLeavesItsSystemsToBurnOut) {
    ModelDetailDynamic* body = Body(0);
    Burn(*body);
    TestFire* fire = Fire(*body);
    auto* smoke = dynamic_cast<TestFire*>(body->GetSmoke());
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(smoke, nullptr);
    delete body;
    for (TestFire* system : {fire, smoke}) {
        EXPECT_EQ(system->GetModel(), nullptr);
        EXPECT_FLOAT_EQ(system->rate, 0.0f);
        EXPECT_FLOAT_EQ(system->life, 0.0f);
    }
    EXPECT_EQ(ModelDetailDynamicLists::GetTotalCount(), 0u);
    delete fire;
    delete smoke;

    // Outside play (a level torn down) neither the rag doll nor the systems are touched.
    body = Body(0);
    Burn(*body);
    fire = Fire(*body);
    // In this phase the destructor must leave the fire alone, so the rate is still 1 and the entry
    // is still listed after the body has gone.
    ObjectRegistry::Instance().SetPhase(PHASE_SESSION);
    delete body;
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_FLOAT_EQ(fire->rate, 1.0f);
    EXPECT_EQ(FlameList(0).size(), 1u);
    delete fire;
}

// SetBeingControlled states what is wanted, and BuildCollidables or UpdatePhysicsControl then
// brings the rag doll into line with it. Each step below sets the flag first and calls one of the
// two afterwards.
TEST_F(ModelDetailDynamicTest, PhysicsControlComesAndGoesWithTheScript) {
    ModelDetailDynamic* body = Body(0);
    // Scripted under control: the rag doll comes when the shapes are built, or when the
    // script says so.
    body->SetBeingControlled(true);
    body->BuildCollidables();
    RagDoll* ragDoll = body->GetRagDoll();
    ASSERT_NE(ragDoll, nullptr);
    EXPECT_EQ(g_Listed, std::vector<RagDoll*>{ragDoll});
    // Building the shapes again must keep the existing rag doll, since a second one would drive
    // the same body.
    body->BuildCollidables();
    EXPECT_EQ(body->GetRagDoll(), ragDoll);
    // Let go: the rag doll leaves the list and goes, so that it never drives the body again.
    body->SetBeingControlled(false);
    body->UpdatePhysicsControl();
    EXPECT_EQ(body->GetRagDoll(), nullptr);
    EXPECT_TRUE(g_Listed.empty());
    // The rag doll has been destroyed, so the old pointer is only looked up by address and never
    // followed.
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(ragDoll), nullptr);
    // This flag records that control has happened at some time, so it stays set after the body is
    // let go.
    EXPECT_TRUE(body->HasBeenControlled());
    body->SetBeingControlled(true);
    body->UpdatePhysicsControl();
    EXPECT_NE(body->GetRagDoll(), nullptr);
    EXPECT_EQ(g_Listed.size(), 1u);
    delete body;
    EXPECT_TRUE(g_Listed.empty());
    // Without a model there are no shapes and no rag doll.
    auto* bare = new ModelDetailDynamic;
    bare->SetBeingControlled(true);
    bare->BuildCollidables();
    EXPECT_EQ(bare->GetRagDoll(), nullptr);
    delete bare;
}

TEST_F(ModelDetailDynamicTest, PropertiesReadAndWrite) {
    Load(ScriptObject("ModelDetailDynamic", "Powder_Keg",
                "\tResourceRef: { \"Model_Keg\" }\n\tMovable: { \"0\" }\n\tBreakout_Force: { \"12\" }\n"
                "\tDensity: { \"0.4\" }\n\tFlamable: { \"1\" }\n\tExplosive: { \"1\" }\n\tActive: { \"0\" }\n"));
    auto* keg = Find<ModelDetailDynamic>("Powder_Keg");
    ASSERT_NE(keg, nullptr);
    EXPECT_FALSE(keg->IsMovable());
    EXPECT_FLOAT_EQ(keg->GetBreakoutForce(), 12.0f);
    EXPECT_FLOAT_EQ(keg->GetDensity(), 0.4f);
    EXPECT_TRUE(keg->IsFlamable());
    EXPECT_TRUE(keg->IsExplosive());
    EXPECT_FALSE(keg->IsActive());
    EXPECT_EQ(keg->GetStorageClass(), 2);
    // "HasBeenControlled" refuses text unless forced.
    PQVariable* controlled = keg->GetVariableSet()->Find("HasBeenControlled");
    ASSERT_NE(controlled, nullptr);
    // The second argument is the force flag. An unforced write returns false and leaves the old
    // text, so the value stays "0" until the body writes it.
    EXPECT_FALSE(controlled->FromString("1", false));
    EXPECT_EQ(controlled->ToString(), "0");
    keg->SetHasBeenControlled(true);
    // The setter changes only the member. The variable's text follows when WriteVariables copies
    // the members out.
    keg->WriteVariables();
    EXPECT_EQ(controlled->ToString(), "1");
}

// The quick save group is written only in the write phase and read only in the read phase. The
// same calls in the running phase must leave both the group and the body's members alone.
TEST_F(ModelDetailDynamicTest, QuickSaveMembersTravelOnlyInTheirPhases) {
    ModelDetailDynamic* body = Body(0);
    body->SetName("Slag_Cart");
    body->EnsureVariableSet();
    Burn(*body);
    body->UpdateAttachedParticles(1, 0.0f, 1.0f);  // smoke stays in group 0: it burns already
    DamageInfo hit = Hit(1, 0);
    body->ApplyDamage(hit);
    ASSERT_NE(body->GetRagDoll(), nullptr);
    TestFire* fire = Fire(*body);
    // References are saved as object names, so each system and the rag doll need a distinct name
    // for the text checks below to tell them apart.
    fire->SetName("Cart_Fire");
    body->GetSmoke()->AsAbstract()->SetName("Cart_Smoke");
    body->GetRagDoll()->SetName("Cart_RagDoll");
    auto* group = body->GetVariableSet()->FindAs<PQVariableSet>("QUICKSAVE_ModelDetailDynamic");
    ASSERT_NE(group, nullptr);
    auto text = [&](const char* name) { return group->Find(name)->ToString(); };

    // An ordinary write leaves the group as it was.
    body->WriteVariables();
    EXPECT_EQ(text("m_pFlames"), "");
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    body->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(text("m_pRagDoll"), "Cart_RagDoll");
    EXPECT_EQ(text("m_pFlames"), "Cart_Fire");
    EXPECT_EQ(text("m_pSmoke"), "Cart_Smoke");
    EXPECT_EQ(text("m_FlameListNum"), "0");
    EXPECT_EQ(group->GetLockState(), 2);

    // Read back only while a saved state is read; a reference of another kind, and a group
    // outside the lists, are refused.
    auto* other = new ModelDetailDynamic;
    other->SetName("Not_A_Fire");
    group->Find("m_pSmoke")->FromString("Not_A_Fire", true);
    group->Find("m_FlameListNum")->FromString("7", true);
    group->Find("m_pRagDoll")->FromString("Cart_Fire", true);
    // Still in the running phase, so the altered texts must not reach the members and the smoke
    // remains attached.
    body->ReadVariables();
    EXPECT_EQ(body->GetSmoke()->AsAbstract()->GetName(), "Cart_Smoke");
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    body->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(body->GetFlames(), fire);
    // A refused reference ends up null instead of keeping the former pointer. The flame text was
    // not altered, so the fire is found again by name.
    EXPECT_EQ(body->GetSmoke(), nullptr);
    EXPECT_EQ(body->GetRagDoll(), nullptr);
    EXPECT_EQ(body->GetFlameListNum(), 0);
    delete other;
    delete body;
}

// The static lists are saved apart from any body, as four lists of names: flames and smoke for
// each group. Their order is kept, because eviction goes by age.
TEST_F(ModelDetailDynamicTest, TheListsOfBurningSystemsTravelInTheSavedState) {
    std::vector<ModelDetailDynamic*> bodies;
    const char* names[] = {"Fire_A", "Fire_B", "Fire_C"};
    for (int i = 0; i < 3; ++i) {
        bodies.push_back(Body(float(i)));
        // The first two bodies burn in group 0 and the third in group 1. The smoke rate of 0
        // starts no smoke, so both smoke lists must be saved empty.
        bodies.back()->UpdateAttachedParticles(i == 2 ? 1 : 0, 1.0f, 0.0f);
        bodies.back()->GetFlames()->AsAbstract()->SetName(names[i]);
    }
    PQVariableSet state("State");
    ModelDetailDynamic::DeclareStaticQuickSave(state);
    ModelDetailDynamic::WriteStaticQuickSave(state);
    auto* saved = state.FindAs<PQVariableSet>("ModelDetailDynamic");
    ASSERT_NE(saved, nullptr);
    auto names_of = [&](const char* list) {
        std::vector<std::string> out;
        for (const PQVariableAbstractRef& e : saved->FindAs<PQVariableListAbstractRef>(list)->GetElements())
            out.push_back(e.ToString());
        return out;
    };
    EXPECT_EQ(names_of("ms_FlameSystems_0_"), (std::vector<std::string>{"Fire_A", "Fire_B"}));
    EXPECT_EQ(names_of("ms_FlameSystems_1_"), std::vector<std::string>{"Fire_C"});
    EXPECT_TRUE(names_of("ms_SmokeSystems_0_").empty());
    EXPECT_TRUE(names_of("ms_SmokeSystems_1_").empty());

    // Read back in the stored order; anything that is no burning system is skipped.
    ModelDetailDynamicLists::ClearAll();
    auto* flames0 = saved->FindAs<PQVariableListAbstractRef>("ms_FlameSystems_0_");
    flames0->Clear();
    // The order is reversed against the original lighting, and the middle entry takes its text
    // from a body, which is no burning system. The result must be B, then A, with no gap between
    // them.
    flames0->Append("Fire_B", true);
    flames0->Append(bodies[0]->GetName(), true);
    flames0->Append("Fire_A", true);
    ModelDetailDynamic::ReadStaticQuickSave(state);
    EXPECT_EQ(FlameList(0), (ModelDetailDynamicLists::List{bodies[1]->GetFlames()->AsAbstract(),
                                                          bodies[0]->GetFlames()->AsAbstract()}));
    // This saved list was not edited, so the third fire must come back from it after the clearing.
    EXPECT_EQ(FlameList(1).size(), 1u);
    for (ModelDetailDynamic* body : bodies) delete body;
}

}  // namespace

// The world box of the parts under their matrices is the box of every part's eight corners,
// whatever the matrices turn, scale, shear or (for a projective one) divide.
TEST_F(ModelDetailDynamicTest, TheWorldBoxHoldsEveryCornerOfEveryPart) {
    Matrix44 sheared = MatrixTranslation(4, -2, 7);
    // Adds 0.75 of y to x, and the next line takes 1.5 of z from y. The corner (1, 2, 1) of part 1
    // lands at x = 1 + 1.5 + 4 = 6.5, y = 2 - 1.5 - 2 = -1.5 and z = 8.
    sheared.m[1][0] = 0.75f;
    sheared.m[2][1] = -1.5f;
    Matrix44 projective = MatrixTranslation(0, 0, 3);
    // Makes w = 1 + 0.25 z. Part 1 spans z from -1 to 1, so w runs from 0.75 to 1.25 and never
    // reaches zero. A corner at z = 1 moves to 4 / 1.25 = 3.2.
    projective.m[2][3] = 0.25f;
    struct Case {
        const char* what;
        Matrix44 first, second;
    };
    const Case cases[] = {
        {"unmoved", MatrixIdentity(), MatrixIdentity()},
        {"turned and moved", MatrixMultiply(MatrixRotationY(0.7f), MatrixTranslation(10, 1, -3)),
         MatrixMultiply(MatrixRotationZ(-2.1f), MatrixTranslation(-5, 0, 2))},
        {"mirrored and scaled", MatrixScaling(-2, 0.5f, 3), MatrixMultiply(MatrixRotationX(1.2f), MatrixScaling(1, -1, 4))},
        {"sheared", sheared, MatrixIdentity()},
        {"projective", projective, MatrixRotationY(3.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelDetailDynamic* body = Body(0);
        // A reference into the render instance, so the assignments below pose the body itself. The
        // size is checked first because entries 1 and 2 are written by index.
        std::vector<Matrix44>& matrices = body->GetRenderInstance()->GetMatrices();
        ASSERT_EQ(matrices.size(), 3u);
        matrices[1] = c.first;
        matrices[2] = c.second;
        AABoundingBox expected;
        // The box must be emptied before the first point is added, or its former contents could
        // widen the expected result.
        expected.Reset();
        const std::vector<RenBounds>& boxes = m_Resource->GetRenderModel()->GetBounds();
        for (size_t part = 1; part < 3; ++part)
            for (int corner = 0; corner < 8; ++corner) {
                const RenBounds& b = boxes[part];
                // The three bits of the corner number choose maximum or minimum for x, y and z.
                // Corner 5, binary 101, takes the maximum x, the minimum y and the maximum z.
                const Vec3 point{(corner & 1) ? b.maximum.x : b.minimum.x, (corner & 2) ? b.maximum.y : b.minimum.y,
                                 (corner & 4) ? b.maximum.z : b.minimum.z};
                expected.AddPoint(Vec3TransformCoord(point, matrices[part]));
            }
        AABoundingBox box;
        // Asks for the box worked out from the matrices, which is a different call from the
        // GetWorldBox that Body fills by hand.
        body->GetWorldBounds(box);
        for (const auto& [got, want] : {std::pair{box.GetMin(), expected.GetMin()}, std::pair{box.GetMax(), expected.GetMax()}}) {
            EXPECT_NEAR(got.x, want.x, 1e-4f);
            EXPECT_NEAR(got.y, want.y, 1e-4f);
            EXPECT_NEAR(got.z, want.z, 1e-4f);
        }
        delete body;
    }
}
