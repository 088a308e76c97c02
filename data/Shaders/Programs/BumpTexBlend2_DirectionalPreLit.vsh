// Two-texture blend, pre-lit pass, no vertex lights: the shared steps of TexBlend2Vertex.inc;
// vD0.rgb the baked light, vD0.a the blend weight.
#define TOL_DIRECTIONAL 1
#include "TexBlend2Vertex.inc"
void main() {
    TexBlend2Vertex();
}
