// Normals view for skinned meshes: as RenderNormals.vsh, through the bone palette.
#define TOL_BLENDED 1
#include "RenderNormals.vsh"
