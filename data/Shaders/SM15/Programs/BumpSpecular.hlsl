// Bump-mapped materials with diffuse and specular light.
// Shader model 1.5 programs: the pixel programs are built for ps_2_0 and read the light terms
// by name (registers c0 to c4); the steps are shared with the shader model 2 programs.
// constant g_PixelLightAmbient pc0 1
// constant g_PixelLightDiffuse pc1 1
// constant g_PixelLightSpecular pc2 1
// constant g_PixelLightDistanceFactors pc4 1
// constant g_UVOffset vc11 1
#define TOL_IMP_UVOFFSET 1
#define TOL_IMP_SPOTSTAGE 3
#include "../../SM2/Programs/ImpVertex.inc"
#include "../../SM2/Programs/ImpPixel.inc"
#include "../../SM2/Programs/ImpEntries.inc"
#include "../../SM2/Programs/ImpEntriesIndexed.inc"
