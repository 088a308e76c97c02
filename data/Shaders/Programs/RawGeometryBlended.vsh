// Raw geometry for skinned meshes: as RawGeometry.vsh, through the bone palette.
#define TOL_BLENDED 1
#include "RawGeometry.vsh"
