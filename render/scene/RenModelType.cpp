/*
 * Gives the render model kinds their names.
 */
#include "render/scene/RenModelType.h"

#include "core/PQVariableEnum.h"

// Listed in the enum's value order: "Instanced" is 2.
PQ_ENUM_NAMES(eRenModelType, "Generic", "Terrain", "Instanced", "FirstPerson");
