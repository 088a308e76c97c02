// Depth view: the depth d = dot(clip position, c9), c9 = (0, 0, 1 / far distance, 0) for a
// perspective projection and (0, 0, 1, 0) for an orthographic one, as a grey: vD0 = (d, d, d, 1).
#include "ModelCommon.inc"
// constant DepthScale vc9 1
void main() {
    oPos = WorldToClip(ToWorld(vec4(aPosition0.xyz, 1.0)));
    float d = dot(oPos, vc[9]);
    vD0 = vec4(d, d, d, vc[0].z);
}
