// AIHuman's fight-step extras: the decision to throw a hand grenade instead of firing (the
// throw itself is the grenade special state's), and the psi-ops soldier's beam at each shot.
#include <cmath>

#include "ai/humans/AIHuman.h"
#include "ai/humans/AIHumanThinkTools.h"
#include "ai/humans/PsiOpsBeam.h"
#include "world/WorldQueryManager.h"

using namespace humanthink;

namespace {

enum : int { kStoodThrow = 30, kKneelThrow = 40 };

// Whether a throw along d (flat, unit) leaves every switched-on no-grenade box the soldier
// stands in through the side it stands nearest, within 45 degrees of that side's normal.
bool ThrowLeavesNoGrenadeBoxes(const Vec3& position, const AABoundingBox& bounds, const Vec3& d) {
    std::vector<MarkerBoxEntry*> boxes;
    if (!WorldQueryManager::Instance().FindMarkerBoxes(boxes, AIMBT_NOGRENADE, bounds)) return true;
    for (MarkerBoxEntry* entry : boxes) {
        if (!entry) continue;
        const AABoundingBox& box = entry->GetWorldBox();
        const Vec3 c = (box.GetMin() + box.GetMax()) * 0.5f;
        const float vx = position.x - c.x, vz = position.z - c.z;
        Vec3 n{0, 0, 0};
        if (std::fabs(vz) <= std::fabs(vx))
            n.x = vx <= 0.0f ? -1.0f : 1.0f;
        else
            n.z = vz <= 0.0f ? -1.0f : 1.0f;
        if (Vec3Dot(d, n) < 0.70710677f) return false;
    }
    return true;
}

}  // namespace

bool AIHuman::TryThrowGrenade(double now) {
    AIEntity* target = GetTarget();
    if (!target || m_eHumanType == AIHUMAN_KELTAN_PSYOP) return false;
    if (target->IsA(AITYPEID_BUGFLYER) || target->IsA(AITYPEID_BUGCLIFFMITE) || target->IsA(AITYPEID_BUGSENTINEL))
        return false;
    if (!(now - m_dLastGrenadeTime > double(Tune(kGrenadeInterval)))) return false;
    if (!(double(Tune(kGrenadeChance)) * (double(m_fPersonalGrenadeChance) * 0.01) > Fraction())) return false;
    const Vec3 P = GetPosition();
    Vec3 d = target->GetTargetPoint(Tune(kGrenadeThrowDelay)) - P;
    const float lo = Tune(kGrenadeRangeMin), hi = Tune(kGrenadeRangeMax);
    const float d2 = Vec3LengthSq(d);
    if (!(lo * lo < d2 && d2 < hi * hi)) return false;
    if (!Flat(d, d)) return false;
    Matrix44 at;
    Evaluate(at, now);
    if (!(std::fabs(Vec3Dot(d, Row(at, 2))) > std::cos(Tune(kGrenadeMaxAngle) * 0.017453292f))) return false;
    if (!ThrowLeavesNoGrenadeBoxes(P, GetWorldBox(), d)) return false;
    PlayAnimSlot(m_bKneeling ? kKneelThrow : kStoodThrow, -1);
    m_dRethinkTime = m_pAnimationQueue->GetBlendInTime() + double(Tune(kGrenadeThrowDelay));
    SetSpecialMode(AIHSM_THROWGRENADE);
    m_dLastGrenadeTime = now;
    if (m_Character.Get() && GetMode() < AIMODE_DYING && double(Tune(kSpeechThrowGrenade)) * 0.01 > Fraction())
        Say(SPEECHSET_GRUNT_THROWFRAG);
    return true;
}

void AIHuman::FirePsiOpsBeam() {
    AIWeapon* weapon = GetActiveWeapon();
    AIEntity* target = GetTarget();
    if (!weapon || !target) return;
    const Vec3 s = weapon->GetPosition();
    const AABoundingBox& box = target->GetWorldBox();
    const Vec3 e = (box.GetMin() + box.GetMax()) * 0.5f;
    const Vec3 d = Vec3Normalize(e - s);
    ShowPsiOpsBeam(s - d * 1.25f, e);
}

void AIHuman::ShowPsiOpsBeam(const Vec3& start, const Vec3& end) {
    PsiOpsBeam::Show(PsiOpsBeam::Build(start, end));
}
