/*
 * Links the script settings of a plasma splash to their fields and works out the size of its
 * ground map from them. DeclareVariables groups the settings in nested sets, ReadVariables copies
 * them into the fields and then derives the collision height and spread, and WriteVariables copies
 * the fields back without the derived pair.
 */
#include "particles/resources/ResourceParticlePlasmaSplash.h"

#include <cmath>
#include <iostream>

ResourceParticlePlasmaSplash::ResourceParticlePlasmaSplash() : ParticleResource("PlasmaSplash_Resource") {}

void ResourceParticlePlasmaSplash::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // Particles and flash have the same appearance settings, so one lambda declares them in
    // whichever set it is given. Each set gets its own particle type.
    const auto look = [](PQVariableSet* own, Look& l) {
        DeclareType(own);
        Float(own, "MinU", &l.minU);
        Float(own, "MinV", &l.minV);
        Float(own, "MaxU", &l.maxU);
        Float(own, "MaxV", &l.maxV);
        Colour(own, "StartColour", &l.startColour);
        Colour(own, "EndColour", &l.endColour);
        Float(own, "StartSize", &l.startSize);
        Float(own, "EndSize", &l.endSize);
    };
    PQVariableSet* launch = Nested(set, "Launch");
    Int(launch, "Number", &m_Number);
    Float(launch, "VelUp", &m_VelUp);
    Float(launch, "VelOut", &m_VelOut);
    Float(launch, "Gravity", &m_Gravity);
    PQVariableSet* particles = Nested(set, "Particles");
    look(particles, m_Particles);
    Float(particles, "MinLife", &m_MinLife);
    Float(particles, "MaxLife", &m_MaxLife);
    PQVariableSet* light = Nested(set, "Light");
    Colour(light, "StartColour", &m_LightStartColour);
    Colour(light, "EndColour", &m_LightEndColour);
    Float(light, "StartSize", &m_LightStartSize);
    Float(light, "EndSize", &m_LightEndSize);
    Float(light, "Life", &m_LightLife);
    PQVariableSet* collision = Nested(set, "Collision");
    Int(collision, "MaxMapSize", &m_MaxMapSize);
    Int(collision, "MinMapSize", &m_MinMapSize);
    Float(collision, "MaxLODRange", &m_MaxLODRange);
    PQVariableSet* flash = Nested(set, "Flash");
    look(flash, m_Flash);
    Float(flash, "Life", &m_FlashLife);
}

void ResourceParticlePlasmaSplash::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->StoreAll();
    ReadType(Member(set, "Particles"), m_ParticleType);
    ReadType(Member(set, "Flash"), m_FlashType);
    MarkRead();
    // This has to follow StoreAll, because it works from the launch speeds and gravity just read.
    // Code that changes those fields directly must call it again.
    DeriveCollision();
}

void ResourceParticlePlasmaSplash::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    set->FetchAll();
    WriteType(Member(set, "Particles"), m_ParticleType);
    WriteType(Member(set, "Flash"), m_FlashType);
}

void ResourceParticlePlasmaSplash::DeriveCollision() {
    float gravity = m_Gravity;
    if (gravity == 0.0f) {
        std::cerr << "particles.resources: \"" << GetName()
                  << "\" Launch.Gravity 0 gives no fall; its ground map is laid out as for a gravity of 1\n";
        // Only the local copy changes, so m_Gravity stays 0 and is written back as 0.
        gravity = 1.0f;
    }
    // With the default speeds of 10 and gravity of 1, t is 2, the height is 4 x 1 x 2.5 = 10 and
    // the spread is 10 / 10 x 2 x 0.5 = 1, matching the field initialisers.
    const float t = m_VelUp / gravity * 0.2f;
    m_CollisionHeight = t * t * gravity * 2.5f;
    m_CollisionSpread = m_VelOut / m_CollisionHeight * t * 0.5f;
}
