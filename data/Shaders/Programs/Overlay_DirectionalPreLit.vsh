// Overlay, pre-lit pass, no vertex lights: the shared per-light vertex steps with the
// directional light; vD0.rgb the baked light of the pre-lit vertex (its second
// colour), vD0.a the first colour's alpha.
#define TOL_DIRECTIONAL 1
#include "PerLightVertex.inc"
void main() {
    PerLightVertex();
    vD0 = vec4(aColor1.rgb, aColor0.a);
}
