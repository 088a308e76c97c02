#include "particles/systems/ParticleSystemGeneric.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "game/objects/GameTime.h"
#include "platform/math/Math.h"
#include "particles/materials/MaterialManager.h"
#include "particles/resources/ResourceParticleTypeSimple.h"

PQ_REGISTER_BUILDER(ParticleSystemGeneric, 1);

namespace {

const char* const kParticleResource = "ParticleResource";
const char* const kStartUpResource = "ParticleGeneric_Resource_DustRing";

}  // namespace

int32_t ParticleSystemGeneric::s_InstanceCount = 0;
int32_t ParticleSystemGeneric::s_LiveParticleCount = 0;
uint64_t ParticleSystemGeneric::s_StartCount = 0;

ParticleSystemGeneric::ParticleSystemGeneric() {
    SetStorageClass(STORAGE_INSTANCE);
    m_Resource.SetByName(kStartUpResource);
    SetActive(false);
    ++s_InstanceCount;
}

ParticleSystemGeneric::~ParticleSystemGeneric() {
    if (MaterialManager* manager = MaterialManager::FindInstance()) manager->ForgetPooledSystem(this);
    DropParticles();
    --s_InstanceCount;
}

double ParticleSystemGeneric::Now() {
    return GameTime::GetSessionGameTime();
}

void ParticleSystemGeneric::DeclareVariables() {
    GameObject::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kParticleResource));
    WriteVariables();
}

void ParticleSystemGeneric::ReadVariables() {
    GameObject::ReadVariables();
    if (auto* reference = GetVariableSet()->FindAs<PQVariableAbstractRef>(kParticleResource))
        if (auto* resource = reference->GetTargetAs<ResourceParticleGeneric>())
            SetResource(ResourcePtr<ResourceParticleGeneric>(resource));
}

void ParticleSystemGeneric::WriteVariables() {
    GameObject::WriteVariables();
    if (auto* reference = GetVariableSet()->FindAs<PQVariableAbstractRef>(kParticleResource)) {
        if (ResourceParticleGeneric* resource = m_Resource.Get())
            reference->Set(resource, true);
        else
            reference->FromString(m_Resource.ToString(), true);
    }
}

void ParticleSystemGeneric::SetResource(ResourcePtr<ResourceParticleGeneric> resource) {
    if (resource.Get() != m_Resource.Get()) m_Resource.Set(resource.Get());
}

void ParticleSystemGeneric::Start(ResourcePtr<ResourceParticleGeneric> resource, const Vec3* position,
                                  const Vec3* direction, const Vec3* incoming, const float* scale,
                                  int32_t count) {
    ResourceParticleGeneric* tuning = resource.Get();
    if (!tuning) return;
    SetResource(resource);
    SetActive(true);
    if (double(tuning->m_StartDelay) > Now() - m_StartTime) return;
    m_Started = true;
    m_On = true;
    if (position) m_Position = *position;
    if (direction) m_Direction = Vec3Normalize(*direction);
    if (incoming) m_Incoming = *incoming;
    m_Scale = scale ? *scale : 1.0f;
    m_ScaleRoot = std::sqrt(std::max(m_Scale, 0.0f));
    ++s_StartCount;
    // A burst launches "LaunchNum" particles; a continuous emitter asks for its own count.
    // Both are bounded, so a damaged resource cannot ask for millions.
    constexpr int32_t kMostPerBurst = 1024;
    const int32_t wanted = std::clamp(count > 0 ? count : tuning->m_LaunchNum, 0, kMostPerBurst);
    // The render type the resource names (it draws untextured until its texture loads); without
    // one nothing is drawn.
    if (ResourceParticleTypeSimple::Find(tuning->m_ParticleTypeName))
        m_TypeResource.SetByName(tuning->m_ParticleTypeName);
    else
        m_TypeResource.Release();
    ResourceParticleTypeSimple* named = m_TypeResource.Get();
    ParticleType* type = named ? named->GetParticleType() : nullptr;
    const float size = std::isfinite(tuning->m_SizeStart) ? std::max(tuning->m_SizeStart, 0.0f) * m_Scale : 0.0f;
    ResetBounds(m_Position);
    for (int32_t i = 0; i < wanted; ++i) {
        Particle particle;
        particle.m_Position = m_Position;
        particle.m_Type = type;
        particle.m_Width = particle.m_Height = size;
        m_Particles.push_back(particle);
        ++s_LiveParticleCount;
    }
    const double now = Now();
    m_StartTime = now;
    m_EndTime = now + std::max(0.0f, std::max(tuning->m_LifeMin, tuning->m_LifeMax));
}

void ParticleSystemGeneric::DropParticles() {
    s_LiveParticleCount -= static_cast<int32_t>(m_Particles.size());
    m_Particles.clear();
}

void ParticleSystemGeneric::Reset() {
    DropParticles();
    m_On = false;
    SetActive(false);
}

void ParticleSystemGeneric::Process() {
    if (m_Particles.empty() || Now() >= m_EndTime) Reset();
}
