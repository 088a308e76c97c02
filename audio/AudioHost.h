// AudioHost: what the audio layer asks of the application above it, one hook per question. The
// application installs its own at start-up (app/AppGameServices.cpp); tests install theirs. A
// hook left empty answers the default written beside it, which is the setting's own default.
#pragma once

#include <functional>

struct AudioHost {
    // The setting "UseOggSound": 1 makes a sound prefer its Ogg Vorbis sibling file.
    std::function<int()> useOggSound;

    static constexpr int kDefaultUseOggSound = 1;
};

// Replaces every hook at once.
void SetAudioHost(const AudioHost& host);
const AudioHost& GetAudioHost();

// The answers, through the hook or its default.
int AudioUseOggSound();
