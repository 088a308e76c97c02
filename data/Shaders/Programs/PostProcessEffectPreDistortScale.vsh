// The swirl quad turned and scaled by the rows c0 to c3 (the transposed matrix), in the old clip
// space; its coordinates passed on.
void main() {
    vec4 p = vec4(aPosition0.xyz, 1.0);
    oPos = vec4(dot(p, vc[0]), dot(p, vc[1]), 0.0, 1.0);
    vD0 = aColor0;
    vT0 = aTexCoord0;
}
