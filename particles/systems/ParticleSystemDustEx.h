// ParticleSystemDustEx: a one-shot dust burst thrown from a point of a creature's body: the
// resource's motes at the offset in the parent matrix's frame, along a direction, spread by the
// resource's variance. Marked to delete itself when done, it goes once its last mote has died.
#pragma once

#include "particles/systems/ParticleSystemDust.h"
#include "particles/resources/ResourceParticleDustEx.h"
#include "resources/ResourcePtr.h"

class ParticleSystemDustEx : public ParticleSystemDust {
    PQ_DECLARE_CLASS(ParticleSystemDustEx)
public:
    ParticleSystemDustEx() = default;
    // Holds the resource; the owner (not kept) only names who threw it.
    ParticleSystemDustEx(const ResourcePtr<ResourceParticleDustEx>& resource, Abstract* owner, int flags);

    // The burst: the resource's count of motes at the offset carried by the parent matrix (the
    // world matrix without one), thrown along the direction at the resource's speed. Nothing
    // without a resource.
    void Start(const Matrix44& world, const Vec3& offset, const Vec3& direction, const Matrix44* parent);
    void SetDeleteWhenDone(bool done) { m_AutoDelete = done; }

    ResourceParticleDustEx* GetResource() const { return m_Resource.Get(); }
    const Vec3& GetStartPosition() const { return m_StartPosition; }
    bool IsStarted() const { return m_Started; }

private:
    ResourcePtr<ResourceParticleDustEx> m_Resource;
    Vec3 m_StartPosition{0, 0, 0};
    bool m_Started = false;
};
