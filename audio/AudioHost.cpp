#include "audio/AudioHost.h"

#include "core/HookRegistry.h"

namespace {

AudioHost& Host() {
    static AudioHost host;
    return host;
}

const HookDeclaration kUseOggSoundHook("audio/AudioHost.h:SetAudioHost.useOggSound",
                                       [] { return Host().useOggSound != nullptr; });

}  // namespace

void SetAudioHost(const AudioHost& host) {
    Host() = host;
}

const AudioHost& GetAudioHost() {
    return Host();
}

int AudioUseOggSound() {
    const AudioHost& host = Host();
    return host.useOggSound ? host.useOggSound() : AudioHost::kDefaultUseOggSound;
}
