#include "ai/AIEntity.h"

#include "core/Builder.h"
#include "core/PQVariableEnum.h"

PQ_REGISTER_BUILDER(AIEntity);

PQ_ENUM_NAMES(eAIMode, "AIMODE_STILL", "AIMODE_MOVING", "AIMODE_FIGHTING", "AIMODE_IMMOBILE",
              "AIMODE_DYING", "AIMODE_RAGDOLL", "AIMODE_DEAD", "AIMODE_DESTROYED");
