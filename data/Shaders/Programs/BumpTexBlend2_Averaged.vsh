// Two-texture blend, vertex-light pass: the shared steps; vD1.rgb = VertexLights(world, normal).
#define TOL_DIRECTIONAL 1
#include "TexBlend2Vertex.inc"
#include "PerLightVertexLights.inc"
void main() {
    TexBlend2Vertex();
    vD1 = vec4(VertexLights(BlendWorld, BlendNormal), 1.0);
}
