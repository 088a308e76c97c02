// Overlay, pre-lit pass with vertex lights: as the pre-lit program, vD0.rgb = the baked (second colour)
// light + VertexLights(world, normal) (PerLightVertexLights.inc).
#define TOL_DIRECTIONAL 1
#include "PerLightVertex.inc"
#include "PerLightVertexLights.inc"
void main() {
    PerLightVertex();
    vD0 = vec4(aColor1.rgb + VertexLights(PerLightWorld, PerLightNormal), aColor0.a);
}
