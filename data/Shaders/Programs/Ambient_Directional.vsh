// Ambient only, directional light, rigid mesh (bump-specular and overlay): the shared per-light
// vertex steps (PerLightVertex.inc); the pixel programs read vT0 (diffuse coordinate), vD0 (the
// vertex colour).
#define TOL_DIRECTIONAL 1
#include "PerLightVertex.inc"
void main() {
    PerLightVertex();
}
