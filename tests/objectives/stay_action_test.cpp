// The objective actions about a place: holding an area through the upload bar's phases, and
// reaching a safe area in time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/AIMarkerBox.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "objective_kinds_support.h"
#include "objectives/ObjectiveActionStay.h"
#include "tests/audio/SilentPlayable.h"

namespace objective_test {

// A playable that plays nothing, placed in the world, playing until its status is set to 0.
class PhasePlayable : public SilentPlayable3D {
public:
    // Counts destructions so that a test can tell when an action has given its playables back.
    ~PhasePlayable() override { ++Deaths(); }
    static int& Deaths() {
        // One counter serves the whole test program, hence the reset in SetUp. Tests compare
        // differences, since loading may itself destroy some.
        static int deaths = 0;
        return deaths;
    }
};

// A sound resource that can be named in the object text. Each request makes a new PhasePlayable,
// so two stays sharing these five resources still hold five playables each.
class PhaseSound : public ResourceSound {
    PQ_DECLARE_CLASS(PhaseSound)
public:
    AudioPlayable* CreatePlayable() override { return Keep(new PhasePlayable); }
};
PQ_REGISTER_BUILDER(PhaseSound);

}  // namespace objective_test

namespace {

using namespace objective_test;

// Indexed by phase number: the order must match the phase constants and the `phases` array in
// StayText, because PlaysSince uses one index for both GetPlayable and this table.
const char* const kPhaseSounds[] = {"Snd_Init", "Snd_Main", "Snd_Paused", "Snd_Reset", "Snd_Finished"};

class StayActionTest : public ObjectiveKindsTest {
protected:
    void SetUp() override {
        ObjectiveKindsTest::SetUp();
        // A new manager starts with an empty play log, which lets a test read its plays from index
        // 0.
        AudioPlayableManager::DestroyInstance();
        PhasePlayable::Deaths() = 0;
    }
    void TearDown() override {
        // The base teardown goes first, while the manager that the playables were played through
        // still exists.
        ObjectiveKindsTest::TearDown();
        AudioPlayableManager::DestroyInstance();
    }
    // A stay at (10, 0, 10), active radius 2 and pause radius 6, short phases, a sound per
    // phase and the warden as its subject.
    std::string StayText(const std::string& name, const std::string& more = "", const char* initialise = "0.1") {
        std::string text;
        // The first sound stands for all five. A second call in the same test, after the first
        // text was loaded, leaves the sounds out and so does not define them twice.
        if (!Find<Abstract>(kPhaseSounds[0]))
            for (const char* sound : kPhaseSounds) text += Object("PhaseSound", sound);
        const char* phases[] = {"HUD_PROGRESS_INITIALISE", "HUD_PROGRESS_MAIN", "HUD_PROGRESS_PAUSED",
                                "HUD_PROGRESS_RESET", "HUD_PROGRESS_FINISHED"};
        // `initialise` is passed as text so that a test can give "-1". Whatever is in `more`
        // follows these shared properties.
        std::string properties =
            "\tInitialiseTime: { \"" + std::string(initialise) + "\" }\n\tTimeRequired: { \"0.3\" }\n\tEndPhaseTime: { \"0.1\" }\n"
            "\tResetTime: { \"0.1\" }\n\tActiveArea: { \"2\" }\n\tPauseArea: { \"6\" }\n"
            "\tPosition:\n\t{\n\t\tx: { \"10\" }\n\t\ty: { \"0\" }\n\t\tz: { \"10\" }\n\t}\n"
            "\tEntity: { \"Warden_Hollis\" }\n";
        // For i = 1 this adds HUD_PROGRESS_MAIN_Sound with the value "Snd_Main".
        for (int i = 0; i < 5; ++i) properties += "\t" + std::string(phases[i]) + "_Sound: { \"" + kPhaseSounds[i] + "\" }\n";
        return text + Object("ObjectiveActionStayInVicinity", name, properties + more);
    }
    // The phases whose sounds were played since the log was at `from`, with their flags.
    std::vector<std::pair<std::string, uint32_t>> PlaysSince(size_t from, ObjectiveActionStayInVicinity& stay) {
        // Log entries are matched to phases by pointer, so plays of other actions are left out.
        // ReadVariables replaces the playables, so plays logged before such a read would no longer
        // match.
        std::vector<std::pair<std::string, uint32_t>> plays;
        const auto& log = AudioPlayableManager::Instance().GetPlayLog();
        for (size_t i = from; i < log.size(); ++i)
            for (int phase = 0; phase < 5; ++phase)
                if (log[i].playable == stay.GetPlayable(phase)) plays.emplace_back(kPhaseSounds[phase], log[i].flags);
        return plays;
    }
    // Steps until the phase changes or `limit` steps have passed; the steps taken.
    int StepUntilPhaseChanges(ObjectiveActionStayInVicinity& stay, int limit = 200) {
        // The phase is taken once at the start, so the loop ends at the first change, whichever
        // phase follows. A result equal to `limit` means that every step was used.
        const int phase = stay.GetPhase();
        int steps = 0;
        while (stay.GetPhase() == phase && steps < limit) {
            StepOnce(stay);
            ++steps;
        }
        return steps;
    }
    static HUDManager& HUD() { return HUDManager::Instance(); }
};

TEST_F(StayActionTest, HoldingTheAreaRunsResetInitMainAndFinishedWithTheirSounds) {
    // Starts about 28 from the centre, outside both radii, so that Reset has to wait.
    AITestEntity* warden = Stander("Warden_Hollis", Vec3(30, 0, 30));
    Load(StayText("Stay_Well"));
    auto* stay = Find<ObjectiveActionStayInVicinity>("Stay_Well");
    ASSERT_EQ(stay->GetEntity(), warden);
    stay->Trigger();
    EXPECT_EQ(stay->GetPhase(), HUD_PROGRESS_RESET);
    EXPECT_EQ(HUD().GetProgressState(), HUD_PROGRESS_RESET);
    // The reset time has passed, but Init needs the subject in the active area.
    EXPECT_EQ(StepUntilPhaseChanges(*stay, 30), 30);
    // Now 0.5 from the centre, within the active radius of 2. The reset time is long over, so a
    // single step is enough to enter Init.
    Move(warden, Vec3(10.5f, 0, 10));
    StepOnce(*stay);
    EXPECT_EQ(stay->GetPhase(), HUD_PROGRESS_INITIALISE);
    StepUntilPhaseChanges(*stay);
    ASSERT_EQ(stay->GetPhase(), HUD_PROGRESS_MAIN);
    StepOnce(*stay);
    StepOnce(*stay);
    // The bar shows the share of TimeRequired, 0.3 in StayText, that has been held so far.
    EXPECT_NEAR(HUD().GetProgressValue(), stay->GetPhaseTime() / 0.3, 1e-6);
    EXPECT_LT(HUD().GetProgressValue(), 1.0f);

    // Out of the active area, within the pause area: paused, the progress kept.
    const double kept = stay->GetContinueTime();
    // At 4 from the centre the subject is beyond the active radius of 2 but within the pause
    // radius of 6.
    Move(warden, Vec3(14, 0, 10));
    StepOnce(*stay);
    EXPECT_EQ(stay->GetPhase(), HUD_PROGRESS_PAUSED);
    for (int i = 0; i < 10; ++i) StepOnce(*stay);
    EXPECT_EQ(stay->GetPhase(), HUD_PROGRESS_PAUSED);
    Move(warden, Vec3(10, 0, 10));
    StepOnce(*stay);
    EXPECT_EQ(stay->GetPhase(), HUD_PROGRESS_MAIN);
    // Compared exactly: neither the step that pauses nor the one that resumes may add time, and
    // Main takes up the stored value itself.
    EXPECT_EQ(stay->GetPhaseTime(), kept);

    StepUntilPhaseChanges(*stay);
    EXPECT_EQ(stay->GetPhase(), HUD_PROGRESS_FINISHED);
    EXPECT_EQ(RunOut(*stay) > 1, true);
    EXPECT_TRUE(stay->IsComplete());
    // At the end the action clears the bar: the state goes to off and the value below 0, which no
    // real progress has.
    EXPECT_EQ(HUD().GetProgressState(), HUD_PROGRESS_OFF);
    EXPECT_LT(HUD().GetProgressValue(), 0.0f);

    // Main is listed twice because coming back from the pause plays its sound again. Its flags are
    // those of the other phases plus one more bit: 9 + 256 = 265.
    const std::vector<std::pair<std::string, uint32_t>> expected = {
        {"Snd_Reset", 9}, {"Snd_Init", 9}, {"Snd_Main", 265}, {"Snd_Paused", 9}, {"Snd_Main", 265}, {"Snd_Finished", 9}};
    EXPECT_EQ(PlaysSince(0, *stay), expected);
    // The playable is expected at the Position of the stay, not at the subject.
    auto* placed = stay->GetPlayable(HUD_PROGRESS_FINISHED)->GetInterface3D();
    EXPECT_EQ(placed->GetPosition().x, 10.0f);
    // Every phase left had its sound stopped.
    EXPECT_FALSE(AudioPlayableManager::Instance().IsSounding(stay->GetPlayable(HUD_PROGRESS_MAIN)));
}

TEST_F(StayActionTest, ResetOnLeaveClearsTheProgressOnlyOutsideThePauseArea) {
    AITestEntity* warden = Stander("Warden_Hollis", Vec3(10, 0, 10));
    Load(StayText("Stay_Strict", "\tResetOnAreaLeave: { \"1\" }\n\tShowBar: { \"0\" }\n"));
    auto* stay = Find<ObjectiveActionStayInVicinity>("Stay_Strict");
    // Known values set before Trigger: if the action touched the HUD at any later point, the
    // checks at the end would differ. 0.25 is exact in a float, so plain equality works.
    HUD().SetProgressState(HUD_PROGRESS_OFF);
    HUD().SetProgressValue(0.25f);
    stay->Trigger();
    StepUntilPhaseChanges(*stay);  // Reset to Init
    StepUntilPhaseChanges(*stay);  // Init to Main
    ASSERT_EQ(stay->GetPhase(), HUD_PROGRESS_MAIN);
    // Builds up some progress, so that the zero expected later can come from the reset alone.
    for (int i = 0; i < 3; ++i) StepOnce(*stay);
    Move(warden, Vec3(14, 0, 10));
    StepOnce(*stay);
    EXPECT_EQ(stay->GetPhase(), HUD_PROGRESS_PAUSED);
    EXPECT_GT(stay->GetContinueTime(), 0.0);
    // 20 from the centre and so outside the pause radius of 6. ResetOnAreaLeave takes effect here,
    // not at distance 4 above, where the progress was kept.
    Move(warden, Vec3(30, 0, 10));
    StepOnce(*stay);
    EXPECT_EQ(stay->GetPhase(), HUD_PROGRESS_RESET);
    EXPECT_EQ(stay->GetContinueTime(), 0.0);
    // Without the bar the HUD is never touched.
    EXPECT_EQ(HUD().GetProgressState(), HUD_PROGRESS_OFF);
    EXPECT_EQ(HUD().GetProgressValue(), 0.25f);
}

TEST_F(StayActionTest, AnInitOfMinusOneLastsWhileItsSoundPlays) {
    Stander("Warden_Hollis", Vec3(10, 0, 10));
    Load(StayText("Stay_Sound", "", "-1"));
    auto* stay = Find<ObjectiveActionStayInVicinity>("Stay_Sound");
    stay->Trigger();
    StepUntilPhaseChanges(*stay);
    ASSERT_EQ(stay->GetPhase(), HUD_PROGRESS_INITIALISE);
    for (int i = 0; i < 20; ++i) StepOnce(*stay);
    EXPECT_EQ(stay->GetPhase(), HUD_PROGRESS_INITIALISE);
    // Ends the sound by hand. The cast holds because StayText gives each phase a PhaseSound, which
    // creates nothing but PhasePlayable.
    static_cast<PhasePlayable*>(stay->GetPlayable(HUD_PROGRESS_INITIALISE))->status = 0;
    StepOnce(*stay);
    EXPECT_EQ(stay->GetPhase(), HUD_PROGRESS_MAIN);

    // Without an Init sound there is nothing to wait for.
    Load(Object("ObjectiveActionStayInVicinity", "Stay_Silent",
                "\tInitialiseTime: { \"-1\" }\n\tResetTime: { \"0\" }\n\tEntity: { \"Warden_Hollis\" }\n"
                "\tPosition:\n\t{\n\t\tx: { \"10\" }\n\t\ty: { \"0\" }\n\t\tz: { \"10\" }\n\t}\n"));
    auto* silent = Find<ObjectiveActionStayInVicinity>("Stay_Silent");
    silent->Trigger();
    // With a ResetTime of 0 the first step leaves Reset, and the second leaves Init because no
    // sound holds it. The warden stands exactly on the centre, so the unset active radius does not
    // matter.
    StepOnce(*silent);
    ASSERT_EQ(silent->GetPhase(), HUD_PROGRESS_INITIALISE);
    StepOnce(*silent);
    EXPECT_EQ(silent->GetPhase(), HUD_PROGRESS_MAIN);
}

// The subject is the first player without an entity; without either nobody is in any area. A
// marker box replaces the sphere, and an entity that goes leaves the first player as subject.
TEST_F(StayActionTest, TheSubjectAndTheAreas) {
    // The box replaces the active sphere alone. The pause area stays a sphere of radius 3 around
    // (20, 0, 20), far from the box, so each test can be true without the other.
    Load(Object("AIMarkerBox", "Box_Ledge",
                "\tMin_X: { \"0\" }\n\tMin_Y: { \"0\" }\n\tMin_Z: { \"0\" }\n"
                "\tMax_X: { \"2\" }\n\tMax_Y: { \"2\" }\n\tMax_Z: { \"2\" }\n") +
         Object("ObjectiveActionStayInVicinity", "Stay_Box",
                "\tActiveMarkerBox: { \"Box_Ledge\" }\n\tPauseArea: { \"3\" }\n"
                "\tPosition:\n\t{\n\t\tx: { \"20\" }\n\t\ty: { \"0\" }\n\t\tz: { \"20\" }\n\t}\n"));
    auto* stay = Find<ObjectiveActionStayInVicinity>("Stay_Box");
    EXPECT_FALSE(stay->IsInActiveArea());
    EXPECT_FALSE(stay->IsInPauseArea());
    // Inside the box but about 27 from the centre of the pause sphere: active without being in the
    // pause area.
    AITestEntity* player = Stander("Player_Stand_In", Vec3(1, 1, 1));
    PlacePlayer(player);
    EXPECT_TRUE(stay->IsInActiveArea());
    EXPECT_FALSE(stay->IsInPauseArea());
    Move(player, Vec3(2.5f, 1, 1));  // the boxes only touch: no overlap
    EXPECT_FALSE(stay->IsInActiveArea());
    // 2 from the centre, within the pause radius of 3.
    Move(player, Vec3(20, 0, 22));
    EXPECT_TRUE(stay->IsInPauseArea());

    AITestEntity* other = Stander("Other_Stander", Vec3(40, 0, 40));
    // An entity takes precedence over the player: the player still stands in the pause area, yet
    // the answer turns to false.
    stay->SetEntity(other);
    EXPECT_FALSE(stay->IsInPauseArea());
    // Deleting the entity must clear the reference held by the action; otherwise GetSubject would
    // return a dangling pointer instead of falling back to the player.
    delete other;
    EXPECT_EQ(stay->GetEntity(), nullptr);
    EXPECT_EQ(stay->GetSubject(), player);
}

TEST_F(StayActionTest, ThePlayablesGoBackOnEveryReadAndAtTheEndAndAQuickLoadRestoresThePhaseSilently) {
    Stander("Warden_Hollis", Vec3(10, 0, 10));
    Load(StayText("Stay_Saved"));
    auto* stay = Find<ObjectiveActionStayInVicinity>("Stay_Saved");
    const int made = PhasePlayable::Deaths();
    // Reading again must release the five old playables before they are replaced, or each read
    // would leak a set.
    stay->ReadVariables();
    EXPECT_EQ(PhasePlayable::Deaths(), made + 5);
    stay->Trigger();
    StepUntilPhaseChanges(*stay);
    WriteSavedState(*stay);
    // The phase is saved by its name, not its number, and the restore below reads the same form.
    EXPECT_EQ(Saved(*stay, "CurrentState")->ToString(), "HUD_PROGRESS_INITIALISE");

    // Log size and HUD state are fixed before the load, so a sound or bar started by the restore
    // would show up.
    const size_t plays = AudioPlayableManager::Instance().GetPlayLog().size();
    HUD().SetProgressState(HUD_PROGRESS_OFF);
    LoadSaved(StayText("Stay_Restored",
                       "\tQUICKSAVE:\n\t{\n\t\tTriggered: { \"1\" }\n\t\tCurrentState: { \"HUD_PROGRESS_MAIN\" }\n"
                       "\t\tCurrentPhaseTime: { \"0.2\" }\n\t\tContinueTime: { \"0.2\" }\n\t}\n"));
    auto* restored = Find<ObjectiveActionStayInVicinity>("Stay_Restored");
    // With Triggered saved as 1, this Trigger does not begin at Reset: it goes on in Main with 0.2
    // of the required 0.3 already held.
    restored->Trigger();
    EXPECT_EQ(restored->GetPhase(), HUD_PROGRESS_MAIN);
    EXPECT_EQ(restored->GetPhaseTime(), 0.2);
    EXPECT_EQ(AudioPlayableManager::Instance().GetPlayLog().size(), plays);
    EXPECT_EQ(HUD().GetProgressState(), HUD_PROGRESS_OFF);
    StepUntilPhaseChanges(*restored);
    EXPECT_EQ(restored->GetPhase(), HUD_PROGRESS_FINISHED);

    const int before = PhasePlayable::Deaths();
    // Stay_Saved is still alive with its own five playables, so the difference of 5 belongs to the
    // deleted action alone.
    delete restored;
    EXPECT_EQ(PhasePlayable::Deaths(), before + 5);
}

// A phase out of range (a damaged save) neither plays nor ends: the action waits.
TEST_F(StayActionTest, AnUnknownPhaseWaits) {
    // Placed on the centre, so that being outside an area cannot be the reason for waiting.
    Stander("Warden_Hollis", Vec3(10, 0, 10));
    // HUD_PROGRESS_OFF is a known name for the HUD but not one of the five phases the action runs.
    LoadSaved(StayText("Stay_Odd", "\tQUICKSAVE:\n\t{\n\t\tTriggered: { \"1\" }\n\t\tCurrentState: { \"HUD_PROGRESS_OFF\" }\n\t}\n"));
    auto* stay = Find<ObjectiveActionStayInVicinity>("Stay_Odd");
    stay->Trigger();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(StepOnce(*stay));
    // Setting a known phase from outside gets the action out of the wait.
    stay->SetPhase(HUD_PROGRESS_RESET);
    EXPECT_EQ(stay->GetPhase(), HUD_PROGRESS_RESET);
}

TEST_F(StayActionTest, ATimedStayEndsInTheSafeAreaOrFailsWhenItsTimeRunsOut) {
    // One row of the table. `expectRunning` is the result of the single step, while `expectPhase`
    // is the state of the objective, not of the action. `at` is unused when `player` is false.
    struct Case {
        const char* what;
        bool player;
        Vec3 at;
        double time;
        bool expectRunning;
        int expectPhase;
    };
    // Equal to one step, so a timer set to it reaches exactly 0 in the single StepOnce below.
    const double step = 1.0 / 30.0;
    const Case cases[] = {
        {"already safe: over at once, no failure", true, Vec3(5, 0, 5), 10.0, false, OBJECTIVESTATE_MAIN},
        {"outside: counting down", true, Vec3(50, 0, 5), 10.0, true, OBJECTIVESTATE_MAIN},
        {"reaching exactly 0 fails", true, Vec3(50, 0, 5), step, true, OBJECTIVESTATE_PARTIALFAILURE},
        {"no player counts down and fails", false, Vec3(5, 0, 5), step, true, OBJECTIVESTATE_PARTIALFAILURE},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new manager for each row, so that a failure in one row does not carry over to the
        // next. Names get the row number to stay unique.
        ObjectiveManager::DestroyInstance();
        Objective* objective = StartOneObjective();
        // Passing null takes away the player of the row before, which the last row depends on.
        PlacePlayer(c.player ? Stander("Player_" + std::to_string(n), c.at) : nullptr);
        auto* timed = Make<ObjectiveActionTimedStay>("Timed_" + std::to_string(n++));
        timed->GetVariableSet();
        // The first row puts the player exactly on this point, so the radius, which is not set
        // here, does not matter.
        timed->m_Position = Vec3(5, 0, 5);
        timed->m_Time = c.time;
        timed->m_FailState = OBJECTIVESTATE_PARTIALFAILURE;
        timed->Trigger();
        // In the failing rows the step still reports running: the failure shows in the phase of
        // the objective, not in the result.
        EXPECT_EQ(StepOnce(*timed), c.expectRunning);
        // Holds for the first row too: the action ends there by its step result without being
        // marked complete.
        EXPECT_FALSE(timed->IsComplete());
        EXPECT_EQ(StateOf(objective), c.expectPhase);
        EXPECT_TRUE(HUD().IsObjectiveTimerShown());
    }
}

}  // namespace
