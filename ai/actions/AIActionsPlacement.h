// Script actions for staged scenes.
//
// AIA_PlayAnim ("Target", "Animation", "SetVulnerableDuring", "VulnerabilityDuring",
// "SetVulnerableAfter", "VulnerabilityAfter", "UseCurrentAngle"): an animated model restarts
// with the animation (no vulnerability: the settings play no part); an entity of a kind that
// plays scripted animations (a soldier but not the player, the warriors, the rhino, the baby
// tanker, the generic entity) plays it its own way, with the vulnerability set at once for its
// length and the one after waiting for its end. Without a target, the triggerer. The action
// holds its animation (loaded) from its reading to its destruction; a name that is no
// animation holds nothing, and the action then does nothing.
// AIA_SetPosFromObject ("Object_To_Move", "Reference_Object", "Offset_x/y/z", "SetActiveState",
// "ActiveValue", "SetRenderState", "RenderValue"): the moved object at the reference's position
// plus the offset in world axes, once; then, as asked, its per-frame work and its rendering
// switched. It moves the dying and the dead too. Either object gone or no world object: nothing,
// not even the switches; an offset that is not a finite number moves nothing. Always kept in
// the level's state.
#pragma once

#include "ai/AIActionTarget.h"
#include "models/ResourceObjectAnimation.h"
#include "platform/math/MathTypes.h"

class AIA_PlayAnim : public AIActionOnTarget {
    PQ_DECLARE_CLASS(AIA_PlayAnim)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetAnimation(ResourceObjectAnimation* animation) { m_Animation.Set(animation); }
    ResourceObjectAnimation* GetAnimation() const { return m_Animation.Get(); }
    void SetVulnerabilities(bool during, float duringValue, bool after, float afterValue) {
        m_SetDuring = during;
        m_During = duringValue;
        m_SetAfter = after;
        m_After = afterValue;
    }

private:
    ResourcePtr<ResourceObjectAnimation> m_Animation;
    bool m_SetDuring = false;
    float m_During = 1.0f;
    bool m_SetAfter = false;
    float m_After = 1.0f;
    bool m_UseCurrentAngle = false;
};

class AIA_SetPosFromObject : public AIAction {
    PQ_DECLARE_CLASS(AIA_SetPosFromObject)
public:
    AIA_SetPosFromObject() : m_Moved("Object_To_Move"), m_Reference("Reference_Object") {}
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void Execute(Abstract* triggerer) override;

    void SetObjects(Abstract* moved, Abstract* reference) {
        m_Moved.SetPointer(moved);
        m_Reference.SetPointer(reference);
    }
    void SetOffset(const Vec3& offset) { m_Offset = offset; }
    void SetSwitches(bool setActive, bool active, bool setRender, bool render) {
        m_SetActive = setActive;
        m_Active = active;
        m_SetRender = setRender;
        m_Render = render;
    }

private:
    AIActionTarget m_Moved;
    AIActionTarget m_Reference;
    Vec3 m_Offset{0, 0, 0};
    bool m_SetActive = false;
    bool m_Active = true;
    bool m_SetRender = false;
    bool m_Render = true;
};
