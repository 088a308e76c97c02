// Ambient only, point light, rigid mesh (bump-specular and overlay): the shared per-light
// vertex steps (PerLightVertex.inc); the pixel programs read vT0 (diffuse coordinate), vD0 (the
// vertex colour) and vT5 (the attenuation-volume coordinate).
#define TOL_POINT 1
#include "PerLightVertex.inc"
void main() {
    PerLightVertex();
}
