// Glow for skinned meshes: as Glow.vsh, through the bone palette.
#define TOL_BLENDED 1
#include "Glow.vsh"
