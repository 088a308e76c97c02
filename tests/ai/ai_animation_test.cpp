// The AI's playback animation: what SetSounds keeps, and the animation resource making one that
// points back at it and hands it the clip's sounds.
#include <gtest/gtest.h>

#include "ai/AIAnimation.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "models/ResourceObjectAnimation.h"
#include "resources/ResourceManager.h"

namespace {

TEST(AIAnimation, SetSoundsKeepsTheBoneOnlyWithinTheMatrixCount) {
    AIAnimation animation;
    EXPECT_EQ(animation.GetSoundList(), nullptr);
    EXPECT_FLOAT_EQ(animation.GetSoundProbability(), 1.0f);
    EXPECT_EQ(animation.GetSoundBone(), 0);
    EXPECT_EQ(animation.GetOwner(), nullptr);
    animation.SetMatrixCount(3);
    AnimationSoundList sounds, others;
    struct Case {
        const AnimationSoundList* list;
        float probability;
        int32_t bone;
        int32_t keptBone;
    };
    const Case cases[] = {
        {&sounds, 0.5f, 3, 3},   // at the count: taken
        {&others, 0.25f, 4, 3},  // one above: the earlier bone stays, list and probability change
        {&sounds, 0.0f, 0, 0},
        {&others, 1.0f, -1, 0},  // negative: refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bone);
        animation.SetSounds(c.list, c.probability, c.bone);
        EXPECT_EQ(animation.GetSoundList(), c.list);
        EXPECT_FLOAT_EQ(animation.GetSoundProbability(), c.probability);
        EXPECT_EQ(animation.GetSoundBone(), c.keptBone);
    }
}

TEST(AIAnimation, TheResourceMakesItsOwnAndHandsItTheSounds) {
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    SetPlaybackAnimationHooks(AIAnimation::GetPlaybackHooks());
    auto* clip = new ResourceObjectAnimation;
    clip->SetName("Clip_Stomp");
    auto* playback = dynamic_cast<AIAnimation*>(&clip->GetPlayback());
    ASSERT_NE(playback, nullptr);
    EXPECT_EQ(playback->GetOwner(), clip);
    clip->GetVariableSet()->Find("SoundProbability")->FromString("0.75", true);
    clip->ReadVariables();
    EXPECT_EQ(playback->GetSoundList(), &clip->GetSoundList());
    EXPECT_FLOAT_EQ(playback->GetSoundProbability(), 0.75f);
    EXPECT_EQ(playback->GetName(), "Clip_Stomp");
    delete clip;
    SetPlaybackAnimationHooks({});
    ResourceManager::DestroyInstance();
}

}  // namespace
