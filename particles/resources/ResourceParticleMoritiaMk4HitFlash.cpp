/*
 * Ties the flash and spray rectangles to properties, so StoreAll and FetchAll carry their eight
 * floats; the render type is a reference and is read and written separately after them.
 */
#include "particles/resources/ResourceParticleMoritiaMk4HitFlash.h"

#include <utility>


ResourceParticleMoritiaMk4HitFlash::ResourceParticleMoritiaMk4HitFlash()
    : ParticleResource("MoritiaMk4HitFlash_Resource") {}

void ResourceParticleMoritiaMk4HitFlash::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    // Each pair holds the address of a member rectangle. Holding a copy instead would tie the
    // floats to a temporary that is gone after the loop.
    for (auto [name, rectangle] : {std::pair{"FlashTexCoord", &m_Flash}, std::pair{"SprayTexCoord", &m_Spray}}) {
        PQVariableSet* own = Nested(set, name);
        Float(own, "Min_u", &rectangle->minU);
        Float(own, "Min_v", &rectangle->minV);
        Float(own, "Max_u", &rectangle->maxU);
        Float(own, "Max_v", &rectangle->maxV);
    }
}

void ResourceParticleMoritiaMk4HitFlash::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    MarkRead();
}

void ResourceParticleMoritiaMk4HitFlash::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
}
