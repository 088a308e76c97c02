#include "particles/resources/ResourceParticleDustEx.h"

#include <algorithm>

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"


namespace {

const char* const kLaunchNum = "LaunchNum";
const char* const kSpeed = "Speed";
const char* const kVariance = "Variance";

}  // namespace

ResourceParticleDustEx::ResourceParticleDustEx() {
    m_KeyName = InternedName("ParticleDustEx");
    // Tuning read in place: nothing to preload, loaded from its first read.
    m_bPreload = false;
}

void ResourceParticleDustEx::DeclareVariables() {
    ResourceObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableTemplate<int32_t>(kLaunchNum, m_LaunchNum));
    set->Add(new PQVariableTemplate<float>(kSpeed, m_Speed));
    set->Add(new PQVariableTemplate<float>(kVariance, m_Variance));
}

void ResourceParticleDustEx::ReadVariables() {
    ResourceObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* count = set->FindAs<PQVariableTemplate<int32_t>>(kLaunchNum))
        m_LaunchNum = std::clamp(count->Get(), int32_t{0}, kMaxLaunchNum);
    if (auto* speed = set->FindAs<PQVariableTemplate<float>>(kSpeed)) m_Speed = speed->Get();
    if (auto* variance = set->FindAs<PQVariableTemplate<float>>(kVariance)) m_Variance = variance->Get();
    m_bPropertiesRead = true;
    m_bLoaded = true;
}

void ResourceParticleDustEx::WriteVariables() {
    ResourceObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* count = set->FindAs<PQVariableTemplate<int32_t>>(kLaunchNum)) count->SetValue(m_LaunchNum);
    if (auto* speed = set->FindAs<PQVariableTemplate<float>>(kSpeed)) speed->SetValue(m_Speed);
    if (auto* variance = set->FindAs<PQVariableTemplate<float>>(kVariance)) variance->SetValue(m_Variance);
}
