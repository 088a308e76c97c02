// AIHuman's special modes: scripted or situational behaviours that override the ordinary states,
// each carried out by one child of AIHumanStateSpecial and mostly ended by it. A flying soldier
// (one a blast threw) belongs to the Dying state: nothing here changes AIHSM_FLYING.
#include <cmath>
#include <initializer_list>

#include "ai/AIAction.h"
#include "ai/AIManager.h"
#include "ai/humans/AIHuman.h"
#include "ai/humans/AIHumanState.h"
#include "ai/humans/AIHumanThinkTools.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelInstance.h"
#include "world/Collider.h"
#include "world/MatrixAccess.h"
#include "world/WorldQueryManager.h"

using namespace humanthink;

namespace {

// In radians, like the angles from std::atan2. Both turning states, the scripted turn and the
// salute, hand it to TryTurnTo.
constexpr float kFineTurn = 0.08726647f;  // 5 degrees

// Animation slots handed to PlayAnimSlot and TryTurnTo. Left and right are separate slots, so
// callers pick a pair by posture or by dropship side.
enum : int {
    kIdleTurnLeft = 2, kIdleTurnRight = 3, kIdleSalute = 5,
    kAlertBasic = 6, kAlertTurnLeft = 8, kAlertTurnRight = 9, kAlertSalute = 13,
    kKneelAlertTurnLeft = 16, kKneelAlertTurnRight = 17,
    kGetOffLeft = 80, kGetOffRight = 81, kFallLeft = 82, kFallRight = 83, kLandLeft = 84, kLandRight = 85,
};

// The mode ends, unless the soldier is flying.
void EndMode(AIHuman* human, eAIHumanSpecialMode to = AIHSM_NONE) {
    // The flying check comes first because that mode belongs to the Dying state: a blast during a
    // special mode must not be undone when that mode finishes.
    if (human->GetSpecialMode() != AIHSM_FLYING) human->SetSpecialModeValue(to);
}

// A soldier has one special mode at a time, so at most one child scores 1 and the order of the
// children does not decide the choice.
float ScoreFor(AIHuman* human, eAIHumanSpecialMode mode) {
    return human->GetSpecialMode() == mode ? 1.0f : 0.0f;
}

}  // namespace

// ---- The parent ----------------------------------------------------------------------------------

AIHumanStateSpecial::AIHumanStateSpecial() {
    AddChild(AIHumanStateSpecialGrenade::Instance());
    AddChild(AIHumanStateSpecialAnim::Instance());
    AddChild(AIHumanStateSpecialAnimLoop::Instance());
    AddChild(AIHumanStateSpecialStaticGun::Instance());
    AddChild(AIHumanStateSpecialDropship::Instance());
    AddChild(AIHumanStateSpecialSentry::Instance());
    AddChild(AIHumanStateSpecialTurn::Instance());
    AddChild(AIHumanStateSpecialLookPlayer::Instance());
}

// Flying scores 0 just as no mode does, which keeps this branch out of the Dying state's way. Any
// other mode scores 2.
float AIHumanStateSpecial::Score(AIHuman* human) {
    const eAIHumanSpecialMode mode = human->GetSpecialMode();
    return mode != AIHSM_NONE && mode != AIHSM_FLYING ? 2.0f : 0.0f;
}

void AIHumanStateSpecial::Update(AIHuman* human) { ActivateBestChild(human); }
void AIHumanStateSpecial::Enter(AIHuman*) {}
void AIHumanStateSpecial::Exit(AIHuman*) {}

// ---- Grenade: one throw, then the mode ends --------------------------------------------------------

AIHumanStateSpecialGrenade::AIHumanStateSpecialGrenade() = default;
float AIHumanStateSpecialGrenade::Score(AIHuman* human) { return ScoreFor(human, AIHSM_THROWGRENADE); }
void AIHumanStateSpecialGrenade::Enter(AIHuman*) {}
void AIHumanStateSpecialGrenade::Exit(AIHuman*) {}

// Runs at the think that TryThrowGrenade scheduled, after the blend-in plus the throw delay, so
// the grenade leaves during the throwing animation. The target may have moved or gone since then,
// so distance and angle are worked out afresh here.
void AIHumanStateSpecialGrenade::Update(AIHuman* human) {
    const double now = Now();
    const float speed = Tune(kGrenadeLaunchVel);
    Vec3 velocity;
    double countdown = 0.0;
    bool aimed = false;
    const Vec3 P = human->GetPosition();
    AIEntity* target = human->GetTarget();
    Vec3 d;
    // An aimed throw needs a target, a positive speed to divide by, and a horizontal direction,
    // which Flat refuses when there is none. Failing any of these leaves aimed false, and the
    // fallback below throws instead.
    if (target && speed > 0.0f && Flat(target->GetPosition() - P, d)) {
        Matrix44 at;
        human->Evaluate(at, now);
        // The tuned angle is in degrees, hence the factor to radians. The absolute value of the
        // dot product accepts a target near either end of the matrix's third axis, the same test
        // TryThrowGrenade makes.
        const float cosMax = std::cos(Tune(kGrenadeMaxAngle) * 0.017453292f);
        const float distance = Vec3Length(target->GetPosition() - P);
        // Flight time is the straight distance over the launch speed: 20 units at speed 10 take 2
        // seconds. It serves to lead the target, to shape the arc and to set the countdown.
        const float t = distance / speed;
        if (std::fabs(Vec3Dot(d, Row(at, 2))) > cosMax && t > 0.0f) {
            Vec3 aim = target->GetTargetPoint(t);
            const float offset = Tune(kGrenadeRandomOffset);
            // Scatters the aim on the ground plane only; height is left alone. The first draw
            // picks the sign and the second the size: with an offset of 2, draws of 0.7 and 0.25
            // move the axis by +0.5.
            for (float* axis : {&aim.x, &aim.z}) {
                const double r = Fraction();
                const float r2 = float(Fraction());
                *axis += r > 0.5 ? r2 * offset : -r2 * offset;
            }
            const Vec3 dir = Vec3Normalize(aim - P);
            const float dy = aim.y - P.y;
            // Solves the upward speed for a fall of 5t², that is gravity of 10, ending 1 unit
            // below the aim height. With t = 2 and dy = 0 it gives (20 - 1) / 2 = 9.5, and after 2
            // seconds 9.5 * 2 - 20 = -1.
            velocity = {dir.x * speed, (5.0f * t * t + dy - 1.0f) / t, dir.z * speed};
            countdown = t;
            aimed = true;
        }
    }
    if (!aimed) {
        // A target at no distance gets the unaimed throw.
        Vec3 dir = Vec3Normalize(Vec3TransformNormal(human->GetLastAim(), human->GetMatrix()));
        // Set after normalising, so the upward part is a fixed share of the speed whatever the
        // pitch of the last aim: at speed 20 it is 2.64.
        dir.y = 0.132f;
        velocity = dir * speed;
        countdown = Tune(kHandGrenadeCountdown);
    }
    // The soldier's own position is the fallback launch point, used when the left hand cannot be
    // found in the model.
    Vec3 launch = P;
    const int bone = human->GetLeftHandBone();
    RenModelInstance* instance = human->GetRenderInstance();
    const RenModel* model = instance ? instance->GetModel() : nullptr;
    // Bounds and matrices are separate arrays indexed by the same bone, so both sizes are checked.
    // Bone 0 counts as no hand.
    if (instance && model && bone > 0 && size_t(bone) < model->GetBounds().size() &&
        size_t(bone) < instance->GetMatrices().size()) {
        const RenBounds& box = model->GetBounds()[size_t(bone)];
        // The middle of the hand's box is in the bone's space; the instance's matrix for that bone
        // carries it to where the animated hand is now.
        launch = Vec3TransformCoord((box.minimum + box.maximum) * 0.5f, instance->GetMatrices()[size_t(bone)]);
    }
    auto* grenade = new AIMissileHandGrenade;
    grenade->Launch(human, launch, velocity, countdown);
    EndMode(human);
}

// ---- Scripted animations ---------------------------------------------------------------------------

AIHumanStateSpecialAnim::AIHumanStateSpecialAnim() = default;
float AIHumanStateSpecialAnim::Score(AIHuman* human) { return ScoreFor(human, AIHSM_PLAYANIM); }
void AIHumanStateSpecialAnim::Enter(AIHuman*) {}
// Done in Exit rather than Update, so the pending vulnerability is applied however the state is
// left.
void AIHumanStateSpecialAnim::Exit(AIHuman* human) { human->ApplyNextVulnerability(); }

void AIHumanStateSpecialAnim::Update(AIHuman* human) {
    // The soldier and all three key matrices take the pose where the animation ended, so that
    // later movement starts from there and not from where the animation began.
    const Matrix44 end = human->GetWorldEndAnim();
    human->SetMatrix(end);
    for (int k = 0; k < 3; ++k) human->SetKeyMatrix(k, end, false);
    // Must come before the root is activated: while the mode stands, this branch still scores 2
    // and its child 1.
    EndMode(human);
    // An ordinary state takes over in the same think.
    AIHumanStateRoot::Instance()->Activate(human);
}

AIHumanStateSpecialAnimLoop::AIHumanStateSpecialAnimLoop() = default;
float AIHumanStateSpecialAnimLoop::Score(AIHuman* human) { return ScoreFor(human, AIHSM_PLAYANIMLOOP); }
void AIHumanStateSpecialAnimLoop::Enter(AIHuman*) {}
void AIHumanStateSpecialAnimLoop::Exit(AIHuman* human) { human->ApplyNextVulnerability(); }

void AIHumanStateSpecialAnimLoop::Update(AIHuman* human) {
    const double maxTime = human->m_dLoopAnimMaxTime;
    // A maximum of 0 or less means no time limit. With a limit of 5 and a start at 100, the first
    // update after 105 ends the mode, and one more repetition is still started below.
    if (maxTime > 0.0 && Now() - human->m_dLoopAnimTimeStart > maxTime) EndMode(human);
    human->PlayLoopAnimRepetition();
}

// ---- A mounted gun: the gun drives the soldier -----------------------------------------------------

AIHumanStateSpecialStaticGun::AIHumanStateSpecialStaticGun() = default;
float AIHumanStateSpecialStaticGun::Score(AIHuman* human) { return ScoreFor(human, AIHSM_MANSTATICGUN); }
// The mode is not ended here, so it lasts until other code changes it.
void AIHumanStateSpecialStaticGun::Update(AIHuman*) {}
void AIHumanStateSpecialStaticGun::Enter(AIHuman*) {}
void AIHumanStateSpecialStaticGun::Exit(AIHuman*) {}

// ---- Getting off a dropship ------------------------------------------------------------------------

AIHumanStateSpecialDropship::AIHumanStateSpecialDropship() = default;
float AIHumanStateSpecialDropship::Score(AIHuman* human) { return ScoreFor(human, AIHSM_DROPSHIP); }
void AIHumanStateSpecialDropship::Enter(AIHuman* human) { human->m_nDropShipStage = 0; }
void AIHumanStateSpecialDropship::Exit(AIHuman*) {}

// One stage per update: climb off, fall, land. Stages 0 and 1 need the carrier's matrix and break
// to the end of the function without it; stage 2 does not, because stage 1 has already detached
// the soldier.
void AIHumanStateSpecialDropship::Update(AIHuman* human) {
    auto* carrier = dynamic_cast<MatrixAccess*>(human->GetAttachMatrixObject());
    const bool right = human->m_nDropShipSide != 0;
    switch (human->m_nDropShipStage) {
    case 0:
        if (!carrier) break;
        human->PlayAnimSlot(right ? kGetOffRight : kGetOffLeft, -1);
        human->m_nDropShipStage = 1;
        return;
    case 1: {
        if (!carrier) break;
        const Matrix44 A = static_cast<const MatrixAccess*>(carrier)->GetMatrix();
        // The attach offset is in the carrier's space, so it is rotated by the carrier's matrix
        // before being added to its position.
        const Vec3 P = Row(A, 3) + Vec3TransformNormal(human->m_vAttachOffset, A);
        Matrix44 at = A;
        SetTranslation(at, P);
        human->SetKeyMatrix(0, at, false);
        Collider collider;
        collider.m_Query.Set(P, P - Vec3{0, 20, 0}, 0.0f, 1.0f, 1.0f, 1.0f);
        // If the query meets nothing, the landing point stays 20 units below the start.
        Vec3 L = P - Vec3{0, 20, 0};
        if (WorldQueryManager::Instance().Collide(collider, human)) L = collider.m_Query.m_Contact;
        Matrix44 landed = A;
        SetTranslation(landed, L);
        human->SetKeyMatrix(1, landed, true);
        human->SetKeyMatrix(2, landed, true);
        // Grows with the drop: 10 units give 1, and the full 20 give 2.
        const float fall = 0.1f * (P.y - L.y);
        human->PlayAnimSlot(right ? kFallRight : kFallLeft, -1, 1.0f, 1.0f, 0.0f, 1.0f, double(fall));
        // Detached only after the carrier's matrix has been copied and the keys set from it. From
        // here the soldier no longer follows the ship.
        human->SetAttachMatrixObject(nullptr);
        human->m_nDropShipStage = 2;
        return;
    }
    case 2:
        human->PlayAnimSlot(right ? kLandRight : kLandLeft, -1);
        // The tuning value is a percentage: 25 speaks when the draw is below 0.25.
        if (Tune(kSpeechDropship) * 0.01 > Fraction() && human->GetCharacter())
            human->Say(SPEECHSET_GRUNT_GETOUTOFDROPSHIP);
        EndMode(human);
        for (int k = 0; k < 2; ++k) {
            const Matrix44 m = human->GetKeyMatrix(k);
            human->SetKeyMatrix(k, m, false);
        }
        human->SetVulnerability(human->m_fBackupVulnerability);
        human->IgnoreTemporarily(Tune(kDropshipIgnoreTime));
        return;
    default:
        return;
    }
    // The dropship went before the soldier was off it: the mode ends without the fall.
    EndMode(human);
}

// ---- Sentry --------------------------------------------------------------------------------------

AIHumanStateSpecialSentry::AIHumanStateSpecialSentry() = default;
float AIHumanStateSpecialSentry::Score(AIHuman* human) { return ScoreFor(human, AIHSM_SENTRY); }
void AIHumanStateSpecialSentry::Enter(AIHuman* human) { human->m_bWasSentry = true; }
void AIHumanStateSpecialSentry::Exit(AIHuman*) {}

// Holds the post without ending the mode. The flag set in Enter outlives this state and lets the
// salute hand the soldier back to sentry duty.
void AIHumanStateSpecialSentry::Update(AIHuman* human) {
    human->PlayAnimSlot(kAlertBasic, -1);
    human->StopKeys();
}

// ---- A scripted turn, then its actions -------------------------------------------------------------

AIHumanStateSpecialTurn::AIHumanStateSpecialTurn() = default;
float AIHumanStateSpecialTurn::Score(AIHuman* human) { return ScoreFor(human, AIHSM_TURN); }
void AIHumanStateSpecialTurn::Enter(AIHuman*) {}
void AIHumanStateSpecialTurn::Exit(AIHuman*) {}

// Called again at each think until TryTurnTo reports that no turn is left; only then does the mode
// end and the actions run. Kneeling is tested first, so it outranks the alert state in choosing
// the animations.
void AIHumanStateSpecialTurn::Update(AIHuman* human) {
    int left = kIdleTurnLeft, right = kIdleTurnRight;
    if (human->m_bKneeling) {
        left = kKneelAlertTurnLeft;
        right = kKneelAlertTurnRight;
    } else if (human->GetAlertState() != AIALERT_IDLE && human->m_bGunState) {
        left = kAlertTurnLeft;
        right = kAlertTurnRight;
    }
    if (human->TryTurnTo(human->m_pTurnToFaceObject.Get(), human->m_fTurnToFaceAngle, kFineTurn, left, right)) return;
    // Ended before the actions run, so a special mode set by one of them is not overwritten.
    EndMode(human);
    // The list is taken first: an action may make a new request.
    std::vector<SerialPointer<Abstract>> actions;
    actions.swap(human->m_pTurnToFaceActionList);
    // Cleared before the loop for the same reason as the list: an action may set a new object to
    // face.
    human->m_pTurnToFaceObject.Set(nullptr);
    for (const SerialPointer<Abstract>& entry : actions)
        if (auto* action = dynamic_cast<AIAction*>(entry.Get())) action->Run(human);
}

// ---- Saluting the player ---------------------------------------------------------------------------

AIHumanStateSpecialLookPlayer::AIHumanStateSpecialLookPlayer() = default;
float AIHumanStateSpecialLookPlayer::Score(AIHuman* human) { return ScoreFor(human, AIHSM_LOOKPLAYER); }
void AIHumanStateSpecialLookPlayer::Exit(AIHuman*) {}

// Remembers the present heading for the turn back. Without a player, or with one at no horizontal
// distance, the salute angle stays equal to it and the soldier salutes as he stands.
void AIHumanStateSpecialLookPlayer::Enter(AIHuman* human) {
    human->m_fSalutePrevAngle = Heading(human->GetMatrix());
    human->m_fSaluteAngle = human->m_fSalutePrevAngle;
    AIManager* manager = AIManager::GetCurrent();
    if (auto* player = dynamic_cast<WorldObject*>(manager ? manager->GetPlayer(0) : nullptr)) {
        Vec3 d;
        if (Flat(player->GetPosition() - human->GetPosition(), d)) human->m_fSaluteAngle = std::atan2(d.x, d.z);
    }
    human->m_nSaluteStage = 0;
}

// Stage 0 turns to the player and salutes; stage 1 turns back and ends the mode. Each turn may
// take several updates, returning early until it is done.
void AIHumanStateSpecialLookPlayer::Update(AIHuman* human) {
    const bool alertLook = (human->GetAlertState() != AIALERT_IDLE && human->m_bGunState) || human->m_bWasSentry;
    const int left = alertLook ? kAlertTurnLeft : kIdleTurnLeft;
    const int right = alertLook ? kAlertTurnRight : kIdleTurnRight;
    human->StopKeys();
    switch (human->m_nSaluteStage) {
    case 0:
        // The turn and salute slots chosen above are the standing ones, so a kneeling soldier gets
        // up first.
        if (human->m_bKneeling) human->SetKneeling(false);
        if (human->TryTurnTo(nullptr, human->m_fSaluteAngle, kFineTurn, left, right)) return;
        human->PlayAnimSlot(alertLook ? kAlertSalute : kIdleSalute, -1);
        if (human->GetCharacter()) human->Say(SPEECHSET_GRUNT_SALUTE);
        human->m_nSaluteStage = 1;
        return;
    case 1:
        if (human->TryTurnTo(nullptr, human->m_fSalutePrevAngle, kFineTurn, left, right)) return;
        // A former sentry goes back to his post; any other soldier returns to the ordinary states.
        EndMode(human, human->m_bWasSentry ? AIHSM_SENTRY : AIHSM_NONE);
        return;
    default:
        return;
    }
}
