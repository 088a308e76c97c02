// The lit world as each frame pipeline draws it on EGL: Cinderholt's square (from the overlook
// the level's opening hands the view to) and the command ship's deck, each pictured by F12 at the
// same moment of play with "ShaderQuality" 3, 2 and 1 and "Glow" 1, and at 3 with "Glow" 0.
// Every picture is lit within the picture's range (hardly a pixel clipped in any channel), the
// three pipelines draw the same light (their mean brightness within a factor of 1.5), and the
// glow adds light only round what glows: with "Glow" 0 the frame differs from the glowing one
// in a small share of its pixels.
#include "tests/playthrough/Playthrough.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/PngPicture.h"

namespace {

using namespace playthrough;

struct Figures {
    double clipped = 0;  // share of pixels with a channel at 255
    double mean = 0;     // mean of the three channels, 0 to 255
};

Figures Measure(const testsupport::Picture& picture) {
    Figures f;
    const uint64_t pixels = uint64_t{picture.width} * picture.height;
    uint64_t clipped = 0;
    double sum = 0;
    for (uint64_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &picture.rgb[i * 3];
        clipped += p[0] == 255 || p[1] == 255 || p[2] == 255;
        sum += double(p[0]) + p[1] + p[2];
    }
    f.clipped = pixels ? double(clipped) / double(pixels) : 0;
    f.mean = pixels ? sum / (3.0 * double(pixels)) : 0;
    return f;
}

// The share of pixels whose channels differ by more than `step` between two pictures of a size.
double DifferingShare(const testsupport::Picture& a, const testsupport::Picture& b, int step) {
    const uint64_t pixels = uint64_t{a.width} * a.height;
    uint64_t differ = 0;
    for (uint64_t i = 0; i < pixels; ++i)
        for (int c = 0; c < 3; ++c)
            if (std::abs(int(a.rgb[i * 3 + c]) - int(b.rgb[i * 3 + c])) > step) {
                ++differ;
                break;
            }
    return pixels ? double(differ) / double(pixels) : 0;
}

struct Shot {
    std::string level;
    int quality = 3, glow = 1;
    std::string Name() const {
        return level + " at ShaderQuality " + std::to_string(quality) + ", Glow " + std::to_string(glow);
    }
};

struct Taken {
    GameRun game;
    testsupport::Picture picture;
    bool read = false;
};

// The level started from its briefing, left with Return, pictured a second and a half into play.
Taken Take(const Shot& shot, int index) {
    PlayRun run("playlit" + std::to_string(index));
    std::filesystem::create_directories(run.UserFolder("Settings"));
    std::ofstream(run.UserFolder("Settings/global.settings"))
        << "class_Settings:\n{\n\t__GUID: { \"GlobalSettings\" }\n\tGraphics:\n\t{\n"
        << "\t\tShaderQuality: { \"" << shot.quality << "\" }\n"
        << "\t\tScreenXRes: { \"640\" }\n\t\tScreenYRes: { \"480\" }\n\t}\n"
        << "\tOther:\n\t{\n\t\tGlow: { \"" << shot.glow << "\" }\n\t}\n}\n";
    Script script;
    script.Wait("level " + shot.level).WaitScreen(kBriefing).Key(kReturn).Wait("playing").Pause(1500).Key(kScreenshot).Pause(300);
    Taken taken;
    taken.game = run.Play(script, {{"TOLVENAR_GFX", "egl"}}, {"-l", shot.level});
    const std::vector<std::string> files = run.Files("Screenshots");
    if (files.size() == 1) taken.read = testsupport::ReadPng(run.UserFolder("Screenshots/" + files[0]), taken.picture);
    return taken;
}

TEST(LitPicturesTest, TheSquareAndTheDeckAreLitAlikeByEveryPipelineAndGlowOnlyWhereTheyGlow) {
    const std::vector<Shot> shots = {
            {"Level_Cinderholt", 3, 1}, {"Level_Cinderholt", 2, 1}, {"Level_Cinderholt", 1, 1},
            {"Level_Cinderholt", 3, 0}, {"Level_CommandShip", 3, 1}, {"Level_CommandShip", 2, 1},
            {"Level_CommandShip", 1, 1}, {"Level_CommandShip", 3, 0},
    };
    // Four runs at a time.
    std::vector<Taken> taken(shots.size());
    for (size_t first = 0; first < shots.size(); first += 4) {
        std::vector<std::future<Taken>> runs;
        for (size_t i = first; i < std::min(first + 4, shots.size()); ++i)
            runs.push_back(std::async(std::launch::async, Take, shots[i], int(i)));
        for (size_t i = 0; i < runs.size(); ++i) taken[first + i] = runs[i].get();
    }
    if (taken[0].game.output.find("Graphics: ") != std::string::npos && !InCi())
        GTEST_SKIP() << "no OpenGL on EGL here: " << taken[0].game.output;

    std::vector<Figures> figures(shots.size());
    for (size_t i = 0; i < shots.size(); ++i) {
        SCOPED_TRACE(shots[i].Name());
        ASSERT_EQ(taken[i].game.exitCode, 0) << taken[i].game.output;
        ASSERT_TRUE(taken[i].read) << taken[i].game.output;
        figures[i] = Measure(taken[i].picture);
        std::printf("%s: %.2f %% of the pixels clipped, mean brightness %.1f\n", shots[i].Name().c_str(),
                    100.0 * figures[i].clipped, figures[i].mean);
        EXPECT_LT(figures[i].clipped, 0.02);
        // Not the black of the cleared frame.
        EXPECT_GT(figures[i].mean, 4.0);
    }
    for (size_t level : {size_t(0), size_t(4)}) {
        SCOPED_TRACE(shots[level].level);
        const double brightest = std::max({figures[level].mean, figures[level + 1].mean, figures[level + 2].mean});
        const double darkest = std::min({figures[level].mean, figures[level + 1].mean, figures[level + 2].mean});
        EXPECT_LT(brightest, 1.5 * darkest) << "the three pipelines' mean brightness";
        const testsupport::Picture& glowing = taken[level].picture;
        const testsupport::Picture& plain = taken[level + 3].picture;
        ASSERT_EQ(glowing.width, plain.width);
        ASSERT_EQ(glowing.height, plain.height);
        const double differ = DifferingShare(glowing, plain, 8);
        std::printf("%s: %.2f %% of the pixels differ with the glow\n", shots[level].level.c_str(), 100.0 * differ);
        // The square's lantern glows in the middle of the view; the deck holds nothing that glows.
        EXPECT_LT(differ, level == 0 ? 0.3 : 0.01) << "the glow's share of the picture";
    }
}

}  // namespace
