// Unlit: the position through the object's matrix and the frame matrix; the texture coordinate
// moved by the scroll offsets: vT0.xy = uv + c9.xy; the vertex colour passed on in vD0.
#include "ModelCommon.inc"
// constant Scroll vc9 1
void main() {
    oPos = WorldToClip(ToWorld(vec4(aPosition0.xyz, 1.0)));
    vT0 = vec4(aTexCoord0.xy + vc[9].xy, 0.0, 1.0);
    vD0 = aColor0;
}
