#include "models/CameraShake.h"

namespace {
bool g_CameraShakeEnabled = true;
}  // namespace

void SetCameraShakeEnabled(bool enabled) {
    g_CameraShakeEnabled = enabled;
}

bool IsCameraShakeEnabled() {
    return g_CameraShakeEnabled;
}
