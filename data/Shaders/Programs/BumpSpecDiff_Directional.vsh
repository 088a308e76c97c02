// Bump-specular, directional light, rigid mesh: the shared per-light vertex steps
// (PerLightVertex.inc) with the light direction c5 in vT4.
#define TOL_DIRECTIONAL 1
#include "PerLightVertex.inc"
void main() {
    PerLightVertex();
}
