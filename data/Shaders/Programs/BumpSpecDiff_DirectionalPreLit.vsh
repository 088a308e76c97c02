// Bump-specular, pre-lit pass, no vertex lights: the shared per-light vertex steps with the
// directional light; vD0 the baked light of the pre-lit vertex.
#define TOL_DIRECTIONAL 1
#include "PerLightVertex.inc"
void main() {
    PerLightVertex();
}
