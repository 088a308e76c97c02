// Switches: the use counts, the auto reset, the quarter second between uses, the view that must
// face the switch and touch it, the shared prompt (and its retry once a level has its table),
// the lock, and the pose of the loaded state.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mechanism_support.h"
#include "objectives/AISwitch.h"
#include "render/screen/TextElement.h"
#include "resources/ResourceStringTable.h"
#include "ui/TextBox.h"

namespace {

using namespace mechanism_test;

// Short names of the switch's sounds; the Events helper pairs them with its GetSounds() so that a
// played sound lands in the same ordered log as the state events.
const std::vector<const char*> kSwitchSounds = {"Unlock", "Lock", "UseOn", "UseOff"};

// Fixture with one user and a factory for switches. A test aims the user with Look, asks IsUsable
// or calls Use, then moves the clock with Run or Settle. IsUsable is more than a query, since a
// yes also raises the use icon and the prompt line.
class SwitchTest : public MechanismTest {
protected:
    void SetUp() override {
        MechanismTest::SetUp();
        HUDManager::Instance().CreateLevelElements();
        // Half a second of clip at 1/30 s a frame is 15 frames of travel; the frame counts in the
        // tests build on that.
        Clip("AIModel_Switch_Anim", 0.5f);
        Sounds({"Snd_Unlock", "Snd_Lock", "Snd_UseOn", "Snd_UseOff"});
        // Past the first quarter second of the level: uses count from here.
        for (int i = 0; i < 9; ++i) Step();
        m_User = Walker({0, 1, -1});
    }
    // The user belongs to the fixture and goes before the base class tears down what it was made
    // in.
    void TearDown() override {
        delete m_User;
        MechanismTest::TearDown();
    }

    // Loads a switch under a fresh name, so one test can hold several. The extra text is added at
    // the object's own level, after the StateActions block, and so must be whole property lines.
    // Gives null when no such switch was loaded.
    AISwitch* MakeSwitch(const std::string& extra = "") {
        const std::string name = "Switch_" + std::to_string(++m_Made);
        std::string members;
        // A statement of its own because it also fills members, which the text below reads.
        const std::string lists = StateLists(name, {"OFF", "SWITCHING_ON", "ON", "SWITCHING_OFF"}, members);
        // The load runs in the package phase and the registry goes back to running before the
        // switch is looked up and used.
        ObjectRegistry::Instance().SetPhase(PHASE_PACKAGE);
        Load(lists + ScriptObject("AISwitch", name,
                                  "\tResourceRef: { \"Model_Leaf\" }\n"
                                  "\tSoundEffects:\n\t{\n\t\tUnlock: { \"Snd_Unlock\" }\n\t\tLock: { \"Snd_Lock\" }\n"
                                  "\t\tUseOn: { \"Snd_UseOn\" }\n\t\tUseOff: { \"Snd_UseOff\" }\n\t}\n"
                                  "\tStateActions:\n\t{\n" + members + "\t}\n" + extra));
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        auto* made = Find<AISwitch>(name);
        if (made) made->BuildCollidables();
        return made;
    }
    // The user's eye at the point, looking along the heading (degrees from +z towards +x).
    void Look(const Vec3& eye, float degrees) {
        const float a = degrees * 3.14159265f / 180.0f;
        // The rows are the axes: row 2 is the view direction and row 3 the eye. At 90 degrees row
        // 2 becomes (1, 0, 0), which is +x, and row 0 becomes (0, 0, -1), so the basis stays at
        // right angles.
        Matrix44 m = MatrixIdentity();
        m.m[0][0] = std::cos(a);
        m.m[0][2] = -std::sin(a);
        m.m[2][0] = std::sin(a);
        m.m[2][2] = std::cos(a);
        m.m[3][0] = eye.x;
        m.m[3][1] = eye.y;
        m.m[3][2] = eye.z;
        m_User->GetMatrix() = m;
    }
    // Frames of the clock with the switch processed while it is active.
    void Run(AISwitch& lever, int frames) {
        // The clock moves even when the switch is idle, which the time between uses depends on;
        // only Process waits for the switch to be active.
        for (int i = 0; i < frames; ++i) {
            Step();
            if (lever.IsActive()) lever.Process();
        }
    }
    // Forty frames are about 1.33 s, well beyond the 0.5 s clip, so a move has ended and the
    // quarter second has passed too.
    void Settle(AISwitch& lever) { Run(lever, 40); }
    // Goes straight to Use without asking IsUsable, so tests of timing and counts need not aim the
    // user first.
    void UseNow(AISwitch& lever) { lever.Use(m_User); }
    static std::vector<std::string> Events(const AISwitch& lever) {
        return MechanismTest::Events(lever.GetSounds(), kSwitchSounds);
    }
    static TextBoxUserInfo& InfoBox() { return *HUDManager::Instance().GetElements().userInfoBox; }

    AITestEntity* m_User = nullptr;
    int m_Made = 0;
};

TEST_F(SwitchTest, TheDefaultSwitchGoesOnAnyNumberOfTimesAndNeverOff) {
    AISwitch* lever = MakeSwitch();
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(lever->GetStorageClass(), GameObject::STORAGE_INSTANCE);
    // In these counts -1 is no limit and 0 is no use at all; a count of -1 is not lowered by a
    // use, as the check after the three rounds shows.
    EXPECT_EQ(lever->GetNumTimesUseOn(), -1);
    EXPECT_EQ(lever->GetNumTimesUseOff(), 0);
    EXPECT_FLOAT_EQ(lever->GetOffTime(), 0.5f);  // "AIModel_Switch_Anim" unless the level names one
    Look({0, 1, -1.5f}, 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        EXPECT_TRUE(lever->IsUsable(m_User));
        UseNow(*lever);
        EXPECT_EQ(lever->GetState(), SWITCHSTATE_SWITCHINGON);
        Settle(*lever);
        EXPECT_EQ(lever->GetState(), SWITCHSTATE_ON);
        EXPECT_FALSE(lever->IsActive());
        EXPECT_FALSE(lever->IsUsable(m_User));  // never off by the player
        EXPECT_TRUE(lever->SwitchOff());        // a script may
        Settle(*lever);
        EXPECT_EQ(lever->GetState(), SWITCHSTATE_OFF);
    }
    EXPECT_EQ(lever->GetNumTimesUseOn(), -1);
}

TEST_F(SwitchTest, OneUseEachWayLeavesItToScriptsAlone) {
    AISwitch* lever = MakeSwitch("\tNumTimesUseOn: { \"1\" }\n\tNumTimesUseOff: { \"1\" }\n");
    Look({0, 1, -1.5f}, 0);
    ASSERT_TRUE(lever->IsUsable(m_User));
    UseNow(*lever);
    Settle(*lever);
    ASSERT_TRUE(lever->IsUsable(m_User));
    UseNow(*lever);
    Settle(*lever);
    EXPECT_EQ(lever->GetState(), SWITCHSTATE_OFF);
    EXPECT_EQ(lever->GetNumTimesUseOn(), 0);
    EXPECT_EQ(lever->GetNumTimesUseOff(), 0);
    EXPECT_FALSE(lever->IsUsable(m_User));
    // Script moves ignore the spent counts and leave them alone. Were a count at 0 lowered once
    // more it would read -1, which is no limit, so the written value must still be 0.
    EXPECT_TRUE(lever->SwitchOn());
    Settle(*lever);
    EXPECT_FALSE(lever->IsUsable(m_User));
    EXPECT_TRUE(lever->SwitchOff());
    lever->WriteVariables();
    EXPECT_EQ(lever->GetVariableSet()->Find("NumTimesUseOn")->ToString(), "0");
}

TEST_F(SwitchTest, AnAutoResetSwitchStartsBackOneProcessedFrameAfterItIsOn) {
    AISwitch* lever = MakeSwitch("\tAutoReset: { \"1\" }\n");
    Look({0, 1, -1.5f}, 0);
    ClearEvents();
    UseNow(*lever);
    while (lever->GetState() == SWITCHSTATE_SWITCHINGON) Run(*lever, 1);
    // The loop above went frame by frame to stop on the very frame the switch came on. With the
    // auto reset it must stay active while on, unlike the default switch, or Run would not process
    // the frame that sends it back.
    EXPECT_EQ(lever->GetState(), SWITCHSTATE_ON);
    Run(*lever, 1);
    EXPECT_EQ(lever->GetState(), SWITCHSTATE_SWITCHINGOFF);
    // Each state's event comes before the sound of the move it starts.
    EXPECT_EQ(Events(*lever), (std::vector<std::string>{"SWITCHING_ON", "UseOn", "ON", "SWITCHING_OFF", "UseOff"}));
    Settle(*lever);
    EXPECT_EQ(lever->GetState(), SWITCHSTATE_OFF);
    EXPECT_EQ(lever->GetNumTimesUseOff(), 0);  // the reset is no use
}

TEST_F(SwitchTest, UsesWithinAQuarterSecondAndUsesOfAMovingSwitchAreIgnored) {
    Load(ScriptObject("AISwitch", "Switch_Snap", "\tResourceRef: { \"Model_Leaf\" }\n\tAnimSwitchingOff: { \"\" }\n"
                                                "\tNumTimesUseOff: { \"-1\" }\n"));
    auto* snap = Find<AISwitch>("Switch_Snap");
    ASSERT_NE(snap, nullptr);
    snap->BuildCollidables();
    EXPECT_FLOAT_EQ(snap->GetOnTime(), 0.0f);  // no clip: it flips in one frame
    UseNow(*snap);
    Run(*snap, 1);
    ASSERT_EQ(snap->GetState(), SWITCHSTATE_ON);
    const double first = snap->GetLastSwitchTime();
    Run(*snap, 5);  // 1/6 s after the use
    UseNow(*snap);
    EXPECT_EQ(snap->GetState(), SWITCHSTATE_ON);
    Run(*snap, 3);  // 0.3 s
    UseNow(*snap);
    EXPECT_EQ(snap->GetState(), SWITCHSTATE_SWITCHINGOFF);
    EXPECT_GT(snap->GetLastSwitchTime(), first);

    // While it moves a use does nothing, and the time of the last use stays.
    AISwitch* lever = MakeSwitch("\tNumTimesUseOff: { \"-1\" }\n");
    UseNow(*lever);
    const double started = lever->GetLastSwitchTime();
    Run(*lever, 9);  // 0.3 s into a 0.5 s move
    ASSERT_EQ(lever->GetState(), SWITCHSTATE_SWITCHINGON);
    UseNow(*lever);
    EXPECT_EQ(lever->GetState(), SWITCHSTATE_SWITCHINGON);
    // An ignored use must not renew the time, or repeated presses would keep pushing the quarter
    // second ahead.
    EXPECT_EQ(lever->GetLastSwitchTime(), started);
}

// Each refusal isolates one condition: the angle limit lies between 40 and 50 degrees, and the
// view from behind stands as far off as the first case and looks at the switch, yet fails on its
// side alone.
TEST_F(SwitchTest, TheViewMustFaceTheSwitchAndTouchItsBox) {
    AISwitch* lever = MakeSwitch();
    struct Case {
        const char* what;
        Vec3 eye;
        float heading;
        bool usable;
    };
    const Case cases[] = {
        {"straight on", {0, 1, -1.5f}, 0, true},
        {"40 degrees off the axis", {-0.4f, 1, -1.5f}, 40, true},
        {"50 degrees off the axis, reaching it", {-0.5f, 1, -1.4f}, 50, false},
        {"straight on, out of reach", {0, 1, -2.5f}, 0, false},
        {"from behind", {0, 1, 1.5f}, 180, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for every case, so an icon left by an earlier yes cannot pass for this one's
        // answer.
        HUDManager::Instance().SetUseIconVisible(false);
        Look(c.eye, c.heading);
        EXPECT_EQ(lever->IsUsable(m_User), c.usable);
        EXPECT_EQ(HUDManager::Instance().IsUseIconVisible(), c.usable);
    }
    Look({0, 1, -1.5f}, 0);
    lever->SetSwitchedOn(false);
    EXPECT_FALSE(lever->IsUsable(m_User));
    EXPECT_FALSE(lever->IsUsable(nullptr));
}

TEST_F(SwitchTest, ThePromptIsTheSharedTableLookedUpAgainUntilALevelHasIt) {
    // The prompt is static and shared by all switches, so a table found in an earlier test is
    // dropped first.
    AISwitch::GetUsePrompt().Set(nullptr);
    AISwitch* lever = MakeSwitch();
    Look({0, 1, -1.5f}, 0);
    ASSERT_TRUE(lever->IsUsable(m_User));
    ASSERT_EQ(InfoBox().GetLines().size(), 1u);
    const TextBoxLine& line = *InfoBox().GetLines().front();
    // Without a table the key itself is shown in brackets; with a table that lacks the entry, the
    // table's own no-entry text is shown, as the end of the test checks.
    EXPECT_EQ(line.GetElement()->text, L"[USEGENERIC]");
    // A tenth of a second is three frames at 1/30 s.
    EXPECT_FLOAT_EQ(line.lifetime, 0.1f);
    for (float colour : {line.red, line.green, line.blue, line.alpha}) EXPECT_EQ(colour, 255.0f);

    // A later level start that has the table takes it.
    auto* table = new ResourceStringTable;
    table->SetName("GlobalUseStringTable");
    // Making another switch is what triggers the new lookup, so the table has to carry its name
    // before this.
    AISwitch* later = MakeSwitch();
    EXPECT_EQ(AISwitch::GetUsePrompt().Get(), table);
    ASSERT_TRUE(later->IsUsable(m_User));
    EXPECT_EQ(InfoBox().GetLines().front()->GetElement()->text, std::wstring(ResourceStringTable::kNoEntryText));
}

TEST_F(SwitchTest, ALockedSwitchSoundsItsLockAndScriptsStillMoveIt) {
    AISwitch* lever = MakeSwitch();
    ClearEvents();
    lever->SetSwitchedOn(false);
    EXPECT_EQ(Events(*lever), (std::vector<std::string>{"Lock"}));
    EXPECT_TRUE(lever->SwitchOn());
    // Refused because the first call already has it moving, not because of the lock.
    EXPECT_FALSE(lever->SwitchOn());
    Settle(*lever);
    EXPECT_EQ(lever->GetState(), SWITCHSTATE_ON);
    ClearEvents();
    lever->SetSwitchedOn(true);
    EXPECT_EQ(Events(*lever), (std::vector<std::string>{"Unlock"}));
}

// The pose is taken from the backward clip in every case, at (1 - factor) times its 0.5 s: factor
// 1 gives time 0, factor 0 gives 0.5. The enum's end marker is no real state and loads as off.
TEST_F(SwitchTest, ASwitchLoadedOnShowsTheOnPose) {
    struct Case {
        const char* state;
        eSwitchState expected;
        float factor;
        float poseTime;
    };
    const Case cases[] = {
        {"SWITCHSTATE_OFF", SWITCHSTATE_OFF, 0.0f, 0.5f},      // the switching-off clip's end
        {"SWITCHSTATE_ON", SWITCHSTATE_ON, 1.0f, 0.0f},        // its start
        {"SWITCHSTATE_SWITCHINGOFF", SWITCHSTATE_SWITCHINGOFF, 1.0f, 0.0f},
        {"SWITCHSTATE_NUM", SWITCHSTATE_OFF, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        AISwitch* lever = MakeSwitch(std::string("\tSwitchState: { \"") + c.state + "\" }\n");
        ASSERT_NE(lever, nullptr);
        EXPECT_EQ(lever->GetState(), c.expected);
        EXPECT_FLOAT_EQ(lever->GetPosFactor(), c.factor);
        EXPECT_EQ(lever->GetTravel().GetLastPosed(), lever->GetTravel().GetBackward());
        EXPECT_FLOAT_EQ(lever->GetTravel().GetLastPoseTime(), c.poseTime);
    }
}

}  // namespace
