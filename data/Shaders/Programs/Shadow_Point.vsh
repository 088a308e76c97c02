// Stencil volume, point light at c7.xyz: a vertex whose world normal n faces away from the light
// (dot(n, c7.xyz - p) < c0.z, c0 = (0, 0.5, -0.00001, 500)) moves c0.w units straight away from
// it: p' = p + normalize(p - c7.xyz) * c0.w; the others stay. Then the biased frame matrix.
#include "ModelCommon.inc"
// constant LightPosition vc7 1
void main() {
    vec3 p = ToWorld(vec4(aPosition0.xyz, 1.0));
    vec3 n = ToWorld(vec4(aNormal0.xyz, 0.0));
    vec3 toLight = vc[7].xyz - p;
    float away = dot(n, toLight) < vc[0].z ? 1.0 : 0.0;
    oPos = WorldToClip(p - normalize(toLight) * (vc[0].w * away));
}
