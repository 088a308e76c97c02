// Two-texture blend, point light: the shared steps of TexBlend2Vertex.inc.
#define TOL_POINT 1
#include "TexBlend2Vertex.inc"
void main() {
    TexBlend2Vertex();
}
