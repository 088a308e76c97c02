#include "ai/AIAnimation.h"

void AIAnimation::SetSounds(const AnimationSoundList* sounds, float probability, int32_t bone) {
    m_Sounds = sounds;
    m_SoundProbability = probability;
    // The bone comes from a script: a negative one is refused as well.
    if (bone >= 0 && uint32_t(bone) <= GetMatrixCount()) m_SoundBone = bone;
}

PlaybackAnimationHooks AIAnimation::GetPlaybackHooks() {
    PlaybackAnimationHooks hooks;
    hooks.make = [](ResourceObjectAnimation* owner) -> Animation* { return new AIAnimation(owner); };
    hooks.setSounds = [](Animation& playback, const AnimationSoundList* sounds, float probability, int32_t bone) {
        // Only animations the maker above made reach here.
        static_cast<AIAnimation&>(playback).SetSounds(sounds, probability, bone);
    };
    return hooks;
}
