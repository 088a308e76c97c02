// ModelAnimated: a placed model that plays one animation of its model (a turning fan, a
// swinging sign) and the sounds that go with it. It is never knocked loose: it is written and
// read back as not movable. This first slice keeps the speed and looping of the animation and
// its clock; playing the clip on the render instance follows with the animation resources.
#pragma once

#include "models/ModelDetailDynamic.h"

class ModelAnimated : public ModelDetailDynamic {
    PQ_DECLARE_CLASS(ModelAnimated)
public:
    ModelAnimated();

    // "AnimationSpeed" (1), "Loop" (true), after the dynamic model's.
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // Advances the animation clock by the frame's game time times the speed.
    void Advance(double seconds);
    // Restarts the clock; nothing for a body that has ever been under rag-doll control.
    void PlayAnimation();
    double GetAnimationTime() const { return m_Time; }
    float GetSpeed() const { return m_Speed; }
    bool IsLooping() const { return m_Loop; }

private:
    float m_Speed = 1.0f;
    bool m_Loop = true;
    double m_Time = 0.0;
};
