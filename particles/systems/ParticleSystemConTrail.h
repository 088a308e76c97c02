// ParticleSystemConTrail: a contrail behind a flying craft. It lays its points along the path as a
// smoke trail does, following the craft's world matrix at a fixed offset in the craft's frame,
// but reads a contrail's resource: points are laid only while the craft moves faster than the
// resource's "MinVisibleSpeed", start still and feel no drag. The craft owns it while it flies;
// when the craft goes it stops the emission and lets the contrail delete itself once its last
// point died (Release), so the vapour does not vanish with the craft.
#pragma once

#include "particles/systems/ParticleSystemSmokeTrail.h"
#include "particles/resources/ResourceParticleConTrail.h"

class ParticleSystemConTrail : public ParticleSystemSmokeTrail {
    PQ_DECLARE_CLASS(ParticleSystemConTrail)
public:
    // Bound to "ConTrail_Resource_Default".
    ParticleSystemConTrail();
    // Bound to the resource (by its name while it is still missing).
    explicit ParticleSystemConTrail(const ResourcePtr<ResourceParticleConTrail>& resource);

    // Follows the matrix (kept, not owned) at the offset in its frame; emitting.
    void Follow(const Matrix44* matrix, const Vec3& offset) {
        SetAttachment(matrix, offset);
        m_bLaunch = true;
    }
    bool IsEmitting() const { return m_bLaunch; }
    bool WillDeleteWhenEmpty() const { return m_bAutoDelete; }
    ResourceParticleConTrail* GetConTrailResource() const { return m_ConTrailResource.Get(); }

protected:
    bool GetTuning(Tuning& tuning) const override;
    ResourceBasePtr& TrailResource() override { return m_ConTrailResource; }

private:
    ResourcePtr<ResourceParticleConTrail> m_ConTrailResource;
};
