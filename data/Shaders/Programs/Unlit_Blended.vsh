// Unlit for skinned meshes: as Unlit.vsh, through the bone palette.
#define TOL_BLENDED 1
#include "Unlit.vsh"
