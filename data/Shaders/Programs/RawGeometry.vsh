// Raw geometry: the position through the object's matrix and the frame matrix, nothing else.
#include "ModelCommon.inc"
void main() {
    oPos = WorldToClip(ToWorld(vec4(aPosition0.xyz, 1.0)));
}
