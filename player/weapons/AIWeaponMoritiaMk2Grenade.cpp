/*
 * Runs a rifle with a grenade launcher, with separate counts for bullets and grenades. Bullets
 * take the base's burst path, while a grenade is tied to an animation: RunFireBranches starts the
 * secondary clip, and AfterTransitions launches the grenade in the frame where the clip passes its
 * launch moment. The first instance reads the tuning into a shared static, from which later calls
 * take the limits, speeds and shakes. One reload fills both counts, and saving, loading and
 * handing over treat each count on its own.
 */
#include "player/weapons/AIWeaponMoritiaMk2Grenade.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntity.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/effects/ResourceObjectSFXMoritiaMk2Grenade.h"
#include "platform/math/Math.h"
#include "player/weapons/AIMissileMoritiaMk2Grenade.h"
#include "ui/hud/HUDManager.h"

PQ_REGISTER_BUILDER(AIWeaponMoritiaMk2Grenade, 1);

namespace {

// These two names are the keys under which the counts are declared, saved and found again, so the
// three variable methods depend on them staying the same.
const char* const kBulletAmmo = "BulletAmmo";
const char* const kGrenadeAmmo = "GrenadeAmmo";
constexpr float kMoritiaMk2GrenadeNever = 1000000.0f;
// In the weapon's frame: where the sounds sit, where the barrel runs, where the shots and the
// grenade leave.
const Vec3 kMoritiaMk2GrenadeSoundPoint{0.125f, -0.0875f, 0.85f};
const Vec3 kMoritiaMk2GrenadeBarrelFrom{0.125f, -0.1f, 0.0f};
const Vec3 kMoritiaMk2GrenadeBarrelTo{0.125f, -0.1f, 1.0f};
const Vec3 kMoritiaMk2GrenadeMuzzlePlayer{0.125f, -0.1f, 0.75f};
const Vec3 kMoritiaMk2GrenadeMuzzleWorld{0.0f, 0.1f, 0.75f};
// The launcher sits 0.05 below the barrel line, and its mouth is 0.1 behind the player's muzzle
// point.
const Vec3 kLauncherMouth{0.125f, -0.15f, 0.65f};

AIWeaponClassData& MoritiaMk2GrenadeLauncherData() {
    static AIWeaponClassData* data = new AIWeaponClassData(
        "USEMORITIAMK2GRENADE", "PICKUPMORITIAMK2GRENADE",
        {AIWAS_PICKUP, AIWAS_INHAND, AIWAS_FIRE1, AIWAS_FIRE2, AIWAS_RELOAD, AIWAS_OFFSCREEN1, AIWAS_OFFSCREEN2,
         AIWAS_OFFSCREEN3, AIWAS_PUTONBACK, AIWAS_TAKEOFFBACK, AIWAS_THROWAWAY});
    return *data;
}

LauncherTuning& MoritiaMk2GrenadeTuning() {
    static LauncherTuning tuning;
    return tuning;
}

int32_t DrawBetween(int32_t minimum, int32_t maximum) {
    const double u = double(RandomR250()) * (1.0 / 4294967296.0);
    // Both ends can be drawn. From 10 to 30 there are 21 values: a fraction of 0.5 gives 10 +
    // floor(10.5) = 20, and one just below 1 gives 30.
    return minimum + int32_t(std::floor(u * double(maximum - minimum + 1)));
}

}  // namespace

// ---- Tuning ------------------------------------------------------------------------------------------

LauncherTuning LauncherTuning::Read() {
    TuningDataManager* m = TuningDataManager::Instance();
    // NaN and infinity become 0 here, so the limits and integer conversions below work on finite
    // numbers only.
    auto value = [m](int id) {
        const float v = m->GetValue(id);
        return std::isfinite(v) ? v : 0.0f;
    };
    // Anything below the least count becomes that count, and the cap of 1.0e9 keeps the conversion
    // within 32 bits. With a least of 1, 0.4 gives 1 and 12.9 gives 12.
    auto count = [](float v, int32_t least) { return v >= float(least) ? int32_t(std::min(v, 1.0e9f)) : least; };
    LauncherTuning t;
    t.maxNumber = count(value(1145), 0);
    t.numGrenades = count(value(1147), 0);
    t.rifle.burstNumber = count(value(1148), 1);
    t.rifle.burstPause = std::max(0.0f, value(1149));
    // The value is a rate in shots a second and is turned into seconds between shots: 10 gives
    // 0.1. The floor of 0.001 rules out a division by zero and limits the wait to 1000 seconds.
    t.rifle.interval = 1.0 / std::max(0.001f, value(1150));
    t.rifle.range = value(1151);
    t.rifle.spread = value(1152);
    t.rifle.spreadFirst = value(1153);
    t.rifle.strength = value(1154);
    t.launchVelY = value(1155);
    t.launchVelZ = value(1156);
    t.rifle.shakeTime = std::max(0.0f, value(1157));
    t.rifle.shakeAngles = Vec3{value(1158), value(1159), value(1160)} * kDegreesToRadians;
    t.joltTime = std::max(0.0f, value(1161));
    t.joltAngle = value(1162) * kDegreesToRadians;
    return t;
}

const LauncherTuning& AIWeaponMoritiaMk2Grenade::GetTuning() { return MoritiaMk2GrenadeTuning(); }

// ---- Construction ---------------------------------------------------------------------------------------

AIWeaponMoritiaMk2Grenade::AIWeaponMoritiaMk2Grenade() {
    SetFirstPersonModel(kFirstPersonModel);
    SetThirdPersonModel(kThirdPersonModel);
    // This has to precede AddInstance, which would end the state of having no instances, and the
    // filling of both counts from the tuning below.
    if (MoritiaMk2GrenadeLauncherData().instances == 0) MoritiaMk2GrenadeTuning() = LauncherTuning::Read();
    MoritiaMk2GrenadeLauncherData().AddInstance(GetFirstPersonModel());
    // Each weapon counts as a user of the grenade class for its whole life; the destructor gives
    // this up again.
    AIMissileMoritiaMk2Grenade::AddClassUser();
    m_Bullets = MoritiaMk2GrenadeTuning().maxNumber;
    m_Grenades = MoritiaMk2GrenadeTuning().numGrenades;
    if (ResourceObjectSFXMoritiaMk2Grenade* effects = ResourceObjectSFXMoritiaMk2Grenade::GetInstance()) {
        SetSound(SOUND_SHOT_PRIMARY, effects->GetSoundShotPrimary());
        SetSound(SOUND_TAILOFF_PRIMARY, effects->GetSoundTailoffPrimary());
        SetSound(SOUND_SHOT_SECONDARY, effects->GetSoundShotSecondary());
        SetSound(SOUND_EMPTY, effects->GetSoundEmpty());
        SetSound(SOUND_RELOAD, effects->GetSoundReload());
    }
    RefreshSounds();
    if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    SetRender(true);
}

AIWeaponMoritiaMk2Grenade::~AIWeaponMoritiaMk2Grenade() {
    AIMissileMoritiaMk2Grenade::RemoveClassUser();
    MoritiaMk2GrenadeLauncherData().RemoveInstance();
}

AIWeaponClassData& AIWeaponMoritiaMk2Grenade::GetClassData() const { return MoritiaMk2GrenadeLauncherData(); }
AIWeaponClassData& AIWeaponMoritiaMk2Grenade::SharedClassData() { return MoritiaMk2GrenadeLauncherData(); }

// ---- Class operations -------------------------------------------------------------------------------------

void AIWeaponMoritiaMk2Grenade::TransferAmmoTo(AIWeaponHolder* holder) {
    if (!holder) return;
    // AddAmmo's result is what the holder took, and the rest stays in the weapon. If 100 bullets
    // are offered and 60 taken, 40 remain and the weapon is kept, even when all its grenades went.
    m_Bullets -= holder->AddAmmo(AIAT_BULLET, m_Bullets);
    m_Grenades -= holder->AddAmmo(AIAT_GRENADE, m_Grenades);
    // It goes only when it holds nothing of either.
    if (m_Bullets <= 0 && m_Grenades <= 0) new EventDeleteAbstract(this, 0.0);
}

bool AIWeaponMoritiaMk2Grenade::IsLowAmmo() const {
    // Only the bullets count here, so running out of grenades does not make the weapon low. The
    // limit is looked up on each call rather than kept in the shared tuning.
    return float(GetAmmo(0)) < TuningDataManager::Instance()->GetValue(kLowAmmoValue);
}

float AIWeaponMoritiaMk2Grenade::GetMinRange(int fireMode) const {
    return fireMode == 0 || fireMode == 1 ? 1.0f : kMoritiaMk2GrenadeNever;
}

float AIWeaponMoritiaMk2Grenade::GetMaxRange(int fireMode) const {
    // The bullets' range comes from the tuning, while the grenade's is a fixed constant of the
    // class.
    if (fireMode == 0) return MoritiaMk2GrenadeTuning().rifle.range;
    return fireMode == 1 ? kGrenadeMaxRange : kMoritiaMk2GrenadeNever;
}

int32_t AIWeaponMoritiaMk2Grenade::GetAmmo(int fireMode) const {
    return fireMode == 0 ? m_Bullets : fireMode == 1 ? m_Grenades : 0;
}

// The mode is ignored because only bullets are paced by an interval; a grenade's pace follows from
// the length of its clip.
float AIWeaponMoritiaMk2Grenade::GetFireInterval(int) const { return float(MoritiaMk2GrenadeTuning().rifle.interval); }

void AIWeaponMoritiaMk2Grenade::SetRandomAmmo() {
    TuningDataManager* m = TuningDataManager::Instance();
    // The limits lose their fractions before the draw, and bullets and grenades are drawn
    // independently.
    m_Bullets = DrawBetween(int32_t(m->GetValue(1163)), int32_t(m->GetValue(1164)));
    m_Grenades = DrawBetween(int32_t(m->GetValue(1165)), int32_t(m->GetValue(1166)));
}

void AIWeaponMoritiaMk2Grenade::UpdateHUD() {
    AIWeapon::UpdateHUD();
    if (IsPlayerHeld()) HUDManager::Instance().ShowWeaponName(GetHUDName().c_str());
}

void AIWeaponMoritiaMk2Grenade::RefillAmmo() {
    m_Bullets = MoritiaMk2GrenadeTuning().maxNumber;
    m_Grenades = MoritiaMk2GrenadeTuning().numGrenades;
    AIWeapon::RefillAmmo();
}

bool AIWeaponMoritiaMk2Grenade::IsObstructed() { return IsPathBlocked(kMoritiaMk2GrenadeBarrelFrom, kMoritiaMk2GrenadeBarrelTo); }

void AIWeaponMoritiaMk2Grenade::StartReload() {
    // The base leaves the reload without length, so the clip's time has to be added after it.
    AIWeapon::StartReload();
    ExtendAnim(AIWAS_RELOAD);
}

bool AIWeaponMoritiaMk2Grenade::CanReload(AIWeaponHolder* holder) const {
    // The base looks at the first ammunition type alone. Here either count is enough, so a full
    // magazine with a grenade missing still reloads, provided the holder has a grenade.
    return (m_Bullets < MoritiaMk2GrenadeTuning().maxNumber && holder->GetAmmo(AIAT_BULLET) != 0) ||
           (m_Grenades < MoritiaMk2GrenadeTuning().numGrenades && holder->GetAmmo(AIAT_GRENADE) != 0);
}

void AIWeaponMoritiaMk2Grenade::FinishReload(AIWeaponHolder* holder) {
    // With 130 of 150 bullets loaded, 20 are asked for. The lower bound of 0 matters when a count
    // lies above its maximum, since a negative request would otherwise reach the holder.
    m_Bullets += holder->TakeAmmo(AIAT_BULLET, std::max(0, MoritiaMk2GrenadeTuning().maxNumber - m_Bullets));
    m_Grenades += holder->TakeAmmo(AIAT_GRENADE, std::max(0, MoritiaMk2GrenadeTuning().numGrenades - m_Grenades));
}

// ---- Inherited ---------------------------------------------------------------------------------------------

void AIWeaponMoritiaMk2Grenade::UpdateBounds() {
    AIWeapon::UpdateBounds();
    PlaceSoundsAt(kMoritiaMk2GrenadeSoundPoint);
}

void AIWeaponMoritiaMk2Grenade::BuildCollidables() {
    BuildBulletWeaponCollidables(kMuzzleFlashResource, kTracerResource);
}

void AIWeaponMoritiaMk2Grenade::DeclareVariables() {
    AIWeapon::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableTemplate<int32_t>(kBulletAmmo, m_Bullets));
    set->Add(new PQVariableTemplate<int32_t>(kGrenadeAmmo, m_Grenades));
    DeclareBurstQuickSave(kQuickSaveGroup);
    WriteVariables();
}

void AIWeaponMoritiaMk2Grenade::ReadVariables() {
    AIWeapon::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // Without a saved set both counts keep their values from construction.
    if (!set) return;
    // A loaded count is brought into the range from 0 to the current tuning's maximum, so a save
    // made with a larger magazine cannot overfill this one.
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(set, kBulletAmmo))
        m_Bullets = std::clamp(v->Get(), 0, MoritiaMk2GrenadeTuning().maxNumber);
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(set, kGrenadeAmmo))
        m_Grenades = std::clamp(v->Get(), 0, MoritiaMk2GrenadeTuning().numGrenades);
    ReadBurstQuickSave(set, kQuickSaveGroup);
}

void AIWeaponMoritiaMk2Grenade::WriteVariables() {
    AIWeapon::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(set, kBulletAmmo)) v->SetValue(m_Bullets);
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(set, kGrenadeAmmo)) v->SetValue(m_Grenades);
    WriteBurstQuickSave();
}

// ---- Firing -------------------------------------------------------------------------------------------------

bool AIWeaponMoritiaMk2Grenade::WantsFire1() const {
    return GetDesiredMode() == AIWEAPMODE_FIRE1 && m_Bullets >= 1;
}

bool AIWeaponMoritiaMk2Grenade::WantsFire2() const {
    // Each fire looks at its own count, so the launcher still works with no bullets left, and the
    // rifle with no grenades.
    return GetDesiredMode() == AIWEAPMODE_FIRE2 && m_Grenades >= 1;
}

bool AIWeaponMoritiaMk2Grenade::RunFireBranches(double now) {
    // Only the mode and its clip start here. The grenade leaves later, in AfterTransitions, so a
    // clip cut off before its launch moment costs no grenade.
    if (WantsFire2()) {
        SetModeDirect(AIWEAPMODE_FIRE2);
        StartAnim(AIWAS_FIRE2, now, true);
        return true;
    }
    if (!WantsFire1()) return false;
    RunBurst(MoritiaMk2GrenadeTuning().rifle, 0, now, nullptr);
    return true;
}

void AIWeaponMoritiaMk2Grenade::AfterTransitions(double now) {
    if (!IsActive() || GetMode() != AIWEAPMODE_FIRE2) return;
    // The moment is a share of the clip's actual span. If the share were 0.5, a clip from 10.0 to
    // 11.0 would launch at 10.5.
    const double launch = GetModeStartTime() + kLaunchFraction * (GetModeEndTime() - GetModeStartTime());
    // The launch has to lie between the last frame's time and now, which needs no flag to remember
    // it. With a launch at 10.50 and steps of 0.02, the frame at 10.51 launches because 10.49 <
    // 10.50 < 10.51, and the frame at 10.53 does not because 10.51 is already past it.
    if (!(launch < now && now - GameTime::GetSessionStep() < launch)) return;
    LaunchGrenade();
    AIWeaponHolder* holder = GetHolder();
    if (holder && holder->IsLocalPlayerInMultiplayer()) SendSecondaryShot();
}

void AIWeaponMoritiaMk2Grenade::RunRemoteSimulation(double now) {
    // Only bullets are caught up on from a flag. Otherwise the mode's start moves to now and its
    // end is kept.
    if (IsPrimaryFiring())
        CatchUpRemoteShots(now, 0, MoritiaMk2GrenadeTuning().rifle.interval);
    else
        SetModeTimes(now, GetModeEndTime());
}

// The fire mode is ignored: this path fires bullets whichever mode is passed, and grenades leave
// through LaunchGrenade.
void AIWeaponMoritiaMk2Grenade::Shoot(int, float damageScale) {
    FireBullet(MoritiaMk2GrenadeTuning().rifle, SOUND_SHOT_PRIMARY, m_Bullets, kMoritiaMk2GrenadeMuzzlePlayer, kMoritiaMk2GrenadeMuzzleWorld, damageScale);
}

void AIWeaponMoritiaMk2Grenade::LaunchGrenade() {
    const LauncherTuning& tuning = MoritiaMk2GrenadeTuning();
    PlayWeaponSound(SOUND_SHOT_SECONDARY, nullptr);
    AIWeaponHolder* holder = GetHolder();
    // Only a weapon held by a player who is not remote spends a grenade and shakes the camera.
    // Other holders launch without lowering the count.
    if (IsPlayerHeld() && !(holder && holder->IsRemotePlayer())) {
        // The test keeps the count from falling below zero.
        if (m_Grenades > 0) --m_Grenades;
        const double now = GameTime::GetSessionGameTime();
        CameraShakerRotate::Start(now, now + tuning.joltTime, {tuning.joltAngle, 0, 0}, Vec3{}, false, true, true, true);
    }
    Vec3 at;
    TransformPoint(kLauncherMouth, GetMatrix(), at);
    // The velocity is turned with the weapon but not shifted by its position, as a point would be;
    // otherwise the speed would depend on where the weapon stands in the world. It has no sideways
    // part, so the grenade leaves straight along the weapon's line, with the tuned lift.
    const Vec3 velocity = Vec3TransformNormal({0.0f, tuning.launchVelY, tuning.launchVelZ}, GetMatrix());
    auto* grenade = new AIMissileMoritiaMk2Grenade;
    // The weapon keeps no pointer to the grenade after this. The owner is passed along with the
    // start point and the velocity.
    grenade->Launch(at, velocity, GetOwner());
    ++m_Launches;
}
