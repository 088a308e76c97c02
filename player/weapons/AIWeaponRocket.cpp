/*
 * Runs a launcher with two ways of firing that both end in LaunchRocket, which spends one rocket
 * and sends it from the next tube. The first trigger fires a stream whose pauses shrink as the
 * burst number grows. Holding the second enters a lock mode, where BeforeTransitions calls
 * UpdateLockOn to keep, drop and seek targets in the lock slots; letting go launches one rocket
 * for each lock. Slot i and lock sprite i belong together by index. Tuning and class data are
 * shared by all launchers, and the tuning is read when the first one is built.
 */
#include "player/weapons/AIWeaponRocket.h"

#include <algorithm>
#include <cmath>

#include "ai/AIEntity.h"
#include "ai/AIEntityGeometry.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "models/CameraShake.h"
#include "packages/tuning/TuningDataManager.h"
#include "particles/effects/ResourceObjectSFXRocket.h"
#include "platform/math/Math.h"
#include "player/weapons/AIMissileRocket.h"
#include "render/screen/ScreenSprite.h"
#include "ui/hud/HUDManager.h"
#include "world/CollisionQuery.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(AIWeaponRocket, 1);

namespace {

const char* const kAmmoRocket = "AmmoRocket";
constexpr uint32_t kRocketPlayNowLooped = 0x109;
// In the weapon's frame: where the sounds sit and where the tubes' path runs.
const Vec3 kRocketSoundPoint{0.125f, -0.0875f, 0.85f};
const Vec3 kRocketBarrelFrom{0.17f, -0.05f, 0.0f};
const Vec3 kRocketBarrelTo{0.17f, -0.05f, 0.5f};

// Made at the first call and never deleted, so it stays valid for a weapon destroyed late at exit.
AIWeaponClassData& RocketData() {
    static AIWeaponClassData* data = new AIWeaponClassData(
        "USEROCKETLAUNCHER", "PICKUPROCKETLAUNCHER",
        {AIWAS_PICKUP, AIWAS_INHAND, AIWAS_FIRE1, AIWAS_FIRE2, AIWAS_RELOAD, AIWAS_OFFSCREEN1, AIWAS_OFFSCREEN2,
         AIWAS_OFFSCREEN3, AIWAS_PUTONBACK, AIWAS_TAKEOFFBACK, AIWAS_THROWAWAY});
    return *data;
}

// One changeable copy for all launchers. It holds the struct's defaults until a launcher is built
// while no other exists, which reads the tuning again and overwrites anything set before.
RocketLauncherTuning& WeaponRocketTuning() {
    static RocketLauncherTuning tuning;
    return tuning;
}

using aigeometry::Row;

// Drops the fraction, so 3.9 gives 3. NaN, infinity and negatives give 0. The cap comes before the
// cast because converting a float beyond the integer's range is undefined.
int32_t Count(float value, int32_t most) {
    return std::isfinite(value) && value > 0.0f ? int32_t(std::min(value, float(most))) : 0;
}

double Seconds(float value) {
    return std::isfinite(value) ? std::max(0.0, double(value)) : 0.0;
}

// The limits are kept as sines because UpdateLockOn compares them with the components of a unit
// vector, which saves an arcsine per lock. 30 degrees gives about 0.5. Past 90 degrees the sine
// falls again, so 120 would limit like 60.
float SineOfDegrees(float degrees) {
    return std::isfinite(degrees) ? std::sin(degrees * RocketLauncherTuning::kDegreesToRadians) : 0.0f;
}

}  // namespace

// ---- Tuning -----------------------------------------------------------------------------------

RocketLauncherTuning RocketLauncherTuning::Read() {
    TuningDataManager* m = TuningDataManager::Instance();
    auto v = [m](int id) { return m->GetValue(id); };
    RocketLauncherTuning t;
    t.maxRockets = Count(v(1264), 1000000);
    t.speedupNum = Count(v(1266), 1000000);
    t.delayMax = Seconds(v(1267));
    t.delayMin = Seconds(v(1268));
    t.joltTime = Seconds(v(1269));
    t.joltAngle = std::isfinite(v(1270)) ? v(1270) * kDegreesToRadians : 0.0f;
    // This number sizes both the lock slots and the lock sprites, hence its own, tighter cap.
    t.maxNumber = Count(v(1271), kMostLockSlots);
    t.maxRange = std::isfinite(v(1272)) ? std::max(0.0f, v(1272)) : 0.0f;
    t.sinMaxAngleX = SineOfDegrees(v(1273));
    t.sinMaxAngleY = SineOfDegrees(v(1274));
    t.sinShowAngleX = SineOfDegrees(v(1275));
    t.sinShowAngleY = SineOfDegrees(v(1276));
    t.lockJoltTime = Seconds(v(1277));
    t.lockJoltAngle = std::isfinite(v(1278)) ? v(1278) * kDegreesToRadians : 0.0f;
    return t;
}

const RocketLauncherTuning& AIWeaponRocket::GetTuning() { return WeaponRocketTuning(); }
// Reaches every launcher at once, but lock slots and sprites already made are not removed when the
// new number is smaller.
void AIWeaponRocket::SetTuning(const RocketLauncherTuning& tuning) { WeaponRocketTuning() = tuning; }
AIWeaponClassData& AIWeaponRocket::SharedClassData() { return RocketData(); }
AIWeaponClassData& AIWeaponRocket::GetClassData() const { return RocketData(); }

// Maps the count left after a shot to a tube in a grid of five by five, in the weapon's frame. 4
// gives column 0 of row 0 (x 0.1375, y -0.0875) and 5 gives column 0 of row 1 (x 0.1375, y -0.05),
// so the path steps to a neighbour at a row's end. From 25 on the grid repeats. The count must not
// be negative, or the remainders would be too.
Vec3 AIWeaponRocket::TubePoint(int32_t rocketsLeft) {
    int32_t c = rocketsLeft % 5;
    const int32_t r = (rocketsLeft / 5) % 5;
    // Row by row, each row the other way round.
    if (r % 2 == 0) c = 4 - c;
    return {0.1375f + 0.0375f * float(c), -0.0875f + 0.0375f * float(r), 0.0f};
}

// Falls in a straight line from delayMax to delayMin over the first speedupNum shots, then stays
// there. With 10 shots, 0.5 s and 0.1 s, a burst number of 5 gives 0.3 s. A speedupNum of 0 goes
// straight to delayMin and never divides.
double AIWeaponRocket::StreamInterval(int32_t fired, const RocketLauncherTuning& tuning) {
    const int32_t n = tuning.speedupNum;
    if (fired >= n || n <= 0) return tuning.delayMin;
    const double u = double(fired) / double(n);
    return (1.0 - u) * tuning.delayMax + u * tuning.delayMin;
}

// ---- Construction -------------------------------------------------------------------------------

AIWeaponRocket::AIWeaponRocket() {
    SetFirstPersonModel(kFirstPersonModel);
    SetThirdPersonModel(kThirdPersonModel);
    if (ResourceObjectModel* world = GetThirdPersonModel()) SetModel(world);
    GetRenderInstance()->SetVisible(true);
    // Must come before AddInstance, which ends the zero count, and before the ammo is filled from
    // the tuning.
    if (RocketData().instances == 0) {
        WeaponRocketTuning() = RocketLauncherTuning::Read();
        AIMissileRocket::AddClassUser();
    }
    RocketData().AddInstance(GetFirstPersonModel());
    m_Ammo = WeaponRocketTuning().maxRockets;
    if (ResourceObjectSFXRocket* effects = ResourceObjectSFXRocket::GetInstance()) {
        SetSound(SOUND_SHOT_PRIMARY, effects->GetSoundShotPrimary());
        SetSound(SOUND_SHOT_SECONDARY, effects->GetSoundShotSecondary());
        SetSound(SOUND_EMPTY, effects->GetSoundEmpty());
        SetSound(SOUND_RELOAD, effects->GetSoundReload());
        RefreshSounds();
        m_LockOnSound.Make(effects->GetSoundLockOn());
    }
}

AIWeaponRocket::~AIWeaponRocket() {
    m_TargetInfos.clear();
    // The sprites were made by the HUD manager and go back through it; the manager is not touched
    // when this weapon never had any.
    if (!m_LockSprites.empty()) {
        HUDManager& hud = HUDManager::Instance();
        for (ScreenSprite* sprite : m_LockSprites) hud.DestroySprite(sprite);
        m_LockSprites.clear();
    }
    m_LockOnSound.Release();
    // The count falls first, so that the last launcher sees 0 and gives back the class use that
    // the first one took.
    RocketData().RemoveInstance();
    if (RocketData().instances == 0) AIMissileRocket::RemoveClassUser();
}

// ---- Class operations -----------------------------------------------------------------------------

void AIWeaponRocket::TransferAmmoTo(AIWeaponHolder* holder) {
    if (holder) GiveAmmoTo(holder, AIAT_ROCKET, m_Ammo);
}

void AIWeaponRocket::CreateHUDSprites() {
    CreatePanelHUDSprites({132, 704, 96, 0, 64});
    // Lock sprites are only for a weapon the player holds; others keep locks without showing them.
    if (!IsPlayerHeld()) return;
    HUDManager& hud = HUDManager::Instance();
    // A second call adds no further set. Each sprite starts hidden and transparent until its slot
    // holds a lock.
    if (m_LockSprites.empty()) {
        for (int32_t i = 0; i < WeaponRocketTuning().maxNumber; ++i) {
            ScreenSprite* lock = hud.CreateSprite(false);
            lock->SetPosition(0.0f, 0.0f, 0.0f);
            lock->SetFrame(0, 160, 320, 32, 32);
            lock->width = 32.0f;
            lock->height = 32.0f;
            lock->SetColour(1.0f, 1.0f, 1.0f, 0.0f);
            lock->SetShown(false);
            m_LockSprites.push_back(lock);
        }
    }
}

void AIWeaponRocket::UpdateHUD() {
    AIWeapon::UpdateHUD();
    if (IsPlayerHeld()) HUDManager::Instance().ShowWeaponName(GetHUDName().c_str());
}

void AIWeaponRocket::RefillAmmo() {
    m_Ammo = WeaponRocketTuning().maxRockets;
    AIWeapon::RefillAmmo();
}

bool AIWeaponRocket::IsObstructed() { return IsPathBlocked(kRocketBarrelFrom, kRocketBarrelTo); }

void AIWeaponRocket::StartReload() {
    AIWeapon::StartReload();
    ExtendAnim(AIWAS_RELOAD);
}

// With the second trigger wished for and a rocket left, the base's dry fire is skipped. With no
// rockets it runs for either trigger.
void AIWeaponRocket::UpdateDryFire(double now) {
    if (GetDesiredMode() == AIWEAPMODE_FIRE2 && m_Ammo >= 1) return;
    AIWeapon::UpdateDryFire(now);
}

// ---- Inherited ----------------------------------------------------------------------------------------

void AIWeaponRocket::UpdateBounds() {
    AIWeapon::UpdateBounds();
    PlaceSoundsAt(kRocketSoundPoint);
    Vec3 at;
    TransformPoint(kRocketSoundPoint, GetMatrix(), at);
    // The lock-on sound is a member apart from the SetSound ones, so it is moved separately.
    m_LockOnSound.MoveTo(at);
}

// Builds the lock slots and no collision shape. It only adds what is lacking, so it can be called
// again, as firing and locking do when they find no slots. The slots are held by pointer, so their
// addresses survive the list's growth.
void AIWeaponRocket::BuildCollidables() {
    const auto slots = size_t(WeaponRocketTuning().maxNumber);
    m_LockSprites.reserve(slots);
    while (m_TargetInfos.size() < slots) m_TargetInfos.push_back(std::make_unique<AIRocketTargetInfo>());
}

void AIWeaponRocket::DeclareVariables() {
    AIWeapon::DeclareVariables();
    GetVariableSet()->Add(new PQVariableTemplate<int32_t>(kAmmoRocket, m_Ammo));
    DeclareBurstQuickSave(kQuickSaveGroup);
    // Comes last, when the variables above have been declared and can take their first values.
    WriteVariables();
}

void AIWeaponRocket::ReadVariables() {
    AIWeapon::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // A missing variable leaves the ammo as it was. A saved 40 with a maximum of 25 loads as 25.
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(set, kAmmoRocket))
        m_Ammo = std::clamp(v->Get(), 0, WeaponRocketTuning().maxRockets);
    ReadBurstQuickSave(set, kQuickSaveGroup);
}

void AIWeaponRocket::WriteVariables() {
    AIWeapon::WriteVariables();
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(GetVariableSet(), kAmmoRocket)) v->SetValue(m_Ammo);
    WriteBurstQuickSave();
}

// ---- The mode machine's own parts ---------------------------------------------------------------

bool AIWeaponRocket::WantsFire1() const {
    return GetDesiredMode() == AIWEAPMODE_FIRE1 && m_Ammo >= 1;
}

bool AIWeaponRocket::WantsFire2() const {
    // False once the lock mode is running, or a held trigger would start that mode afresh on each
    // pass.
    return GetDesiredMode() == AIWEAPMODE_FIRE2 && m_Ammo >= 1 && GetMode() != AIWEAPMODE_INHAND2;
}

bool AIWeaponRocket::RunFireBranches(double now) {
    // Asked before the first trigger. No rocket leaves here: the mode only begins gathering locks,
    // under the in-hand animation.
    if (WantsFire2()) {
        SetModeDirect(AIWEAPMODE_INHAND2);
        StartAnim(AIWAS_INHAND, now, true);
        return true;
    }
    if (!WantsFire1()) return false;
    SetModeDirect(AIWEAPMODE_FIRE1);
    StartAnim(AIWAS_FIRE1, now, true);
    // The stream's pace, not the animation's, ends the mode.
    SetModeTimes(GetModeStartTime(), GetModeStartTime() + StreamInterval(GetBurstNum(), WeaponRocketTuning()));
    // Comes after the interval is worked out, because firing raises the burst number. A shot at
    // burst number 0 is thus followed by the full delayMax.
    FirePrimary(now);
    return true;
}

// The lock mode does not end with its animation: the animation starts again and the mode stays
// until UpdateLockOn changes it or another transition does. False leaves the other modes to the
// caller.
bool AIWeaponRocket::AdvanceClassMode(double now) {
    if (GetMode() != AIWEAPMODE_INHAND2) return false;
    StartAnim(AIWAS_INHAND, now, true);
    return true;
}

void AIWeaponRocket::BeforeTransitions(double now) {
    if (GetMode() == AIWEAPMODE_INHAND2) UpdateLockOn(now);
}

// ---- Firing -------------------------------------------------------------------------------------------------

void AIWeaponRocket::FirePrimary(double now) {
    PlayWeaponSound(SOUND_SHOT_PRIMARY, nullptr);
    CameraShakerRotate::Start(now, now + WeaponRocketTuning().joltTime, {WeaponRocketTuning().joltAngle, 0, 0}, Vec3{}, false, true, true,
                              true);
    // With a tuned slot number of 0 the list is still empty after this, and a blank slot is passed
    // instead, since a launch needs one.
    if (m_TargetInfos.empty()) BuildCollidables();
    if (!m_TargetInfos.empty())
        LaunchRocket(*m_TargetInfos.front());
    else
        LaunchRocket(AIRocketTargetInfo());
    SetBurstNum(GetBurstNum() + 1);
}

void AIWeaponRocket::LaunchRocket(const AIRocketTargetInfo& slot) {
    // The primary fire and the volley never ask with nothing left; the floor keeps it so.
    m_Ammo = std::max(0, m_Ammo - 1);
    Vec3 tube;
    // The ammo is already lowered, so it is the tube's index: firing the 25th rocket uses index
    // 24, and the last one index 0.
    TransformPoint(TubePoint(m_Ammo), GetMatrix(), tube);
    // Rockets leave along the weapon's own forward row, while locks are sought along the aim
    // matrix, which may differ.
    const Vec3 direction = Row(GetMatrix(), 2);
    auto* rocket = new AIMissileRocket;
    // The slot is only lent for this call: the volley clears it straight afterwards, and
    // FirePrimary may pass a temporary.
    rocket->Launch(tube, direction, GetOwner(), slot);
    ++m_Launches;
}

const Matrix44& AIWeaponRocket::AimMatrix() const {
    const Matrix44* aim = GetAimMatrix();
    return aim ? *aim : GetMatrix();
}

const AIRocketTargetInfo* AIWeaponRocket::GetLockSlot(int32_t i) const {
    return i >= 0 && size_t(i) < m_TargetInfos.size() ? m_TargetInfos[size_t(i)].get() : nullptr;
}

int32_t AIWeaponRocket::GetLocksHeld() const {
    int32_t held = 0;
    for (const auto& slot : m_TargetInfos) held += slot->GetTarget() ? 1 : 0;
    return held;
}

ScreenSprite* AIWeaponRocket::GetLockSprite(int32_t i) const {
    return i >= 0 && size_t(i) < m_LockSprites.size() ? m_LockSprites[size_t(i)] : nullptr;
}

// There can be fewer sprites than slots, or none when the player does not hold the weapon, hence
// the range check.
void AIWeaponRocket::HideLockSprite(size_t i) {
    if (i >= m_LockSprites.size()) return;
    m_LockSprites[i]->SetColour(1.0f, 1.0f, 1.0f, 0.0f);
    m_LockSprites[i]->SetShown(false);
}

void AIWeaponRocket::DropLocks() {
    for (size_t i = 0; i < m_TargetInfos.size(); ++i) {
        m_TargetInfos[i]->Clear();
        HideLockSprite(i);
    }
    m_LockOnSound.Stop();
}

// Fills one empty slot and raises the held count only if it finds a target. The ray starts one
// unit ahead of the aim's origin and ends at maxRange from it. Its swept box picks the candidates,
// then each is tested for a zone on the ray. They are taken in list order, with no comparison of
// distance.
void AIWeaponRocket::SearchSlot(size_t slot, const Matrix44& aim, int32_t& held) {
    const Vec3 t = Row(aim, 3);
    const Vec3 f = Row(aim, 2);
    CollisionQuery query;
    query.Set(t + f, t + f * WeaponRocketTuning().maxRange, 0.0f, 1.0f, 1.0f, 1.0f);
    std::vector<WorldObject*> candidates;
    WorldQueryManager::Instance().GenerateObjectList(candidates, query.m_SweptBox, AITYPEID_BUG);
    AIRocketTargetInfo& info = *m_TargetInfos[slot];
    for (WorldObject* object : candidates) {
        auto* candidate = AIEntity::From(object);
        if (!candidate) continue;
        // A hit shortens the query to its zone: each candidate is asked with the whole ray.
        CollisionQuery probe = query;
        const int zone = candidate->FindRocketTargetZone(probe);
        if (zone < 0) continue;
        // A lock is a pair of target and zone, so several slots may hold one target as long as
        // their zones differ.
        bool taken = false;
        for (size_t j = 0; j < m_TargetInfos.size() && !taken; ++j)
            taken = j != slot && m_TargetInfos[j]->GetTarget() == candidate && m_TargetInfos[j]->GetPointIndex() == zone;
        // The first candidate whose zone no other slot holds.
        if (taken) continue;
        info.SetTarget(candidate);
        info.SetPointIndex(zone);
        ++held;
        return;
    }
}

void AIWeaponRocket::UpdateLockOn(double now) {
    if (m_TargetInfos.empty()) BuildCollidables();
    // The trigger was let go. Only a wish for the in-hand mode launches the volley; any other
    // wish, or a volley without a launch, goes back to in-hand, and the locks are lost.
    if (GetDesiredMode() != AIWEAPMODE_FIRE2) {
        if (GetDesiredMode() == AIWEAPMODE_INHAND && LaunchLockedVolley(now)) {
            SetModeDirect(AIWEAPMODE_FIRE2);
            StartAnim(AIWAS_FIRE2, now, false);
        } else {
            SetModeDirect(AIWEAPMODE_INHAND);
        }
        // Must follow the volley, which reads its targets from these slots.
        DropLocks();
        return;
    }
    const RocketLauncherTuning& tuning = WeaponRocketTuning();
    const Matrix44& aim = AimMatrix();
    // Counted afresh on each pass, from locks kept and locks found. Once it reaches the ammo,
    // empty slots are no longer searched: with 2 rockets left and two locks counted, a third is
    // not sought.
    int32_t held = 0;
    for (size_t i = 0; i < m_TargetInfos.size(); ++i) {
        AIRocketTargetInfo& info = *m_TargetInfos[i];
        if (AIEntity* target = info.GetTarget()) {
            Vec3 local;
            // In the aim's frame, x and y of the unit direction are the sines of the sideways and
            // upward angles. A point at (3, 0, 4) gives x 0.6, which loses the lock if
            // sinMaxAngleX is 0.5.
            InverseTransformPoint(target->GetRocketTargetPoint(info.GetPointIndex()), aim, local);
            const Vec3 n = Vec3Normalize(local);
            // The box's limits keep the lock; nothing asks whether the zone is in front.
            if (target->GetHealth() <= 0.0f || n.x < -tuning.sinMaxAngleX || n.x > tuning.sinMaxAngleX ||
                n.y < -tuning.sinMaxAngleY || n.y > tuning.sinMaxAngleY) {
                info.Clear();
                HideLockSprite(i);
                // The freed slot stays empty for the rest of this pass and can be searched on the
                // next one.
                continue;
            }
            ++held;
            if (i < m_LockSprites.size()) {
                ScreenSprite* sprite = m_LockSprites[i];
                Vec3 at;
                // The sprite is placed one unit from the aim's origin towards the target, not at
                // the target itself.
                TransformPoint(n, aim, at);
                sprite->SetWorldPosition(at.x, at.y, at.z);
                // Inside the narrower show angles the sprite is opaque, elsewhere half
                // transparent; this changes only the look, not the lock.
                const bool centred = std::fabs(n.x) <= tuning.sinShowAngleX && std::fabs(n.y) <= tuning.sinShowAngleY;
                sprite->SetColour(1.0f, 1.0f, 1.0f, centred ? 1.0f : 0.5f);
                sprite->SetShown(true);
            }
        } else if (held < m_Ammo) {
            // A lock found here gets its sprite on the next pass, when the branch above places it.
            SearchSlot(i, aim, held);
        }
    }
    // One looped sound serves all locks. It is started only when silent, as this runs on every
    // pass of the mode.
    if (held == 0) {
        m_LockOnSound.Stop();
    } else if (m_LockOnSound.Get() && !m_LockOnSound.IsPlaying()) {
        AudioPlayableManager::Instance().Play(m_LockOnSound.Get(), GetSoundFlags() | kRocketPlayNowLooped, nullptr,
                                              GetSoundPriority());
    }
}

// Launches in slot order within one call and empties each slot that held a target. With 3 locks
// and 2 rockets, the first two fire and the third is cleared. However many leave, there is one
// camera jolt and one sound; with none, neither, and false tells UpdateLockOn to return to
// in-hand.
bool AIWeaponRocket::LaunchLockedVolley(double now) {
    int32_t launched = 0;
    for (auto& slot : m_TargetInfos) {
        if (!slot->GetTarget()) continue;
        // Locks beyond the rockets left are dropped.
        if (m_Ammo >= 1) {
            LaunchRocket(*slot);
            ++launched;
        }
        slot->Clear();
    }
    if (launched == 0) return false;
    CameraShakerRotate::Start(now, now + WeaponRocketTuning().lockJoltTime, {WeaponRocketTuning().lockJoltAngle, 0, 0}, Vec3{}, false, true,
                              true, true);
    PlayWeaponSound(SOUND_SHOT_SECONDARY, nullptr);
    return true;
}
