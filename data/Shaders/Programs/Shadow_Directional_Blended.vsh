// Stencil volume for skinned meshes: as Shadow_Directional.vsh, through the bone palette.
#define TOL_BLENDED 1
#include "Shadow_Directional.vsh"
