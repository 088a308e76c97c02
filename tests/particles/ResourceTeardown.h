#pragma once

#include "packages/tuning/TuningDataManager.h"
#include "resources/ResourceManager.h"

// The tuning scripts are resources: a resource manager destroyed under a living tuning manager
// leaves the tuning tables empty, and every later tuning value in the same program (the
// collision ranges among them) would read 0. So the tuning manager goes first.
inline void DestroyTuningAndResources() {
    TuningDataManager::DestroyInstance();
    ResourceManager::DestroyInstance();
}
