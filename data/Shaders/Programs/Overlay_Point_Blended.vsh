// Overlay, point light, skinned mesh: as Overlay_Point.vsh through the bone palette.
#define TOL_BLENDED 1
#include "Overlay_Point.vsh"
