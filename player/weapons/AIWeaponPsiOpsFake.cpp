/*
 * Kills by chance instead of by shooting: each Process call takes over the wished mode and, while
 * that is the primary fire and the target is an AIEntity, one random draw decides whether the
 * target dies. The kill rate, distance and gib force sit in one tuning shared by every instance,
 * and each construction reads it afresh.
 */
#include "player/weapons/AIWeaponPsiOpsFake.h"

#include <cmath>

#include "ai/AIEntity.h"
#include "core/Builder.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "render/models/RenModelInstance.h"

PQ_REGISTER_BUILDER(AIWeaponPsiOpsFake, 0);

namespace {

PsiOpsTuning& PsiOpsFakeTuning() {
    static PsiOpsTuning tuning;
    return tuning;
}

}  // namespace

PsiOpsTuning PsiOpsTuning::Read() {
    const TuningDataManager* manager = TuningDataManager::Instance();
    PsiOpsTuning t;
    t.maxKillDistance = manager->GetValue(AIWeaponPsiOpsFake::kMaxKillDistanceValue);
    // A kill time of nothing (or of no number) kills on the first frame of fire.
    const float time = manager->GetValue(AIWeaponPsiOpsFake::kAverageKillTimeValue);
    t.killRate = time > 0.0f ? 1.0f / time : INFINITY;
    t.killGibForce = manager->GetValue(AIWeaponPsiOpsFake::kKillGibForceValue);
    return t;
}

const PsiOpsTuning& AIWeaponPsiOpsFake::GetTuning() { return PsiOpsFakeTuning(); }
void AIWeaponPsiOpsFake::SetTuning(const PsiOpsTuning& tuning) { PsiOpsFakeTuning() = tuning; }

AIWeaponPsiOpsFake::AIWeaponPsiOpsFake() {
    GetRenderInstance()->SetVisible(false);
    PsiOpsFakeTuning() = PsiOpsTuning::Read();
}

void AIWeaponPsiOpsFake::UpdateBounds() {
    const Vec3 position = GetPosition();
    GetWorldBox().Set(position - Vec3{kHalfSize, kHalfSize, kHalfSize}, position + Vec3{kHalfSize, kHalfSize, kHalfSize});
    SyncRenderBounds();
}

bool AIWeaponPsiOpsFake::IsReadyToFire(int /*fireMode*/) const { return IsInFiringMode(); }

void AIWeaponPsiOpsFake::Process() {
    SetModeDirect(GetDesiredMode());
    if (GetDesiredMode() != AIWEAPMODE_FIRE1) return;
    auto* target = AIEntity::From(GetTarget());
    if (!target) return;
    // A step of 1/30 second at a kill time of 2 seconds gives a chance of 1/60. With the infinite
    // rate a step of zero gives no number, the comparison below fails, and a frame without time
    // kills nobody.
    const double chance = GameTime::GetSessionStep() * double(PsiOpsFakeTuning().killRate);
    const double u = double(RandomR250()) * (1.0 / 4294967296.0);
    if (u < chance) target->Kill(false, true, PsiOpsFakeTuning().killGibForce);
}
