// Bump-specular, point light, rigid mesh: the shared per-light vertex steps (PerLightVertex.inc);
// vT4 the unnormalised direction to the light, vT5 the attenuation-volume coordinate.
#define TOL_POINT 1
#include "PerLightVertex.inc"
void main() {
    PerLightVertex();
}
