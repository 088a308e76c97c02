// The program's sound device. The application opens it through the start-up choice once the
// render device exists and releases it in the shut-down, so a run's sound (and a headless run's
// capture file) lasts from start-up to the end.
#pragma once

namespace snd {
class Device;
}

// Opens the device when none is open; a device that cannot open falls back to the headless
// mixer (see platform/audio/Audio.h), so there is always one after this.
void OpenAppSoundDevice();
// True when there was a device to release.
bool CloseAppSoundDevice();
// The open device, or null.
snd::Device* AppSoundDevice();
