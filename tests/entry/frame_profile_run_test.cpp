// The level loop's frame profile, as the fight's benchmark reads it: a headless run of
// Cinderholt from its briefing into a few seconds of play writes one line per frame of play with
// the parts of the frame, each within the frame; with the entities asleep the AI's part is gone
// (but for the frames in which the level's own scripts wake one), the player's is not.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/entry/InputScript.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace {

struct ProfileRow {
    std::string level;
    unsigned script = 0;
    double frame = 0, ai = 0, player = 0, weapons = 0, rendering = 0, audio = 0;
};

struct Profile {
    std::string header;
    std::vector<ProfileRow> rows;
};

Profile ReadProfile(const std::string& path) {
    Profile profile;
    std::ifstream in(path);
    std::getline(in, profile.header);
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        ProfileRow r;
        words >> r.level >> r.script >> r.frame >> r.ai >> r.player >> r.weapons >> r.rendering >> r.audio;
        if (words) profile.rows.push_back(r);
    }
    return profile;
}

// The briefing left, then two seconds of a walk with the carbine firing.
std::string PlayScript() {
    return "0 wait level Level_Cinderholt\n100 wait screen 3\n300 keyboard 28 press\n350 keyboard 28 release\n"
           "400 wait playing\n500 keyboard 17 press\n500 mouse 0 press\n2500 mouse 0 release\n"
           "2500 keyboard 17 release\n";
}

}  // namespace

TEST(FrameProfileRunTest, FramesOfPlayAreProfiledByPartAndAsleepEntitiesCostTheAiNothing) {
    SampleDataCopy data("frameprofile", SampleDataCopy::From::kCompiled);
    const struct {
        const char* what;
        bool asleep;
    } cases[] = {{"awake", false}, {"asleep", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder home("frameprofilehome");
        const std::string file = home.Path() + "/frames.txt";
        const GameRun run = RunScriptedGame(data.Path(), home.Path(), PlayScript(), {"-l", "Level_Cinderholt"},
                                            {{"TOLVENAR_FRAME_PROFILE", file},
                                             {"TOLVENAR_ENTITIES_ASLEEP", c.asleep ? "1" : "0"}});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const Profile profile = ReadProfile(file);
        EXPECT_EQ(profile.header, "level script_ms frame_ms ai_ms player_ms weapons_ms rendering_ms audio_ms");
        // Some two seconds of play at 60 frames a second; the briefing's frames are not play.
        ASSERT_GT(profile.rows.size(), 100u) << run.output;
        EXPECT_LT(profile.rows.size(), 400u) << run.output;
        int withAi = 0;
        for (const ProfileRow& r : profile.rows) {
            ASSERT_EQ(r.level, "Level_Cinderholt");
            for (double part : {r.ai, r.player, r.weapons, r.rendering, r.audio}) ASSERT_GE(part, 0.0);
            // The parts are inside the frame (the figures are rounded to 0.1 microseconds).
            EXPECT_LE(r.ai + r.player + r.weapons + r.rendering + r.audio, r.frame + 0.001);
            EXPECT_GT(r.player, 0.0) << "the player is processed every frame";
            EXPECT_GT(r.rendering, 0.0);
            withAi += r.ai > 0.0;
        }
        if (c.asleep)
            EXPECT_LT(withAi, 10) << "only frames in which the level woke an entity";
        else
            EXPECT_EQ(withAi, int(profile.rows.size())) << "the squad thinks every frame";
    }
}

// A profile that cannot be written is said, and the run plays on unprofiled.
TEST(FrameProfileRunTest, AProfileThatCannotBeWrittenIsSaidAndTheRunPlaysOn) {
    SampleDataCopy data("frameprofile", SampleDataCopy::From::kCompiled);
    TempFolder home("frameprofilehome");
    const std::string file = home.Path() + "/no such folder/frames.txt";
    const GameRun run = RunScriptedGame(data.Path(), home.Path(), PlayScript(), {"-l", "Level_Cinderholt"},
                                        {{"TOLVENAR_FRAME_PROFILE", file}});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Frame profile: " + file + " cannot be written"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Input script: playing at"), std::string::npos) << run.output;
}
