// Overlay, spot light, skinned mesh: as Overlay_Spot.vsh through the bone palette.
#define TOL_BLENDED 1
#include "Overlay_Spot.vsh"
