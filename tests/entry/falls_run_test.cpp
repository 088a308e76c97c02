// Falls in the running program: a copy of the sample level whose player starts on foot in the
// air, over the square or past the western edge of the ground, and the save taken as the program
// leaves. A drop shorter than the least hurting height leaves him whole; one between the two
// heights costs the shield (which then charges again) and part of his health; one far past the greater kills him; and one
// off the edge of the ground ends at the kill plane, below the deepest zone's floor.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "tests/entry/SavedLevelRun.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace {

struct Landing {
    std::string movementMode;
    double health = -1.0, shield = -1.0, height = 1e9;
};

// The player as the save taken at the end of a run holds him, the player starting at (x, y, z).
Landing FallFrom(const std::string& tag, const std::string& x, const std::string& y, const std::string& z,
                 std::string& output) {
    SampleDataCopy data(tag, SampleDataCopy::From::kCompiled);
    TempFolder homeFolder(tag + "home");
    data.SilenceWardensChatter();
    StartPlayerOnFootAt(data, x, y, z);
    const SavedLevelRun played = PlayLevelAndSave(data, homeFolder.Path(), LeaveBriefingThenEndAt(7000));
    output = played.run.output;
    Landing landing;
    if (played.run.exitCode != 0) return landing;
    const std::string& state = played.state;
    const size_t at = state.find("__GUID: { \"AIPlayer_0001\" }");
    if (at == std::string::npos) return landing;
    const std::string player = state.substr(at, state.find("\n}\n", at) - at);
    std::smatch found;
    if (std::regex_search(player, found, std::regex("MovementMode: \\{ \"([A-Z_]+)\" \\}")))
        landing.movementMode = found[1];
    if (std::regex_search(player, found, std::regex("\n\t+Health: \\{ \"([-0-9.e]+)\" \\}")))
        landing.health = std::stod(found[1]);
    if (std::regex_search(player, found, std::regex("m_ShieldVal: \\{ \"([-0-9.e]+)\" \\}")))
        landing.shield = std::stod(found[1]);
    if (std::regex_search(player, found, std::regex("Position:\\s*\\{\\s*x: \\{ \"[^\"]*\" \\}\\s*y: \\{ \"([-0-9.e]+)\" \\}")))
        landing.height = std::stod(found[1]);
    return landing;
}

}  // namespace

TEST(FallsRunTest, APlayerFallingIsHurtByTheHeightOfTheFallAndDiesAtTheKillPlane) {
    const struct Case {
        const char* name;
        const char* x;
        const char* y;
        const char* z;
        bool dies;
        bool hurt;
    } cases[] = {
        // 4 above the square: under the least hurting height (5).
        {"fall4", "16", "4", "30", false, false},
        // 6: a fifth of the way from the least hurting height to the greater (10), which the
        // health's factors make three fifths of the health.
        {"fall6", "16", "6", "30", false, true},
        // 25: two and a half times the greater height.
        {"fall25", "16", "25", "30", true, true},
        // Off the ground's western edge (it ends at x = -60): no ground below, the kill plane.
        {"offedge", "-66", "0.3", "30", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        const Landing landing = FallFrom(c.name, c.x, c.y, c.z, output);
        ASSERT_FALSE(landing.movementMode.empty()) << output;
        std::printf("[ fall    ] %s: %s, health %.3f, shield %.3f, feet at %.2f\n", c.name,
                    landing.movementMode.c_str(), landing.health, landing.shield, landing.height);
        EXPECT_EQ(landing.movementMode == "AIMODE_DEAD" || landing.movementMode == "AIMODE_DYING", c.dies)
            << landing.movementMode;
        if (c.dies) {
            EXPECT_LE(landing.health, 0.0);
            // Not a fall for ever: the body lies on the ground or at the kill plane.
            EXPECT_GT(landing.height, -61.0);
        } else if (c.hurt) {
            EXPECT_NEAR(landing.health, 0.4, 0.1);
        } else {
            EXPECT_GE(landing.health, 0.999);
        }
    }
}
