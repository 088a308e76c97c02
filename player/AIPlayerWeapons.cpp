// AIPlayer's weapons in hand: the choice from the weapon keys, the switch that waits for the
// old weapon to be put away, the mode the weapon in hand is told each frame, the sway and bob of
// the weapon model in front of the eye, the hand-grenade request and the torch.
#include <algorithm>
#include <cmath>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIMarkerBox.h"
#include "game/objects/GameTime.h"
#include "game/objects/Processable.h"
#include "platform/math/Math.h"
#include "player/AIPlayer.h"
#include "player/weapons/AIHandGrenadeFirstPerson.h"
#include "player/weapons/AIMissileHandGrenade.h"
#include "world/MatrixAccess.h"
#include "world/WorldObjectLightTorch.h"

namespace {

constexpr int kCarried = AIHuman::kCarriedWeapons;
// The sway: look rate to direction, its limit and rate of change; the lean of the strafe and
// forward axes and its rate of change.
constexpr float kSwayRate = 0.1f;
constexpr float kSwayLimit = 0.05f;
constexpr float kSwayStep = 0.1f;
constexpr float kLean = -0.0125f;
constexpr float kLeanStep = 0.05f;
// The point of the view the weapon turns about.
constexpr Vec3 kPivot{0.1f, -0.125f, 0.125f};
// A bob cycle per half second of walking forward, this high.
constexpr float kBobRate = 2.0f;
constexpr float kBobHeight = 0.025f;

float Within(float value, float centre, float reach) {
    return std::clamp(value, centre - reach, centre + reach);
}

Processable* AsProcessable(GameObject* object) {
    return dynamic_cast<Processable*>(object);
}

}  // namespace

// ---- The hand grenade ---------------------------------------------------------------------------

void AIPlayer::MakeHandGrenade() {
    if (m_pHandGrenade.Get()) return;
    auto* grenade = new AIHandGrenadeFirstPerson;
    grenade->SetOwner(this);
    m_pHandGrenade.Set(grenade);
}

// ---- Torch and enabling -------------------------------------------------------------------------

void AIPlayer::SwitchTorch(bool on) {
    if (WorldObjectLightTorch* torch = m_pTorch.Get()) torch->Switch(on);
}

bool AIPlayer::IsTorchOn() const {
    const WorldObjectLightTorch* torch = m_pTorch.Get();
    return torch && torch->IsOn();
}

bool AIPlayer::IsHoldingForeignWeapon() const {
    AIWeapon* held = GetActiveWeapon();
    if (!held) return false;
    for (int t = 0; t < kCarried; ++t)
        if (GetCarriedWeapon(eAIWeaponType(t)) == held) return false;
    return true;
}

void AIPlayer::GetViewZoom(ViewZoomRecord& out, bool unzoomed) const {
    if (AIWeapon* held = GetActiveWeapon()) {
        held->GetViewZoom(out, unzoomed);
        return;
    }
    out = ViewZoomRecord{};
}

ViewZoomRecord AIPlayer::GetViewZoom() const {
    ViewZoomRecord out;
    GetViewZoom(out, false);
    return out;
}

// ---- Choosing and switching ---------------------------------------------------------------------

void AIPlayer::SelectWeaponFromInput() {
    Processable* grenade = AsProcessable(m_pHandGrenade.Get());
    if (GetSwitchWeapon() || m_pLadder.Get() || m_bDisableWeapon || m_WeaponDesMode == AIWEAPMODE_OBSTRUCTED_STOWED ||
        m_bDesHandGrenade || (grenade && grenade->IsActive()))
        return;
    AIWeapon* held = GetActiveWeapon();
    for (int i = 0; i < ControlInput::kWeapons; ++i) {
        if (!m_ControlInput.weapon[i]) continue;
        AIWeapon* slot = GetCarriedWeapon(eAIWeaponType(i));
        if (slot && slot != held) {
            SwitchToWeapon(slot);
            return;
        }
    }
    if (!m_ControlInput.nextWeapon && !m_ControlInput.prevWeapon) return;
    const int type = held ? int(held->GetWeaponType()) : 0;
    const int base = held && type >= 0 && type < kCarried ? type : 0;
    const int direction = m_ControlInput.nextWeapon ? 1 : -1;
    // Nine steps round the ring: the weapon in hand itself is never chosen.
    for (int k = 1; k < kCarried; ++k) {
        const int j = ((base + k * direction) % kCarried + kCarried) % kCarried;
        if (AIWeapon* slot = GetCarriedWeapon(eAIWeaponType(j))) {
            SwitchToWeapon(slot);
            return;
        }
    }
}

void AIPlayer::SwitchToWeapon(AIWeapon* weapon) {
    AIWeapon* held = GetActiveWeapon();
    const int type = held ? int(held->GetWeaponType()) : -1;
    // A carried weapon is put away; a foreign one (a mounted gun) is let go.
    m_WeaponDesMode = held && type >= 0 && type < kCarried ? AIWEAPMODE_STOWED : AIWEAPMODE_NOOWNER;
    SetSwitchWeapon(weapon);
}

// ---- The weapon step ----------------------------------------------------------------------------

void AIPlayer::UpdateWeapon() {
    const GameTime* clock = GameTime::GetSessionClock();
    if (!clock) return;
    UpdateWeapon(clock->GetGameTime(), float(clock->GetStep()));
}

void AIPlayer::UpdateWeapon(double /*now*/, float step) {
    SelectWeaponFromInput();
    ControlInput& input = m_ControlInput;

    // Completing a switch: the old weapon reported the mode it was sent to (or there was none).
    if (m_WeaponDesMode == AIWEAPMODE_NOOWNER || m_WeaponDesMode == AIWEAPMODE_STOWED) {
        AIWeapon* held = GetActiveWeapon();
        if (!held || held->GetMode() == m_WeaponDesMode) {
            if (held && m_WeaponDesMode == AIWEAPMODE_NOOWNER)
                for (int t = 0; t < kCarried; ++t)
                    if (GetCarriedWeapon(eAIWeaponType(t)) == held) SetCarriedWeapon(eAIWeaponType(t), nullptr);
            // The weapon waiting is taken only while it lives and is a weapon.
            AIWeapon* next = GetSwitchWeapon();
            SetActiveWeapon(next);
            if (next) {
                next->SetOwner(this, true);
                next->SetAimMatrix(&m_ViewMatrix);
                next->SetActive(true);
                const int type = int(next->GetWeaponType());
                if (type >= 0 && type < kCarried) {
                    SetCarriedWeapon(eAIWeaponType(type), next);
                    SendWeaponSwitch(uint8_t(type));
                }
            }
            ClearSwitchWeapon();
            m_WeaponDesMode = AIWEAPMODE_INHAND;
        }
    }

    // The grenade request: a fresh press with a hand grenade left.
    Processable* grenade = AsProcessable(m_pHandGrenade.Get());
    const bool grenadeActive = grenade && grenade->IsActive();
    if (GetAmmo(AIAT_HANDGRENADE) > 0 && !m_bDisableWeapon && input.grenade && !m_bPrevGrenadeInput && !grenadeActive)
        m_bDesHandGrenade = true;
    m_bPrevGrenadeInput = input.grenade;

    if (AIWeapon* held = GetActiveWeapon()) {
        // The sway: the weapon lags the look, within a limit and a rate of change.
        const float yawRate = step > 0.0f ? input.look.y / step : 0.0f;
        const float pitchRate = step > 0.0f ? input.look.x / step : 0.0f;
        float a = std::clamp(yawRate * kSwayRate, -kSwayLimit, kSwayLimit);
        float b = std::clamp(pitchRate * -kSwayRate, -kSwayLimit, kSwayLimit);
        a = Within(a, m_WeaponSwayDir.x, kSwayStep * step);
        b = Within(b, m_WeaponSwayDir.y, kSwayStep * step);
        const float ox = Within(input.movement.x * kLean, m_WeaponSwayOffset.x, kLeanStep * step);
        const float oz = Within(input.movement.z * kLean, m_WeaponSwayOffset.z, kLeanStep * step);

        const Vec3 f = Vec3Normalize(Vec3{a, b, 1.0f});
        const Vec3 r = Vec3Normalize(Vec3{f.z, 0.0f, -f.x});
        const Vec3 u = Vec3Cross(f, r);
        const Vec3 turned{kPivot.x * r.x + kPivot.y * u.x + kPivot.z * f.x,
                          kPivot.x * r.y + kPivot.y * u.y + kPivot.z * f.y,
                          kPivot.x * r.z + kPivot.y * u.z + kPivot.z * f.z};
        Vec3 t{ox + kPivot.x - turned.x, kPivot.y - turned.y, oz + kPivot.z - turned.z};
        m_WeaponBobPhase += kBobRate * step * input.movement.z;
        const float g = m_WeaponBobPhase - std::trunc(m_WeaponBobPhase);
        t.y += (g - g * g) * kBobHeight;

        Matrix44 local = MatrixIdentity();
        const Vec3 rows[4] = {r, u, f, t};
        for (int row = 0; row < 4; ++row) {
            local.m[row][0] = rows[row].x;
            local.m[row][1] = rows[row].y;
            local.m[row][2] = rows[row].z;
        }
        if (held->GetMode() != AIWEAPMODE_NOOWNER) held->SetMatrix(local * m_ViewMatrix);

        // The mode wanted.
        eAIWeapMode d = m_WeaponDesMode;
        if (d == AIWEAPMODE_NOOWNER) {
        } else if (d != AIWEAPMODE_OFFSCREEN2 && d != AIWEAPMODE_STOWED && !m_bDisableWeapon && held->IsObstructed()) {
            d = AIWEAPMODE_OBSTRUCTED_STOWED;
        } else if (d == AIWEAPMODE_STOWED) {
        } else if (!m_pLadder.Get() && !m_bDesHandGrenade && !grenadeActive && !m_bDisableWeapon) {
            // The secondary fire wins over the primary, firing over reloading.
            d = input.fireSecondary ? AIWEAPMODE_FIRE2
                : input.firePrimary ? AIWEAPMODE_FIRE1
                : input.reload      ? AIWEAPMODE_RELOAD
                                    : AIWEAPMODE_INHAND;
        } else {
            if (!(d == AIWEAPMODE_OBSTRUCTED_STOWED && !m_bDisableWeapon)) d = AIWEAPMODE_OFFSCREEN2;
            // A lowered weapon fires nothing this frame.
            input.firePrimary = input.fireSecondary = input.reload = false;
            if (!m_bDesHandGrenade && !grenadeActive) input.grenade = false;
        }
        m_WeaponDesMode = d;
        held->SetDesiredMode(d);
        m_WeaponSwayDir = f;
        m_WeaponSwayOffset = {ox, 0.0f, oz};
    }

    // The throw starts once the weapon is lowered (at once with none in hand).
    if (m_bDesHandGrenade) {
        AIWeapon* held = GetActiveWeapon();
        if (!held || held->GetMode() == AIWEAPMODE_OFFSCREEN2 || held->GetMode() == AIWEAPMODE_OBSTRUCTED_STOWED) {
            m_bDesHandGrenade = false;
            if (!m_pLadder.Get() && grenade) grenade->SetActive(true);
        }
    }

    // The hand grenade hangs from the eye and reads two controls.
    if (auto* hanging = dynamic_cast<MatrixAccess*>(m_pHandGrenade.Get())) hanging->SetMatrix(m_ViewMatrix);
    bool switching = input.nextWeapon || input.prevWeapon || m_pLadder.Get() != nullptr;
    for (bool key : input.weapon) switching = switching || key;
    m_HandGrenadeControls = {input.grenade, switching};
    if (auto* hand = dynamic_cast<AIHandGrenadeFirstPerson*>(m_pHandGrenade.Get())) hand->SetInput(input.grenade, switching);

    UpdateHUDNumbers();
}

// ---- The network's weapon calls ------------------------------------------------------------------

AIWeapon* AIPlayer::CreateWeapon(eAIWeaponType type) {
    // The psi-ops stand-in (the tenth slot) is no weapon a player carries into a network game.
    if (type < 0 || type > AIWT_MISSILE_LAUNCHER) return nullptr;
    AIWeapon* held = GetActiveWeapon();
    if (held && held->GetWeaponType() == type) return held;
    AIWeapon* weapon = GetCarriedWeapon(type);
    if (!weapon) {
        weapon = MakeWeapon(type);
        if (!weapon) return nullptr;
        weapon->SetMode(AIWEAPMODE_STOWED);
        weapon->BuildCollidables();
        weapon->SetOwner(this, false);
        weapon->SetRender(false);
        SetCarriedWeapon(type, weapon);
    }
    // Another machine's choice is taken up at once: the copy shows what its machine sends.
    if (held) {
        held->SetPrimaryFiring(false, false);
        held->SetSecondaryFiring(false, false);
        held->SetRender(false);
        held->SetMode(AIWEAPMODE_STOWED);
        held->SetDesiredMode(AIWEAPMODE_STOWED);
    }
    SetActiveWeapon(weapon);
    ClearSwitchWeapon();
    m_WeaponDesMode = AIWEAPMODE_INHAND;
    weapon->SetMode(AIWEAPMODE_INHAND);
    weapon->SetDesiredMode(AIWEAPMODE_INHAND);
    weapon->SetActive(true);
    weapon->SetRender(GetRenderInstance()->IsVisible());
    PlaceWeaponAtGunBone();
    return weapon;
}

void AIPlayer::OnNetPlayerFire(uint8_t flags, uint8_t weaponType, bool /*toServer*/) {
    AIWeapon* held = GetActiveWeapon();
    if (held && int(held->GetWeaponType()) == int(weaponType)) held->ApplyFireFlags(flags);
}

void AIPlayer::SendWeaponSwitch(uint8_t type) {
    // Only this machine's player tells the others what it took up.
    if (!MultiplayerGame::GetRunning() || !IsLocalPlayerEntity(this, false)) return;
    if (MultiplayerServerGame::Get()) {
        if (MultiplayerNetObject* object = GetNetObject()) object->rpcPlayerSwitchWeapon_S2C(type);
    } else if (MultiplayerClientGame::Get()) {
        if (MultiplayerNetObject* ghost = GetNetGhost()) ghost->rpcPlayerSwitchWeapon_C2S(type);
    }
}
