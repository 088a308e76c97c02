// Steering one soldier from a script: every class acts on its target or a soldier (the player
// included) that triggered it and on nothing else; sentry, break-ignore, kneel chances, the
// planner's speed, gibbing, hot spots; the mounted-gun switch and its retries; the looped
// animation's limits, sources and vulnerability; the turns, their angle and their actions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AIAnimation.h"
#include "ai/AIHotspot.h"
#include "ai/AIMovementPlanner.h"
#include "ai/actions/AIActionsHuman.h"
#include "ai/humans/AIHuman.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/EventQueue.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIWeapon.h"
#include "tests/ai/actions/action_support.h"

namespace {

using action_test::ActionTest;
using action_test::Fixture;
using action_test::Load;
using action_test::LogAction;
using action_test::Make;
using action_test::Named;
using action_test::Object;
using action_test::Property;

// A weapon of one type, as the soldiers' own weapons are tested.
template <eAIWeaponType Type>
class KindWeapon : public AIWeapon {
    PQ_DECLARE_CLASS(KindWeapon)
public:
    eAIWeaponType GetWeaponType() const override { return Type; }
};
using MountedGun = KindWeapon<AIWT_STATIC_DOUBLE>;
using Rifle = KindWeapon<AIWT_MORITIA_MK4>;

float HumanProperty(AIHuman& human, const char* name) {
    human.WriteVariables();
    auto* v = human.FindVariableSet()->FindAs<PQVariableFloat>(name);
    return v ? v->Get() : std::nanf("");
}

class HumanActionsTest : public ActionTest {
protected:
    AIHuman* Soldier(const std::string& name) {
        auto* human = Make<AIHuman>(name);
        human->SetActive(true);
        return human;
    }
    // The queued runs of actions (nothing else queues here).
    static size_t Retries() { return EventQueue::Instance().GetCount(); }
    void At(double time) {
        Session().GetClock().Reset(time);
        Frame();
    }
};

struct HumanClassCase {
    const char* name;
    std::function<AIAction*()> make;
    std::function<void(AIHuman&)> prepare;
    std::function<bool(AIHuman&)> changed;
};

}  // namespace

TEST_F(HumanActionsTest, EveryClassActsOnItsTargetOrAHumanTriggererAndOnNothingElse) {
    auto value = [](auto* action, auto v) {
        action->SetValue(v);
        return action;
    };
    const HumanClassCase cases[] = {
        {"accurate", [&] { return value(Make<AIA_Human_SetNextPointAccurate>("Kiln_Accurate"), 90.0f); }, nullptr,
         [](AIHuman& h) { return h.GetAccuratePoints(); }},
        {"kneel", [&] { return value(Make<AIA_Human_SetKneeling>("Kiln_Kneel"), true); },
         [](AIHuman& h) { h.SetAlertState(AIALERT_ALERT); }, [](AIHuman& h) { return h.IsKneeling(); }},
        {"break ignore", [&] { return value(Make<AIA_Human_SetCanBreakIgnore>("Kiln_Break"), false); },
         [](AIHuman& h) { h.SetBreakIgnore(true); }, [](AIHuman& h) { return !h.GetBreakIgnore(); }},
        {"gun", [&] { return value(Make<AIA_Human_SetGunState>("Kiln_Gun"), false); },
         [](AIHuman& h) { h.SetGunStateValue(true); }, [](AIHuman& h) { return !h.GetGunState(); }},
        {"grenade chance", [&] { return value(Make<AIA_Human_SetPersonalGrenadeChance>("Kiln_Grenade"), 7.0f); },
         nullptr, [](AIHuman& h) { return HumanProperty(h, "PersonalGrenadeChance") == 7.0f; }},
        {"turn chance", [&] { return value(Make<AIA_Human_SetPersonalAttractTurnChance>("Kiln_Attract"), 8.0f); },
         nullptr, [](AIHuman& h) { return HumanProperty(h, "PersonalAttractTurnChance") == 8.0f; }},
        {"kneel chance", [&] { return value(Make<AIA_Human_SetPersonalKneelChance>("Kiln_KneelChance"), 9.0f); },
         nullptr, [](AIHuman& h) { return HumanProperty(h, "PersonalKneelChance") == 9.0f; }},
        {"sentry", [&] { return value(Make<AIA_Human_SetSentryMode>("Kiln_Sentry"), true); }, nullptr,
         [](AIHuman& h) { return h.GetSpecialMode() == AIHSM_SENTRY; }},
        {"salute", [&] { return Make<AIA_Human_DoSalute>("Kiln_Salute"); }, nullptr,
         [](AIHuman& h) { return h.GetSpecialMode() == AIHSM_LOOKPLAYER; }},
        {"loop",
         [&] {
             auto* loop = Make<AIA_Human_PlayAnimLoop>("Kiln_Loop");
             loop->SetVulnerabilities(true, 0.25f, false, 1.0f);
             return loop;
         },
         nullptr, [](AIHuman& h) { return h.GetVulnerability() == 0.25f; }},
        {"turn angle", [&] { return Make<AIA_Human_TurnToFaceAngle>("Kiln_TurnAngle"); }, nullptr,
         [](AIHuman& h) { return h.GetSpecialMode() == AIHSM_TURN; }},
        {"turn object", [&] { return Make<AIA_Human_TurnToFaceObject>("Kiln_TurnObject"); }, nullptr,
         [](AIHuman& h) { return h.GetSpecialMode() == AIHSM_TURN; }},
    };
    auto* player = Make<AIPlayer>("Player_Orrin");
    player->SetActive(true);
    auto* hopper = new action_test::TestEntity(AITYPEID_BUGHOPPER);
    hopper->SetName("Kiln_Hopper");
    auto* crate = Make<Fixture>("Kiln_Crate");
    for (const HumanClassCase& c : cases) {
        SCOPED_TRACE(c.name);
        AIAction* action = c.make();
        auto fresh = [&](const std::string& name) {
            AIHuman* human = Soldier(name);
            if (c.prepare) c.prepare(*human);
            return human;
        };
        auto* onTarget = dynamic_cast<AIActionOnTarget*>(action);
        ASSERT_NE(onTarget, nullptr);
        // The named soldier, whoever runs it; not the soldier that ran it.
        AIHuman* named = fresh("Kiln_Named");
        AIHuman* runner = fresh("Kiln_Runner");
        onTarget->SetTarget(named);
        action->Run(runner);
        EXPECT_TRUE(c.changed(*named));
        EXPECT_FALSE(c.changed(*runner));
        // Without a target: the soldier or the player that triggered it.
        onTarget->SetTarget(nullptr);
        action->Run(runner);
        EXPECT_TRUE(c.changed(*runner));
        if (c.prepare) c.prepare(*player);
        action->Run(player);
        EXPECT_TRUE(c.changed(*player)) << "the player";
        // A bug, a crate or nobody triggering, a target that is no soldier or has gone: nothing.
        AIHuman* bystander = fresh("Kiln_Bystander");
        for (Abstract* by : {static_cast<Abstract*>(hopper), static_cast<Abstract*>(crate), static_cast<Abstract*>(nullptr)})
            action->Run(by);
        onTarget->SetTarget(crate);
        action->Run(bystander);
        onTarget->SetTarget(hopper);
        action->Run(bystander);
        AIHuman* gone = fresh("Kiln_Gone");
        onTarget->SetTarget(gone);
        delete gone;
        action->Run(bystander);
        EXPECT_FALSE(c.changed(*bystander));
        for (AIHuman* human : {named, runner, bystander}) delete human;
        delete action;
        player->SetSpecialModeValue(AIHSM_NONE);
    }
}

TEST_F(HumanActionsTest, SentryBreakIgnoreKneelChancesSpeedAndGibKeepTheSoldiersOwnRules) {
    // A flying soldier keeps flying: switching sentry off still clears its sentry memory.
    AIHuman* flyer = Soldier("Kiln_Flyer");
    flyer->SetSpecialModeValue(AIHSM_FLYING);
    flyer->SetWasSentry(true);
    auto* sentry = Make<AIA_Human_SetSentryMode>("Kiln_Watch");
    sentry->SetValue(true);
    sentry->Run(flyer);
    EXPECT_EQ(flyer->GetSpecialMode(), AIHSM_FLYING);
    EXPECT_TRUE(flyer->WasSentry());
    sentry->SetValue(false);
    sentry->Run(flyer);
    EXPECT_EQ(flyer->GetSpecialMode(), AIHSM_FLYING);
    EXPECT_FALSE(flyer->WasSentry());
    AIHuman* guard = Soldier("Kiln_Guard");
    guard->SetSpecialModeValue(AIHSM_SENTRY);
    guard->SetWasSentry(true);
    sentry->Run(guard);
    EXPECT_EQ(guard->GetSpecialMode(), AIHSM_NONE);

    // Allowed to break off, the soldier keeps the one it would break off for; forbidden, it forgets.
    AIHuman* other = Soldier("Kiln_Other");
    auto* breakIgnore = Make<AIA_Human_SetCanBreakIgnore>("Kiln_BreakIgnore");
    guard->SetBreakIgnoreTarget(other);
    breakIgnore->SetValue(true);
    breakIgnore->Run(guard);
    EXPECT_EQ(guard->GetBreakIgnoreTarget(), other);
    breakIgnore->SetValue(false);
    breakIgnore->Run(guard);
    EXPECT_EQ(guard->GetBreakIgnoreTarget(), nullptr);

    // A chance of 0 fails every kneel, even at the generator's lowest draw; 100 passes a draw near
    // its highest.
    auto* chance = Make<AIA_Human_SetPersonalKneelChance>("Kiln_Chance");
    auto* kneel = Make<AIA_Human_SetKneeling>("Kiln_Down");
    kneel->SetValue(true);
    auto* stand = Make<AIA_Human_SetKneeling>("Kiln_Up");
    stand->SetValue(false);
    guard->SetAlertState(AIALERT_ALERT);
    for (const auto& [percent, draw, kneels] : {std::tuple{0.0f, 0u, false}, std::tuple{100.0f, 0xFFFF0000u, true}}) {
        chance->SetValue(percent);
        chance->Run(guard);
        stand->Run(guard);
        action_test::NextDrawIs(draw);
        kneel->Run(guard);
        EXPECT_EQ(guard->IsKneeling(), kneels) << percent;
    }

    // The planner's fastest level: the stationary one.
    auto* still = Make<AIA_Human_SetMaxSpeed>("Kiln_Still");
    still->SetValue(AIHS_STATIONARY);
    ASSERT_NE(guard->GetMovementPlanner(), nullptr);
    still->Run(guard);
    EXPECT_EQ(guard->GetMovementPlanner()->GetSpeedIndex(), 0);

    // A blast of 0 still blows the body apart: its two blood spurts draw from the generator.
    auto* gib = Make<AIA_Human_Gib>("Kiln_Gib");
    gib->SetValue(0.0f);
    Draws();
    gib->Run(other);
    EXPECT_EQ(Draws(), 12);
    EXPECT_LT(other->GetMode(), AIMODE_DYING);  // the death is the soldier's own business
}

TEST_F(HumanActionsTest, ASecondHotSpotLeavesTheFirstHeldAndStoppingFreesOnlyTheCurrent) {
    AIHuman* soldier = Soldier("Kiln_Posted");
    auto* near = Make<AIHotspot>("Kiln_Near");
    near->SetType(AIHST_ANY);
    near->SetPosition({1, 0, 0});
    auto* go = Make<AIA_Human_GoToHotSpots>("Kiln_Go");
    go->Run(soldier);
    ASSERT_EQ(soldier->GetHotSpot(), near);
    auto* far = Make<AIHotspot>("Kiln_Far");
    far->SetType(AIHST_ANY);
    far->SetPosition({5, 0, 0});
    go->Run(soldier);
    EXPECT_EQ(soldier->GetHotSpot(), far);
    EXPECT_EQ(near->GetOccupant(), soldier);  // still held, as the soldier's own rule has it
    Make<AIA_Human_StopGoToHotSpots>("Kiln_Stop")->Run(soldier);
    EXPECT_EQ(far->GetOccupant(), nullptr);
    EXPECT_EQ(near->GetOccupant(), soldier);
    // Out of range, the soldier keeps none it did not have.
    go->SetValue(AIHST_ANY, 0.5f);
    go->Run(soldier);
    EXPECT_EQ(soldier->GetHotSpot(), nullptr);
}

TEST_F(HumanActionsTest, ATargetNamingNothingReadsAsNoneAndFallsBackOnTheTriggerer) {
    Load(Object("AIA_Human_SetGunState", "Kiln_Holster", Property("Target", "Kiln_Nobody") + Property("Gun_On", "False")) +
         Object("AIA_Human_SetGunState", "Kiln_Draw", Property("Target", "Kiln_Drawer")));
    auto* holster = Named<AIAction>("Kiln_Holster");
    ASSERT_NE(holster, nullptr);
    EXPECT_EQ(holster->GetStorageClass(), 0);
    AIHuman* soldier = Soldier("Kiln_Holder");
    holster->Run(soldier);
    EXPECT_FALSE(soldier->GetGunState());
}

// ---- The mounted gun ------------------------------------------------------------------------------

TEST_F(HumanActionsTest, AMannedGunIsTriedAgainEveryFiveSecondsAndAFreeOneIsMannedAtOnce) {
    AIHuman* gunner = Soldier("Kiln_Gunner");
    AIHuman* relief = Soldier("Kiln_Relief");
    auto* gun = Make<MountedGun>("Kiln_Gun");
    auto* take = Make<AIA_Human_SwitchWeapon>("Kiln_Take");
    take->SetWeapon(gun);
    take->Run(gunner);  // free: manned at once, nothing queued
    EXPECT_EQ(gunner->GetActiveWeapon(), gun);
    EXPECT_EQ(Retries(), 0u);

    // Manned by another: nothing now, one retry a run, each of its own.
    const double start = Session().GetClock().GetGameTime();
    take->Run(relief);
    take->Run(relief);
    EXPECT_EQ(relief->GetActiveWeapon(), nullptr);
    EXPECT_EQ(Retries(), 2u);
    At(start + 4.9);
    EXPECT_EQ(Retries(), 2u);
    // The gunner leaves: the retries find the gun free; the first mans it, the second finds it manned.
    gunner->LeaveStaticGun();
    At(start + 5.05);
    EXPECT_EQ(relief->GetActiveWeapon(), gun);
    EXPECT_EQ(Retries(), 1u);

    // A rifle for a soldier, a weapon that is no weapon or has gone: nothing, and no retry.
    auto* rifle = Make<Rifle>("Kiln_Rifle");
    auto* crate = Make<Fixture>("Kiln_GunCrate");
    const size_t queued = Retries();
    for (Abstract* weapon : {static_cast<Abstract*>(rifle), static_cast<Abstract*>(crate), static_cast<Abstract*>(nullptr)}) {
        take->SetWeapon(weapon);
        take->Run(gunner);
        EXPECT_EQ(gunner->GetActiveWeapon(), nullptr);
    }
    EXPECT_EQ(Retries(), queued);
}

TEST_F(HumanActionsTest, AFailedChanceRollEndsARetryChain) {
    AIHuman* gunner = Soldier("Kiln_Holdfast");
    AIHuman* waiting = Soldier("Kiln_Waiting");
    auto* gun = Make<MountedGun>("Kiln_Battery");
    gunner->SwitchToWeapon(gun);
    auto* take = Make<AIA_Human_SwitchWeapon>("Kiln_Chain");
    take->SetWeapon(gun);
    take->SetTarget(waiting);
    take->SetPercentChance(50);
    const double start = Session().GetClock().GetGameTime();
    action_test::NextDrawIs(0);  // the first roll passes
    take->Run(nullptr);
    ASSERT_EQ(Retries(), 1u);
    action_test::NextDrawIs(0);
    At(start + 5.05);  // passes: the chain goes on
    EXPECT_EQ(Retries(), 1u);
    action_test::NextDrawIs(0xFFFFFFFFu);
    At(start + 10.1);  // fails: the chain ends
    EXPECT_EQ(Retries(), 0u);
    EXPECT_EQ(waiting->GetActiveWeapon(), nullptr);
}

// ---- The looped animation -----------------------------------------------------------------------

TEST_F(HumanActionsTest, TheLoopTakesItsLimitsAndVulnerabilitiesAndNothingFromAResourceOfAnotherKind) {
    AIHuman* dancer = Soldier("Kiln_Dancer");
    auto* loop = Make<AIA_Human_PlayAnimLoop>("Kiln_Sway");
    loop->SetLimits(3.0, 2, false);
    loop->SetVulnerabilities(true, 0.0f, true, 1.0f);
    // Nothing to loop: the vulnerability is set all the same, the after value waits.
    dancer->SetVulnerability(0.6f);
    loop->Run(dancer);
    EXPECT_EQ(dancer->GetVulnerability(), 0.0f);
    EXPECT_NE(dancer->GetSpecialMode(), AIHSM_PLAYANIMLOOP);

    // A dying soldier starts nothing, but takes the vulnerability.
    AIHuman* dying = Soldier("Kiln_Dying");
    dying->SetMode(AIMODE_DYING);
    loop->Run(dying);
    EXPECT_EQ(dying->GetVulnerability(), 0.0f);

    // Read from text: every property at its default, a reference of another kind holding nothing.
    Load(Object("AIA_Human_PlayAnimLoop", "Kiln_Text", Property("Animation", "Kiln_Dancer") + Property("AnimationSet", "Kiln_Sway")));
    auto* text = Named<AIA_Human_PlayAnimLoop>("Kiln_Text");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetAnimation(), nullptr);
    EXPECT_EQ(text->GetAnimationSet(), nullptr);
    std::ostringstream written;
    text->WriteText(written, 0);
    for (const char* expected : {"Standard_Pose: { \"STANDARD_POSE_ANIMLOOP\" }", "Max_Time: { \"0", "VulnerabilityAfter: { \"1",
                                 "Animation: { \"_NULL_\" }", "AnimationSet: { \"_NULL_\" }"})
        EXPECT_NE(written.str().find(expected), std::string::npos) << expected << "\n" << written.str();
}

// Playback hooks for the test's clips, taken away again however the test ends.
struct ClipHooks {
    ClipHooks() { SetPlaybackAnimationHooks(AIAnimation::GetPlaybackHooks()); }
    ~ClipHooks() { SetPlaybackAnimationHooks({}); }
};

TEST_F(HumanActionsTest, TheLoopPlaysTheAnimationBeforeTheSetAndTheTimeLimitBeforeTheCount) {
    const ClipHooks hooks;
    Load(Object("ResourceObjectModel", "Kiln_Model") +
         Object("ResourceObjectAnimation", "Kiln_Heave", Property("Length", "1")) +
         "class_ResourceObjectAnimationSet:\n{\n\t__GUID: { \"Kiln_Default\" }\n"
         "\tAnimation Type: { \"Default\" }\n\tAnimations: { [ \"Kiln_Heave\" ] }\n"
         "\tRef_Model: { \"Kiln_Model\" }\n}\n" +
         Object("AIA_Human_PlayAnimLoop", "Kiln_Both",
                Property("Animation", "Kiln_Heave") + Property("AnimationSet", "Kiln_Default") +
                    Property("Max_Time", "3") + Property("Max_Repetitions", "2")) +
         Object("AIA_Human_PlayAnimLoop", "Kiln_SetOnly",
                Property("AnimationSet", "Kiln_Default") + Property("Max_Repetitions", "2")));
    auto* both = Named<AIA_Human_PlayAnimLoop>("Kiln_Both");
    auto* setOnly = Named<AIA_Human_PlayAnimLoop>("Kiln_SetOnly");
    ASSERT_NE(both, nullptr);
    ASSERT_NE(setOnly, nullptr);
    EXPECT_NE(both->GetAnimation(), nullptr);
    EXPECT_NE(both->GetAnimationSet(), nullptr);
    // A time limit wins over a count; without one, the count.
    AIHuman* dancer = Soldier("Kiln_Swayer");
    both->Run(dancer);
    EXPECT_EQ(dancer->GetSpecialMode(), AIHSM_PLAYANIMLOOP);
    EXPECT_EQ(dancer->GetLoopAnimMaxTime(), 3.0);
    EXPECT_EQ(dancer->GetLoopAnimMaxReps(), 0);
    setOnly->Run(dancer);
    EXPECT_EQ(dancer->GetLoopAnimMaxTime(), 0.0);
    EXPECT_EQ(dancer->GetLoopAnimMaxReps(), 2);
    // Written back under the resources' names.
    std::ostringstream written;
    both->WriteText(written, 0);
    EXPECT_NE(written.str().find("Animation: { \"Kiln_Heave\" }"), std::string::npos) << written.str();
    EXPECT_NE(written.str().find("AnimationSet: { \"Kiln_Default\" }"), std::string::npos) << written.str();
}

// ---- The turns ----------------------------------------------------------------------------------

TEST_F(HumanActionsTest, TheTurnAngleIsKeptWithinAHalfCircleByItsRemainder) {
    const struct {
        float in, out;
    } cases[] = {{450, 90},   {540, 180}, {-190, 170}, {180, 180},        {-180, -180},
                 {-540, -180}, {1e30f, std::fmod(1e30f, 360.0f) - (std::fmod(1e30f, 360.0f) > 180 ? 360 : 0)},
                 {std::numeric_limits<float>::infinity(), 0}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        const float got = AIA_Human_TurnToFaceAngle::NormaliseDegrees(c.in);
        EXPECT_FLOAT_EQ(got, c.out) << c.in;
        EXPECT_TRUE(got >= -180.0f && got <= 180.0f) << c.in;
    }
    // Read as 90 and written back as 90.
    Load(Object("AIA_Human_TurnToFaceAngle", "Kiln_Wheel", Property("Angle", "450")) +
         Object("AIA_Human_TurnToFaceAngle", "Kiln_Huge", Property("Angle", "1e39")));
    auto* wheel = Named<AIA_Human_TurnToFaceAngle>("Kiln_Wheel");
    ASSERT_NE(wheel, nullptr);
    EXPECT_FLOAT_EQ(wheel->GetAngle(), 90.0f);
    wheel->WriteVariables();
    EXPECT_FLOAT_EQ(wheel->FindVariableSet()->FindAs<PQVariableFloat>("Angle")->Get(), 90.0f);
    EXPECT_EQ(Named<AIA_Human_TurnToFaceAngle>("Kiln_Huge")->GetAngle(), 0.0f);
}

TEST_F(HumanActionsTest, ATurnHandsTheSoldierItsObjectOrHeadingAndOnlyTheLiveActions) {
    AIHuman* sergeant = Soldier("Kiln_Sergeant");
    auto* post = Make<Fixture>("Kiln_Post");
    auto* first = Make<LogAction>("Kiln_First");
    auto* doomed = Make<LogAction>("Kiln_Doomed");
    auto* turn = Make<AIA_Human_TurnToFaceObject>("Kiln_Face");
    turn->GetActions().Append(first);
    turn->GetActions().Append(doomed);
    delete doomed;
    // No object: heading 0, the live action only.
    turn->Run(sergeant);
    EXPECT_EQ(sergeant->GetSpecialMode(), AIHSM_TURN);
    EXPECT_EQ(sergeant->GetTurnToFaceObject(), nullptr);
    EXPECT_EQ(sergeant->GetTurnToFaceAngle(), 0.0f);
    EXPECT_EQ(sergeant->GetTurnToFaceActionCount(), 1u);
    // An object: the soldier faces it.
    turn->SetObject(post);
    turn->Run(sergeant);
    EXPECT_EQ(sergeant->GetTurnToFaceObject(), post);
    // An object gone since: nothing at all.
    AIHuman* other = Soldier("Kiln_Corporal");
    auto* lamp = Make<Fixture>("Kiln_Lamp");
    turn->SetObject(lamp);
    delete lamp;
    turn->Run(other);
    EXPECT_NE(other->GetSpecialMode(), AIHSM_TURN);

    auto* angle = Make<AIA_Human_TurnToFaceAngle>("Kiln_Heading");
    angle->SetAngle(90.0f);
    angle->Run(other);
    EXPECT_FLOAT_EQ(other->GetTurnToFaceAngle(), 1.5707963f);
    EXPECT_EQ(other->GetTurnToFaceObject(), nullptr);

    // Kept when either reference names an object.
    Load(Object("AIA_Human_TurnToFaceObject", "Kiln_Bare") +
         Object("AIA_Human_TurnToFaceObject", "Kiln_AtPost", Property("Object", "Kiln_Post")));
    EXPECT_EQ(Named<AIAction>("Kiln_Bare")->GetStorageClass(), 0);
    EXPECT_EQ(Named<AIAction>("Kiln_AtPost")->GetStorageClass(), 1);
}
