/*
 * Runs a bullet rifle whose two fire modes share one ammunition count and differ only in their
 * tuning and sounds. The first instance reads the tuning into a shared static, and later calls
 * take their ranges, intervals and magazine size from there. Process hands control to the base's
 * mode cycle, which asks the fire wishes and then RunFireBranches, where the chosen fire's tuning
 * goes to RunBurst. Weapons of remote players skip that cycle and catch up on shots from their
 * firing flags instead. The tuning has to be read before the ammunition is set or a saved count is
 * clamped.
 */
#include "player/weapons/AIWeaponMoritiaMk2Carbine.h"

#include <algorithm>
#include <cmath>

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk2Carbine.h"
#include "ui/hud/HUDManager.h"

PQ_REGISTER_BUILDER(AIWeaponMoritiaMk2Carbine, 1);

namespace {

// A value's place in the array is its id minus this one, and both ends count: 1217 - 1194 + 1
// gives 24 values, at indices 0 to 23.
constexpr int kFirstValue = 1194;
constexpr int kValueCount = 1217 - 1194 + 1;
// DeclareVariables, ReadVariables and WriteVariables find the saved count by this name, so a
// change would leave older saved counts unfound.
const char* const kAmmoBullet = "AmmoBullet";
// Where the sounds sit and the barrel runs, in the weapon's frame.
const Vec3 kMoritiaMk2CarbineSoundPoint{0.125f, -0.0875f, 0.85f};
const Vec3 kBarrelFrom{0.125f, -0.1f, 0.0f};
const Vec3 kBarrelTo{0.125f, -0.1f, 1.0f};
// The muzzle for the flash and the tracer: the first-person model's, else the world model's.
const Vec3 kMuzzlePlayer{0.125f, -0.1f, 0.525f};
const Vec3 kMuzzleWorld{0.0f, 0.1f, 0.0f};
// Serves as both the minimum and the maximum range for a fire mode this weapon does not have.
constexpr float kNever = 1000000.0f;

AIWeaponClassData& CarbineData() {
    // Created on first use and never deleted, so it remains usable by weapons destroyed late in
    // the program's shutdown.
    static AIWeaponClassData* data = new AIWeaponClassData(
        "USEMORITIAMK2CARBINE", "PICKUPMORITIAMK2CARBINE",
        {AIWAS_PICKUP, AIWAS_INHAND, AIWAS_FIRE1, AIWAS_RELOAD, AIWAS_OFFSCREEN1, AIWAS_OFFSCREEN2,
         AIWAS_OFFSCREEN3, AIWAS_PUTONBACK, AIWAS_TAKEOFFBACK, AIWAS_THROWAWAY});
    return *data;
}

CarbineTuning& MoritiaMk2CarbineTuning() {
    static CarbineTuning tuning;
    return tuning;
}

}  // namespace

// ---- Tuning -----------------------------------------------------------------------------------

CarbineTuning CarbineTuning::FromValues(const float* v) {
    CarbineTuning t;
    const float maximum = v[0];
    // The finite test comes first because turning NaN or infinity into an integer is undefined,
    // and the cap keeps the result within 32 bits. A value of 150.7 becomes 150, and -5 becomes 0.
    t.maxNumber = std::isfinite(maximum) && maximum > 0.0f ? int32_t(std::min(maximum, 1.0e9f)) : 0;
    // Primary ids 1196 to 1206, secondary 1207 to 1217: the same eleven values each, the fire's
    // seven and then its shake's four.
    for (int f = 0; f < 2; ++f) {
        // The primary base is 1196 - 1194 = 2, with the fire at indices 2 to 8 and the shake at 9
        // to 12. The secondary base is 13, with the fire at 13 to 19 and the shake at 20 to 23,
        // the last index of the array.
        const int base = (f == 0 ? 1196 : 1207) - kFirstValue;
        t.fire[f] = MakeBulletFireTuning(&v[base], &v[base + 7]);
    }
    return t;
}

CarbineTuning CarbineTuning::Read() {
    float values[kValueCount];
    AIWeapon::ReadTuningValues(kFirstValue, kValueCount, values);
    return FromValues(values);
}

const CarbineTuning& AIWeaponMoritiaMk2Carbine::GetTuning() { return MoritiaMk2CarbineTuning(); }

// ---- Construction -------------------------------------------------------------------------------

AIWeaponMoritiaMk2Carbine::AIWeaponMoritiaMk2Carbine() {
    SetFirstPersonModel(kFirstPersonModel);
    SetThirdPersonModel(kThirdPersonModel);
    // The count is tested before AddInstance enters this weapon, and the tuning is read before the
    // magazine is filled from it.
    if (CarbineData().instances == 0) MoritiaMk2CarbineTuning() = CarbineTuning::Read();
    CarbineData().AddInstance(GetFirstPersonModel());
    m_Ammo = MoritiaMk2CarbineTuning().maxNumber;
    if (ResourceObjectSFXMoritiaMk2Carbine* effects = ResourceObjectSFXMoritiaMk2Carbine::GetInstance()) {
        SetSound(SOUND_SHOT_PRIMARY, effects->GetSoundShotPrimary());
        SetSound(SOUND_SHOT_SECONDARY, effects->GetSoundShotSecondary());
        SetSound(SOUND_RELOAD, effects->GetSoundReload());
        SetSound(SOUND_EMPTY, effects->GetSoundEmpty());
        SetSound(SOUND_TAILOFF_PRIMARY, effects->GetSoundTailoffPrimary());
        SetSound(SOUND_TAILOFF_SECONDARY, effects->GetSoundTailoffSecondary());
    }
    RefreshSounds();
    if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    SetRender(true);
}

AIWeaponMoritiaMk2Carbine::~AIWeaponMoritiaMk2Carbine() { CarbineData().RemoveInstance(); }

AIWeaponClassData& AIWeaponMoritiaMk2Carbine::GetClassData() const { return CarbineData(); }

// ---- Class operations -----------------------------------------------------------------------------

void AIWeaponMoritiaMk2Carbine::CreateHUDSprites() { CreateRifleHUDSprites(768); }

bool AIWeaponMoritiaMk2Carbine::IsLowAmmo() const { return IsAmmoBelowTuning(kLowAmmoValue); }

float AIWeaponMoritiaMk2Carbine::GetMinRange(int fireMode) const {
    return fireMode == 0 || fireMode == 1 ? 1.0f : kNever;
}

float AIWeaponMoritiaMk2Carbine::GetMaxRange(int fireMode) const {
    // The mode is checked before it serves as an index, since there are only two fires.
    return fireMode == 0 || fireMode == 1 ? MoritiaMk2CarbineTuning().fire[fireMode].range : kNever;
}

float AIWeaponMoritiaMk2Carbine::GetFireInterval(int fireMode) const {
    return float(MoritiaMk2CarbineTuning().fire[fireMode == 1 ? 1 : 0].interval);
}

void AIWeaponMoritiaMk2Carbine::SetRandomAmmo() { m_Ammo = DrawTuningAmmo(kMinBulletsValue, kMaxBulletsValue); }

void AIWeaponMoritiaMk2Carbine::UpdateHUD() {
    AIWeapon::UpdateHUD();
    if (IsPlayerHeld()) HUDManager::Instance().ShowWeaponName(GetHUDName().c_str());
}

void AIWeaponMoritiaMk2Carbine::RemoteFirePrimary() {
    // While the firing flag is set, RunRemoteSimulation already produces the shots, so a single
    // shot is added only without it. It passes a damage scale of zero.
    if (!IsPrimaryFiring()) Shoot(0, 0.0f);
}

void AIWeaponMoritiaMk2Carbine::RemoteFireSecondary() {
    if (!IsSecondaryFiring()) Shoot(1, 0.0f);
}

void AIWeaponMoritiaMk2Carbine::RefillAmmo() {
    m_Ammo = MoritiaMk2CarbineTuning().maxNumber;
    AIWeapon::RefillAmmo();
}

bool AIWeaponMoritiaMk2Carbine::IsObstructed() { return IsPathBlocked(kBarrelFrom, kBarrelTo); }

void AIWeaponMoritiaMk2Carbine::StartReload() {
    // The base call has to come first: it sets the reload's start and leaves it without length,
    // and ExtendAnim then adds the clip to the end.
    AIWeapon::StartReload();
    ExtendAnim(AIWAS_RELOAD);
}

// ---- Inherited ----------------------------------------------------------------------------------------

void AIWeaponMoritiaMk2Carbine::UpdateBounds() {
    AIWeapon::UpdateBounds();
    PlaceSoundsAt(kMoritiaMk2CarbineSoundPoint);
}

void AIWeaponMoritiaMk2Carbine::BuildCollidables() {
    BuildBulletWeaponCollidables(kMuzzleFlashResource, kTracerResource);
}

void AIWeaponMoritiaMk2Carbine::DeclareVariables() {
    AIWeapon::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableTemplate<int32_t>(kAmmoBullet, m_Ammo));
    DeclareBurstQuickSave(kQuickSaveGroup);
    WriteVariables();
}

void AIWeaponMoritiaMk2Carbine::ReadVariables() {
    AIWeapon::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // Without a saved set the count from construction stays.
    if (!set) return;
    // A saved count of 200 with a maximum of 150 loads as 150. The maximum is never below 0, which
    // std::clamp needs for its bounds.
    if (auto* ammo = FindMember<PQVariableTemplate<int32_t>>(set, kAmmoBullet))
        m_Ammo = std::clamp(ammo->Get(), 0, MoritiaMk2CarbineTuning().maxNumber);
    ReadBurstQuickSave(set, kQuickSaveGroup);
}

void AIWeaponMoritiaMk2Carbine::WriteVariables() {
    AIWeapon::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* ammo = FindMember<PQVariableTemplate<int32_t>>(set, kAmmoBullet)) ammo->SetValue(m_Ammo);
    WriteBurstQuickSave();
}

// ---- Firing -----------------------------------------------------------------------------------------

bool AIWeaponMoritiaMk2Carbine::WantsFire1() const {
    // With an empty magazine the wish is refused, so the weapon stays in the hand, where
    // UpdateDryFire can click.
    return GetDesiredMode() == AIWEAPMODE_FIRE1 && m_Ammo >= 1;
}

bool AIWeaponMoritiaMk2Carbine::WantsFire2() const {
    return GetDesiredMode() == AIWEAPMODE_FIRE2 && m_Ammo >= 1;
}

bool AIWeaponMoritiaMk2Carbine::RunFireBranches(double now) {
    // The secondary fire first.
    for (int f : {1, 0}) {
        if (!(f == 1 ? WantsFire2() : WantsFire1())) continue;
        RunBurst(MoritiaMk2CarbineTuning().fire[f], f, now, this);
        return true;
    }
    // False tells the base's cycle that no shot is due, and it goes on to the idle clip and ends
    // the burst count.
    return false;
}

void AIWeaponMoritiaMk2Carbine::RunRemoteSimulation(double now) {
    // The primary fire wins if both flags are set. With neither, only the mode's start moves up to
    // now and its end is kept.
    const int f = IsPrimaryFiring() ? 0 : IsSecondaryFiring() ? 1 : -1;
    if (f < 0)
        SetModeTimes(now, GetModeEndTime());
    else
        CatchUpRemoteShots(now, f, MoritiaMk2CarbineTuning().fire[f].interval);
}

void AIWeaponMoritiaMk2Carbine::Shoot(int fireMode, float damageScale) {
    // Any mode other than 1 counts as the primary, so the index stays within the two fires.
    const int f = fireMode == 1 ? 1 : 0;
    FireBullet(MoritiaMk2CarbineTuning().fire[f], f == 1 ? SOUND_SHOT_SECONDARY : SOUND_SHOT_PRIMARY, m_Ammo, kMuzzlePlayer, kMuzzleWorld,
               damageScale);
}
