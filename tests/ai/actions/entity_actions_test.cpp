// Changing one entity from a script: every class acts on its target or else its triggerer and
// on nothing that is gone, missing or no entity; the soldier's own mode and alert rules, a
// turn that replaces the whole orientation, moves a dying soldier refuses, the warrior's jump,
// kills of inactive entities, health that never revives and survives being written back, and
// the target setter's two references.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ai/actions/AIActionsEntity.h"
#include "ai/bugs/AIBugWarriorBase.h"
#include "ai/humans/AIHuman.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/Math.h"
#include "tests/ai/actions/action_support.h"

namespace {

using action_test::ActionTest;
using action_test::Fixture;
using action_test::Load;
using action_test::Make;
using action_test::Named;
using action_test::Object;
using action_test::Property;

// An entity that remembers the requests its kind would act on.
class ProbeEntity : public AITestEntity {
public:
    using AITestEntity::AITestEntity;
    // Records the request without calling the base version, so the probe is still there to be
    // examined after the run.
    void Kill(bool setOnFire, bool gib, float gibForce) override {
        ++kills;
        killedOnFire = setOnFire;
        gibbed = gib;
        force = gibForce;
    }
    // Counts the calls, since switching the gradient check must also make the entity apply it,
    // once per run.
    void ApplyCheckGradient() override { ++gradientsApplied; }
    int kills = 0, gradientsApplied = 0;
    bool killedOnFire = false, gibbed = false;
    float force = 0;
};

// A tiger: a warrior kind known by IsA alone.
class ProbeTigerWarrior : public AIBugWarriorBase {
public:
    // The extra id is what the jump test depends on: a plain base warrior refuses the jump that
    // this one makes.
    bool IsA(eAITypeID type) const override { return type == AITYPEID_BUGTIGER || AIBugWarriorBase::IsA(type); }
};

// Compares the squared distance, so points closer than 0.0001 count as equal: 0.00005 apart on one
// axis gives 2.5e-9 and passes, 0.0002 gives 4e-8 and fails. A NaN coordinate makes the comparison
// false, so it is not near anything.
bool Near(const Vec3& a, const Vec3& b) {
    return Vec3LengthSq(a - b) < 1e-8f;
}

class EntityActionsTest : public ActionTest {
protected:
    // Probes start active because a kill passes over inactive entities; a test that needs a
    // sleeping one switches it off itself.
    ProbeEntity* Probe(const std::string& name) {
        auto* entity = Make<ProbeEntity>(name);
        entity->SetActive(true);
        return entity;
    }
};

// One row of the table below. The factory is called again for every way of running the action, so
// no action carries state from one way to the next.
struct ClassCase {
    const char* name;
    // Makes the action (its target is set by the table), with what the entity needs first.
    std::function<AIAction*(ProbeEntity& entity)> make;
    // Must be false for a probe the action has not touched, because the same check also proves the
    // ways that change nothing.
    std::function<bool(const ProbeEntity&)> changed;
};

}  // namespace

// Fifteen classes are each run in five ways, with a new probe, action and crate every time. The
// waypoint and the quarry are shared by all runs and are not deleted in the loop.
TEST_F(EntityActionsTest, EveryClassActsOnItsTargetOrTriggererAndNeverOnTheGoneOrOtherKinds) {
    AIWaypoint* waypoint = MakeWaypoint({3, 0, 3});
    waypoint->SetName("Cairn_Waypoint");
    ProbeEntity* quarry = Probe("Cairn_Quarry");
    // Sets the value and hands back the same action, which lets a factory be a single expression.
    // It fits the classes whose SetValue takes one argument.
    auto value = [](auto* action, auto v) {
        action->SetValue(v);
        return action;
    };
    const std::vector<ClassCase> classes = {
        {"SetMode", [&](ProbeEntity&) { return value(Make<AIA_Entity_SetMode>("A"), AIMODE_FIGHTING); },
         [](const ProbeEntity& e) { return e.GetMode() == AIMODE_FIGHTING; }},
        {"SetAlert", [&](ProbeEntity&) { return value(Make<AIA_Entity_SetAlert>("A"), AIALERT_ATTACK); },
         [](const ProbeEntity& e) { return e.alertChanges == 1 && e.GetAlertState() == AIALERT_ATTACK; }},
        {"SetWaypoint", [&](ProbeEntity&) { return value(Make<AIA_Entity_SetWaypoint>("A"), static_cast<Abstract*>(waypoint)); },
         [&](const ProbeEntity& e) { return e.GetNextWaypoint() == waypoint; }},
        {"SetVunerability", [&](ProbeEntity&) { return value(Make<AIA_Entity_SetVunerability>("A"), 0.25f); },
         [](const ProbeEntity& e) { return e.GetVulnerability() == 0.25f; }},
        {"SetAvoidance", [&](ProbeEntity&) { return value(Make<AIA_Entity_SetAvoidance>("A"), false); },
         [](const ProbeEntity& e) { return !e.GetAvoidance(); }},
        {"SetCheckGradient", [&](ProbeEntity&) { return value(Make<AIA_Entity_SetCheckGradient>("A"), false); },
         [](const ProbeEntity& e) { return !e.GetCheckGradient() && e.gradientsApplied == 1; }},
        {"ForcePos", [&](ProbeEntity&) { return value(Make<AIA_Entity_ForcePos>("A"), Vec3{5, 6, 7}); },
         [](const ProbeEntity& e) { return Near(e.GetPosition(), {5, 6, 7}); }},
        {"ForceAngle", [&](ProbeEntity&) { return value(Make<AIA_Entity_ForceAngle>("A"), 90.0f); },
         [](const ProbeEntity& e) { return std::fabs(e.GetMatrix().m[0][2] + 1.0f) < 1e-5f; }},
        {"SetTarget",
         [&](ProbeEntity&) {
             auto* action = Make<AIA_Entity_SetTarget>("A");
             // For this class the target is the enemy to be given to the entity. The entity that
             // receives it is a second reference, which the loop sets through SetEntity.
             action->SetTarget(quarry);
             action->SetForced(true);
             return action;
         },
         [&](const ProbeEntity& e) { return e.GetTarget() == quarry && e.GetForcedTarget(); }},
        {"RemoveHealthBar",
         [&](ProbeEntity& e) {
             // The bar is put on first, so its removal can be seen; in the ways that must change
             // nothing, it has to be still there.
             e.AddHealthBar();
             return Make<AIA_Entity_RemoveHealthBar>("A");
         },
         [](const ProbeEntity& e) { return !e.HasHealthBar(); }},
        {"AddHealthBar", [&](ProbeEntity&) { return Make<AIA_Entity_AddHealthBar>("A"); },
         [](const ProbeEntity& e) { return e.HasHealthBar(); }},
        {"SetStickToWaypoints", [&](ProbeEntity&) { return value(Make<AIA_Entity_SetStickToWaypoints>("A"), true); },
         [](const ProbeEntity& e) { return e.GetStickToWaypoints(); }},
        {"Kill",
         [&](ProbeEntity&) {
             auto* action = Make<AIA_Entity_Kill>("A");
             // Each argument differs from the probe's starting values, false, false and 0, so one
             // that is lost on the way shows up.
             action->SetKill(true, true, 4.0f);
             return action;
         },
         [](const ProbeEntity& e) { return e.kills == 1 && e.killedOnFire && e.gibbed && e.force == 4.0f; }},
        {"SetHealth",
         [&](ProbeEntity&) {
             // Goes through level text because a level writes a percentage and the entity holds a
             // fraction: "50" has to arrive as 0.5.
             Load(Object("AIA_Entity_SetHealth", "A", Property("HealthPercent", "50")));
             return Named<AIAction>("A");
         },
         [](const ProbeEntity& e) { return e.GetHealth() == 0.5f; }},
        {"SetTargettable", [&](ProbeEntity&) { return value(Make<AIA_Entity_SetTargettable>("A"), false); },
         [](const ProbeEntity& e) { return !e.IsTargettable(); }},
    };
    // What the action is given to work on. The number of the way appears in the trace of a
    // failure, so TARGET shows as 0 and OTHER_KIND as 4.
    enum Way { TARGET, TRIGGERER, NOBODY, GONE, OTHER_KIND };
    const struct {
        Way way;
        bool changes;
    } ways[] = {{TARGET, true}, {TRIGGERER, true}, {NOBODY, false}, {GONE, false}, {OTHER_KIND, false}};
    for (const ClassCase& c : classes) {
        for (const auto& w : ways) {
            SCOPED_TRACE(testing::Message() << c.name << " way " << int(w.way));
            ProbeEntity* entity = Probe("Cairn_Entity");
            AIAction* action = c.make(*entity);
            // Points the action at the entity it should change. The target setter needs its own
            // branch, as its SetTarget means the enemy. The static_cast is unchecked, so each
            // remaining class in the table has to derive from AIActionOnTarget; a row with another
            // base needs a branch here too.
            auto aim = [&](Abstract* at) {
                if (auto* setter = dynamic_cast<AIA_Entity_SetTarget*>(action))
                    setter->SetEntity(at);
                else
                    static_cast<AIActionOnTarget*>(action)->SetTarget(at);
            };
            auto* crate = Make<Fixture>("Cairn_Crate");
            switch (w.way) {
                // The crate is the triggerer, so a change to the entity can only have come through
                // the target.
                case TARGET: aim(entity); action->Run(crate); break;
                case TRIGGERER: action->Run(entity); break;
                case NOBODY: action->Run(nullptr); break;
                case GONE: {
                    auto* gone = Probe("Cairn_Gone");
                    aim(gone);
                    // Deleted after the action was aimed and before it runs, so the action holds a
                    // reference to something that no longer exists.
                    delete gone;
                    action->Run(nullptr);
                    break;
                }
                // A target of the wrong kind does not fall back to the triggerer: the entity
                // triggers the run and must still stay unchanged.
                case OTHER_KIND: aim(crate); action->Run(entity); break;
            }
            EXPECT_EQ(c.changed(*entity), w.changes);
            // The name "A" has to be free again for the next factory, since the health row finds
            // its action by that name.
            delete action;
            delete crate;
            delete entity;
        }
    }
}

TEST_F(EntityActionsTest, ModeAndAlertFollowEachKindsOwnRules) {
    auto* mode = Make<AIA_Entity_SetMode>("Cairn_Still");
    mode->SetValue(AIMODE_STILL);
    // A kind that is no soldier moves only forward from immobile.
    ProbeEntity* post = Probe("Cairn_Post");
    post->SetMode(AIMODE_IMMOBILE);
    mode->Run(post);
    EXPECT_EQ(post->GetMode(), AIMODE_IMMOBILE);
    // A dead soldier stays dead; a living one is stilled and remembers how it moved.
    auto* fallen = Make<AIHuman>("Cairn_Fallen");
    fallen->SetMode(AIMODE_DEAD);
    mode->Run(fallen);
    EXPECT_EQ(fallen->GetMode(), AIMODE_DEAD);
    auto* sentry = Make<AIHuman>("Cairn_Sentry");
    // The sentry's state is carried through the rest of the test: stilling it stores
    // AIMODE_FIGHTING as its previous mode, and the alert step further down needs that to return
    // to.
    sentry->SetMode(AIMODE_FIGHTING);
    mode->Run(sentry);
    EXPECT_EQ(sentry->GetMode(), AIMODE_STILL);
    EXPECT_EQ(sentry->GetPrevMode(), AIMODE_FIGHTING);

    // Told to ignore while attacking, the soldier first goes back to its remembered mode.
    sentry->SetAlertState(AIALERT_ATTACK);
    auto* ignore = Make<AIA_Entity_SetAlert>("Cairn_Ignore");
    ignore->SetValue(AIALERT_IGNORE);
    // The sentry is still at AIMODE_STILL here with AIALERT_ATTACK set. Ignoring has to restore
    // the stored fighting mode as well as change the alert state.
    ignore->Run(sentry);
    EXPECT_EQ(sentry->GetMode(), AIMODE_FIGHTING);
    EXPECT_EQ(sentry->GetAlertState(), AIALERT_IGNORE);
    // The present state told again still reaches the kind.
    ProbeEntity* watcher = Probe("Cairn_Watcher");
    // The same state is sent twice and both must be counted; the action may not skip a state the
    // entity already has.
    ignore->Run(watcher);
    ignore->Run(watcher);
    EXPECT_EQ(watcher->alertChanges, 2);
}

TEST_F(EntityActionsTest, AForcedTurnReplacesTheWholeOrientationAndADyingSoldierStaysPut) {
    auto* turn = Make<AIA_Entity_ForceAngle>("Cairn_Turn");
    turn->SetValue(90.0f);
    // The factor turns degrees into radians: 90 * 0.017453292 is about 1.5708, a quarter turn.
    const Matrix44 want = MatrixRotationY(90.0f * 0.017453292f);
    // An upright start, one tilted about a single axis and one turned about two: each must end in
    // the same matrix, with nothing left of the tilt.
    const Matrix44 tilts[] = {MatrixIdentity(), MatrixRotationX(0.7f), MatrixRotationZ(-1.2f) * MatrixRotationY(2.0f)};
    for (const Matrix44& tilt : tilts) {
        ProbeEntity* entity = Probe("Cairn_Tilted");
        Matrix44 start = tilt;
        // The fourth row of the matrix holds the position. It is set to 4, 5, 6 so that the turn
        // can be shown to keep it.
        start.m[3][0] = 4, start.m[3][1] = 5, start.m[3][2] = 6;
        entity->SetMatrix(start);
        // The second run shows that the angle is set and not added: two added quarter turns would
        // face the entity backwards.
        for (int run = 0; run < 2; ++run) {
            turn->Run(entity);
            const Matrix44& m = entity->GetMatrix();
            // Only the 3x3 rotation part is compared with the wanted matrix, as that one has no
            // translation; the position is checked separately below.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.m[r][c], want.m[r][c], 1e-6f) << r << c << " run " << run;
            EXPECT_TRUE(Near(entity->GetPosition(), {4, 5, 6}));
        }
        delete entity;
    }
    // Numbers that are no numbers move nothing: a level's 1e39 degrees reads as infinity.
    ProbeEntity* entity = Probe("Cairn_Steady");
    Load(Object("AIA_Entity_ForceAngle", "Cairn_Spin", Property("Angle", "1e39")));
    Named<AIAction>("Cairn_Spin")->Run(entity);
    auto* place = Make<AIA_Entity_ForcePos>("Cairn_Place");
    // One coordinate that is no number is enough to refuse the whole move, even though the other
    // two are valid.
    place->SetValue({std::nanf(""), 0, 0});
    place->Run(entity);
    EXPECT_TRUE(Near(entity->GetPosition(), {0, 0, 0}));
    // The sine and cosine of infinity are NaN, which equals nothing, so a turn that had been
    // applied would fail here.
    EXPECT_EQ(entity->GetMatrix().m[0][0], 1.0f);

    auto* dying = Make<AIHuman>("Cairn_Dying");
    dying->SetPosition({1, 0, 1});
    dying->SetMode(AIMODE_DYING);
    // Reuses the action that was just refused, now with a valid place, so the refusal that follows
    // is due to the soldier's mode.
    place->SetValue({9, 0, 9});
    place->Run(dying);
    EXPECT_TRUE(Near(dying->GetPosition(), {1, 0, 1}));
    // Any other kind moves while dying.
    entity->SetMode(AIMODE_DYING);
    // The same place and the same mode as for the soldier, so the kind of the entity is the one
    // thing that differs.
    place->Run(entity);
    EXPECT_TRUE(Near(entity->GetPosition(), {9, 0, 9}));
}

// A jump needs two things, a kind that can jump and a next waypoint. The test takes away one at a
// time and reads the decision count to see whether a jump was started.
TEST_F(EntityActionsTest, AWarriorThatTriggersAJumpJumpsOnlyWithANextWaypoint) {
    auto* jump = Make<AIA_Entity_Jump>("Cairn_Jump");
    EXPECT_EQ(jump->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    auto* tiger = Make<ProbeTigerWarrior>("Cairn_Tiger");
    // The tiger has the right kind but no waypoint yet, so the run must leave its count at 0.
    jump->Run(tiger);
    EXPECT_EQ(tiger->GetDecisionCount(), 0);
    // A waypoint given just before makes it jump.
    auto* lead = Make<AIA_Entity_SetWaypoint>("Cairn_Lead");
    AIWaypoint* ledge = MakeWaypoint({0, 4, 8});
    lead->SetValue(ledge);
    // Has to run before the jump, which uses the waypoint the tiger has at that moment. It shows
    // that two actions in a row work without a frame in between.
    lead->Run(tiger);
    jump->Run(tiger);
    EXPECT_EQ(tiger->GetDecisionCount(), 1);
    EXPECT_EQ(tiger->GetSpecialMode(), AIBUGSM_JUMP);
    // The base warrior kind alone is none of the jumping kinds; nor is a soldier.
    auto* base = Make<AIBugWarriorBase>("Cairn_Plain");
    // Given the same ledge directly, so a missing waypoint cannot be why this one stays on the
    // ground.
    base->SetNextWaypoint(ledge);
    jump->Run(base);
    EXPECT_EQ(base->GetDecisionCount(), 0);
    // This run and the next have no check after them; they show that a soldier and a null
    // triggerer are accepted without breaking anything.
    jump->Run(Make<AIHuman>("Cairn_Soldier"));
    jump->Run(nullptr);
}

TEST_F(EntityActionsTest, KillsAndHealthLeaveTheInactiveAndTheDeadAlone) {
    ProbeEntity* asleep = Probe("Cairn_Asleep");
    // Has to follow Probe, which hands out its entities active.
    asleep->SetActive(false);
    Make<AIA_Entity_Kill>("Cairn_Kill")->Run(asleep);
    EXPECT_EQ(asleep->kills, 0);

    // Each row gives the level's text, the fraction it becomes and the text written back. Anything
    // below 1 percent is raised to 1, and there is no cap at 100. The largest integer loses its
    // end: divided by 100 it is 21474836.47, floats of that size lie 2 apart, so 21474836 is kept
    // and 2147483600 is written back.
    const struct {
        const char* percent;
        float fraction;
        const char* written;
    } cases[] = {
        // 5 and 29 are read as floats a little below 5 / 100 and 29 / 100: truncated, they
        // would be written back as 4 and 28.
        {"0", 0.01f, "1"}, {"-40", 0.01f, "1"}, {"5", 0.05f, "5"}, {"29", 0.29f, "29"}, {"250", 2.5f, "250"},
        {"-2147483648", 0.01f, "1"}, {"2147483647", 21474836.0f, "2147483600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        Load(Object("AIA_Entity_SetHealth", "Cairn_Heal", Property("HealthPercent", c.percent)));
        auto* heal = Named<AIA_Entity_SetHealth>("Cairn_Heal");
        ASSERT_NE(heal, nullptr);
        EXPECT_FLOAT_EQ(heal->GetFraction(), c.fraction);
        // Writes the fraction back as a percentage first; the lookup on the next line reads the
        // result.
        heal->WriteVariables();
        EXPECT_EQ(heal->GetVariableSet()->Find("HealthPercent")->ToString(), c.written);
        ProbeEntity* patient = Probe("Cairn_Patient");
        heal->Run(patient);
        EXPECT_FLOAT_EQ(patient->GetHealth(), c.fraction);
        // The same patient, which the action has just healed, is now dead; health of exactly 0 has
        // to stay there, or a script could bring it back.
        patient->SetHealth(0.0f);
        heal->Run(patient);  // the dead are not revived
        EXPECT_EQ(patient->GetHealth(), 0.0f);
        delete patient;
        // Each row loads an action called Cairn_Heal, so the old one must be gone before the next
        // lookup by that name.
        delete heal;
    }
    // Every level percentage survives being written back and read again.
    for (int32_t percent = 1; percent <= 1000; ++percent)
        ASSERT_EQ(AIA_Entity_SetHealth::PercentOf(AIA_Entity_SetHealth::FractionOf(percent)), percent);
}

TEST_F(EntityActionsTest, TheTargetSetterClearsWithNoneAndIsKeptWhenEitherReferenceIsNamed) {
    ProbeEntity* hunter = Probe("Cairn_Hunter");
    ProbeEntity* prey = Probe("Cairn_Prey");
    // The hunter starts with a target, so that losing it can be seen.
    hunter->SetTarget(prey, true);
    auto* clear = Make<AIA_Entity_SetTarget>("Cairn_Clear");
    clear->SetForced(true);
    // No target was set on this action, and that means "none": the hunter, as triggerer, loses its
    // target. The forced flag is still passed on, so it is true with no target behind it.
    clear->Run(hunter);
    EXPECT_EQ(hunter->GetTarget(), nullptr);
    EXPECT_TRUE(hunter->GetForcedTarget());
    // A target that is no entity leaves the hunter's own.
    hunter->SetTarget(prey, true);
    // Now the action does name something, but a fixture cannot be a target. Unlike an empty
    // reference, this leaves the prey in place.
    clear->SetTarget(Make<Fixture>("Cairn_Stone"));
    clear->Run(hunter);
    EXPECT_EQ(hunter->GetTarget(), prey);

    // Three actions that differ only in the references they name. With neither the storage class
    // is STORAGE_STATIC_KEPT; naming just one, whichever it is, makes it STORAGE_STATIC_REREAD.
    Load(Object("AIA_Entity_SetTarget", "Cairn_Neither") +
         Object("AIA_Entity_SetTarget", "Cairn_OnlyTarget", Property("Target", "Cairn_Prey")) +
         Object("AIA_Entity_SetTarget", "Cairn_OnlyEntity", Property("Entity", "Cairn_Hunter")));
    EXPECT_EQ(Named<AIAction>("Cairn_Neither")->GetStorageClass(), GameObject::STORAGE_STATIC_KEPT);
    EXPECT_EQ(Named<AIAction>("Cairn_OnlyTarget")->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
    EXPECT_EQ(Named<AIAction>("Cairn_OnlyEntity")->GetStorageClass(), GameObject::STORAGE_STATIC_REREAD);
    // A waypoint setter told "_NULL_" clears the next waypoint.
    hunter->SetNextWaypoint(MakeWaypoint({1, 1, 1}));
    Load(Object("AIA_Entity_SetWaypoint", "Cairn_Unlead", Property("Waypoint", "_NULL_")));
    // The hunter was given a waypoint just before, so the null found afterwards is the work of
    // this run.
    Named<AIAction>("Cairn_Unlead")->Run(hunter);
    EXPECT_EQ(hunter->GetNextWaypoint(), nullptr);
}
