/*
 * Runs one think of a soldier through the shared state tree and turns the winning state into key
 * matrices and queued animations. RunHumanThink swaps the soldier's two activity lists, activates
 * the root, then sends Exit to states that dropped out. The root settles weapon mode, target and
 * alert before it scores its children, so the scores see fresh values. Those scores share one
 * scale: resting 0.8, fighting out of range 0.9, walking 1.0, fighting 1.5, catching up with the
 * squad 1.6, dying 10. The keys a state sets here are what AIHuman::Process moves the body along
 * until the next think.
 */
#include "ai/humans/AIHumanState.h"

#include <algorithm>

#include "ai/AIGroup.h"
#include "ai/AIHotspot.h"
#include "ai/AIMovementPlanner.h"
#include "ai/AIWaypoint.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AIHumanThinkTools.h"
#include "ai/humans/AISquad.h"
#include "audio/ResourceSound.h"

using namespace humanthink;

namespace {

constexpr float kQuarterTurn = 0.7853982f;  // 45 degrees: the ordinary states' turn tolerance
// -2 pi lies outside the -pi to pi range that AIHuman::TryTurnTo accepts as a heading, so passing
// it makes that method choose a direction itself: target, squad slot, hot spot, or a random turn.
constexpr float kNoAngle = -2.0f * kPi;      // what the states pass for "no heading"
// 5 degrees. Below this a soldier standing in the Moving state plays the basic animation instead
// of a turn.
constexpr float kStaticTurnAngle = 0.08726647f;

// Slots by number (the table's order).
enum : int {
    // These numbers index the soldier's animation slots through SlotSet, so they must stay in step
    // with that table. The aiming slots 19 to 23 and 32 to 36 are not named here;
    // AIHuman::FightTarget computes them.
    kIdleBasic = 0, kIdleAttract = 1, kStateIdleTurnLeft = 2, kStateIdleTurnRight = 3,
    kStateAlertBasic = 6, kAlertAttract = 7, kStateAlertTurnLeft = 8, kStateAlertTurnRight = 9,
    kKneelAlertBasic = 14, kKneelAlertAttract = 15, kStateKneelAlertTurnLeft = 16, kStateKneelAlertTurnRight = 17,
    kFireStoodTurnLeft = 24, kFireStoodTurnRight = 25, kFireStoodAttract = 29,
    kFireKneelTurnLeft = 37, kFireKneelTurnRight = 38, kFireKneelAttract = 39,
    kDieFlyingLand = 50,
    kWalkLevelIdle = 68, kWalkUpIdle = 69, kWalkDownIdle = 70,
    kWalkLevelAlert = 71, kWalkUpAlert = 72, kWalkDownAlert = 73,
    kRunLevelIdle = 74, kRunUpIdle = 75, kRunDownIdle = 76,
    kRunLevelAlert = 77, kRunUpAlert = 78, kRunDownAlert = 79,
};

AIHumanStateRoot* g_Root = nullptr;

}  // namespace

// ---- Framework ------------------------------------------------------------------------------------

AIHumanState::~AIHumanState() {
    // Deleting a state deletes its whole subtree. Each concrete state's destructor also clears its
    // instance pointer, so a later Instance() call makes a new object and does not return a dead
    // one.
    for (AIHumanState* child : m_Children) delete child;
}

// The state is marked after Update, and a parent's Update activates its child, so the child is
// listed before the parent. While a state's own Update runs, IsStateActive does not yet report it
// for this think, unless an earlier activation listed it.
void AIHumanState::Activate(AIHuman* human) {
    if (!human->WasStateActive(this)) Enter(human);
    Update(human);
    human->MarkStateActive(this);
}

void AIHumanState::ActivateBestChild(AIHuman* human) {
    if (m_Children.empty()) return;
    // Starting at -1 lets a score of 0 win. When every child scores 0 the first one added is
    // chosen, which for the root is Idle.
    float best = -1.0f;
    AIHumanState* chosen = m_Children.front();
    for (AIHumanState* child : m_Children) {
        const float score = child->Score(human);
        if (score > best) {
            best = score;
            chosen = child;
        }
    }
    chosen->Activate(human);
}

void AIHumanState::ExitInactive(AIHuman* human) {
    // This needs the finished list of the current think, so it may run only after the root has
    // been activated. The walk covers the whole tree because an inactive parent can still have a
    // child that was active last time.
    if (!human->IsStateActive(this) && human->WasStateActive(this)) Exit(human);
    for (AIHumanState* child : m_Children) child->ExitInactive(human);
}

bool AIHumanStateData::Contains(const std::vector<AIHumanState*>& list, const AIHumanState* state) {
    return std::find(list.begin(), list.end(), state) != list.end();
}

// Two fixed lists trade places, so no history is copied, and clear() keeps the vector's capacity
// for the next think. After the call IsStateActive is false for every state until it is marked
// again.
void AIHumanStateData::SwapActiveLists() {
    std::swap(m_Current, m_Previous);
    m_Active[size_t(m_Current)].clear();
}

// The order matters. Swapping first makes WasStateActive answer for the last think, activation
// fills the new list, and the exit pass compares the two. Without the swap, states would be
// entered again and exits would be missed.
void RunHumanThink(AIHuman* human) {
    AIHumanStateRoot* root = AIHumanStateRoot::Instance();
    human->SwapActiveLists();
    root->Activate(human);
    root->ExitInactive(human);
}

// Each state's single instance: made on first use, forgotten when the tree deletes it.
#define AIHUMAN_STATE_INSTANCE(Name)             \
    namespace {                                  \
    Name* g_##Name = nullptr;                    \
    }                                            \
    Name* Name::Instance() {                     \
        if (!g_##Name) g_##Name = new Name;      \
        return g_##Name;                         \
    }                                            \
    Name::~Name() {                              \
        if (g_##Name == this) g_##Name = nullptr; \
    }

// The children are made by their parents through Instance() and are then owned by the tree, so
// nothing else may delete them.
AIHUMAN_STATE_INSTANCE(AIHumanStateIdle)
AIHUMAN_STATE_INSTANCE(AIHumanStateAlert)
AIHUMAN_STATE_INSTANCE(AIHumanStateAttack)
AIHUMAN_STATE_INSTANCE(AIHumanStateDying)
AIHUMAN_STATE_INSTANCE(AIHumanStateMoving)
AIHUMAN_STATE_INSTANCE(AIHumanStateSpecial)
AIHUMAN_STATE_INSTANCE(AIHumanStateSpecialGrenade)
AIHUMAN_STATE_INSTANCE(AIHumanStateSpecialAnim)
AIHUMAN_STATE_INSTANCE(AIHumanStateSpecialAnimLoop)
AIHUMAN_STATE_INSTANCE(AIHumanStateSpecialStaticGun)
AIHUMAN_STATE_INSTANCE(AIHumanStateSpecialDropship)
AIHUMAN_STATE_INSTANCE(AIHumanStateSpecialSentry)
AIHUMAN_STATE_INSTANCE(AIHumanStateSpecialTurn)
AIHUMAN_STATE_INSTANCE(AIHumanStateSpecialLookPlayer)

#undef AIHUMAN_STATE_INSTANCE

// ---- Root -----------------------------------------------------------------------------------------

AIHumanStateRoot::AIHumanStateRoot() {
    // The order of these calls decides ties, and it makes Idle the fallback when no child scores
    // above 0. An unarmed soldier on AIALERT_ALERT, for example, scores 0 in Idle, Alert and
    // Attack, and lands in Idle unless Moving, Dying or Special scores.
    AddChild(AIHumanStateIdle::Instance());
    AddChild(AIHumanStateAlert::Instance());
    AddChild(AIHumanStateAttack::Instance());
    AddChild(AIHumanStateDying::Instance());
    AddChild(AIHumanStateMoving::Instance());
    AddChild(AIHumanStateSpecial::Instance());
}

AIHumanStateRoot* AIHumanStateRoot::Instance() {
    if (!g_Root) g_Root = new AIHumanStateRoot;
    return g_Root;
}

// Deleting the root takes the child states with it. The pointer is cleared so that Exists() turns
// false and a later Instance() builds a fresh tree.
void AIHumanStateRoot::DestroyInstance() {
    delete g_Root;
    g_Root = nullptr;
}

bool AIHumanStateRoot::Exists() {
    return g_Root != nullptr;
}

void AIHumanStateRoot::Update(AIHuman* human) {
    const double now = Now();
    AIWeapon* weapon = human->GetActiveWeapon();
    // The weapon is put back in hand at every think, before a state is chosen. Firing therefore
    // continues only while FightTarget asks for it again.
    if (weapon) weapon->SetDesiredMode(AIWEAPMODE_INHAND);
    if (AIEntity* other = human->m_pBreakIgnoreTarget.Get(); other && other->GetMode() >= AIMODE_DYING)
        human->m_pBreakIgnoreTarget.Set(nullptr);
    // A salute takes over the special mode, except in flight, where the mode must stay
    // AIHSM_FLYING for the Dying state to go on using the flight path.
    if (human->CheckSalute() && human->m_HumanSpecialMode != AIHSM_FLYING)
        human->m_HumanSpecialMode = AIHSM_LOOKPLAYER;
    // A time of zero or less means that no temporary ignore is running. When it ends, the alert
    // state saved beforehand comes back and -1 stops this from repeating.
    if (human->m_dTemporaryIgnoreTime > 0.0 && now >= human->m_dTemporaryIgnoreTime) {
        human->SetAlertState(human->m_eBackupAlertState);
        human->m_dTemporaryIgnoreTime = -1.0;
    }
    // An ignoring or blinded soldier loses his target and skips both spotting and the squad's
    // alert, so nothing can give him a new target here. He still needs a state, hence the call
    // before the return. Attack can still win for an ignoring soldier through
    // m_pBreakIgnoreTarget.
    if (human->GetAlertState() == AIALERT_IGNORE || human->m_fBlindTime != 0.0f) {
        human->SetTarget(nullptr, true);
        if (weapon) weapon->SetTarget(nullptr);
        ActivateBestChild(human);
        return;
    }
    // Spotting is limited to one run per interval because it searches for targets and casts a
    // sight line. A forced spot or a target that is dying or dead does not wait for the interval.
    bool spot = human->m_bForceToSpot || now - human->m_dLastSpottingTime > double(Tune(kSpotInterval));
    if (!spot) {
        AIEntity* target = human->GetTarget();
        spot = target && target->GetMode() >= AIMODE_DYING;
    }
    if (spot) {
        human->Spot(now);
        human->m_bForceToSpot = false;
        // This comes after Spot so that the squad can raise what the soldier found alone. Attack
        // is taken over only when some member has a target to offer; lower alerts are copied only
        // upwards. With the squad's highest at ALERT, an IDLE member becomes ALERT, while one
        // already on ATTACK keeps his state.
        if (AISquad* squad = human->GetSquad()) {
            AIEntity* nearest = squad->GetNearestMemberTarget(human->GetPosition());
            const eAIAlert highest = squad->GetHighestAlertOfOthers(human->m_nSquadMemberID);
            if (highest == AIALERT_ATTACK) {
                if (nearest) human->SetAlertState(AIALERT_ATTACK);
            } else if (human->GetAlertState() < highest && highest <= AIALERT_ATTACK) {
                human->SetAlertState(highest);
            }
        }
    }
    ActivateBestChild(human);
}

// ---- Idle and Alert ----------------------------------------------------------------------------

AIHumanStateIdle::AIHumanStateIdle() = default;

// 0.8 is below Moving's 1.0, so an idle soldier with somewhere to go walks there first.
float AIHumanStateIdle::Score(AIHuman* human) {
    return human->GetAlertState() == AIALERT_IDLE ? 0.8f : 0.0f;
}

void AIHumanStateIdle::Update(AIHuman* human) {
    const double now = Now();
    human->TryNoticePlayer(now);
    // Turning and the resting animation exclude each other: a successful turn has already queued
    // its own animation, and a second one would compete with it.
    if (!human->TryTurnTo(nullptr, kNoAngle, kQuarterTurn, kStateIdleTurnLeft, kStateIdleTurnRight))
        human->PlayAnimSlotByChance(kIdleBasic, kIdleAttract, 0.6f);
    human->TryIdleComment(now);
    human->StopKeys();
}

void AIHumanStateIdle::Enter(AIHuman*) {}
void AIHumanStateIdle::Exit(AIHuman*) {}

AIHumanStateAlert::AIHumanStateAlert() = default;

// Covers an attack alert without a target too, because Attack scores 0 there and the soldier would
// otherwise have no armed resting state. The same 0.8 as Idle is no conflict, since the two accept
// different alert states.
float AIHumanStateAlert::Score(AIHuman* human) {
    if (!human->m_bGunState) return 0.0f;
    const eAIAlert alert = human->GetAlertState();
    if (alert == AIALERT_ALERT || alert == AIALERT_IGNORE) return 0.8f;
    if (alert == AIALERT_ATTACK && !human->GetTarget()) return 0.8f;
    return 0.0f;
}

void AIHumanStateAlert::Update(AIHuman* human) {
    const double now = Now();
    human->TryNoticePlayer(now);
    // The posture picks both the turn slots and the resting slots, so a kneeling soldier does not
    // stand up just to turn.
    const bool kneel = human->m_bKneeling;
    if (!human->TryTurnTo(nullptr, kNoAngle, kQuarterTurn, kneel ? kStateKneelAlertTurnLeft : kStateAlertTurnLeft,
                          kneel ? kStateKneelAlertTurnRight : kStateAlertTurnRight)) {
        if (kneel)
            human->PlayAnimSlotByChance(kKneelAlertBasic, kKneelAlertAttract, 0.4f);
        else
            human->PlayAnimSlotByChance(kStateAlertBasic, kAlertAttract, 0.4f);
    }
    human->TryIdleComment(now);
    human->StopKeys();
}

void AIHumanStateAlert::Enter(AIHuman*) {}
void AIHumanStateAlert::Exit(AIHuman*) {}

// ---- Attack --------------------------------------------------------------------------------------

AIHumanStateAttack::AIHumanStateAttack() = default;

// There are two ways in: an attack alert with a target, or an ignoring soldier who has a target
// that breaks the ignoring. Only the first is checked for range. With a range of 30 and a target
// 40 away, 1600 exceeds 900 and the score is 0.9, so Moving at 1.0 wins and he walks on; in range,
// 1.5 beats walking.
float AIHumanStateAttack::Score(AIHuman* human) {
    if (!human->m_bGunState) return 0.0f;
    const eAIAlert alert = human->GetAlertState();
    AIEntity* target = human->GetTarget();
    const bool attacking = alert == AIALERT_ATTACK && target;
    const bool breaking = alert == AIALERT_IGNORE && human->m_pBreakIgnoreTarget.Get();
    if (!attacking && !breaking) return 0.0f;
    if (attacking) {
        if (AIWeapon* weapon = human->GetActiveWeapon()) {
            const float range = weapon->GetMaxRange(0);
            if (Vec3LengthSq(target->GetPosition() - human->GetPosition()) > range * range) return 0.9f;
        }
    }
    return 1.5f;
}

void AIHumanStateAttack::Enter(AIHuman* human) {
    const double now = Now();
    const double lo = Tune(kFireAttractMin), hi = Tune(kFireAttractMax);
    // The first attract animation waits for twice the minimum, so a fight opens with shooting.
    // With limits of 5 and 9 seconds and a Fraction() of 0.5 it is due after 12 seconds, and later
    // ones 7 seconds apart.
    human->m_dNextAttractTime = now + 2.0 * lo + Fraction() * (hi - lo);
    human->ResetAim();
}

// One think does one of three things: turn the feet, play an attract animation, or aim and fire.
// The first two return early and reset the aim, since the next aim blend must not start from
// weights that are no longer showing.
void AIHumanStateAttack::Update(AIHuman* human) {
    const double now = Now();
    human->m_dLastAttackTime = now;
    human->StopKeys();
    human->TryNoticePlayer(now);
    const bool kneel = human->m_bKneeling;
    const int left = kneel ? kFireKneelTurnLeft : kFireStoodTurnLeft;
    const int right = kneel ? kFireKneelTurnRight : kFireStoodTurnRight;
    AIEntity* target = human->GetTarget();
    // The same fallback order as in TryTurnTo, so the direction tested here is the one the turn
    // would use.
    if (!target) target = human->m_pBreakIgnoreTarget.Get();
    Vec3 d;
    if (target && Flat(target->GetPosition() - human->GetPosition(), d)) {
        const Matrix44& m = human->GetMatrix();
        // 0.7071 is the cosine of 45 degrees, so this passes when the target is further than that
        // from straight ahead.
        if (Vec3Dot(d, Row(m, 2)) < 0.70710677f) {
            const float side = Vec3Dot(d, Row(m, 0));
            const Vec3& aim = human->m_vLastAim;
            // The feet turn only when the last aim was already near its sideways limit on the
            // target's side. A target 60 degrees to the right gives a dot of 0.5 and a positive
            // side; if aim.x is 1 the soldier turns, but if it is 0.3 the upper body first swings
            // further through FightTarget.
            if ((side > 0.0f && aim.x >= 0.95f) || (side <= 0.0f && aim.x <= -0.95f)) {
                if (human->TryTurnTo(nullptr, kNoAngle, kQuarterTurn, left, right)) {
                    human->ResetAim();
                    if (AIWeapon* weapon = human->GetActiveWeapon()) weapon->SetDesiredMode(AIWEAPMODE_INHAND);
                    return;
                }
            }
        }
    }
    if (human->m_eHumanType != AIHUMAN_KELTAN_PSYOP && now > human->m_dNextAttractTime) {
        const double lo = Tune(kFireAttractMin), hi = Tune(kFireAttractMax);
        human->m_dNextAttractTime = now + lo + Fraction() * (hi - lo);
        human->PlayAnimSlot(kneel ? kFireKneelAttract : kFireStoodAttract, -1);
        human->ResetAim();
        return;
    }
    human->FightTarget(now);
}

void AIHumanStateAttack::Exit(AIHuman*) {}

// ---- Dying ---------------------------------------------------------------------------------------

AIHumanStateDying::AIHumanStateDying() = default;

// 10 is far above the fighting and walking scores, so a dying soldier does not go on with either.
float AIHumanStateDying::Score(AIHuman* human) {
    const eAIMode mode = human->GetMode();
    return mode == AIMODE_DYING || mode == AIMODE_DEAD ? 10.0f : 0.0f;
}

void AIHumanStateDying::Update(AIHuman* human) {
    // A soldier in flight uses up one flight key per think. When the path has run out, he takes
    // the landing animation and becomes a corpse.
    if (human->m_HumanSpecialMode == AIHSM_FLYING) {
        auto& path = human->m_FlightPath;
        if (path.empty()) {
            human->PlayAnimSlot(kDieFlyingLand, -1, 1.0f, 1.0f, 1.0f, 1.0f, 1.0);
            human->BecomeCorpse();
            return;
        }
        // The key is copied because pop_front destroys the element that front() refers to.
        const AIHuman::FlightKey key = path.front();
        path.pop_front();
        if (key.last) {
            human->PlayAnimSlot(kDieFlyingLand, -1);
        } else {
            // Keys 1 and 2 get the same matrix and time, so the body is led to this point and no
            // further. With key 0 at 12.0 and a key time of 0.25, both stand at 12.25. The bypass
            // flag stops Process from replacing that time with the end of the queued animation.
            const double t = human->GetKeyTime(0) + double(key.time);
            human->SetKey(1, t, key.matrix, false);
            human->SetKey(2, t, key.matrix, false);
            human->m_bBypassSeuquencerAdvance = true;
        }
        return;
    }
    // Outside flight the soldier keeps the animation he was last playing, queued again in the
    // dying pose. With an empty segment there is nothing to repeat and he becomes a corpse
    // directly.
    const AIAnimationQueue::Segment& current = human->GetAnimationQueue().GetSegment(0);
    if (!current.IsEmpty())
        human->GetAnimationQueue().PushAnimation(current.entries.front().animation, STANDARD_POSE_DIE, 0, 1.0f, 1.0f,
                                                 1.0f, 1.0f, 1.0);
    human->BecomeCorpse();
}

void AIHumanStateDying::Enter(AIHuman*) {}
void AIHumanStateDying::Exit(AIHuman*) {}

// ---- Moving --------------------------------------------------------------------------------------

AIHumanStateMoving::AIHumanStateMoving() = default;

// The destinations are tried in the order Update uses: waypoint, squad slot, hot spot. Note that
// this is not a pure query: for a member standing in his slot it may advance his path segment, and
// AIHuman::Spot calls it as well.
float AIHumanStateMoving::Score(AIHuman* human) {
    if (human->GetMode() == AIMODE_MOVING && human->GetNextWaypoint()) return 1.0f;
    AIMovementPlanner* planner = human->GetMovementPlanner();
    if (AISquad* squad = human->GetSquad()) {
        Vec3 slot = human->GetPosition();
        float heading = 0.0f;
        squad->GetFormationSlot(human, slot, heading, false, false);
        // Being at the slot is not enough; the previous step must have had speed 0. A soldier who
        // arrives walking gets another Update to come to rest before a resting state takes over.
        if (planner && planner->IsInsidePathPoint(human->GetKeyMatrix(0), slot) && human->m_nPreviousSpeed == 0) {
            if (squad->GetMode() != AISQUADMODE_STILL) squad->AdvanceMemberPathSegment(human);
            return 0.0f;
        }
        // 1.6 beats Attack's 1.5, so a soldier left behind runs after his squad even with a target
        // in range.
        return squad->NeedsToCatchUp() ? 1.6f : 1.0f;
    }
    if (AIHotspot* spot = human->GetHotSpot()) {
        if (planner && planner->IsInsidePathPoint(human->GetKeyMatrix(0), spot->GetPosition()) &&
            human->m_nPreviousSpeed == 0)
            return 0.0f;
        return 1.0f;
    }
    return 0.0f;
}

void AIHumanStateMoving::Enter(AIHuman* human) {
    human->SetKeyMatrix(2, human->GetKeyMatrix(0), false);
    // A walk starts from rest, so the first blend begins at level ground and not at the slope
    // where the last walk ended.
    human->m_fPreviousGradient = 0.0f;
    // The walking and running slots used here have no kneeling variants.
    human->SetKneeling(false);
}

// Gradients are doubled and capped at 1, so a slope of 0.5 already gives the full slope animation.
// For 0.2 to 0.6 the up slot goes from 0.4 to 1.0 and the level slot from 0.6 to 0. At both ends
// the two weights add up to 1.
void AIHumanStateMoving::PlayGradientBlend(AIHuman* human, float g0, float g1, int level, int up, int down) {
    g0 *= 2.0f;
    g1 *= 2.0f;
    // One step can blend with one slope slot only. If the sign changes, the start counts as level:
    // 0.2 to -0.1 becomes down from 0 to 0.2 and level from 1 to 0.8.
    if ((g0 > 0.0f && g1 < 0.0f) || (g0 < 0.0f && g1 > 0.0f)) g0 = 0.0f;
    if (g0 > 0.0f || g1 > 0.0f) {
        g0 = std::min(g0, 1.0f);
        g1 = std::min(g1, 1.0f);
        human->PlayAnimSlot(up, -1, g0, g1);
    } else if (g0 < 0.0f || g1 < 0.0f) {
        g0 = std::min(-g0, 1.0f);
        g1 = std::min(-g1, 1.0f);
        human->PlayAnimSlot(down, -1, g0, g1);
    }
    const float w0 = 1.0f - g0, w1 = 1.0f - g1;
    if (w0 != 0.0f || w1 != 0.0f) human->PlayAnimSlot(level, -1, w0, w1);
}

void AIHumanStateMoving::Update(AIHuman* human) {
    enum Kind { kWaypoint, kFormation, kHotSpot };
    AIMovementPlanner* planner = human->GetMovementPlanner();
    if (!planner) return;
    // Starting from the soldier's own position means that, if no destination is found below, he
    // plans a step to where he already is.
    Vec3 destination = human->GetPosition();
    Kind kind = kWaypoint;
    Vec3 waypointAt = destination;
    AISquad* squad = human->GetSquad();
    AIHotspot* spot = human->GetHotSpot();
    if (human->GetMode() == AIMODE_MOVING && human->GetNextWaypoint()) {
        // Passing waypoints can change the key times or deactivate the soldier. The times are
        // saved first so that such a change is noticed; the keys are then left as they are, and
        // the bypass keeps Process from overwriting them.
        const double times[3] = {human->GetKeyTime(0), human->GetKeyTime(1), human->GetKeyTime(2)};
        waypointAt = human->GetNextWaypoint()->GetPosition();
        const Vec3 own = human->GetPosition();
        human->PassWaypoints(&own);
        if (AIWaypoint* next = human->GetNextWaypoint()) waypointAt = next->GetPosition();
        if (times[0] != human->GetKeyTime(0) || times[1] != human->GetKeyTime(1) ||
            times[2] != human->GetKeyTime(2) || !human->IsActive()) {
            human->m_bBypassSeuquencerAdvance = true;
            return;
        }
        // Normally he steers towards a point up to one and a half running steps on, which needs no
        // exact hit on the waypoint. With accurate points he heads for the waypoint itself.
        if (human->GetNextWaypoint())
            destination = human->m_bAccuratePoints ? waypointAt
                                                   : human->GetWaypointSteerPoint(1.5f * Tune(kRunStepLength), true);
    } else if (squad) {
        float heading = 0.0f;
        squad->GetFormationSlot(human, destination, heading, human->IsStuck(), false);
        kind = kFormation;
    } else if (spot) {
        destination = spot->GetPosition();
        kind = kHotSpot;
    }
    planner->SetAvoidanceEnabled(human->AIEntity::GetAvoidance());
    const bool idle = human->GetAlertState() == AIALERT_IDLE;
    // Step times follow the length of the level animations, so that the feet match the distance
    // covered. A length of 0 means there is no animation, and the planner keeps its own time.
    const double walkTime = human->SlotLength(idle ? kWalkLevelIdle : kWalkLevelAlert);
    const double runTime = human->SlotLength(idle ? kRunLevelIdle : kRunLevelAlert);
    if (walkTime > 0.0) planner->SetStepTime(1, walkTime);
    if (runTime > 0.0) planner->SetStepTime(2, runTime);

    const Matrix44 key0 = human->GetKeyMatrix(0), key1 = human->GetKeyMatrix(1);
    const double t0 = human->GetKeyTime(0);
    const bool reached = human->GetStickToWaypoints() && kind != kFormation
                             ? planner->PlanAlongPath(key0, key1, t0, destination)
                             : planner->PlanStep(key0, key1, t0, destination);
    bool accurateArrival = false;
    if (reached) {
        accurateArrival = human->m_bAccuratePoints;
        switch (kind) {
        // The waypoint is only noted here. Process passes it when the time of key 1 is over, which
        // is when the body really gets there.
        case kWaypoint: human->SetNeedToAdvanceWaypoints(destination); break;
        case kFormation: squad->OnMemberArrived(human); break;
        case kHotSpot: spot->OnOccupantArrived(); break;
        }
    }
    const int speed = planner->GetChosenSpeed();
    const float turn = planner->GetTurnAngle();
    float gradient = 0.0f;
    if (accurateArrival) {
        // A slot or hot spot has no waypoint to stand on: the soldier stands at the destination.
        const Vec3 at = kind == kWaypoint ? waypointAt : destination;
        // The heading is in degrees: 90 becomes 1.5708 radians. Keys 1 and 2 are the same, so the
        // soldier comes to rest exactly on the point, and the request is then cleared because it
        // holds for one arrival.
        Matrix44 m = MatrixRotationY(human->m_fAccuratePointHeading * 0.01745329f);
        SetTranslation(m, at);
        human->SetKeyMatrix(1, m, false);
        human->SetKeyMatrix(2, m, false);
        gradient = 1.0f;
        human->m_fAccuratePointHeading = 0.0f;
        human->m_bAccuratePoints = false;
        human->m_nAccuratePointWait = 1;
    } else {
        float g0 = 0.0f;
        // The start gradient is not used. The blend starts from the end gradient stored by the
        // previous step, so consecutive steps join without a jump.
        planner->GetStepGradients(g0, gradient);
        human->SetKeyMatrix(2, planner->GetSecondStepMatrix(), false);
        human->SetKeyMatrix(1, planner->GetStepMatrix(), speed > 0);
    }
    const bool alert = human->GetAlertState() != AIALERT_IDLE && human->m_bGunState;
    double stepTime = 0.0;
    if (speed >= 2) {
        human->ResetStuckTimer();
        if (alert)
            PlayGradientBlend(human, human->m_fPreviousGradient, gradient, kRunLevelAlert, kRunUpAlert, kRunDownAlert);
        else
            PlayGradientBlend(human, human->m_fPreviousGradient, gradient, kRunLevelIdle, kRunUpIdle, kRunDownIdle);
        stepTime = planner->GetStepTime(2);
    } else if (speed == 1) {
        human->ResetStuckTimer();
        if (alert)
            PlayGradientBlend(human, human->m_fPreviousGradient, gradient, kWalkLevelAlert, kWalkUpAlert,
                              kWalkDownAlert);
        else
            PlayGradientBlend(human, human->m_fPreviousGradient, gradient, kWalkLevelIdle, kWalkUpIdle, kWalkDownIdle);
        stepTime = planner->GetStepTime(1);
    } else if (turn > kStaticTurnAngle) {
        human->PlayAnimSlot(alert ? kStateAlertTurnRight : kStateIdleTurnRight, 0);
    } else if (turn < -kStaticTurnAngle) {
        human->PlayAnimSlot(alert ? kStateAlertTurnLeft : kStateIdleTurnLeft, 0);
    } else {
        human->PlayAnimSlot(alert ? kStateAlertBasic : kIdleBasic, -1);
        // Stuck time grows only from the second standing step in a row, and any walking or running
        // step resets it.
        if (human->m_nPreviousSpeed == 0) human->AddStuckTime();
    }
    if (stepTime > 0.0) {
        if (ResourceSound* step = planner->GetFootstepSound()) {
            human->PlaySound(step, 0, 0.0);
            // Two footfalls per step: with a step time of 0.8 the second comes 0.4 seconds after
            // the first.
            human->PlaySound(step, 0, 0.5 * stepTime);
        }
    }
    // These are stored last because the blends and the stuck test above still need the previous
    // step's values.
    human->m_nPreviousSpeed = speed;
    human->m_fPreviousGradient = gradient;
    if (kind == kFormation) squad->AdvanceMemberPathSegment(human);
}
