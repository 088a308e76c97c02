// Two-texture blend, pre-lit pass, no vertex lights: the shared steps of TexBlend2Vertex.inc;
// vD0.rgb the baked light (the pre-lit vertex's second colour),
// vD0.a the blend weight (the first colour's alpha).
#define TOL_DIRECTIONAL 1
#include "TexBlend2Vertex.inc"
void main() {
    TexBlend2Vertex();
    vD0 = vec4(aColor1.rgb, aColor0.a);
}
