// What the models reach above them (the fire and smoke that burn on bodies, the blasts, the
// ammunition bundles, the destroyed objects' count, the update throttle),
// and the animations' playback through the AI's own.

#include "ai/AIAnimation.h"
#include "app/AppGame.h"
#include "app/hosts/AppHookList.h"
#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "ai/RegisterManager.h"
#include "models/ModelDetailDynamic.h"
#include "models/ModelHooks.h"
#include "models/ResourceObjectAnimation.h"
#include "particles/systems/ParticleSystemAnimatedOABB.h"
#include "particles/systems/ParticleSystemExplosion.h"

namespace {

// An ammunition bundle of the pickup, made by its class name (the bundle's class lives with the
// player's pickups); none while no such class is registered.
ModelDetailDynamic* MakeAmmoBundle(ResourceObject* pickup) {
    static const InternedName kBundle("class_AIAmmoBundle");
    Abstract* made = BuilderRegistry::Instance().CreateByName(kBundle);
    auto* bundle = dynamic_cast<ModelDetailDynamic*>(made);
    if (!bundle) {
        delete made;
        return nullptr;
    }
    bundle->EnsureVariableSet();
    if (auto* type = bundle->GetVariableSet()->FindAs<PQVariableAbstractRef>("AmmoPickupType")) {
        type->Set(pickup, true);
        bundle->ReadVariables();
    }
    return bundle;
}

}  // namespace

std::span<const AppHook> apphooks::Models() {
    static const AppHook hooks[] = {
        {[](AppGame&) {
             ModelHooks modelHooks;
             modelHooks.createAttachedParticles = [](int type) -> ModelAttachedParticles* {
                 auto* system = new ParticleSystemAnimatedOABB;
                 system->SetType(type);
                 return system;
             };
             modelHooks.triggerExplosion = [](const Vec3& position, float size) {
                 auto* explosion = new ParticleSystemExplosion;
                 explosion->Trigger(position, size);
             };
             modelHooks.createAmmoBundle = &MakeAmmoBundle;
             modelHooks.countDestroyedObject = [](Abstract*) { RegisterManager::Instance()->AddDestroyedObject(); };
             modelHooks.modelUpdateThrottling = [] {
                 AppGame* app = GetHookedApp();
                 return app ? int(app->GetModelUpdateThrottle()) : 0;
             };
             SetModelHooks(modelHooks);
         },
         [](AppGame&) { SetModelHooks({}); }},
        {[](AppGame&) { SetPlaybackAnimationHooks(AIAnimation::GetPlaybackHooks()); },
         [](AppGame&) { SetPlaybackAnimationHooks({}); }},
    };
    return hooks;
}
