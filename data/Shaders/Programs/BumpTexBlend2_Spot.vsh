// Two-texture blend, spot light: the shared steps of TexBlend2Vertex.inc.
#define TOL_SPOT 1
#include "TexBlend2Vertex.inc"
void main() {
    TexBlend2Vertex();
}
