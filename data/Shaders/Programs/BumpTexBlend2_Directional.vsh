// Two-texture blend, directional light: the shared steps of TexBlend2Vertex.inc.
#define TOL_DIRECTIONAL 1
#include "TexBlend2Vertex.inc"
void main() {
    TexBlend2Vertex();
}
