/*
 * Keeps the tuning of a dust ring in two nested sets, "Particles" and "Launch". The numbers are
 * bound to fields by address, while the colour and the particle type are copied by hand once the
 * set has been stored. Unlike its neighbours the class derives from ResourceObject directly, so it
 * builds its variables and sets its state flags itself.
 */
#include "particles/resources/ResourceParticleDustRing.h"

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "particles/BoundVariables.h"

namespace {

using bound_variables::BoundFloat;

const char* const kParticles = "Particles";
const char* const kLaunch = "Launch";
const char* const kParticleType = "ParticleType";
const char* const kColour = "Colour";

}  // namespace

ResourceParticleDustRing::ResourceParticleDustRing() {
    m_KeyName = InternedName("DustRing_Resource");
    // Tuning read in place: nothing to preload, loaded from its first read.
    m_bPreload = false;
}

void ResourceParticleDustRing::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* particles = new PQVariableSet(kParticles);
    set->Add(particles);
    particles->Add(new PQVariableAbstractRef(kParticleType));
    particles->Add(BoundFloat("MinU", &m_MinU));
    particles->Add(BoundFloat("MinV", &m_MinV));
    particles->Add(BoundFloat("MaxU", &m_MaxU));
    particles->Add(BoundFloat("MaxV", &m_MaxV));
    // The colour is added by value, so a later change of m_Colour doesn't reach the variable until
    // WriteVariables copies it.
    particles->Add(new PQVariableColour(kColour, PQColour(m_Colour)));
    particles->Add(BoundFloat("Size", &m_Size));
    particles->Add(BoundFloat("Life", &m_Life));
    auto* launch = new PQVariableSet(kLaunch);
    set->Add(launch);
    launch->Add(BoundFloat("Rate", &m_Rate));
    launch->Add(BoundFloat("VelUp", &m_VelUp));
    launch->Add(BoundFloat("VelOut", &m_VelOut));
}

void ResourceParticleDustRing::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    set->Store();
    if (auto* particles = set->FindAs<PQVariableSet>(kParticles)) {
        // The type is kept twice: its name as text for GetParticleTypeName, and below it a
        // reference that holds the type.
        if (auto* type = particles->FindAs<PQVariableAbstractRef>(kParticleType)) m_ParticleTypeName = type->ToString();
        ParticleResource::ReadReference(particles, kParticleType, m_ParticleType);
        if (auto* v = particles->FindAs<PQVariableColour>(kColour)) m_Colour = uint32_t(v->Get());
    }
    // Both flags are set even when "Particles" isn't found; the colour and type then keep what
    // they had.
    m_bPropertiesRead = true;
    m_bLoaded = true;
}

void ResourceParticleDustRing::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // Fetch comes first, then the colour, which has no bound field for it to draw on.
    set->Fetch();
    if (auto* particles = set->FindAs<PQVariableSet>(kParticles))
        if (auto* v = particles->FindAs<PQVariableColour>(kColour)) v->SetValue(PQColour(m_Colour));
}
