// Depth view for skinned meshes: as RenderDepth.vsh, through the bone palette.
#define TOL_BLENDED 1
#include "RenderDepth.vsh"
