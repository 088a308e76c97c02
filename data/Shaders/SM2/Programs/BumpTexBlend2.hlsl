// Two textures blended by the vertex alpha over one normal map; rigid programs only.
// Shader model 2 programs: the renderer writes the light terms straight into the pixel registers
// c0 to c4 (ImpPixel.inc).
#define TOL_IMP_TEXBLEND2 1
#define TOL_IMP_SPOTSTAGE 4
#include "ImpVertex.inc"
#include "ImpPixel.inc"
#include "ImpEntries.inc"
