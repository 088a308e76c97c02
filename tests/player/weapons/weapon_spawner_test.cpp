// The weapon spawner: its first weapon at the level's start, the respawn its total allows after
// each pick-up through the event queue, the drawn delay, the angles read and written back, the
// weapon types it can place, and what a quick save keeps of it.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/Math.h"
#include "player/weapons/AIWeaponSpawner.h"
#include "tests/player/weapons/WeaponTestSupport.h"

namespace {

// The comparison is exact over the sixteen elements, with no tolerance, so it suits matrices that
// are copied or built by the same steps. A NaN element makes it false even against itself.
bool SameMatrix(const Matrix44& a, const Matrix44& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

// Tests drive the spawner by hand: MakeSpawner configures it, StartInPlay lays the first weapon,
// Take picks it up and RunTo fires the queued respawn. Objects made here are left to the registry
// unless a test deletes them itself.
class WeaponSpawnerTest : public WeaponTest {
protected:
    void SetUp() override {
        WeaponTest::SetUp();
        m_Holder = new TestHolder;
    }
    // A carbine spawner with the total and delays, its properties read as a level reads them.
    AIWeaponSpawner* MakeSpawner(int32_t total, float delayMin = 10.0f, float delayMax = 10.0f,
                                 const Vec3& angle = {0, 0, 0}) {
        // The order matters: the variables must be declared before FindMember can find them, and
        // ReadVariables comes last because it carries the values set here into the spawner. The
        // default delay bounds are equal, which fixes the respawn at exactly 10 seconds after a
        // pick-up.
        auto* spawner = new AIWeaponSpawner;
        spawner->DeclareVariables();
        PQVariableSet* set = spawner->GetVariableSet();
        FindMember<PQVariableSetVector3>(set, "Position")->SetValue({3, 0.5f, -2});
        FindMember<PQVariableSetVector3>(set, "Angle")->SetValue(angle);
        FindMember<PQVariableEnum<eAIWeaponType>>(set, "WeaponType")->Set(AIWT_MORITIA_MK2_CARBINE);
        FindMember<PQVariableInt>(set, "TotalNumber")->SetValue(total);
        FindMember<PQVariableFloat>(set, "RespawnDelayMin")->SetValue(delayMin);
        FindMember<PQVariableFloat>(set, "RespawnDelayMax")->SetValue(delayMax);
        spawner->ReadVariables();
        return spawner;
    }
    // The weapon lying there is picked up by the holder.
    void Take(AIWeaponSpawner* spawner) {
        AIWeapon* weapon = spawner->GetWeapon();
        // A failed ASSERT returns from this helper alone; the calling test carries on after it.
        ASSERT_NE(weapon, nullptr);
        weapon->SetOwner(m_Holder, false);
    }
    // The queue run to the time.
    void RunTo(double time) {
        // The clock moves together with the queue, because a later pick-up counts its delay from
        // the clock. Moving just one of them would shift the next fire time.
        At(time);
        EventQueue::Instance().ProcessUntil(time);
    }
    TestHolder* m_Holder = nullptr;
};

TEST_F(WeaponSpawnerTest, TheTotalSaysHowManyWeaponsComeAndEachComesAfterAPickUp) {
    struct Case {
        int32_t total;
        int placedAtStart;
        // Rounds stop early once no weapon is lying, so a total of 0 runs none and a total of 1
        // runs a single one that brings nothing.
        int placedAfterThreePickUps;  // how many of three rounds of pick-up brought a weapon
        int32_t totalAfter;
    };
    // The weapon at the start counts against the total. With 3, the start leaves 2, the first two
    // pick-ups bring one each and leave 0, and the third brings nothing, hence 2 placed. A total
    // of -1 is endless and is not counted down.
    const Case cases[] = {
        {1, 1, 0, 0},
        {0, 0, 0, 0},
        {-1, 1, 3, -1},
        {3, 1, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        At(0.0);
        AIWeaponSpawner* spawner = MakeSpawner(c.total);
        spawner->StartInPlay();
        EXPECT_EQ(spawner->GetWeapon() != nullptr, c.placedAtStart == 1);
        int placed = 0;
        double now = 0.0;
        for (int round = 0; round < 3 && spawner->GetWeapon(); ++round) {
            AIWeapon* before = spawner->GetWeapon();
            Take(spawner);
            EXPECT_EQ(spawner->GetWeapon(), nullptr);
            // A pick-up cuts the link on both sides, so whatever happens to the carried weapon
            // later no longer concerns the spawner.
            EXPECT_EQ(before->GetSpawner(), nullptr);
            // Each pick-up happens at the previous value of now, so the respawns fall due at 10,
            // 20 and 30. One millisecond before that there must be nothing, and an event due
            // exactly at the time given must fire.
            now += 10.0;
            RunTo(now - 0.001);
            EXPECT_EQ(spawner->GetWeapon(), nullptr) << "not before its delay";
            RunTo(now);
            if (AIWeapon* next = spawner->GetWeapon()) {
                ++placed;
                // The earlier weapon still exists in the holder's hands, so its address cannot
                // have been reused and a different pointer does mean a new weapon.
                EXPECT_NE(next, before);
                EXPECT_EQ(next->GetMode(), AIWEAPMODE_NOOWNER);
                EXPECT_FALSE(next->IsActive());
                EXPECT_EQ(next->GetPosition(), Vec3(3, 0.5f, -2));
                EXPECT_EQ(next->GetSpawner(), spawner);
            }
        }
        EXPECT_EQ(placed, c.placedAfterThreePickUps);
        EXPECT_EQ(spawner->GetTotalNumber(), c.totalAfter);
        // Nothing may stay queued: an exhausted total queues no event, and in the endless case the
        // last event has already fired.
        EXPECT_EQ(spawner->GetPendingSpawn(), nullptr);
        // The cases restart at time 0, so objects and queued events of the last one must not leak
        // into the next. The holder is destroyed with the rest, and m_Holder would dangle if it
        // were not made again.
        m_Objects.DestroyAll();
        EventQueue::DestroyInstance();
        m_Holder = new TestHolder;
    }
}

TEST_F(WeaponSpawnerTest, TheRespawnDelayIsDrawnUniformlyBetweenItsBounds) {
    AIWeaponSpawner* spawner = MakeSpawner(-1, 5.0f, 15.0f);
    spawner->StartInPlay();
    double now = 0.0, shortest = 100.0, longest = 0.0;
    for (int i = 0; i < 200; ++i) {
        // This is a copy of the global generator, so drawing from it foretells the spawner's
        // number without using it up. The test therefore relies on the pick-up taking the very
        // next number, with no other draw in between.
        RandomR250Generator next = GlobalRandomR250();
        // The draw is scaled by 1/2^32 to a fraction below 1, then stretched over the width of 10.
        // A draw of 0 gives 5, 2^31 gives 10, and the largest 32-bit value stays just under 15.
        const double expected = 5.0 + double(next.Next()) * (1.0 / 4294967296.0) * 10.0;
        Take(spawner);
        EventAIWeaponSpawner_Spawn* pending = spawner->GetPendingSpawn();
        ASSERT_NE(pending, nullptr);
        const double delay = pending->GetFireTime() - now;
        EXPECT_DOUBLE_EQ(delay, expected);
        shortest = std::min(shortest, delay);
        longest = std::max(longest, delay);
        // The next pick-up happens at the moment this respawn fires, so the following delay is
        // measured from there.
        now = pending->GetFireTime();
        RunTo(now);
        ASSERT_NE(spawner->GetWeapon(), nullptr);
    }
    EXPECT_GE(shortest, 5.0);
    EXPECT_LT(longest, 15.0);
    // These two checks show the draws spread over the whole range. Each end zone is a twentieth of
    // the width, so 200 uniform draws miss a given one with a chance of 0.95^200, about 0.00004.
    EXPECT_LT(shortest, 5.5);
    EXPECT_GT(longest, 14.5);

    // Equal bounds leave a width of zero, so whatever number is drawn the delay is exactly 7.5.
    AIWeaponSpawner* exact = MakeSpawner(-1, 7.5f, 7.5f);
    exact->StartInPlay();
    At(now);
    Take(exact);
    EXPECT_DOUBLE_EQ(exact->GetPendingSpawn()->GetFireTime(), now + 7.5);
}

TEST_F(WeaponSpawnerTest, APickUpOutsideThePlayPhaseDoesNotTellTheSpawner) {
    // Setting an owner while a quick save is written or read is not a pick-up. If it reached the
    // spawner, a respawn would be queued and the link to the weapon lost, so both must be
    // unchanged afterwards.
    for (int phase : {PHASE_QUICKSAVE_WRITE, PHASE_QUICKSAVE_READ}) {
        SCOPED_TRACE(phase);
        AIWeaponSpawner* spawner = MakeSpawner(-1);
        spawner->StartInPlay();
        AIWeapon* weapon = spawner->GetWeapon();
        ObjectRegistry::Instance().SetPhase(phase);
        weapon->SetOwner(m_Holder, false);
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        EXPECT_EQ(spawner->GetPendingSpawn(), nullptr);
        EXPECT_EQ(spawner->GetWeapon(), weapon);
    }
}

TEST_F(WeaponSpawnerTest, ADestroyedWeaponBringsTheNextOneAndStartingTwiceLaysOne) {
    AIWeaponSpawner* spawner = MakeSpawner(-1);
    spawner->StartInPlay();
    spawner->StartInPlay();
    AIWeapon* first = spawner->GetWeapon();
    ASSERT_NE(first, nullptr);
    int weapons = 0;
    // The comparison adds 1 for each weapon and 0 for other objects, such as the holder and the
    // spawner, so a second weapon laid by the repeated start would be counted.
    for (GameObject* object : m_Objects) weapons += dynamic_cast<AIWeapon*>(object) != nullptr;
    EXPECT_EQ(weapons, 1);
    // Destroying a lying weapon has the same effect as picking it up: the spawner lets go of it
    // and queues the next. The pointer first must not be used after this.
    delete first;
    ASSERT_NE(spawner->GetPendingSpawn(), nullptr);
    // Queued, the respawn is not doubled by another start.
    spawner->StartInPlay();
    EXPECT_EQ(spawner->GetWeapon(), nullptr);
    RunTo(10.0);
    EXPECT_NE(spawner->GetWeapon(), nullptr);
}

TEST_F(WeaponSpawnerTest, AQueuedRespawnWhoseSpawnerIsGoneDoesNothing) {
    AIWeaponSpawner* spawner = MakeSpawner(-1);
    spawner->StartInPlay();
    AIWeapon* weapon = spawner->GetWeapon();
    Take(spawner);
    // The respawn is already queued and outlives its spawner. When it fires at 10 it must find its
    // spawner gone, place nothing and leave the queue; the one weapon counted below is the one the
    // holder took.
    delete spawner;
    EXPECT_EQ(EventQueue::Instance().GetCount(), 1u);
    RunTo(10.0);
    EXPECT_TRUE(EventQueue::Instance().IsEmpty());
    int weapons = 0;
    for (GameObject* object : m_Objects) weapons += dynamic_cast<AIWeapon*>(object) != nullptr;
    EXPECT_EQ(weapons, 1);
    // A weapon still lying when its spawner goes is no longer linked to it.
    AIWeaponSpawner* other = MakeSpawner(-1);
    other->StartInPlay();
    AIWeapon* lying = other->GetWeapon();
    delete other;
    EXPECT_EQ(lying->GetSpawner(), nullptr);
    lying->SetOwner(m_Holder, false);
    EXPECT_TRUE(EventQueue::Instance().IsEmpty());
    (void)weapon;
}

TEST_F(WeaponSpawnerTest, EachTypeMakesItsClassAndTypesWithoutOneMakeNothing) {
    // The table is indexed by the numeric value of eAIWeaponType, so reordering the enum means
    // reordering these names too.
    const char* const classes[] = {
        "AIWeaponMoritiaMk4",    "AIWeaponMoritiaMk2Shotgun", "AIWeaponMoritiaMk2Grenade",
        "AIWeaponShotgun",       "AIWeaponMoritiaMk2Zoom",    "AIWeaponMoritiaMk2Carbine",
        "AIWeaponRocket",        "AIWeaponRailgun",           "AIWeaponMissile",
    };
    for (int32_t type = 0; type < 9; ++type) {
        SCOPED_TRACE(type);
        EXPECT_STREQ(AIWeaponSpawner::GetWeaponClassName(type), classes[type]);
        const InternedName key(std::string("class_") + classes[type]);
        AIWeapon* weapon = AIWeaponSpawner::MakeWeapon(type);
        // A class not linked into this program yet has no builder and makes nothing.
        if (!BuilderRegistry::Instance().Find(key)) {
            EXPECT_EQ(weapon, nullptr);
            continue;
        }
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weapon->GetClassKey(), key);
        EXPECT_EQ(weapon->GetWeaponType(), eAIWeaponType(type));
        // This weapon was made directly and belongs to no spawner, so the test deletes it and no
        // respawn follows.
        delete weapon;
    }
    // These values have no weapon class. A start that can make nothing must leave the total at 2
    // and queue no retry.
    for (eAIWeaponType type : {AIWT_PSIOP_FAKE, AIWT_NUMCARRIEDWEAPS, AIWT_STATIC_NUKE, AIWT_NUM}) {
        SCOPED_TRACE(int(type));
        EXPECT_EQ(AIWeaponSpawner::MakeWeapon(type), nullptr);
        AIWeaponSpawner* spawner = MakeSpawner(2);
        // This replaces the carbine that MakeSpawner has already read in, so it has to come before
        // the start.
        spawner->SetWeaponType(type);
        spawner->StartInPlay();
        EXPECT_EQ(spawner->GetWeapon(), nullptr);
        EXPECT_EQ(spawner->GetTotalNumber(), 2);
        EXPECT_EQ(spawner->GetPendingSpawn(), nullptr);
    }
    EXPECT_EQ(AIWeaponSpawner::MakeWeapon(-1), nullptr);
}

TEST_F(WeaponSpawnerTest, AnglesAreReadInDegreesAndWrittenBackAsTheyWere) {
    AIWeaponSpawner* spawner = MakeSpawner(1, 10, 10, {0, 90, 0});
    // The conversion divides by the rounded factor 57.3, so 90 degrees become 90 / 57.3 =
    // 1.5706806, slightly less than a true quarter turn of 1.5707963.
    EXPECT_FLOAT_EQ(spawner->GetAngles().y, 1.5706806f);
    spawner->StartInPlay();
    EXPECT_TRUE(SameMatrix(spawner->GetWeapon()->GetMatrix(), spawner->GetMatrix()));
    struct Case {
        Vec3 angle;
        Vec3 back;
    };
    const Case cases[] = {
        {{0, 90, 0}, {0, 90, 0}},
        {{-30, 45, 10}, {-30, 45, 10}},
        {{20, -120, -60}, {20, -120, -60}},
        // Straight up or down the roll cannot be told from the yaw: it reads 0, not a quotient by nothing.
        {{90, 0, 0}, {90, 0, 0}},
        {{-90, 30, 0}, {-90, 30, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.angle));
        AIWeaponSpawner* s = MakeSpawner(1, 10, 10, c.angle);
        // Writing works the degrees out and overwrites the "Angle" variable that MakeSpawner
        // filled, so the value read next is the result of a full round trip.
        s->WriteVariables();
        const Vec3 written = FindMember<PQVariableSetVector3>(s->GetVariableSet(), "Angle")->GetValue();
        EXPECT_TRUE(std::isfinite(written.x) && std::isfinite(written.y) && std::isfinite(written.z));
        EXPECT_NEAR(written.x, c.back.x, 0.01f);
        // Within a degree of vertical, yaw is not compared, so the 30 expected in the last case is
        // not checked; just the pitch and a roll of exactly 0 are.
        if (std::fabs(c.angle.x) < 89.0f) {
            EXPECT_NEAR(written.y, c.back.y, 0.01f);
            EXPECT_NEAR(written.z, c.back.z, 0.01f);
        } else {
            EXPECT_EQ(written.z, 0.0f);
        }
        EXPECT_EQ(FindMember<PQVariableSetVector3>(s->GetVariableSet(), "Position")->GetValue(), Vec3(3, 0.5f, -2));
    }
    // Forward exactly straight down, rolled: no horizontal part at all.
    Matrix44 down = MatrixIdentity();
    down.m[0][0] = 0.8f;
    down.m[0][1] = 0.6f;
    down.m[1][1] = -0.3f;
    down.m[2][0] = 0.0f;
    down.m[2][1] = -1.0f;
    down.m[2][2] = 0.0f;
    const Vec3 degrees = AIWeaponSpawner::DegreesOf(down);
    // A true quarter turn written back with 57.3 gives about 90.0066 degrees, not 90. The sign is
    // positive: a positive pitch points down.
    EXPECT_FLOAT_EQ(degrees.x, 90.0f * 57.3f * 0.017453292f);
    EXPECT_EQ(degrees.z, 0.0f);
}

TEST_F(WeaponSpawnerTest, AQuickSaveKeepsTheLyingWeaponAndTheQueuedRespawn) {
    AIWeaponSpawner* spawner = MakeSpawner(-1);
    // Names are needed because a saved reference is written as the name of its object, which is
    // what the ToString checks compare.
    spawner->SetName("Spawner_Brackwater");
    spawner->StartInPlay();
    AIWeapon* weapon = spawner->GetWeapon();
    weapon->SetName("Spawner_Brackwater_Weapon");
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    spawner->WriteVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    PQVariableSet* group = FindMember<PQVariableSet>(spawner->GetVariableSet(), AIWeaponSpawner::kQuickSaveGroup);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetLockState(), 2);
    EXPECT_EQ(FindMember<PQVariableAbstractRef>(group, "m_pWeapon")->ToString(), "Spawner_Brackwater_Weapon");

    // Read back as a quick load does: the weapon is the spawner's again, and its pick-up tells it.
    weapon->SetSpawner(nullptr, nullptr);
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    spawner->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(spawner->GetWeapon(), weapon);
    EXPECT_EQ(weapon->GetSpawner(), spawner);
    Take(spawner);
    EventAIWeaponSpawner_Spawn* pending = spawner->GetPendingSpawn();
    ASSERT_NE(pending, nullptr);

    // The queued respawn is written with its spawner and, read into a new event, is the
    // spawner's pending one again.
    pending->WriteVariables();
    EXPECT_EQ(FindMember<PQVariableAbstractRef>(pending->GetVariableSet(), "m_pSpawner")->ToString(),
              "Spawner_Brackwater");
    auto* restored = new EventAIWeaponSpawner_Spawn;
    restored->DeclareVariables();
    FindMember<PQVariableAbstractRef>(restored->GetVariableSet(), "m_pSpawner")->Set(spawner);
    // The time 12 differs from the original event's 10, so the run at the end shows that the
    // restored time is the one used.
    restored->GetVariableSet()->Find("EventTime")->FromString("12", true);
    delete pending;
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    // Reading in the quick-load phase does two things: it makes this event the spawner's pending
    // one and puts it in the queue, since the test never queues it itself.
    restored->ReadVariables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(spawner->GetPendingSpawn(), restored);
    // With a respawn pending, a start must not lay a weapon; the next one has to wait for the
    // event at 12.
    spawner->StartInPlay();
    EXPECT_EQ(spawner->GetWeapon(), nullptr);
    RunTo(12.0);
    EXPECT_NE(spawner->GetWeapon(), nullptr);
}

TEST_F(WeaponSpawnerTest, TheSpawnerIsBuiltByNameAndBoxedRoundItsPlace) {
    Abstract* made = BuilderRegistry::Instance().CreateByName(InternedName("class_AIWeaponSpawner"));
    auto* spawner = dynamic_cast<AIWeaponSpawner*>(made);
    ASSERT_NE(spawner, nullptr);
    EXPECT_EQ(spawner->GetStorageClass(), GameObject::STORAGE_INSTANCE);
    // No variables are declared or read here, so these are the constructor's own defaults: an
    // endless total and a fixed delay of 10.
    EXPECT_EQ(spawner->GetWeaponType(), AIWT_MORITIA_MK4);
    EXPECT_EQ(spawner->GetTotalNumber(), -1);
    EXPECT_EQ(spawner->GetRespawnDelayMin(), 10.0);
    EXPECT_EQ(spawner->GetRespawnDelayMax(), 10.0);
    EXPECT_TRUE(SameMatrix(spawner->GetMatrix(), MatrixIdentity()));
    spawner->SetPosition({4, 5, 6});
    // The box is worked out from the current position, so this follows SetPosition. It reaches
    // half a unit each way: x = 4 gives 3.5 to 4.5.
    spawner->UpdateBounds();
    EXPECT_EQ(spawner->GetWorldBox().GetMin(), Vec3(3.5f, 4.5f, 5.5f));
    EXPECT_EQ(spawner->GetWorldBox().GetMax(), Vec3(4.5f, 5.5f, 6.5f));
    Abstract* event = BuilderRegistry::Instance().CreateByName(InternedName("class_EventAIWeaponSpawner_Spawn"));
    EXPECT_NE(dynamic_cast<EventAIWeaponSpawner_Spawn*>(event), nullptr);
    // The event was never queued, so nothing else would release it.
    delete event;
}

}  // namespace
