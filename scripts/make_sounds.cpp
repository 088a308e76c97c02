// Writes the sample installation's sounds below the data folder given: speech made of tone
// syllables and the town's theme of slow chords (Ogg Vorbis, through libvorbisenc), crackles of
// noise, a wind, a splintering crate, a creaking weathervane and a forge bell (WAV), the menus'
// six sounds, tones (WAV), the carbine's six, the level's mechanisms' and the player's own 28
// (WAV), and the sample level's briefing and outcome speech and the mission end's two calls (Ogg
// Vorbis), the hand grenade's and the grenade launcher's (WAV). Everything is computed here, the
// same on every run. Built and run by scripts/make_sounds.sh.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/VorbisEncoder.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// A fixed sequence of noise, the same on every run.
class Noise {
public:
    double Next() {
        m_State = m_State * 1664525u + 1013904223u;
        return double(m_State >> 8) / double(1u << 24) * 2.0 - 1.0;
    }

private:
    uint32_t m_State = 0x5EED1234u;
};

int16_t ToSample(double value) {
    value = value > 1.0 ? 1.0 : value < -1.0 ? -1.0 : value;
    return int16_t(std::lround(value * 32767.0));
}

// A voice-like line: syllables of a few harmonics whose pitch glides, with pauses between.
std::vector<int16_t> Speech(double seconds, long rate, double basePitch, unsigned syllables) {
    std::vector<int16_t> samples(size_t(seconds * double(rate)));
    const double syllable = seconds / double(syllables);
    double phase = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / double(rate);
        const unsigned index = unsigned(t / syllable);
        const double within = (t - index * syllable) / syllable;  // 0 to 1 in the syllable
        const double envelope = within < 0.75 ? std::sin(kPi * within / 0.75) : 0.0;
        const double pitch = basePitch * (1.0 + 0.25 * std::sin(double(index) * 1.7) + 0.1 * within);
        phase += 2.0 * kPi * pitch / double(rate);
        const double voice = std::sin(phase) + 0.5 * std::sin(2.0 * phase) + 0.25 * std::sin(3.0 * phase);
        samples[i] = ToSample(0.35 * envelope * voice);
    }
    return samples;
}

// A crackle: noise bursts that die away, mono.
std::vector<int16_t> Crackle(double seconds, long rate, Noise& noise, double sharpness) {
    std::vector<int16_t> samples(size_t(seconds * double(rate)));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / double(rate);
        samples[i] = ToSample(0.6 * std::exp(-t * sharpness) * noise.Next());
    }
    return samples;
}

// Wind: noise smoothed into a low rush whose strength swells, two channels drifting apart.
std::vector<int16_t> Wind(double seconds, long rate, Noise& noise) {
    const size_t frames = size_t(seconds * double(rate));
    std::vector<int16_t> samples(frames * 2);
    double left = 0.0, right = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double swell = 0.5 + 0.5 * std::sin(2.0 * kPi * double(i) / double(frames));
        left += 0.05 * (noise.Next() - left);
        right += 0.05 * (noise.Next() - right);
        samples[2 * i] = ToSample(2.5 * swell * left);
        samples[2 * i + 1] = ToSample(2.5 * swell * right);
    }
    return samples;
}

// A tone of the given pitches one after the other (a glide between the first and the second when
// `glide`), each with a quick attack and a decay, a few harmonics strong.
std::vector<int16_t> Tones(const std::vector<double>& pitches, double each, long rate, double level,
                           bool glide = false) {
    const size_t per = size_t(each * double(rate));
    std::vector<int16_t> samples(per * (glide ? 1 : pitches.size()));
    double phase = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const size_t note = glide ? 0 : i / per;
        const double within = double(i % per) / double(per);
        const double pitch = glide ? pitches[0] + (pitches[1] - pitches[0]) * within : pitches[note];
        const double envelope = std::min(1.0, within * 40.0) * std::exp(-within * 4.0);
        phase += 2.0 * kPi * pitch / double(rate);
        samples[i] = ToSample(level * envelope * (std::sin(phase) + 0.3 * std::sin(2.0 * phase)));
    }
    return samples;
}

// Music of slow chords, `each` seconds a chord, that loops without a jump (every voice completes
// whole cycles in each chord); each chord swells from `base` by `depth` and falls back.
std::vector<int16_t> Chords(const std::vector<std::vector<double>>& chords, double each, double base, double depth,
                            double level, long rate) {
    const size_t per = size_t(double(rate) * each);
    std::vector<int16_t> samples(per * chords.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        const size_t chord = i / per;
        const double t = double(i % per) / double(rate);
        const double swell = base + depth * std::sin(kPi * t / each);
        double value = 0.0;
        // Whole cycles in each chord: the pitches rounded to multiples of 1 / each.
        for (double pitch : chords[chord]) value += std::sin(2.0 * kPi * std::round(pitch * each) / each * t);
        samples[i] = ToSample(level * swell * value);
    }
    return samples;
}

// The menus' music: soft chords, three quarters of a second each.
std::vector<int16_t> MenuMusic(long rate) {
    return Chords({{220.0, 277.5, 330.0}, {196.0, 247.5, 293.75}, {174.5, 220.0, 261.5}, {196.0, 246.75, 294.0}},
                  0.75, 0.6, 0.4, 0.12, rate);
}

// The credits' music: the menus' chords lower and slower, a second and a half each.
std::vector<int16_t> CreditsMusic(long rate) {
    return Chords({{164.75, 207.75, 247.0}, {146.75, 185.0, 220.0}, {130.75, 164.75, 196.0}, {146.75, 184.75, 220.5}},
                  1.5, 0.6, 0.4, 0.12, rate);
}

// Splintering wood: a sharp crack, then a rattle of smaller cracks that die away, mono.
std::vector<int16_t> Splinter(double seconds, long rate, Noise& noise) {
    std::vector<int16_t> samples(size_t(seconds * double(rate)));
    double low = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / double(rate);
        const double crack = std::exp(-t * 40.0);
        // Smaller cracks every 40 ms, each dying fast.
        const double within = std::fmod(t, 0.04);
        const double rattle = 0.5 * std::exp(-t * 6.0) * std::exp(-within * 120.0);
        low += 0.3 * (noise.Next() - low);
        samples[i] = ToSample(0.8 * (crack + rattle) * (0.6 * noise.Next() + 0.4 * low * 3.0));
    }
    return samples;
}

// A weathervane's creak: a rubbing squeal whose pitch wavers, rising and falling once over the
// sound, which loops.
std::vector<int16_t> Creak(double seconds, long rate) {
    std::vector<int16_t> samples(size_t(seconds * double(rate)));
    double phase = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / double(rate);
        const double u = t / seconds;
        const double pitch = 310.0 + 90.0 * std::sin(kPi * u) + 12.0 * std::sin(2.0 * kPi * 23.0 * t);
        phase += 2.0 * kPi * pitch / double(rate);
        const double envelope = std::sin(kPi * u);
        const double voice = std::sin(phase) + 0.4 * std::sin(3.0 * phase) + 0.2 * std::sin(5.0 * phase);
        samples[i] = ToSample(0.3 * envelope * voice);
    }
    return samples;
}

// The level's theme: four sustained chords of four voices, a second and a half each.
std::vector<int16_t> Theme(long rate) {
    return Chords({{130.8, 196.0, 261.6, 329.6}, {110.0, 164.8, 220.0, 277.2}, {146.8, 220.0, 293.7, 349.2},
                   {123.5, 185.0, 246.9, 311.1}},
                  1.5, 0.55, 0.45, 0.1, rate);
}

// A forge bell: a struck tone of inharmonic partials that rings away.
std::vector<int16_t> Bell(double seconds, long rate) {
    const double partials[][3] = {{523.0, 1.0, 2.5}, {1308.0, 0.5, 4.0}, {2092.0, 0.3, 6.0}, {2863.0, 0.2, 8.0}};
    std::vector<int16_t> samples(size_t(seconds * double(rate)));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / double(rate);
        const double attack = std::min(1.0, t * 400.0);
        double value = 0.0;
        for (const auto& p : partials) value += p[1] * std::exp(-t * p[2]) * std::sin(2.0 * kPi * p[0] * t);
        samples[i] = ToSample(0.4 * attack * value);
    }
    return samples;
}

void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

// A mono sound made at 22,050 Hz heard at the output rate: twice the samples, each new one
// halfway between its neighbours. Sounds kept in memory play only at the output rate; making
// them at the lower rate first keeps the noise they draw, and so every later file, as it was.
std::vector<int16_t> Doubled(const std::vector<int16_t>& samples) {
    std::vector<int16_t> out;
    out.reserve(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i) {
        out.push_back(samples[i]);
        const int next = i + 1 < samples.size() ? samples[i + 1] : samples[i];
        out.push_back(int16_t((int(samples[i]) + next) / 2));
    }
    return out;
}

std::vector<uint8_t> Wave(const std::vector<int16_t>& samples, int channels, long rate) {
    std::vector<uint8_t> out;
    const auto dataBytes = uint32_t(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    Put(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put(out, 16, 4);
    Put(out, 1, 2);
    Put(out, uint32_t(channels), 2);
    Put(out, uint32_t(rate), 4);
    Put(out, uint32_t(rate * channels * 2), 4);
    Put(out, uint32_t(channels * 2), 2);
    Put(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put(out, dataBytes, 4);
    for (int16_t s : samples) Put(out, uint16_t(s), 2);
    return out;
}

// A rifle's report: a crack of noise over a low thump, gone within the given time; the
// secondary fire's sharper and higher. Mono.
std::vector<int16_t> Gunshot(double seconds, long rate, Noise& noise, double thump, double sharpness) {
    std::vector<int16_t> samples(size_t(seconds * double(rate)));
    double phase = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / double(rate);
        phase += 2.0 * kPi * thump * (1.0 - 0.5 * t / seconds) / double(rate);
        const double crack = noise.Next() * std::exp(-t * sharpness);
        const double body = std::sin(phase) * std::exp(-t * sharpness * 0.4);
        samples[i] = ToSample(0.7 * crack + 0.5 * body);
    }
    return samples;
}

// The echo a run of shots leaves: soft noise that rolls away, with a few late reflections.
std::vector<int16_t> Tailoff(double seconds, long rate, Noise& noise) {
    std::vector<int16_t> samples(size_t(seconds * double(rate)));
    double low = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / double(rate);
        low += 0.08 * (noise.Next() - low);
        const double echoes = 1.0 + 0.5 * std::exp(-std::fmod(t, 0.15) * 40.0);
        samples[i] = ToSample(1.6 * low * echoes * std::exp(-t * 4.0));
    }
    return samples;
}

// Metal on metal: clacks at the given times, each a short ringing tick (a longer, duller beat
// with a slower `decay`).
std::vector<int16_t> Clacks(double seconds, long rate, const std::vector<double>& at, double pitch,
                            double decay = 60.0, double level = 0.5) {
    std::vector<int16_t> samples(size_t(seconds * double(rate)));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / double(rate);
        double value = 0.0;
        for (double start : at)
            if (t >= start) value += std::sin(2.0 * kPi * pitch * (t - start)) * std::exp(-(t - start) * decay);
        samples[i] = ToSample(level * value);
    }
    return samples;
}

// A tone gliding from one pitch to another over the whole length, faded in and out. Mono.
std::vector<int16_t> Sweep(double seconds, long rate, double from, double to, double level) {
    std::vector<int16_t> samples(size_t(seconds * double(rate)));
    double phase = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double within = double(i) / double(samples.size());
        const double envelope = std::min(1.0, within * 20.0) * std::min(1.0, (1.0 - within) * 10.0);
        phase += 2.0 * kPi * (from + (to - from) * within) / double(rate);
        samples[i] = ToSample(level * envelope * std::sin(phase));
    }
    return samples;
}

// A dull blow: a low tone falling in pitch that dies away fast. Mono.
std::vector<int16_t> Thud(double seconds, long rate, double pitch) {
    std::vector<int16_t> samples(size_t(seconds * double(rate)));
    double phase = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / double(rate);
        phase += 2.0 * kPi * pitch * (1.0 - 0.5 * t / seconds) / double(rate);
        samples[i] = ToSample(0.8 * std::exp(-t * 18.0) * (std::sin(phase) + 0.4 * std::sin(3.0 * phase)));
    }
    return samples;
}

// A steady hum that loops without a jump (whole cycles of each voice in the length). Mono.
std::vector<int16_t> Hum(long rate, double pitch) {
    std::vector<int16_t> samples(size_t(rate / 2));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / double(rate);
        samples[i] = ToSample(0.3 * (std::sin(2.0 * kPi * pitch * t) + 0.5 * std::sin(2.0 * kPi * 2.0 * pitch * t)));
    }
    return samples;
}

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && written && !bytes.empty();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_sounds <data folder>\n");
        return 2;
    }
    const std::filesystem::path level = std::filesystem::path(argv[1]) / "OV" / "Level_Cinderholt" / "Sounds";
    const std::filesystem::path ship = std::filesystem::path(argv[1]) / "OV" / "Level_CommandShip" / "Sounds";
    const std::filesystem::path menus = std::filesystem::path(argv[1]) / "OV" / "Globals" / "Sounds";
    const std::filesystem::path weapons = menus / "FX" / "Weapons";
    const std::filesystem::path player = menus / "FX" / "Player";
    Noise noise;
    struct File {
        std::filesystem::path path;
        std::vector<uint8_t> bytes;
    };
    const File files[] = {
        // The opening chat lines: Ogg Vorbis only, at their own rate.
        {level / "Speech" / "cinderholt_briefing.ogg",
         vorbis_encoder::Encode(Speech(2.0, 22050, 140.0, 7), 1, 22050, 0.1f)},
        {level / "Speech" / "cinderholt_objective.ogg",
         vorbis_encoder::Encode(Speech(1.5, 22050, 180.0, 5), 1, 22050, 0.1f)},
        // The remark the overlook's flight sets off as it passes its second waypoint.
        {level / "Speech" / "cinderholt_overlook_remark.ogg",
         vorbis_encoder::Encode(Speech(1.2, 22050, 230.0, 4), 1, 22050, 0.1f)},
        // The narrator's remark on the scarecrow the fire gas tears.
        {level / "Speech" / "cinderholt_scarecrow.ogg",
         vorbis_encoder::Encode(Speech(1.0, 22050, 300.0, 3), 1, 22050, 0.1f)},
        // The smith's two warnings at his door, the first low and long, the second higher.
        {level / "Speech" / "cinderholt_smithy_warning_1.ogg",
         vorbis_encoder::Encode(Speech(1.4, 22050, 170.0, 5), 1, 22050, 0.1f)},
        {level / "Speech" / "cinderholt_smithy_warning_2.ogg",
         vorbis_encoder::Encode(Speech(1.1, 22050, 250.0, 4), 1, 22050, 0.1f)},
        // The town's ash: two crackles a folio picks from, read whole into memory.
        {level / "FX" / "ash_crackle_a.wav", Wave(Crackle(0.25, 44100, noise, 18.0), 1, 44100)},
        {level / "FX" / "ash_crackle_b.wav", Wave(Crackle(0.2, 44100, noise, 30.0), 1, 44100)},
        // The mine shaft's wind: streamed from disk.
        {level / "FX" / "mine_wind.wav", Wave(Wind(0.5, 22050, noise), 2, 22050)},
        // The ore crate splintering as it breaks, and the weathervane's creak.
        {level / "FX" / "crate_splinter.wav", Wave(Splinter(0.6, 44100, noise), 1, 44100)},
        {level / "FX" / "vane_creak.wav", Wave(Creak(1.0, 44100), 1, 44100)},
        // The town's theme (Ogg Vorbis only, looping) and the forge bell on the hinged arm.
        {level / "Music" / "cinderholt_theme.ogg", vorbis_encoder::Encode(Theme(22050), 1, 22050, 0.1f)},
        {level / "FX" / "forge_bell.wav", Wave(Bell(1.5, 44100), 1, 44100)},
        // The menus' sounds ("Global_UIAudio.resources"): a click, a beep, a rising and a falling
        // pair, a glide for the screens' changes, and the music.
        // Read whole into memory, so mono at the output rate.
        {menus / "FX" / "ui_click.wav", Wave(Tones({2400.0}, 0.03, 44100, 0.5), 1, 44100)},
        {menus / "FX" / "ui_beep.wav", Wave(Tones({880.0}, 0.09, 44100, 0.45), 1, 44100)},
        {menus / "FX" / "ui_positive.wav", Wave(Tones({660.0, 990.0}, 0.08, 44100, 0.45), 1, 44100)},
        {menus / "FX" / "ui_negative.wav", Wave(Tones({440.0, 330.0}, 0.1, 44100, 0.45), 1, 44100)},
        {menus / "FX" / "ui_transition.wav", Wave(Tones({300.0, 600.0}, 0.2, 44100, 0.35, true), 1, 44100)},
        {menus / "Music" / "ui_music.wav", Wave(MenuMusic(44100), 1, 44100)},
        // The audio options' feedback as the effects and the voice volumes are stepped: a short
        // tone in the effects and a syllable in the speech group.
        {menus / "FX" / "ui_volume_feedback.wav", Wave(Tones({1320.0}, 0.12, 44100, 0.45), 1, 44100)},
        {menus / "Speech" / "ui_voice_feedback.wav", Wave(Speech(0.35, 44100, 260.0, 1), 1, 44100)},
        // The chime of a new objective ("Global_GameAudio.resources"): three rising notes.
        {menus / "FX" / "objective_added.wav", Wave(Tones({1046.5, 1318.5, 1568.0}, 0.1, 44100, 0.45), 1, 44100)},
        // The Mk2 carbine ("global_aiweapons.resources"): its two reports, the echoes each run of
        // shots leaves, the dry click of an empty magazine and the reload's three clacks. Read whole
        // into memory, so mono at the output rate.
        {weapons / "carbine_shot_primary.wav", Wave(Gunshot(0.12, 44100, noise, 110.0, 45.0), 1, 44100)},
        {weapons / "carbine_shot_secondary.wav", Wave(Gunshot(0.08, 44100, noise, 160.0, 70.0), 1, 44100)},
        {weapons / "carbine_tailoff_primary.wav", Wave(Tailoff(0.6, 44100, noise), 1, 44100)},
        {weapons / "carbine_tailoff_secondary.wav", Wave(Tailoff(0.4, 44100, noise), 1, 44100)},
        {weapons / "carbine_empty.wav", Wave(Clacks(0.08, 44100, {0.0}, 2600.0), 1, 44100)},
        {weapons / "carbine_reload.wav", Wave(Clacks(1.2, 44100, {0.1, 0.55, 1.0}, 1400.0), 1, 44100)},
        // A land mine going off: a burst of noise dying away over a second.
        {level / "FX" / "explode_mine.wav", Wave(Doubled(Crackle(1.0, 22050, noise, 3.0)), 1, 44100)},
        // A soldier struck ("Global_HumanSFX.resources"): a short dull knock of noise. New sounds
        // go last, so that the files above keep the noise they drew.
        {menus / "FX" / "human_hit.wav", Wave(Crackle(0.12, 44100, noise, 9.0), 1, 44100)},
        // The level's mechanisms: the lever's two throws, a lock's click and its release, the
        // gate's creak as it starts, its thud as it shuts, the grind of a moving gate or cage
        // (looped) and the clank at the end of a move.
        {level / "FX" / "lever_on.wav", Wave(Clacks(0.15, 44100, {0.0, 0.06}, 1800.0), 1, 44100)},
        {level / "FX" / "lever_off.wav", Wave(Clacks(0.15, 44100, {0.0}, 1200.0), 1, 44100)},
        {level / "FX" / "mechanism_lock.wav", Wave(Clacks(0.1, 44100, {0.0}, 900.0), 1, 44100)},
        {level / "FX" / "mechanism_unlock.wav", Wave(Clacks(0.12, 44100, {0.0, 0.05}, 1100.0), 1, 44100)},
        {level / "FX" / "gate_creak.wav", Wave(Creak(0.6, 44100), 1, 44100)},
        {level / "FX" / "gate_thud.wav", Wave(Clacks(0.3, 44100, {0.0}, 180.0), 1, 44100)},
        {level / "FX" / "mechanism_end.wav", Wave(Clacks(0.25, 44100, {0.0, 0.08}, 420.0), 1, 44100)},
        {level / "FX" / "mechanism_grind.wav", Wave(Crackle(0.5, 44100, noise, 0.5), 1, 44100)},
        // The player's own sounds ("Global_SFXPlayer.resources"), read whole into memory, so mono
        // at the output rate, none drawing noise: a pickup chime, attack thuds, the flame's sweep,
        // a heartbeat, steps on a ladder, the jump's sweep and landing, the shield's hum at zero
        // and its rising recharge, and one tone per damage type, each higher than the one before.
        {player / "pickup.wav", Wave(Tones({1318.5, 1760.0}, 0.08, 44100, 0.45), 1, 44100)},
        {player / "attack_hopper.wav", Wave(Thud(0.3, 44100, 140.0), 1, 44100)},
        {player / "attack_warrior.wav", Wave(Thud(0.35, 44100, 90.0), 1, 44100)},
        {player / "attack_tiger.wav", Wave(Thud(0.3, 44100, 120.0), 1, 44100)},
        {player / "flame_attack.wav", Wave(Sweep(0.5, 44100, 180.0, 90.0, 0.5), 1, 44100)},
        // A heartbeat: two low beats close together, the pair once a second.
        {player / "health_critical.wav", Wave(Clacks(1.0, 44100, {0.0, 0.22}, 55.0, 25.0, 0.8), 1, 44100)},
        {player / "weapon_switch.wav", Wave(Clacks(0.15, 44100, {0.0, 0.08}, 1800.0), 1, 44100)},
        {player / "ladder_step_left.wav", Wave(Clacks(0.1, 44100, {0.0}, 700.0), 1, 44100)},
        {player / "ladder_step_right.wav", Wave(Clacks(0.1, 44100, {0.0}, 760.0), 1, 44100)},
        {player / "jump_takeoff.wav", Wave(Sweep(0.2, 44100, 200.0, 420.0, 0.35), 1, 44100)},
        {player / "jump_land.wav", Wave(Thud(0.2, 44100, 70.0), 1, 44100)},
        {player / "hit_blast.wav", Wave(Thud(0.4, 44100, 60.0), 1, 44100)},
        {player / "hit_bullet.wav", Wave(Clacks(0.1, 44100, {0.0}, 2200.0), 1, 44100)},
        {player / "shield_at_zero.wav", Wave(Hum(44100, 110.0), 1, 44100)},
        {player / "shield_regen_start.wav", Wave(Sweep(0.2, 44100, 300.0, 500.0, 0.3), 1, 44100)},
        {player / "shield_regenerate.wav", Wave(Sweep(0.6, 44100, 260.0, 780.0, 0.35), 1, 44100)},
        {player / "shield_regen_end.wav", Wave(Sweep(0.2, 44100, 500.0, 300.0, 0.3), 1, 44100)},
        {player / "damage_pierce_soft.wav", Wave(Tones({330.0}, 0.25, 44100, 0.45), 1, 44100)},
        {player / "damage_pierce_hard.wav", Wave(Tones({370.0}, 0.25, 44100, 0.45), 1, 44100)},
        {player / "damage_slash.wav", Wave(Tones({415.0}, 0.25, 44100, 0.45), 1, 44100)},
        {player / "damage_punch.wav", Wave(Tones({440.0}, 0.25, 44100, 0.45), 1, 44100)},
        {player / "damage_blast.wav", Wave(Tones({494.0}, 0.25, 44100, 0.45), 1, 44100)},
        {player / "damage_heat.wav", Wave(Tones({554.0}, 0.25, 44100, 0.45), 1, 44100)},
        {player / "damage_corrosive.wav", Wave(Tones({587.0}, 0.25, 44100, 0.45), 1, 44100)},
        {player / "damage_electricity.wav", Wave(Tones({659.0}, 0.25, 44100, 0.45), 1, 44100)},
        {player / "damage_psiops.wav", Wave(Tones({740.0}, 0.25, 44100, 0.45), 1, 44100)},
        {player / "damage_light.wav", Wave(Tones({831.0}, 0.25, 44100, 0.45), 1, 44100)},
        {player / "damage_sonic.wav", Wave(Tones({880.0}, 0.25, 44100, 0.45), 1, 44100)},
        // The well's upload bar, a sound per phase (tones draw no noise): a rising pair as it
        // starts, a soft pulse repeated while it fills, a low double tone as it pauses, a falling
        // glide as it starts over and three rising notes when it is done.
        {level / "FX" / "upload_init.wav", Wave(Tones({587.3, 880.0}, 0.12, 44100, 0.4), 1, 44100)},
        {level / "FX" / "upload_main.wav", Wave(Tones({440.0}, 0.5, 44100, 0.25), 1, 44100)},
        {level / "FX" / "upload_paused.wav", Wave(Tones({293.7, 293.7}, 0.15, 44100, 0.4), 1, 44100)},
        {level / "FX" / "upload_reset.wav", Wave(Tones({660.0, 220.0}, 0.35, 44100, 0.35, true), 1, 44100)},
        {level / "FX" / "upload_finished.wav", Wave(Tones({784.0, 987.8, 1174.7}, 0.1, 44100, 0.45), 1, 44100)},
        // The sample level's screens: the briefing's orders, spoken while the briefing shows, and
        // the three outcomes' words at the mission's end (Ogg Vorbis only, at their own rate).
        {level / "Speech" / "cinderholt_orders.ogg", vorbis_encoder::Encode(Speech(2.5, 22050, 150.0, 8), 1, 22050, 0.1f)},
        {level / "Speech" / "cinderholt_won.ogg", vorbis_encoder::Encode(Speech(1.5, 22050, 200.0, 5), 1, 22050, 0.1f)},
        {level / "Speech" / "cinderholt_lost.ogg", vorbis_encoder::Encode(Speech(1.5, 22050, 120.0, 4), 1, 22050, 0.1f)},
        {level / "Speech" / "cinderholt_recalled.ogg",
         vorbis_encoder::Encode(Speech(1.8, 22050, 110.0, 6), 1, 22050, 0.1f)},
        // The mission end's music ("Global_UIAudio.resources"): a bright call rising on a high note
        // held, then the menus' music follows; for a defeat a falling call on a low one.
        {menus / "Music" / "outcome_success.ogg",
         vorbis_encoder::Encode(Tones({784.0, 988.0, 1175.0, 1175.0, 1175.0, 1175.0}, 0.5, 22050, 0.5), 1, 22050,
                                0.1f)},
        {menus / "Music" / "outcome_death.ogg",
         vorbis_encoder::Encode(Tones({440.0, 370.0, 294.0, 294.0, 294.0, 294.0}, 0.5, 22050, 0.5), 1, 22050, 0.1f)},
        // The hand grenade ("global_aiweapons.resources"): its blast, the throw, the whoosh of
        // its flight, and the countdown it speaks in the player's hand.
        {weapons / "hand_grenade_explode.wav", Wave(Crackle(1.2, 44100, noise, 2.5), 1, 44100)},
        {weapons / "hand_grenade_throw.wav", Wave(Tailoff(0.25, 44100, noise), 1, 44100)},
        {weapons / "hand_grenade_flight.wav", Wave(Tailoff(0.5, 44100, noise), 1, 44100)},
        {weapons / "hand_grenade_countdown.wav", Wave(Speech(5.0, 44100, 200.0, 13), 1, 44100)},
        // The Mk2 rifle with its launcher: its report and tail-off, the grenade's launch, the dry
        // click and the reload; the rifle grenade's blast.
        {weapons / "launcher_shot_primary.wav", Wave(Gunshot(0.12, 44100, noise, 100.0, 40.0), 1, 44100)},
        {weapons / "launcher_tailoff_primary.wav", Wave(Tailoff(0.5, 44100, noise), 1, 44100)},
        {weapons / "launcher_launch.wav", Wave(Gunshot(0.2, 44100, noise, 60.0, 20.0), 1, 44100)},
        {weapons / "launcher_empty.wav", Wave(Clacks(0.08, 44100, {0.0}, 2200.0), 1, 44100)},
        {weapons / "launcher_reload.wav", Wave(Clacks(1.5, 44100, {0.1, 0.6, 1.2}, 1200.0), 1, 44100)},
        {weapons / "rifle_grenade_explode.wav", Wave(Crackle(0.9, 44100, noise, 3.5), 1, 44100)},
        // The baby plasma bug's bolt ("global_aibugs.resources"): a rushing lob as it leaves the
        // abdomen and a wet burst where it lands.
        {menus / "FX" / "Bugs" / "baby_plasma_bolt_fire.wav", Wave(Tailoff(0.5, 44100, noise), 1, 44100)},
        {menus / "FX" / "Bugs" / "baby_plasma_bolt_explode.wav", Wave(Doubled(Crackle(0.8, 22050, noise, 4.0)), 1, 44100)},
        // The wardens' chatter at the well: three lines of a second and a bit, at three pitches.
        {level / "Speech" / "cinderholt_chatter_1.ogg",
         vorbis_encoder::Encode(Speech(1.2, 22050, 160.0, 4), 1, 22050, 0.1f)},
        {level / "Speech" / "cinderholt_chatter_2.ogg",
         vorbis_encoder::Encode(Speech(1.3, 22050, 210.0, 5), 1, 22050, 0.1f)},
        {level / "Speech" / "cinderholt_chatter_3.ogg",
         vorbis_encoder::Encode(Speech(1.1, 22050, 260.0, 3), 1, 22050, 0.1f)},
        // The level-attack results' tick as each line shows, and the credits' own music: slow
        // chords under the slide show, looped (tones and chords draw no noise).
        {menus / "FX" / "ui_item_reveal.wav", Wave(Tones({1568.0, 2093.0}, 0.05, 44100, 0.4), 1, 44100)},
        {menus / "Music" / "credits_music.wav", Wave(CreditsMusic(44100), 1, 44100)},
        // The Mk2 rifle with its shotgun ("global_aiweapons.resources"): the rifle's report and
        // tail-off, the blast of the attachment (deep and long), the dry click and the reload.
        {weapons / "mk2_shotgun_shot_primary.wav", Wave(Gunshot(0.12, 44100, noise, 105.0, 45.0), 1, 44100)},
        {weapons / "mk2_shotgun_tailoff_primary.wav", Wave(Tailoff(0.55, 44100, noise), 1, 44100)},
        {weapons / "mk2_shotgun_shot_secondary.wav", Wave(Gunshot(0.3, 44100, noise, 55.0, 12.0), 1, 44100)},
        {weapons / "mk2_shotgun_empty.wav", Wave(Clacks(0.08, 44100, {0.0}, 2400.0), 1, 44100)},
        {weapons / "mk2_shotgun_reload.wav", Wave(Clacks(1.4, 44100, {0.1, 0.6, 1.1}, 1300.0), 1, 44100)},
        // The Mk2 rifle with its sight: the unzoomed and the sharper zoomed report with their
        // tail-offs, the dry click, the reload, and the sight's two slides (up rising, down falling).
        {weapons / "mk2_zoom_shot_primary.wav", Wave(Gunshot(0.12, 44100, noise, 115.0, 50.0), 1, 44100)},
        {weapons / "mk2_zoom_tailoff_primary.wav", Wave(Tailoff(0.6, 44100, noise), 1, 44100)},
        {weapons / "mk2_zoom_shot_secondary.wav", Wave(Gunshot(0.16, 44100, noise, 140.0, 80.0), 1, 44100)},
        {weapons / "mk2_zoom_tailoff_secondary.wav", Wave(Tailoff(0.8, 44100, noise), 1, 44100)},
        {weapons / "mk2_zoom_empty.wav", Wave(Clacks(0.08, 44100, {0.0}, 2700.0), 1, 44100)},
        {weapons / "mk2_zoom_reload.wav", Wave(Clacks(1.3, 44100, {0.1, 0.55, 1.05}, 1450.0), 1, 44100)},
        {weapons / "mk2_zoom_in.wav", Wave(Sweep(0.3, 44100, 600.0, 1400.0, 0.3), 1, 44100)},
        {weapons / "mk2_zoom_out.wav", Wave(Sweep(0.3, 44100, 1400.0, 600.0, 0.3), 1, 44100)},
        // The heavy shotgun: the single and the four-shell blast, the dry click and the pump.
        {weapons / "shotgun_shot_primary.wav", Wave(Gunshot(0.35, 44100, noise, 50.0, 10.0), 1, 44100)},
        {weapons / "shotgun_shot_secondary.wav", Wave(Gunshot(0.5, 44100, noise, 40.0, 6.0), 1, 44100)},
        {weapons / "shotgun_empty.wav", Wave(Clacks(0.1, 44100, {0.0}, 1900.0), 1, 44100)},
        {weapons / "shotgun_reload.wav", Wave(Clacks(0.9, 44100, {0.1, 0.45}, 800.0), 1, 44100)},
        // The electric fence ("global_aielectricfence.resources"): the sharp crack of a strike
        // and the low hum of a switched-on post, which loops without a jump.
        {menus / "FX" / "fence_crack.wav", Wave(Crackle(0.4, 44100, noise, 40.0), 1, 44100)},
        {menus / "FX" / "fence_post_hum.wav", Wave(Hum(44100, 100.0), 1, 44100)},
        // The drop pod ("global_aidroppod.resources"): a falling whistle as it comes in and the
        // crack of its shell bursting open. No noise drawn.
        {player / "drop_pod_descent.wav", Wave(Sweep(2.0, 44100, 900.0, 180.0, 0.4), 1, 44100)},
        {player / "drop_pod_burst.wav", Wave(Clacks(0.5, 44100, {0.0, 0.04, 0.09}, 260.0), 1, 44100)},
        // The player's steps ("Global_Material.resources"), two on each ground: a hard click on
        // rock, a soft thud in ash.
        {player / "step_rock_a.wav", Wave(Clacks(0.08, 44100, {0.0}, 1500.0), 1, 44100)},
        {player / "step_rock_b.wav", Wave(Clacks(0.08, 44100, {0.0}, 1700.0), 1, 44100)},
        {player / "step_ash_a.wav", Wave(Thud(0.12, 44100, 210.0), 1, 44100)},
        {player / "step_ash_b.wav", Wave(Thud(0.12, 44100, 240.0), 1, 44100)},
        // The ground bugs' deaths ("global_aibugs.resources"): the blaster's sac bursting, the
        // chariot's shell cracking, the cliff mite's long rattle.
        {menus / "FX" / "Bugs" / "blaster_death.wav", Wave(Crackle(0.4, 44100, noise, 12.0), 1, 44100)},
        {menus / "FX" / "Bugs" / "chariot_death.wav", Wave(Crackle(0.5, 44100, noise, 6.0), 1, 44100)},
        {menus / "FX" / "Bugs" / "cliff_mite_death.wav", Wave(Tailoff(0.9, 44100, noise), 1, 44100)},
        // The rocket launcher ("global_aiweapons.resources"): a stream rocket's whoosh, the volley's
        // deeper one, the dry click, the reload, a rocket's blast and the steady lock-on beeps.
        {weapons / "rocket_shot_primary.wav", Wave(Gunshot(0.25, 44100, noise, 70.0, 8.0), 1, 44100)},
        {weapons / "rocket_shot_secondary.wav", Wave(Gunshot(0.45, 44100, noise, 45.0, 5.0), 1, 44100)},
        {weapons / "rocket_empty.wav", Wave(Clacks(0.08, 44100, {0.0}, 2100.0), 1, 44100)},
        {weapons / "rocket_reload.wav", Wave(Clacks(1.4, 44100, {0.1, 0.7, 1.2}, 1100.0), 1, 44100)},
        {weapons / "rocket_explode.wav", Wave(Crackle(0.8, 44100, noise, 3.0), 1, 44100)},
        {weapons / "rocket_lock_on.wav", Wave(Tones({1760.0, 0.0}, 0.1, 44100, 0.3), 1, 44100)},
        // The missile launcher: the launch, the dry click, the reload, the stance's two switches
        // (up rising, down falling), the guidance tone (a loop), the engine (a loop) and the blast.
        {weapons / "missile_shot.wav", Wave(Gunshot(0.5, 44100, noise, 40.0, 4.0), 1, 44100)},
        {weapons / "missile_empty.wav", Wave(Clacks(0.08, 44100, {0.0}, 1800.0), 1, 44100)},
        {weapons / "missile_reload.wav", Wave(Clacks(1.4, 44100, {0.15, 0.8}, 700.0), 1, 44100)},
        {weapons / "missile_mode_switch_1.wav", Wave(Sweep(0.3, 44100, 900.0, 500.0, 0.3), 1, 44100)},
        {weapons / "missile_mode_switch_2.wav", Wave(Sweep(0.3, 44100, 500.0, 900.0, 0.3), 1, 44100)},
        {weapons / "missile_guidance_tone.wav", Wave(Hum(44100, 880.0), 1, 44100)},
        {weapons / "missile_engine.wav", Wave(Hum(44100, 90.0), 1, 44100)},
        {weapons / "missile_explode.wav", Wave(Crackle(1.5, 44100, noise, 2.0), 1, 44100)},
        // The sergeant's orders at the well, two lines in a low voice (no noise drawn).
        {level / "Speech" / "cinderholt_sergeant.ogg",
         vorbis_encoder::Encode(Speech(2.0, 22050, 120.0, 6), 1, 22050, 0.1f)},
        {level / "Speech" / "cinderholt_sergeant_watch.ogg",
         vorbis_encoder::Encode(Speech(1.2, 22050, 125.0, 4), 1, 22050, 0.1f)},
        // The flying bugs ("global_aibugs.resources"): the screech when one sees its prey (a
        // rising whistle), its death screech (falling), the glide it makes passing by (a soft
        // hiss) and the firefly's spurt of flame (a crackle that loops).
        {menus / "FX" / "Bugs" / "hopper_screech.wav", Wave(Sweep(0.4, 44100, 1800.0, 2600.0, 0.35), 1, 44100)},
        {menus / "FX" / "Bugs" / "hopper_screech_die.wav", Wave(Sweep(0.6, 44100, 2400.0, 700.0, 0.35), 1, 44100)},
        {menus / "FX" / "Bugs" / "hopper_glide.wav", Wave(Tailoff(0.8, 44100, noise), 1, 44100)},
        {menus / "FX" / "Bugs" / "firefly_spurt.wav", Wave(Crackle(0.5, 44100, noise, 30.0), 1, 44100)},
        // The flying craft ("global_aivehicles.resources"): the dropships' and the bomber's engine
        // and hover loops (half a second each, looped), the climb and the descent, then the
        // relief dropship's pilot lines; the fly-bys draw noise, so they come last.
        {menus / "FX" / "Vehicles" / "dropship_engine.wav", Wave(Hum(44100, 82.0), 1, 44100)},
        {menus / "FX" / "Vehicles" / "dropship_hover.wav", Wave(Hum(44100, 123.0), 1, 44100)},
        {menus / "FX" / "Vehicles" / "dropship_ascend.wav", Wave(Sweep(1.5, 44100, 180.0, 520.0, 0.4), 1, 44100)},
        {menus / "FX" / "Vehicles" / "dropship_descend.wav", Wave(Sweep(1.5, 44100, 520.0, 180.0, 0.4), 1, 44100)},
        {menus / "FX" / "Vehicles" / "bomber_engine.wav", Wave(Hum(44100, 61.0), 1, 44100)},
        {menus / "FX" / "Vehicles" / "bomber_hover.wav", Wave(Hum(44100, 92.0), 1, 44100)},
        {menus / "FX" / "Vehicles" / "bomber_ascend.wav", Wave(Sweep(1.5, 44100, 140.0, 420.0, 0.4), 1, 44100)},
        {menus / "FX" / "Vehicles" / "bomber_descend.wav", Wave(Sweep(1.5, 44100, 420.0, 140.0, 0.4), 1, 44100)},
        {level / "Speech" / "relief_pilot_landing.wav", Wave(Speech(1.4, 44100, 150.0, 5), 1, 44100)},
        {level / "Speech" / "relief_pilot_takeoff.wav", Wave(Speech(1.2, 44100, 160.0, 4), 1, 44100)},
        {level / "Speech" / "relief_pilot_dropoff.wav", Wave(Speech(1.6, 44100, 145.0, 6), 1, 44100)},
        {menus / "FX" / "Vehicles" / "dropship_flyby.wav", Wave(Tailoff(1.4, 44100, noise), 1, 44100)},
        {menus / "FX" / "Vehicles" / "bomber_flyby.wav", Wave(Tailoff(1.8, 44100, noise), 1, 44100)},
        // The Mk4 rifle ("global_aiweapons.resources"): its report and echo, the grenade's thump,
        // the dry click, the tube's reload, and the long and the short hiss of its vents.
        {weapons / "mk4_shot_primary.wav", Wave(Gunshot(0.1, 44100, noise, 90.0, 35.0), 1, 44100)},
        {weapons / "mk4_tailoff_primary.wav", Wave(Tailoff(0.5, 44100, noise), 1, 44100)},
        {weapons / "mk4_shot_secondary.wav", Wave(Gunshot(0.25, 44100, noise, 35.0, 8.0), 1, 44100)},
        {weapons / "mk4_empty.wav", Wave(Clacks(0.08, 44100, {0.0}, 2300.0), 1, 44100)},
        {weapons / "mk4_reload.wav", Wave(Clacks(1.2, 44100, {0.1, 0.7}, 1100.0), 1, 44100)},
        {weapons / "mk4_vent.wav", Wave(Tailoff(1.0, 44100, noise), 1, 44100)},
        {weapons / "mk4_vent_short.wav", Wave(Tailoff(0.4, 44100, noise), 1, 44100)},
        // The railgun: the crack of the beam, the dry click, the slug loading, the sight's two
        // whines.
        {weapons / "railgun_shot.wav", Wave(Gunshot(0.4, 44100, noise, 200.0, 20.0), 1, 44100)},
        {weapons / "railgun_empty.wav", Wave(Clacks(0.08, 44100, {0.0}, 3100.0), 1, 44100)},
        {weapons / "railgun_reload.wav", Wave(Clacks(1.6, 44100, {0.2, 0.9, 1.4}, 900.0), 1, 44100)},
        {weapons / "railgun_zoom_in.wav", Wave(Sweep(0.25, 44100, 500.0, 1800.0, 0.3), 1, 44100)},
        {weapons / "railgun_zoom_out.wav", Wave(Sweep(0.25, 44100, 1800.0, 500.0, 0.3), 1, 44100)},
        // The launchers' illumination flare ("global_aiweapons.resources"): its burn, a low hum
        // that loops, and the pop of its ignition. No noise drawn.
        {weapons / "projectile_flare_burn.wav", Wave(Hum(44100, 140.0), 1, 44100)},
        {weapons / "projectile_flare_pop.wav", Wave(Clacks(0.15, 44100, {0.0}, 600.0), 1, 44100)},
        // The mounted double gun ("global_aiweapons.resources"): one barrel's heavy report and the
        // rattle that dies away after a stream of them.
        {weapons / "static_gun_double_shot.wav", Wave(Gunshot(0.15, 44100, noise, 80.0, 30.0), 1, 44100)},
        {weapons / "static_gun_double_tailoff.wav", Wave(Tailoff(0.9, 44100, noise), 1, 44100)},
        // The thrown hand grenade's second whoosh, a falling whistle: the throw picks one of the
        // two at random ("SndHandGrenadeThrown"). No noise drawn.
        {weapons / "hand_grenade_flight_whistle.wav", Wave(Sweep(0.5, 44100, 1100.0, 450.0, 0.3), 1, 44100)},
        // The baby tanker bug's fireball ("global_aibugs.resources"): a rising roar while it flies,
        // which loops, and the low thud where it bursts. No noise drawn.
        {menus / "FX" / "Bugs" / "fireball_bolt_fire.wav", Wave(Hum(44100, 175.0), 1, 44100)},
        {menus / "FX" / "Bugs" / "fireball_bolt_explode.wav", Wave(Thud(0.6, 44100, 70.0), 1, 44100)},
        // The command ship's three outcomes' words at its mission's end (Ogg Vorbis only, at
        // their own rate), voiced apart from Cinderholt's. No noise drawn.
        {ship / "Speech" / "commandship_won.ogg", vorbis_encoder::Encode(Speech(1.6, 22050, 170.0, 6), 1, 22050, 0.1f)},
        {ship / "Speech" / "commandship_lost.ogg", vorbis_encoder::Encode(Speech(1.6, 22050, 135.0, 5), 1, 22050, 0.1f)},
        {ship / "Speech" / "commandship_recalled.ogg",
         vorbis_encoder::Encode(Speech(1.9, 22050, 100.0, 7), 1, 22050, 0.1f)},
        // The flip-book explosion's own sound ("SndExplosion_1") and the bomber's napalm bomb,
        // heard every fourth launch of a line ("SndExplodeBomb"). Their noise is drawn last, so
        // the files above stay as they were.
        {menus / "FX" / "explosion_1.wav", Wave(Crackle(1.0, 44100, noise, 2.8), 1, 44100)},
        {menus / "FX" / "explode_bomb.wav", Wave(Doubled(Crackle(1.6, 22050, noise, 1.8)), 1, 44100)},
        // The patter of grit falling back after a ground blast ("SndDebrisShower"); drawn after
        // every other file's noise.
        {menus / "FX" / "debris_shower.wav", Wave(Doubled(Crackle(1.4, 22050, noise, 1.2)), 1, 44100)},
    };
    for (const File& file : files) {
        if (!WriteFile(file.path, file.bytes)) {
            std::fprintf(stderr, "cannot write %s\n", file.path.c_str());
            return 1;
        }
        std::printf("%s (%zu bytes)\n", file.path.c_str(), file.bytes.size());
    }
    return 0;
}
