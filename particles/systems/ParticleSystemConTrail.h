// ParticleSystemConTrail: a contrail behind a flying craft. It follows the craft's world matrix
// (kept, not owned) at a fixed offset in the craft's frame and lays its points along the path the
// offset covers, one every scale / "Rate" units of its contrail resource (at most 1000 a frame; a
// gap of more than a second starts the path afresh), but only while the craft moves faster than
// the resource's "MinVisibleSpeed" (a slow craft's path is still followed, its jitter still
// drawn). Points start still, feel no drag, fall with the resource's "Gravity" and go after "Life"
// seconds. The craft owns it while it flies; when the craft goes it stops the emission and lets
// the contrail delete itself once its last point died (Release), so the vapour does not vanish
// with the craft.
//
// This form lays, moves and ages the points and ends itself; the ribbon's widths, colours and its
// hand-over to the renderer are not drawn yet.
#pragma once

#include <cstdint>
#include <deque>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/resources/ResourceParticleConTrail.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemConTrail : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemConTrail)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_ParticleSystemConTrail";
    // The most points a contrail keeps.
    static constexpr size_t kPuffLimit = 256;
    static constexpr int kMostPuffsPerFrame = 1000;

    struct Puff {
        Vec3 position;
        Vec3 velocity;
        float age = 0.0f;
    };

    // Storage class 2, processed in group 2; bound to "ConTrail_Resource_Default".
    ParticleSystemConTrail();
    // Bound to the resource (by its name while it is still missing).
    explicit ParticleSystemConTrail(const ResourcePtr<ResourceParticleConTrail>& resource);

    // The craft's world matrix (kept, not owned; read only while emitting) and the offset.
    void SetAttachment(const Matrix44* matrix, const Vec3& offset) {
        m_Attached = matrix;
        m_Offset = offset;
    }
    const Matrix44* GetAttachment() const { return m_Attached; }
    // Follows the matrix at the offset in its frame; emitting.
    void Follow(const Matrix44* matrix, const Vec3& offset) {
        SetAttachment(matrix, offset);
        m_bLaunch = true;
    }
    // What a craft that ends does: no more points, and the contrail goes once they are gone.
    void Release() {
        m_bLaunch = false;
        m_bAutoDelete = true;
        m_Attached = nullptr;
    }
    bool IsEmitting() const { return m_bLaunch; }
    bool WillDeleteWhenEmpty() const { return m_bAutoDelete; }
    void SetIntensity(float scale) { m_Scale = scale; }

    void Process() override;

    // The group "QUICKSAVE_ParticleSystemConTrail" (flags, scale and path; the points are not
    // kept), written and read only in quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ResourceParticleConTrail* GetConTrailResource() const { return m_Resource.Get(); }
    const std::deque<Puff>& GetPuffs() const { return m_Puffs; }
    // The offset as the matrix places it (the last launch point without one).
    Vec3 GetNozzlePoint() const;

    bool m_bLaunch = true;
    bool m_bAutoDelete = false;

private:
    void Init();

    ResourcePtr<ResourceParticleConTrail> m_Resource;
    const Matrix44* m_Attached = nullptr;
    Vec3 m_Offset{0, 0, 0};
    float m_Scale = 1.0f;
    double m_LastPuffTime = -999.0;
    Vec3 m_LastLaunchPoint{0, 0, 0};
    std::deque<Puff> m_Puffs;
    bool m_DeleteQueued = false;
    PQVariableSet* m_QuickSave = nullptr;
};
