// AIPlayer in a network game: the set-up that makes another machine's player a body seen from
// outside, that body's frame, its motion as the host reports it, the dead body every player
// leaves, and the weapons a dead player comes back with.
#include <cmath>

#include "Multiplayer/MultiplayerGame.h"
#include "ai/AIEntityGeometry.h"
#include "core/ObjectRegistry.h"
#include "game/objects/GameTime.h"
#include "models/ModelAnimated.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "models/animation/Animation.h"
#include "player/AIPlayer.h"
#include "player/PlayerBodyAnimator.h"
#include "player/weapons/AIWeapon.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

namespace {

// Another machine's player is hit by shots, blocks players and feels the electric fence.
constexpr uint32_t kRemoteCollisionFlags = COLTYPE_BULLET | COLTYPE_OBJECT | COLTYPE_PLAYER | COLTYPE_EFENCE;
// The dead body's box, and where the ground under it is looked for.
const Vec3 kDeadBodySize{5.0f, 5.0f, 5.0f};
constexpr float kProbeAbove = 1.0f;
constexpr float kProbeBelow = 10.0f;
// The pose a dead body left at a respawn keeps: the last moment of this fall.
constexpr const char* kLeftBodyPose = "Die_Standard_Stood_Gun_Mid";
constexpr double kLastMomentLead = 0.001;

}  // namespace

ModelAnimated* AIPlayer::GetDeadBody() const {
    return m_pDeadBody.Get();
}

PlayerRemoteBody* AIPlayer::GetNetRemoteBody() {
    return m_pBodyAnimator.get();
}

void AIPlayer::SetUpMultiplayerBody() {
    SetHumanType(AIHUMAN_MULTIPLAYER__DO_NOT_USE);
    if (IsLocalPlayerEntity(this, false)) {
        CreatePendingWeapons(true);
        if (AIWeapon* weapon = GetActiveWeapon()) {
            weapon->SetOwner(this, true);
            weapon->SetActive(true);
            weapon->SetRender(true);
            weapon->UpdateHUD();
        }
    } else {
        SetActive(true);
        SetRender(true);
        GetCollisionInfo().SetFlags(kRemoteCollisionFlags);
        DeleteAllWeapons();
        CreateStartWeapons();
        for (int t = 0; t < kCarriedWeapons; ++t) {
            AIWeapon* weapon = GetCarriedWeapon(eAIWeaponType(t));
            if (!weapon) continue;
            weapon->SetOwner(this, false);
            weapon->BuildCollidables();
            weapon->SetMode(AIWEAPMODE_STOWED);
        }
        if (!m_pBodyAnimator) {
            m_pBodyAnimator = std::make_unique<PlayerBodyAnimator>(this);
            m_pBodyAnimator->BuildAnimationTable();
        }
        m_bLocalPlayer = false;
    }
    // One dead body for the player's life: a new set-up keeps the one it has.
    if (m_pDeadBody.Get()) return;
    auto* body = new ModelAnimated;
    body->SetModel(GetModel());
    body->SetActive(false);
    body->SetRender(false);
    m_pDeadBody.Set(body);
}

void AIPlayer::OnNetSetUpPlayerBody() {
    SetUpMultiplayerBody();
    if (IsLocalPlayerEntity(this, false)) CreateHUD();
}

void AIPlayer::UpdateRemoteBody() {
    const GameTime* clock = GameTime::GetSessionClock();
    if (!clock) return;
    UpdateRemoteBody(clock->GetGameTime(), float(clock->GetStep()));
}

void AIPlayer::UpdateRemoteBody(double now, float dt) {
    const SerialPointer<AIPlayer> self(this);
    if (m_pBodyAnimator) m_pBodyAnimator->Update(now, dt);
    if (!self.Get()) return;
    // The shield recharges as this machine's player's does, without its sounds.
    const PlayerDamageTuning& tuning = DamageTuning();
    if (m_ShieldVal < 1.0f && tuning.rechargeDelay + m_ShieldDamageTime < now)
        m_ShieldVal = std::min(1.0f, m_ShieldVal + dt * tuning.rechargeRate);
}

bool AIPlayer::OnNetGetMotion(uint8_t& flags, float& heading, float& pitch, float velocity[3]) const {
    heading = GetAngles().y;
    if (m_pBodyAnimator) {
        flags = m_pBodyAnimator->IsDucking() ? 2 : 0;
        pitch = m_pBodyAnimator->GetPitch();
        m_pBodyAnimator->GetVelocity(velocity);
        return true;
    }
    flags = IsDucking() ? 2 : 0;
    pitch = m_ViewPitch;
    velocity[0] = m_Vel.x;
    velocity[1] = m_Vel.y;
    velocity[2] = m_Vel.z;
    return true;
}

void AIPlayer::OnNetStartThrow() {
    if (m_pBodyAnimator) m_pBodyAnimator->StartGrenadeThrow();
}

void AIPlayer::RestoreCarriedWeapons() {
    for (int t = 0; t < kCarriedWeapons; ++t) {
        const eAIWeaponType type = eAIWeaponType(t);
        AIWeapon* weapon = GetCarriedWeapon(type);
        if (!weapon) continue;
        weapon->RefillAmmo();
        if (IsOwnedWeapon(type)) continue;
        SetCarriedWeapon(type, nullptr);
        if (GetActiveWeapon() == weapon) SetActiveWeapon(nullptr);
        weapon->SetRender(false);
        weapon->SetMode(AIWEAPMODE_STOWED);
        // A pending weapon of the type is there already when this one came from the floor.
        if (GetPendingWeapon(type))
            delete weapon;
        else
            SetPendingWeapon(type, weapon);
    }
    RestoreSavedAmmo();
    for (int t = 0; t < kCarriedWeapons; ++t) {
        const eAIWeaponType type = eAIWeaponType(t);
        AIWeapon* kept = IsOwnedWeapon(type) ? GetCarriedWeapon(type) : nullptr;
        if (!kept) continue;
        SetActiveWeapon(kept);
        SwitchToWeapon(kept);
        return;
    }
}

ModelAnimated* AIPlayer::PlaceDeadBody(double now) {
    ModelAnimated* body = m_pDeadBody.Get();
    if (!body) return nullptr;
    const Vec3 at = GetPosition();
    body->GetMatrix() = GetMatrix();
    body->OnMatrixChanged();
    body->SetRender(true);
    body->GetWorldBox().SetCentreSize(at, kDeadBodySize);
    m_DeadBodyShownTime = now;
    Collider probe;
    probe.m_Query.Set(at + Vec3{0.0f, kProbeAbove, 0.0f}, at - Vec3{0.0f, kProbeBelow, 0.0f}, 0.0f, 1.0f, 1.0f, 1.0f);
    probe.m_Query.m_TypeMask = COLTYPE_AIWALK;
    if (WorldQueryManager::Instance().Collide(probe, this)) {
        body->GetMatrix().m[3][1] = probe.m_Query.m_Contact.y;
        body->OnMatrixChanged();
    }
    return body;
}

void AIPlayer::LeaveDeadBody(double now) {
    ModelAnimated* body = PlaceDeadBody(now);
    if (!body) return;
    const ResourceObjectModel* model = GetModel();
    ResourceObjectAnimationSet* set = model ? model->FindAnimationSet(InternedName(kLeftBodyPose)) : nullptr;
    ResourceObjectAnimation* clip = set ? set->GetAnimation(0) : nullptr;
    RenModelInstance* instance = body->GetRenderInstance();
    if (!clip || !instance || !instance->GetModel()) return;
    Animation& fall = clip->GetPlayback();
    AnimationBlendSet pose;
    pose.AddEntry(&fall, float(std::max(0.0, double(fall.GetLength()) - kLastMomentLead)), 1.0f);
    pose.Animate(*instance);
}
