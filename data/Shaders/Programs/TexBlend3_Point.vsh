// Three-texture blend, point light at c7.xyz (c7.w = 1 / range): the shared steps; vD1.x =
// max(dot(n, normalize(c7.xyz - p)), 0); vT3.xyz = (p - c7.xyz) * c7.w * 0.5 + 0.5, the
// position in the attenuation volume.
#include "TexBlend3Common.inc"
// constant LightPosition vc7 1
void main() {
    BlendVertex();
    vec3 toLight = vc[7].xyz - BlendWorld;
    vD1 = vec4(max(dot(BlendNormal, normalize(toLight)), 0.0));
    vT3 = vec4((BlendWorld - vc[7].xyz) * vc[7].w * 0.5 + 0.5, 1.0);
}
