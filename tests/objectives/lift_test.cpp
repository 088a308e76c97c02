// Lifts: refused requests, a clip played backwards for the other way, the arrival's sounds and
// actions and the frame after it, the sounds' place, the ride bit, the lock, and the requests a
// quick save restores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mechanism_support.h"
#include "objectives/AILift.h"
#include "world/CollisionInfo.h"

namespace {

using namespace mechanism_test;

const std::vector<const char*> kLiftSounds = {"GoingUp_Start",   "GoingUp_Loop",   "GoingUp_Stop",
                                              "GoingDown_Start", "GoingDown_Loop", "GoingDown_Stop"};

class LiftTest : public MechanismTest {
protected:
    void SetUp() override {
        MechanismTest::SetUp();
        Clip("Clip_Descent", 2.0f);
        Sounds({"Snd_UpStart", "Snd_UpLoop", "Snd_UpStop", "Snd_DownStart", "Snd_DownLoop", "Snd_DownStop"});
    }

    // A lift with only a going-down clip, read as a level load reads it and started.
    AILift* MakeLift(const std::string& extra = "", const std::string& sounds = "") {
        const std::string name = "Lift_" + std::to_string(++m_Made);
        std::string members;
        const std::string lists = StateLists(name, {"AT_BOTTOM", "GOING_UP", "AT_TOP", "GOING_DOWN"}, members);
        ObjectRegistry::Instance().SetPhase(PHASE_PACKAGE);
        Load(lists + ScriptObject("AILift", name,
                                  "\tResourceRef: { \"Model_Leaf\" }\n\tAnimGoingDown: { \"Clip_Descent\" }\n"
                                  "\tSoundEffects:\n\t{\n\t\tGoingUp_Start: { \"Snd_UpStart\" }\n"
                                  "\t\tGoingUp_Loop: { \"Snd_UpLoop\" }\n\t\tGoingUp_Stop: { \"Snd_UpStop\" }\n"
                                  "\t\tGoingDown_Start: { \"Snd_DownStart\" }\n\t\tGoingDown_Loop: { \"Snd_DownLoop\" }\n"
                                  "\t\tGoingDown_Stop: { \"Snd_DownStop\" }\n" + sounds + "\t}\n"
                                  "\tStateActions:\n\t{\n" + members + "\t}\n" + extra));
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        auto* lift = Find<AILift>(name);
        if (lift) lift->BuildCollidables();
        return lift;
    }
    // Frames while the lift is processed, at most `frames`.
    int Run(AILift& lift, int frames) {
        int ran = 0;
        for (; ran < frames && lift.IsActive(); ++ran) {
            Step();
            lift.Process();
        }
        return ran;
    }
    static std::vector<std::string> Events(const AILift& lift) { return MechanismTest::Events(lift.GetSounds(), kLiftSounds); }

    int m_Made = 0;
};

TEST_F(LiftTest, ARestingLiftStopsInItsFirstFrameAndRefusesWhatItCannotDo) {
    AILift* lift = MakeLift();
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(lift->GetStorageClass(), GameObject::STORAGE_INSTANCE);
    EXPECT_FALSE(lift->IsMovable());
    EXPECT_NE(lift->GetCollisionInfo().GetFlags() & AILift::kRideFlag, 0u);
    EXPECT_TRUE(lift->IsActive());
    EXPECT_EQ(Run(*lift, 5), 1);
    EXPECT_FALSE(lift->IsActive());
    ClearEvents();
    EXPECT_FALSE(lift->GoDown());  // at the bottom
    lift->SetSwitchedOn(false);
    EXPECT_TRUE(Events(*lift).empty());  // locking a lift is silent
    EXPECT_FALSE(lift->GoUp());          // locked
    EXPECT_FALSE(lift->IsActive());
    lift->SetSwitchedOn(true);
    EXPECT_TRUE(lift->GoUp());
    Run(*lift, 3);
    // Going down already, or at the top: up is refused and nothing changes.
    EXPECT_FALSE(lift->GoUp());
    EXPECT_EQ(lift->GetState(), LIFTSTATE_GOING_UP);
    lift->SetSwitchedOn(false);  // a move under way completes
    Run(*lift, 200);
    EXPECT_EQ(lift->GetState(), LIFTSTATE_AT_TOP);
    ClearEvents();
    lift->SetSwitchedOn(true);
    EXPECT_FALSE(lift->GoUp());
    EXPECT_TRUE(lift->GoDown());
    Run(*lift, 3);
    EXPECT_FALSE(lift->GoUp());
    EXPECT_EQ(lift->GetState(), LIFTSTATE_GOING_DOWN);
}

TEST_F(LiftTest, OnlyAGoingDownClipIsPlayedBackwardsUpAndForwardsDown) {
    AILift* lift = MakeLift();
    EXPECT_FLOAT_EQ(lift->GetUpTime(), 2.0f);
    EXPECT_FLOAT_EQ(lift->GetDownTime(), 2.0f);
    Run(*lift, 1);
    ClearEvents();
    ASSERT_TRUE(lift->GoUp());
    EXPECT_EQ(Events(*lift), (std::vector<std::string>{"GOING_UP", "GoingUp_Start", "GoingUp_Loop"}));
    Run(*lift, 15);  // a quarter of the way up
    EXPECT_NEAR(lift->GetPosFactor(), 0.25f, 1e-5f);
    EXPECT_EQ(lift->GetTravel().GetLastPosed(), lift->GetTravel().GetBackward());
    EXPECT_NEAR(lift->GetTravel().GetLastPoseTime(), 1.5f, 1e-5f);
    ClearEvents();
    // Two seconds in all, and the frame that passes the end.
    const int frames = Run(*lift, 200);
    EXPECT_EQ(lift->GetState(), LIFTSTATE_AT_TOP);
    EXPECT_GE(frames, 46);
    EXPECT_LE(frames, 47);
    EXPECT_EQ(Events(*lift), (std::vector<std::string>{"AT_TOP", "GoingUp_Stop"}));
    EXPECT_FALSE(lift->IsActive());  // off in the processed frame after the arrival

    ASSERT_TRUE(lift->GoDown());
    Run(*lift, 15);
    EXPECT_NEAR(lift->GetPosFactor(), 0.75f, 1e-5f);
    EXPECT_NEAR(lift->GetTravel().GetLastPoseTime(), 0.5f, 1e-5f);  // forwards
}

TEST_F(LiftTest, TheArrivalRunsOneMoreProcessedFrameThatStillTellsTheObjectsAround) {
    AILift* lift = MakeLift();
    Run(*lift, 1);
    auto* rider = new MoverRecorder;
    rider->SetName("Rider");
    rider->GetWorldBox().Set({-0.5f, 2, -0.5f}, {0.5f, 3, 0.5f});
    rider->UpdateContext();
    lift->GoUp();
    int frames = 0;
    while (lift->GetState() == LIFTSTATE_GOING_UP) frames += Run(*lift, 1);
    const size_t atArrival = MoverRecorder::Calls().size();
    EXPECT_EQ(atArrival, size_t(2 * frames));
    EXPECT_TRUE(lift->IsActive());
    EXPECT_EQ(Run(*lift, 10), 1);  // the rest frame, in which it stops
    EXPECT_EQ(MoverRecorder::Calls().size(), atArrival + 2);
    EXPECT_EQ(MoverRecorder::Calls().back(), "post Rider");
}

TEST_F(LiftTest, TheSoundsAreHeardAtTheCentreUnlessTheNumberNamesAPart) {
    struct Case {
        const char* bone;
        Vec3 expected;
    };
    // At the bottom the going-down clip's end has moved the leaf 2 along x: its box centre, which
    // is also the centre of the lift's bounds (the leaf is its one part), is then (12, 1, 0).
    const Case cases[] = {
        {"-1", {2, 1, 0}},
        {"0", {2, 1, 0}},
        {"1", {2, 1, 0}},
        {"7", {2, 1, 0}},  // no such part: the centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        AILift* lift = MakeLift("\tPosition:\n\t{\n\t\tx: { \"10\" }\n\t\ty: { \"0\" }\n\t\tz: { \"0\" }\n\t}\n",
                                std::string("\t\tSoundEffect_BoneNumber: { \"") + c.bone + "\" }\n");
        ASSERT_NE(lift, nullptr);
        const Vec3 at = lift->SoundPosition();
        EXPECT_NEAR(at.x, c.expected.x + 10.0f, 1e-4f);
        EXPECT_NEAR(at.y, c.expected.y, 1e-4f);
        auto* placed = lift->GetSounds().GetPlayable(AILift::SOUND_UP_LOOP)->GetInterface3D();
        ASSERT_NE(placed, nullptr);
        EXPECT_NEAR(placed->GetPosition().x, at.x, 1e-4f);
    }
}

TEST_F(LiftTest, ARestoredRequestStartsTheLiftInItsFirstProcessedFrame) {
    struct Case {
        const char* what;
        const char* state;
        const char* request;
        const char* locked;
        eLiftState expected;
        bool upLeft;  // a request for the other end waits there
    };
    const Case cases[] = {
        {"up from the bottom", "LIFTSTATE_AT_BOTTOM", "m_bRequestedUp", "1", LIFTSTATE_GOING_UP, false},
        {"down from the top", "LIFTSTATE_AT_TOP", "m_bRequestedDown", "1", LIFTSTATE_GOING_DOWN, false},
        {"the other end's request", "LIFTSTATE_AT_TOP", "m_bRequestedUp", "1", LIFTSTATE_AT_TOP, true},
        {"a locked lift clears it", "LIFTSTATE_AT_BOTTOM", "m_bRequestedUp", "0", LIFTSTATE_AT_BOTTOM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("Lift_Saved_") + std::to_string(++m_Made);
        LoadedObjectList().clear();
        ASSERT_TRUE(LoadScriptText("saved", ScriptObject("AILift", name,
                                                         std::string("\tResourceRef: { \"Model_Leaf\" }\n"
                                                                     "\tAnimGoingDown: { \"Clip_Descent\" }\n"
                                                                     "\tSwitchedOn: { \"") + c.locked + "\" }\n"
                                                         "\tLiftState: { \"" + c.state + "\" }\n"
                                                         "\tQUICKSAVE_AILift:\n\t{\n\t\tGetIsActive: { \"1\" }\n\t\t" +
                                                             c.request + ": { \"1\" }\n\t}\n")));
        ObjectRegistry::Instance().SetPhase(PHASE_QUICKSAVE_READ);
        for (Abstract* object : LoadedObjectList()) object->ReadVariables();
        LoadedObjectList().clear();
        auto* lift = Find<AILift>(name);
        ASSERT_NE(lift, nullptr);
        lift->BuildCollidables();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        Run(*lift, 1);
        EXPECT_EQ(lift->GetState(), c.expected);
        EXPECT_EQ(lift->IsRequestedUp(), c.upLeft);
        EXPECT_FALSE(lift->IsRequestedDown());
    }
}

TEST_F(LiftTest, ALiftLoadedAtTheTopShowsItsEndPose) {
    AILift* lift = MakeLift("\tLiftState: { \"LIFTSTATE_AT_TOP\" }\n");
    EXPECT_FLOAT_EQ(lift->GetPosFactor(), 1.0f);
    // The going-down clip at its start is the top.
    EXPECT_EQ(lift->GetTravel().GetLastPosed(), lift->GetTravel().GetBackward());
    EXPECT_FLOAT_EQ(lift->GetTravel().GetLastPoseTime(), 0.0f);
    AILift* num = MakeLift("\tLiftState: { \"LIFTSTATE_NUM\" }\n");
    EXPECT_EQ(num->GetState(), LIFTSTATE_AT_BOTTOM);
    EXPECT_FLOAT_EQ(num->GetTravel().GetLastPoseTime(), 2.0f);  // the bottom: the clip's end
}

}  // namespace
