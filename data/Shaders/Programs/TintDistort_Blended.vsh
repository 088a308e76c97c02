// Tint-distort for skinned meshes: as TintDistort.vsh, through the bone palette.
#define TOL_BLENDED 1
#include "TintDistort.vsh"
