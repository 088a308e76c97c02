// The part of AIWeapon that runs its modes: the reload and the dry fire, and the standard cycle
// from pick-up through the hand, the fire and the second stance to the back and the throw, with
// the animation each mode plays.
#include "player/weapons/AIWeapon.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Geometry.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "models/animation/Animation.h"
#include "models/animation/AnimationRegistry.h"
#include "models/ResourceObjectAnimationSet.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemMuzzleFlash.h"
#include "particles/systems/ParticleSystemTracerFire.h"
#include "render/screen/ScreenSprite.h"
#include "resources/TextLine.h"
#include "ui/hud/HUDManager.h"
#include "world/Collider.h"
#include "world/RagDoll.h"
#include "world/WorldQueryManager.h"
#include "player/weapons/AIWeaponParts.h"

using namespace aiweapon_parts;

// ---- Reload and dry fire ----------------------------------------------------------------------------

void AIWeapon::StartReload() {
    // The reload starts where the last mode ended and leaves m_ModeEndTime alone, so here it has
    // no length yet. The weapon classes call ExtendAnim right after this to add the clip. With an
    // old end at 10.0 and a clip of 2.5 seconds, the reload runs from 10.0 to 12.5.
    m_ModeStartTime = m_ModeEndTime;
    m_Mode = AIWEAPMODE_RELOAD;
    m_DryClicks = 0;
    if (AudioPlayable* playable = GetPlayable(SOUND_RELOAD))
        AudioPlayableManager::Instance().Play(playable, kPlayNowExclusive, nullptr, 0);
}

void AIWeapon::UpdateDryFire(double now) {
    // RunModeCycle calls this last, so the mode tested is the one the transitions left behind. An
    // empty weapon refuses the fire wish and stays in the hand with the desired mode still on
    // fire, which is the case that clicks.
    const bool wantsFire = m_DesMode == AIWEAPMODE_FIRE1 || m_DesMode == AIWEAPMODE_FIRE2;
    const bool inHand = m_Mode == AIWEAPMODE_INHAND || m_Mode == AIWEAPMODE_INHAND2;
    if (!wantsFire || !inHand || !(m_LastDryFireTime + kDryFireInterval < now)) return;
    if (AudioPlayable* playable = GetPlayable(SOUND_EMPTY))
        AudioPlayableManager::Instance().Play(playable, kPlayNowExclusive, nullptr, 0);
    m_LastDryFireTime = now;
    ++m_DryClicks;
}

bool AIWeapon::ShouldAutoReload() {
    const AutoReloadSetting autoReload = GetAutoReloadSetting();
    // Asking has a side effect: a yes uses up the counted clicks. They are gone even if
    // WantsReload then refuses because CanReload fails, and the player has to click the full
    // number again.
    if (autoReload && autoReload() && m_DryClicks >= GetClicksBeforeReload()) {
        m_DryClicks = 0;
        return true;
    }
    return false;
}

// ---- The standard mode cycle ------------------------------------------------------------------------

void AIWeapon::StartAnim(eAIWeaponAnimSet set, double now, bool chained, bool half) {
    AIWeaponClassData& data = GetClassData();
    data.BindSets(m_FirstPersonModel.Get());
    const AIWeaponClassData::AnimList& list = data.anims[set];
    // A chained mode starts at the end of the one before it, so the part of a frame by which that
    // end was overrun is not lost. With an end at 10.00, now at 10.02 and a clip of 0.5 seconds,
    // it ends at 10.50 chained and at 10.52 unchained.
    m_ModeStartTime = chained ? m_ModeEndTime : now;
    if (list.empty()) {
        m_pAnim = nullptr;
        // Without a clip the mode has no length, so the loop in RunModeCycle can step past it in
        // the same frame.
        m_ModeEndTime = m_ModeStartTime;
        return;
    }
    // The draw is scaled by 2 to the power of 32 to a fraction below one, then to an index. With
    // three clips, a draw of 2147483648 gives 0.5, then 1.5, then index 1.
    const auto index = size_t(double(RandomR250()) * (1.0 / 4294967296.0) * double(list.size()));
    m_pAnim = list[index < list.size() ? index : list.size() - 1];
    const double length = m_pAnim ? m_pAnim->GetLength() : 0.0;
    // ApplyPose spreads the whole clip over the mode's span, so half the length plays the full
    // clip at double speed.
    m_ModeEndTime = m_ModeStartTime + (half ? 0.5 * length : length);
}

void AIWeapon::ExtendAnim(eAIWeaponAnimSet set) {
    AIWeaponClassData& data = GetClassData();
    data.BindSets(m_FirstPersonModel.Get());
    const AIWeaponClassData::AnimList& list = data.anims[set];
    // Unlike StartAnim, this keeps the start time and only moves the end. With no clip both times
    // stay as they were.
    if (list.empty()) {
        m_pAnim = nullptr;
        return;
    }
    const auto index = size_t(double(RandomR250()) * (1.0 / 4294967296.0) * double(list.size()));
    m_pAnim = list[index < list.size() ? index : list.size() - 1];
    if (m_pAnim) m_ModeEndTime += m_pAnim->GetLength();
}

void AIWeapon::ShowRender(bool shown) { GetRenderInstance()->SetVisible(shown); }

bool AIWeapon::AdvanceMode(double now) {
    // The weapon class may handle the step itself first. The result steers RunModeCycle: true lets
    // its loop and the rest of the frame go on, false ends the frame's work at once.
    if (AdvanceClassMode(now)) return true;
    switch (m_Mode) {
    case AIWEAPMODE_NOOWNER:
        m_Mode = AIWEAPMODE_PICKUP;
        StartAnim(AIWAS_PICKUP, now, false);
        ShowWeaponName(GetHUDName());
        return true;
    case AIWEAPMODE_PICKUP:
    case AIWEAPMODE_FIRE1:
    case AIWEAPMODE_FIRE2:
    case AIWEAPMODE_OFFSCREEN3:
    case AIWEAPMODE_TAKEOFFBACK:
        // No clip starts and the end time stays in the past, so the next pass enters the in-hand
        // case in the same frame and picks what follows.
        m_Mode = AIWEAPMODE_INHAND;
        return true;
    case AIWEAPMODE_INHAND: {
        // The order of these tests is the priority: leaving the owner, stowing and the second
        // stance come before a reload, and a reload before firing.
        if (m_DesMode == AIWEAPMODE_NOOWNER) {
            m_Mode = AIWEAPMODE_THROWAWAY;
            StartAnim(AIWAS_THROWAWAY, now, true);
        } else if (m_DesMode == AIWEAPMODE_STOWED) {
            m_Mode = AIWEAPMODE_PUTONBACK;
            StartAnim(AIWAS_PUTONBACK, now, true);
            HideWeaponName();
        } else if (m_DesMode == AIWEAPMODE_OBSTRUCTED_STOWED) {
            m_Mode = AIWEAPMODE_OBSTRUCTED_PUTONBACK;
            StartAnim(AIWAS_PUTONBACK, now, true);
        } else if (m_DesMode == AIWEAPMODE_OFFSCREEN2) {
            m_Mode = AIWEAPMODE_OFFSCREEN1;
            StartAnim(AIWAS_OFFSCREEN1, now, true, true);
        } else if (m_ReloadWish) {
            // The wish is cleared before the reload starts, so a later pass in this frame cannot
            // start a second one.
            m_ReloadWish = false;
            StartReload();
        } else if (!RunFireBranches(now)) {
            m_Mode = AIWEAPMODE_INHAND;
            StartAnim(AIWAS_INHAND, now, true);
            // With nothing else to do the desired mode falls back to the hand, so a lasting wish
            // has to be set again after each idle clip starts.
            m_DesMode = AIWEAPMODE_INHAND;
            m_BurstNum = 0;
            if (m_FiredSinceRest) {
                PlayWeaponSound(SOUND_TAILOFF_PRIMARY, nullptr);
                m_FiredSinceRest = false;
            }
        }
        return true;
    }
    case AIWEAPMODE_RELOAD:
        // Ammunition moves only when the reload has run its full time. A reload cut short in
        // RunModeCycle goes straight to the hand and never gets here.
        if (AIWeaponHolder* holder = GetHolder()) FinishReload(holder);
        m_Mode = AIWEAPMODE_INHAND;
        return true;
    case AIWEAPMODE_OFFSCREEN1:
        m_Mode = AIWEAPMODE_OFFSCREEN2;
        StartAnim(AIWAS_OFFSCREEN2, now, true);
        return true;
    case AIWEAPMODE_OFFSCREEN2:
        if (m_DesMode == AIWEAPMODE_OFFSCREEN2) {
            StartAnim(AIWAS_OFFSCREEN2, now, true);
        } else {
            m_Mode = AIWEAPMODE_OFFSCREEN3;
            StartAnim(AIWAS_OFFSCREEN3, now, true);
        }
        return true;
    case AIWEAPMODE_PUTONBACK:
        m_Mode = AIWEAPMODE_STOWED;
        SetActive(false);
        ShowRender(false);
        return false;
    case AIWEAPMODE_STOWED:
        m_Mode = AIWEAPMODE_TAKEOFFBACK;
        StartAnim(AIWAS_TAKEOFFBACK, now, false);
        ShowRender(true);
        ShowWeaponName(GetHUDName());
        return true;
    case AIWEAPMODE_THROWAWAY:
        HideWeaponName();
        ThrowAway();
        // False makes RunModeCycle return without touching the pose, the sprites or the sounds of
        // a weapon that was just thrown away.
        return false;
    case AIWEAPMODE_OBSTRUCTED_PUTONBACK:
        m_Mode = AIWEAPMODE_OBSTRUCTED_STOWED;
        ShowRender(false);
        return false;
    case AIWEAPMODE_OBSTRUCTED_STOWED:
        if (m_DesMode == AIWEAPMODE_OBSTRUCTED_STOWED) {
            // A short waiting period stands in for a clip. When it runs out, the desired mode is
            // looked at again, until the obstruction wish is gone.
            m_ModeStartTime = now;
            m_ModeEndTime = now + kObstructedPoll;
        } else {
            m_Mode = AIWEAPMODE_TAKEOFFBACK;
            StartAnim(AIWAS_TAKEOFFBACK, now, false);
            ShowRender(true);
        }
        return true;
    default:
        // The second-stance modes belong to the weapons that have one; the others leave them at
        // once for the hand.
        m_Mode = AIWEAPMODE_INHAND;
        return true;
    }
}

bool AIWeapon::WantsReload() {
    // ShouldAutoReload stands last because it clears the clicks; the earlier reasons skip it.
    if (!(m_DesMode == AIWEAPMODE_RELOAD || HasPendingReload() || ShouldAutoReload())) return false;
    AIWeaponHolder* holder = GetHolder();
    return m_Mode != AIWEAPMODE_RELOAD && holder && CanReload(holder);
}

bool AIWeapon::CanReload(AIWeaponHolder* holder) const {
    return GetAmmo(0) < GetMagazineMax() && holder->GetAmmo(GetAmmoType(0)) != 0;
}

void AIWeapon::FinishReload(AIWeaponHolder* holder) {
    const int32_t lacking = GetMagazineMax() - GetAmmo(0);
    // Only what the holder really hands over is added. With 120 of 150 loaded, 30 are asked for,
    // and a holder with 12 left gives 12.
    if (lacking > 0) AddToMagazine(holder->TakeAmmo(GetAmmoType(0), lacking));
}

void AIWeapon::RunModeCycle() {
    AIWeaponHolder* holder = GetHolder();
    if (!holder) return;
    const double now = GameTime::GetSessionGameTime();
    if (holder->IsRemotePlayer()) {
        RunRemoteSimulation(now);
        return;
    }
    // The wishes of this frame; the loop reads the fire wishes again on each pass.
    m_ReloadWish = WantsReload();
    const bool fireWish = WantsFire1() || WantsFire2();
    switch (m_Mode) {
    case AIWEAPMODE_INHAND:
    case AIWEAPMODE_INHAND2:
        if (fireWish || m_ReloadWish || m_DesMode == AIWEAPMODE_OFFSCREEN2 || m_DesMode == AIWEAPMODE_STOWED ||
            m_DesMode == AIWEAPMODE_OBSTRUCTED_STOWED || m_DesMode == AIWEAPMODE_NOOWNER)
            m_ModeEndTime = now;
        break;
    case AIWEAPMODE_OFFSCREEN2:
        if (m_DesMode != AIWEAPMODE_OFFSCREEN2) m_ModeEndTime = now;
        break;
    case AIWEAPMODE_TAKEOFFBACK:
        if (m_DesMode == AIWEAPMODE_STOWED || m_DesMode == AIWEAPMODE_OBSTRUCTED_STOWED) {
            // The put-away that follows starts as far back as the take-off had gone, squared.
            const double d = m_ModeEndTime - m_ModeStartTime;
            // c is the share of the take-off still to run. A quarter into a one-second take-off c
            // is 0.75, so the end is set 0.5625 seconds before now. The loop passes through the
            // hand, and the chained put-away starts from that earlier time, already more than half
            // done.
            const double c = d > 0.0 ? (m_ModeEndTime - now) / d : 0.0;
            m_ModeEndTime = now - c * c * d;
        }
        break;
    case AIWEAPMODE_PICKUP:
    case AIWEAPMODE_RELOAD:
        if (m_DesMode == AIWEAPMODE_STOWED || m_DesMode == AIWEAPMODE_OBSTRUCTED_STOWED ||
            m_DesMode == AIWEAPMODE_OFFSCREEN2) {
            // Ending the mode now and naming the hand directly skips FinishReload, so the
            // interrupted reload gives no ammunition. The loop then acts on the new wish in this
            // same frame.
            m_ModeEndTime = now;
            if (m_Mode == AIWEAPMODE_RELOAD)
                if (AudioPlayable* reload = GetPlayable(SOUND_RELOAD); reload && reload->IsPlaying())
                    AudioPlayableManager::Instance().Stop(reload);
            m_Mode = AIWEAPMODE_INHAND;
        }
        break;
    default:
        break;
    }
    BeforeTransitions(now);
    // The limit keeps modes without length, such as those with empty clip lists, from holding the
    // frame in an endless loop.
    for (int pass = 0; pass < kMaxTransitionsPerFrame && !(now < m_ModeEndTime); ++pass) {
        if (!AdvanceMode(now)) return;
    }
    AfterTransitions(now);
    if (IsActive() && m_PlayerHeld) ApplyPose(now);
    if (holder->IsLocalPlayerInMultiplayer()) {
        if (HasPrimaryAutoFire()) SetPrimaryFiring(m_Mode == AIWEAPMODE_FIRE1, true);
        if (HasSecondaryAutoFire()) SetSecondaryFiring(m_Mode == AIWEAPMODE_FIRE2, true);
    }
    if (m_PlayerHeld) {
        if (ScreenSprite* counter = m_Sprites[0]) counter->currentFrame = GetAmmo(0) == 0 ? 1 : 0;
        UpdateAmmoWarning();
    }
    UpdateDryFire(now);
}

void AIWeapon::ApplyPose(double now) {
    if (!m_pAnim) return;
    const double span = m_ModeEndTime - m_ModeStartTime;
    // A mode without length would divide by zero, so it shows the clip's first moment.
    const double fraction = span > 0.0 ? (now - m_ModeStartTime) / span : 0.0;
    m_Pose.ClearEntries();
    m_Pose.AddEntry(m_pAnim, float(fraction * m_pAnim->GetLength()), 1.0f);
    RenModelInstance* instance = GetRenderInstance();
    // The instance is given the address of m_Pose, which is a member so that it outlives this
    // call.
    instance->SetAnimator(&m_Pose);
}
