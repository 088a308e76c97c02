// Anisotropic, directional light, skinned mesh: as BumpAnisotropic_Directional.vsh through the bone
// palette.
#define TOL_BLENDED 1
#include "BumpAnisotropic_Directional.vsh"
