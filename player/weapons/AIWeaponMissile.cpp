/*
 * Runs the launcher's shots, its aiming stance and the link to the missile it guides. The base
 * weapon's mode cycle calls in at two places: RunFireBranches starts a shot or the raising of the
 * launcher, and AdvanceClassMode carries the stance on once it is entered. Both set the mode
 * before LaunchMissile, which reads it to decide whether the missile is guided. A guided missile
 * and its weapon point at each other, so letting go has to clear both sides. The tuning and the
 * class data are shared by all launchers, and the first one made loads the tuning.
 */
#include "player/weapons/AIWeaponMissile.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/effects/ResourceObjectSFXMissile.h"
#include "platform/math/Math.h"
#include "player/weapons/AIMissileMissile.h"
#include "render/screen/ScreenSprite.h"
#include "ui/hud/HUDManager.h"

PQ_REGISTER_BUILDER(AIWeaponMissile, 1);

namespace {

const char* const kAmmoMissile = "m_AmmoMissile";
const char* const kDesReload = "m_bDesReload";
const char* const kMissile = "m_pMissile";
constexpr uint32_t kMissilePlayNow = 9;
constexpr uint32_t kMissilePlayNowLooped = 0x109;
// In the weapon's frame: where the sounds sit, where the tube runs, where a missile leaves.
const Vec3 kSoundPoint{0.125f, -0.0875f, 0.85f};
const Vec3 kTubeFrom{0.25f, 0.1f, 0.0f};
const Vec3 kTubeTo{0.25f, 0.1f, 0.8f};
const Vec3 kMouth{0.25f, 0.0f, 0.5f};

// Made at first use and never deleted, so a launcher destroyed late in the program's exit can
// still count itself out.
AIWeaponClassData& MissileData() {
    static AIWeaponClassData* data = new AIWeaponClassData(
        "USEMISSILELAUNCHER", "PICKUPMISSILELAUNCHER",
        {AIWAS_PICKUP, AIWAS_INHAND, AIWAS_FIRE1, AIWAS_FIRE2, AIWAS_MODE12, AIWAS_INHAND2, AIWAS_MODE21, AIWAS_RELOAD,
         AIWAS_OFFSCREEN1, AIWAS_OFFSCREEN2, AIWAS_OFFSCREEN3, AIWAS_PUTONBACK, AIWAS_TAKEOFFBACK, AIWAS_THROWAWAY});
    return *data;
}

// One record for every launcher. Until the first is built or SetTuning is called, it holds the
// defaults of the struct: 2 missiles and a zoom of 1.5.
MissileLauncherTuning& WeaponMissileTuning() {
    static MissileLauncherTuning tuning;
    return tuning;
}

using aigeometry::Row;

}  // namespace

MissileLauncherTuning MissileLauncherTuning::Read() {
    TuningDataManager* m = TuningDataManager::Instance();
    MissileLauncherTuning t;
    const float most = m->GetValue(1292);
    // A value that is not finite or not above 0 gives an empty magazine, and 2.9 gives 2. The cap
    // keeps the cast to int32_t in range.
    t.maxMissiles = std::isfinite(most) && most > 0.0f ? int32_t(std::min(most, 1.0e6f)) : 0;
    const float zoom = m->GetValue(1293);
    // A sight that shrinks the view, or a factor of no number, magnifies nothing.
    t.zoomFactor = std::isfinite(zoom) && zoom >= 1.0f ? std::min(zoom, 1000.0f) : 1.0f;
    return t;
}

const MissileLauncherTuning& AIWeaponMissile::GetTuning() { return WeaponMissileTuning(); }
// Takes effect at once for the zoom and the magazine's maximum, but missiles already loaded stay
// as they are. Building a launcher when none exists reads the tuning again and replaces what was
// set here.
void AIWeaponMissile::SetTuning(const MissileLauncherTuning& tuning) { WeaponMissileTuning() = tuning; }
AIWeaponClassData& AIWeaponMissile::SharedClassData() { return MissileData(); }
AIWeaponClassData& AIWeaponMissile::GetClassData() const { return MissileData(); }

// ---- Construction -------------------------------------------------------------------------------

AIWeaponMissile::AIWeaponMissile() {
    SetFirstPersonModel(kFirstPersonModel);
    SetThirdPersonModel(kThirdPersonModel);
    if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    GetRenderInstance()->SetVisible(true);
    // Tested before AddInstance, while the count still leaves this launcher out. The tuning must
    // be read by now because OnLevelStart fills the magazine from it.
    if (MissileData().instances == 0) {
        WeaponMissileTuning() = MissileLauncherTuning::Read();
        AIMissileMissile::AddClassUser();
    }
    MissileData().AddInstance(GetFirstPersonModel());
    // Without the effects resource the launcher still works but gets none of these sounds; the
    // switch sounds and the guidance tone are checked before they are played.
    if (ResourceObjectSFXMissile* effects = ResourceObjectSFXMissile::GetInstance()) {
        SetSound(SOUND_SHOT_PRIMARY, effects->GetSoundShot());
        SetSound(SOUND_SHOT_SECONDARY, effects->GetSoundShot());
        SetSound(SOUND_EMPTY, effects->GetSoundEmpty());
        SetSound(SOUND_RELOAD, effects->GetSoundReload());
        RefreshSounds();
        m_ModeSwitch1.Make(effects->GetModeSwitch1());
        m_ModeSwitch2.Make(effects->GetModeSwitch2());
        m_GuidanceTone.Make(effects->GetGuidanceTone());
    }
    // Comes last because it needs the tuning read above.
    OnLevelStart();
}

AIWeaponMissile::~AIWeaponMissile() {
    // A missile in flight flies on unguided.
    if (AIMissileMissile* missile = m_Missile.Get()) missile->SetWeapon(nullptr);
    m_ModeSwitch1.Release();
    m_ModeSwitch2.Release();
    m_GuidanceTone.Release();
    // The reverse of the constructor: this launcher is taken off the count first, so the last one
    // to go finds 0 and gives up the hold on the missile class.
    MissileData().RemoveInstance();
    if (MissileData().instances == 0) AIMissileMissile::RemoveClassUser();
}

void AIWeaponMissile::OnLevelStart() {
    m_Missiles = WeaponMissileTuning().maxMissiles;
    m_ReloadPending = false;
    m_Missile.Reset(nullptr);
}

// ---- Class operations -----------------------------------------------------------------------------

void AIWeaponMissile::TransferAmmoTo(AIWeaponHolder* holder) {
    if (holder) GiveAmmoTo(holder, AIAT_MISSILE, m_Missiles);
}

void AIWeaponMissile::CreateHUDSprites() {
    CreatePanelHUDSprites({196, 704, 368, 192, 64});
}

void AIWeaponMissile::GetViewZoom(ViewZoomRecord& out, bool unzoomed) const {
    const float z = WeaponMissileTuning().zoomFactor;
    // The stance decides how much of the tuned zoom applies; an unzoomed view always gets a factor
    // of 1.
    const float factor = unzoomed ? 1.0f : GetSecondStanceZoom(z);
    out.factor = factor;
    for (int i = 0; i < 4; ++i) out.values[i] = 1.0f;
    out.active = 1;
}

void AIWeaponMissile::UpdateHUD() {
    AIWeapon::UpdateHUD();
    if (IsPlayerHeld()) HUDManager::Instance().ShowWeaponName(GetHUDName().c_str());
}

bool AIWeaponMissile::IsObstructed() { return IsPathBlocked(kTubeFrom, kTubeTo); }

void AIWeaponMissile::StartReload() {
    AIWeapon::StartReload();
    ExtendAnim(AIWAS_RELOAD);
    // The reload owed from leaving the stance is now being done. Left set, it would still be
    // reported by HasPendingReload.
    m_ReloadPending = false;
}

void AIWeaponMissile::UpdateDryFire(double now) {
    if (m_Missile.Get()) return;
    AIWeapon::UpdateDryFire(now);
}

// ---- Inherited ----------------------------------------------------------------------------------------

void AIWeaponMissile::UpdateBounds() {
    AIWeapon::UpdateBounds();
    PlaceSoundsAt(kSoundPoint);
    Vec3 at;
    TransformPoint(kSoundPoint, GetMatrix(), at);
    // The switch sounds and the tone are the launcher's own members beside the weapon's sound
    // slots, so they are moved here by hand to the same point.
    for (ProjectileSound* sound : {&m_ModeSwitch1, &m_ModeSwitch2, &m_GuidanceTone}) sound->MoveTo(at);
}

// The magazine and the owed reload are declared with their present values, the missile with no
// target yet. WriteVariables refreshes all three when a save is made, through the pointer kept
// here.
void AIWeaponMissile::DeclareVariables() {
    AIWeapon::DeclareVariables();
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableTemplate<int32_t>(kAmmoMissile, m_Missiles));
    group->Add(new PQVariableBool(kDesReload, m_ReloadPending));
    group->Add(new PQVariableAbstractRef(kMissile));
    GetVariableSet()->Add(group);
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void AIWeaponMissile::ReadVariables() {
    AIWeapon::ReadVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    PQVariableSet* group = FindMember<PQVariableSet>(FindVariableSet(), kQuickSaveGroup);
    // A save without this group leaves the launcher as it was.
    if (!group) return;
    // The count is held to the present tuning: a saved 5 with a maximum of 2 loads as 2, and a
    // negative one as 0.
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kAmmoMissile))
        m_Missiles = std::clamp(v->Get(), 0, WeaponMissileTuning().maxMissiles);
    if (auto* v = FindMember<PQVariableBool>(group, kDesReload)) m_ReloadPending = v->Get();
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kMissile)) m_Missile.Reset(v->GetTargetAs<AIMissileMissile>());
}

void AIWeaponMissile::WriteVariables() {
    AIWeapon::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    // The group stays locked between saves, so it is opened only for these assignments and must be
    // locked again before leaving.
    m_QuickSave->SetLocked(0);
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(m_QuickSave, kAmmoMissile)) v->SetValue(m_Missiles);
    if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kDesReload)) v->SetValue(m_ReloadPending);
    if (auto* v = FindMember<PQVariableAbstractRef>(m_QuickSave, kMissile)) v->SetKeepDeletedName(m_Missile.Get(), true);
    m_QuickSave->SetLocked(kVariableValueLocked);
}

// ---- The stance and the shots ---------------------------------------------------------------------------

bool AIWeaponMissile::WantsFire1() const {
    // Only a guided missile blocks the next shot, since m_Missile is not set for one fired from
    // the hip. The live pointer frees the launcher again once that missile is gone.
    return GetDesiredMode() == AIWEAPMODE_FIRE1 && m_Missiles >= 1 && !m_Missile.Get();
}

void AIWeaponMissile::PlaySwitch(ProjectileSound& sound) {
    if (sound.Get())
        AudioPlayableManager::Instance().Play(sound.Get(), GetSoundFlags() | kMissilePlayNow, nullptr, GetSoundPriority());
}

void AIWeaponMissile::LetMissileGo() {
    // The missile is told first, while the pointer still leads to it; after the reset it could no
    // longer be reached and would keep its link to this weapon.
    if (AIMissileMissile* missile = m_Missile.Get()) missile->SetWeapon(nullptr);
    m_Missile.Reset(nullptr);
    m_GuidanceTone.Stop();
}

// True means that a branch was taken and the mode has changed. Asking for the second fire in hand
// launches nothing: it only starts the raising into the stance, and the shot comes later through
// AdvanceClassMode.
bool AIWeaponMissile::RunFireBranches(double now) {
    if (GetDesiredMode() == AIWEAPMODE_FIRE2) {
        SetModeDirect(AIWEAPMODE_MODE12);
        StartAnim(AIWAS_MODE12, now, true);
        PlaySwitch(m_ModeSwitch2);
        return true;
    }
    if (!WantsFire1()) return false;
    // Must come before LaunchMissile, which would guide the missile if the mode still read FIRE2.
    SetModeDirect(AIWEAPMODE_FIRE1);
    StartAnim(AIWAS_FIRE1, now, true);
    LaunchMissile();
    return true;
}

// Answers false only when the launcher is not in the stance; every other step counts as handled,
// even when nothing more is done for it.
bool AIWeaponMissile::AdvanceClassMode(double now) {
    switch (StepSecondStance(now)) {
    case SecondStanceStep::kNotInIt:
        return false;
    case SecondStanceStep::kLeaving:
        // A missile still flying is no longer guided.
        m_ReloadPending = IsReloadWished();
        LetMissileGo();
        PlaySwitch(m_ModeSwitch1);
        break;
    case SecondStanceStep::kFire:
        // This mode is what makes LaunchMissile link the missile to the launcher and start the
        // tone.
        SetModeDirect(AIWEAPMODE_FIRE2);
        StartAnim(AIWAS_FIRE2, now, true);
        LaunchMissile();
        break;
    case SecondStanceStep::kMoved:
    case SecondStanceStep::kHeld:
        break;
    }
    return true;
}

// The launcher holds the new missile only through a live pointer and never deletes it. A missile
// from the hip is not kept at all, so it flies on with no tie to the weapon.
void AIWeaponMissile::LaunchMissile() {
    Vec3 at;
    TransformPoint(kMouth, GetMatrix(), at);
    const Vec3 direction = Row(GetMatrix(), 2);
    auto* missile = new AIMissileMissile;
    missile->Launch(at, direction, GetOwner());
    if (GetMode() == AIWEAPMODE_FIRE2) {
        missile->SetWeapon(this);
        // From here WantsFire1 refuses and the dry clicks are held back, until the missile goes or
        // the stance is left.
        m_Missile.Reset(missile);
        if (m_GuidanceTone.Get())
            AudioPlayableManager::Instance().Play(m_GuidanceTone.Get(), GetSoundFlags() | kMissilePlayNowLooped, nullptr,
                                                  GetSoundPriority());
    }
    // Held at 0 because the count is not tested here: 2 becomes 1, and 0 stays 0.
    m_Missiles = std::max(0, m_Missiles - 1);
    // Both kinds of shot play the primary slot; the constructor gives the secondary one the same
    // sound.
    PlayWeaponSound(SOUND_SHOT_PRIMARY, nullptr);
}

void AIWeaponMissile::OnMissileGone(AIMissileMissile* missile) {
    // A missile other than the current one changes nothing, so a late call from an earlier missile
    // cannot cut off the one now guided. A null argument skips the test and clears whatever is
    // held.
    if (missile && m_Missile.GetRaw() != missile) return;
    m_Missile.Reset(nullptr);
    m_GuidanceTone.Stop();
}
