// AITankerBugSpray: the flame a creature sprays, made from a particle system descriptor: the
// descriptor's model, shown at the creature's nozzle, whose "SprayAnim" animation drives the
// spray (the jet leaves from the model's first part as the animation moves it), its
// firefly-spray resource, and the fire's start, loop and end sounds. The three sounds are
// class-wide: each is taken from the first descriptor that holds one while it is still empty.
//
// Made inactive; Activate makes the spray from the name of the descriptor's spray resource and
// one playable of each class-wide sound. While the firing window is open the start sound plays
// once, the loop repeats and "SprayAnim" plays from the window's start, round and round; when
// it closes the end sound plays once, the loop stops and the model rests at the animation's
// first frame. A model without "SprayAnim", or without parts, sprays from its own place.
#pragma once

#include <string>

#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "models/ResourceObjectModel.h"
#include "models/WorldObjectModel.h"
#include "particles/resources/ResourceParticleSystemDescriptor.h"
#include "particles/systems/ParticleSystemFireflySpray.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class AudioPlayable;

class ResourceObjectAnimationSet;

class AITankerBugSpray : public WorldObjectModel, public Processable {
    PQ_DECLARE_CLASS(AITankerBugSpray)
public:
    // As the builder makes it: nothing to show or spray.
    AITankerBugSpray();
    explicit AITankerBugSpray(const ResourcePtr<ResourceParticleSystemDescriptor>& descriptor);
    // The spray is stopped and deleted with it, and its playables handed back.
    ~AITankerBugSpray() override;

    // Shows the model at the nozzle (kept, not owned: the owner's matrix, which it follows each
    // frame while the owner lives) and makes the spray there (the owner is checked alive by the spray) and the sounds'
    // playables. Once only. (The world's own Activate, without arguments, is kept.)
    using WorldObjectModel::Activate;
    void Activate(const Matrix44* nozzle, Abstract* owner);
    // The game times between which it fires; 0 to 0 closes it.
    void SetFiringWindow(double start, double end);
    void Process() override;

    bool IsActivated() const { return m_Activated; }
    bool IsFiring() const { return m_Firing; }
    ResourceObjectModel* GetModel() const { return m_Model.Get(); }
    // The model's "SprayAnim", and the time into it the model was last posed at (-1: not yet).
    ResourceObjectAnimationSet* GetSprayAnim() const;
    float GetSprayAnimTime() const { return m_AnimTime; }
    // Where the jet leaves from: the model's first part as the animation poses it.
    const Matrix44& GetEmitterMatrix() const { return m_Emitter; }
    const std::string& GetSprayName() const { return m_SprayName; }
    ParticleSystemFireflySpray* GetSpray() const { return m_Spray.Get(); }
    AudioPlayable* GetStartSound() const { return m_Start; }
    AudioPlayable* GetLoopSound() const { return m_Loop; }
    AudioPlayable* GetEndSound() const { return m_End; }

    // The class-wide sounds (cleared only by the tests).
    static ResourceSound* GetClassSound(int which);
    static void ClearClassSounds();
    enum Sound { SOUND_LOOP = 0, SOUND_START, SOUND_END, SOUND_COUNT };

    static constexpr const char* kSprayAnim = "SprayAnim";

private:
    static void Play(AudioPlayable* playable, uint32_t flags);
    static void Stop(AudioPlayable* playable);
    // Follows the nozzle, poses "SprayAnim" at the time given (its first frame for a closed
    // window) and takes the emitter from the posed model.
    void Pose(double now, bool open);

    ResourcePtr<ResourceObjectModel> m_Model;
    std::string m_SprayName;
    const Matrix44* m_Nozzle = nullptr;  // read only while its owner lives
    LivePointer<Abstract> m_NozzleOwner;
    Matrix44 m_Emitter{};  // identity once made
    float m_AnimTime = -1.0f;
    LivePointer<ParticleSystemFireflySpray> m_Spray;
    AudioPlayable* m_Loop = nullptr;
    AudioPlayable* m_Start = nullptr;
    AudioPlayable* m_End = nullptr;
    double m_WindowStart = 0.0;
    double m_WindowEnd = 0.0;
    bool m_Activated = false;
    bool m_Firing = false;
};
