// Three-texture blend, spot light at c7.xyz (c7.w = 1 / range), c5 = (negated direction, tan of
// the cone): the shared steps; vD1.x = max(dot(n, normalize(c7.xyz - p)), 0); vT3.xy the spot
// texture's coordinate: the offset across the axis over (depth along the axis * c5.w),
// * 0.5 + 0.5; vT3.z = the depth along the axis * c7.w.
#include "TexBlend3Common.inc"
// constant SpotAxis vc5 1
// constant LightPosition vc7 1
void main() {
    BlendVertex();
    vec3 toLight = vc[7].xyz - BlendWorld;
    vD1 = vec4(max(dot(BlendNormal, normalize(toLight)), 0.0));
    vec3 axis = -vc[5].xyz;
    vec3 d = BlendWorld - vc[7].xyz;
    float depth = max(dot(d, axis), 0.0001);
    vec3 across = d - axis * dot(d, axis);
    vec3 side = normalize(abs(axis.y) < 0.99 ? cross(axis, vec3(0.0, 1.0, 0.0)) : cross(axis, vec3(1.0, 0.0, 0.0)));
    vec3 up = cross(side, axis);
    vT3 = vec4(vec2(dot(across, side), dot(across, up)) / (depth * vc[5].w) * 0.5 + 0.5, depth * vc[7].w, 1.0);
}
