// Normals view: the world normal n (normalised) as a colour: vD0 = (n * c0.y + c0.y, c0.z),
// that is (n * 0.5 + 0.5, 1) with c0 = (0, 0.5, 1, 0.5).
#include "ModelCommon.inc"
void main() {
    oPos = WorldToClip(ToWorld(vec4(aPosition0.xyz, 1.0)));
    vec3 n = normalize(ToWorld(vec4(aNormal0.xyz, 0.0)));
    vD0 = vec4(n * vc[0].y + vc[0].y, vc[0].z);
}
