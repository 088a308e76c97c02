// Bump-specular, directional light, skinned mesh: as BumpSpecDiff_Directional.vsh through the
// bone palette.
#define TOL_BLENDED 1
#include "BumpSpecDiff_Directional.vsh"
