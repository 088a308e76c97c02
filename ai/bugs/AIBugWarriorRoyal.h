// The two royal warriors. AIBugWarriorRoyal roars ("Roar", a sonic blast along the way to its
// target) and roar-attacks ("JetRoar" along its facing, attack type 1); AIBugWarriorRoyalX is
// the other royal kind, with a roar of its own and no roar attack. Both are warriors but not
// each other. Neither acts from dying on. Until their behaviour and effects are built a roar
// is a scripted animation request and a count.
//
// A hit on a royal shows its effect resource's material for what it struck: a shield part's, the
// eyes', and (royal X, while it bares it) the death bone's; a hit that ran none of these (an
// empty reference runs nothing) glances off and shows the ricochet's. The parts are those of
// the royals' model, the components a hit reports.
//
// The royal X carries a flame spray made from the descriptor
// "ResourceParticleSystemDescriptor_RoyalX": made in its set-up, activated at its body when it
// goes into play, deleted with it.
#pragma once

#include "ai/bugs/AIBugWarriorBase.h"
#include "core/LivePointer.h"

class AITankerBugSpray;

// The parts of the royals' model a hit can strike to show other than a glance.
struct RoyalParts {
    static constexpr int32_t kShields[] = {1, 2};
    static constexpr int32_t kEyes = 3;
    static constexpr int32_t kDeathBone = 4;  // the royal X's
};

class AIBugWarriorRoyal : public AIBugWarriorBase {
    PQ_DECLARE_CLASS(AIBugWarriorRoyal)
public:
    bool IsA(eAITypeID type) const override;
    // The damage as every warrior takes it, then the material of what the hit struck.
    void ApplyDamageTypes(const DamageInfo& damage, int32_t material) override;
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
    void ApplyDamageTypes(const DamageInfo& damage, int32_t material) override;
    // Whether the death bone is bared: only then does a hit on it show its own material. Its
    // behaviour, which bares it, is not built: it stays covered.
    void SetDeathBoneBared(bool bared) { m_DeathBoneBared = bared; }
    void SonicRoar();
    int32_t GetRoarCount() const { return m_Roars; }

    // The flame spray made once, from the class's descriptor.
    void BuildCollidables() override;
    // The flame spray activated at the body.
    void StartInPlay() override;
    AITankerBugSpray* GetFlameSpray() const;

private:
    int32_t m_Roars = 0;
    bool m_DeathBoneBared = false;
    LivePointer<AITankerBugSpray> m_FlameSpray;
};
