// Overlay, vertex-light pass: the shared per-light vertex steps; vD1.rgb =
// VertexLights(world, normal) (PerLightVertexLights.inc), the four vertex lights summed.
#define TOL_DIRECTIONAL 1
#include "PerLightVertex.inc"
#include "PerLightVertexLights.inc"
void main() {
    PerLightVertex();
    vD1 = vec4(VertexLights(PerLightWorld, PerLightNormal), 1.0);
}
