// The campaign played through the game executable, headless on the recording device (and again
// on EGL for its pictures), from an empty documents folder: the start screen, a new profile
// whose typed name holds characters a file name cannot, the main menu, a new campaign, its first
// level (the command ship) walked to its drop pod, the mission's end and score, the next level
// (Cinderholt) played through: the muster, the brood in the square fought with the carbine, the
// shaft's mouth (its key, its winch, the gate's lever), the run to the dropship, the mission's end
// and the campaign's score, and out of the game from the main menu. Every step waits for the
// screen or the state it needs, so the run is the same on a busy machine as on an idle one (the
// frames' clock and the fixed random seed do the rest).
#include "tests/playthrough/Playthrough.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/HeardSound.h"
#include "tests/entry/ScreenshotBitmap.h"
#include "tests/support/HeardStarts.h"
#include "tests/support/MixSearch.h"
#include "tests/support/PngPicture.h"
#include "tests/support/WavSamples.h"

using namespace playthrough;

namespace {

using testsupport::Heard;

std::string SoundFile(const std::string& path) { return std::string(ENGINE_SOURCE_DIR) + "/data/OV/" + path; }

// A WAV sound of the installation as the mix reads it: mono at the mix's rate.
std::vector<double> HeardWav(const std::string& path) {
    const std::vector<int16_t> samples = testsupport::WavSamples(SoundFile(path));
    return std::vector<double>(samples.begin(), samples.end());
}

// The script's clock when the wait for `condition` was met, looked for in the output from the
// first `after` on: seconds (-1000 when never).
double WaitTimeAfter(const std::string& output, const std::string& after, const std::string& condition) {
    const size_t from = output.find(after);
    return from == std::string::npos ? -1000.0 : WaitTime(output.substr(from), condition);
}

// The rounds the player's weapons had fired, this run, when the wait for `condition` was met (-1
// when it never was).
int RoundsFiredAt(const std::string& output, const std::string& condition) {
    std::smatch said;
    if (!std::regex_search(output, said,
                           std::regex("Input script: " + condition + " at [0-9]+ ms \\(([0-9]+) rounds fired")))
        return -1;
    return std::stoi(said[1]);
}

// The sound's starts in the capture between two times of the script's clock (seconds; the
// capture's lead over the clock, which changes from level to level by a few tenths of a second,
// is covered by a second either side).
std::vector<Heard> HeardBetween(const std::vector<int16_t>& mix, const std::vector<double>& sound, double from,
                                double to, double least) {
    // (Starts a hundredth of a second apart are told apart: the same sound from two sources.)
    return testsupport::HeardAt(mix, sound, testsupport::MixFrame(from - 1.0), testsupport::MixFrame(to + 1.0),
                                least, size_t(testsupport::kMixRate / 100));
}

// The times (seconds of the script's clock) the game says the player's shots were fired, as the
// wait "fired" lists them (each so many milliseconds before the wait was met); none when the run
// never asked.
std::vector<double> ShotsFired(const std::string& output) {
    std::smatch said;
    std::vector<double> shots;
    if (!std::regex_search(output, said, std::regex("fired at ([0-9]+) ms \\(shots fired:([0-9 ]*) ms ago\\)")))
        return shots;
    const double asked = std::stod(said[1]) / 1000.0;
    std::istringstream ago(said[2]);
    for (double ms = 0; ago >> ms;) shots.push_back(asked - ms / 1000.0);
    return shots;
}

// What Cinderholt's capture holds, placed by the waits' times: the carbine's shots in the brood's
// fight, the bugs' bolts bursting, and the level's speech lines in their order, each found by
// its own samples among the level's other sounds and checked for when and how loud it was.
void ExpectCinderholtHeard(const std::string& output, const std::vector<int16_t>& mix) {
    const std::string level = "Input script: level Level_Cinderholt at";
    const auto at = [&](const std::string& condition) { return WaitTimeAfter(output, level, condition); };
    const double play = at("playing"), mustered = at("objective Cinderholt_Objective_Muster success"),
                 brood = at("objective Cinderholt_Objective_Brood main"), fifth = at("hits 5"),
                 killed = at("kills BabyPlasma 1"), fired = at("shots 0"),
                 shaft = at("objective Cinderholt_Objective_ShaftMouth main"),
                 shaftWon = at("objective Cinderholt_Objective_ShaftMouth success"),
                 dropship = at("objective Cinderholt_Objective_Dropship main"),
                 dropshipWon = at("objective Cinderholt_Objective_Dropship success"), end = at("screen 29");
    ASSERT_GT(play, 0.0) << output;
    ASSERT_TRUE(brood > play && fifth > brood && killed > fifth && fired > killed && shaft > fired &&
                shaftWon > shaft && dropship > shaftWon && dropshipWon > dropship && end > dropshipWon)
        << output;

    // The carbine (the player's start weapon, in hand from the drop) held from the foot of the
    // crate until the first bug dies. The game's own record says when each of its shots was fired
    // (asked once the hold is over): as many in the hold as the rounds the game counted, the first
    // after the objective began, the fifth (the fifth hit) in the frame the wait for it was met,
    // the last before the kill; 5 or 6 frames of the 60 a second apart (the carbine's rate, met at
    // whole frames), but for the reload's pause (well over a second) each time its 150-round
    // magazine is spent. The command ship's shot is the run's first round.
    constexpr size_t kMagazine = 150;
    const int before = RoundsFiredAt(output, "hits 5"), rounds = RoundsFiredAt(output, "shots 0");
    ASSERT_GT(before, 1) << output;
    ASSERT_GT(rounds, before) << output;
    std::vector<double> fight;
    for (const double t : ShotsFired(output))
        if (t > brood && t < killed + 0.2) fight.push_back(t);
    ASSERT_EQ(int(fight.size()), rounds - 1) << output;
    std::printf("[ carbine  ] %zu shots fired from %.3f s to %.3f s; the fifth hit at %.3f s\n", fight.size(),
                fight.front(), fight.back(), fifth);
    // (The record's times and the waits' are whole milliseconds: two roundings.)
    constexpr double kRounding = 0.002;
    EXPECT_NEAR(fight[size_t(before - 2)], fifth, 1.0 / 60.0 + kRounding) << "the fifth round";
    for (size_t i = 1; i < fight.size(); ++i) {
        const double gap = fight[i] - fight[i - 1];
        if (i % kMagazine == 0)
            EXPECT_GT(gap, 1.0) << "no reload after the magazine's " << i << " rounds";
        else
            EXPECT_TRUE(std::abs(gap - 5.0 / 60.0) < kRounding || std::abs(gap - 6.0 / 60.0) < kRounding)
                << "the shot at " << fight[i] << " s comes " << gap << " s after the one before";
    }

    // Each of those shots is heard in the capture at its own frame: the carbine's report starting
    // there, on both sides (the player's own gun). The wardens fire carbines too, with the same
    // report, so the capture alone cannot tell their rounds from his: the game's frames do. The
    // capture runs ahead of the clock by the same lead for every shot of the level (within the
    // tolerance the fifth round had before: 0.06 s), and each shot is looked for at it, to within
    // the roundings. A warden firing in the very same frame adds
    // his report to one side of the player's (the balance then says nothing); a report the game
    // did not fire is never counted.
    const std::vector<double> report = HeardWav("Globals/Sounds/FX/Weapons/carbine_shot_primary.wav");
    const size_t from = testsupport::MixFrame(fight.front() - 0.1);
    const std::vector<Heard> each =
        testsupport::MatchEach(mix, report, from, testsupport::MixFrame(fight.back() + 0.1));
    ASSERT_FALSE(each.empty()) << output;
    const auto bestNear = [&](double at, double within) {
        const Heard* best = nullptr;
        for (size_t f = testsupport::MixFrame(at - within); f <= testsupport::MixFrame(at + within); ++f)
            if (f >= from && f - from < each.size() && (!best || each[f - from].match > best->match))
                best = &each[f - from];
        return best;
    };
    // The lead: of the leads within that tolerance, a millisecond apart, the one at which the
    // most shots are matched (the best summed match among equals). A warden's report matches at
    // a lead of its own for one shot, the player's at the one lead for all of them.
    double lead = 0.0;
    size_t most = 0;
    double bestSum = -1.0;
    for (int ms = -60; ms <= 60; ++ms) {
        size_t matched = 0;
        double sum = 0.0;
        for (const double t : fight)
            if (const Heard* best = bestNear(t + ms / 1000.0, kRounding); best && best->match >= 0.15) {
                ++matched;
                sum += best->match;
            }
        if (matched > most || (matched == most && sum > bestSum)) {
            most = matched;
            bestSum = sum;
            lead = ms / 1000.0;
        }
    }
    int drowned = 0, shared = 0;
    for (const double t : fight) {
        const Heard* best = bestNear(t + lead, kRounding);
        double left = 0.0, right = 0.0, power = 0.0;
        for (size_t i = 0; best && i < report.size(); ++i) {
            left += mix[2 * (best->frame + i)] * report[i];
            right += mix[2 * (best->frame + i) + 1] * report[i];
            power += report[i] * report[i];
        }
        if (best) left /= power, right /= power;
        if (!best || best->match < 0.15 || std::min(left, right) < 0.1) {
            std::printf("[ carbine  ] the shot at %.3f s drowned (match %.2f, left %.2f, right %.2f)\n", t,
                        best ? best->match : 0.0, left, right);
            ++drowned;
        } else if (std::abs(left - right) >= 0.4 * std::max(left, right)) {
            ++shared;
        }
    }
    std::printf("[ carbine  ] heard %+.4f s off the clock: %d of %zu heard, %d drowned, %d with a warden's on "
                "one side\n",
                lead, int(fight.size()) - drowned, fight.size(), drowned, shared);
    // A round is drowned when a louder report starts a hair after it (a warden's); the wardens
    // fire at their own pace however long the hold is: one drowned round allowed for every ten
    // fired or part of ten.
    EXPECT_LE(drowned, (rounds - 1 + 9) / 10);

    // The bugs: at the shaft's mouth their plasma bolts burst close by the player. The level's own
    // record says when each burst within twenty metres of the player (the burst's sound is at
    // full volume to fifteen, at three quarters at twenty); each of those is heard in the capture
    // then, as loud as a bolt that near is. A burst among the lane's end's other sounds matches
    // its sound less well than one heard in the clear, so the search for it is pinned to the time
    // the game gives. Bolts heard in the clear over the whole stretch are listed.
    const std::vector<double> bolt = HeardWav("Globals/Sounds/FX/Bugs/baby_plasma_bolt_explode.wav");
    for (const Heard& heard : HeardBetween(mix, bolt, shaft, shaftWon, 0.5))
        std::printf("[ bugs     ] a bolt heard in the clear at %.3f s (match %.2f, gain %.2f)\n",
                    testsupport::MixSeconds(heard.frame), heard.match, heard.gain);
    std::smatch record;
    ASSERT_TRUE(std::regex_search(output, record,
                                  std::regex("bolts 20 at ([0-9]+) ms \\(bolts burst within 20 m:([^)]*)\\)")))
        << output;
    const double asked = std::stod(record[1]) / 1000.0;
    std::vector<double> near;
    {
        const std::string bursts = record[2];
        const std::regex burst(" ([0-9]+) ms ago at ([0-9.]+) m");
        for (std::sregex_iterator it(bursts.begin(), bursts.end(), burst), end; it != end; ++it)
            if (const double t = asked - std::stod((*it)[1]) / 1000.0; t > shaft && t < shaftWon) near.push_back(t);
    }
    EXPECT_FALSE(near.empty()) << "no bolt of the bugs bursts near the player at the shaft's mouth: " << record[0];
    for (const double t : near) {
        const std::vector<Heard> heard = HeardBetween(mix, bolt, t, t, 0.3);
        const auto loudest = std::max_element(heard.begin(), heard.end(),
                                              [](const Heard& a, const Heard& b) { return a.gain < b.gain; });
        std::printf("[ bugs     ] a bolt bursts near the player at %.3f s: heard %s (match %.2f, gain %.2f)\n", t,
                    loudest == heard.end() ? "nowhere" : "", loudest == heard.end() ? 0.0 : loudest->match,
                    loudest == heard.end() ? 0.0 : loudest->gain);
        ASSERT_NE(loudest, heard.end()) << "the burst at " << t << " s is not heard";
        EXPECT_GT(loudest->gain, 0.5) << "the burst at " << t << " s is heard as from afar";
    }

    // The speech, line by line in the order the level speaks them, each once in the stretch of
    // the level it belongs to, heard whole (its own samples at one gain, the others sounding
    // with it) and as speech is, at one level on both sides: the opening's briefing as play
    // begins and its objective a second and a half after the briefing's two seconds; the
    // narrator's remarks on the scarecrow and from the overlook; the sergeant's orders and his
    // watch once the muster is won; the relief pilot as the dropship comes; the outcome's words
    // at the mission's end.
    const struct Line {
        const char* file;
        double from, to;
    } lines[] = {
            {"Level_Cinderholt/Sounds/Speech/cinderholt_briefing.ogg", play, play + 1.0},
            {"Level_Cinderholt/Sounds/Speech/cinderholt_objective.ogg", play, mustered},
            {"Level_Cinderholt/Sounds/Speech/cinderholt_scarecrow.ogg", play, mustered},
            {"Level_Cinderholt/Sounds/Speech/cinderholt_overlook_remark.ogg", play, mustered},
            {"Level_Cinderholt/Sounds/Speech/cinderholt_sergeant.ogg", mustered, fifth},
            {"Level_Cinderholt/Sounds/Speech/cinderholt_sergeant_watch.ogg", mustered, killed},
            {"Level_Cinderholt/Sounds/Speech/relief_pilot_dropoff.wav", dropship, dropshipWon},
            {"Level_Cinderholt/Sounds/Speech/cinderholt_won.ogg", dropshipWon, end},
    };
    std::vector<double> spoken;
    for (const Line& line : lines) {
        const std::string file = line.file;
        const std::vector<double> sound =
            file.ends_with(".ogg") ? HeardOgg(SoundFile(file)) : HeardWav(file);
        ASSERT_GT(sound.size(), size_t(kMixRate / 2)) << file;
        const std::vector<Heard> heard = HeardBetween(mix, sound, line.from, line.to, 0.55);
        for (const Heard& h : heard)
            std::printf("[ speech   ] %s at %.3f s (match %.2f, gain %.2f)\n", line.file,
                        testsupport::MixSeconds(h.frame), h.match, h.gain);
        ASSERT_EQ(heard.size(), 1u) << file;
        EXPECT_GT(heard[0].gain, 0.5) << file;
        EXPECT_LT(heard[0].gain, 1.6) << file;
        EXPECT_NEAR(heard[0].left, heard[0].right, 0.05 * heard[0].gain) << file;
        spoken.push_back(testsupport::MixSeconds(heard[0].frame));
    }
    EXPECT_EQ(std::adjacent_find(spoken.begin(), spoken.end(), std::greater_equal<>()), spoken.end())
        << "the lines out of order";
    EXPECT_NEAR(spoken[1] - spoken[0], 2.0 + 1.5, 0.1) << "the objective after the briefing";
}

}  // namespace

TEST(PlaythroughTest, TheCampaignFromANewProfileThroughTheCommandShipAndCinderholtBackToTheMainMenu) {
    PlayRun run("playcampaign");
    const SharedReachReport shared("campaign");
    const GameRun game = run.Play(WholeCampaignScript(), {shared.Variable()});
    ASSERT_EQ(game.exitCode, 0) << game.output;
    // Each screen reached and each objective's phase, in order, between the levels' stages.
    std::vector<std::string> stages = CommandShipStages();
    stages.insert(stages.end(), {
        "Input script: screen 6 at",
        "Level Level_CommandShip: ",  // its frames
        "Level Level_Cinderholt: loaded",
        "Input script: level Level_Cinderholt at",
        "Input script: screen 3 at",
        "Input script: objective Cinderholt_Objective_Muster main at",
        "Input script: away AIPlayer_0001 16 30 1.2 at",
        "Input script: near AIPlayer_0001 22 28 1.5 at",
        "Input script: objective Cinderholt_Objective_Muster success at",
        "Input script: objective Cinderholt_Objective_Brood main at",
        "Input script: hits 5 at",
        "Input script: kills BabyPlasma 1 at",
        "Input script: fired at",
        "Input script: flames 1 at",
        "Input script: thrown at",
        "Input script: hurt at",
        "Input script: blown at",
        "Input script: objective Cinderholt_Objective_Brood success at",
        "Input script: objective Cinderholt_Objective_ShaftMouth main at",
        "Input script: ammo HandGrenade 2 at",
        "Input script: switch Cinderholt_GateLever on at",
        "Input script: objective Cinderholt_Objective_ShaftMouth success at",
        "Input script: objective Cinderholt_Objective_Dropship main at",
        "Input script: objective Cinderholt_Objective_Dropship success at",
        "Input script: kills BabyPlasma 0 at",
        "Input script: screen 29 at",
        "Input script: screen 6 at",
        "Level Level_Cinderholt: ",
        "Input script: level Level_UserInterface at",
        "Input script: screen 7 at",
        "Shut-down",
    });
    ExpectStagesInOrder(game.output, stages);
    // The fight: the rounds fired and those that struck, as the wait for the fifth hit said them.
    std::smatch rounds;
    ASSERT_TRUE(std::regex_search(game.output, rounds,
                                  std::regex("hits 5 at [0-9]+ ms \\(([0-9]+) rounds fired, ([0-9]+) hits\\)")))
        << game.output;
    EXPECT_GE(std::stoi(rounds[2]), 5);
    EXPECT_GT(std::stoi(rounds[1]), std::stoi(rounds[2]));
    // The grenade: one of the level's two thrown, the blows the bugs landed, and the grenade by the
    // well taken into the reserve the throw had left.
    std::smatch left, hurt, carried;
    ASSERT_TRUE(std::regex_search(game.output, left, std::regex("thrown at [0-9]+ ms \\(([0-9]+) hand grenades left\\)")))
        << game.output;
    EXPECT_EQ(std::stoi(left[1]), 1);
    ASSERT_TRUE(std::regex_search(game.output, hurt, std::regex("hurt at [0-9]+ ms \\(health ([0-9.]+), shield ([0-9.]+)\\)")))
        << game.output;
    EXPECT_LT(std::min(std::stod(hurt[1]), std::stod(hurt[2])), 1.0);
    ASSERT_TRUE(std::regex_search(game.output, carried, std::regex("ammo HandGrenade 2 at [0-9]+ ms \\(([0-9]+) carried\\)")))
        << game.output;
    EXPECT_GT(std::stoi(carried[1]), std::stoi(left[1]));
    // No line but the program's own stage lines: a failed load, a missing file, a script's or the
    // AI's complaint or a sanitiser's report is a line of its own.
    const std::regex stage("(Start-up|Start-up movies|Shut-down): .*|Level Level_[A-Za-z0-9_]+: (loaded|level scripts|global scripts|[0-9]+ of [0-9]+ resources|[0-9]+ materials|[0-9]+ decals|[0-9]+ frames|Cutting terrain|Loading compiled terrain).*|Input script: [^ ].* at [0-9]+ ms.*|Screenshot: /.*\\.(png|bmp)( \\(game time .*)?|Saved game .*");
    std::istringstream lines(game.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty()) continue;
        EXPECT_TRUE(std::regex_match(line, stage)) << line;
    }
    // The name as stored: one plain file of the profiles' folder, holding that name, and a
    // record of each campaign level and of the extra level.
    EXPECT_EQ(run.Files("Profiles"), std::vector<std::string>{kStoredName}) << game.output;
    const std::string profile = run.ReadUserFile(std::string("Profiles/") + kStoredName);
    EXPECT_NE(profile.find(std::string("Name: { \"") + kStoredName + "\" }"), std::string::npos)
        << profile;
    EXPECT_NE(profile.find("LevelRecords: { [ \"LevelRecord_Level_CommandShip_0001\" , "
                           "\"LevelRecord_Level_Cinderholt_0001\" , \"LevelRecord_Level_Velloran_0001\" ] }"),
              std::string::npos)
        << profile;
    // The campaign's score and its bugs: Cinderholt's score booked (the command ship books none),
    // and as many bugs as the player's kills the register said kind by kind.
    std::smatch said, total, bugs;
    ASSERT_TRUE(std::regex_search(game.output, said, std::regex("kills BabyPlasma 0 at [0-9]+ ms \\(kills:([^)]*)\\)")))
        << game.output;
    int kills = 0;
    const std::string counted = said[1];
    const std::regex kindAndCount("[A-Za-z]+ ([0-9]+)");
    for (std::sregex_iterator it(counted.begin(), counted.end(), kindAndCount), end; it != end; ++it)
        kills += std::stoi((*it)[1]);
    ASSERT_TRUE(std::regex_search(profile, total, std::regex("TotalCampaignScore: \\{ \"([0-9]+)\" \\}"))) << profile;
    EXPECT_GT(std::stoi(total[1]), 0) << profile;
    ASSERT_TRUE(std::regex_search(profile, bugs, std::regex("TotalCampaignBugsKilled: \\{ \"([0-9]+)\" \\}"))) << profile;
    EXPECT_EQ(std::stoi(bugs[1]), kills) << profile;
    // Each level the campaign entered wrote its level-start save.
    EXPECT_EQ(run.Files("Saves"),
              (std::vector<std::string>{"Cinderholt 001.SAV", "The Vessmere 001.SAV"}))
        << game.output;

    // The capture, placed by the waits' times (the mix starts a little before the script's
    // clock: the start-up before the script is read). The deck makes no sound but the carbine's
    // shot, heard as it is fired and gone a second later; the menus' music plays at the main
    // menu; Cinderholt sounds from its first moments of play.
    const std::vector<int16_t> mix = testsupport::WavSamples(run.Capture());
    ASSERT_GT(mix.size(), 2u * kMixRate * 30) << game.output;
    const double shot =
        WaitTime(game.output, "objective CommandShip_Objective_DropPod main") + 0.1 + kMixLead;
    // The capture's lead over the script's clock is not the same in every run (it takes the
    // start-up's frames before the script is read): the quiet before the shot is looked for
    // half a second off, so that a lead a few frames longer still finds it quiet.
    EXPECT_LT(Loudness(mix, shot - 1.0, 0.5), 50.0);
    EXPECT_GT(Loudness(mix, shot, 0.5), 1000.0);
    EXPECT_LT(Loudness(mix, shot + 1.5, 1.5), 50.0);
    const double menu = WaitTime(game.output, "screen 7") + kMixLead;
    EXPECT_GT(ToneAmplitude(mix, menu, 0.5, kMenuMusicHertz), 150.0);
    const size_t square = game.output.find("Input script: level Level_Cinderholt at");
    ASSERT_NE(square, std::string::npos);
    const double play = WaitTime(game.output.substr(square), "playing") + kMixLead;
    EXPECT_GT(Loudness(mix, play + 0.5, 2.0), 1000.0);
    ExpectCinderholtHeard(game.output, mix);
}

// The same script on EGL: each picture is checked for what its moment shows, not against a
// stored picture. The menus' pictures are the frames as shown (bitmaps at the display's size);
// the one in play is the scene at four times the display's size.
TEST(PlaythroughTest, OnEglThePicturesShowTheMainMenuTheBriefingTheMissionEndAndTheSquare) {
    PlayRun run("playpictures");
    const GameRun game = run.Play(CampaignScript(), {{"TOLVENAR_GFX", "egl"}});
    if (game.output.find("Graphics: ") != std::string::npos && !InCi())
        GTEST_SKIP() << "no OpenGL on EGL here: " << game.output;
    ASSERT_EQ(game.exitCode, 0) << game.output;
    EXPECT_EQ(run.Files("Screenshots"),
              (std::vector<std::string>{"ovs_hires_2560x1920_000.png", "screenshot_00000.bmp",
                                        "screenshot_00001.bmp", "screenshot_00002.bmp"}))
        << game.output;
    using entrytest::Bitmap;
    const auto lit = [](uint8_t r, uint8_t g, uint8_t b) { return std::max({r, g, b}) > 60; };
    const auto white = [](uint8_t r, uint8_t g, uint8_t b) { return std::min({r, g, b}) > 150; };
    const auto stand_in = [](uint8_t r, uint8_t g, uint8_t b) {
        return r > 200 && b > 200 && g < 60;
    };
    // The main menu: its column of buttons' texts lit on the dark panel, nothing either side. The
    // backdrop movie's slow cycle of dark colours reaches 78 in its blue at its brightest, at
    // whatever frame the decoder is when the picture is taken: text is told from it by being
    // brighter than that.
    const auto text = [](uint8_t r, uint8_t g, uint8_t b) { return std::max({r, g, b}) > 110; };
    const Bitmap menu = Bitmap::Read(run.UserFolder("Screenshots/screenshot_00000.bmp"));
    ASSERT_EQ(menu.width, 640u) << game.output;
    EXPECT_GT(menu.Count(400, 240, 624, 440, text), 1000);
    EXPECT_EQ(menu.Count(100, 240, 300, 440, text), 0);
    // The briefing: its own picture behind it (no stand-in texture anywhere), the orders' text
    // at the top left, the objectives' at the top right.
    const Bitmap briefing = Bitmap::Read(run.UserFolder("Screenshots/screenshot_00001.bmp"));
    ASSERT_EQ(briefing.width, 640u) << game.output;
    EXPECT_EQ(briefing.Count(0, 0, 1024, 768, stand_in), 0);
    EXPECT_GT(briefing.Count(70, 120, 470, 170, white), 100);
    EXPECT_GT(briefing.Count(570, 120, 970, 170, white), 100);
    // The mission end: the outcome's title in the header, its text, the continue button.
    const Bitmap end = Bitmap::Read(run.UserFolder("Screenshots/screenshot_00002.bmp"));
    ASSERT_EQ(end.width, 640u) << game.output;
    EXPECT_GT(end.Count(600, 25, 940, 65, white), 200);
    EXPECT_GT(end.Count(510, 110, 910, 150, white), 100);
    EXPECT_GT(end.Count(640, 530, 800, 570, lit), 100);
    // The square through the player's eyes as the muster is won: lit ground and walls, far from
    // the clear colour.
    testsupport::Picture square;
    ASSERT_TRUE(
        testsupport::ReadPng(run.UserFolder("Screenshots/ovs_hires_2560x1920_000.png"), square));
    ASSERT_EQ(square.width, 2560u);
    size_t shown = 0;
    for (uint32_t y = 0; y < square.height; y += 8)
        for (uint32_t x = 0; x < square.width; x += 8) {
            const uint8_t* p = square.At(x, y);
            if (std::max({p[0], p[1], p[2]}) > 24) ++shown;
        }
    EXPECT_GT(shown, size_t(square.width / 8) * (square.height / 8) / 10);
}

// The campaign's extras: the single-player menu offers the extra levels (under the campaign's
// continue), whose list holds the drop field Velloran; loaded at normal difficulty and its
// briefing started, the marauder dropship flies the player in and lands on its field, the cargo
// dropship beside it lands on its own place, and the pause screen's exit leads back to the main
// menu.
TEST(PlaythroughTest, TheExtraLevelsOfferVelloranWhereTheMarauderLandsThePlayer) {
    const Script script = ExtraLevelsScript();
    PlayRun run("playextras");
    const SharedReachReport shared("extras");
    const GameRun game = run.Play(script, {shared.Variable()});
    ASSERT_EQ(game.exitCode, 0) << game.output;
    ExpectStagesInOrder(game.output, {
        "Input script: screen 7 at",
        "Input script: screen 8 at",
        "Input script: screen 23 at",
        "Input script: screen 4 at",
        "Level Level_Velloran: loaded",
        "Input script: level Level_Velloran at",
        "Input script: screen 3 at",
        "Input script: playing at",
        "Input script: near Velloran_Marauder 0 -12 0.2 at",
        "Input script: near Velloran_Cargo 60 10 0.3 at",
        "Input script: level Level_UserInterface at",
        "Shut-down",
    });
}

// A script that waits for a screen, widget, level or objective there is not, or for what never
// comes, stops there with a line that names it, and the run fails at once instead of playing on
// to the script's end (or for ever).
TEST(PlaythroughTest, AWaitForWhatIsNotThereStopsTheRunWithALineNamingIt) {
    struct Case {
        const char* wait;
        const char* line;
    } cases[] = {
        {"screen 99", "(wait screen 99): there is no screen 99"},
        {"widget 2 4321", "(wait widget 2 4321): screen 2 has no widget 4321"},
        {"level Level_Nowhere", "(wait level Level_Nowhere): there is no level Level_Nowhere"},
        {"objective Vessmere_Nobody main",
         "(wait objective Vessmere_Nobody main): there is no objective Vessmere_Nobody"},
        {"switch Vessmere_Nobody on", "(wait switch Vessmere_Nobody on): there is no switch Vessmere_Nobody"},
        {"kills Quarrelwing 1", "(wait kills Quarrelwing 1): \"kills\" takes a kind of bug and a number"},
        {"ammo Pebbles 3", "(wait ammo Pebbles 3): \"ammo\" takes a kind of ammunition and a number"},
        {"bolts near", "(wait bolts near): \"bolts\" takes a distance in metres"},
        {"flames some", "(wait flames some): \"flames\" takes a number"},
        {"flares few", "(wait flares few): \"flares\" takes a number of flares coming down, or nothing"},
        {"fired 20", "(wait fired 20): \"fired\" takes nothing more"},
        {"bolts 20 soon", "(wait bolts 20 soon): \"bolts\" takes a distance in metres and, to wait"},
        {"past Vessmere_Nobody 0 0 90",
         "(wait past Vessmere_Nobody 0 0 90): there is no placed object Vessmere_Nobody"},
        {"screen 24 within 2000", "(wait screen 24): not met within 2000 ms"},
        {"hover", "(wait hover): no such condition: hover"},
    };
    for (const Case& c : cases) {
        Script script;
        for (int movie = 0; movie < 5; ++movie) script.Wait("movie").Key(kReturn);
        // On the start screen, which nothing leaves: then a key a whole minute later.
        script.WaitScreen(kStartScreen).Wait(c.wait).Pause(60000).Key(kSpace);
        PlayRun run("playstop");
        const GameRun game = run.Play(script);
        EXPECT_EQ(game.exitCode, 1) << c.wait << "\n" << game.output;
        EXPECT_NE(game.output.find(std::string("Input script: stopped at line ")),
                  std::string::npos)
            << game.output;
        EXPECT_NE(game.output.find(c.line), std::string::npos) << game.output;
        // Ended by the stop: the menus' level played far fewer frames than the minute holds.
        std::smatch frames;
        ASSERT_TRUE(std::regex_search(game.output, frames,
                                      std::regex("Level Level_UserInterface: ([0-9]+) frames")))
            << game.output;
        EXPECT_LT(std::stoi(frames[1]), 30 * 60) << c.wait;
    }
}
