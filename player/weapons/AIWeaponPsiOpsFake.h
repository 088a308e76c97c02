// AIWeaponPsiOpsFake: the weapon a psi-ops soldier "holds". He kills with his mind, but the
// soldier's fight logic works through a held weapon for its ranges, its target and its fire
// request; this one answers those (ranges 0 to the kill distance for every fire mode), shows
// nothing, cannot be picked up, plays no sound and no animation and spends nothing. While the
// soldier asks to fire at a target, each frame kills that target, gibbed, with the chance of
// the frame's step over "AverageKillTime", so that on average one kill comes a kill time.
//
// Tuning (TDS_Human, "PsiOps"): 896 "MaxKillDistance", 897 "AverageKillTime" (kept as its
// reciprocal), 898 "KillGibForce"; read by every construction, so the latest difficulty holds.
#pragma once

#include "player/weapons/AIWeapon.h"

struct PsiOpsTuning {
    float maxKillDistance = 25.0f;
    float killRate = 1.0f;  // kills a second of firing: 1 / "AverageKillTime"
    float killGibForce = 10.0f;
    static PsiOpsTuning Read();
};

class AIWeaponPsiOpsFake : public AIWeapon {
    PQ_DECLARE_CLASS(AIWeaponPsiOpsFake)
public:
    static constexpr int kMaxKillDistanceValue = 896;
    static constexpr int kAverageKillTimeValue = 897;
    static constexpr int kKillGibForceValue = 898;
    static constexpr float kHalfSize = 0.1f;

    // Invisible, the tuning read, a box of 0.2 round its place.
    AIWeaponPsiOpsFake();

    eAIWeaponType GetWeaponType() const override { return AIWT_PSIOP_FAKE; }
    float GetMinRange(int /*fireMode*/) const override { return 0.0f; }
    float GetMaxRange(int /*fireMode*/) const override { return GetTuning().maxKillDistance; }
    float GetFireInterval(int /*fireMode*/) const override { return 0.1f; }
    // Never: nobody picks the fake weapon up.
    bool IsUsable(AIEntity* /*user*/) override { return false; }
    // Whenever it is in hand: it fires nothing and spends nothing, so it holds no ammunition for
    // the weapons' own test to find (which would keep its soldier from ever firing).
    bool IsReadyToFire(int fireMode) const override;
    void UpdateBounds() override;
    // The mode is the desired one at once; while firing at a target, the draw that kills it.
    void Process() override;

    static const PsiOpsTuning& GetTuning();
    static void SetTuning(const PsiOpsTuning& tuning);
};
