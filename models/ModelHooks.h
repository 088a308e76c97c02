// What the models reach above their own layer: the particle systems that burn on bodies. The
// application installs the table at start-up (app/AppGameServices.cpp); each entry declares
// itself in the hook registry, so one left empty is found by the application's test.
#pragma once

class ModelAttachedParticles;

struct ModelHooks {
    // A new system of the kind (ModelAttachedParticles::kFlames or kSmoke), inactive and
    // attached to nothing; none when it cannot be made.
    ModelAttachedParticles* (*createAttachedParticles)(int type) = nullptr;
};

void SetModelHooks(const ModelHooks& hooks);
const ModelHooks& GetModelHooks();
