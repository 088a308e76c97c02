#include "player/weapons/AIWeaponMoritiaMk2Grenade.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntity.h"
#include "ai/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/ParticleSystemMuzzleFlash.h"
#include "particles/ParticleSystemTracerFire.h"
#include "particles/ResourceObjectSFXMoritiaMk2Grenade.h"
#include "platform/math/Math.h"
#include "player/weapons/AIMissileMoritiaMk2Grenade.h"
#include "ui/hud/HUDManager.h"

PQ_REGISTER_BUILDER(AIWeaponMoritiaMk2Grenade, 1);

namespace {

const char* const kBulletAmmo = "BulletAmmo";
const char* const kGrenadeAmmo = "GrenadeAmmo";
const char* const kBurstNum = "m_BurstNum";
constexpr int kLockedAgainstValidation = 2;
constexpr float kNever = 1000000.0f;
// In the weapon's frame: where the sounds sit, where the barrel runs, where the shots and the
// grenade leave.
const Vec3 kSoundPoint{0.125f, -0.0875f, 0.85f};
const Vec3 kBarrelFrom{0.125f, -0.1f, 0.0f};
const Vec3 kBarrelTo{0.125f, -0.1f, 1.0f};
const Vec3 kMuzzlePlayer{0.125f, -0.1f, 0.75f};
const Vec3 kMuzzleWorld{0.0f, 0.1f, 0.75f};
const Vec3 kLauncherMouth{0.125f, -0.15f, 0.65f};

AIWeaponClassData& LauncherData() {
    static AIWeaponClassData* data = new AIWeaponClassData(
        "USEMORITIAMK2GRENADE", "PICKUPMORITIAMK2GRENADE",
        {AIWAS_PICKUP, AIWAS_INHAND, AIWAS_FIRE1, AIWAS_FIRE2, AIWAS_RELOAD, AIWAS_OFFSCREEN1, AIWAS_OFFSCREEN2,
         AIWAS_OFFSCREEN3, AIWAS_PUTONBACK, AIWAS_TAKEOFFBACK, AIWAS_THROWAWAY});
    return *data;
}

LauncherTuning& Tuning() {
    static LauncherTuning tuning;
    return tuning;
}

template <class T>
T* Member(PQVariableSet* set, const char* name) {
    return set ? set->FindAs<T>(name) : nullptr;
}

double FrameStep() {
    GameTime* clock = GameTime::GetSessionClock();
    return clock ? clock->GetStep() : 0.0;
}

int32_t DrawBetween(int32_t minimum, int32_t maximum) {
    const double u = double(RandomR250()) * (1.0 / 4294967296.0);
    return minimum + int32_t(std::floor(u * double(maximum - minimum + 1)));
}

}  // namespace

// ---- Tuning ------------------------------------------------------------------------------------------

LauncherTuning LauncherTuning::Read() {
    TuningDataManager* m = TuningDataManager::Instance();
    auto value = [m](int id) {
        const float v = m->GetValue(id);
        return std::isfinite(v) ? v : 0.0f;
    };
    auto count = [](float v, int32_t least) { return v >= float(least) ? int32_t(std::min(v, 1.0e9f)) : least; };
    LauncherTuning t;
    t.maxNumber = count(value(1145), 0);
    t.numGrenades = count(value(1147), 0);
    t.burstNumber = count(value(1148), 1);
    t.burstPause = std::max(0.0f, value(1149));
    t.interval = 1.0 / std::max(0.001f, value(1150));
    t.range = value(1151);
    t.spread = value(1152);
    t.spreadFirst = value(1153);
    t.strength = value(1154);
    t.launchVelY = value(1155);
    t.launchVelZ = value(1156);
    t.shakeTime = std::max(0.0f, value(1157));
    t.shakeAngles = Vec3{value(1158), value(1159), value(1160)} * kDegreesToRadians;
    t.joltTime = std::max(0.0f, value(1161));
    t.joltAngle = value(1162) * kDegreesToRadians;
    return t;
}

const LauncherTuning& AIWeaponMoritiaMk2Grenade::GetTuning() { return Tuning(); }

// ---- Construction ---------------------------------------------------------------------------------------

AIWeaponMoritiaMk2Grenade::AIWeaponMoritiaMk2Grenade() {
    SetFirstPersonModel(kFirstPersonModel);
    SetThirdPersonModel(kThirdPersonModel);
    if (LauncherData().instances == 0) Tuning() = LauncherTuning::Read();
    LauncherData().AddInstance(GetFirstPersonModel());
    AIMissileMoritiaMk2Grenade::AddClassUser();
    m_Bullets = Tuning().maxNumber;
    m_Grenades = Tuning().numGrenades;
    if (ResourceObjectSFXMoritiaMk2Grenade* effects = ResourceObjectSFXMoritiaMk2Grenade::GetCurrent()) {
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
    delete m_MuzzleFlash.Get();
    delete m_Tracer.Get();
    AIMissileMoritiaMk2Grenade::RemoveClassUser();
    LauncherData().RemoveInstance();
}

AIWeaponClassData& AIWeaponMoritiaMk2Grenade::GetClassData() const { return LauncherData(); }
AIWeaponClassData& AIWeaponMoritiaMk2Grenade::SharedClassData() { return LauncherData(); }
ParticleSystemMuzzleFlash* AIWeaponMoritiaMk2Grenade::GetMuzzleFlash() const { return m_MuzzleFlash.Get(); }
ParticleSystemTracerFire* AIWeaponMoritiaMk2Grenade::GetTracer() const { return m_Tracer.Get(); }

// ---- Class operations -------------------------------------------------------------------------------------

void AIWeaponMoritiaMk2Grenade::TransferAmmoTo(AIWeaponHolder* holder) {
    if (!holder) return;
    m_Bullets -= holder->AddAmmo(AIAT_BULLET, m_Bullets);
    m_Grenades -= holder->AddAmmo(AIAT_GRENADE, m_Grenades);
    // It goes only when it holds nothing of either.
    if (m_Bullets <= 0 && m_Grenades <= 0) new EventDeleteAbstract(this, 0.0);
}

bool AIWeaponMoritiaMk2Grenade::IsLowAmmo() const {
    return float(GetAmmo(0)) < TuningDataManager::Instance()->GetValue(kLowAmmoValue);
}

float AIWeaponMoritiaMk2Grenade::GetMinRange(int fireMode) const {
    return fireMode == 0 || fireMode == 1 ? 1.0f : kNever;
}

float AIWeaponMoritiaMk2Grenade::GetMaxRange(int fireMode) const {
    if (fireMode == 0) return Tuning().range;
    return fireMode == 1 ? kGrenadeMaxRange : kNever;
}

int32_t AIWeaponMoritiaMk2Grenade::GetAmmo(int fireMode) const {
    return fireMode == 0 ? m_Bullets : fireMode == 1 ? m_Grenades : 0;
}

float AIWeaponMoritiaMk2Grenade::GetFireInterval(int) const { return float(Tuning().interval); }

void AIWeaponMoritiaMk2Grenade::SetRandomAmmo() {
    TuningDataManager* m = TuningDataManager::Instance();
    m_Bullets = DrawBetween(int32_t(m->GetValue(1163)), int32_t(m->GetValue(1164)));
    m_Grenades = DrawBetween(int32_t(m->GetValue(1165)), int32_t(m->GetValue(1166)));
}

void AIWeaponMoritiaMk2Grenade::UpdateHUD() {
    AIWeapon::UpdateHUD();
    if (IsPlayerHeld()) HUDManager::Instance().ShowWeaponName(GetHUDName().c_str());
}

void AIWeaponMoritiaMk2Grenade::RefillAmmo() {
    m_Bullets = Tuning().maxNumber;
    m_Grenades = Tuning().numGrenades;
    m_BurstNum = 0;
    AIWeapon::RefillAmmo();
}

bool AIWeaponMoritiaMk2Grenade::IsObstructed() { return IsPathBlocked(kBarrelFrom, kBarrelTo); }

void AIWeaponMoritiaMk2Grenade::StartReload() {
    AIWeapon::StartReload();
    ExtendAnim(AIWAS_RELOAD);
}

bool AIWeaponMoritiaMk2Grenade::CanReload(AIWeaponHolder* holder) const {
    return (m_Bullets < Tuning().maxNumber && holder->GetAmmo(AIAT_BULLET) != 0) ||
           (m_Grenades < Tuning().numGrenades && holder->GetAmmo(AIAT_GRENADE) != 0);
}

void AIWeaponMoritiaMk2Grenade::FinishReload(AIWeaponHolder* holder) {
    m_Bullets += holder->TakeAmmo(AIAT_BULLET, std::max(0, Tuning().maxNumber - m_Bullets));
    m_Grenades += holder->TakeAmmo(AIAT_GRENADE, std::max(0, Tuning().numGrenades - m_Grenades));
}

// ---- Inherited ---------------------------------------------------------------------------------------------

void AIWeaponMoritiaMk2Grenade::UpdateBounds() {
    AIWeapon::UpdateBounds();
    PlaceSoundsAt(kSoundPoint);
}

void AIWeaponMoritiaMk2Grenade::BuildCollidables() {
    BuildBulletWeaponCollidables(m_MuzzleFlash, m_Tracer, kMuzzleFlashResource, kTracerResource);
}

void AIWeaponMoritiaMk2Grenade::DeclareVariables() {
    AIWeapon::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableTemplate<int32_t>(kBulletAmmo, m_Bullets));
    set->Add(new PQVariableTemplate<int32_t>(kGrenadeAmmo, m_Grenades));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    int32_t zero = 0;
    group->Add(new PQVariableTemplate<int32_t>(kBurstNum, zero));
    set->Add(group);
    group->SetLocked(kLockedAgainstValidation);
    m_QuickSave = group;
    WriteVariables();
}

void AIWeaponMoritiaMk2Grenade::ReadVariables() {
    AIWeapon::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = Member<PQVariableTemplate<int32_t>>(set, kBulletAmmo))
        m_Bullets = std::clamp(v->Get(), 0, Tuning().maxNumber);
    if (auto* v = Member<PQVariableTemplate<int32_t>>(set, kGrenadeAmmo))
        m_Grenades = std::clamp(v->Get(), 0, Tuning().numGrenades);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    if (auto* v = Member<PQVariableTemplate<int32_t>>(Member<PQVariableSet>(set, kQuickSaveGroup), kBurstNum))
        m_BurstNum = v->Get();
}

void AIWeaponMoritiaMk2Grenade::WriteVariables() {
    AIWeapon::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = Member<PQVariableTemplate<int32_t>>(set, kBulletAmmo)) v->SetValue(m_Bullets);
    if (auto* v = Member<PQVariableTemplate<int32_t>>(set, kGrenadeAmmo)) v->SetValue(m_Grenades);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || !m_QuickSave) return;
    m_QuickSave->SetLocked(0);
    if (auto* v = Member<PQVariableTemplate<int32_t>>(m_QuickSave, kBurstNum)) v->SetValue(m_BurstNum);
    m_QuickSave->SetLocked(kLockedAgainstValidation);
}

// ---- Firing -------------------------------------------------------------------------------------------------

bool AIWeaponMoritiaMk2Grenade::WantsFire1() const {
    return GetDesiredMode() == AIWEAPMODE_FIRE1 && m_Bullets >= 1;
}

bool AIWeaponMoritiaMk2Grenade::WantsFire2() const {
    return GetDesiredMode() == AIWEAPMODE_FIRE2 && m_Grenades >= 1;
}

bool AIWeaponMoritiaMk2Grenade::RunFireBranches(double now) {
    if (WantsFire2()) {
        SetModeDirect(AIWEAPMODE_FIRE2);
        StartAnim(AIWAS_FIRE2, now, true);
        return true;
    }
    if (!WantsFire1()) return false;
    const LauncherTuning& tuning = Tuning();
    ++m_BurstNum;
    SetModeDirect(AIWEAPMODE_FIRE1);
    if (m_BurstNum > tuning.burstNumber) {
        // The burst is over: a pause in hand, with the tail-off when it takes time.
        StartAnim(AIWAS_INHAND, now, true);
        m_BurstNum = 0;
        SetModeTimes(GetModeStartTime(), GetModeStartTime() + tuning.burstPause);
        if (tuning.burstPause > 0.0) {
            PlayWeaponSound(SOUND_TAILOFF_PRIMARY, nullptr);
            SetFiredSinceRest(false);
        }
    } else {
        StartAnim(AIWAS_FIRE1, now, true);
        SetModeTimes(GetModeStartTime(), GetModeStartTime() + tuning.interval);
        Shoot(1.0f);
    }
    AIWeaponHolder* holder = GetHolder();
    if (!IsPrimaryFiring() && holder && holder->IsLocalPlayerInMultiplayer()) {
        SendPrimaryShot();
        SetPrimaryFiring(true, true);
    }
    return true;
}

void AIWeaponMoritiaMk2Grenade::AfterTransitions(double now) {
    if (!IsActive() || GetMode() != AIWEAPMODE_FIRE2) return;
    const double launch = GetModeStartTime() + kLaunchFraction * (GetModeEndTime() - GetModeStartTime());
    if (!(launch < now && now - FrameStep() < launch)) return;
    LaunchGrenade();
    AIWeaponHolder* holder = GetHolder();
    if (holder && holder->IsLocalPlayerInMultiplayer()) SendSecondaryShot();
}

void AIWeaponMoritiaMk2Grenade::RunRemoteSimulation(double now) {
    if (!IsPrimaryFiring()) {
        SetModeTimes(now, GetModeEndTime());
        return;
    }
    // The next shot's time is kept in the mode start time; a long frame catches up, within a
    // bound, so that a stale time never fires a flood.
    double next = GetModeStartTime();
    for (int shots = 0; next < now; ++shots) {
        if (shots == kMaxRemoteShotsPerFrame) {
            next = now;
            break;
        }
        Shoot(0.0f);
        next += Tuning().interval;
    }
    SetModeTimes(next, GetModeEndTime());
}

void AIWeaponMoritiaMk2Grenade::Shoot(float damageScale) {
    const LauncherTuning& tuning = Tuning();
    PlayWeaponSound(SOUND_SHOT_PRIMARY, this);
    const bool player = IsPlayerHeld();
    AIWeaponHolder* holder = GetHolder();
    // Another machine's player spends and shakes on its own machine.
    if (player && !(holder && holder->IsRemotePlayer())) {
        if (m_Bullets > 0) --m_Bullets;
        const double now = GameTime::GetSessionGameTime();
        CameraShakerRotate::Start(now, now + tuning.shakeTime, tuning.shakeAngles, Vec3{}, true, false, false, true);
    }
    const Vec3& muzzle = player ? kMuzzlePlayer : kMuzzleWorld;
    if (ParticleSystemMuzzleFlash* flash = m_MuzzleFlash.Get()) flash->Start(GetMatrix(), muzzle, player);
    Vec3 origin, direction;
    GetShotRay(origin, direction);
    float spread = tuning.spreadFirst;
    if (GetFiredSinceRest()) {
        spread = tuning.spread;
        if (holder && holder->IsCrouching()) spread *= TuningDataManager::Instance()->GetValue(kCrouchAccuracyValue);
    }
    Vec3 last;
    FireHitScan(last, origin, direction, tuning.range, spread, 0.0f, tuning.strength, 1, damageScale);
    if (ParticleSystemTracerFire* tracer = m_Tracer.Get()) tracer->Fire(origin, last, muzzle, GetMatrix());
    SetFiredSinceRest(true);
}

void AIWeaponMoritiaMk2Grenade::LaunchGrenade() {
    const LauncherTuning& tuning = Tuning();
    PlayWeaponSound(SOUND_SHOT_SECONDARY, nullptr);
    AIWeaponHolder* holder = GetHolder();
    if (IsPlayerHeld() && !(holder && holder->IsRemotePlayer())) {
        if (m_Grenades > 0) --m_Grenades;
        const double now = GameTime::GetSessionGameTime();
        CameraShakerRotate::Start(now, now + tuning.joltTime, {tuning.joltAngle, 0, 0}, Vec3{}, false, true, true, true);
    }
    Vec3 at;
    TransformPoint(kLauncherMouth, GetMatrix(), at);
    const Vec3 velocity = Vec3TransformNormal({0.0f, tuning.launchVelY, tuning.launchVelZ}, GetMatrix());
    auto* grenade = new AIMissileMoritiaMk2Grenade;
    grenade->Launch(at, velocity, GetOwner());
    ++m_Launches;
}
