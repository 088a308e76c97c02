// Three-texture blend, directional light: the shared steps; vD1.x = max(dot(n, c5.xyz), 0), the
// direct term of the light whose negated direction c5 holds.
#include "TexBlend3Common.inc"
// constant ToLight vc5 1
void main() {
    BlendVertex();
    vD1 = vec4(max(dot(BlendNormal, vc[5].xyz), 0.0));
}
