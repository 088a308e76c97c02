#include "audio/AudioHost.h"

namespace {

AudioHost& Host() {
    static AudioHost host;
    return host;
}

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
