// The levels' placed particles as EGL pictures show them: each level started from its briefing
// and pictured by F12 once its opening has handed the view to the player. The screenshot's line
// gives the camera the picture was drawn through, so each placed system's box is projected into
// the picture here, and what the system draws is looked for inside that rectangle, against the
// same rectangle of a picture taken the same way of a copy of the level without the systems.
#include "tests/playthrough/Playthrough.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/math/Math.h"
#include "tests/support/PngPicture.h"

namespace {

using namespace playthrough;

// A placed object's point group in a level file: the group's x, y and z after the object's
// __GUID (NaN for one not found).
Vec3 LevelPoint(const std::string& text, const std::string& name, const std::string& group) {
    const size_t guid = text.find("__GUID: { \"" + name + "\" }");
    const size_t at = guid == std::string::npos ? guid : text.find(group + ":", guid);
    auto value = [&](const char* axis) {
        const size_t v = at == std::string::npos ? at : text.find(std::string(axis) + ": { \"", at);
        return v == std::string::npos ? std::nanf("") : std::stof(text.substr(v + 6));
    };
    return {value("x"), value("y"), value("z")};
}

// The pictures a run took, each with the view-projection its screenshot line gives.
struct ParticlePicturesShot {
    std::string file;
    Matrix44 viewProjection;
};

std::vector<ParticlePicturesShot> Shots(const std::string& output) {
    std::vector<ParticlePicturesShot> shots;
    const std::string kLine = "Screenshot: ", kTime = " (game time ", kCamera = "view-projection";
    for (size_t at = 0; (at = output.find(kLine, at)) != std::string::npos; ++at) {
        const size_t time = output.find(kTime, at), camera = output.find(kCamera, at);
        if (time == std::string::npos || camera == std::string::npos) continue;
        ParticlePicturesShot shot;
        shot.file = output.substr(at + kLine.size(), time - at - kLine.size());
        std::istringstream in(output.substr(camera + kCamera.size(), 400));
        for (auto& row : shot.viewProjection.m)
            for (float& value : row) in >> value;
        if (in) shots.push_back(shot);
    }
    return shots;
}

// A rectangle of picture pixels.
struct Rect {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};

// The picture's rectangle round a world box: its eight corners projected (all in front of the eye).
Rect Project(const ParticlePicturesShot& shot, const testsupport::Picture& picture, const Vec3& low, const Vec3& high) {
    Rect r;
    for (int c = 0; c < 8; ++c) {
        const Vec3 corner{c & 1 ? high.x : low.x, c & 2 ? high.y : low.y, c & 4 ? high.z : low.z};
        const Vec3 p = Vec3TransformCoord(corner, shot.viewProjection);
        const float x = (p.x + 1.0f) * 0.5f * float(picture.width), y = (1.0f - p.y) * 0.5f * float(picture.height);
        r = {std::min(r.x0, x), std::min(r.y0, y), std::max(r.x1, x), std::max(r.y1, y)};
    }
    return r;
}

// The share of a rectangle's pixels (clipped to the picture) that pass.
double Share(const testsupport::Picture& picture, const Rect& r, const std::function<bool(const uint8_t*)>& test) {
    long passed = 0, all = 0;
    const auto clamp = [](float v, uint32_t size) { return uint32_t(std::clamp(v, 0.0f, float(size))); };
    for (uint32_t y = clamp(r.y0, picture.height); y < clamp(r.y1, picture.height); ++y)
        for (uint32_t x = clamp(r.x0, picture.width); x < clamp(r.x1, picture.width); ++x, ++all)
            passed += test(picture.At(x, y));
    return all ? double(passed) / double(all) : 0.0;
}

// A file of the sample installation, read whole.
std::string Installed(const std::string& file) {
    std::ifstream in(SampleDataCopy::Source() + "/" + file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A copy of a level's instances without the named objects' blocks.
std::string Without(const std::string& text, const std::vector<std::string>& names) {
    std::string kept = text;
    for (const std::string& name : names) {
        const size_t guid = kept.find("__GUID: { \"" + name + "\" }");
        const size_t start = guid == std::string::npos ? guid : kept.rfind("\nclass_", guid);
        const size_t end = start == std::string::npos ? start : kept.find("\n}\n", start);
        if (end != std::string::npos) kept.erase(start, end + 2 - start);
    }
    return kept;
}

// The pictures of a level started from its briefing; `play` holds the steps that take them. With
// `without`, the level's copy lacks those placed objects. (The settings hide the gun only once the
// player is revived: at the level's start it is drawn.)
struct Pictured {
    GameRun game;
    std::vector<ParticlePicturesShot> shots;
    std::vector<testsupport::Picture> pictures;
};

Pictured Pictures(const std::string& name, const std::string& level, const std::function<void(Script&)>& play,
                  const std::vector<std::string>& without = {}) {
    PlayRun run(name);
    if (!without.empty()) {
        const std::string file = "OV/" + level + "/Scripts/" + level + ".instances";
        const std::string kept = Without(run.Data().Read(file), without);
        std::ofstream(run.Data().Path() + "/" + file, std::ios::binary | std::ios::trunc) << kept;
    }
    std::filesystem::create_directories(run.UserFolder("Settings"));
    std::ofstream(run.UserFolder("Settings/global.settings"))
        << "class_Settings:\n{\n\t__GUID: { \"GlobalSettings\" }\n"
        << "\tOther:\n\t{\n\t\tGunVisibility: { \"0\" }\n\t}\n}\n";
    Script script;
    script.Wait("level " + level).WaitScreen(kBriefing).Key(kReturn).Wait("playing");
    play(script);
    Pictured pictured;
    pictured.game = run.Play(script, {{"TOLVENAR_GFX", "egl"}}, {"-l", level});
    pictured.shots = Shots(pictured.game.output);
    // PLAYTHROUGH_PICTURES names a folder to keep the pictures in, for a person to look at.
    const char* keep = std::getenv("PLAYTHROUGH_PICTURES");
    for (size_t i = 0; i < pictured.shots.size(); ++i) {
        testsupport::Picture picture;
        if (!testsupport::ReadPng(pictured.shots[i].file, picture)) break;
        pictured.pictures.push_back(std::move(picture));
        if (keep)
            std::filesystem::copy_file(pictured.shots[i].file, std::string(keep) + "/" + name + std::to_string(i) + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
    }
    return pictured;
}

// The ash's and the motes' pale grey, and the sparks' orange.
bool Pale(const uint8_t* p) {
    return std::min({p[0], p[1], p[2]}) > 110;
}
bool SparkOrange(const uint8_t* p) {
    return p[0] > 200 && p[1] > 90 && p[0] > p[2] + 60;
}

// One placed system's box in a picture: the share of its projected rectangle that shows its
// colour, with the system and without it.
struct Seen {
    Rect rect;
    double with = 0, without = 0;
};

Seen Look(const Pictured& with, const Pictured& without, size_t shot, const Vec3& low, const Vec3& high,
          bool (*colour)(const uint8_t*)) {
    // Between the HUD's top panels and its radar (in the interface's 768 rows), where the HUD
    // draws little over the scene but the crosshair and the objective's marker.
    const auto scene = [](Rect r, const testsupport::Picture& picture) {
        r.y0 = std::max(r.y0, 200.0f / 768.0f * float(picture.height));
        r.y1 = std::min(r.y1, 580.0f / 768.0f * float(picture.height));
        return r;
    };
    Seen seen;
    seen.rect = scene(Project(with.shots[shot], with.pictures[shot], low, high), with.pictures[shot]);
    seen.with = Share(with.pictures[shot], seen.rect, colour);
    seen.without = Share(without.pictures[shot],
                         scene(Project(without.shots[shot], without.pictures[shot], low, high), without.pictures[shot]),
                         colour);
    std::printf("%.0f..%.0f x %.0f..%.0f: %.2f %% with, %.2f %% without\n", seen.rect.x0, seen.rect.x1, seen.rect.y0,
                seen.rect.y1, 100.0 * seen.with, 100.0 * seen.without);
    return seen;
}

// Cinderholt's square once its opening is over: turned a little right and up towards the
// farrier's hearth, where the ash lifts and the sparks fly (pictured while they do), then left
// towards the smithy's bellows vents. Each system is looked for inside its projected box, against
// a copy of the level without the square's particles pictured the same way.
TEST(ParticlePicturesTest, OnEglTheSquaresAshAndSparksAreDrawnInsideTheirProjectedBoxes) {
    const std::vector<std::string> kDecor = {"Cinderholt_SquareAsh", "Cinderholt_ForgeEmbers", "Cinderholt_ForgeSparks",
                                             "Cinderholt_BellowsSparks_East", "Cinderholt_BellowsSparks_West"};
    const auto play = [](bool sparks) {
        return [sparks](Script& script) {
            script.Wait("objective Cinderholt_Objective_Muster main").Wait("hud");
            // Tilted up no more than this: a steeper view brings the ash's box down onto the
            // carbine in hand, which the copy without the particles lights as pale as the ash.
            script.Line(TurnBy(5)).Line(TiltBy(-21)).Pause(300);
            if (sparks) script.Wait("sparks Cinderholt_ForgeSparks 8");
            script.Key(kScreenshot).Pause(300);
            script.Line(TurnBy(-50)).Pause(300).Key(kScreenshot).Pause(300);
        };
    };
    auto bare = std::async(std::launch::async, Pictures, "playsquarebare", "Level_Cinderholt", play(false), kDecor);
    const Pictured square = Pictures("playsquare", "Level_Cinderholt", play(true));
    const Pictured without = bare.get();
    if (square.game.output.find("Graphics: ") != std::string::npos && !InCi())
        GTEST_SKIP() << "no OpenGL on EGL here: " << square.game.output;
    for (const Pictured* run : {&square, &without}) {
        ASSERT_EQ(run->game.exitCode, 0) << run->game.output;
        ASSERT_EQ(run->pictures.size(), 2u) << run->game.output;
    }
    const std::string instances = Installed("OV/Level_Cinderholt/Scripts/Level_Cinderholt.instances");
    {
        // The square is level, so the ash lifts from the one place its box's first probe found,
        // the box's near corner, and drifts from there.
        SCOPED_TRACE("the ash over the square");
        const Seen ash = Look(square, without, 0, LevelPoint(instances, "Cinderholt_SquareAsh", "Min"),
                              LevelPoint(instances, "Cinderholt_SquareAsh", "Max"), Pale);
        EXPECT_GT(ash.with, 0.005);
        EXPECT_GT(ash.with, 5.0 * ash.without);
    }
    {
        // The sparks' reach: thrown a metre or so out of the hearth and up.
        SCOPED_TRACE("the forge's sparks");
        const Seen forge = Look(square, without, 0, LevelPoint(instances, "Cinderholt_ForgeSparks", "Min") - Vec3{1, 0, 1},
                                LevelPoint(instances, "Cinderholt_ForgeSparks", "Max") + Vec3{1, 1.5f, 1}, SparkOrange);
        EXPECT_GT(forge.with, 0.001);
        EXPECT_GT(forge.with, 5.0 * forge.without);
    }
    {
        // The west vent's (the east one stands at the middle of the view, behind the
        // crosshair); they rise three quarters of a metre.
        SCOPED_TRACE("the bellows' sparks");
        const Vec3 at = LevelPoint(instances, "Cinderholt_BellowsSparks_West", "Position");
        const Seen vent = Look(square, without, 1, at - Vec3{0.6f, 0.5f, 0.6f}, at + Vec3{0.6f, 1.0f, 0.6f}, SparkOrange);
        // The smithy's flame-lit crates stand behind the west vent in this view and are as
        // orange in the copy without the sparks: what the sparks add is what is looked for.
        EXPECT_GT(vent.with - vent.without, 0.005);
        EXPECT_GT(vent.with, 1.5 * vent.without);
    }
}

// The command ship's deck as its first objective begins: the motes hang in the passage ahead, in
// the box they are scattered in, and a copy of the deck without them shows none of their grey.
TEST(ParticlePicturesTest, OnEglTheDecksMotesAreDrawnInsideTheirProjectedBox) {
    const auto play = [](Script& script) {
        script.Wait("objective CommandShip_Objective_DropPod main").Wait("hud").Key(kScreenshot).Pause(300);
    };
    auto bare = std::async(std::launch::async, Pictures, "playdeckbare", "Level_CommandShip", play,
                           std::vector<std::string>{"CommandShip_DeckMotes"});
    const Pictured deck = Pictures("playdeck", "Level_CommandShip", play);
    const Pictured without = bare.get();
    if (deck.game.output.find("Graphics: ") != std::string::npos && !InCi())
        GTEST_SKIP() << "no OpenGL on EGL here: " << deck.game.output;
    for (const Pictured* run : {&deck, &without}) {
        ASSERT_EQ(run->game.exitCode, 0) << run->game.output;
        ASSERT_EQ(run->pictures.size(), 1u) << run->game.output;
    }
    const std::string instances = Installed("OV/Level_CommandShip/Scripts/Level_CommandShip.instances");
    const Vec3 size = LevelPoint(instances, "CommandShip_DeckMotes", "Size");
    // The motes are scattered round the deck's origin, where the player stands: the box's part
    // ahead of the eye, a stride on.
    const Seen motes = Look(deck, without, 0, Vec3{1.0f, -size.y, -size.z}, size, Pale);
    EXPECT_GT(motes.with, 0.02);
    EXPECT_GT(motes.with, 5.0 * motes.without);
}

}  // namespace
