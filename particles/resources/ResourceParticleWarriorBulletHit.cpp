/*
 * Binds three texture rectangles to nested property sets of the same shape, and moves the one
 * render type they share separately on each read and write.
 */
#include "particles/resources/ResourceParticleWarriorBulletHit.h"

#include <utility>

ResourceParticleWarriorBulletHit::ResourceParticleWarriorBulletHit()
    : ParticleResource("WarriorBulletHitParticleResource") {}

ResourceParticleWarriorBulletHit::~ResourceParticleWarriorBulletHit() {
    m_Decal2.Release();
    m_Decal1.Release();
    m_ParticleType.Release();
}

void ResourceParticleWarriorBulletHit::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareType(set);
    // Name and rectangle travel together, so another rectangle needs just one more pair here;
    // reading and writing handle the whole set and need no change.
    for (auto [name, rectangle] : {std::pair{"Shell_Piece_TexCoord", &m_ShellPiece},
                                   std::pair{"Blood_Blob_TexCoord", &m_BloodBlob},
                                   std::pair{"Blood_Spray_TexCoord", &m_BloodSpray}}) {
        PQVariableSet* own = Nested(set, name);
        // Binds to the member itself through the pointer, so StoreAll later writes straight into
        // this object's rectangle.
        Float(own, "Min_u", &rectangle->minU);
        Float(own, "Min_v", &rectangle->minV);
        Float(own, "Max_u", &rectangle->maxU);
        Float(own, "Max_v", &rectangle->maxV);
    }
}

void ResourceParticleWarriorBulletHit::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(set, m_ParticleType);
    MarkRead();
}

void ResourceParticleWarriorBulletHit::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(set, m_ParticleType);
}
