// Bump-specular, spot light, skinned mesh: as BumpSpecDiff_Spot.vsh through the bone palette.
#define TOL_BLENDED 1
#include "BumpSpecDiff_Spot.vsh"
