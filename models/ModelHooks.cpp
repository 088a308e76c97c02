/*
 * Keeps one table of function pointers, replaced whole by SetModelHooks, and declares its entries
 * to the hook registry. The table is a function-local static, so the declarations below and any
 * early caller find it constructed, whatever the order of static initialisation across files.
 */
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

// The lambda reads the table each time it runs, so a declaration made at static initialisation
// still reports a hook installed later.
const HookDeclaration kAttachedParticlesHook("models/ModelHooks.h:SetModelHooks.createAttachedParticles",
                                             [] { return Hooks().createAttachedParticles != nullptr; },
    &CountPointerHook<[]() -> auto& { return Hooks().createAttachedParticles; }>);
const HookDeclaration kExplosionHook("models/ModelHooks.h:SetModelHooks.triggerExplosion",
                                     [] { return Hooks().triggerExplosion != nullptr; },
    &CountPointerHook<[]() -> auto& { return Hooks().triggerExplosion; }>);
const HookDeclaration kAmmoBundleHook("models/ModelHooks.h:SetModelHooks.createAmmoBundle",
                                      [] { return Hooks().createAmmoBundle != nullptr; },
    &CountPointerHook<[]() -> auto& { return Hooks().createAmmoBundle; }>);
const HookDeclaration kDestroyedHook("models/ModelHooks.h:SetModelHooks.countDestroyedObject",
                                     [] { return Hooks().countDestroyedObject != nullptr; },
    &CountPointerHook<[]() -> auto& { return Hooks().countDestroyedObject; }>);
const HookDeclaration kThrottleHook("models/ModelHooks.h:SetModelHooks.modelUpdateThrottling",
                                    [] { return Hooks().modelUpdateThrottling != nullptr; },
    &CountPointerHook<[]() -> auto& { return Hooks().modelUpdateThrottling; }>);

}  // namespace

void SetModelHooks(const ModelHooks& hooks) {
    Hooks() = hooks;
}

const ModelHooks& GetModelHooks() {
    return Hooks();
}

ModelAttachedParticles* AsAttachedParticles(const void* object) {
    // The pointer is not dereferenced here, only looked up among the live objects, so one whose
    // object has died gives null.
    return object ? ObjectRegistry::Instance().FindLiveAs<ModelAttachedParticles>(object) : nullptr;
}
