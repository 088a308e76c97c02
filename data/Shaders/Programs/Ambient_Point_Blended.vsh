// Ambient only, point light, skinned mesh: as Ambient_Point.vsh through the bone palette.
#define TOL_BLENDED 1
#include "Ambient_Point.vsh"
