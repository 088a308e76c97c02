// AIHuman's frame and think: the body on its key schedule, the think at the end of each
// animation segment, turning in steps, spotting targets and the fight step's aim blend.
#include <cmath>

#include "ai/AIAction.h"
#include "ai/AIAnimation.h"
#include "ai/AIGroup.h"
#include "ai/AIHotspot.h"
#include "ai/AIWaypoint.h"
#include "ai/AvoidanceVolume.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AIHumanState.h"
#include "ai/humans/AIHumanThinkTools.h"
#include "ai/humans/AISquad.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "particles/systems/ParticleSystemBloodSpurt.h"
#include "render/models/RenModelInstance.h"
#include "world/Collider.h"
#include "world/MatrixAccess.h"
#include "world/WorldQueryManager.h"

using namespace humanthink;

namespace {

constexpr float kLargestTurn = 2.3561945f;  // 135 degrees: one turn step at most
// The cosine of kLargestTurn. The two must change together, or TurnTowardsPoint would cap at the
// wrong angle.
constexpr float kLargestTurnCosine = -0.70710677f;
constexpr float kThinkDegrees = 0.017453292f;

}  // namespace

// ---- Small helpers -------------------------------------------------------------------------------

double AIHuman::SlotLength(int slot) const {
    AIAnimation* animation = AIAnimationQueue::PickVariant(SlotSet(slot), 0);
    return animation ? double(animation->GetLength()) : 0.0;
}

// Writes keys 1 and 2 back unchanged but with the flag off, the one Moving sets when a step has
// speed. Key 0 is left alone because it is where the current motion starts.
void AIHuman::StopKeys() {
    for (int k = 1; k <= 2; ++k) {
        const Matrix44 m = GetKeyMatrix(k);
        SetKeyMatrix(k, m, false);
    }
}

// ---- The frame -----------------------------------------------------------------------------------

void AIHuman::Process() {
    ++s_nHumansProcessed;
    // A soldier in this mode gets no think, no timers and no matrix from here.
    if (m_HumanSpecialMode == AIHSM_MANSTATICGUN) return;
    const double now = Now();
    if (IsActive()) {
        RenModelInstance* instance = GetRenderInstance();
        RenModel* body = instance ? instance->GetModel() : nullptr;
        // The bones belong to one model, so a changed model needs them bound again before the
        // think uses them.
        if (body != m_pBodyModel) {
            m_pBodyModel = body;
            RebindBones();
        }
        bool timers = false;
        // An early rethink activates the root without shifting the keys, swapping the lists or
        // running the exit pass. Its states are added to the list of the last think, and exits
        // wait for the next RunHumanThink.
        if (m_dRethinkTime > 0.0 && now > m_dRethinkTime) {
            m_dRethinkTime = -1.0;
            AIHumanStateRoot::Instance()->Activate(this);
            timers = true;
        } else if (now > GetKeyTime(1)) {
            m_bShouldUsePelvisPos = false;
            Vec3 at;
            // The waypoint noted by the Moving state is passed now that the body has reached key
            // 1. Passing it can move key 1 to a later time or deactivate the soldier, and then
            // this segment must not be ended.
            if (TakeNeedToAdvanceWaypoints(at)) {
                PassWaypoints(&at);
                if (!(now > GetKeyTime(1)) || !IsActive()) return;
            }
            // The keys are shifted before the think because the states plan from key 0 as the
            // start of the new segment.
            ShiftKeys();
            RunHumanThink(this);
            if (m_bBypassSeuquencerAdvance) {
                m_bBypassSeuquencerAdvance = false;
            } else {
                // Key 1 ends with the queued animation, so body and animation reach the next think
                // together. A state that set its own times raised the bypass flag.
                SetKeyTime(1, m_pAnimationQueue->Update());
                // Key 2 must not come before key 1. With key 1 at 20.4 and key 2 at 20.1, key 2
                // moves to 21.4.
                if (GetKeyTime(2) < GetKeyTime(1)) SetKeyTime(2, GetKeyTime(1) + 1.0);
            }
            if (GetMode() < AIMODE_DYING) {
                const Vec3 offset{0.0f, m_vSize.y * 0.5f, 0.0f};
                // The two volumes cover the current segment and the planned one after it, at half
                // the body's height. Dying soldiers no longer update theirs.
                if (m_apAvoidance[0])
                    m_apAvoidance[0]->SetPathFromMatrices(offset, GetKeyMatrix(0), GetKeyTime(0), GetKeyMatrix(1),
                                                          GetKeyTime(1));
                if (m_apAvoidance[1])
                    m_apAvoidance[1]->SetPathFromMatrices(offset, GetKeyMatrix(1), GetKeyTime(1), GetKeyMatrix(2),
                                                          GetKeyTime(2));
            }
            timers = true;
        } else {
            timers = true;
        }
        if (timers) {
            GameTime* clock = GameTime::GetSessionClock();
            const float dt = clock ? float(clock->GetStep()) : 0.0f;
            // A negative value means that the timer is not running, and Spot then lets the posture
            // change without a wait.
            if (m_fKneelTimer >= 0.0f) m_fKneelTimer += dt;
            // Clamped to exactly 0, because the root state treats any other value as blind.
            if (m_fBlindTime > 0.0f) m_fBlindTime = std::max(0.0f, m_fBlindTime - dt);
            if (m_DelayedSFX_Time > 0.0 && now >= m_DelayedSFX_Time) {
                PlaySound(dynamic_cast<ResourceSound*>(m_DelayedSFX_Resource.Get()), m_DelayedSFX_Rank, 0.0);
                // A negative time marks that no sound is waiting, so it plays once.
                m_DelayedSFX_Time = -999.0;
            }
        }
    }
    Matrix44 world;
    // The kept references are looked up only when set: most frames ride on nothing.
    auto* carrier = m_pAttachMatrixObject.IsSet() ? dynamic_cast<MatrixAccess*>(m_pAttachMatrixObject.Get()) : nullptr;
    if (carrier) {
        world = static_cast<const MatrixAccess*>(carrier)->GetMatrix();
        // The attach offset is given in the carrier's own axes, so it is turned by the carrier's
        // matrix before it is added to the position.
        const Vec3 offset = Vec3TransformNormal(m_vAttachOffset, world);
        for (int c = 0; c < 3; ++c) world.m[3][c] += (&offset.x)[c];
    } else {
        Evaluate(world, now);
    }
    SetMatrix(world);
    m_mEyeMatrix = world;
    // The eye is raised along the body's own up axis, not the world's, so it stays in place on a
    // tilted body.
    for (int c = 0; c < 3; ++c) m_mEyeMatrix.m[3][c] += world.m[1][c] * kEyeHeight;
    // In an attack only the position moves to the weapon. Spot starts its sight line there, so it
    // tests what the weapon can see.
    if (GetAlertState() == AIALERT_ATTACK)
        if (AIWeapon* weapon = GetActiveWeapon()) SetTranslation(m_mEyeMatrix, weapon->GetPosition());
}

// ---- Aim points ----------------------------------------------------------------------------------

Vec3 AIHuman::GetTargetPoint(float leadTime) {
    if (leadTime > 0.0f) {
        Matrix44 at;
        Evaluate(at, Now() + double(leadTime));
        return Vec3TransformCoord({0.0f, m_vSize.y * 0.75f, 0.0f}, at);
    }
    const AABoundingBox& box = GetWorldBox();
    Vec3 p = (box.GetMin() + box.GetMax()) * 0.5f;
    p.y += (box.GetMax().y - box.GetMin().y) * 0.25f;
    return p;
}

float AIHuman::GetTargetPriority(AIEntity* entity) {
    if (!entity || !entity->IsA(AITYPEID_BUG)) return 0.0f;
    // The order must match the tuning entries that start at kTargetBiasFirst, since the index is
    // added to it. The first kind that fits wins. A bug of no listed kind gets 1, and anything
    // that is not a bug gets 0.
    static const eAITypeID kinds[] = {
        AITYPEID_BUGWARRIOR,   AITYPEID_BUGTIGER,      AITYPEID_BUGTIGERSHARD,     AITYPEID_BUGTIGERSPIT,
        AITYPEID_BUGROYAL,     AITYPEID_BUGROYALX,     AITYPEID_BUGRHINO,          AITYPEID_BUGBABYTANKER,
        AITYPEID_BUGBABYPLASMA, AITYPEID_BUGBLASTER,   AITYPEID_BUGCHARIOT,        AITYPEID_BUGHOPPER,
        AITYPEID_BUGHOPPERFIREFLY, AITYPEID_BUGHOPPERRIPPLER, AITYPEID_BUGTANKER, AITYPEID_BUGPLASMA,
        AITYPEID_BUGCLIFFMITE, AITYPEID_BUGSENTINEL,
    };
    for (size_t i = 0; i < std::size(kinds); ++i)
        if (entity->IsA(kinds[i])) return Tune(kTargetBiasFirst + int(i));
    return 1.0f;
}

void AIHuman::OnImpact(const Vec3& position, const Vec3& direction, float strength, int /*part*/) {
    // Weak hits show no blood and make no sound. Above the limit the spurt grows with strength:
    // 100 scales the direction by 0.5.
    if (!(strength > 25.0f)) return;
    (new ParticleSystemBloodSpurt)->Start(position, direction * (strength * 0.005f));
    if (m_pHitSound && !(m_pHitSound->GetStatus() & 1u)) {
        // The position is set before Play so that the sound starts at the place of the hit.
        if (AudioPlayable3DExtended* source = m_pHitSound->GetInterface3D()) source->SetPosition(position);
        AudioPlayableManager::Instance().Play(m_pHitSound, 9, nullptr, 0);
    }
}

// ---- Turning -------------------------------------------------------------------------------------

void AIHuman::TurnStep(float angle, int slot) {
    // The turn starts from key 1, the end of the present segment, and is applied in the body's own
    // axes. The position is copied back so that the soldier turns on the spot, and both later keys
    // get the result so that he then stays still.
    const Matrix44 K = GetKeyMatrix(1);
    PlayAnimSlot(slot, 0);
    Matrix44 M = MatrixRotationY(angle) * K;
    for (int c = 0; c < 3; ++c) M.m[3][c] = K.m[3][c];
    Matrix44 upright;
    MakeUpright(M, upright);
    SetKeyMatrix(1, upright, false);
    SetKeyMatrix(2, upright, false);
}

bool AIHuman::TurnTowardsPoint(const Vec3& point, float tolerance, int leftSlot, int rightSlot) {
    Vec3 d;
    // A point straight above or below gives no way to turn.
    if (!Flat(point - GetPosition(), d)) return false;
    const Matrix44& m = GetMatrix();
    const float c = Vec3Dot(d, Row(m, 2));
    // A larger angle has a smaller cosine. At a tolerance of 45 degrees, a point 60 degrees off
    // gives 0.5 against 0.707 and starts a turn.
    if (!(std::cos(tolerance) > c)) return false;
    // A target 170 degrees away is met with a step of 135 degrees, and the remaining 35 lie within
    // a 45 degree tolerance. The clamp keeps rounding errors out of acos, which has no result
    // beyond 1.
    const float angle = c > kLargestTurnCosine ? std::acos(std::clamp(c, -1.0f, 1.0f)) : kLargestTurn;
    if (Vec3Dot(d, Row(m, 0)) > 0.0f)
        TurnStep(angle, rightSlot);
    else
        TurnStep(-angle, leftSlot);
    return true;
}

bool AIHuman::TurnToHeading(float heading, float tolerance, int leftSlot, int rightSlot) {
    const float h = Heading(GetMatrix());
    // Wrapping the difference gives the short way round. Facing -170 degrees with a wanted heading
    // of 170, the plain difference of 340 becomes -20.
    const float e = WrapAngle(WrapAngle(heading) - h);
    if (-tolerance <= e && e <= tolerance) return false;
    if (e > 0.0f)
        TurnStep(e >= kLargestTurn ? kLargestTurn : e, rightSlot);
    else
        TurnStep(e <= -kLargestTurn ? -kLargestTurn : e, leftSlot);
    return true;
}

// The first source that applies decides: the object, a valid heading, the target, the squad slot,
// the hot spot, and last a random turn. There is no fall-through, so a soldier already facing his
// target returns false and does not look further. True means that a turn animation is queued and
// the caller should not add another.
bool AIHuman::TryTurnTo(Abstract* object, float angle, float tolerance, int leftSlot, int rightSlot) {
    if (object) {
        auto* thing = dynamic_cast<WorldObject*>(object);
        if (!thing) return false;
        const AABoundingBox& box = thing->GetWorldBox();
        return TurnTowardsPoint((box.GetMin() + box.GetMax()) * 0.5f, tolerance, leftSlot, rightSlot);
    }
    if (angle >= -kPi && angle <= kPi) return TurnToHeading(angle, tolerance, leftSlot, rightSlot);
    AIEntity* target = GetTarget();
    if (!target) target = m_pBreakIgnoreTarget.Get();
    if (target) return TurnTowardsPoint(target->GetPosition(), tolerance, leftSlot, rightSlot);
    if (AISquad* squad = GetSquad()) {
        Vec3 slot = GetPosition();
        float heading = Heading(GetMatrix());
        squad->GetFormationSlot(this, slot, heading, false, false);
        return TurnToHeading(heading, tolerance, leftSlot, rightSlot);
    }
    if (AIHotspot* spot = GetHotSpot()) return TurnToHeading(spot->GetAngle(), tolerance, leftSlot, rightSlot);
    if (GetAlertState() == AIALERT_ATTACK) return false;
    const double r1 = Fraction();
    // Both chances are percentages and multiply: 50 and 40 give 0.2, so about one think in five
    // turns.
    if (!(double(Tune(kAttractTurnChance)) * 0.01 * double(m_fPersonalAttractTurnChance) * 0.01 > r1)) return false;
    const float lo = Tune(kAttractTurnMin), hi = Tune(kAttractTurnMax);
    // The limits are in degrees. With 30 and 90 and a fraction of 0.5 the turn is 60 degrees, or
    // 1.047 radians.
    const float turn = (lo + float(Fraction()) * (hi - lo)) * kThinkDegrees;
    if (Fraction() < 0.5)
        TurnStep(turn, rightSlot);
    else
        TurnStep(-turn, leftSlot);
    return true;
}

void AIHuman::SetTurnToFaceActions(const std::vector<AIAction*>& actions) {
    m_pTurnToFaceActionList.clear();
    for (AIAction* action : actions) m_pTurnToFaceActionList.emplace_back(action);
}

void AIHuman::TurnToFace(Abstract* object, float angle, const std::vector<AIAction*>& actions) {
    m_pTurnToFaceObject.Set(object);
    m_fTurnToFaceAngle = angle;
    SetTurnToFaceActions(actions);
    // A soldier in flight keeps his mode; the object, angle and actions are stored all the same.
    if (m_HumanSpecialMode != AIHSM_FLYING) m_HumanSpecialMode = AIHSM_TURN;
}

// ---- Spotting ------------------------------------------------------------------------------------

bool AIHuman::Spot(double now) {
    m_dLastSpottingTime = now;
    AIWeapon* weapon = GetActiveWeapon();
    AIEntity* kept = nullptr;
    if (AIEntity* target = GetTarget(); weapon && target) {
        Collider sight;
        sight.m_Query.m_TypeMask = COLTYPE_SIGHT;
        sight.m_Query.Set(Row(m_mEyeMatrix, 3), target->GetTargetPoint(0.0f), 0.0f, 1.0f, 1.0f, 1.0f);
        WorldObject* hit = WorldQueryManager::Instance().Collide(sight, this);
        // The target counts as seen when the line meets nothing or meets the target itself.
        // Without a weapon nothing is kept.
        if (!hit || hit == target) kept = target;
    }
    // The kept target is watched through the entity's own target until SetTarget moves it.
    SerialPointer<AIEntity> keptRef(kept);
    SetTarget(nullptr, true);
    kept = keptRef.Get();
    if (GetAlertState() == AIALERT_IGNORE) return false;
    const bool idle = GetAlertState() == AIALERT_IDLE;
    // Four tuning entries follow each other from the base: nearest range, farthest range, chance
    // and cone. The idle and alert groups must keep this same order.
    const int base = idle ? kSpotIdleRangeMin : kSpotAlertRangeMin;
    float rangeMin = Tune(base), rangeMax = Tune(base + 1);
    const float chance = Tune(base + 2);
    const auto cone = int32_t(Tune(base + 3));
    if (AIHumanStateMoving::Instance()->Score(this) != 0.0f) {
        rangeMin *= Tune(kSpotMovingScale);
        rangeMax *= Tune(kSpotMovingScale);
    }
    SetTarget(FindTarget(rangeMin, rangeMax, chance, cone, true), true);
    kept = keptRef.Get();
    const Vec3 P = GetPosition();
    if (AIEntity* target = GetTarget()) {
        // The old target is kept unless the new one is at most half as far away; 0.25 is that half
        // squared. With the old one at 20, a new one at 12 gives 144 against 100 and is refused,
        // while one at 9 gives 81 and is taken.
        if (kept && kept != target && kept->IsAlive() &&
            Vec3LengthSq(target->GetPosition() - P) > 0.25f * Vec3LengthSq(kept->GetPosition() - P) &&
            now - m_dLastFireTime < double(Tune(kSpotTargetTimeout)))
            SetTarget(kept, true);
        target = GetTarget();
        if (target != kept) m_dLastFireTime = now;
        const eAIMode mode = GetMode();
        if (mode != AIMODE_DEAD && mode != AIMODE_DYING && mode != AIMODE_STILL) {
            // A target stops the soldier. His former mode is stored only if the change took
            // effect, so that it can be restored when the target is lost.
            AIEntity::SetMode(AIMODE_STILL);
            if (GetMode() == AIMODE_STILL) m_ePrevMode = mode;
        }
        if (weapon) {
            const float d2 = Vec3LengthSq(target->GetPosition() - P);
            const float lo = weapon->GetMinRange(0), hi = weapon->GetMaxRange(0);
            // Only a target strictly between the weapon's limits starts an attack and rouses the
            // group. Otherwise the soldier stays on alert but keeps the target.
            if (lo * lo < d2 && d2 < hi * hi) {
                if (AIGroup* group = GetGroup()) {
                    group->SetMembersActive(true);
                    group->SetDesiredAlert(AIALERT_ATTACK);
                }
                SetAlertState(AIALERT_ATTACK);
                weapon->SetTarget(target);
                if (m_fKneelTimer < 0.0f || m_fKneelTimer > Tune(kKneelMinTime)) {
                    double p;
                    bool wish;
                    if (m_bKneeling) {
                        p = Tune(kStandChance) * 0.01;
                        wish = false;
                    } else {
                        // The chance is a percentage, scaled by the squad for this member: 30 with
                        // a scale of 0.5 gives 0.15.
                        p = Tune(kKneelChance) * 0.01;
                        if (AISquad* squad = GetSquad()) p *= double(squad->GetKneelChanceScale(m_nSquadMemberID));
                        wish = true;
                    }
                    if (Fraction() < p) SetKneeling(wish);
                }
            } else {
                SetAlertState(AIALERT_ALERT);
                weapon->SetDesiredMode(AIWEAPMODE_INHAND);
            }
        } else {
            SetAlertState(AIALERT_ALERT);
        }
        return true;
    }
    // The search found nothing, but the old target was still in sight, so the fight goes on with
    // it.
    if (kept && weapon) {
        m_dLastFireTime = now;
        if (kept->IsAlive() && Tune(kSpotTargetTimeout) > 0.0f) {
            SetTarget(kept, true);
            SetAlertState(AIALERT_ATTACK);
        }
    } else if (GetAlertState() == AIALERT_ATTACK) {
        SetAlertState(AIALERT_ALERT);
        // The last target is gone, so the soldier returns to the mode he had before Spot stopped
        // him.
        SetMode(m_ePrevMode);
        if (weapon) {
            weapon->SetTarget(nullptr);
            weapon->SetDesiredMode(AIWEAPMODE_INHAND);
        }
    }
    return false;
}

// ---- Fighting ------------------------------------------------------------------------------------

void AIHuman::FightTarget(double now) {
    AIWeapon* weapon = GetActiveWeapon();
    if (!GetTarget()) {
        AIEntity* other = m_pBreakIgnoreTarget.Get();
        if (!other) return;
        SetTarget(other, true);
        if (weapon) weapon->SetTarget(other);
    }
    if (TryThrowGrenade(now)) return;
    // The weapon and target are read again because the grenade attempt may have changed them.
    weapon = GetActiveWeapon();
    AIEntity* target = GetTarget();
    if (!weapon || !target) return;
    // The lead is how long the aim blend lasts. Ready to fire, it is the weapon's fire time and
    // the animation runs through to phase 1; otherwise it is an eighth of a second held at phase
    // 0.
    double lead = 0.125;
    float phaseEnd = 0.0f;
    if (weapon->IsReadyToFire(0)) {
        lead = weapon->GetFireTime(0);
        phaseEnd = 1.0f;
        weapon->SetDesiredMode(AIWEAPMODE_FIRE1);
        m_dLastFireTime = now;
        if (weapon->GetWeaponType() == AIWT_PSIOP_FAKE) FirePsiOpsBeam();
    } else {
        weapon->SetDesiredMode(AIWEAPMODE_INHAND);
    }
    Matrix44 M;
    // The direction is worked out for where the body will be when the blend ends, not where it is
    // now.
    Evaluate(M, now + lead);
    const AABoundingBox& box = weapon->GetWorldBox();
    SetTranslation(M, (box.GetMin() + box.GetMax()) * 0.5f);
    Vec3 a{0, 0, 1};
    weapon->GetDirectionToTarget(a, M, target, 0.0f);
    float x, y, z;
    // Beyond 135 degrees from the front no mixed pose fits, so the aim swings fully to the nearer
    // side.
    if (a.z < -0.707f) {
        x = a.x >= 0.0f ? 1.0f : -1.0f;
        y = 0.0f;
        z = 0.0f;
    } else {
        // The factor is the square root of 2, so 45 degrees to the side, where a.x is 0.707, gives
        // a full weight of 1.
        x = std::clamp(a.x * 1.4142135f, -1.0f, 1.0f);
        y = std::clamp(a.y * 1.4142135f, -1.0f, 1.0f);
        // Maps the forward part from 0.707 to 1 onto 0 to 1: straight ahead s and z are 1, at 45
        // degrees both are 0. Below that z turns negative and the middle pose is left out.
        const float s = (std::fabs(a.z) - 0.70710677f) * 3.4142134f;
        z = (1.0f - std::sqrt(std::max(0.0f, 1.0f - s))) * 0.8f + s * 0.2f;
    }
    const bool kneel = m_bKneeling;
    // Each posture has five slots in a row, middle, left, right, up and down: 19 to 23 standing,
    // 32 to 36 kneeling.
    const int mid = kneel ? 32 : 19, left = mid + 1, right = mid + 2, up = mid + 3, down = mid + 4;
    const int32_t pose = kneel ? STANDARD_POSE_FIRE_KNEELING : STANDARD_POSE_FIRE_STOOD;
    auto push = [&](int slot, float from, float to) {
        if (ResourceObjectAnimationSet* set = SlotSet(slot))
            m_pAnimationQueue->Push(set, 0, pose, 0, from, to, 0.0f, phaseEnd, lead);
    };
    const Vec3 last = m_vLastAim;
    if (z > 0.0f && last.z > 0.0f) {
        z = std::min(z, 1.0f);
        push(mid, last.z, z);
    }
    // One axis of the blend: the negative side's slot, the positive side's, from the last weight.
    auto blend = [&](float& v, float lastV, int negative, int positive) {
        if (v == 0.0f) return;
        if (v < -1.0f || v > 1.0f) {
            v = 0.0f;
            return;
        }
        if (v < 0.0f) {
            // When the aim crosses the centre, the old side fades out while the new one fades in.
            // From 0.4 to -0.3 the positive slot goes from 0.4 to 0 and the negative one from 0 to
            // 0.3.
            if (lastV > 0.0f) {
                push(positive, lastV, 0.0f);
                push(negative, 0.0f, -v);
            } else {
                push(negative, -lastV, -v);
            }
        } else {
            if (lastV < 0.0f) {
                push(negative, -lastV, 0.0f);
                lastV = 0.0f;
            }
            push(positive, lastV, v);
        }
    };
    blend(x, last.x, left, right);
    blend(y, last.y, down, up);
    // The next blend starts from these weights, and the Attack state reads x to decide whether the
    // feet must turn.
    m_vLastAim = {x, y, z};
}
