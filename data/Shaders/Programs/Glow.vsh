// Glow: the position through the object's matrix and the frame matrix; the texture coordinate
// scaled by c9.xy and moved by c9.zw: vT0.xy = uv * c9.xy + c9.zw.
#include "ModelCommon.inc"
// constant TexturePlacement vc9 1
void main() {
    oPos = WorldToClip(ToWorld(vec4(aPosition0.xyz, 1.0)));
    vT0 = vec4(aTexCoord0.xy * vc[9].xy + vc[9].zw, 0.0, 1.0);
    vD0 = aColor0;
}
