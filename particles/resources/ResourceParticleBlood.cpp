/*
 * Declares, reads and writes the tuning of two blood resources, which share the Rect helper for
 * their texture rectangles. In both, DeclareVariables ties fields to named variables by address,
 * and the later methods carry the particle type separately from the StoreAll and FetchAll of the
 * set.
 */
#include "particles/resources/ResourceParticleBlood.h"

#include <utility>

namespace {

// Adds the four edges of a rectangle to a set. The callers pass ParticleResource::Float in, so
// this free function needs no access of its own to that class. The rectangle must outlive the
// set's use of it, as the addresses of its members are handed on.
void Rect(PQVariableSet* set, ParticleTexRect& rect, void (*add)(PQVariableSet*, const char*, float*)) {
    add(set, "Min_u", &rect.minU);
    add(set, "Min_v", &rect.minV);
    add(set, "Max_u", &rect.maxU);
    add(set, "Max_v", &rect.maxV);
}

}  // namespace

ResourceParticleBlood::ResourceParticleBlood() : ParticleResource("BloodSpurtResource") {}

void ResourceParticleBlood::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    Rect(Nested(set, "Blood_Blob_TexCoord"), m_Blob, &ParticleResource::Float);
    Rect(Nested(set, "Blood_Spray_TexCoord"), m_Spray, &ParticleResource::Float);
}

void ResourceParticleBlood::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    MarkRead();
}

void ResourceParticleBlood::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
}

ResourceParticleBloodSpurt::ResourceParticleBloodSpurt() : ParticleResource("BloodSpurt_Resource") {}

void ResourceParticleBloodSpurt::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    Rect(Nested(set, "TextureInfo"), m_Texture, &ParticleResource::Float);
    // Each pair holds a pointer to the member, so the addresses below lie inside m_Spurt and
    // m_Spray. Pairs holding a Kind by value would give the variables the address of a copy that
    // dies with the loop.
    for (auto [name, kind] : {std::pair{"Spurt", &m_Spurt}, std::pair{"Spray", &m_Spray}}) {
        PQVariableSet* nested = Nested(set, name);
        Colour(nested, "Colour", &kind->colour);
        Int(nested, "LaunchNum", &kind->launchNum);
        Float(nested, "StartSize", &kind->startSize);
        Float(nested, "EndSize", &kind->endSize);
        Float(nested, "Life", &kind->life);
        Float(nested, "LaunchVel", &kind->launchVel);
        Float(nested, "Random", &kind->random);
        Float(nested, "Gravity", &kind->gravity);
    }
}

void ResourceParticleBloodSpurt::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    MarkRead();
}

void ResourceParticleBloodSpurt::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
}
