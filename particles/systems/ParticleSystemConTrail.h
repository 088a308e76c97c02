// ParticleSystemConTrail: a contrail behind a flying craft, a ribbon of camera-facing quads laid
// through points that the engine drops as it moves. It follows the craft's world matrix (kept,
// not owned) at a fixed offset in the craft's frame and drops a point every scale / "Rate" units
// of its path (at most 1000 a frame; a gap of more than a second starts the chain afresh), each
// jittered by "Random"; points are kept only while the craft moves faster than "MinVisibleSpeed"
// (a slow craft's chain still follows it). Points start still, fall with "Gravity", and narrow
// from "StartWidth" to "EndWidth" and fade from "StartColour" to "EndColour" over "Life"
// seconds; the four oldest quads are transparent, so the ribbon's tail never shows a hard edge,
// and a head quad joins the newest point to the engine while it is near. The craft owns it while
// it flies; when the craft goes it stops the emission and lets the contrail delete itself once
// its last point died (Release), so the vapour does not vanish with the craft.
#pragma once

#include <cstdint>
#include <list>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/resources/ResourceParticleConTrail.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

// One point of the ribbon: the quad that ends at it and the point itself.
class ConTrailParticle : public Particle3D {
public:
    Vec3 m_TrailPoint{0, 0, 0};
};

class ParticleSystemConTrail : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemConTrail)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_ParticleSystemConTrail";
    static constexpr int kMostPuffsPerFrame = 1000;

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
    void UpdateBounds() override {}
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    // The group "QUICKSAVE_ParticleSystemConTrail" (flags, scale and path; the points are not
    // kept), written and read only in quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ResourceParticleConTrail* GetConTrailResource() const { return m_Resource.Get(); }
    const std::list<ConTrailParticle>& GetPuffs() const { return m_Puffs; }
    const Particle3D& GetHead() const { return m_Head; }
    // The offset as the matrix places it (the last launch point without one).
    Vec3 GetNozzlePoint() const;

    bool m_bLaunch = true;
    bool m_bAutoDelete = false;

private:
    void Init();
    void LayPoints(double now, float dt);
    void DrawRibbon(float dt);

    ResourcePtr<ResourceParticleConTrail> m_Resource;
    const Matrix44* m_Attached = nullptr;
    Vec3 m_Offset{0, 0, 0};
    float m_Scale = 1.0f;
    double m_LastPuffTime = -999.0;
    Vec3 m_LastLaunchPoint{0, 0, 0};
    ConTrailParticle m_Template;
    Particle3D m_Head;
    std::list<ConTrailParticle> m_Puffs;  // oldest first
    bool m_DeleteQueued = false;
    PQVariableSet* m_QuickSave = nullptr;
};
