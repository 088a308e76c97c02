// Anisotropic bump-mapped materials: the specular term shaped by the anisotropic map.
// Shader model 2 programs: the renderer writes the light terms straight into the pixel registers
// c0 to c4 (ImpPixel.inc).
#define TOL_IMP_ANISOTROPIC 1
#define TOL_IMP_SPOTSTAGE 4
#include "ImpVertex.inc"
#include "ImpPixel.inc"
#include "ImpEntries.inc"
#include "ImpEntriesIndexed.inc"
