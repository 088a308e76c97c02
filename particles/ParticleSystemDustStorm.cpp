/*
 * Keeps the one storm behind a pointer that stays null until Instance makes it; DestroyInstance
 * resets it, so a later Instance makes a new storm.
 */
#include "particles/ParticleSystemDustStorm.h"

namespace {

ParticleSystemDustStorm*& TheStorm() {
    static ParticleSystemDustStorm* storm = nullptr;
    return storm;
}

}  // namespace

ParticleSystemDustStorm& ParticleSystemDustStorm::Instance() {
    if (!TheStorm()) TheStorm() = new ParticleSystemDustStorm;
    return *TheStorm();
}

void ParticleSystemDustStorm::DestroyInstance() {
    delete TheStorm();
    TheStorm() = nullptr;
}
