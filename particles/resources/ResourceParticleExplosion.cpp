/*
 * Maps the explosion's tuning between a variable set and its fields, and turns the flame's start
 * size into a frame count for the sheet. Numbers travel through their bindings, while the two
 * particle types and the sound are references copied by name constant.
 */
#include "particles/resources/ResourceParticleExplosion.h"

#include <cmath>

#include "core/PQVariableAbstractRef.h"

namespace {

const char* const kFlameType = "Flame_ParticleType";
const char* const kSmokeType = "Smoke_ParticleType";
const char* const kSound = "SoundEffect";

}  // namespace

ResourceParticleExplosion::ResourceParticleExplosion() : ParticleResource("Explosion_Resource") {
    // Set before any declaration, because DeclareVariables takes the sound's kept name as the
    // starting text of its variable.
    m_Sound.SetByName(kDefaultSound);
}

ResourceParticleExplosion::~ResourceParticleExplosion() {
    m_Sound.Release();
    m_FlameType.Release();
    m_SmokeType.Release();
}

void ResourceParticleExplosion::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kFlameType));
    set->Add(new PQVariableAbstractRef(kSmokeType));
    auto* sound = new PQVariableAbstractRef(kSound);
    sound->FromString(m_Sound.GetKeptName(), true);
    set->Add(sound);
    DeclareFlameAndSmoke(set, *this);
    Float(set, "DontDrawProcessDist", &m_DontDrawProcessDist);
}

void ResourceParticleExplosion::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadReference(set, kFlameType, m_FlameType);
    ReadReference(set, kSmokeType, m_SmokeType);
    ReadReference(set, kSound, m_Sound);
    MarkRead();
}

void ResourceParticleExplosion::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteReference(set, kFlameType, m_FlameType);
    WriteReference(set, kSmokeType, m_SmokeType);
    WriteReference(set, kSound, m_Sound);
}

int32_t ResourceParticleExplosion::GetFramesPerRow() const {
    const float n = m_FlameStartSize + 0.5f;
    // Sizes under 0.5, negative ones included, give 0, so a caller must be ready for a sheet
    // without frames.
    if (std::isnan(n) || n < 1.0f) return 0;
    // The limit is tested as a float before the cast, since converting a huge or infinite value to
    // int32_t would be undefined. A size of 7.6 gives 8.1 and so 8, and 100 gives 32.
    return n >= float(kMostFramesPerRow) ? kMostFramesPerRow : int32_t(n);
}
