// ParticleSystemSmokeTrail: the smoke a missile, grenade or flare leaves behind it. The creator
// lends the trail its world matrix and the nozzle's offset in that frame (SetAttachment); each
// frame while "m_bLaunch" is set the trail lays puffs along the path the nozzle covered since
// the last puff, one every scale / "Rate" units (at most 1000 a frame; a gap of more than a
// second starts the path afresh instead of filling it). Puffs age, fall with gravity and are
// dragged still; a puff older than "Life" x scale goes. A creator that ends clears "m_bLaunch",
// sets "m_bAutoDelete" and forgets the trail: the trail deletes itself once its last puff died.
//
// This first form lays, moves and ages the puffs and ends itself; the puffs' sizes, colours,
// the wind, the spin, the stop plane and the hand-over to the renderer come with the particle
// renderer's trail support.
#pragma once

#include <cstdint>
#include <deque>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/resources/ResourceParticleSmokeTrail.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemSmokeTrail : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemSmokeTrail)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_ParticleSystemSmokeTrail";
    // The most puffs a trail keeps at the default effect quality.
    static constexpr size_t kPuffLimit = 256;
    static constexpr int kMostPuffsPerFrame = 1000;

    struct Puff {
        Vec3 position;
        Vec3 velocity;
        float age = 0.0f;
    };

    // Storage class 2, processed in group 2; bound to "SmokeTrail_Resource".
    ParticleSystemSmokeTrail();
    // Bound to the given resource.
    explicit ParticleSystemSmokeTrail(const ResourcePtr<ResourceParticleSmokeTrail>& resource);

    // The creator's world matrix (kept, not owned; read only while launching) and the nozzle.
    void SetAttachment(const Matrix44* matrix, const Vec3& offset) {
        m_Attached = matrix;
        m_Offset = offset;
    }
    const Matrix44* GetAttachment() const { return m_Attached; }
    // The scale of sizes, life and spacing.
    void SetIntensity(float scale) { m_Scale = scale; }
    float GetIntensity() const { return m_Scale; }
    // Count puffs at the nozzle at once, still; answers the count less those laid (0).
    int EmitParticles(int count);
    // What a creator that ends does: no more puffs, and the trail goes once they are gone.
    void Release() {
        m_bLaunch = false;
        m_bAutoDelete = true;
        m_Attached = nullptr;
    }

    void Process() override;

    // The group "QUICKSAVE_ParticleSystemSmokeTrail" (the trail's flags, scale and path; its
    // puffs are not kept), written and read only in quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ResourceParticleSmokeTrail* GetResource() const { return m_Resource.Get(); }
    const std::deque<Puff>& GetPuffs() const { return m_Puffs; }
    // The nozzle as the attachment places it (the last launch point without one).
    Vec3 GetNozzlePoint() const;

    bool m_bLaunch = true;
    bool m_bAutoDelete = false;
    float m_ColourScale = 1.0f;

protected:
    // What laying and ageing read from the resource. A trail whose source moves no faster than
    // `minSpeed` follows the path without laying points (still drawing its jitter).
    struct Tuning {
        float rate = 0.0f;
        float life = 0.0f;
        float drag = 0.0f;
        float gravity = 0.0f;
        float random = 0.0f;
        float minSpeed = -1.0f;
        bool inheritVelocity = true;  // a new point starts with the source's velocity
    };
    struct NoResource {};
    // Bound to nothing: a derived trail holds its own kind of resource.
    explicit ParticleSystemSmokeTrail(NoResource) { Init(); }
    // The resource's values; false while there is none.
    virtual bool GetTuning(Tuning& tuning) const;
    // The reference a quick save keeps.
    virtual ResourceBasePtr& TrailResource() { return m_Resource; }

private:
    void Init();

    ResourcePtr<ResourceParticleSmokeTrail> m_Resource;
    const Matrix44* m_Attached = nullptr;
    Vec3 m_Offset{0, 0, 0};
    float m_Scale = 1.0f;
    double m_LastPuffTime = -999.0;
    Vec3 m_LastLaunchPoint{0, 0, 0};
    Vec3 m_EmitterVelocity{0, 0, 0};
    std::deque<Puff> m_Puffs;
    bool m_DeleteQueued = false;
    PQVariableSet* m_QuickSave = nullptr;
};
