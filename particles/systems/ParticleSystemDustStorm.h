// ParticleSystemDustStorm: the weather of a level. Dust billboards are kicked up round the viewer
// (the first player's soldier, or the camera) and kept round it by mirroring far dust through the
// plane half-way between the viewer's last two positions; rain falls as streaks drawn as 3-D
// quads; and while a storm blows the sky's scattering moves over the resource's "Change Time"
// toward the storm's own, or back to the level's (the sky change, ParticleSystemDustStormSky.cpp).
//
// At most one storm lives: each new one replaces the one before (which goes by the event queue,
// so nothing that still holds it is cut short). Every storm takes its tuning from one resource
// shared by the class, and its switches are class-wide and saved with every storm.
#pragma once

#include <cstdint>
#include <string>

#include "ai/AISwitchOnOffable.h"
#include "core/PQVariable.h"
#include "particles/resources/ResourceParticleDustStorm.h"
#include "particles/systems/Particle.h"
#include "particles/systems/ParticlePool.h"
#include "particles/systems/ParticleSystemActor.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"
#include "world/AABoundingBox.h"

// A storm's dust mote: it is simulated at its own point, copied into the drawn position when it
// is handed to the renderer.
class StormDustParticle : public ParticleMoving {
public:
    Vec3 m_SimPosition{0.0f, 0.0f, 0.0f};
};

// A rain streak: four corners rebuilt from its simulated point every step.
class StormRainParticle : public Particle3D {
public:
    Vec3 m_SimPosition{0.0f, 0.0f, 0.0f};
};

class ParticleSystemDustStorm : public ParticleSystemActor, public AISwitchOnOffable {
    PQ_DECLARE_CLASS(ParticleSystemDustStorm)
public:
    // `m_LastT` at this value: no emission accounted for yet.
    static constexpr double kNever = -999.0;
    // At most this many dust motes or rain streaks come out of one call.
    static constexpr int kMaxEmitPerCall = 4096;

    // The class-wide switches, saved in every storm's quick-save group.
    struct Switches {
        bool noProcess = false;
        bool noGetParticles = false;      // nothing is handed to the renderer
        bool forceWindDir = true;         // dragged toward the forced wind, not the sampled one
        bool showDebug = false;
        float reflectRadius = 4.0f;       // dust beyond it is mirrored
        bool flipThruWindDir = false;     // mirror through the plane across the wind
        bool flipThruFwdDir = true;       // dust left behind comes round to the front
        bool ignoreWind = true;           // no wind drag at all
        bool onlyGetInReflectRadius = false;
        bool uoorpOrig = false;           // the plain mirroring
        bool isStormActive = false;       // the storm simulates
        bool changeAtmosphereStart = false;  // a sky change is asked for
    };
    static Switches& GetSwitches();

    // Replaces the storm there is (if any) and becomes the instance; takes the default resource
    // "DustStorm_Resource" when the shared one is another; kick-up box (26, -0.5, -1)-(35, 0.5, 1).
    ParticleSystemDustStorm();
    ~ParticleSystemDustStorm() override;

    // The storm there is; one is made when there is none.
    static ParticleSystemDustStorm& Instance();
    // The storm there is, or none; never makes one.
    static ParticleSystemDustStorm* FindInstance();
    // Deletes the storm there is at once (tests and shut-down; a level's storm goes with the level).
    static void DestroyInstance();

    // Both the simulation switch and the request for a sky change.
    static void SetStormActive(bool on);
    static bool IsStormActive() { return GetSwitches().isStormActive; }
    static bool IsAtmosphereChangeAsked() { return GetSwitches().changeAtmosphereStart; }

    // The resource of every storm; empty until a storm or a script sets it.
    static ResourcePtr<ResourceParticleDustStorm>& SharedResource();
    static ResourceParticleDustStorm* GetResource() { return SharedResource().Get(); }
    // Holds the resource (none empties the reference) and reinitialises.
    void SetResource(ResourceParticleDustStorm* resource);
    // The templates take the shared resource's settings; nothing without one.
    void Reinitialise();

    // "ParticleResource", "KickupAABB" ("Min", "Max"), "Active", the quick-save group.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // The simulation rebuilds the box.
    void UpdateBounds() override {}
    // Fills the sky with a whole life of dust on the storm's own 0.1 s clock.
    void Activate() override;
    void OnProcessActiveChanged(bool active) override;
    void Process() override;

    Vec3 GetCentre() const;
    void SetCentre(const Vec3& point);
    Vec3 GetPosition() const override { return GetCentre(); }
    void SetPosition(const Vec3& point) override { SetCentre(point); }

    void Simulate(double time, float delta);
    // `count` dust motes round the viewer, thinned by the effect quality.
    void Emit(int count);
    // `count` streaks (a fraction carries to the next call), thinned and sped up by the quality.
    void EmitRain(double count);
    void SimulateRain(float delta);
    // Mirrors dust beyond the reflect radius back round the viewer.
    void WrapAroundViewer();
    // The sky change: one step of the blend toward the resource's scattering.
    void UpdateAtmosphere();

    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    // Where the viewer is: the soldier, or the camera ("AroundCamera" or no soldier); false
    // when there is neither.
    bool GetViewer(Vec3& viewer) const;
    // The soldier only (the plain mirroring and the radius test of the drawing).
    static bool GetSoldier(Vec3& soldier);

    // Colours of four floats and their 32-bit form: 255 from 1, 0 from 0, else rounded.
    static uint32_t PackColour(const Vec4& colour);
    static Vec4 UnpackColour(uint32_t colour);
    // Byte by byte in place: trunc(to x f) + trunc(from x (1 - f)), masked to the byte.
    static uint32_t BlendColour(uint32_t from, uint32_t to, float f);

    const StormDustParticle& GetDustTemplate() const { return m_DustTemplate; }
    const StormRainParticle& GetRainTemplate() const { return m_RainTemplate; }
    ParticlePool<StormDustParticle>& GetDust() { return m_Dust; }
    ParticlePool<StormRainParticle>& GetRain() { return m_Rain; }
    const AABoundingBox& GetKickupBox() const { return m_KickupBox; }

    // The forced wind, which nothing in the game sets.
    static Vec3& ForcedWind();

    // ---- State, saved in the quick-save group
    std::string m_LastResourceGuid;
    Vec3 m_LastPosition{0.0f, 0.0f, 0.0f};
    bool m_First = true;
    bool m_bAutoDelete = false;
    double m_TimeActive = kNever;
    double m_StartTime = 0.0;
    double m_LastT = kNever;
    bool m_InterpolatingAtmosphere = false;
    float m_InterpolatingDuration = 0.0f;
    double m_InterpolatingStartTime = 0.0, m_InterpolatingEndTime = 0.0;
    uint32_t m_CurrentColour = 0xFFFFFFFFu;
    Vec4 m_OldRayleighColour{1, 1, 1, 1}, m_OldMieColour{1, 1, 1, 1};
    float m_OldRayleighDensity = 0.0f, m_OldMieFactor = 0.0f, m_OldMieDensity = 0.0f, m_OldInScatteringModifier = 0.0f;
    int32_t m_OldRainLaunchNum = 0;
    bool m_SavedOrigAtmosphereVals = false;
    Vec4 m_OrigRayleighColour{1, 1, 1, 1}, m_OrigMieColour{1, 1, 1, 1};
    float m_OrigRayleighDensity = 0.0f, m_OrigMieFactor = 0.0f, m_OrigMieDensity = 0.0f, m_OrigInScatteringModifier = 0.0f;
    bool m_ParticleEffectOn = false;
    bool m_ParticleRainEffectOn = false;
    int32_t m_InterpolatingRainLaunchNum = 0;
    // Fractions of a particle carried to the next emission (not saved).
    float m_DustRemainder = 0.0f;
    float m_RainRemainder = 0.0f;

    // One entry of the quick-save group and where it is kept.
    struct SavedMember;
    static const SavedMember* SavedMembers(size_t& count);

private:
    void ReadSaved(PQVariableSet* group);
    void WriteSaved(PQVariableSet* group);

    AABoundingBox m_KickupBox;
    Vec3 m_BoxMinimumValue, m_BoxMaximumValue;
    StormDustParticle m_DustTemplate;
    StormRainParticle m_RainTemplate;
    ParticlePool<StormDustParticle> m_Dust;
    ParticlePool<StormRainParticle> m_Rain;
    bool m_DeletionQueued = false;
};
