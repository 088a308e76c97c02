/*
 * Flies a bug that fights with fire, either spraying flames along its flight or spitting fireballs
 * at a target, as its attack type says. At the start of a leg PlanFightLeg starts the flight and
 * then plans the attack: it queues the animations, sets the spray's times or requests a fireball,
 * and records when these end. ProcessFightFrame then acts on those times: it launches a fireball
 * that is due, plans the next one, keeps the spray's source on the head and stops the looping
 * sound. The spray holds pointers into the bug, so BuildCollidables sets them again whenever it
 * runs.
 */
#include "ai/bugs/AIBugHopperFirefly.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "ai/AIAnimation.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIRules.h"
#include "ai/bugs/AIMissileFirefly.h"
#include "ai/bugs/BugKindData.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "models/ResourceObjectAnimationSet.h"
#include "particles/systems/ParticleSystemExplosion.h"
#include "particles/systems/ParticleSystemFireflySpray.h"
#include "particles/effects/ResourceObjectSFXGroundBug.h"
#include "render/models/RenModelInstance.h"

PQ_REGISTER_BUILDER(AIBugHopperFirefly, 0);
PQ_ENUM_NAMES(eAIFireflyAttackType, "AIFIREFLY_FIRESPRAY", "AIFIREFLY_FIREBALL");

namespace {

using aigeometry::Row;

// The flyer table, the dead pose being the live model's glide, then the three fire sets.
const char* const kHopperFireflyAnimNames[AIBugHopperFirefly::ANIM_FIRE_COUNT] = {
    "StaticIdle", "StaticAlert", "StaticAttack", "StaticTurnRight90", "StaticTurnLeft90", "FlyingUnladenFlap",
    "FlyingUnladenGlide", "", "", "FlutterLeft", "FlutterRight", "", "FightPreStrike", "FightStrike", "", "",
    "TempDying", "FlyingUnladenGlide", "FireSpray", "FireBallSpit", "FireBurst"};
// Row order matters here: the fight code asks for row 1 as the head, which carries the spray's
// source, and row 2 as the jaw, which fireballs leave from. The body fills both row 0 and row 3.
const char* const kHopperFireflyPartNames[AIBugFlyerBase::kHitZoneRows] = {
    "Body_A_Child",       "Head_A_Child",       "BJaw_A_Child",       "Body_A_Child",       "Ass_A_Child_Bone23",
    "Ass_A_Child_Bone24", "Ass_A_Child_Bone25", "Ass_A_Child_Bone26", "Ass_A_Child_Bone27", "Ass_A_Child_Bone28"};
const char* const kDeadPartNames[AIBugFlyerBase::kHitZoneRows] = {
    "Body_A_Child",          "Object01_Child",        "Object02_Child",        "Object24_Child",
    "Object03_Child_Bone23", "Object03_Child_Bone24", "Object03_Child_Bone25", "Object03_Child_Bone26",
    "Object03_Child_Bone27", "Object03_Child_Bone28"};
const char* const kAttackType = "AttackType";
const char* const kReqFireBall = "m_reqFireBall";
const char* const kDesFireTime = "m_desFireTime";
const char* const kHopperFireflySpray = "m_pSpray";
const char* const kPlayingSpray = "m_bPlayingSprayAudio";
const char* const kSprayEnd = "m_sprayEndTime";
// Sprays queued on one leg at the most (a long leg of short sprays cannot queue without end).
constexpr int kMaxSprays = 256;
// The spray sound loops until stopped.
constexpr uint32_t kSprayPlayFlags = play_flags::kPlayBeside | play_flags::kLoop;

struct HopperFireflyClassData : BugKindData {
    HopperFireflyClassData()
        : BugKindData({std::begin(kHopperFireflyAnimNames), std::end(kHopperFireflyAnimNames)}, AIBugHopperFirefly::ANIM_FIRE_COUNT,
                      {std::begin(kHopperFireflyPartNames), std::end(kHopperFireflyPartNames)}) {}
};

// The data is built on the first call, so it does not depend on the order in which static objects
// are set up.
HopperFireflyClassData& HopperFireflyData() {
    // Never destroyed: the references outlive every bug.
    static HopperFireflyClassData* data = new HopperFireflyClassData;
    return *data;
}

// The spray's source in the head's frame: (0, -1.5, -3.75), its axes a quarter turn about x.
Matrix44 SprayOffset() {
    Matrix44 o = MatrixIdentity();
    o.m[0][0] = 1; o.m[0][1] = 0; o.m[0][2] = 0; o.m[0][3] = 0;
    // The rows are the axes and row 3 the position: the spray's y axis runs along the head's z,
    // and its z axis along the head's negative y.
    o.m[1][0] = 0; o.m[1][1] = 0; o.m[1][2] = 1; o.m[1][3] = 0;
    o.m[2][0] = 0; o.m[2][1] = -1; o.m[2][2] = 0; o.m[2][3] = 0;
    o.m[3][0] = 0; o.m[3][1] = -1.5f; o.m[3][2] = -3.75f; o.m[3][3] = 1;
    return o;
}

}  // namespace

const char* AIBugHopperFirefly::GetAnimName(int anim) {
    return HopperFireflyData().AnimName(anim);
}

ResourceObjectAnimationSet* AIBugHopperFirefly::GetAnimSet(int anim) {
    return HopperFireflyData().AnimSet(anim);
}

int AIBugHopperFirefly::GetClassUserCount() {
    return HopperFireflyData().users;
}

uint64_t AIBugHopperFirefly::GetKillCount() {
    return HopperFireflyData().kills;
}

BugKindData* AIBugHopperFirefly::GetKindData() const {
    return &HopperFireflyData();
}

// Rounds the number of sprays up so that they cover the leg: a 2.5 s leg with 1 s sprays gives
// int(3.499) = 3, an exact 2 s leg gives int(2.999) = 2. A remainder under a thousandth of a spray
// adds none. The cap is applied before the cast, so a huge ratio cannot overflow the int.
int AIBugHopperFirefly::PathSprayCount(double legTime, float length) {
    // Written as negated comparisons so that a NaN also gives 0, as zero and negative values do.
    if (!(length > 0.0f) || !(legTime > 0.0)) return 0;
    return int(std::min(legTime / double(length) + 0.999, double(kMaxSprays)));
}

// Takes a point in the bug's own frame, z being ahead. The point must be level or below: (0, -1,
// 1) has an elevation of -45 degrees, (0, 1, 1) one of +45 and is refused. A level point straight
// behind gives an elevation of 180 degrees and fails as well.
bool AIBugHopperFirefly::InFiringWindow(const Vec3& local) {
    const float elevation = std::atan2(local.y, local.z);
    if (!(elevation >= -kMaxElevationDown && elevation <= 0.0f)) return false;
    const float azimuth = std::atan2(local.x, local.z);
    return azimuth >= -kMaxAzimuth && azimuth <= kMaxAzimuth;
}

// ---- Life ---------------------------------------------------------------------------------------

AIBugHopperFirefly::AIBugHopperFirefly() {
    SetUpKindModels(kModelName, kDeadModelName, kRocketTargetsName);
    AddChildPoints(HopperFireflyData().deadModel.Get(), {std::begin(kDeadPartNames), std::end(kDeadPartNames)});
    AABoundingBox box;
    box.Set({-4, -2, -2}, {4, 2, 2});
    SetModelBox(box);
    // The source matrix holds no real place until the first fighting frame sets it.
    m_SprayMatrix = MatrixIdentity();
    // Paired with RemoveClassUser in the destructor, which keeps the class's user count right.
    AddClassUser();
    SetMode(AIMODE_STILL);
}

AIBugHopperFirefly::~AIBugHopperFirefly() {
    RemoveClassUser();
    // The particle system is deleted only while the game is running; in other phases the bug just
    // lets go of its reference.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING)
        if (ParticleSystemFireflySpray* spray = m_pSpray.Get()) delete spray;
    m_pSpray.Reset(nullptr);
    // The sound must be stopped before it is handed back, since stopping works through the same
    // pointer.
    StopSpraySound();
    if (m_pSpraySound) AudioPlayableManager::ReturnToResource(m_pSpraySound);
    m_pSpraySound = nullptr;
}

bool AIBugHopperFirefly::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGHOPPERFIREFLY || AIBugFlyerBase::IsA(type);
}

AIEntity* AIBugHopperFirefly::Clone() {
    auto* copy = new AIBugHopperFirefly;
    CopyStateTo(copy);
    // The attack type is copied here, but a requested fireball, the spray and its sound are not:
    // the copy gets its own spray and sound from BuildCollidables.
    copy->m_AttackType = m_AttackType;
    return copy;
}

float AIBugHopperFirefly::GetSightRangeFactor() { return airules::Tuning(TUNE_SIGHT_FACTOR); }
float AIBugHopperFirefly::GetHeatStrength() { return airules::Tuning(TUNE_HEAT); }
float AIBugHopperFirefly::GetFireResistanceThreshold() { return airules::Tuning(TUNE_FIRE_THRESHOLD); }
float AIBugHopperFirefly::GetAttackForceBlast() { return airules::Tuning(TUNE_FORCE_BLAST); }
float AIBugHopperFirefly::GetAttackForceHeat() { return airules::Tuning(TUNE_FORCE_HEAT); }
float AIBugHopperFirefly::GetAttackForceCorrosive() { return airules::Tuning(TUNE_FORCE_CORROSIVE); }
float AIBugHopperFirefly::GetAttackForceInnerRadius() { return airules::Tuning(TUNE_INNER_RADIUS); }
float AIBugHopperFirefly::GetAttackForceOuterRadius() { return airules::Tuning(TUNE_OUTER_RADIUS); }
float AIBugHopperFirefly::GetNonPlayerDamageFactor() { return airules::Tuning(TUNE_NON_PLAYER); }

ResourceMaterial* AIBugHopperFirefly::GetDamageMaterial() {
    ResourceObjectSFXHopperFirefly* effects = ResourceObjectSFXHopperFirefly::GetInstance();
    return effects ? effects->GetMaterial() : nullptr;
}

void AIBugHopperFirefly::BuildCollidables() {
    AIBugFlyerBase::BuildCollidables();
    if (IsAlive()) {
        FillHitZoneTable();
        // A spray already present, such as one linked again by a quick save, is kept instead of
        // making a second.
        if (!m_pSpray.Get()) m_pSpray.Reset(new ParticleSystemFireflySpray(kSprayResourceName));
        if (ParticleSystemFireflySpray* spray = m_pSpray.Get()) {
            spray->m_pOwner = this;
            // The spray gets the address of the member, not a copy, so the value written in each
            // fighting frame reaches it without another call.
            spray->m_pEmitterMatrix = &m_SprayMatrix;
        }
    }
    // The sound is made once and kept. It stays null when the effects or the sound resource are
    // absent, so its users test it first.
    if (!m_pSpraySound)
        if (ResourceObjectSFXHopperFirefly* effects = ResourceObjectSFXHopperFirefly::GetInstance())
            if (ResourceSound* spurt = effects->GetSoundFireSpurt()) m_pSpraySound = spurt->CreatePlayable();
}

// ---- Properties -----------------------------------------------------------------------------------

void AIBugHopperFirefly::DeclareVariables() {
    AIBugFlyerBase::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // The attack type sits outside the locked group, so it is read and written in ordinary saves
    // too, while the state of a running attack is kept for quick saves.
    set->Add(new PQVariableEnum<eAIFireflyAttackType>(kAttackType, AIFIREFLY_FIRESPRAY));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    set->Add(group);
    group->Add(new PQVariableBool(kReqFireBall));
    group->Add(new PQVariableTemplate<float>(kDesFireTime, 0.0f));
    group->Add(new PQVariableAbstractRef(kHopperFireflySpray));
    group->Add(new PQVariableBool(kPlayingSpray));
    group->Add(new PQVariableTemplate<float>(kSprayEnd, -1.0f));
    group->SetLocked(kVariableValueLocked);
}

void AIBugHopperFirefly::ReadVariables() {
    AIBugFlyerBase::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* type = FindMember<PQVariableEnum<eAIFireflyAttackType>>(set, kAttackType)) m_AttackType = type->Get();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ || IsDummy()) return;
    auto* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
    if (!group) return;
    if (auto* v = FindMember<PQVariableBool>(group, kReqFireBall)) m_reqFireBall = v->Get();
    // The times are stored as floats and widened again here, so they come back rounded to float
    // precision.
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kDesFireTime)) m_desFireTime = double(v->Get());
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kHopperFireflySpray))
        m_pSpray.Reset(v->GetTargetAs<ParticleSystemFireflySpray>());
    if (auto* v = FindMember<PQVariableBool>(group, kPlayingSpray)) m_bPlayingSprayAudio = v->Get();
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kSprayEnd)) m_sprayEndTime = double(v->Get());
}

void AIBugHopperFirefly::WriteVariables() {
    AIBugFlyerBase::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* type = FindMember<PQVariableEnum<eAIFireflyAttackType>>(set, kAttackType)) type->Set(m_AttackType);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || IsDummy()) return;
    auto* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
    if (!group) return;
    // The group is unlocked just for these writes and locked again at the end.
    group->SetLocked(0);
    if (auto* v = FindMember<PQVariableBool>(group, kReqFireBall)) v->SetValue(m_reqFireBall);
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kDesFireTime)) v->SetValue(float(m_desFireTime));
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kHopperFireflySpray)) v->Set(m_pSpray.Get(), true);
    if (auto* v = FindMember<PQVariableBool>(group, kPlayingSpray)) v->SetValue(m_bPlayingSprayAudio);
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kSprayEnd)) v->SetValue(float(m_sprayEndTime));
    group->SetLocked(kVariableValueLocked);
}

// ---- Fighting -----------------------------------------------------------------------------------

void AIBugHopperFirefly::Spot() {
    SpotTarget(TUNE_RANGE_MIN, TUNE_RANGE_MAX, TUNE_CHANCE, TUNE_CONE);
}

// Uses the set's first variant. On failure it returns null and leaves `length` untouched, so a
// caller can put a default there beforehand, as PlanFireball does with 1.
AIAnimation* AIBugHopperFirefly::FireVariant(int anim, float& length) const {
    float found = 0.0f;
    AIAnimation* variant = VariantAt(KindAnimSet(anim), 0, found);
    if (!variant || !(found > 0.0f)) return nullptr;
    length = found;
    return variant;
}

// The flag is cleared even when nothing was playing or no audio manager exists.
void AIBugHopperFirefly::StopSpraySound() {
    if (m_pSpraySound && m_pSpraySound->IsPlaying())
        if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance()) manager->Stop(m_pSpraySound);
    m_bPlayingSprayAudio = false;
}

void AIBugHopperFirefly::StopSpray() {
    if (ParticleSystemFireflySpray* spray = m_pSpray.Get()) spray->SetSprayTimes(0.0, 0.0);
    StopSpraySound();
}

void AIBugHopperFirefly::StartSpraySound() {
    if (!m_pSpraySound) return;
    AudioPlayableManager::Instance().Play(m_pSpraySound, kSprayPlayFlags, nullptr, 0);
    m_bPlayingSprayAudio = true;
}

bool AIBugHopperFirefly::ProcessFightFrame() {
    const double now = airules::Now();
    if (GetMode() != AIMODE_FIGHTING) {
        // An end time of 0 closes the spray's interval while its start is kept.
        if (ParticleSystemFireflySpray* spray = m_pSpray.Get()) spray->SetSprayTimes(spray->GetStartTime(), 0.0);
        if (m_bPlayingSprayAudio) StopSpraySound();
        return false;
    }
    if (now > m_AnimTime1) NextFlightAnimation();
    if (m_AttackType == AIFIREFLY_FIREBALL) {
        // A due ball is launched before the next is planned, because planning can drop the target
        // and replace the fire time.
        if (m_reqFireBall && now > m_desFireTime && GetTarget()) LaunchFireball();
        if (now > m_AnimTime1) PlanFireball(false);
    }
    if (m_pSpraySound) {
        if (AudioPlayable3DExtended* placed = m_pSpraySound->GetInterface3D()) placed->SetPosition(GetPosition());
        // The sound loops, so it would play on past the last spray if it were not stopped here.
        if (now > m_sprayEndTime) StopSpraySound();
    }
    Matrix44 head;
    // Without a head part the bug's own matrix serves as the base.
    if (!PartMatrix(HitZoneComponent(1), head)) head = GetMatrix();
    // The offset stands on the left because points are row vectors here: it is applied first, in
    // the head's frame, and the head's matrix then carries it into the world.
    m_SprayMatrix = SprayOffset() * head;
    // A waypoint takes precedence over a flyer zone, the same order PlanFightLeg uses.
    if (GetNextWaypoint())
        ApplyFlightMatrix();
    else if (FindFlyerZone())
        FightThink();
    return true;
}

bool AIBugHopperFirefly::PlanFightLeg() {
    if (GetMode() == AIMODE_FIGHTING) {
        const bool onPath = GetNextWaypoint() != nullptr;
        const bool inZone = !onPath && FindFlyerZone();
        // The leg is started first, since the attack planners below take their times from its key
        // times.
        if (onPath)
            StartWaypointLeg();
        else if (inZone)
            StartZoneLeg();
        if (m_AttackType == AIFIREFLY_FIREBALL)
            PlanFireball(true);
        else if (onPath)
            PathSpray();
        else if (inZone)
            ZoneSpray();
        return true;
    }
    // A dying bug does not get another leg: its spray and sound end and it explodes where it is.
    if (GetMode() == AIMODE_DYING) {
        UpdateAttachedParticles(1, 1.0f, 1.0f);
        if (ParticleSystemFireflySpray* spray = m_pSpray.Get()) spray->SetSprayTimes(0.0, 0.0);
        StopSpraySound();
        auto* explosion = new ParticleSystemExplosion;
        explosion->Trigger(GetPosition(), 5.0f);
        return false;
    }
    return false;
}

// Looks for a target ahead, then behind, and accepts only one inside the flyer zone. With one
// found it steers for a point past it, so that the leg passes over the target; otherwise the base
// class chooses.
Vec3 AIBugHopperFirefly::ComputeSteerTarget() {
    AIMarkerBox* zone = GetFlyerZone();
    if (!zone) return AIBugFlyerBase::ComputeSteerTarget();
    const AABoundingBox box = zone->GetWorldBox();
    auto inZone = [&box](AIEntity* target) { return target && InBox(box, target->GetPosition(), true); };
    Spot();
    if (!inZone(GetTarget())) {
        // A look behind: the heading turned half round about the vertical.
        const Matrix44 m = GetMatrix();
        Matrix44 behind = m;
        // Only x and z of the side and forward axes change sign, so a forward axis of (0, 0, 1)
        // becomes (0, 0, -1), while the position stays.
        behind.m[0][0] = -m.m[0][0];
        behind.m[0][2] = -m.m[0][2];
        behind.m[2][0] = -m.m[2][0];
        behind.m[2][2] = -m.m[2][2];
        SetMatrix(behind);
        Spot();
        // The turned matrix serves the search alone and is put back before anything else uses it.
        SetMatrix(m);
        if (!inZone(GetTarget())) {
            SetTarget(nullptr, false);
            return AIBugFlyerBase::ComputeSteerTarget();
        }
    }
    // The target stays set when no point past it lies in the zone.
    Vec3 beyond;
    return PointBeyondTarget(box, *GetTarget(), beyond) ? beyond : AIBugFlyerBase::ComputeSteerTarget();
}

// Fills a path leg with sprays back to back, with or without a target. For a leg from 10 to 12.5 s
// and a 1 s spray, three are queued, 10 to 11, 11 to 12 and 12 to 13, so the last runs past the
// leg's end.
void AIBugHopperFirefly::PathSpray() {
    float length = 0.0f;
    AIAnimation* spray = FireVariant(ANIM_FIRE_SPRAY, length);
    // A spray of no length would never cover the leg: none is sprayed.
    if (!spray) return;
    const double t0 = GetKeyTime(0);
    const double t1 = GetKeyTime(1);
    const int count = PathSprayCount(t1 - t0, length);
    if (count <= 0) return;
    const double len = double(length);
    m_pAnim = spray;
    m_AnimTime0 = t0;
    m_AnimTime1 = t0 + double(count) * len;
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    // The first spray is split: its first quarter is blended in from the previous animation, and
    // the rest plays on from the same point, 0.25.
    blends.QueueTransition(spray, t0, t0 + len / 4.0, 0.0f, 0.25f, 1.0f, 1.0f);
    blends.QueueAnimation(spray, t0 + len / 4.0, t0 + len, 0.25f, 1.0f, 1.0f, 1.0f);
    for (int i = 1; i < count; ++i)
        blends.QueueAnimation(spray, t0 + double(i) * len, t0 + double(i + 1) * len, 0.0f, 1.0f, 1.0f, 1.0f);
    // Flames begin only after the blended quarter, at 10.25 s in the example above.
    if (ParticleSystemFireflySpray* system = m_pSpray.Get()) system->SetSprayTimes(t0 + len / 4.0, m_AnimTime1);
    m_sprayEndTime = m_AnimTime1;
    StartSpraySound();
}

void AIBugHopperFirefly::ZoneSpray() {
    // No spray while the bug is turning round in its zone.
    if (IsTurningInFlyerZone() && FindFlyerZone()) return;
    if (!GetTarget()) return;
    float length = 0.0f;
    AIAnimation* spray = FireVariant(ANIM_FIRE_SPRAY, length);
    if (!spray) return;
    const double t0 = GetKeyTime(0);
    const double t1 = GetKeyTime(1);
    const double mid = (t0 + t1) / 2.0;
    const double len = double(length);
    m_pAnim = spray;
    m_AnimTime0 = t0;
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    blends.QueueTransition(spray, t0, t0 + len / 4.0, 0.0f, 0.25f, 1.0f, 1.0f);
    blends.QueueAnimation(spray, t0 + len / 4.0, t0 + len, 0.25f, 1.0f, 1.0f, 1.0f);
    double g = t0 + len;
    // Adds sprays only while they start before the middle of the leg and end before the leg does.
    // With a leg from 0 to 10 s and a 2 s spray, the first takes 0 to 2, the loop adds 2 to 4 and
    // 4 to 6, and stops at 6 because that is past 5. The first spray is queued however short the
    // leg is.
    for (int i = 0; i < kMaxSprays && g + len < t1 && g < mid; ++i) {
        blends.QueueAnimation(spray, g, g + len, 0.0f, 1.0f, 1.0f, 1.0f);
        g += len;
    }
    m_AnimTime1 = g;
    if (ParticleSystemFireflySpray* system = m_pSpray.Get()) system->SetSprayTimes(t0 + len / 4.0, g);
    m_sprayEndTime = g;
    StartSpraySound();
}

// Plans one spit, or one flap when no shot is possible, and sets m_AnimTime1, after which
// ProcessFightFrame plans again. Started with a leg it begins at the leg's first key time,
// otherwise where the last animation ended, leaving no gap.
void AIBugHopperFirefly::PlanFireball(bool fromLegStart) {
    Spot();
    const double start = fromLegStart ? GetKeyTime(0) : m_AnimTime1;
    m_AnimTime0 = start;
    float length = 1.0f;
    AIAnimation* spit = FireVariant(ANIM_FIREBALL_SPIT, length);
    // The length is varied by a draw and the ball leaves halfway through. With a 2 s spit and a
    // draw of 0.5 the factor is 1, so the ball is due 1 s after the start.
    const double l = double(length) * (0.75 + 0.5 * airules::Fraction());
    const double fireTime = start + l / 2.0;
    // A shot due after the leg's end is given up by dropping the target, which selects the flap
    // below.
    if (fireTime > GetKeyTime(1)) SetTarget(nullptr, false);
    if (AIEntity* target = GetTarget()) {
        // The aim is checked for the moment of firing, not for now: the target's point is taken
        // that far ahead and compared with the bug's own pose on the leg at that time.
        const Vec3 p = target->GetTargetPoint(float(fireTime - airules::Now()));
        Matrix44 then;
        Evaluate(then, fireTime, false);
        Vec3 local;
        InverseTransformPoint(p, then, local);
        if (!InFiringWindow(local)) SetTarget(nullptr, false);
    }
    AIAnimation* animation = nullptr;
    if (GetTarget() && spit) {
        m_reqFireBall = true;
        m_desFireTime = fireTime;
        animation = spit;
    } else {
        float flapLength = 0.0f;
        animation = VariantAt(KindAnimSet(ANIM_FLAP), 0, flapLength);
    }
    // Set before the early return, so that even without an animation the next plan waits for this
    // time instead of coming in the next frame.
    m_AnimTime1 = start + (l > 0.0 ? l : 1.0);
    if (!animation) return;
    m_pAnim = animation;
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    if (fromLegStart) {
        blends.QueueTransition(animation, start, start + l / 4.0, 0.0f, 0.25f, 1.0f, 1.0f);
        blends.QueueAnimation(animation, start + l / 4.0, m_AnimTime1, 0.25f, 1.0f, 1.0f, 1.0f);
    } else {
        // Within a leg the old queue is dropped and the animation starts from 0 without a blend.
        blends.Clear();
        blends.QueueAnimation(animation, start, m_AnimTime1, 0.0f, 1.0f, 1.0f, 1.0f);
    }
}

// Needs a target, which ProcessFightFrame checks before the call. The ball starts from a point in
// the jaw's frame, or in the bug's own when the jaw is not found.
void AIBugHopperFirefly::LaunchFireball() {
    Matrix44 jaw;
    if (!PartMatrix(HitZoneComponent(2), jaw)) jaw = GetMatrix();
    Vec3 from;
    TransformPoint({0, -1, -2}, jaw, from);
    auto* fireball = new AIMissileFirefly;
    // The aim is the target's point for one second ahead, whatever the distance.
    fireball->Launch(from, GetTarget()->GetTargetPoint(1.0f), this);
    // Cleared so that one plan gives one ball; PlanFireball must set it again for the next.
    m_reqFireBall = false;
}
