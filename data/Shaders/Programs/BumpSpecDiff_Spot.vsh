// Bump-specular, spot light, rigid mesh: the shared per-light vertex steps (PerLightVertex.inc);
// vT4 the unnormalised direction to the light, vT5 the attenuation-volume coordinate, vT6 the
// projected spot coordinate (c92-c95; c10-c13 for a skinned mesh).
#define TOL_SPOT 1
#include "PerLightVertex.inc"
void main() {
    PerLightVertex();
}
