// ParticleSystemMoritiaMuzzleFlash: a single-billboard muzzle flash that steps through four cells
// of a texture strip, one cell per start, fading out over the resource's "Time" with a point
// light whose range shrinks with it. It follows an offset in a matrix its owner keeps alive. It
// can be placed by class name; no weapon makes one.
#pragma once

#include <cstdint>
#include <string>

#include "game/objects/GameObject.h"
#include "particles/resources/ResourceParticleMoritiaMuzzleFlash.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class WorldObjectLight;

class ParticleSystemMoritiaMuzzleFlash : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemMoritiaMuzzleFlash)
public:
    // Storage class 3, no matrix, cell 0, bound to "MoritiaMuzzleFlash_Resource_Mk4".
    ParticleSystemMoritiaMuzzleFlash();
    // Deletes its light in normal play; otherwise the session takes it with the level.
    ~ParticleSystemMoritiaMuzzleFlash() override;

    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    void UpdateBounds() override {}

    // Binds the resource, gives the billboard its type, makes the light when there is none.
    void SetResourceByName(const std::string& name);
    void SetPosition(const Vec3& position) override { m_Offset = position; }
    Vec3 GetPosition() const override { return m_Offset; }

    // A flash at `offset` in `matrix`'s frame, on the next cell of the strip.
    void Start(const Matrix44* matrix, const Vec3& offset);

    void Process() override;
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    const ParticleMoving& GetBillboard() const { return m_Billboard; }
    int32_t GetCell() const { return m_Cell; }
    WorldObjectLight* GetLight() const;

private:
    ResourcePtr<ResourceParticleMoritiaMuzzleFlash> m_Resource;
    const Matrix44* m_Matrix = nullptr;  // not owned
    Vec3 m_Offset{0, 0, 0};
    double m_StartTime = -1.0;
    double m_EndTime = 0.0;
    ParticleMoving m_Billboard;
    Abstract* m_Light = nullptr;  // found live before each use
    int32_t m_Cell = 0;
};
