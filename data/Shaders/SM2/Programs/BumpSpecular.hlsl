// Bump-mapped materials with diffuse and specular light.
// Shader model 2 programs: the renderer writes the light terms straight into the pixel registers
// c0 to c4 (ImpPixel.inc).
// constant g_UVOffset vc11 1
#define TOL_IMP_UVOFFSET 1
#define TOL_IMP_SPOTSTAGE 3
#include "ImpVertex.inc"
#include "ImpPixel.inc"
#include "ImpEntries.inc"
#include "ImpEntriesIndexed.inc"
