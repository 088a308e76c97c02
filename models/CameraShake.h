// The process-wide camera-shake switch that every camera shaker consults. It is on at program
// start; while it is off, a shaker's per-frame step reports itself finished without moving the
// camera.
#pragma once

void SetCameraShakeEnabled(bool enabled);
bool IsCameraShakeEnabled();
