// ParticleSystemAnimatedOABB: the fire and smoke that burn on dynamic models and wrecks. It
// fills the collision boxes of a body (a ModelDetailDynamic, each box carried by its bone's
// matrix, so the particles follow the body's shape), or without a body one launch box, with
// particles that grow, change colour, rise or fall and drift with the wind. It emits by volume
// and time, so a big body burns with more, bigger particles; a fire burns the player who stands
// in its boxes and crackles while it burns.
//
// Bodies make it through the models' hooks, as fire (type 0) or smoke (type 1); the wrecked
// mounted gun gives it a launch box; a level may place one on a model by name ("TargetModel"),
// and it deletes itself when that model goes. Once its life time is over it stops emitting and,
// its last particle gone, deletes itself; while the game plays its end tells the body it burnt
// on, so that the body forgets it. Switched off, it stops emitting and goes inactive once its
// particles are gone. Its deletion waits in the event queue for the queue's next run, which
// comes before the next frame's processing.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/AISwitchOnOffable.h"
#include "audio/ResourceSound.h"
#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"
#include "models/ModelAttachedParticles.h"
#include "particles/resources/ResourceParticleAnimatedOABB.h"
#include "particles/systems/ParticleSystemActor.h"
#include "resources/ResourcePtr.h"
#include "world/AABoundingBox.h"

class AudioPlayable;

class ParticleSystemAnimatedOABB : public ParticleSystemActor,
                                   public ModelAttachedParticles,
                                   public AISwitchOnOffable {
    PQ_DECLARE_CLASS(ParticleSystemAnimatedOABB)
public:
    static constexpr int kElectric = 2;
    // A life time below this never ends.
    static constexpr float kEndless = -0.999f;
    // The tuning rows of the fire's damage: seconds between checks, and its strength.
    static constexpr int kDamageIntervalTuning = 1093;
    static constexpr int kDamageAmountTuning = 1094;
    // A box this long across or more emits nothing; no box emits more than this a frame.
    static constexpr float kMaxBoxExtent = 10000.0f;
    static constexpr int kMaxEmittedPerBox = 1024;
    // The fire's sound, and the step of its pitch: each restart plays at this to the power of a
    // number in [-1, 1) times the mixer's rate.
    static constexpr const char* kFireSound = "SndBurningFire";
    static constexpr double kPitchStep = 1.0650411;
    static constexpr uint32_t kSoundFlags = 0x109;

    // Inactive (processed in group 2 once active), rate factor 1, life time 30 s, fire, on
    // nothing; storage class 2; a unit launch box at the origin.
    ParticleSystemAnimatedOABB();
    // Gives its sound back; in play, the body it still burns on forgets it.
    ~ParticleSystemAnimatedOABB() override;

    // "ParticleResource", "TargetModel", "RateFactor", "LifeTime", "Active", then the group
    // "QUICKSAVE_ParticleSystemAnimatedOABB" that only saved states carry.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // 0 fire, 1 smoke, 2 electric, each with its particle resource ("AnimatedOABB_Fire_Resource",
    // "AnimatedOABB_Smoke_Resource", "AnimatedOABB_Electric_Resource"); other values keep the
    // type and resource it had.
    void SetType(int type);
    int GetType() const { return m_Type; }
    // The resource name of a type (none outside the three).
    static const char* GetResourceName(int type);
    const ResourceBasePtr& GetResourceRef() const { return m_Resource; }
    // The tuning its particles take, or none while no resource of that class has the name.
    ResourceParticleAnimatedOABB* GetResource() const { return m_Resource.Get(); }
    // The template takes the resource's render type, size and colour; a fire takes its sound.
    void ApplyResource();
    // The box it emits from without a body (a wreck's smoke that burns on no body), in the world.
    void SetBox(const AABoundingBox& box);
    const AABoundingBox& GetLaunchBox() const { return m_LaunchBox; }

    // Emits, moves and ages its particles, burns the player and plays its sound; see the header.
    void Process() override;
    void CollectParticles(ParticleBucket* lists, int32_t pass) override;
    void CollectSecondPassParticles(ParticleBucket& list, int32_t flag) override;
    // Switched off with particles alive, it stays active without emitting until they are gone.
    void OnProcessActiveChanged(bool active) override;
    void OnSwitchedChanged() override { SetActive(IsSwitchedOn()); }

    const std::vector<ParticleMoving>& GetParticles() const { return m_Burning; }
    const ParticleMoving& GetTemplate() const { return m_Template; }
    float GetRateScale() const { return m_ScaleRate; }
    float GetSizeScale() const { return m_ScaleSize; }
    float GetDamageTime() const { return m_DamageTime; }
    float GetDamageInterval() const { return m_DamageInterval; }
    float GetDamageAmount() const { return m_DamageAmount; }
    bool IsSwitchedOff() const { return m_SwitchedOff; }
    bool IsCulled() const { return m_Culled; }
    AudioPlayable* GetPlayable() const { return m_Playable; }
    // The number of particles a source of that volume emits this frame: the whole part, and one
    // more when a draw falls below the fraction; never more than the cap.
    static int EmitCount(float volume, float rate, float step);

    // ---- ModelAttachedParticles
    void SetRateFactor(float factor) override { m_RateFactor = factor; }
    float GetRateFactor() const override { return m_RateFactor; }
    void SetLifeTime(float seconds) override { m_LifeTime = seconds; }
    float GetLifeTime() const override { return m_LifeTime; }
    // Its volume sets the scales: (2V)^(1/4) for the size and 1/sqrt(2V) for the rate.
    void SetModel(ModelDetailDynamic* model) override;
    ModelDetailDynamic* GetModel() const override;
    void SetProcessing(bool active) override { SetActive(active); }
    // Where it burns: the body's world box, else its launch box.
    AABoundingBox GetParticleWorldBox() const override;
    Abstract* AsAbstract() override { return this; }

private:
    // Each source box with its matrix (none for the launch box).
    struct Source {
        Vec3 minimum, maximum;
        const Matrix44* matrix;
    };
    void CollectSources(std::vector<Source>& out) const;
    void Emit(const Source& source, float rate, float step, const ResourceParticleAnimatedOABB& r);
    void Update(float step, const ResourceParticleAnimatedOABB& r);
    void BurnPlayer(float step, const ResourceParticleAnimatedOABB& r);
    void UpdateSound();
    void ReleaseSound();
    // Queues the system's deletion, once.
    void End();

    int32_t m_Type = ModelAttachedParticles::kFlames;
    ResourcePtr<ResourceParticleAnimatedOABB> m_Resource;
    const ResourceParticleAnimatedOABB* m_Applied = nullptr;  // for comparison only
    ModelDetailDynamic* m_Model = nullptr;  // checked alive before use
    bool m_ModelRefValid = false;           // placed on a model by name
    AABoundingBox m_LaunchBox;
    float m_RateFactor = 1.0f;
    float m_LifeTime = 30.0f;
    float m_DamageTime = 0.0f;
    float m_DamageInterval = 0.0f;
    float m_DamageAmount = 0.0f;
    float m_ScaleRate = 1.0f;
    float m_ScaleSize = 1.0f;
    ParticleMoving m_Template;
    std::vector<ParticleMoving> m_Burning;
    std::vector<Source> m_Sources;  // this frame's, kept for its storage
    ResourcePtr<ResourceSound> m_Sound;
    AudioPlayable* m_Playable = nullptr;  // made by m_Sound; checked alive before use
    bool m_SoundStopped = false;
    bool m_SwitchedOff = false;
    bool m_Reactivating = false;
    bool m_Culled = false;
    bool m_Ending = false;
};
