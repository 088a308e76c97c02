// ParticleSystemNuclearBlast: the staged explosion of grenades, mines, missiles and creatures. A
// blast runs up to ten stages, each tuned by its own ResourceParticleNuclearBlast and started at
// its own delay; one ResourceParticleNuclearBlastControl is shared by all. Code makes one, sets
// the control and the stages and calls Trigger; a blast placed in a level names its resources in
// its properties. The blast deletes itself once no stage is still emitting and no particle is
// left. A creator that keeps the blast gives it the address of its member (SetCreatorSlot): the
// blast clears that member when it goes, so the creator never follows a dead blast.
//
// Each started stage is simulated every frame: time slows down over the control's window, the
// stage emits by rate (the "DustEx" kind in the kick-up box, or the "Generic" kind along a
// normal), and each particle ages, moves (standard, or with the wind), follows the colour and
// size envelope, turns, animates its texture, feels the four timed forces, is offset by its
// source, may deal a blast and ends on the kill plane. A blast triggered at a world point
// pre-populates itself for the control's "AutoPopulateTime"; a quick load re-creates its
// particles. A script may switch a blast off: its stages then emit nothing by rate, while what
// they have sent up lives out. Its random numbers come from the particles' own generator.
#pragma once

#include <array>
#include <cstdint>
#include <list>

#include "ai/AISwitchOnOffable.h"
#include "core/LivePointer.h"
#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "particles/systems/ParticleSystemActor.h"
#include "particles/resources/ResourceParticleNuclearBlast.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class ParticleSystemNuclearBlast : public ParticleSystemActor, public AISwitchOnOffable {
    PQ_DECLARE_CLASS(ParticleSystemNuclearBlast)
public:
    static constexpr int kStageCount = 10;
    static constexpr const char* kQuickSaveGroup = "QUICKSAVE_ParticleSystemNuclearBlast";

    // One trigger as it was asked for.
    struct Start {
        Vec3 position;
        Vec3 direction{0, 1, 0};
        bool worldPosition = false;
        bool framed = false;  // a frame matrix was given
        double time = 0.0;
    };

    // Storage class 2, processed in group 2, active; the owner (may be none) is the blast's
    // aggressor and is kept only while it lives.
    explicit ParticleSystemNuclearBlast(Abstract* owner = nullptr, bool worldPosition = false);
    // Clears the creator's member, unless the session is being torn down.
    ~ParticleSystemNuclearBlast() override;

    // What the grenades, mines and missiles do: a blast of no owner from the named effects (the
    // control first, then the stages in order), triggered at the point with direction up and the
    // world-position flag set. References that hold no resource of the right class leave their
    // place empty.
    static ParticleSystemNuclearBlast* Spawn(const ResourceBasePtr* effects, int count, const Vec3& at);

    void SetControlResource(ResourceParticleNuclearBlastControl* control);
    // Nothing for a stage outside 0 to 9.
    void SetStageResource(int stage, ResourceParticleNuclearBlast* resource);
    ResourceParticleNuclearBlastControl* GetControlResource() const { return m_Control.Get(); }
    ResourceParticleNuclearBlast* GetStageResource(int stage) const;
    // The address of the creator's member that holds this blast.
    void SetCreatorSlot(ParticleSystemNuclearBlast** slot) { m_CreatorSlot = slot; }

    // Places the blast: the matrices (either may be none: kept, not owned), the position, the
    // direction normalised (a zero one stays zero); with the world-position flag the blast
    // starts at once.
    void Trigger(const Matrix44* frame, const Vec3& position, const Vec3& direction, const Matrix44* orientation,
                 bool worldPosition);
    void SetKillPlane(const Vec3& point, const Vec3& normal);
    // Starts the effect now (with a control resource; not while a quick save is read).
    void Activate() override;

    // Each stage emits from its delay on; the blast ends itself when it is done.
    void Process() override;
    // The stages start over from their delays, the effect from now.
    void OnProcessActiveChanged(bool active) override;

    // "Active", "ParticleResourceControl", "ParticleResource1" to "ParticleResource10", and the
    // group "QUICKSAVE_ParticleSystemNuclearBlast" (written and read only in quick saves).
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    Abstract* GetOwner() const { return m_Owner.Get(); }
    const Vec3& GetEffectPosition() const { return m_Position; }
    Vec3 GetDirection() const override { return m_Direction; }
    bool UsesWorldPosition() const { return m_WorldPosition; }
    float GetTimeIntoEffect() const { return m_TimeIntoEffect; }
    // Some stage is active and still emitting.
    bool IsPending() const { return m_Pending; }
    bool IsStageEmitting(int stage) const;
    bool HasKillPlane() const { return m_KillPlane; }
    void SetDeleteWhenDone(bool on) { m_DeleteWhenDone = on; }
    uint64_t GetTriggerCount() const { return m_TriggerCount; }
    const Start& GetLastStart() const { return m_LastStart; }
    // Every trigger of every blast, for the whole run.
    static uint64_t GetTotalTriggerCount() { return s_TotalTriggers; }

    // One particle of a stage: its simulated place relative to its source, the velocity it was
    // launched with, and whether it has taken its source's offset for good.
    struct BlastParticle : ParticleMoving {
        Vec3 base{0, 0, 0};
        Vec3 launch{0, 0, 0};
        bool detached = false;
    };
    struct Stage {
        bool emitting = true;
        double startTime = 0.0;
        double emissionClock = -999.0;
        bool settled = false;
        bool prerolling = false;
        float rotation = 0.0f;
        Vec3 position{1, 0, 0}, previous{1, 0, 0}, older{1, 0, 0};
        Vec3 sourceVelocity{0, 0, 0};
        Vec3 kickupOffset{0, 0, 0};
    };
    // The most particles one stage emits in one step.
    static constexpr int kMostPerStep = 4096;

    // One step of a stage at t seconds into the effect.
    void Simulate(int stage, double t, float step);
    // Count new particles of the current stage, by its resource's launch kind.
    void Emit(int count);
    void Reinitialise(int stage);
    void BuildCollidables() override;
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;

    const std::list<BlastParticle>& GetParticles(int stage) const { return m_Lists[size_t(stage)]; }
    std::list<BlastParticle>& GetParticles(int stage) { return m_Lists[size_t(stage)]; }
    size_t GetParticleCount() const;
    // The particles a stage has emitted since the blast was made.
    uint64_t GetEmittedCount(int stage) const {
        return stage >= 0 && stage < kStageCount ? m_Emitted[size_t(stage)] : 0;
    }
    const Stage& GetStage(int stage) const { return m_StageState[size_t(stage)]; }
    float GetTimeScale() const { return m_TimeScale; }
    bool UsesGlow() const { return m_GlowUsed; }
    bool UsesDistortion() const { return m_DistortUsed; }
    // The blasts its particles asked the world for, for the whole run.
    static uint64_t GetDamageQueryCount() { return s_DamageQueries; }
    // The time scale at t for the control's slow-down window.
    static float TimeScaleAt(const ResourceParticleNuclearBlastControl& control, double t);
    // Width, height and colour of a particle at u of its life, before the fade-up.
    static void Envelope(const ResourceParticleNuclearBlast& resource, float u, float& size, uint32_t& colour);

private:
    void ResetStages();
    void EmissionStep(Stage& stage, const ResourceParticleNuclearBlast& resource, double t, float d);
    void Forces(const ResourceParticleNuclearBlast& resource, BlastParticle& particle, Vec3& v, float d) const;
    void PrePopulate(double until, double offset, bool populatingOnly);

    LivePointer<Abstract> m_Owner;
    ParticleSystemNuclearBlast** m_CreatorSlot = nullptr;
    bool m_WorldPosition;
    const Matrix44* m_Frame = nullptr;
    const Matrix44* m_Orientation = nullptr;
    Vec3 m_Position{0, 0, 0};
    Vec3 m_Direction{0, 1, 0};
    double m_StartTime = 0.0;
    float m_TimeIntoEffect = 0.0f;
    bool m_Pending = true;
    bool m_DeleteWhenDone = true;
    bool m_DeleteQueued = false;
    bool m_KillPlane = false;
    Vec3 m_KillPlanePoint{0, 0, 0};
    Vec3 m_KillPlaneNormal{0, 1, 0};
    ResourcePtr<ResourceParticleNuclearBlastControl> m_Control;
    std::array<ResourcePtr<ResourceParticleNuclearBlast>, kStageCount> m_Stages;
    std::array<Stage, kStageCount> m_StageState{};
    uint64_t m_TriggerCount = 0;
    Start m_LastStart;
    PQVariableSet* m_QuickSave = nullptr;
    std::array<std::list<BlastParticle>, kStageCount> m_Lists;
    std::array<BlastParticle, kStageCount> m_Templates{};
    std::array<uint64_t, kStageCount> m_Emitted{};
    int m_Current = 0;
    Vec3 m_LocalDirection{0, 1, 0};
    Vec3 m_KickupCentre{0, 0, 0};
    float m_CellCount = 0.0f, m_CellWidth = 0.0f, m_CellHeight = 0.0f;
    bool m_Prerolling = false;
    bool m_GlowUsed = false;
    bool m_DistortUsed = false;
    bool m_BoundsPlaced = false;
    float m_TimeScale = 1.0f;
    static uint64_t s_TotalTriggers;
    static uint64_t s_DamageQueries;
};
