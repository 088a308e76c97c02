// Overlay, spot light, rigid mesh: the shared per-light vertex steps (PerLightVertex.inc);
// the offsets register carries the scroll.
#define TOL_SPOT 1
#include "PerLightVertex.inc"
void main() {
    PerLightVertex();
}
