// The vertex program of the full-screen passes: the position as the vertex gives it, the two
// colours and the four coordinate sets passed on unchanged.
void main() {
    oPos = vec4(aPosition0.xyz, 1.0);
    vD0 = aColor0;
    vD1 = aColor1;
    vT0 = aTexCoord0;
    vT1 = aTexCoord1;
    vT2 = aTexCoord2;
    vT3 = aTexCoord3;
}
