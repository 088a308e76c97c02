/*
 * Runs a rifle with a sight, where the secondary trigger raises the sight instead of firing.
 * RunFireBranches handles the unzoomed stance and starts the move to the second one; from then on
 * AdvanceClassMode turns each result of StepSecondStance into a burst, a sound or a rest. Both
 * stances spend the same m_Ammo but have their own entry in the tuning's fire array, 0 unzoomed
 * and 1 zoomed. A reload wished for while zoomed is remembered across the lowering of the sight
 * and kept in quick saves.
 */
#include "player/weapons/AIWeaponMoritiaMk2Zoom.h"

#include <algorithm>
#include <cmath>

#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk2Zoom.h"
#include "ui/hud/HUDManager.h"

PQ_REGISTER_BUILDER(AIWeaponMoritiaMk2Zoom, 1);

namespace {

constexpr int kMoritiaMk2ZoomFirstValue = 1167;
// Both end ids count, so this is 25 values. A value's index is its id less 1167: the zoom factor,
// id 1183, sits at index 16.
constexpr int kMoritiaMk2ZoomValueCount = 1191 - 1167 + 1;
const char* const kMoritiaMk2ZoomAmmoBullet = "AmmoBullet";
const char* const kMoritiaMk2ZoomDesReload = "m_bDesReload";
constexpr uint32_t kMoritiaMk2ZoomPlayNowExclusive = 9;
// Where the sounds sit and the barrel runs, in the weapon's frame.
const Vec3 kMoritiaMk2ZoomSoundPoint{0.125f, -0.0875f, 0.85f};
const Vec3 kMoritiaMk2ZoomBarrelFrom{0.125f, -0.1f, 0.0f};
const Vec3 kMoritiaMk2ZoomBarrelTo{0.125f, -0.1f, 1.1f};
// The muzzle of the first-person model for each fire mode, and of the world model.
const Vec3 kMoritiaMk2ZoomMuzzlePlayer[2] = {{0.13f, -0.1f, 0.8f}, {0.125f, -0.1f, 0.8f}};
const Vec3 kMoritiaMk2ZoomMuzzleWorld{0.0f, 0.1f, 0.75f};
// Returned as minimum and maximum range for a fire mode other than 0 and 1, so no target nearer
// than a million units passes the minimum.
constexpr float kMoritiaMk2ZoomNever = 1000000.0f;

// Created once and never deleted, so it stays valid for the last weapon's destructor. Besides the
// usual sets it lists the second stance's: MODE12 raises the sight, INHAND2 holds it and MODE21
// belongs to the way back.
AIWeaponClassData& ZoomData() {
    static AIWeaponClassData* data = new AIWeaponClassData(
        "USEMORITIAMK2ZOOM", "PICKUPMORITIAMK2ZOOM",
        {AIWAS_PICKUP, AIWAS_INHAND, AIWAS_FIRE1, AIWAS_FIRE2, AIWAS_MODE12, AIWAS_INHAND2, AIWAS_MODE21, AIWAS_RELOAD,
         AIWAS_OFFSCREEN1, AIWAS_OFFSCREEN2, AIWAS_OFFSCREEN3, AIWAS_PUTONBACK, AIWAS_TAKEOFFBACK, AIWAS_THROWAWAY});
    return *data;
}

// One record for the whole class, handed out by reference; it has its default values until the
// constructor or SetTuning writes it.
Mk2ZoomTuning& MoritiaMk2ZoomTuning() {
    static Mk2ZoomTuning tuning;
    return tuning;
}

}  // namespace

// ---- Tuning -----------------------------------------------------------------------------------

Mk2ZoomTuning Mk2ZoomTuning::FromValues(const float* v) {
    auto at = [v](int id) { return v[id - kMoritiaMk2ZoomFirstValue]; };
    Mk2ZoomTuning t;
    const float maximum = at(1167);
    // Anything not finite or not above zero gives a maximum of 0, which ReadVariables needs as a
    // valid upper bound for its clamp. The cap keeps the cast within int32_t.
    t.maxNumber = std::isfinite(maximum) && maximum > 0.0f ? int32_t(std::min(maximum, 1.0e9f)) : 0;
    // Unzoomed: ids 1169 to 1175, shake 1184 to 1187; zoomed: 1176 to 1182, shake 1188 to 1191.
    t.fire[0] = MakeBulletFireTuning(&v[1169 - kMoritiaMk2ZoomFirstValue], &v[1184 - kMoritiaMk2ZoomFirstValue]);
    // Each stance takes seven consecutive fire values and four consecutive shake values. Here they
    // start at indices 9 and 21; the unzoomed ones start at 2 and 17.
    t.fire[1] = MakeBulletFireTuning(&v[1176 - kMoritiaMk2ZoomFirstValue], &v[1188 - kMoritiaMk2ZoomFirstValue]);
    // A sight that shrinks the view, or a factor of no number, magnifies nothing.
    const float zoom = at(1183);
    // The finite test comes first, so infinity gives 1 and not the cap. A factor of 0.5 gives 1, 4
    // stays 4 and 5000 gives 1000.
    t.zoomFactor = std::isfinite(zoom) && zoom >= 1.0f ? std::min(zoom, 1000.0f) : 1.0f;
    return t;
}

Mk2ZoomTuning Mk2ZoomTuning::Read() {
    float values[kMoritiaMk2ZoomValueCount];
    AIWeapon::ReadTuningValues(kMoritiaMk2ZoomFirstValue, kMoritiaMk2ZoomValueCount, values);
    return FromValues(values);
}

const Mk2ZoomTuning& AIWeaponMoritiaMk2Zoom::GetTuning() { return MoritiaMk2ZoomTuning(); }
// Existing weapons use the new values from their next lookup, but their m_Ammo is not touched,
// even if it is now above the new maximum.
void AIWeaponMoritiaMk2Zoom::SetTuning(const Mk2ZoomTuning& tuning) { MoritiaMk2ZoomTuning() = tuning; }

// ---- Construction -------------------------------------------------------------------------------

AIWeaponMoritiaMk2Zoom::AIWeaponMoritiaMk2Zoom() {
    SetFirstPersonModel(kFirstPersonModel);
    SetThirdPersonModel(kThirdPersonModel);
    // Only a weapon made while none is counted reads the table, so the test stands before
    // AddInstance. The magazine below is filled from the result.
    if (ZoomData().instances == 0) MoritiaMk2ZoomTuning() = Mk2ZoomTuning::Read();
    ZoomData().AddInstance(GetFirstPersonModel());
    m_Ammo = MoritiaMk2ZoomTuning().maxNumber;
    if (ResourceObjectSFXMoritiaMk2Zoom* effects = ResourceObjectSFXMoritiaMk2Zoom::GetInstance()) {
        SetSound(SOUND_SHOT_PRIMARY, effects->GetSoundShotPrimary());
        SetSound(SOUND_TAILOFF_PRIMARY, effects->GetSoundTailoffPrimary());
        SetSound(SOUND_SHOT_SECONDARY, effects->GetSoundShotSecondary());
        SetSound(SOUND_TAILOFF_SECONDARY, effects->GetSoundTailoffSecondary());
        SetSound(SOUND_EMPTY, effects->GetSoundEmpty());
        SetSound(SOUND_RELOAD, effects->GetSoundReload());
        m_ZoomInSound.Set(effects->GetSoundZoomIn());
        m_ZoomOutSound.Set(effects->GetSoundZoomOut());
    }
    RefreshSounds();
    // Must follow the two Set calls above, because it makes the playables from those resources.
    // Without an effects object the resources stay unset here.
    CreateZoomSounds();
    if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    SetRender(true);
}

AIWeaponMoritiaMk2Zoom::~AIWeaponMoritiaMk2Zoom() {
    ZoomData().RemoveInstance();
    ReleaseZoomSounds();
}

AIWeaponClassData& AIWeaponMoritiaMk2Zoom::GetClassData() const { return ZoomData(); }
AIWeaponClassData& AIWeaponMoritiaMk2Zoom::ClassData() { return ZoomData(); }

// Each playable goes back to the resource that made it, which is remembered beside it and so does
// not depend on what m_ZoomInSound or m_ZoomOutSound holds by now. Clearing all four pointers
// makes a second call harmless. The constructor reaches this through CreateZoomSounds, so they
// must start out null.
void AIWeaponMoritiaMk2Zoom::ReleaseZoomSounds() {
    if (m_ZoomIn && m_ZoomInMaker) m_ZoomInMaker->DestroyPlayable(m_ZoomIn);
    if (m_ZoomOut && m_ZoomOutMaker) m_ZoomOutMaker->DestroyPlayable(m_ZoomOut);
    m_ZoomIn = m_ZoomOut = nullptr;
    m_ZoomInMaker = m_ZoomOutMaker = nullptr;
}

void AIWeaponMoritiaMk2Zoom::CreateZoomSounds() {
    ReleaseZoomSounds();
    if (ResourceSound* in = m_ZoomInSound.Get()) {
        m_ZoomIn = in->CreatePlayable();
        // The maker is recorded only when a playable came back, so the two pointers are either
        // both set or both null.
        if (m_ZoomIn) m_ZoomInMaker = in;
    }
    if (ResourceSound* out = m_ZoomOutSound.Get()) {
        m_ZoomOut = out->CreatePlayable();
        if (m_ZoomOut) m_ZoomOutMaker = out;
    }
}

void AIWeaponMoritiaMk2Zoom::PlayZoomSound(AudioPlayable* playable) {
    // Without the sight's sounds the stages run silently.
    if (!playable) return;
    AudioPlayableManager::Instance().Play(playable, kMoritiaMk2ZoomPlayNowExclusive | GetSoundFlags(), this, GetSoundPriority());
}

// ---- Class operations -----------------------------------------------------------------------------

void AIWeaponMoritiaMk2Zoom::CreateHUDSprites() { CreateRifleHUDSprites(768, 32); }

// Fills the whole record in either case. The unzoomed request only forces the factor to 1; the
// lens values are still copied and the record is still marked active.
void AIWeaponMoritiaMk2Zoom::GetViewZoom(ViewZoomRecord& out, bool unzoomed) const {
    const float z = MoritiaMk2ZoomTuning().zoomFactor;
    const float factor = unzoomed ? 1.0f : GetSecondStanceZoom(z);
    out.factor = factor;
    for (int i = 0; i < 4; ++i) out.values[i] = kLensValues[i];
    out.active = 1;
}

bool AIWeaponMoritiaMk2Zoom::IsLowAmmo() const { return IsAmmoBelowTuning(kLowAmmoValue); }

float AIWeaponMoritiaMk2Zoom::GetMinRange(int fireMode) const {
    return fireMode == 0 || fireMode == 1 ? 1.0f : kMoritiaMk2ZoomNever;
}

float AIWeaponMoritiaMk2Zoom::GetMaxRange(int fireMode) const {
    // The mode is tested before it is used as an index, since the array has only the entries 0 and
    // 1.
    return fireMode == 0 || fireMode == 1 ? MoritiaMk2ZoomTuning().fire[fireMode].range : kMoritiaMk2ZoomNever;
}

// Any mode other than 1 gets the unzoomed interval, so the index is valid for every argument.
float AIWeaponMoritiaMk2Zoom::GetFireInterval(int fireMode) const {
    return float(MoritiaMk2ZoomTuning().fire[fireMode == 1 ? 1 : 0].interval);
}

void AIWeaponMoritiaMk2Zoom::SetRandomAmmo() { m_Ammo = DrawTuningAmmo(kMinBulletsValue, kMaxBulletsValue); }

void AIWeaponMoritiaMk2Zoom::UpdateHUD() {
    AIWeapon::UpdateHUD();
    if (IsPlayerHeld()) HUDManager::Instance().ShowWeaponName(GetHUDName().c_str());
}

void AIWeaponMoritiaMk2Zoom::RemoteFirePrimary() {
    if (!IsPrimaryFiring()) Shoot(0, 0.0f);
}

// A zoomed shot arrives as an ordinary shot of fire mode 1. It is skipped while the secondary
// firing flag is up, because RunRemoteSimulation then supplies the shots.
void AIWeaponMoritiaMk2Zoom::RemoteFireSecondary() {
    if (!IsSecondaryFiring()) Shoot(1, 0.0f);
}

void AIWeaponMoritiaMk2Zoom::RefillAmmo() {
    m_Ammo = MoritiaMk2ZoomTuning().maxNumber;
    ClearDryClicks();
}

bool AIWeaponMoritiaMk2Zoom::IsObstructed() { return IsPathBlocked(kMoritiaMk2ZoomBarrelFrom, kMoritiaMk2ZoomBarrelTo); }

void AIWeaponMoritiaMk2Zoom::StartReload() {
    AIWeapon::StartReload();
    // The reload remembered by AdvanceClassMode has now begun, so the wish is dropped and cannot
    // ask for a second one.
    m_ReloadAfterZoomOut = false;
    ExtendAnim(AIWAS_RELOAD);
}

// ---- Inherited ----------------------------------------------------------------------------------------

void AIWeaponMoritiaMk2Zoom::UpdateBounds() {
    AIWeapon::UpdateBounds();
    PlaceSoundsAt(kMoritiaMk2ZoomSoundPoint);
    Vec3 at;
    // The sight's two playables are kept outside the weapon's own sound slots, so they are placed
    // here in world space. The cast gives null for a missing sound and for one without a position,
    // and both are skipped.
    TransformPoint(kMoritiaMk2ZoomSoundPoint, GetMatrix(), at);
    for (AudioPlayable* playable : {m_ZoomIn, m_ZoomOut})
        if (auto* placed = dynamic_cast<AudioPlayable3DExtended*>(playable)) placed->SetPosition(at);
}

void AIWeaponMoritiaMk2Zoom::BuildCollidables() {
    BuildBulletWeaponCollidables(kMuzzleFlashResource, kTracerResource);
}

void AIWeaponMoritiaMk2Zoom::DeclareVariables() {
    AIWeapon::DeclareVariables();
    GetVariableSet()->Add(new PQVariableTemplate<int32_t>(kMoritiaMk2ZoomAmmoBullet, m_Ammo));
    m_QuickSave = DeclareBurstQuickSave(kQuickSaveGroup);
    // The group may be null, and then the reload wish is simply not saved. The lock is lifted only
    // for the addition and put back at once.
    if (m_QuickSave) {
        bool no = false;
        m_QuickSave->SetLocked(0);
        m_QuickSave->Add(new PQVariableBool(kMoritiaMk2ZoomDesReload, no));
        m_QuickSave->SetLocked(kVariableValueLocked);
    }
    WriteVariables();
}

void AIWeaponMoritiaMk2Zoom::ReadVariables() {
    AIWeapon::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* ammo = set->FindAs<PQVariableTemplate<int32_t>>(kMoritiaMk2ZoomAmmoBullet))
        m_Ammo = std::clamp(ammo->Get(), 0, MoritiaMk2ZoomTuning().maxNumber);
    ReadBurstQuickSave(set, kQuickSaveGroup);
    // The wish is restored only while a quick save is being read; in other phases the flag keeps
    // its present value. The ammo above is read in every phase.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    if (auto* group = set->FindAs<PQVariableSet>(kQuickSaveGroup))
        if (auto* reload = group->FindAs<PQVariableBool>(kMoritiaMk2ZoomDesReload)) m_ReloadAfterZoomOut = reload->Get();
}

void AIWeaponMoritiaMk2Zoom::WriteVariables() {
    AIWeapon::WriteVariables();
    if (auto* ammo = GetVariableSet()->FindAs<PQVariableTemplate<int32_t>>(kMoritiaMk2ZoomAmmoBullet)) ammo->SetValue(m_Ammo);
    WriteBurstQuickSave();
    // DeclareVariables also ends up here, usually outside this phase, and the wish then keeps the
    // false it was declared with. When it is written, the group is unlocked for the one assignment
    // and locked again.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    m_QuickSave->SetLocked(0);
    if (auto* reload = m_QuickSave->FindAs<PQVariableBool>(kMoritiaMk2ZoomDesReload)) reload->SetValue(m_ReloadAfterZoomOut);
    m_QuickSave->SetLocked(kVariableValueLocked);
}

// ---- The sight's stages and the shots -----------------------------------------------------------

bool AIWeaponMoritiaMk2Zoom::WantsFire1() const {
    return GetDesiredMode() == AIWEAPMODE_FIRE1 && m_Ammo >= 1;
}

// The sight is tried before the shot, and a true result means that this frame's action has been
// chosen. No zoomed shot starts here; those come from AdvanceClassMode once the stance is reached.
bool AIWeaponMoritiaMk2Zoom::RunFireBranches(double now) {
    if (GetDesiredMode() == AIWEAPMODE_FIRE2) {
        // The sight goes up, with or without a bullet in the magazine.
        SetModeDirect(AIWEAPMODE_MODE12);
        StartAnim(AIWAS_MODE12, now, true);
        PlayZoomSound(m_ZoomIn);
        return true;
    }
    if (!WantsFire1()) return false;
    RunBurst(MoritiaMk2ZoomTuning().fire[0], 0, now, this);
    return true;
}

// Returns false only outside the second stance, which leaves the frame to the other modes. Every
// other step returns true, even kMoved, where nothing more is to be done.
bool AIWeaponMoritiaMk2Zoom::AdvanceClassMode(double now) {
    switch (StepSecondStance(now)) {
    case SecondStanceStep::kNotInIt:
        return false;
    case SecondStanceStep::kLeaving:
        // The wish is taken at the moment of leaving, as the reload can start only after the sight
        // is down; StartReload clears it.
        m_ReloadAfterZoomOut = IsReloadWished();
        PlayZoomSound(m_ZoomOut);
        break;
    case SecondStanceStep::kFire:
        // Zoomed fire uses tuning entry 1 and names its own firing and resting animations, so the
        // weapon returns to the raised hold and not to the unzoomed one.
        RunBurst(MoritiaMk2ZoomTuning().fire[1], 1, now, this, AIWAS_FIRE2, AIWAS_INHAND2);
        break;
    case SecondStanceStep::kHeld:
        // A zoomed burst ends with the stance held: its tail-off is heard once.
        SetBurstNum(0);
        // Clearing the flag keeps later held frames silent until another shot sets it.
        if (GetFiredSinceRest()) {
            PlayWeaponSound(SOUND_TAILOFF_SECONDARY, nullptr);
            SetFiredSinceRest(false);
        }
        break;
    case SecondStanceStep::kMoved:
        break;
    }
    return true;
}

void AIWeaponMoritiaMk2Zoom::RunRemoteSimulation(double now) {
    // Primary fire wins if both flags are up. The value -1 means no fire and must be sorted out
    // before f indexes the tuning.
    const int f = IsPrimaryFiring() ? 0 : IsSecondaryFiring() ? 1 : -1;
    if (f < 0)
        SetModeTimes(now, GetModeEndTime());
    else
        CatchUpRemoteShots(now, f, MoritiaMk2ZoomTuning().fire[f].interval);
}

void AIWeaponMoritiaMk2Zoom::Shoot(int fireMode, float damageScale) {
    // Every mode but 1 fires as the unzoomed rifle. The same index picks the tuning, the sound and
    // the first-person muzzle, so the three always match.
    const int f = fireMode == 1 ? 1 : 0;
    // A weapon made in play may fire before its collidables were built.
    if (!GetMuzzleFlash() || !GetTracer()) BuildCollidables();
    FireBullet(MoritiaMk2ZoomTuning().fire[f], f == 1 ? SOUND_SHOT_SECONDARY : SOUND_SHOT_PRIMARY, m_Ammo, kMoritiaMk2ZoomMuzzlePlayer[f],
               kMoritiaMk2ZoomMuzzleWorld, damageScale, f == 0);
}
