// Doors: the move and its pose, the automatic rules and their radii, reversals with and without
// interrupting, the portals and the avoidance box per state, the lock, the load-time state and
// pose, the objects told around a move, and a quick save taken in mid-move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AIMarkerBox.h"
#include "core/TextObjectReader.h"
#include "core/TextObjectWriter.h"
#include "mechanism_support.h"
#include "objectives/AIDoor.h"

namespace {

using namespace mechanism_test;

// These are the slot names of the SoundEffects block that MakeDoor writes. The shared Events
// helper takes them with the door's sounds, so a slot renamed in one place must be renamed in the
// other.
const std::vector<const char*> kDoorSounds = {"Unlock", "Lock", "Open", "Close", "InMotionLooping", "EndMotion"};

// Each test loads its doors from script text and then drives them by hand. MakeDoor gives a door
// in its loaded or started state, Run and Settle move the clock and the door together, and Events
// gives the state actions and sounds in the order they came. ClearEvents between steps keeps each
// expected list down to the calls just made.
class DoorTest : public MechanismTest {
protected:
    // The clip length of 2 s is what the numbers in the tests rest on. The clock makes 30 steps a
    // second, so one frame moves a door by 1/60 of its travel, and 15 frames take it to 0.25.
    void SetUp() override {
        MechanismTest::SetUp();
        Clip("Clip_Swing", 2.0f);
        Sounds({"Snd_Unlock", "Snd_Lock", "Snd_Open", "Snd_Close", "Snd_Loop", "Snd_End"});
        // Both portals must exist before a door is loaded, because the door text refers to them by
        // name.
        for (const char* name : {"Portal_In", "Portal_Out"}) {
            auto* portal = new WorldObjectPortal;
            portal->SetName(name);
        }
        // The watched portal is the one whose activity is noted with every action run in g_Ran.
        // That is how a test can tell whether the portals changed before or after the actions of a
        // state.
        g_WatchedPortal = Find<WorldObjectPortal>("Portal_In");
    }

    // A door at the origin, read as a level load reads it and started as the level starts.
    AIDoor* MakeDoor(const std::string& extra = "", bool start = true) {
        // Several doors can be made in one test and are looked up by name, so the counter keeps
        // the names apart.
        const std::string name = "Door_" + std::to_string(++m_Made);
        std::string members;
        // StateLists returns the text of the action lists and fills members with the lines that
        // tie them to the door. It has to run as a statement of its own, before members is put
        // into the door's text below.
        const std::string lists = StateLists(name, {"CLOSED", "OPENING", "OPENED", "CLOSING"}, members);
        ObjectRegistry::Instance().SetPhase(PHASE_PACKAGE);
        Load(lists + ScriptObject("AIDoor", name,
                                  "\tResourceRef: { \"Model_Leaf\" }\n\tAnimOpening: { \"Clip_Swing\" }\n"
                                  "\tSoundEffects:\n\t{\n\t\tUnlock: { \"Snd_Unlock\" }\n\t\tLock: { \"Snd_Lock\" }\n"
                                  "\t\tOpen: { \"Snd_Open\" }\n\t\tClose: { \"Snd_Close\" }\n"
                                  "\t\tInMotionLooping: { \"Snd_Loop\" }\n\t\tEndMotion: { \"Snd_End\" }\n\t}\n"
                                  "\tStateActions:\n\t{\n" + members + "\t}\n"
                                  "\tPortal_0: { \"Portal_In\" }\n\tPortal_1: { \"Portal_Out\" }\n" + extra));
        // The package phase covers the load alone. Every door handed back, started or not, is in
        // the running phase.
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        auto* door = Find<AIDoor>(name);
        // With start false the door stays as the load left it, without collidables or a start, so
        // a test can look at what loading alone sets.
        if (door && start) {
            door->BuildCollidables();
            door->StartInPlay();
        }
        return door;
    }
    // The clock steps before the door is processed, so the first frame already moves a moving door
    // by a full step.
    void Run(AIDoor& door, int frames) {
        for (int i = 0; i < frames; ++i) {
            Step();
            door.Process();
        }
    }
    // Frames until the door rests, at most a few seconds' worth.
    void Settle(AIDoor& door) {
        // The cap is 300 frames, or 10 s, against about 61 frames for a 2 s move. A door that does
        // not arrive therefore fails the state check that follows instead of hanging the run.
        // Settle goes on through OPENING as well as CLOSING, so it would run past a door that
        // turns back.
        for (int i = 0; i < 300 && (door.GetState() == DOORSTATE_OPENING || door.GetState() == DOORSTATE_CLOSING); ++i)
            Run(door, 1);
    }
    static std::vector<std::string> Events(const AIDoor& door) { return MechanismTest::Events(door.GetSounds(), kDoorSounds); }

    int m_Made = 0;
};

// A full cycle of one door: open, ask again on the way, arrive, close and arrive. The order within
// each event list matters, since state actions are expected before the sounds of the same change.
TEST_F(DoorTest, OpeningRunsTheActionsPlaysTheSoundsAndPosesTheLeaf) {
    AIDoor* door = MakeDoor();
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->GetStorageClass(), GameObject::STORAGE_INSTANCE);
    EXPECT_FALSE(door->IsMovable());
    EXPECT_FLOAT_EQ(door->GetOpenTime(), 2.0f);  // the one animation serves both ways
    EXPECT_FLOAT_EQ(door->GetCloseTime(), 2.0f);
    // Loading and starting may have left events behind, and the list checked below must begin with
    // Open.
    ClearEvents();

    // Open changes the state, runs the actions and starts the sounds within the call itself. No
    // frame has been processed yet when these are checked.
    EXPECT_TRUE(door->Open());
    EXPECT_EQ(door->GetState(), DOORSTATE_OPENING);
    EXPECT_EQ(Events(*door), (std::vector<std::string>{"OPENING", "Open", "InMotionLooping"}));
    ASSERT_FALSE(g_Ran.empty());
    EXPECT_TRUE(g_Ran.front().portalActive);  // portals open before the actions run
    ClearEvents();
    // An opening door asked to open again: true, and nothing runs or plays.
    EXPECT_TRUE(door->Open());
    EXPECT_TRUE(Events(*door).empty());

    Run(*door, 15);  // half a second of a 2 s move
    // 15 frames of 1/30 s are 0.5 s, and 0.5 / 2 gives 0.25. The pose time is the factor times the
    // clip length, 0.25 * 2 = 0.5.
    EXPECT_NEAR(door->GetOpenFactor(), 0.25f, 1e-5f);
    EXPECT_EQ(door->GetTravel().GetLastPosed(), door->GetTravel().GetForward());
    EXPECT_NEAR(door->GetTravel().GetLastPoseTime(), 0.5f, 1e-5f);
    // The leaf moved along x with the clip: the bounds follow it.
    EXPECT_NEAR(door->GetWorldBox().GetMin().x, -0.5f, 1e-4f);
    Settle(*door);
    EXPECT_EQ(door->GetState(), DOORSTATE_OPENED);
    EXPECT_FLOAT_EQ(door->GetOpenFactor(), 1.0f);
    EXPECT_EQ(Events(*door), (std::vector<std::string>{"OPENED", "EndMotion"}));
    EXPECT_TRUE(door->GetPortal(0)->IsActive());

    ClearEvents();
    // The answer differs from the one above: a door on its way open says true, a door already open
    // says false.
    EXPECT_FALSE(door->Open());  // already open
    EXPECT_TRUE(door->Close());
    // A second Close may give either answer here. What is held is that a true answer leaves the
    // door in CLOSING.
    EXPECT_FALSE(door->Close() && door->GetState() != DOORSTATE_CLOSING);
    Settle(*door);
    EXPECT_EQ(door->GetState(), DOORSTATE_CLOSED);
    // The portals were active through the whole move and go inactive only once the door is shut,
    // so nothing is cut off behind a gap that can still be seen through.
    EXPECT_FALSE(door->GetPortal(0)->IsActive());
    EXPECT_FALSE(door->GetPortal(1)->IsActive());
    EXPECT_EQ(Events(*door), (std::vector<std::string>{"CLOSING", "Close", "InMotionLooping", "CLOSED", "EndMotion"}));
}

// Arrival means going past the end, not touching it. From 0.75 a step of 0.25 s in 1 s gives
// exactly 1 and the move is not over; the next step would give 1.25, is held at 1 and arrives.
// Quarters are exact in binary floating point, so these cases really do land on the end.
TEST_F(DoorTest, AFactorOnItsEndArrivesOneStepLaterAndNoTimeArrivesAtOnce) {
    struct Case {
        const char* what;
        bool forward;
        float factor;
        double step;
        float time;
        float after;
        bool arrived;
    };
    const Case cases[] = {
        {"landing exactly on 1 is not yet there", true, 0.75f, 0.25, 1.0f, 1.0f, false},
        {"the next step takes it past", true, 1.0f, 0.25, 1.0f, 1.0f, true},
        {"landing exactly on 0 is not yet there", false, 0.25f, 0.25, 1.0f, 0.0f, false},
        {"the next step back takes it past", false, 0.0f, 0.25, 1.0f, 0.0f, true},
        {"no travel time arrives at once", true, 0.0f, 0.0, 0.0f, 1.0f, true},
        {"no travel time back arrives at once", false, 1.0f, 0.0, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The step functions change the factor in place, so each case works on its own copy and
        // its table entry stays as it was.
        float factor = c.factor;
        const bool arrived = c.forward ? mechanism::MechanismTravel::StepForward(factor, c.step, c.time)
                                       : mechanism::MechanismTravel::StepBackward(factor, c.step, c.time);
        EXPECT_EQ(arrived, c.arrived);
        EXPECT_FLOAT_EQ(factor, c.after);
    }

    // Loaded closing, the door starts from the open end and plays its closing clip.
    Clip("Clip_Second", 1.0f);
    // With its own closing clip of 1 s the door closes twice as fast as it opens. 15 frames are
    // half of that clip, hence a factor of 0.5 and a pose time of 0.5.
    AIDoor* open = MakeDoor("\tAnimClosing: { \"Clip_Second\" }\n\tDoorState: { \"DOORSTATE_CLOSING\" }\n");
    EXPECT_FLOAT_EQ(open->GetOpenFactor(), 1.0f);
    EXPECT_FLOAT_EQ(open->GetCloseTime(), 1.0f);
    Run(*open, 15);
    EXPECT_NEAR(open->GetOpenFactor(), 0.5f, 1e-5f);
    EXPECT_EQ(open->GetTravel().GetLastPosed(), open->GetTravel().GetBackward());
    EXPECT_NEAR(open->GetTravel().GetLastPoseTime(), 0.5f, 1e-5f);

    // Neither animation: the move ends in its first frame.
    Load(ScriptObject("AIDoor", "Door_Bare", "\tResourceRef: { \"Model_Leaf\" }\n"));
    auto* bare = Find<AIDoor>("Door_Bare");
    bare->BuildCollidables();
    bare->StartInPlay();
    EXPECT_FLOAT_EQ(bare->GetOpenTime(), 0.0f);
    EXPECT_TRUE(bare->Open());
    // One frame is enough, because a travel time of 0 arrives at once, whatever the step.
    Run(*bare, 1);
    EXPECT_EQ(bare->GetState(), DOORSTATE_OPENED);
    EXPECT_FLOAT_EQ(bare->GetOpenFactor(), 1.0f);
}

// The default radius for opening is 5 and the comparison is strict, so 4.9 opens and 5.0 does not.
// By the same rule a radius of 0 can hold nobody, not even an entity standing on the centre.
TEST_F(DoorTest, TheAutomaticRulesMeasureFromTheCentreStrictlyInsideTheirRadii) {
    struct Case {
        const char* what;
        const char* properties;
        float distance;
        eDoorState expected;
    };
    const Case cases[] = {
        {"at 4.9 an auto door opens", "\tAutoOpen: { \"1\" }\n", 4.9f, DOORSTATE_OPENING},
        {"at 5.0 it does not", "\tAutoOpen: { \"1\" }\n", 5.0f, DOORSTATE_CLOSED},
        {"a radius of 0 never opens", "\tAutoOpen: { \"1\" }\n\tAutoOpenRadius: { \"0\" }\n", 0.5f, DOORSTATE_CLOSED},
        {"a door that is not automatic stays", "", 1.0f, DOORSTATE_CLOSED},
        {"a locked door ignores its rules", "\tAutoOpen: { \"1\" }\n\tSwitchedOn: { \"0\" }\n", 1.0f, DOORSTATE_CLOSED},
        {"another kind of entity does not open it", "\tAutoOpen: { \"1\" }\n\tAutoAIType: { \"AITYPEID_BUG\" }\n", 1.0f,
         DOORSTATE_CLOSED},
        {"every entity opens an entity door", "\tAutoOpen: { \"1\" }\n\tAutoAIType: { \"AITYPEID_ENTITY\" }\n", 1.0f,
         DOORSTATE_OPENING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AIDoor* door = MakeDoor(c.properties);
        ASSERT_NE(door, nullptr);
        // The distance is laid off from the door's centre, the point the rules measure from, and
        // not from the origin of the door.
        AITestEntity* walker = Walker(door->GetCentre() + Vec3{c.distance, 0, 0});
        // The rules are applied in Process, so a single frame shows whether the door reacts.
        Run(*door, 1);
        EXPECT_EQ(door->GetState(), c.expected);
        // All these doors stand at the same place, so whatever one case leaves behind would reach
        // the next. The walker at 4.9 would open the door of the 5.0 case.
        delete walker;
        delete door;
    }
}

// The default radius for closing is 6, wider than the 5 for opening. An entity between the two
// keeps an open door open but would not open a shut one, so a door does not flutter when someone
// stands near one limit.
TEST_F(DoorTest, AnAutoClosingDoorStaysOpenWithinSixAndClosesInTheFrameTheyLeave) {
    AIDoor* door = MakeDoor("\tAutoClose: { \"1\" }\n\tDoorState: { \"DOORSTATE_OPENED\" }\n");
    AITestEntity* walker = Walker(door->GetCentre() + Vec3{0, 0, 5.5f});
    Run(*door, 10);
    EXPECT_EQ(door->GetState(), DOORSTATE_OPENED);
    // Exactly 6.0 already counts as outside, as with opening, and the door starts to close in that
    // same frame.
    MoveTo(*walker, door->GetCentre() + Vec3{0, 0, 6.0f});
    Run(*door, 1);
    EXPECT_EQ(door->GetState(), DOORSTATE_CLOSING);
}

TEST_F(DoorTest, WithoutInterruptingAnArrivalWhileClosingReopensOnlyOnceShut) {
    AIDoor* door = MakeDoor("\tAutoOpen: { \"1\" }\n\tAutoClose: { \"1\" }\n\tAllowInterrupting: { \"0\" }\n"
                            "\tDoorState: { \"DOORSTATE_OPENED\" }\n");
    Run(*door, 1);  // nobody near: it starts to close
    ASSERT_EQ(door->GetState(), DOORSTATE_CLOSING);
    AITestEntity* walker = Walker(door->GetCentre() + Vec3{1, 0, 0});
    // 30 frames are 1 s of a 2 s move, so the door is still well short of shut and has had many
    // chances to turn back.
    Run(*door, 30);
    EXPECT_EQ(door->GetState(), DOORSTATE_CLOSING);  // not reversed
    ClearEvents();
    // Settle is no use here. It keeps running while a door is opening, so it would pass the very
    // frame in which the door shuts and opens again. This loop stops on that frame.
    for (int i = 0; i < 300 && door->GetState() == DOORSTATE_CLOSING; ++i) Run(*door, 1);
    // In the frame it shuts the rule opens it again: all of this in one frame.
    EXPECT_EQ(door->GetState(), DOORSTATE_OPENING);
    EXPECT_EQ(Events(*door),
              (std::vector<std::string>{"CLOSED", "EndMotion", "OPENING", "Open", "InMotionLooping"}));
    // Two action lists ran in the one frame: CLOSED with the portal already inactive, then OPENING
    // with it active again.
    ASSERT_EQ(g_Ran.size(), 2u);
    EXPECT_FALSE(g_Ran[0].portalActive);
    EXPECT_TRUE(g_Ran[1].portalActive);
    // The reopening starts from the shut end and does not move the leaf until the next frame.
    EXPECT_FLOAT_EQ(door->GetOpenFactor(), 0.0f);
    // The next door stands at the same place, and this walker, 1 from the centre, would keep it
    // from closing.
    delete walker;

    // With interrupting (the default) the arrival turns the door back at once, from where it is.
    AIDoor* turning = MakeDoor("\tAutoOpen: { \"1\" }\n\tAutoClose: { \"1\" }\n\tDoorState: { \"DOORSTATE_OPENED\" }\n");
    // About 15 of these frames move the door, which leaves it near 0.75. A single frame changes
    // the factor by about 0.017, so the margin of 0.1 allows for that step, while a door that
    // started over from 0 would fall far below it.
    Run(*turning, 16);
    const float factor = turning->GetOpenFactor();
    AITestEntity* back = Walker(turning->GetCentre());
    Run(*turning, 1);
    EXPECT_EQ(turning->GetState(), DOORSTATE_OPENING);
    EXPECT_GT(turning->GetOpenFactor(), factor - 0.1f);
    delete back;
}

// A lock stops requests but not a move under way. The door is locked a tenth of the way open,
// refuses Close and still travels on to OPENED.
TEST_F(DoorTest, ALockedDoorRefusesScriptsSoundsItsLockAndFinishesItsMove) {
    AIDoor* door = MakeDoor();
    EXPECT_TRUE(door->Open());
    Run(*door, 6);
    ClearEvents();
    door->SetSwitchedOn(false);  // what a lock-open action does after its Open
    // The refused Close adds no event of its own, so the list holds just the sound of the lock.
    EXPECT_FALSE(door->Close());
    EXPECT_EQ(Events(*door), (std::vector<std::string>{"Lock"}));
    // Locking a locked door after a refused Open: "Lock" again, nothing moves.
    ClearEvents();
    // Open on a locked door in mid-move may give either answer, as long as a true one leaves the
    // door in OPENING.
    EXPECT_FALSE(door->Open() && door->GetState() != DOORSTATE_OPENING);
    door->SetSwitchedOn(false);
    EXPECT_EQ(Events(*door), (std::vector<std::string>{"Lock"}));
    Settle(*door);
    EXPECT_EQ(door->GetState(), DOORSTATE_OPENED);
    EXPECT_FALSE(door->Close());
    ClearEvents();
    // Unlocking plays its own sound and starts no move. It only lets the next Close through.
    door->SetSwitchedOn(true);
    EXPECT_EQ(Events(*door), (std::vector<std::string>{"Unlock"}));
    EXPECT_TRUE(door->Close());
}

// The box tells the AI where not to walk. It is on in every state but OPENED, and so also in both
// moves, when the leaf is sweeping through the doorway.
TEST_F(DoorTest, TheAvoidanceBoxBlocksEveryStateButOpened) {
    AIDoor* door = MakeDoor();
    AIMarkerBox* box = door->GetAvoidanceBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetType(), AIMBT_AVOIDANCE);
    EXPECT_EQ(box->GetStorageClass(), GameObject::STORAGE_INSTANCE);
    EXPECT_EQ(box->GetWorldBox().GetMin(), door->GetWorldBox().GetMin());
    EXPECT_EQ(box->GetWorldBox().GetMax(), door->GetWorldBox().GetMax());
    EXPECT_TRUE(box->IsSwitchedOn());  // CLOSED
    door->Open();
    Run(*door, 1);
    EXPECT_TRUE(box->IsSwitchedOn());  // OPENING
    // The box keeps to the leaf while it moves, not to the place where the door stood when shut.
    EXPECT_EQ(box->GetWorldBox().GetMax(), door->GetWorldBox().GetMax());
    Settle(*door);
    EXPECT_FALSE(box->IsSwitchedOn());  // OPENED
    door->Close();
    Run(*door, 1);
    EXPECT_TRUE(box->IsSwitchedOn());  // CLOSING
    // A box deleted by someone else is no longer used.
    delete box;
    EXPECT_EQ(door->GetAvoidanceBox(), nullptr);
    // These frames run in mid-close, where the door would otherwise be updating its box, and show
    // that it goes on without one.
    Run(*door, 2);
}

// These are the values right after the load, before any collidables or start. OPENED alone is
// posed at the end of the clip, 2.0. A door loaded CLOSING has a factor of 1 and active portals,
// yet its pose is still at time 0 of the opening clip.
TEST_F(DoorTest, TheLoadedStateSetsTheFactorThePortalsAndThePose) {
    struct Case {
        const char* state;
        eDoorState expected;
        float factor;
        bool portals;
        bool endPose;
        const char* written;
    };
    const Case cases[] = {
        {"DOORSTATE_CLOSED", DOORSTATE_CLOSED, 0.0f, false, false, "DOORSTATE_CLOSED"},
        {"DOORSTATE_OPENING", DOORSTATE_OPENING, 0.0f, true, false, "DOORSTATE_OPENING"},
        {"DOORSTATE_OPENED", DOORSTATE_OPENED, 1.0f, true, true, "DOORSTATE_OPENED"},
        {"DOORSTATE_CLOSING", DOORSTATE_CLOSING, 1.0f, true, false, "DOORSTATE_CLOSING"},
        // The count of the states is no state: the one held stays.
        {"DOORSTATE_NUM", DOORSTATE_CLOSED, 0.0f, false, false, "DOORSTATE_CLOSED"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        AIDoor* door = MakeDoor(std::string("\tDoorState: { \"") + c.state + "\" }\n", false);
        ASSERT_NE(door, nullptr);
        EXPECT_EQ(door->GetState(), c.expected);
        EXPECT_FLOAT_EQ(door->GetOpenFactor(), c.factor);
        EXPECT_EQ(door->GetPortal(0)->IsActive(), c.portals);
        EXPECT_EQ(door->GetTravel().GetLastPosed(), door->GetTravel().GetForward());
        EXPECT_FLOAT_EQ(door->GetTravel().GetLastPoseTime(), c.endPose ? 2.0f : 0.0f);
        // WriteVariables puts the held state back into the variable set. The refused DOORSTATE_NUM
        // therefore comes out as DOORSTATE_CLOSED and does not survive in the written text.
        door->WriteVariables();
        EXPECT_EQ(door->GetVariableSet()->Find("DoorState")->ToString(), c.written);
        delete door;
    }
}

TEST_F(DoorTest, ObjectsAroundAMovingDoorAreToldBeforeAndAfterEachMove) {
    AIDoor* door = MakeDoor();
    // Each recorder is a box of 1 around its point. Near spans 10 to 11 along z and reaches into
    // the grown bounds, while Far begins at 11.5 and stays clear of them.
    auto place = [](const char* name, const Vec3& at) {
        auto* recorder = new MoverRecorder;
        recorder->SetName(name);
        recorder->GetWorldBox().Set(at - Vec3{0.5f, 0.5f, 0.5f}, at + Vec3{0.5f, 0.5f, 0.5f});
        recorder->UpdateContext();
        return recorder;
    };
    place("Near", {0, 1, 10.5f});   // within the bounds grown by 10
    place("Far", {0, 1, 12.0f});    // beyond them
    MoverRecorder* doomed = place("Doomed", {0, 1, -5});
    Run(*door, 1);
    EXPECT_TRUE(MoverRecorder::Calls().empty());  // a resting door tells nobody
    door->Open();
    // Doomed stands well inside the bounds, so it is told about the move and goes away in that
    // very call, while the door is still working through the objects it found.
    doomed->dieInPreMove = true;
    Run(*door, 1);
    const auto& calls = MoverRecorder::Calls();
    const std::vector<std::string> expected = {"pre Near", "post Near"};
    std::vector<std::string> seen;
    // Doomed's calls are left out of this list, because its order relative to Near is no rule.
    // Near must have exactly one pair for the one frame.
    for (const std::string& call : calls)
        if (call.find("Near") != std::string::npos || call.find("Far") != std::string::npos) seen.push_back(call);
    EXPECT_EQ(seen, expected);
    // The object that died in its pre-move call gets no post-move call.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "pre Doomed"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "post Doomed"), calls.end());
}

// The save is taken at 24 frames, which is 0.8 s of 2 s and so a factor of 0.4. The restored door
// must take its pose from that factor and go on opening without a new call to Open.
TEST_F(DoorTest, AQuickSaveInMidMoveIsPosedFromItsFactorAndMovesOn) {
    AIDoor* door = MakeDoor();
    door->Open();
    Run(*door, 24);  // 0.4 of the way
    // The names and the centre are copied now, because the door and its box are deleted before the
    // comparison.
    const std::string name = door->GetName();
    const std::string boxName = door->GetAvoidanceBox()->GetName();
    const Vec3 centre = door->GetCentre();
    ObjectSet saved;
    saved.Add(door);
    // The box is an object of its own and is saved along with the door, so that the restored door
    // can be tied to a box of the same name.
    saved.Add(door->GetAvoidanceBox());
    std::ostringstream text;
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_WRITE);
    WriteObjectsText(text, saved);
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    // The set is emptied first, so that it does not hold objects that are about to be deleted.
    saved.Clear();
    // The box goes first, since it is reached through the door. Both must be gone before the load,
    // or the lookup by name could find the old door.
    delete door->GetAvoidanceBox();
    delete door;

    // Clearing the list means that the loop below reads only the objects created from the saved
    // text.
    LoadedObjectList().clear();
    ASSERT_TRUE(LoadScriptText("saved", text.str()));
    ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
    for (Abstract* object : LoadedObjectList()) object->ReadVariables();
    LoadedObjectList().clear();
    auto* restored = Find<AIDoor>(name);
    ASSERT_NE(restored, nullptr);

    // StartInPlay is not called here. That the door is active afterwards comes from the saved
    // state.
    restored->BuildCollidables();
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    EXPECT_EQ(restored->GetState(), DOORSTATE_OPENING);
    EXPECT_NEAR(restored->GetOpenFactor(), 0.4f, 1e-4f);
    EXPECT_NEAR(restored->GetTravel().GetLastPoseTime(), 0.8f, 1e-4f);
    ASSERT_NE(restored->GetAvoidanceBox(), nullptr);
    EXPECT_EQ(restored->GetAvoidanceBox()->GetName(), boxName);
    EXPECT_EQ(restored->GetCentre(), centre);
    EXPECT_TRUE(restored->IsActive());
    // 3 frames are 0.1 s, which adds 0.05 to the 0.4 that was saved.
    Run(*restored, 3);
    EXPECT_NEAR(restored->GetOpenFactor(), 0.45f, 1e-4f);
    Settle(*restored);
    EXPECT_EQ(restored->GetState(), DOORSTATE_OPENED);
}

TEST_F(DoorTest, SavedFactorsOutsideTheTravelAreClampedAndCentresThatAreNoPointReplaced) {
    // The same text serves as the factor and as the x of the centre. -3 and 7.5 lie outside 0 to 1
    // but are valid coordinates, so only nan tries the replacing of the centre.
    for (const char* factor : {"-3", "7.5", "nan"}) {
        SCOPED_TRACE(factor);
        const std::string text = ScriptObject("AIDoor", std::string("Door_Saved_") + factor,
                                              "\tResourceRef: { \"Model_Leaf\" }\n\tDoorState: { \"DOORSTATE_OPENING\" }\n"
                                              "\tQUICKSAVE_AIDoor:\n\t{\n\t\tGetIsActive: { \"1\" }\n\t\tm_OpenFactor: { \"" +
                                                  std::string(factor) + "\" }\n\t\tm_PosCentre:\n\t\t{\n\t\t\tx: { \"" +
                                                  std::string(factor) + "\" }\n\t\t}\n\t}\n");
        LoadedObjectList().clear();
        ASSERT_TRUE(LoadScriptText("saved", text));
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
        for (Abstract* object : LoadedObjectList()) object->ReadVariables();
        LoadedObjectList().clear();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        auto* door = Find<AIDoor>(std::string("Door_Saved_") + factor);
        ASSERT_NE(door, nullptr);
        // Both bounds also catch a factor that is not a number, since every ordered comparison
        // with NaN is false.
        EXPECT_GE(door->GetOpenFactor(), 0.0f);
        EXPECT_LE(door->GetOpenFactor(), 1.0f);
        // A centre that is no point is the bounds' centre.
        EXPECT_TRUE(std::isfinite(door->GetCentre().x));
    }
}

}  // namespace
