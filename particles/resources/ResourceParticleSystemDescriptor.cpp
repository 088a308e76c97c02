/*
 * Carries five object references between typed resource pointers and a flat set of named
 * properties. DeclareVariables puts one reference property per name into the set, ReadVariables
 * hands the kept names to the pointers, and WriteVariables puts the held objects back. Declaring
 * has to come first, because the other two look each property up by name and pass over one they
 * don't find.
 */
#include "particles/resources/ResourceParticleSystemDescriptor.h"

#include <array>
#include <utility>

#include "core/PQVariableAbstractRef.h"

namespace {

const char* const kModel = "ResourceObjectModel";
const char* const kParticleSystem = "ResourceParticleSystem";
const char* const kSoundLoop = "SoundFireLoop";
const char* const kSoundStart = "SoundFireStart";
const char* const kSoundEnd = "SoundFireEnd";

}  // namespace

ResourceParticleSystemDescriptor::ResourceParticleSystemDescriptor() {
    m_KeyName = InternedName("ResourceParticleSystemDescriptor");
    m_bLoadsNothing = true;
}

ResourceParticleSystemDescriptor::~ResourceParticleSystemDescriptor() {
    m_SoundFireEnd.Release();
    m_SoundFireStart.Release();
    m_SoundFireLoop.Release();
    m_ParticleSystem.Release();
    m_Model.Release();
}

void ResourceParticleSystemDescriptor::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    for (const char* name : {kModel, kParticleSystem, kSoundLoop, kSoundStart, kSoundEnd})
        set->Add(new PQVariableAbstractRef(name));
}

void ResourceParticleSystemDescriptor::ReadVariables() {
    ResourceObject::ReadVariables();
    const PQVariableSet* set = GetVariableSet();
    // The pointers are of three different resource types; pairing each name with a base pointer
    // lets one loop serve them all.
    const std::array<std::pair<const char*, ResourceBasePtr*>, 5> references{{
        {kModel, &m_Model},
        {kParticleSystem, &m_ParticleSystem},
        {kSoundLoop, &m_SoundFireLoop},
        {kSoundStart, &m_SoundFireStart},
        {kSoundEnd, &m_SoundFireEnd},
    }};
    for (auto [name, reference] : references) {
        // A property missing from the set leaves its reference as it was instead of clearing it.
        if (auto* variable = set->FindAs<PQVariableAbstractRef>(name)) reference->SetByName(variable->GetKeptName());
    }
}

void ResourceParticleSystemDescriptor::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    const std::array<std::pair<const char*, const ResourceBasePtr*>, 5> references{{
        {kModel, &m_Model},
        {kParticleSystem, &m_ParticleSystem},
        {kSoundLoop, &m_SoundFireLoop},
        {kSoundStart, &m_SoundFireStart},
        {kSoundEnd, &m_SoundFireEnd},
    }};
    for (auto [name, reference] : references) {
        // Reading goes by name, but writing passes the object the reference gives.
        if (auto* variable = set->FindAs<PQVariableAbstractRef>(name)) variable->Set(reference->GetResource());
    }
}
