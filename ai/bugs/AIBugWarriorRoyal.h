// The two royal warriors. AIBugWarriorRoyal roars ("Roar", a sonic blast along the way to its
// target) and roar-attacks ("JetRoar" along its facing, attack type 1); AIBugWarriorRoyalX is
// the other royal kind, with a roar of its own and no roar attack. Both are warriors but not
// each other. Neither acts from dying on. Until their behaviour and effects are built a roar
// is a scripted animation request and a count.
//
// The royal X carries a flame spray made from the descriptor
// "ResourceParticleSystemDescriptor_RoyalX": made in its set-up, activated at its body when it
// goes into play, deleted with it.
#pragma once

#include "ai/bugs/AIBugWarriorBase.h"
#include "core/LivePointer.h"

class AITankerBugSpray;

class AIBugWarriorRoyal : public AIBugWarriorBase {
    PQ_DECLARE_CLASS(AIBugWarriorRoyal)
public:
    bool IsA(eAITypeID type) const override;
    void SonicRoar();
    void SonicRoarAttack();
    int32_t GetRoarCount() const { return m_Roars; }
    int32_t GetRoyalAttackType() const { return m_RoyalAttackType; }

private:
    int32_t m_Roars = 0;
    int32_t m_RoyalAttackType = 0;
};

class AIBugWarriorRoyalX : public AIBugWarriorBase {
    PQ_DECLARE_CLASS(AIBugWarriorRoyalX)
public:
    ~AIBugWarriorRoyalX() override;
    bool IsA(eAITypeID type) const override;
    void SonicRoar();
    int32_t GetRoarCount() const { return m_Roars; }

    // The flame spray made once, from the class's descriptor.
    void BuildCollidables() override;
    // The flame spray activated at the body.
    void StartInPlay() override;
    AITankerBugSpray* GetFlameSpray() const;

private:
    int32_t m_Roars = 0;
    LivePointer<AITankerBugSpray> m_FlameSpray;
};
