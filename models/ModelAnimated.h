// ModelAnimated: a placed model that plays one animation on itself, with a set of positional
// sounds, while it is active: machinery, props, flags and other scripted scenery. Blasts never
// knock it loose (it reads back as not Movable whatever its script says), though they may set
// it burning. Each frame it advances its clock by the game clock's step times its speed, keeps
// its sounds placed and restarted once per sound period (the animation's length over the
// speed), and poses its model at the clock's time; a clip that does not loop ends at exactly its
// length and is held at its last pose.
//
// Under the application's model-update throttle (mode 1) a model whose instance the renderer
// did not draw in its latest frame only advances its clock and starts its sounds: it is posed
// again, at the advanced time, once it is drawn again.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/ResourceSound.h"
#include "core/Watcher.h"
#include "models/ModelDetailDynamic.h"
#include "models/ResourceObjectAnimation.h"
#include "resources/ResourcePtr.h"

class AudioPlayable;
class AudioPlayable3DExtended;

class ModelAnimated : public ModelDetailDynamic {
    PQ_DECLARE_CLASS(ModelAnimated)
public:
    // Seconds after a sound period's start before a sound that stopped is played again.
    static constexpr float kRestartDelay = 0.5f;

    // Storage class 2, not Movable.
    ModelAnimated();
    // Its sounds are stopped and given back, whether or not "PlaySound" is still set.
    ~ModelAnimated() override;

    // "AnimationSpeed", "Loop", "Animation", "PlaySound", "Sound", "Sound List", "SoundBone",
    // "LoopOnAnim", "MaterialEffects", then the group "QUICKSAVE_ModelAnimated"
    // ("m_fAnimationTime") that only saved states carry.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Starts the animation (the given one, or the one it has) from time 0 and activates the
    // model; nothing for a body that has ever been under rag-doll control.
    void PlayAnimation(ResourceObjectAnimation* animation = nullptr);
    // Material effects only with "MaterialEffects"; the body's reaction always.
    void ApplyDamage(DamageInfo& damage) override;
    // Poses the model at the clock's time (its parts' rest transforms without an animation) and
    // takes its world box from the posed parts; under a rag doll only the box.
    void UpdateBounds() override;

    void OnProcessActiveChanged(bool active) override;
    void Process() override;

    // With start: plays every sound of the list, placed, unless some play already. Without:
    // stops and gives back every playing sound. Nothing at all unless "PlaySound" is set.
    void StartOrStopSounds(bool start);
    // Places the sounds again and restarts them at each sound period.
    void UpdateSounds();

    ResourceObjectAnimation* GetAnimation() const { return m_Animation.Get(); }
    void SetAnimation(ResourceObjectAnimation* animation) { m_Animation.Set(animation); }
    float GetAnimationTime() const { return m_AnimationTime; }
    void SetAnimationTime(float seconds) { m_AnimationTime = seconds; }
    float GetSpeed() const { return m_Speed; }
    void SetSpeed(float speed) { m_Speed = speed; }
    bool IsLooping() const { return m_Looping; }
    void SetLooping(bool looping) { m_Looping = looping; }
    bool GetPlaySound() const { return m_PlaySound; }
    void SetPlaySound(bool play) { m_PlaySound = play; }
    bool GetLoopOnAnim() const { return m_LoopOnAnim; }
    void SetLoopOnAnim(bool loop) { m_LoopOnAnim = loop; }
    bool IsHeld() const { return m_Held; }
    float GetSoundPeriod() const { return m_SoundPeriod; }
    double GetSoundStartTime() const { return m_SoundStartTime; }
    const std::vector<ResourcePtr<ResourceSound>>& GetSoundList() const { return m_SoundList; }
    std::vector<AudioPlayable*> GetPlayingSounds() const;
    // The playable animation when the clip is loaded; none otherwise.
    Animation* GetPlayback() const;

    // The application's model-update throttle: 1 throttles undrawn animated models.
    static constexpr int kThrottleUndrawn = 1;

private:
    void StopSounds();
    // Where the sounds play: the object, or the centre of box "SoundBone" of the model.
    Vec3 SoundPosition();
    void SetSoundPeriod();
    // The index of the instance's model among its model's levels of detail; -1 outside any.
    int32_t ModelIndex() const;

    // The playing sounds may be taken by the audio layer (at the end of a level): a watch tells.
    class SoundWatch : public Watcher {
    public:
        explicit SoundWatch(ModelAnimated& owner) : m_Owner(owner) {}
        void OnWatchableDestroyed(Watchable* watchable) override;

    private:
        ModelAnimated& m_Owner;
    };
    // By its watched part alone: the playable itself is gone.
    void ForgetSound(const Watchable* gone);
    struct Playing {
        AudioPlayable* playable;
        AudioPlayable3DExtended* placed;  // its 3-D form; none for one played unplaced
        const Watchable* watched;
    };

    ResourcePtr<ResourceObjectAnimation> m_Animation;
    float m_AnimationTime = 0.0f;
    float m_Speed = 1.0f;
    bool m_Looping = true;
    bool m_Restart = false;
    bool m_PlaySound = false;
    int32_t m_SoundBone = 0;
    bool m_Held = false;
    int32_t m_HeldModelIndex = 0;
    ResourcePtr<ResourceSound> m_Sound;
    std::vector<ResourcePtr<ResourceSound>> m_SoundList;
    std::vector<Playing> m_Playing;
    bool m_LoopOnAnim = false;
    double m_SoundStartTime = 0.0;
    float m_SoundPeriod = 0.0f;
    bool m_MaterialEffects = true;
    PQVariableSet* m_QuickSaveGroup = nullptr;
    SoundWatch m_SoundWatch{*this};
};
