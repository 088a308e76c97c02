// AIAnimation: the animation AI entities play. It is an Animation that also knows the sounds
// that go with it, how likely they are to start with a request, where on the model they sound
// (0 the entity's own position, b >= 1 model component b) and the animation resource that owns
// it. Every animation resource embeds one (made through the resource's playback hooks, which the
// application installs with GetPlaybackHooks) and fills it from its properties.
#pragma once

#include <cstdint>

#include "models/ResourceObjectAnimation.h"
#include "models/animation/Animation.h"

class AIAnimation : public Animation {
public:
    // Registered like every Animation; no sounds, probability 1, bone 0.
    explicit AIAnimation(ResourceObjectAnimation* owner = nullptr) : m_Owner(owner) {}
    ~AIAnimation() override = default;

    // Takes the list (not owned: the resource's) and the probability; the bone only when it is
    // neither negative nor above the matrix count, else the earlier bone stays.
    void SetSounds(const AnimationSoundList* sounds, float probability, int32_t bone);
    const AnimationSoundList* GetSoundList() const { return m_Sounds; }
    float GetSoundProbability() const { return m_SoundProbability; }
    int32_t GetSoundBone() const { return m_SoundBone; }
    // The resource that embeds this animation; it lives exactly as long as the animation.
    ResourceObjectAnimation* GetOwner() const { return m_Owner; }

    // The resource's playback hooks: make an AIAnimation owned by the resource, hand it the
    // resource's sounds.
    static PlaybackAnimationHooks GetPlaybackHooks();

private:
    const AnimationSoundList* m_Sounds = nullptr;
    float m_SoundProbability = 1.0f;
    int32_t m_SoundBone = 0;
    ResourceObjectAnimation* m_Owner = nullptr;
};
