// Two-texture blend, pre-lit pass with vertex lights: as the pre-lit program, vD0.rgb = the
// baked light + VertexLights(world, normal).
#define TOL_DIRECTIONAL 1
#include "TexBlend2Vertex.inc"
#include "PerLightVertexLights.inc"
void main() {
    TexBlend2Vertex();
    vD0 = vec4(aColor1.rgb + VertexLights(BlendWorld, BlendNormal), aColor0.a);
}
