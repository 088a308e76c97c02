// Overlay, directional light, rigid mesh: the shared per-light vertex steps (PerLightVertex.inc);
// the offsets register carries the scroll.
#define TOL_DIRECTIONAL 1
#include "PerLightVertex.inc"
void main() {
    PerLightVertex();
}
