// Bump-specular, point light, skinned mesh: as BumpSpecDiff_Point.vsh through the bone palette.
#define TOL_BLENDED 1
#include "BumpSpecDiff_Point.vsh"
