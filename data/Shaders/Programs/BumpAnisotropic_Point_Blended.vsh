// Anisotropic, point light, skinned mesh: as BumpAnisotropic_Point.vsh through the bone
// palette.
#define TOL_BLENDED 1
#include "BumpAnisotropic_Point.vsh"
