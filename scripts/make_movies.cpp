// Writes the sample installation's movies below the data folder given: the front end's backdrop
// movie, a slow cycle of dark colours that loops without a jump, and the five start-up movies,
// each three seconds of a colour fading up and down again (the publisher's, "corporate.avi", the
// graphics maker's in the language's movie folder, the developer's and the game's title), and the
// new campaign's intro in the language's movie folder (a second of a dusk colour brightening),
// the sample level's descent, outcome movies and the campaign's outro, and the extra movie,
// MPEG-4 in AVI files through FFmpeg's encoder. The same frames on every run. Built and run by
// scripts/make_movies.sh.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/MovieEncoder.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string folder = std::string(argv[1]) + "/ArtAssets/Globals/UserInterface";
    std::filesystem::create_directories(folder);
    constexpr int kFrames = 48;  // six seconds at 8 frames a second
    std::vector<uint32_t> colours;
    for (int i = 0; i < kFrames; ++i) {
        const double phase = 2.0 * 3.14159265358979323846 * i / kFrames;
        const auto channel = [&](double base, double swing, double shift) {
            return static_cast<uint32_t>(std::lround(base + swing * std::sin(phase + shift)));
        };
        colours.push_back(channel(24, 12, 0.0) << 16 | channel(30, 14, 2.1) << 8 | channel(58, 20, 4.2));
    }
    const std::string path = folder + "/uibackground.avi";
    if (!testmovie::Write(path, testmovie::Kind::kMpeg4Avi, 160, 90, colours, 8)) {
        std::fprintf(stderr, "make_movies: could not write %s\n", path.c_str());
        return 1;
    }
    std::filesystem::create_directories(folder + "/lang_english/movies");
    const struct {
        const char* name;
        uint32_t colour;
    } intro[] = {
        {"/orvanta_logo.avi", 0xC08030},           {"/corporate.avi", 0x3070B0},
        {"/lang_english/movies/tessarine_logo.avi", 0x40A060}, {"/pellucor_logo.avi", 0xA04070},
        {"/tolvenar_title.avi", 0xB0B0C0},
    };
    constexpr int kIntroFrames = 24;  // three seconds at 8 frames a second
    for (const auto& movie : intro) {
        std::vector<uint32_t> frames;
        for (int i = 0; i < kIntroFrames; ++i) {
            const double level = std::sin(3.14159265358979323846 * (i + 0.5) / kIntroFrames);
            uint32_t colour = 0;
            for (int shift = 0; shift <= 16; shift += 8)
                colour |= static_cast<uint32_t>(std::lround(level * ((movie.colour >> shift) & 0xFF))) << shift;
            frames.push_back(colour);
        }
        const std::string file = folder + movie.name;
        if (!testmovie::Write(file, testmovie::Kind::kMpeg4Avi, 160, 90, frames, 8)) {
            std::fprintf(stderr, "make_movies: could not write %s\n", file.c_str());
            return 1;
        }
    }
    // A new campaign's intro: one second, a few frames, dark red to amber.
    constexpr int kCampaignFrames = 8;
    std::vector<uint32_t> dusk;
    for (int i = 0; i < kCampaignFrames; ++i) {
        const uint32_t red = 0x40 + 0x18 * static_cast<uint32_t>(i), green = 0x10 + 0x0C * static_cast<uint32_t>(i);
        dusk.push_back(red << 16 | green << 8 | 0x10);
    }
    const std::string campaign = folder + "/lang_english/movies/intro.avi";
    if (!testmovie::Write(campaign, testmovie::Kind::kMpeg4Avi, 160, 90, dusk, 8)) {
        std::fprintf(stderr, "make_movies: could not write %s\n", campaign.c_str());
        return 1;
    }
    // The sample levels' movies: Cinderholt's descent after the briefing (a second, in the
    // language's folder), its three outcomes and the command ship's in the mission end's small
    // frame (two seconds at 4:3, looping),
    // the campaign's outro after its last level, and the extra movie the global extras offer.
    // Each ramps from one colour to another and back.
    std::filesystem::create_directories(folder + "/extras");
    const struct {
        const char* name;
        uint32_t from, to;
        int frames, width, height;
    } level[] = {
        {"/lang_english/movies/cinderholt_descent.avi", 0x201010, 0xC06030, 8, 160, 90},
        {"/cinderholt_won.avi", 0x304870, 0xF0C070, 16, 160, 120},
        {"/cinderholt_lost.avi", 0x282420, 0xA03018, 16, 160, 120},
        {"/cinderholt_recalled.avi", 0x080A18, 0x506090, 16, 160, 120},
        {"/commandship_won.avi", 0x182838, 0x60C0E0, 16, 160, 120},
        {"/commandship_lost.avi", 0x181010, 0x902020, 16, 160, 120},
        {"/commandship_recalled.avi", 0x101018, 0x707890, 16, 160, 120},
        {"/lang_english/movies/outro.avi", 0x100808, 0xE0A060, 16, 160, 90},
        {"/extras/cinderholt_flyover.avi", 0x203040, 0x80A0C0, 16, 160, 90},
    };
    for (const auto& movie : level) {
        std::vector<uint32_t> frames;
        for (int i = 0; i < movie.frames; ++i) {
            const double k = std::sin(3.14159265358979323846 * i / movie.frames);
            uint32_t colour = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const double a = (movie.from >> shift) & 0xFF, b = (movie.to >> shift) & 0xFF;
                colour |= static_cast<uint32_t>(std::lround(a + (b - a) * k)) << shift;
            }
            frames.push_back(colour);
        }
        const std::string file = folder + movie.name;
        if (!testmovie::Write(file, testmovie::Kind::kMpeg4Avi, movie.width, movie.height, frames, 8)) {
            std::fprintf(stderr, "make_movies: could not write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
