#include "models/ModelHooks.h"

#include "core/HookRegistry.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "models/ModelAttachedParticles.h"

namespace {

ModelHooks& Hooks() {
    static ModelHooks hooks;
    return hooks;
}

const HookDeclaration kAttachedParticlesHook("models/ModelHooks.h:SetModelHooks.createAttachedParticles",
                                             [] { return Hooks().createAttachedParticles != nullptr; });

}  // namespace

void SetModelHooks(const ModelHooks& hooks) {
    Hooks() = hooks;
}

const ModelHooks& GetModelHooks() {
    return Hooks();
}

ModelAttachedParticles* AsAttachedParticles(const void* object) {
    return object ? ObjectRegistry::Instance().FindLiveAs<ModelAttachedParticles>(object) : nullptr;
}
