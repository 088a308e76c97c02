// Ambient only, directional light, skinned mesh: as Ambient_Directional.vsh through the bone palette.
#define TOL_BLENDED 1
#include "Ambient_Directional.vsh"
