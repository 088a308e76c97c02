// Shadow-atlas caster: the world position through the biased frame matrix c1-c4; the texture
// coordinate passed on in vT0.
// constant FrameMatrix vc1 4
void main() {
    vec4 w = vec4(aPosition0.xyz, 1.0);
    oPos = vec4(dot(w, vc[1]), dot(w, vc[2]), dot(w, vc[3]), dot(w, vc[4]));
    vT0 = vec4(aTexCoord0.xy, 0.0, 1.0);
}
