// Level data that reads as text yet is damaged: a misspelt name, a value that is no number, a
// reference to nothing or to the wrong kind of object, objectives missing. Each is said in one
// line naming the file and the object, and a level that cannot be won or played is not started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/LevelLoader.h"
#include "level_support.h"

namespace {

using level_test::LevelTest;

constexpr const char* kLevel = "Level_Fenwick";

int CountInOutput(const std::string& output, const std::string& text) {
    int count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size())) ++count;
    return count;
}

// A small level: one objective with a sub-objective and two actions, a player.
struct Parts {
    std::string failState = "Total failure";
    std::string preamble = "Fenwick_Tell";
    std::string subObjectives = "Fenwick_Sub";
    std::string jumpTo = "1";
    std::string playerX = "2";
    bool objective = true;
};

std::string Instances(const Parts& parts) {
    std::string text;
    if (parts.objective)
        text += "class_Objective:\n{\n\t__GUID: { \"Fenwick_Goal\" }\n\tNumber: { \"1\" }\n"
                "\tTimingInfo:\n\t{\n\t\tFailState: { \"" + parts.failState + "\" }\n\t}\n"
                "\tPreamble:\n\t{\n\t\tActions: { [ \"" + parts.preamble + "\" ] }\n\t}\n"
                "\tSubObjectives: { [ \"" + parts.subObjectives + "\" ] }\n}\n";
    text += "class_SubObjective:\n{\n\t__GUID: { \"Fenwick_Sub\" }\n\tActions: { [ \"Fenwick_Jump\" ] }\n}\n"
            "class_ObjectiveActionTextMessage:\n{\n\t__GUID: { \"Fenwick_Tell\" }\n}\n"
            "class_ObjectiveActionJumpToObjective:\n{\n\t__GUID: { \"Fenwick_Jump\" }\n"
            "\tObjectiveNumber: { \"" + parts.jumpTo + "\" }\n}\n"
            "class_AIPlayer:\n{\n\t__GUID: { \"Fenwick_Player\" }\n"
            "\tPosition:\n\t{\n\t\tx: { \"" + parts.playerX + "\" }\n\t\ty: { \"0\" }\n\t\tz: { \"3\" }\n\t}\n}\n"
            // Its class's own material is no object of this level, and no damage of its file.
            "class_AIHeightMap:\n{\n\t__GUID: { \"Fenwick_Grid\" }\n}\n";
    return text;
}

class LevelDamageTest : public LevelTest {
protected:
    struct Outcome {
        LevelLoadResult result;
        std::string said;
    };
    Outcome Load(const std::string& instances) {
        const std::string folder = std::string("OV/") + kLevel + "/Scripts/";
        m_File = Write(folder + kLevel + ".instances", instances);
        LevelLoadRequest request;
        request.level = kLevel;
        testing::internal::CaptureStderr();
        Outcome outcome{LoadLevelInStages(request), ""};
        outcome.said = testing::internal::GetCapturedStderr();
        return outcome;
    }
    std::string m_File;
};

TEST_F(LevelDamageTest, EachDamageIsSaidOnceNamingItsFileAndObject) {
    struct Case {
        const char* what;
        Parts parts;
        std::string said;  // after the file's path and ": "; empty: nothing is said
    };
    Parts misspelt, nowhere, wrongSub, wrongAction, jump;
    misspelt.failState = "Total flailure";
    nowhere.preamble = "Fenwick_Nowhere";
    wrongSub.subObjectives = "Fenwick_Tell";
    wrongAction.preamble = "Fenwick_Sub";
    jump.jumpTo = "7";
    const Case cases[] = {
        {"whole", Parts{}, ""},
        {"an unknown name", misspelt,
         "\"Fenwick_Goal\" TimingInfo.FailState \"Total flailure\" is not one of its names; it keeps \"Total failure\""},
        {"a reference to nothing", nowhere,
         "\"Fenwick_Goal\" Preamble.Actions names \"Fenwick_Nowhere\", which is not in the level; it is left out of the list"},
        {"a sub-objective of the wrong class", wrongSub,
         "\"Fenwick_Goal\" SubObjectives names \"Fenwick_Tell\", which is not a sub-objective; it is left out of the list"},
        {"an action of the wrong class", wrongAction,
         "\"Fenwick_Goal\" Preamble.Actions names \"Fenwick_Sub\", which is not an objective action; it is left out of the list"},
        {"a jump to no objective", jump,
         "\"Fenwick_Jump\" jumps to objective 7, which the level does not have; the jump does nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Load(Instances(c.parts));
        EXPECT_TRUE(outcome.result.loaded) << outcome.result.error;
        if (c.said.empty()) {
            EXPECT_EQ(outcome.said.find(m_File), std::string::npos) << outcome.said;
        } else {
            EXPECT_EQ(CountInOutput(outcome.said, m_File + ": " + c.said), 1) << outcome.said;
        }
        GameSession::DestroyCurrent();
    }
    // A sub-objective that its objective no longer lists does nothing, and is said too.
    const Outcome orphan = Load(Instances(wrongSub));
    EXPECT_EQ(CountInOutput(orphan.said, m_File + ": \"Fenwick_Sub\" is a sub-objective of no objective"), 1)
        << orphan.said;
}

// A level without its objective, or whose player's place does not read, cannot be won: it is
// not started, and the error names the file and why; an empty objects file is as unreadable as a
// damaged one.
TEST_F(LevelDamageTest, ALevelThatCannotBeWonOrPlayedIsNotStarted) {
    struct Case {
        const char* what;
        std::string instances;
        std::string error;
    };
    Parts noObjective, nan, infinite, tooFar;
    noObjective.objective = false;
    nan.playerX = "nan";
    infinite.playerX = "inf";
    tooFar.playerX = "1e39";
    const std::string noPlace = ": the player \"Fenwick_Player\" has no place (its Position.x does not read); "
                                "the level cannot be played";
    const Case cases[] = {
        {"no objective", Instances(noObjective), ": the level has objective actions but no objective; it cannot be won"},
        {"a place that is no number", Instances(nan), noPlace},
        {"an infinite place", Instances(infinite), noPlace},
        {"a place out of range", Instances(tooFar), noPlace},
        {"an empty objects file", "", "\" is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = Load(c.instances);
        EXPECT_FALSE(outcome.result.loaded);
        EXPECT_NE(outcome.result.error.find(m_File + c.error), std::string::npos) << outcome.result.error;
        EXPECT_EQ(GameSession::GetCurrent(), nullptr);
    }
}

}  // namespace
