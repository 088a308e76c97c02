// What the models reach above their own layer: the particle systems that burn on bodies and
// the explosions, the ammunition a destroyed object scatters, the level's statistics and the application's model-update throttle. The
// application installs the table at start-up (app/AppGameServices.cpp); each entry declares
// itself in the hook registry, so one left empty is found by the application's test.
#pragma once

#include "platform/math/MathTypes.h"

class Abstract;
class ModelAttachedParticles;
class ModelDetailDynamic;
class ResourceObject;

struct ModelHooks {
    // A new system of the kind (ModelAttachedParticles::kFlames or kSmoke), inactive and
    // attached to nothing; none when it cannot be made.
    ModelAttachedParticles* (*createAttachedParticles)(int type) = nullptr;
    // An explosion effect started at the point with that size.
    void (*triggerExplosion)(const Vec3& position, float size) = nullptr;
    // A new ammunition bundle of the pickup resource, placed nowhere yet; none when none can be
    // made.
    ModelDetailDynamic* (*createAmmoBundle)(ResourceObject* pickup) = nullptr;
    // One more object destroyed in the level's statistics.
    void (*countDestroyedObject)(Abstract* object) = nullptr;
    // The application's model-update throttling mode: 0 off, 1 throttles the animated models
    // the renderer did not draw.
    int (*modelUpdateThrottling)() = nullptr;
};

void SetModelHooks(const ModelHooks& hooks);
const ModelHooks& GetModelHooks();
