/*
 * Runs a rifle and an under-barrel shotgun that draw on one bullet count, m_Ammo. FromValues turns
 * raw numbers into one tuning record that the whole class shares, and the firing code looks it up
 * at each use instead of keeping a copy. RunFireBranches picks the blast or the rifle burst for a
 * frame, and Shoot is the single-shot entry that leads to either. FireSecondary does the whole
 * blast: sound, spending, kick, flash and pellets. Quick saves, HUD and remote play work on the
 * same count and the same two shot paths.
 */
#include "player/weapons/AIWeaponMoritiaMk2Shotgun.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntityGeometry.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/systems/ParticleSystemShotgunMuzzleFlash.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk2Shotgun.h"
#include "platform/math/Math.h"
#include "ui/hud/HUDManager.h"

PQ_REGISTER_BUILDER(AIWeaponMoritiaMk2Shotgun, 1);

namespace {

constexpr int kMoritiaMk2ShotgunFirstValue = 1124;
// Both end ids count, so this is 19 values. A value's index is its id less 1124: the pellets, id
// 1133, sit at index 9.
constexpr int kMoritiaMk2ShotgunValueCount = 1142 - 1124 + 1;
const char* const kMoritiaMk2ShotgunAmmoBullet = "AmmoBullet";
// Where the sounds sit and the barrel runs, in the weapon's frame.
const Vec3 kMoritiaMk2ShotgunSoundPoint{0.125f, -0.0875f, 0.85f};
const Vec3 kMoritiaMk2ShotgunBarrelFrom{0.125f, -0.1f, 0.0f};
const Vec3 kMoritiaMk2ShotgunBarrelTo{0.125f, -0.1f, 1.0f};
// The rifle's muzzle, and the shotgun's below it, of the first-person model and of the world one.
const Vec3 kMoritiaMk2ShotgunMuzzlePlayer{0.19f * 0.75f, -0.1f * 0.75f, 1.0f * 0.75f};
const Vec3 kMoritiaMk2ShotgunMuzzleWorld{0.0f, 0.15f * 0.75f, 0.45f * 0.75f};
const Vec3 kBlastMuzzlePlayer{0.125f * 0.75f, -0.1f * 0.75f, 1.5f * 0.75f};
const Vec3 kBlastMuzzleWorld{0.0f, 0.12f * 0.75f, 1.25f * 0.75f};
constexpr int32_t kBlastFlashVariant = 1;
// Stands for both ranges of a fire mode the weapon lacks. As a minimum range it rules out any
// target nearer than a million units.
constexpr float kMoritiaMk2ShotgunNever = 1000000.0f;

// Made on the first call and never deleted, so the instance count and animation sets outlive every
// weapon, whatever the order of destruction at exit.
AIWeaponClassData& Mk2ShotgunData() {
    static AIWeaponClassData* data = new AIWeaponClassData(
        "USEMORITIAMK2SHOTGUN", "PICKUPMORITIAMK2SHOTGUN",
        {AIWAS_PICKUP, AIWAS_INHAND, AIWAS_FIRE1, AIWAS_FIRE2, AIWAS_RELOAD, AIWAS_OFFSCREEN1, AIWAS_OFFSCREEN2,
         AIWAS_OFFSCREEN3, AIWAS_PUTONBACK, AIWAS_TAKEOFFBACK, AIWAS_THROWAWAY});
    return *data;
}

// Holds the struct's defaults until the constructor or SetTuning overwrites them. Callers get a
// reference, so a change shows at the next lookup in weapons that already exist.
Mk2ShotgunTuning& MoritiaMk2ShotgunTuning() {
    static Mk2ShotgunTuning tuning;
    return tuning;
}

using aigeometry::Row;

}  // namespace

// ---- Tuning -----------------------------------------------------------------------------------

Mk2ShotgunTuning Mk2ShotgunTuning::FromValues(const float* v) {
    // There is no bounds check: an id must lie within 1124 to 1142, and v must hold all 19 values.
    auto at = [v](int id) { return v[id - kMoritiaMk2ShotgunFirstValue]; };
    auto finite = [](float value) { return std::isfinite(value) ? value : 0.0f; };
    Mk2ShotgunTuning t;
    const float maximum = at(1124);
    // NaN, infinity and anything not above zero give an empty magazine. The cap comes before the
    // cast because converting a float outside the int32_t range is undefined. A value of 30.9
    // becomes 30.
    t.maxNumber = std::isfinite(maximum) && maximum > 0.0f ? int32_t(std::min(maximum, 1.0e9f)) : 0;
    // The rifle: ids 1126 to 1132, its shake 1137 to 1140.
    t.primary = MakeBulletFireTuning(&v[1126 - kMoritiaMk2ShotgunFirstValue], &v[1137 - kMoritiaMk2ShotgunFirstValue]);
    // GetAmmo divides by the pellets a blast takes: fewer than one reads as one.
    const float pellets = at(1133);
    // Clamped at both ends, then truncated: 0.5 gives 1, 8.7 gives 8 and 300 gives 256.
    t.numBullets = std::isfinite(pellets) && pellets >= 1.0f ? int32_t(std::min(pellets, float(kMaxPellets))) : 1;
    t.blastRange = finite(at(1134));
    t.blastSpread = finite(at(1135));
    t.blastStrength = finite(at(1136));
    // A negative time would put the end of the kick before its start in FireSecondary, so it
    // becomes zero.
    t.joltTime = std::max(0.0f, finite(at(1141)));
    t.joltAngle = finite(at(1142)) * kDegreesToRadians;
    return t;
}

Mk2ShotgunTuning Mk2ShotgunTuning::Read() {
    float values[kMoritiaMk2ShotgunValueCount];
    AIWeapon::ReadTuningValues(kMoritiaMk2ShotgunFirstValue, kMoritiaMk2ShotgunValueCount, values);
    return FromValues(values);
}

const Mk2ShotgunTuning& AIWeaponMoritiaMk2Shotgun::GetTuning() { return MoritiaMk2ShotgunTuning(); }
void AIWeaponMoritiaMk2Shotgun::SetTuning(const Mk2ShotgunTuning& tuning) { MoritiaMk2ShotgunTuning() = tuning; }

// ---- Construction -------------------------------------------------------------------------------

AIWeaponMoritiaMk2Shotgun::AIWeaponMoritiaMk2Shotgun() {
    SetFirstPersonModel(kFirstPersonModel);
    SetThirdPersonModel(kThirdPersonModel);
    // Tested before AddInstance counts this weapon. A weapon made while others are counted leaves
    // the shared tuning alone, including values put there by SetTuning.
    if (Mk2ShotgunData().instances == 0) MoritiaMk2ShotgunTuning() = Mk2ShotgunTuning::Read();
    Mk2ShotgunData().AddInstance(GetFirstPersonModel());
    // Has to follow the tuning read above, or the first weapon would take its full magazine from
    // the struct's defaults.
    m_Ammo = MoritiaMk2ShotgunTuning().maxNumber;
    if (ResourceObjectSFXMoritiaMk2Shotgun* effects = ResourceObjectSFXMoritiaMk2Shotgun::GetInstance()) {
        SetSound(SOUND_SHOT_PRIMARY, effects->GetSoundShotPrimary());
        SetSound(SOUND_SHOT_SECONDARY, effects->GetSoundShotSecondary());
        SetSound(SOUND_RELOAD, effects->GetSoundReload());
        SetSound(SOUND_EMPTY, effects->GetSoundEmpty());
        SetSound(SOUND_TAILOFF_PRIMARY, effects->GetSoundTailoffPrimary());
    }
    RefreshSounds();
    if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    SetRender(true);
}

AIWeaponMoritiaMk2Shotgun::~AIWeaponMoritiaMk2Shotgun() {
    // The flash exists only once BuildCollidables has run. Deleting a null pointer does nothing,
    // so a weapon that never built it needs no test.
    delete m_BlastFlash.Get();
    Mk2ShotgunData().RemoveInstance();
}

AIWeaponClassData& AIWeaponMoritiaMk2Shotgun::GetClassData() const { return Mk2ShotgunData(); }
AIWeaponClassData& AIWeaponMoritiaMk2Shotgun::ClassData() { return Mk2ShotgunData(); }

ParticleSystemShotgunMuzzleFlash* AIWeaponMoritiaMk2Shotgun::GetBlastFlash() const { return m_BlastFlash.Get(); }

// ---- Class operations -----------------------------------------------------------------------------

void AIWeaponMoritiaMk2Shotgun::CreateHUDSprites() { CreateRifleHUDSprites(704, 32); }

bool AIWeaponMoritiaMk2Shotgun::IsLowAmmo() const { return IsAmmoBelowTuning(kLowAmmoValue); }

float AIWeaponMoritiaMk2Shotgun::GetMinRange(int fireMode) const {
    return fireMode == 0 || fireMode == 1 ? 1.0f : kMoritiaMk2ShotgunNever;
}

float AIWeaponMoritiaMk2Shotgun::GetMaxRange(int fireMode) const {
    return fireMode == 0 ? MoritiaMk2ShotgunTuning().primary.range : fireMode == 1 ? MoritiaMk2ShotgunTuning().blastRange : kMoritiaMk2ShotgunNever;
}

// Mode 1 rounds up, so a last short blast counts. With 10 pellets a blast, 25 bullets give 24 / 10
// + 1 = 3 and 20 give 19 / 10 + 1 = 2. An empty magazine must return early: -1 / 10 truncates to 0
// and the sum would report one blast. SetTuning checks nothing, so its caller must keep numBullets
// at least 1.
int32_t AIWeaponMoritiaMk2Shotgun::GetAmmo(int fireMode) const {
    if (fireMode == 0) return m_Ammo;
    if (fireMode != 1 || m_Ammo <= 0) return 0;
    return (m_Ammo - 1) / MoritiaMk2ShotgunTuning().numBullets + 1;
}

void AIWeaponMoritiaMk2Shotgun::SetRandomAmmo() { m_Ammo = DrawTuningAmmo(kMinBulletsValue, kMaxBulletsValue); }

void AIWeaponMoritiaMk2Shotgun::UpdateHUD() {
    AIWeapon::UpdateHUD();
    if (IsPlayerHeld()) HUDManager::Instance().ShowWeaponName(GetHUDName().c_str());
}

// While the primary firing flag is up, RunRemoteSimulation produces the shots, and one more from
// here would be a duplicate.
void AIWeaponMoritiaMk2Shotgun::RemoteFirePrimary() {
    if (!IsPrimaryFiring()) Shoot(0, 0.0f);
}

void AIWeaponMoritiaMk2Shotgun::RefillAmmo() {
    m_Ammo = MoritiaMk2ShotgunTuning().maxNumber;
    AIWeapon::RefillAmmo();
}

bool AIWeaponMoritiaMk2Shotgun::IsObstructed() { return IsPathBlocked(kMoritiaMk2ShotgunBarrelFrom, kMoritiaMk2ShotgunBarrelTo); }

void AIWeaponMoritiaMk2Shotgun::StartReload() {
    AIWeapon::StartReload();
    ExtendAnim(AIWAS_RELOAD);
}

// ---- Inherited ----------------------------------------------------------------------------------------

void AIWeaponMoritiaMk2Shotgun::UpdateBounds() {
    AIWeapon::UpdateBounds();
    PlaceSoundsAt(kMoritiaMk2ShotgunSoundPoint);
}

// May be called again at any time: once the blast's flash exists the rest is skipped. Shoot and
// FireSecondary rely on this to build on demand.
void AIWeaponMoritiaMk2Shotgun::BuildCollidables() {
    BuildBulletWeaponCollidables(kMuzzleFlashResource, kTracerResource);
    if (m_BlastFlash.Get()) return;
    auto* made = new ParticleSystemShotgunMuzzleFlash;
    made->SetResourceByName(kBlastFlashResource);
    made->SetPosition(GetPosition());
    m_BlastFlash.Reset(made);
}

void AIWeaponMoritiaMk2Shotgun::DeclareVariables() {
    AIWeapon::DeclareVariables();
    GetVariableSet()->Add(new PQVariableTemplate<int32_t>(kMoritiaMk2ShotgunAmmoBullet, m_Ammo));
    DeclareBurstQuickSave(kQuickSaveGroup);
    // Runs last, because it looks up by name the variables just added and fills them with the
    // current state.
    WriteVariables();
}

void AIWeaponMoritiaMk2Shotgun::ReadVariables() {
    AIWeapon::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // A set without this variable leaves the count as it is. The clamp needs a maximum of at least
    // 0, which FromValues guarantees; a saved 150 with a maximum of 100 loads as 100.
    if (auto* ammo = set->FindAs<PQVariableTemplate<int32_t>>(kMoritiaMk2ShotgunAmmoBullet))
        m_Ammo = std::clamp(ammo->Get(), 0, MoritiaMk2ShotgunTuning().maxNumber);
    ReadBurstQuickSave(set, kQuickSaveGroup);
}

void AIWeaponMoritiaMk2Shotgun::WriteVariables() {
    AIWeapon::WriteVariables();
    if (auto* ammo = GetVariableSet()->FindAs<PQVariableTemplate<int32_t>>(kMoritiaMk2ShotgunAmmoBullet)) ammo->SetValue(m_Ammo);
    WriteBurstQuickSave();
}

// ---- Firing -----------------------------------------------------------------------------------------

bool AIWeaponMoritiaMk2Shotgun::WantsFire1() const {
    return GetDesiredMode() == AIWEAPMODE_FIRE1 && m_Ammo >= 1;
}

// One bullet is enough, though a full blast takes numBullets; FireSecondary then fires fewer
// pellets.
bool AIWeaponMoritiaMk2Shotgun::WantsFire2() const {
    return GetDesiredMode() == AIWEAPMODE_FIRE2 && m_Ammo >= 1;
}

// Returns true when a shot branch took the frame. The two wishes compare the same desired mode
// with different values, so at most one can hold.
bool AIWeaponMoritiaMk2Shotgun::RunFireBranches(double now) {
    if (WantsFire2()) {
        // One blast, as long as its animation; it sends its one-shot flag and never holds the
        // secondary firing flag.
        SetModeDirect(AIWEAPMODE_FIRE2);
        StartAnim(AIWAS_FIRE2, now, true);
        FireSecondary(1.0f);
        if (AIWeaponHolder* holder = GetHolder(); holder && holder->IsLocalPlayerInMultiplayer()) SendSecondaryShot();
        return true;
    }
    if (!WantsFire1()) return false;
    RunBurst(MoritiaMk2ShotgunTuning().primary, 0, now, this);
    return true;
}

// Only rifle fire is caught up by interval. In any other state the first mode time is moved to now
// and the end time is kept.
void AIWeaponMoritiaMk2Shotgun::RunRemoteSimulation(double now) {
    if (IsPrimaryFiring())
        CatchUpRemoteShots(now, 0, MoritiaMk2ShotgunTuning().primary.interval);
    else
        SetModeTimes(now, GetModeEndTime());
}

void AIWeaponMoritiaMk2Shotgun::Shoot(int fireMode, float damageScale) {
    if (fireMode == 1) {
        FireSecondary(damageScale);
        return;
    }
    // A weapon made in play may fire before its collidables were built.
    if (!GetMuzzleFlash() || !GetTracer()) BuildCollidables();
    FireBullet(MoritiaMk2ShotgunTuning().primary, SOUND_SHOT_PRIMARY, m_Ammo, kMoritiaMk2ShotgunMuzzlePlayer, kMoritiaMk2ShotgunMuzzleWorld, damageScale);
}

// Does not refuse an empty magazine: WantsFire2 tests that for local fire, while Shoot and
// RemoteFireSecondary come straight here. With no bullets the sound and flash still play and the
// pellet count is 0.
void AIWeaponMoritiaMk2Shotgun::FireSecondary(float damageScale) {
    const Mk2ShotgunTuning& tuning = MoritiaMk2ShotgunTuning();
    // Fixed before m_Ammo is lowered, since the hit scan at the end needs the same number. With 4
    // bullets and 10 pellets a blast, 4 fly and the count ends at 0, never below. A soldier's
    // count is not lowered here, so his blasts keep their size.
    const int32_t pellets = std::min(tuning.numBullets, std::max(0, m_Ammo));
    PlayWeaponSound(SOUND_SHOT_SECONDARY, this);
    const bool player = IsPlayerHeld();
    AIWeaponHolder* holder = GetHolder();
    // Another machine's player spends and feels the kick on its own machine.
    if (player && !(holder && holder->IsRemotePlayer())) {
        m_Ammo -= pellets;
        const double now = GameTime::GetSessionGameTime();
        CameraShakerRotate::Start(now, now + tuning.joltTime, Vec3{tuning.joltAngle, 0.0f, 0.0f}, Vec3{}, false, true,
                                  true, true);
    }
    if (!m_BlastFlash.Get()) BuildCollidables();
    if (ParticleSystemShotgunMuzzleFlash* flash = m_BlastFlash.Get()) {
        // The flash is given the address of this weapon's matrix, so it must not outlive the
        // weapon; the destructor deletes it.
        flash->SetAttachment(&GetMatrix(), player ? kBlastMuzzlePlayer : kBlastMuzzleWorld);
        flash->Start(kBlastFlashVariant);
    }
    // From one unit in front of the eye along the aim; without an aim, the rifle's ray.
    Vec3 origin, direction;
    // Comes first because the aim branch moves only the origin and builds it from this direction.
    // Row 3 of the aim matrix is the eye's position.
    GetShotRay(origin, direction);
    if (const Matrix44* aim = GetAimMatrix()) origin = Row(*aim, 3) + direction;
    Vec3 last;
    FireHitScan(last, origin, direction, tuning.blastRange, tuning.blastSpread, 0.0f, tuning.blastStrength, pellets,
                damageScale);
}
