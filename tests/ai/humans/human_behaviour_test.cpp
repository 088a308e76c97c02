// The soldier's behaviour operations: its mode and alert rules, kneeling and hot spots, the
// salute, looped animations, the speech rules with the timers all soldiers share, health loss
// and stowing.
#include "ai/AIAnimation.h"
#include "ai/AIHotspot.h"
#include "ai/AIManager.h"
#include "core/PQVariableTemplate.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "tests/ai/humans/squad_support.h"

namespace {

using namespace squad_test;

class HumanBehaviourTest : public SquadTest {
protected:
    void SetUp() override {
        SquadTest::SetUp();
        // The current manager is shared state pointing at a member of this fixture, so TearDown
        // clears it before the fixture goes.
        AIManager::SetCurrent(&m_Manager);
    }
    void TearDown() override {
        AIManager::SetCurrent(nullptr);
        SquadTest::TearDown();
    }
    // Adding the player to the manager is what lets soldiers find it; an entity of the player type
    // on its own would not be in the manager's list.
    AITestEntity* PlayerAt(const Vec3& at) {
        auto* player = Keep(new AITestEntity(AITYPEID_PLAYER));
        player->SetPosition(at);
        m_Manager.AddPlayer(player);
        return player;
    }
    AIHotspot* Spot(const Vec3& at, bool kneeling) {
        auto* spot = Keep(new AIHotspot);
        spot->SetType(AIHST_ANY);
        spot->SetPosition(at);
        spot->SetKneeling(kneeling);
        return spot;
    }
    AIManager m_Manager;
};

TEST_F(HumanBehaviourTest, ModesChangeOnlyWhileAliveOrToDeathAndKeepThePreviousOne) {
    // The modes in "before" are set in turn, then the one asked for. Dead from dying runs still,
    // dying, dead and so keeps dying as the previous mode; asking for the mode it already has
    // leaves the previous one untouched.
    const struct {
        const char* what;
        std::vector<eAIMode> before;
        eAIMode asked, want, wantPrev;
    } cases[] = {
        {"moving", {}, AIMODE_MOVING, AIMODE_MOVING, AIMODE_STILL},
        {"unchanged", {AIMODE_MOVING}, AIMODE_MOVING, AIMODE_MOVING, AIMODE_STILL},
        {"moving while dying", {AIMODE_DYING}, AIMODE_MOVING, AIMODE_DYING, AIMODE_STILL},
        {"dead from dying", {AIMODE_DYING}, AIMODE_DEAD, AIMODE_DEAD, AIMODE_DYING},
        {"nothing after death", {AIMODE_DYING, AIMODE_DEAD}, AIMODE_STILL, AIMODE_DEAD, AIMODE_DYING},
    };
    for (const auto& c : cases) {
        // A new soldier for each case, because death cannot be undone through SetMode and would
        // spoil the next one.
        AIHuman* human = Soldier();
        for (eAIMode mode : c.before) human->SetMode(mode);
        human->SetMode(c.asked);
        EXPECT_EQ(human->GetMode(), c.want) << c.what;
        EXPECT_EQ(human->GetPrevMode(), c.wantPrev) << c.what;
    }
}

TEST_F(HumanBehaviourTest, ToldToIgnoreWhileAttackingItResumesItsPreviousMode) {
    AIHuman* fighter = Soldier();
    fighter->SetMode(AIMODE_MOVING);
    fighter->SetMode(AIMODE_FIGHTING);  // stopped to fight
    fighter->SetAlertState(AIALERT_ATTACK);
    // The alert state is still attack while the change is announced, and that makes the fighter go
    // back to moving, the mode it had before the fight.
    fighter->OnAlertChanging(AIALERT_IGNORE);
    EXPECT_EQ(fighter->GetMode(), AIMODE_MOVING);
    AIHuman* idle = Soldier();
    idle->SetMode(AIMODE_MOVING);
    idle->SetMode(AIMODE_FIGHTING);
    // The same modes as the fighter but no attack alert, so it goes on fighting: the alert state
    // decides, not the mode.
    idle->OnAlertChanging(AIALERT_IGNORE);
    EXPECT_EQ(idle->GetMode(), AIMODE_FIGHTING);

    // With the clock at 70, ignoring for 4 s has to end at 74; the alert state held until then
    // goes into the backup.
    At(70.0);
    idle->SetAlertState(AIALERT_ALERT);
    idle->IgnoreTemporarily(4.0f);
    EXPECT_EQ(idle->GetAlertState(), AIALERT_IGNORE);
    EXPECT_EQ(idle->GetBackupAlertState(), AIALERT_ALERT);
    EXPECT_EQ(idle->GetTemporaryIgnoreTime(), 74.0);
}

TEST_F(HumanBehaviourTest, OnlyAnAlertSoldierKneelsAtItsChanceAndItsHotSpotDecides) {
    // Here "kneeling" is the posture at the start, "asked" the one requested and "want" the one
    // found afterwards. A refused request leaves the posture as it was.
    const struct {
        const char* what;
        eAIAlert alert;
        float chance;
        int spot;  // -1 none, 0 a standing hot spot, 1 a kneeling one
        bool kneeling, asked, want;
    } cases[] = {
        {"idle", AIALERT_IDLE, 100, -1, false, true, false},
        {"chance 0", AIALERT_ALERT, 0, -1, false, true, false},
        {"chance 100", AIALERT_ALERT, 100, -1, false, true, true},
        {"stands up", AIALERT_ALERT, 100, -1, true, false, false},
        {"a kneeling hot spot refuses to stand", AIALERT_ALERT, 100, 1, true, false, true},
        {"a standing hot spot refuses to kneel", AIALERT_ALERT, 100, 0, false, true, false},
        {"a kneeling hot spot lets it kneel", AIALERT_ALERT, 100, 1, false, true, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The soldiers stand 100 apart, since the hot spots of earlier cases stay until the end of
        // the test and must lie outside the search radius of 5.
        AIHuman* human = Soldier({100.0f * float(++n), 0, 0});
        // Alert and a chance of 100 are set first so that a case can start on its knees; the
        // case's own values replace them further down.
        human->SetAlertState(AIALERT_ALERT);
        human->SetPersonalKneelChance(100);
        if (c.kneeling) human->SetKneeling(true);
        ASSERT_EQ(human->IsKneeling(), c.kneeling) << c.what;
        if (c.spot >= 0) {
            // Placed after the starting posture is set, as a standing hot spot would refuse the
            // kneeling. At a distance of 1 it is well within the search.
            Spot(human->GetPosition() + Vec3{1, 0, 0}, c.spot == 1);
            human->GoToHotSpots(AIHST_ANY, 5.0f);
            ASSERT_NE(human->GetHotSpot(), nullptr) << c.what;
        }
        human->SetAlertState(c.alert);
        human->SetPersonalKneelChance(c.chance);
        human->SetKneeling(c.asked);
        EXPECT_EQ(human->IsKneeling(), c.want) << c.what;
    }
}

// A chance of 100 holds against every draw, the largest too, and a chance of 0 against none, the
// smallest too: the draw the generator is set to give next decides.
TEST_F(HumanBehaviourTest, AKneelChanceOfAHundredAlwaysHoldsAndOfNoneNever) {
    // The generator is global, so its state is copied here and put back at the end. The checks in
    // the loop do not stop the test, so the restoring line is reached even when one fails.
    const RandomR250Generator kept = GlobalRandomR250();
    // The two draws at 50 mark the border: 0x7FFFFFFF lies just under half of the 32-bit range and
    // kneels, 0x80000000 is exactly half and does not. The draw has to be below the chance, which
    // is also why 0 against 0 fails.
    const struct {
        float chance;
        uint32_t draw;
        bool want;
    } cases[] = {
        {100, 0xFFFFFFFFu, true},
        {100, 0u, true},
        {0, 0u, false},
        {0, 0xFFFFFFFFu, false},
        {50, 0x7FFFFFFFu, true},
        {50, 0x80000000u, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        AIHuman* human = Soldier({100.0f * float(++n), 0, 0});
        human->SetAlertState(AIALERT_ALERT);
        human->SetPersonalKneelChance(c.chance);
        // The next draw is the first word of the table, the others being 0.
        std::array<uint32_t, RandomR250Generator::kSize> table{};
        table[0] = c.draw;
        // Set just before the one request, after the soldier is made, so that nothing drawn while
        // making it can use up the prepared word.
        GlobalRandomR250().Restore(table, 0);
        human->SetKneeling(true);
        EXPECT_EQ(human->IsKneeling(), c.want) << c.chance << " against " << c.draw;
    }
    GlobalRandomR250() = kept;
}

// The hot spot kneels the soldier who arrives at it: he is a soldier who can kneel.
TEST_F(HumanBehaviourTest, ASoldierArrivingAtAKneelingHotSpotKneels) {
    for (const bool kneeling : {true, false}) {
        // The two soldiers stand 100 apart, so the second cannot find the first one's hot spot
        // within its radius of 5.
        AIHuman* human = Soldier({kneeling ? 300.0f : 400.0f, 0, 0});
        human->SetAlertState(AIALERT_ALERT);
        human->SetPersonalKneelChance(100);
        AIHotspot* spot = Spot(human->GetPosition() + Vec3{1, 0, 0}, kneeling);
        human->GoToHotSpots(AIHST_ANY, 5.0f);
        // The occupant is entered as soon as the soldier sets out, before he arrives, and the
        // arrival acts on that occupant.
        ASSERT_EQ(spot->GetOccupant(), human);
        // The arrival is reported directly; no frames are run to walk him there.
        spot->OnOccupantArrived();
        EXPECT_EQ(human->IsKneeling(), kneeling);
    }
}

TEST_F(HumanBehaviourTest, HotSpotsAreTakenNearestAndFreeAndLetGo) {
    // The farther one is made first, so a search that took the first hot spot made, and not the
    // nearest, would fail here.
    AIHotspot* far = Spot({4, 0, 0}, false);
    AIHotspot* nearSpot = Spot({1, 0, 0}, false);
    AIHuman* first = Soldier();
    AIHuman* second = Soldier();
    first->GoToHotSpots(AIHST_ANY, 10.0f);
    EXPECT_EQ(first->GetHotSpot(), nearSpot);
    EXPECT_EQ(nearSpot->GetOccupant(), first);
    second->GoToHotSpots(AIHST_ANY, 10.0f);
    EXPECT_EQ(second->GetHotSpot(), far) << "the nearest is taken";
    AIHuman* third = Soldier();
    // Both hot spots lie within 10 but are occupied, so the third soldier gets none and has no hot
    // spot to give up.
    third->GoToHotSpots(AIHST_ANY, 10.0f);
    EXPECT_EQ(third->GetHotSpot(), nullptr);
    // Letting go has to clear both ends, the soldier's hot spot and the hot spot's occupant;
    // otherwise the place would stay taken.
    first->StopGoToHotSpots();
    EXPECT_EQ(nearSpot->GetOccupant(), nullptr);
    EXPECT_EQ(first->GetHotSpot(), nullptr);
}

TEST_F(HumanBehaviourTest, APlayerExactlyAtTheSaluteRadiusIsNotSaluted) {
    AIHuman* sentry = Soldier();
    sentry->SetSaluteRadius(5.0f);
    sentry->SetDoSalute(true);
    // A distance of exactly 5 is outside the radius, 4.99 is inside: the comparison is strict.
    AITestEntity* player = PlayerAt({5, 0, 0});
    EXPECT_FALSE(sentry->CheckSalute());
    player->SetPosition({4.99f, 0, 0});
    EXPECT_TRUE(sentry->CheckSalute());
    EXPECT_FALSE(sentry->CheckSalute()) << "once";
    // The flag is raised again, as the check that succeeded used it up.
    sentry->SetDoSalute(true);
    sentry->DoSalute();
    EXPECT_EQ(sentry->GetSpecialMode(), AIHSM_LOOKPLAYER);
    EXPECT_FALSE(sentry->CheckSalute());
}

TEST_F(HumanBehaviourTest, LoopedAnimationsKeepATimeOrEndAfterTheirRepetitions) {
    AIAnimation clip;
    AIHuman* human = Soldier();
    // Both a time of 3 s and 2 repetitions are given; the time is kept and the repetitions are set
    // to 0.
    human->PlayAnimLoop(&clip, nullptr, STANDARD_POSE_ANIMLOOP, 3.0, 2, false);
    EXPECT_EQ(human->GetLoopAnimMaxTime(), 3.0);
    EXPECT_EQ(human->GetLoopAnimMaxReps(), 0) << "the time wins";
    EXPECT_EQ(human->GetSpecialMode(), AIHSM_PLAYANIMLOOP);
    EXPECT_TRUE(human->GetShouldUsePelvisPos());

    // A time of 0 means no limit in time, so the 2 repetitions count: after the first the loop
    // still runs, the second ends it.
    human->PlayAnimLoop(&clip, nullptr, STANDARD_POSE_ANIMLOOP, 0.0, 2, false);
    EXPECT_EQ(human->GetLoopAnimMaxReps(), 2);
    human->PlayLoopAnimRepetition();
    EXPECT_EQ(human->GetSpecialMode(), AIHSM_PLAYANIMLOOP);
    human->PlayLoopAnimRepetition();
    EXPECT_EQ(human->GetSpecialMode(), AIHSM_NONE);

    // Neither an animation nor a set: the loop is cleared and nothing else changes.
    human->PlayAnimLoop(nullptr, nullptr, STANDARD_POSE_ANIMLOOP, 3.0, 0, false);
    EXPECT_EQ(human->GetLoopAnimMaxTime(), 0.0);
    EXPECT_EQ(human->GetSpecialMode(), AIHSM_NONE);
    // The clip is valid this time, so it is the dying that keeps the loop from starting.
    human->SetMode(AIMODE_DYING);
    human->PlayAnimLoop(&clip, nullptr, STANDARD_POSE_ANIMLOOP, 3.0, 0, false);
    EXPECT_EQ(human->GetSpecialMode(), AIHSM_NONE);
}

TEST_F(HumanBehaviourTest, OneLookPlayerLineSilencesTheOthersForTheSharedInterval) {
    // One line for the ordinary look and one for a soldier on the attack, so the line said shows
    // which alert state was used.
    MakeVoice({{SPEECHSET_GRUNT_LOOKPLAYER, "GRUNT_LOOKPLAYER"},
               {SPEECHSET_GRUNT_LOOKPLAYERATTACK, "GRUNT_LOOKPLAYERATTACK"}});
    AIHuman* first = Soldier({0, 0, 0});
    AIHuman* second = Soldier({0.5f, 0, 0});
    PlayerAt({1, 0, 0});
    At(400.0);  // past the personal interval of 300
    first->TryNoticePlayer(400.0);
    EXPECT_EQ(Said(first), std::vector<int32_t>{SPEECHSET_GRUNT_LOOKPLAYER});
    const double next = AIHuman::GetNextNoticePlayerTime();
    // The line said at 400 blocks the next for 5 to 10 s, drawn at random; the tests below use the
    // time drawn and not a fixed one.
    EXPECT_GE(next, 405.0);
    EXPECT_LE(next, 410.0);
    // At exactly the shared time the second soldier still keeps quiet; 0.01 s later it speaks, so
    // the time has to be passed and not just reached.
    second->TryNoticePlayer(next);
    EXPECT_TRUE(Said(second).empty());
    second->SetAlertState(AIALERT_ATTACK);
    second->TryNoticePlayer(next + 0.01);
    EXPECT_EQ(Said(second), std::vector<int32_t>{SPEECHSET_GRUNT_LOOKPLAYERATTACK});
    // By then the shared interval started by the second soldier, 10 s at most, is over as well, so
    // what silences the first is its own interval of 300 s.
    first->TryNoticePlayer(next + 20);
    EXPECT_EQ(Said(first).size(), 1u) << "its own interval has not passed";
}

TEST_F(HumanBehaviourTest, AHopperNearByIsSpokenOfAtATenthOfTheChance) {
    MakeVoice({{SPEECHSET_GRUNT_AVOIDHOPPER, "GRUNT_AVOIDHOPPER"}});
    auto* hopper = Keep(new AITestEntity(AITYPEID_BUGHOPPER));
    auto* crawler = Keep(new AITestEntity(AITYPEID_BUGWARRIOR));
    AIHuman* human = Soldier();
    // The soldier is the same throughout and "said" counts its lines so far. The crawler gets a
    // draw of 0, which would meet the chance, so it is refused for its kind alone.
    const struct {
        AIEntity* other;
        uint32_t draw;
        size_t said;
    } cases[] = {
        {crawler, 0u, 0},            // not a hopper
        {hopper, 0x26666666u, 0},    // 0.15: above a tenth of 100 percent
        {hopper, 0x0CCCCCCCu, 1},    // 0.05
    };
    for (const auto& c : cases) {
        // Set anew for each case, because the call that follows may use up the draw.
        NextDrawsAre({c.draw});
        human->OnEntityNear(c.other);
        EXPECT_EQ(Said(human).size(), c.said) << c.draw;
    }
}

TEST_F(HumanBehaviourTest, KillLinesComeAtAChanceAtLeastTheFraction) {
    MakeVoice({{SPEECHSET_GRUNT_KILLWARRIOR, "GRUNT_KILLWARRIOR"}, {SPEECHSET_GRUNT_KILLHOPPER, "GRUNT_KILLHOPPER"}});
    auto* warrior = Keep(new AITestEntity(AITYPEID_BUGWARRIOR));
    auto* firefly = Keep(new AITestEntity(AITYPEID_BUGHOPPERFIREFLY));
    AIHuman* human = Soldier();
    SetTuning(952, 0.0f);  // a chance of 0 still meets a fraction of 0
    SetTuning(904, 0.0f);  // no celebration
    NextDrawsAre({0u});
    // Given a target first, so that the check below can see it dropped once the kill has been
    // spoken of.
    human->SetTarget(warrior, true);
    human->OnEntitySighted(warrior);
    EXPECT_EQ(Said(human), std::vector<int32_t>{SPEECHSET_GRUNT_KILLWARRIOR});
    EXPECT_EQ(human->GetTarget(), nullptr);
    EXPECT_TRUE(human->GetForceToSpot());
    NextDrawsAre({0u});
    // The voice has no line of its own for the firefly; it is spoken of with the hopper's.
    human->OnEntitySighted(firefly);
    EXPECT_EQ(Said(human).back(), SPEECHSET_GRUNT_KILLHOPPER);
    SetTuning(952, 50.0f);  // a half falls short of a fraction just above a half
    // 0x80000001 is a fraction slightly above a half, so a chance of 50 percent misses it and the
    // count stays at the two lines said before.
    NextDrawsAre({0x80000001u});
    human->OnEntitySighted(warrior);
    EXPECT_EQ(Said(human).size(), 2u);
    // A celebration keeps the target.
    SetTuning(904, 100.0f);
    human->SetTarget(warrior, true);
    human->OnEntitySighted(warrior);
    EXPECT_EQ(human->GetTarget(), warrior);
    // A psi-ops soldier never celebrates.
    human->SetHumanType(AIHUMAN_KELTAN_PSYOP);
    // The chance to celebrate is still 100, so the target is dropped because of the soldier's
    // type.
    human->OnEntitySighted(warrior);
    EXPECT_EQ(human->GetTarget(), nullptr);
}

TEST_F(HumanBehaviourTest, HealthLossByStrengthAndVulnerability) {
    // A negative strength takes nothing and 0 takes the plain amount. In the third row strength 2
    // and vulnerability 2 cancel out, so 0.5 is lost; in the last 0.4 - 0.5 leaves -0.1, which
    // shows that health is not held at 0.
    const struct {
        float health, amount, strength, vulnerability, want;
        bool gone;
    } cases[] = {
        {1.0f, 0.5f, -1.0f, 1.0f, 1.0f, false},  // immune
        {1.0f, 0.5f, 0.0f, 1.0f, 0.5f, false},   // the amount itself
        {1.0f, 0.5f, 2.0f, 2.0f, 0.5f, false},
        {0.0f, 0.5f, -1.0f, 1.0f, 0.0f, true},   // the current state reported
        {0.4f, 0.5f, 1.0f, 1.0f, -0.1f, true},
    };
    for (const auto& c : cases) {
        AIHuman* human = Soldier();
        // Adds the difference to the present health, which brings the soldier to the case's value
        // whatever it started with.
        human->AddHealth(c.health - human->GetHealth(), false);
        human->SetVulnerability(c.vulnerability);
        // The result tells whether the health is gone after the hit, not whether the hit took any:
        // a soldier at 0 who loses nothing still reports true.
        EXPECT_EQ(human->LoseHealth(c.amount, c.strength), c.gone) << c.strength;
        EXPECT_NEAR(human->GetHealth(), c.want, 1e-6f) << c.strength;
    }
}

TEST_F(HumanBehaviourTest, SharedTimersStartWhenTheFirstSoldierLoadsTheClassData) {
    At(500.0);
    // The soldiers' class data holds the hand grenade's while any soldier exists.
    const int32_t grenadeUsers = AIMissileHandGrenade::GetClassUsers();
    AIHuman* passing = Soldier();
    AIHuman* other = Soldier();
    // Two soldiers add one user between them: the first loads the shared data, the second joins
    // it, and the last to go releases it.
    EXPECT_EQ(AIMissileHandGrenade::GetClassUsers(), grenadeUsers + 1);
    delete passing;
    delete other;
    EXPECT_EQ(AIMissileHandGrenade::GetClassUsers(), grenadeUsers);
    // With no soldier left, this one loads the data again at 500. The next times start at that
    // moment, while the last times lie 20, 60 and 45 s before it.
    AIHuman* first = Soldier();
    EXPECT_EQ(AIHuman::GetNextManDownTime(), 500.0);
    EXPECT_EQ(AIHuman::GetNextCommentTime(), 500.0);
    EXPECT_EQ(AIHuman::GetLastThankPlayerTime(), 480.0);
    EXPECT_EQ(AIHuman::GetLastGreatShotTime(), 440.0);
    EXPECT_EQ(AIHuman::GetLastBlindedTime(), 455.0);
    // A man-down line at 600 sets the next one 5 to 10 s later, that is between 605 and 610.
    AIHuman::ScheduleManDown(600.0);
    EXPECT_GE(AIHuman::GetNextManDownTime(), 605.0);
    EXPECT_LE(AIHuman::GetNextManDownTime(), 610.0);

    first->ResetStuckTimer();
    // Three additions are still tolerated; the fourth makes the soldier count as stuck.
    for (int i = 0; i < 3; ++i) first->AddStuckTime();
    EXPECT_FALSE(first->IsStuck());
    first->AddStuckTime();
    EXPECT_TRUE(first->IsStuck());

    // Written before stowing, so the variable set is filled and the check can tell that Stow
    // changes the entry there too, not just the member.
    first->WriteVariables();
    first->Stow();
    EXPECT_FALSE(first->IsActive());
    // The entry sits in the nested set of the base class, so it is looked up in two steps.
    auto* active = first->GetVariableSet()->FindAs<PQVariableSet>("AIEntity")->FindAs<PQVariableBool>("Active");
    EXPECT_FALSE(active->Get());
    // Reading takes the state from the variables; had Stow left the entry true, this would make
    // the soldier active again.
    first->ReadVariables();
    EXPECT_FALSE(first->IsActive()) << "a later read keeps it hidden and inactive";
}

TEST_F(HumanBehaviourTest, TheRiddenObjectIsForgottenWhenItGoes) {
    AIHuman* rider = Soldier();
    auto* carrier = new AITestEntity;
    rider->SetAttachMatrixObject(carrier);
    EXPECT_EQ(rider->GetAttachMatrixObject(), carrier);
    // The rider does not own the carrier, so its going has to clear the reference; otherwise the
    // getter would return a dangling pointer.
    delete carrier;
    EXPECT_EQ(rider->GetAttachMatrixObject(), nullptr);
}

}  // namespace
