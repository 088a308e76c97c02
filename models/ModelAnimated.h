// ModelAnimated: a placed model that plays one animation of its model (a turning fan, a
// swinging sign) and the sounds that go with it. It is never knocked loose: it is written and
// read back as not movable. This slice keeps the speed and looping of the animation, its clock,
// and plays its skeletal clip ("Animation") on the render instance through a blend set of that
// one clip; the sounds follow.
#pragma once

#include "models/AnimationBlendSet.h"
#include "models/ModelDetailDynamic.h"
#include "models/ResourceObjectAnimation.h"
#include "resources/ResourcePtr.h"

class ModelAnimated : public ModelDetailDynamic {
    PQ_DECLARE_CLASS(ModelAnimated)
public:
    ModelAnimated();
    // The render instance stops using the blend set first.
    ~ModelAnimated() override;

    // "AnimationSpeed" (1), "Loop" (true), "Animation" (a clip resource), after the dynamic
    // model's.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Advances the animation clock by the frame's game time times the speed.
    void Advance(double seconds);
    // Per frame: the clock advances by the game clock's step and the instance is posed.
    void Process() override;
    // The instance plays the clip at the clock's time (held at the clip's length when not
    // looping): a loaded skeletal clip on a model with a skeleton drives the instance through the
    // blend set; otherwise the instance keeps its parts' own transforms.
    void Pose();
    ResourceObjectAnimation* GetAnimation() const { return m_Animation.Get(); }
    void SetAnimation(ResourceObjectAnimation* animation) { m_Animation.Set(animation); }
    AnimationBlendSet& GetBlendSet() { return m_BlendSet; }

private:
    // The blend set of the one clip. It checks the clip before each run: a clip resource that
    // died or unloaded since the last Pose is not played (the parts keep their transforms).
    class ClipBlendSet : public AnimationBlendSet {
    public:
        explicit ClipBlendSet(ModelAnimated& owner) : m_Owner(owner) {}
        void Animate(RenModelInstance& instance) override;

    private:
        ModelAnimated& m_Owner;
    };
    // The playback animation of the clip when it is loaded; none otherwise.
    Animation* GetPlayback() const;

public:
    // Restarts the clock; nothing for a body that has ever been under rag-doll control.
    void PlayAnimation();
    double GetAnimationTime() const { return m_Time; }
    float GetSpeed() const { return m_Speed; }
    bool IsLooping() const { return m_Loop; }

private:
    float m_Speed = 1.0f;
    bool m_Loop = true;
    double m_Time = 0.0;
    ResourcePtr<ResourceObjectAnimation> m_Animation;
    ClipBlendSet m_BlendSet{*this};
};
