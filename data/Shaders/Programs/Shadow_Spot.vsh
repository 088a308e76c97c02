// Stencil volume, spot light at c7.xyz (c5 its negated direction and cone, c6 its shifted
// origin): extruded as from a point light: a vertex whose world normal n faces away from the
// light (dot(n, c7.xyz - p) < c0.z) moves c0.w units straight away from it:
// p' = p + normalize(p - c7.xyz) * c0.w. Then the biased frame matrix.
#include "ModelCommon.inc"
// constant SpotAxis vc5 1
// constant SpotOrigin vc6 1
// constant LightPosition vc7 1
void main() {
    vec3 p = ToWorld(vec4(aPosition0.xyz, 1.0));
    vec3 n = ToWorld(vec4(aNormal0.xyz, 0.0));
    vec3 toLight = vc[7].xyz - p;
    float away = dot(n, toLight) < vc[0].z ? 1.0 : 0.0;
    oPos = WorldToClip(p - normalize(toLight) * (vc[0].w * away));
}
