// Stencil volume, directional light: c5.xyz points towards the light. A vertex whose world normal
// n faces away from it (dot(n, c5.xyz) < c0.z, c0 = (0, 0.5, -0.00001, 500)) moves c0.w units
// away from the light: p' = p - c5.xyz * c0.w; the others stay. Then the biased frame matrix.
#include "ModelCommon.inc"
// constant ToLight vc5 1
void main() {
    vec3 p = ToWorld(vec4(aPosition0.xyz, 1.0));
    vec3 n = ToWorld(vec4(aNormal0.xyz, 0.0));
    float away = dot(n, vc[5].xyz) < vc[0].z ? 1.0 : 0.0;
    oPos = WorldToClip(p - vc[5].xyz * (vc[0].w * away));
}
