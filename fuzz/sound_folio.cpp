// Sound scripts: folios, their groups and elements, pitched and randomised sounds and plain ones,
// naming each other in any order, themselves included. The input is a resource script; a small
// WAV file lies in a scratch data root for the plain sounds that name it.
//
// Promises, checked against the rules replayed from the same random numbers:
// - Reading and loading end, whatever the references (a sound that lists itself, a folio that
//   sounds itself through its elements).
// - A folio's playable schedules each group, in list order, at now + MinTime + the draw's share
//   of (MaxTime - MinTime), then picks its element: the one whose hundredth-wide share holds the
//   draw strictly inside, or the one before when the draw falls on a bound.
// - The current group is then the first of the earliest groups before 9999999.999, or the one
//   before when no group is; the sound selected is its current element's.
// - Every sound's playable plays, is updated while the game time passes and is given back without
//   a crash or a circle, and then no playable of any sound is left alive.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/AudioHost.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "audio/ResourceSound.h"
#include "audio/ResourceSoundFolio.h"
#include "audio/SoundFolioGroup.h"
#include "core/DirectoryNode.h"
#include "core/ObjectRegistry.h"
#include "core/RandomR250.h"
#include "core/TextObjectReader.h"
#include "fuzz/FuzzSupport.h"
#include "game/objects/GameTime.h"
#include "game/objects/PackageManager.h"
#include "resources/ResourceManager.h"

namespace {

constexpr double kDrawScale = 1.0 / 4294967296.0;

void PutLE(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char(value >> (8 * i)));
}

// A mono 44100 Hz 16-bit WAV file of a few samples, at Sounds\FX\crack.wav.
void WriteSoundFile() {
    std::string format, file;
    PutLE(format, 1, 2);
    PutLE(format, 1, 2);
    PutLE(format, 44100, 4);
    PutLE(format, 88200, 4);
    PutLE(format, 2, 2);
    PutLE(format, 16, 2);
    const std::string samples = "\x01\x02\x03\x04\x05\x06\x07\x08";
    file = "RIFF";
    PutLE(file, uint32_t(4 + 8 + format.size() + 8 + samples.size()), 4);
    file += "WAVEfmt ";
    PutLE(file, uint32_t(format.size()), 4);
    file += format + "data";
    PutLE(file, uint32_t(samples.size()), 4);
    file += samples;
    fuzz::FreshFolder(fuzz::Scratch() + "/Sounds/FX");
    fuzz::WriteFile(fuzz::Scratch() + "/Sounds/FX/crack.wav", file);
}

std::vector<ResourceSound*> LiveSounds() {
    std::vector<ResourceSound*> out;
    for (Abstract* object : LoadedObjectList())
        if (auto* sound = ObjectRegistry::Instance().FindLiveAs<ResourceSound>(object)) out.push_back(sound);
    return out;
}

void CheckNoPlayableLeft() {
    for (ResourceSound* sound : LiveSounds()) FUZZ_CHECK(sound->GetPlayableCount() == 0);
}

// The folio's scheduling against the rules, from a copy of the random numbers it draws.
void CheckFolio(ResourceSoundFolio& folio, double now) {
    RandomR250Generator draws = GlobalRandomR250();
    struct Expected {
        SoundFolioGroup* group;
        uint32_t timeDraw;
        uint32_t elementDraw;
        int32_t elementBefore;
    };
    std::vector<Expected> expected;
    for (size_t i = 0; i < folio.GetGroups().Size(); ++i) {
        if (SoundFolioGroup* group = folio.GetGroups().Get(i)) {
            const uint32_t time = draws.Next();
            const uint32_t element = draws.Next();
            expected.push_back({group, time, element, group->GetCurrentElement()});
        }
    }
    const int32_t currentBefore = folio.GetCurrentGroupIndex();
    AudioPlayable* playable = folio.CreatePlayable();
    FUZZ_CHECK(playable != nullptr);

    for (size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        // A group listed again is scheduled again: its last turn stands, and the choice it
        // started from is the one its turn before made.
        bool listedAgain = false, listedBefore = false;
        for (size_t j = 0; j < expected.size(); ++j) {
            if (expected[j].group != e.group) continue;
            listedAgain |= j > i;
            listedBefore |= j < i;
        }
        if (listedAgain) continue;
        SoundFolioGroup& group = *e.group;
        const double low = group.GetMinTime(), high = group.GetMaxTime();
        const double share = double(e.timeDraw) * kDrawScale;  // [0, 1)
        if (std::isfinite(low) && std::isfinite(high) && std::fabs(high - low) < 1e30) {
            const double exact = now + low + share * (high - low);
            const double slack = std::fabs(high - low) * 1e-6 + std::fabs(now + low) * 1e-15 + 1e-9;
            FUZZ_CHECK(std::fabs(group.GetNextTime() - exact) <= slack);
        }
        const size_t count = group.GetElements().Size();
        const int32_t chosen = group.GetCurrentElement();
        if (listedBefore) {
            FUZZ_CHECK(chosen >= -1);
            continue;
        }
        if (count == 0) {
            FUZZ_CHECK(chosen == e.elementBefore);
            continue;
        }
        // The draw as a share of a hundred; the element whose share holds it, unless it lies on
        // a bound (within the rounding of single precision, which grows with the count), where
        // the choice may stay. A choice kept from a longer list may lie past this one's end.
        const double f = double(e.elementDraw) * kDrawScale * 100.0;
        const double width = 100.0 / double(count);
        const double place = f / width;
        const auto bound = int32_t(std::round(place));
        const double fromBound = std::fabs(place - double(bound)) * width;
        if (fromBound > 1e-4 + 2e-5 * double(count))
            FUZZ_CHECK(chosen == int32_t(std::floor(place)));
        else
            FUZZ_CHECK(chosen == e.elementBefore || chosen == bound - 1 || chosen == bound);
        FUZZ_CHECK(chosen == e.elementBefore || (chosen >= 0 && chosen < int32_t(count)));
    }

    // The first of the earliest groups before the never-time, or the one before.
    int32_t earliest = -1;
    double best = ResourceSoundFolio::kNeverTime;
    for (size_t i = 0; i < folio.GetGroups().Size(); ++i) {
        SoundFolioGroup* group = folio.GetGroups().Get(i);
        if (group && group->GetNextTime() < best) {
            best = group->GetNextTime();
            earliest = int32_t(i);
        }
    }
    FUZZ_CHECK(folio.GetCurrentGroupIndex() == (earliest >= 0 ? earliest : currentBefore));
    SoundFolioGroup* current = folio.GetCurrentGroup();
    ResourceSound* sound = folio.SelectNextSound();
    if (!current || current->GetCurrentElement() < 0) {
        FUZZ_CHECK(sound == nullptr);
    } else {
        SoundFolioElement* element = current->GetElements().Get(size_t(current->GetCurrentElement()));
        FUZZ_CHECK(sound == (element ? element->GetSound() : nullptr));
    }
    folio.DestroyPlayable(playable);
    FUZZ_CHECK(AudioPlayable::FindLive(playable) == nullptr);
}

void Reset() {
    for (Abstract* object : LoadedObjectList())
        if (Abstract* live = ObjectRegistry::Instance().FindLive(object)) delete live;
    LoadedObjectList().clear();
    AudioPlayableManager::DestroyInstance();
    ResourceManager::DestroyInstance();
    PackageManager::DestroyInstance();
    GameTime::SetSessionClock(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        WriteSoundFile();
        DataRootNode().SetName(fuzz::Scratch());
        SetAudioHost(AudioHost());
        return true;
    }();
    (void)ready;
    SeedRandomR250();

    LoadedObjectList().clear();
    LoadScriptText("fuzz", std::string_view(reinterpret_cast<const char*>(data), size));
    ReflectLoadedObjects(true);

    // Without a session the folios schedule from game time 0.
    for (ResourceSound* sound : LiveSounds())
        if (auto* folio = dynamic_cast<ResourceSoundFolio*>(sound)) CheckFolio(*folio, 0.0);
    CheckNoPlayableLeft();

    // Every sound plays while game time passes, then goes back.
    static GameTime clock;
    GameTime::SetSessionClock(&clock);
    AudioPlayableManager& manager = AudioPlayableManager::Instance();
    for (ResourceSound* sound : LiveSounds()) {
        clock.Reset(100.0);
        if (auto* folio = dynamic_cast<ResourceSoundFolio*>(sound)) CheckFolio(*folio, 100.0);
        AudioPlayable* playable = sound->CreatePlayable();
        if (!playable) continue;
        manager.Play(playable, play_flags::kPlayBeside, nullptr, 0);
        for (double t = 100.0; t < 160.0; t += 7.5) {
            clock.Reset(t);
            manager.Update();
        }
        manager.Stop(playable);
        if (AudioPlayable::FindLive(playable)) ResourceSound::GiveBack(playable);
        FUZZ_CHECK(AudioPlayable::FindLive(playable) == nullptr);
        CheckNoPlayableLeft();
    }
    Reset();
    return 0;
}
