#include "particles/systems/ParticleSystemDustEx.h"

#include "core/Builder.h"
#include "core/Geometry.h"

PQ_REGISTER_BUILDER(ParticleSystemDustEx);

ParticleSystemDustEx::ParticleSystemDustEx(const ResourcePtr<ResourceParticleDustEx>& resource, Abstract* /*owner*/,
                                           int /*flags*/) {
    m_Resource.Set(resource.Get());
}

void ParticleSystemDustEx::Start(const Matrix44& world, const Vec3& offset, const Vec3& direction,
                                 const Matrix44* parent) {
    const ResourceParticleDustEx* resource = m_Resource.Get();
    if (!resource) return;
    TransformPoint(offset, parent ? *parent : world, m_StartPosition);
    AABoundingBox box;
    box.Set(m_StartPosition, m_StartPosition);
    SetKickupBox(box);
    m_KickupVelocity = direction * resource->m_Speed;
    m_Started = true;
    KickUpBurst(resource->m_LaunchNum, resource->m_Variance);
}
