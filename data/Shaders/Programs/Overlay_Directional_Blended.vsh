// Overlay, directional light, skinned mesh: as Overlay_Directional.vsh through the bone palette.
#define TOL_BLENDED 1
#include "Overlay_Directional.vsh"
