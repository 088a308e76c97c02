// ParticleSystemSmokeTrail: the smoke a missile, grenade, flare or bug shot leaves behind it. The
// creator lends the trail its world matrix and the nozzle's offset in that frame (SetAttachment);
// each frame while "m_bLaunch" is set the trail lays puffs along the path the nozzle covered
// since the last puff, one every scale / "Rate" units (at most 1000 a frame; a gap of more than a
// second starts the path afresh instead of filling it), each with the nozzle's velocity and a
// jitter. Puffs grow, change colour, are dragged towards the wind, fall, may spin and fade in,
// and stop on the surface the head of the trail ran into; the effect quality bounds how many a
// trail keeps, oldest dropped first. A creator that ends clears "m_bLaunch", sets
// "m_bAutoDelete" and forgets the trail: the trail deletes itself once its last puff died.
//
// A quick save keeps three samples of the puffs (oldest, mean, newest) and rebuilds the trail
// from them. The puffs' jitter draws from the game's generator (the campaign's recorded fights
// were played with those draws); the mirroring, the spin and the wind from the particles' own.
#pragma once

#include <cstdint>
#include <deque>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/resources/ResourceParticleSmokeTrail.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemSmokeTrail : public ParticleSystemActor {
    PQ_DECLARE_CLASS(ParticleSystemSmokeTrail)
public:
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_ParticleSystemSmokeTrail";
    static constexpr int kMostPuffsPerFrame = 1000;

    // Storage class 2, processed in group 2; bound to "SmokeTrail_Resource".
    ParticleSystemSmokeTrail();
    // Bound to the given resource (by its name while it is still missing).
    explicit ParticleSystemSmokeTrail(const ResourcePtr<ResourceParticleSmokeTrail>& resource);

    // The most puffs a trail keeps at an effect quality (0 to 3) and renderer load (0 to 1).
    static size_t PuffLimit(int quality, float load);
    static size_t PuffLimit();

    // The creator's world matrix (kept, not owned; read only while launching) and the nozzle.
    void SetAttachment(const Matrix44* matrix, const Vec3& offset) {
        m_Attached = matrix;
        m_Offset = offset;
    }
    const Matrix44* GetAttachment() const { return m_Attached; }
    // The scale of sizes, life and spacing (and the divisor of drag).
    void SetIntensity(float scale) { m_Scale = scale; }
    float GetIntensity() const { return m_Scale; }
    // Count still puffs at the nozzle at once; answers the count less those laid (0).
    int EmitParticles(int count);
    // Puffs that move against the plane's normal stop on it.
    void SetStopPlane(const Vec3* point, const Vec3* normal);
    bool HasStopPlane() const { return m_bStopPlane; }
    const Vec3& GetStopPlanePoint() const { return m_StopPlanePos; }
    // What a creator that ends does: no more puffs, and the trail goes once they are gone.
    void Release() {
        m_bLaunch = false;
        m_bAutoDelete = true;
        m_Attached = nullptr;
    }

    void Process() override;
    void UpdateBounds() override {}
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    // The group "QUICKSAVE_ParticleSystemSmokeTrail", written and read only in quick saves.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    ResourceParticleSmokeTrail* GetResource() const { return m_Resource.Get(); }
    const std::deque<ParticleMoving>& GetPuffs() const { return m_Puffs; }
    // The nozzle as the attachment places it (the last launch point without one).
    Vec3 GetNozzlePoint() const;
    float GetSpinSpeed() const { return m_SpinSpeed; }

    bool m_bLaunch = true;
    bool m_bAutoDelete = false;
    float m_ColourScale = 1.0f;
    // The spin, the wind and the fade-up, which some creators set themselves.
    bool m_bSpin = false;
    float m_SpinAngle = 0.0f;
    float m_SpinSpeed = 0.0f;
    bool m_bWind = true;
    bool m_bFadeUp = false;
    float m_FadeUpTime = 0.0f;
    // The jitter drawn from the particles' own generator too: for a creator whose trail came
    // after the recorded fights, so that its puffs leave the game's sequence as it was.
    bool m_bOwnJitter = false;

private:
    void Init();
    void SetUpTemplate();
    // The template mirrored by one draw (with the resource's rectangle when there is one),
    // copied to the end of the list. The caller looks the resource up once for all it lays: a
    // look-up per puff cost more than the rest of laying it.
    void AppendPuff(const ResourceParticleSmokeTrail* resource);
    void LayPuffs(double now, float dt);
    void QuickLoad(PQVariableSet* group);
    void QuickSave();

    ResourcePtr<ResourceParticleSmokeTrail> m_Resource;
    const Matrix44* m_Attached = nullptr;
    Vec3 m_Offset{0, 0, 0};
    float m_Scale = 1.0f;
    bool m_bStopPlane = false;
    Vec3 m_StopPlanePos{0, 0, 0};
    Vec3 m_StopPlaneNorm{0, 0, 0};
    Vec3 m_EmitterVelocity{0, 0, 0};
    Vec3 m_FrontPoint{0, 0, 0};
    double m_LastPuffTime = -999.0;
    Vec3 m_LastLaunchPoint{0, 0, 0};
    ParticleMoving m_Template;
    std::deque<ParticleMoving> m_Puffs;  // oldest first
    int32_t m_FrameCount = 0;
    bool m_bGlow = false;
    bool m_bDistort = false;
    bool m_DeleteQueued = false;
    PQVariableSet* m_QuickSave = nullptr;
};
