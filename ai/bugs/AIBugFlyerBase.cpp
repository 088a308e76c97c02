/*
 * Flies a bug between two timed matrix keys: once the clock passes key 1, Process calls StepLife,
 * which shifts the keys and lets the mode choose the next leg, be it a hover, a waypoint leg, a
 * turn towards a path or a curve through a flyer zone. Animations run on their own pair of times,
 * so in flight they change in the middle of a leg. Damage lowers the health until the mode turns
 * to dying, and the StepLife called at that moment makes the rag doll, the bursts and the death
 * blast. The sound references and the hit-zone table are shared, and the last flyer destroyed
 * clears them.
 */
#include "ai/bugs/AIBugFlyerBase.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/AIAnimation.h"
#include "ai/AIEntityGeometry.h"
#include "ai/AIGroup.h"
#include "ai/AIMarkerBox.h"
#include "ai/AIRules.h"
#include "ai/AISpawnGroup.h"
#include "ai/AIWaypoint.h"
#include "ai/bugs/BugKindData.h"
#include "audio/AudioListener.h"
#include "audio/AudioManager.h"
#include "audio/AudioPlayable.h"
#include "audio/AudioPlayableManager.h"
#include "core/Geometry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "models/animation/AnimationRegistry.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/ResourceObjectModel.h"
#include "particles/systems/ParticleSystemWarriorBulletHit.h"
#include "particles/materials/ResourceMaterial.h"
#include "render/models/RenModelInstance.h"
#include "world/Collider.h"
#include "world/CollisionInfo.h"
#include "world/DamageInfo.h"
#include "world/RagDoll.h"
#include "world/WorldQueryManager.h"

namespace {

using aigeometry::Row;
using aigeometry::SetRow;

const Vec3 kUp{0, 1, 0};
// The collision flags of a live flyer: bullets, objects, the player, the fence.
constexpr uint32_t kLiveFlags = 150;
// A waypoint counts as reached within 10 of key 1.
constexpr float kWaypointReachedSq = 100.0f;
// The yaw of a turn toward a path: two radians a second.
constexpr double kTurnSecondsPerRadian = 0.5;
// The rag doll is handed the flight of two poses this far apart.
constexpr double kRagDollStep = 0.001;
// Multiplied by 0.5 minus a unit draw, this turns an axis by at most about 0.00079 radians between
// two poses 0.001 seconds apart, which is a tumble of up to about 45 degrees a second.
constexpr float kTumble = 0.0015706808f;

// The property methods look members up by these names. A lookup that finds nothing is skipped
// silently, so the field then keeps the value it had.
const char* const kTurning = "m_turningInFlyerZone";
const char* const kForceFind = "m_forceFindPosition";
const char* const kSinceScreech = "m_TimeSinceLastScreech";
const char* const kHitVec = "m_HitVec";
const char* const kFlyerBaseAnim = "m_pAnim";
const char* const kFlyerBaseAnimTime0 = "m_AnimTime_0_";
const char* const kFlyerBaseAnimTime1 = "m_AnimTime_1_";
const char* const kDesSpeed = "m_DesSpeed";
const char* const kLaden = "m_bLaden";
const char* const kZone = "m_pFlyerZone";
const char* const kFlutter = "m_flutterAnimTime";

// The hit-zone rows resolved for the first flyer's model, shared by every flyer kind.
int32_t g_HitZones[AIBugFlyerBase::kHitZoneRows] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
// Guards the table against a second fill. It falls back to false with the last flyer, so that the
// next one to come resolves the rows again.
bool g_HitZonesFilled = false;

// The family's three named sounds, named by the first flyer and let go by the last.
struct FlyerSounds {
    // Counts the flyers alive: the step from 0 to 1 takes the references and the step from 1 to 0
    // releases them.
    int users = 0;
    ResourcePtr<ResourceSound> recognise;
    ResourcePtr<ResourceSound> death;
    ResourcePtr<ResourceSound> glide;
    ResourcePtr<ResourceSound> impact;
};

FlyerSounds& Sounds() {
    // Never destroyed: the references outlive every bug.
    static FlyerSounds* sounds = new FlyerSounds;
    return *sounds;
}

// A new playable of the sound (none without one), its old one handed back first.
void Remake(AudioPlayable*& playable, ResourceSound* sound) {
    // A playable is stopped before it goes back to its resource. Called without a sound this only
    // releases, which is how ReleaseSounds uses it.
    if (playable) {
        if (AudioPlayableManager* manager = AudioPlayableManager::FindInstance()) manager->Stop(playable);
        AudioPlayableManager::ReturnToResource(playable);
        playable = nullptr;
    }
    if (sound) playable = sound->CreatePlayable();
}

void Place(AudioPlayable* playable, const Vec3& at) {
    if (!playable) return;
    if (AudioPlayable3DExtended* placed = playable->GetInterface3D()) placed->SetPosition(at);
}

// A sound still playing is left to finish rather than started again from its beginning.
void PlayOnce(AudioPlayable* playable) {
    if (playable && !playable->IsPlaying())
        AudioPlayableManager::Instance().Play(playable, play_flags::kPlayBeside, nullptr, 0);
}

}  // namespace

// ---- Life ---------------------------------------------------------------------------------------

AIBugFlyerBase::AIBugFlyerBase() {
    AIFlyerTwoStateMatrix::Init();
    SetOwner(this);
    SetDensity(0.25f);
    // A new flyer starts at the slowest of the five tuned speeds, until SetFlightSpeed picks
    // another.
    m_DesSpeed = airules::Tuning(TUNE_SPEED_SLOW);
    FlyerSounds& sounds = Sounds();
    // The count rises after the comparison, so just the flyer that finds 0 names the sounds. The
    // playables of each bug are made later, in BuildCollidables.
    if (sounds.users++ == 0) {
        sounds.recognise.SetByName(kRecogniseScreechName);
        sounds.death.SetByName(kDeathScreechName);
        sounds.glide.SetByName(kGlideName);
        sounds.impact.SetByName(kBulletImpactName);
    }
    if (!m_GibSound.Get()) m_GibSound.SetByName(kGibName);
    if (!m_GibSplatSound.Get()) m_GibSplatSound.SetByName(kGibSplatName);
}

AIBugFlyerBase::~AIBugFlyerBase() {
    // The playables go back first, while the references to the sounds they were made from are
    // still held.
    ReleaseSounds();
    // The names of a sound that never came would otherwise wait in the registry for good.
    m_GibSound.Release();
    m_GibSplatSound.Release();
    FlyerSounds& sounds = Sounds();
    if (sounds.users > 0 && --sounds.users == 0) {
        sounds.recognise.Release();
        sounds.death.Release();
        sounds.glide.Release();
        sounds.impact.Release();
        // The rows belong to the model of the flyer that filled them, so with no flyer left they
        // go back to -1.
        g_HitZonesFilled = false;
        std::fill(std::begin(g_HitZones), std::end(g_HitZones), -1);
    }
}

void AIBugFlyerBase::ReleaseSounds() {
    Remake(m_pScreechRecognise, nullptr);
    Remake(m_pScreechDie, nullptr);
    Remake(m_pGlide, nullptr);
    Remake(m_pBulletImpact, nullptr);
    Remake(m_pGibPlayable, nullptr);
    Remake(m_pGibSplatPlayable, nullptr);
    // These interfaces were taken from the two playables just handed back, so they must be cleared
    // together with them.
    m_pGib3D = m_pGibSplat3D = nullptr;
}

bool AIBugFlyerBase::IsA(eAITypeID type) const {
    return type == AITYPEID_BUGFLYER || AIBug::IsA(type);
}

// Of the flyer's own fields just the model box is handed over here. The zone, the speed and the
// animation times of the copy stay its own.
void AIBugFlyerBase::CopyStateTo(AIBugFlyerBase* other) {
    AIBug::CopyStateTo(other);
    other->SetModelBox(GetModelBox());
}

void AIBugFlyerBase::SetFlyerZone(AIMarkerBox* zone) {
    m_pFlyerZone.Set(zone);
}

// Speeds 1 to 5 map to five consecutive tuning entries, so 3 reads TUNE_SPEED_SLOW + 2. The
// entries must stay together and in order. A number outside the range leaves the speed as it was.
void AIBugFlyerBase::SetFlightSpeed(int32_t speed) {
    if (speed < 1 || speed > 5) return;
    m_DesSpeed = airules::Tuning(TUNE_SPEED_SLOW + speed - 1);
}

// These figures are fetched from the tuning at each call and not kept in the bug. Apart from the
// blast force, which uses a firefly entry, they come from the hopper entries.
float AIBugFlyerBase::GetHeatStrength() { return airules::Tuning(TUNE_HOPPER_HEAT); }
float AIBugFlyerBase::GetFireResistanceThreshold() { return airules::Tuning(TUNE_HOPPER_FIRE_THRESHOLD); }
float AIBugFlyerBase::GetAttackForceBlast() { return airules::Tuning(TUNE_FIREFLY_FORCE_BLAST); }
float AIBugFlyerBase::GetAttackForceHeat() { return airules::Tuning(TUNE_HOPPER_FORCE_HEAT); }
float AIBugFlyerBase::GetAttackForceCorrosive() { return airules::Tuning(TUNE_HOPPER_FORCE_CORROSIVE); }
float AIBugFlyerBase::GetAttackForceInnerRadius() { return airules::Tuning(TUNE_HOPPER_INNER_RADIUS); }
float AIBugFlyerBase::GetAttackForceOuterRadius() { return airules::Tuning(TUNE_HOPPER_OUTER_RADIUS); }
float AIBugFlyerBase::GetNonPlayerDamageFactor() { return airules::Tuning(TUNE_HOPPER_NON_PLAYER); }

// ---- Properties -----------------------------------------------------------------------------------

void AIBugFlyerBase::DeclareVariables() {
    AIBug::DeclareVariables();
    // The base class declares first, because the group is added to the variable set that the call
    // above leaves behind.
    auto* group = new PQVariableSet(kQuickSaveGroup);
    GetVariableSet()->Add(group);
    AIFlyerTwoStateMatrix::DeclareQuickSave(group);
    group->Add(new PQVariableBool(kTurning));
    group->Add(new PQVariableBool(kForceFind));
    group->Add(new PQVariableTemplate<float>(kSinceScreech, 0.0f));
    group->Add(new PQVariableSetVector3(kHitVec));
    // -1 stands for no animation, since ReadVariables accepts ids from 0 up.
    group->Add(new PQVariableTemplate<int32_t>(kFlyerBaseAnim, -1));
    group->Add(new PQVariableTemplate<float>(kFlyerBaseAnimTime0, 0.0f));
    group->Add(new PQVariableTemplate<float>(kFlyerBaseAnimTime1, 0.0f));
    group->Add(new PQVariableTemplate<float>(kDesSpeed, 0.0f));
    group->Add(new PQVariableBool(kLaden));
    group->Add(new PQVariableAbstractRef(kZone));
    group->Add(new PQVariableTemplate<float>(kFlutter, -1.0f));
    // The group stays locked except while WriteVariables fills it.
    group->SetLocked(kVariableValueLocked);
}

void AIBugFlyerBase::ReadVariables() {
    AIBug::ReadVariables();
    // A model already worn is kept, so the kind's live model is put on just when the bug has none.
    if (BugKindData* data = GetKindData(); data && !GetModel()) WearModel(data->model.Get());
    AABoundingBox box;
    // A fixed box in the bug's own space. GetTargetPoint carries its centre, (0, 0.5, 0), along
    // the flight to predict where the bug will be.
    box.Set({-4, -1, -2}, {4, 2, 2});
    SetModelBox(box);
    if (!IsDummy()) UpdateContext();
    PQVariableSet* set = FindVariableSet();
    // Everything below is state from the middle of a flight, so it is taken over in the quick save
    // phase alone. Other reads stop here and leave the fields as they are.
    if (!set || ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ || IsDummy()) return;
    auto* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
    if (!group) return;
    AIFlyerTwoStateMatrix::ReadQuickSave(group);
    if (auto* v = FindMember<PQVariableBool>(group, kTurning)) m_turningInFlyerZone = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kForceFind)) m_forceFindPosition = v->Get();
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kSinceScreech)) m_TimeSinceLastScreech = v->Get();
    if (auto* v = FindMember<PQVariableSetVector3>(group, kHitVec)) m_HitVec = v->GetValue();
    // Cleared first, so that an id of -1, or one the registry does not know as an AIAnimation,
    // leaves no animation instead of a stale one.
    m_pAnim = nullptr;
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kFlyerBaseAnim); v && v->Get() >= 0)
        if (AnimationRegistry* registry = AnimationRegistry::Existing())
            m_pAnim = dynamic_cast<AIAnimation*>(registry->Get(v->Get()));
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kFlyerBaseAnimTime0)) m_AnimTime0 = double(v->Get());
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kFlyerBaseAnimTime1)) m_AnimTime1 = double(v->Get());
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kDesSpeed)) m_DesSpeed = v->Get();
    if (auto* v = FindMember<PQVariableBool>(group, kLaden)) m_bLaden = v->Get();
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kZone))
        m_pFlyerZone.Set(v->GetTargetAs<AIMarkerBox>());
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kFlutter)) m_flutterAnimTime = double(v->Get());
}

void AIBugFlyerBase::WriteVariables() {
    AIBug::WriteVariables();
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE || IsDummy()) return;
    auto* group = FindMember<PQVariableSet>(GetVariableSet(), kQuickSaveGroup);
    if (!group) return;
    // The lock is lifted for the writes and set again at the end. A return added in between would
    // leave the group open.
    group->SetLocked(0);
    AIFlyerTwoStateMatrix::WriteQuickSave(group);
    if (auto* v = FindMember<PQVariableBool>(group, kTurning)) v->SetValue(m_turningInFlyerZone);
    if (auto* v = FindMember<PQVariableBool>(group, kForceFind)) v->SetValue(m_forceFindPosition);
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kSinceScreech)) v->SetValue(m_TimeSinceLastScreech);
    if (auto* v = FindMember<PQVariableSetVector3>(group, kHitVec)) v->SetValue(m_HitVec);
    // The animation is saved by its registry id, because a pointer would mean nothing after a
    // load.
    if (auto* v = FindMember<PQVariableTemplate<int32_t>>(group, kFlyerBaseAnim)) v->SetValue(m_pAnim ? m_pAnim->GetId() : -1);
    // The times are doubles in the bug but floats in the save, so they are rounded: past 16384
    // seconds a float moves in steps of about 0.002 seconds.
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kFlyerBaseAnimTime0)) v->SetValue(float(m_AnimTime0));
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kFlyerBaseAnimTime1)) v->SetValue(float(m_AnimTime1));
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kDesSpeed)) v->SetValue(m_DesSpeed);
    if (auto* v = FindMember<PQVariableBool>(group, kLaden)) v->SetValue(m_bLaden);
    if (auto* v = FindMember<PQVariableAbstractRef>(group, kZone)) v->Set(m_pFlyerZone.Get(), true);
    if (auto* v = FindMember<PQVariableTemplate<float>>(group, kFlutter)) v->SetValue(float(m_flutterAnimTime));
    group->SetLocked(kVariableValueLocked);
}

// ---- Hit zones ------------------------------------------------------------------------------------

bool AIBugFlyerBase::IsHitZoneTableFilled() {
    return g_HitZonesFilled;
}

void AIBugFlyerBase::FillHitZoneTable() {
    // Just a live bug may fill the table, because FinishDying can swap in the dead model, whose
    // components need not match. The first fill holds for every flyer until the last one goes.
    if (g_HitZonesFilled || !IsAlive()) return;
    for (int row = 1; row < kHitZoneRows; ++row) g_HitZones[row] = SlotBone(row);
    g_HitZones[0] = SlotBone(0);
    g_HitZonesFilled = true;
}

int AIBugFlyerBase::HitZoneComponent(int row) const {
    if (row < 0 || row >= kHitZoneRows) return 0;
    // A row not yet resolved holds -1 and reads as component 0, the same answer as for a row
    // outside the table.
    return std::max(0, int(g_HitZones[row]));
}

// ---- The world object -------------------------------------------------------------------------

void AIBugFlyerBase::UpdateBounds() {
    // If the model can't be posed, the old bounds and the place of the screech stay as they were.
    if (!PoseForBounds(-1, KindAnimSet(ANIM_STATIC_IDLE))) return;
    if (WearsLiveModel()) {
        Vec3 centre;
        // A live bug's box is fitted around child point 0 rather than the origin of its matrix. If
        // that point has no centre, the box from the posing stands.
        if (SlotCentre(0, centre)) FitWorldBox(&centre, {4, 4, 4}, {4, 4, 4});
    }
    AABoundingBox box = GetWorldBox();
    // The recognise screech is moved here, whereas Process moves the death and glide sounds.
    Place(m_pScreechRecognise, box.GetCentre());
    SyncRenderBounds();
}

void AIBugFlyerBase::BuildCollidables() {
    CollisionInfo& collision = GetCollisionInfo();
    for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
        collision.SetCollidable(level, COLLIDABLE_BONEBOXES, 0.6f);
    collision.SetAutoRanges();
    // A bug that is dying or dead gets no flags, so building its collidables again does not make
    // it solid.
    collision.SetFlags(GetMode() < AIMODE_DYING ? kLiveFlags : 0u);
    FlyerSounds& sounds = Sounds();
    // This can run more than once in a bug's life: each call hands the old playables back before
    // it makes new ones.
    Remake(m_pScreechRecognise, sounds.recognise.Get());
    Remake(m_pScreechDie, sounds.death.Get());
    Remake(m_pGlide, sounds.glide.Get());
    Remake(m_pBulletImpact, sounds.impact.Get());
    Remake(m_pGibPlayable, m_GibSound.Get());
    Remake(m_pGibSplatPlayable, m_GibSplatSound.Get());
    // Taken anew after each remake, because the earlier interfaces belonged to playables that have
    // just been returned.
    m_pGib3D = m_pGibPlayable ? m_pGibPlayable->GetInterface3D() : nullptr;
    m_pGibSplat3D = m_pGibSplatPlayable ? m_pGibSplatPlayable->GetInterface3D() : nullptr;
    AddKindChildPoints();
}

void AIBugFlyerBase::StartInPlay() {
    AIBug::StartInPlay();
    Matrix44 m = GetMatrix();
    // A still bug is perched, so its start matrix is replaced by the grounded one before the keys
    // copy it.
    if (GetMode() == AIMODE_STILL) {
        m = GroundedMatrix();
        SetMatrix(m);
    }
    const double now = airules::Now();
    float length = 0.0f;
    if (AIAnimation* first = VariantAt(KindAnimSet(ANIM_STATIC_IDLE), 0, length)) m_pAnim = first;
    m_AnimTime0 = m_AnimTime1 = now;
    // Both keys get the same time and matrix and no velocity, so the bug rests until a leg is
    // planned, and the first later frame finds key 1 already passed.
    SetKey(0, now, m, {0, 0, 0});
    SetKey(1, now, m, {0, 0, 0});
    // FindFlyerZone searches around key 1, so the keys have to be set before this.
    if (!GetNextWaypoint()) FindFlyerZone();
    // Plans the first leg at once, so an active bug does not wait for its next frame.
    if (IsActive()) StepLife();
}

// ---- Frames -------------------------------------------------------------------------------------

void AIBugFlyerBase::Process() {
    // Kept before anything moves the bug, since FlyBy derives the velocity from the way covered in
    // this frame.
    const Vec3 before = GetPosition();
    const double now = airules::Now();
    // Kept as a flag because StepLife moves key 1 into the future, after which the same test would
    // fail for the still bug below.
    const bool keysDue = now > GetKeyTime(1);
    if (keysDue) {
        if (GetMode() == AIMODE_MOVING || GetMode() == AIMODE_FIGHTING) {
            // Asked just when a leg has ended and before StepLife replans it, because the check
            // measures key 1, the place where that leg finished.
            CheckWaypointReached();
            if (GetPrevWaypoint() && !GetNextWaypoint()) {
                // The path has ended: the bug flies on from where it is.
                SetPrevWaypoint(nullptr);
                m_forceFindPosition = true;
                RekeyMatrix(GetMatrix());
            }
            if (GetNextWaypoint() && GetFlyerZone()) m_forceFindPosition = true;
        }
        StepLife();
    }
    // In flight the animation has its own end time, so one long leg can pass through several flaps
    // and glides.
    if (GetMode() == AIMODE_MOVING && now > m_AnimTime1) NextFlightAnimation();
    Place(m_pScreechDie, GetPosition());
    Place(m_pGlide, GetPosition());
    // When the fight code has handled the frame, the movement by mode below is skipped, but the
    // fly-by sound is still tested.
    if (!ProcessFightFrame()) {
        switch (GetMode()) {
            case AIMODE_STILL:
                ApplyFlightMatrix();
                if (keysDue && GetAlertState() == AIALERT_ATTACK) RelayAttack();
                break;
            case AIMODE_MOVING:
                if (GetFlyerZone()) {
                    FightThink();
                    // The turn towards the path has just been planned by StepLife, so the zone is
                    // let go in the same frame. Later frames then fly the turn through the
                    // waypoint branch, and once it is over StepLife finds no zone and plans the
                    // leg to the waypoint.
                    if (GetNextWaypoint() && m_turningInFlyerZone) {
                        m_turningInFlyerZone = false;
                        m_pFlyerZone.Set(nullptr);
                    }
                } else if (GetNextWaypoint()) {
                    ApplyFlightMatrix();
                }
                break;
            case AIMODE_IMMOBILE:
                ApplyFlightMatrix();
                break;
            case AIMODE_DYING:
                GetAnimationBlendSet().Advance(now);
                GetRenderInstance()->MarkPartMatricesStale();
                GetAnimationBlendSet().Animate(*GetRenderInstance());
                break;
            default:
                break;
        }
    }
    FlyBy(before);
}

// Called for a still bug on attack alert each time a hover runs out. It passes the alert to the
// whole group, wakes the members and, if the group is a spawner, starts it spawning. A bug without
// a group tells nobody.
void AIBugFlyerBase::RelayAttack() {
    AIGroup* group = GetGroup();
    if (!group) return;
    group->SetDesiredAlert(AIALERT_ATTACK);
    group->SetDesiredMode(AIMODE_FIGHTING);
    group->SetMembersActive(true);
    if (auto* spawner = dynamic_cast<AISpawnGroup*>(group)) spawner->StartSpawning(true);
}

void AIBugFlyerBase::FlyBy(const Vec3& before) {
    if (!m_pGlide || m_pGlide->IsPlaying()) return;
    AudioManager* audio = AudioManager::FindInstance();
    AudioListener* listener = audio ? audio->GetListener() : nullptr;
    AudioPlayable3DExtended* placed = m_pGlide->GetInterface3D();
    const double step = GameTime::GetSessionStep();
    // The velocity divides by the step, so a frame in which no time passed, or whose step is not a
    // number, stops here.
    if (!listener || !placed || !(step > 0.0)) return;
    const Vec3 p = GetPosition();
    const Vec3 v = (p - before) / float(step);
    // A bug at 20 units a second looks 10 ahead. A listener 6 in front lies between the two
    // points, so both dot products are positive and the glide plays if its range reaches; a
    // listener 12 in front has to wait.
    const Vec3 ahead = p + v * 0.5f;
    const Vec3 l = listener->GetPosition();
    const float r = placed->GetMaxDistance();
    // The bug passes the listener within the next half second.
    if (Vec3LengthSq(ahead - l) < r * r && Vec3Dot(l - p, v) > 0.0f && Vec3Dot(ahead - l, v) > 0.0f)
        AudioPlayableManager::Instance().Play(m_pGlide, play_flags::kPlayBeside, nullptr, 0);
}

void AIBugFlyerBase::ApplyFlightMatrix() {
    ApplyAtGameTime();
    // The limit is drawn afresh at each call, between 3 and 13 seconds. With many frames past 3, a
    // low draw soon turns up, so the timer tends to restart shortly after 3 seconds rather than
    // evenly up to 13. No sound is started here.
    if (double(m_TimeSinceLastScreech) > 3.0 + 10.0 * airules::Fraction()) m_TimeSinceLastScreech = 0.0f;
}

// ---- Legs ---------------------------------------------------------------------------------------

void AIBugFlyerBase::StepLife() {
    // The finished key 1 becomes the start of the next leg. A call that comes early, as when
    // damage kills the bug in the middle of a leg, leaves the keys alone.
    if (airules::Now() > GetKeyTime(1)) ShiftKeys();
    // A fight leg goes before everything the mode would choose.
    if (PlanFightLeg()) return;
    switch (GetMode()) {
        case AIMODE_STILL:
            StartHover();
            break;
        case AIMODE_MOVING:
            if (GetNextWaypoint()) {
                // A bug that has a path but still holds a zone first turns on the spot. Without a
                // zone, or with the turn already made, it flies straight to the waypoint and drops
                // the zone.
                if (GetFlyerZone() && !m_turningInFlyerZone) {
                    StartTurnToWaypoint();
                } else {
                    StartWaypointLeg();
                    m_pFlyerZone.Set(nullptr);
                    m_turningInFlyerZone = false;
                }
            } else if (FindFlyerZone()) {
                StartZoneLeg();
            } else {
                // With neither a path nor a zone there is nowhere to fly, so the bug goes
                // inactive.
                SetActive(false);
            }
            break;
        case AIMODE_DYING:
            FinishDying();
            break;
        default:
            break;
    }
}

AIAnimation* AIBugFlyerBase::PickOtherVariant(int anim, float& length) {
    ResourceObjectAnimationSet* set = KindAnimSet(anim);
    const size_t count = set ? set->GetAnimationCount() : 0;
    // An empty set leaves length untouched, so the callers go on with the 1 second they passed in.
    if (count == 0) return nullptr;
    AIAnimation* picked = nullptr;
    // A set of one repeats it; otherwise a draw other than the current animation.
    for (int tries = 0; tries < 64; ++tries) {
        // The upper limit covers a fraction of exactly 1, which would point one past the last
        // variant. The length always belongs to the variant drawn last, the one returned.
        picked = VariantAt(set, std::min(size_t(airules::Fraction() * double(count)), count - 1), length);
        // With two variants a draw repeats the current one half the time, so 64 tries practically
        // never run out. They still end the loop for a set that holds the same animation
        // throughout.
        if (count == 1 || picked != m_pAnim) break;
    }
    return picked;
}

void AIBugFlyerBase::PlayFlight(AIAnimation* animation, double start, double end) {
    m_pAnim = animation;
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    blends.Clear();
    if (animation) blends.QueueAnimation(animation, start, end, 0.0f, 1.0f, 1.0f, 1.0f);
}

void AIBugFlyerBase::StartHover() {
    const int anim = GetAlertState() == AIALERT_ALERT    ? ANIM_STATIC_ALERT
                     : GetAlertState() == AIALERT_ATTACK ? ANIM_STATIC_ATTACK
                                                         : ANIM_STATIC_IDLE;
    float length = 1.0f;
    AIAnimation* hover = PickOtherVariant(anim, length);
    m_AnimTime0 = GetKeyTime(0);
    // The hover lasts 0.75 to 1.25 times the animation, so 2 seconds become 1.5 to 2.5 and bugs
    // that started together drift apart.
    m_AnimTime1 = m_AnimTime0 + double(length) * (0.75 + 0.5 * airules::Fraction());
    // A hover of no time would be planned again every frame.
    if (!(m_AnimTime1 > m_AnimTime0)) m_AnimTime1 = m_AnimTime0 + 1.0;
    // Key 1 keeps its matrix and gets no velocity, so the bug stays in place. Leg and animation
    // end at the same time here, unlike in flight.
    SetKey(1, m_AnimTime1, GetKeyMatrix(1), {0, 0, 0});
    if (hover) PlayFlight(hover, m_AnimTime0, m_AnimTime1);
}

void AIBugFlyerBase::NextFlightAnimation() {
    // The next animation starts where the last one ended, not at the present time, so the frame in
    // which the change is noticed adds no gap.
    m_AnimTime0 = m_AnimTime1;
    // This is the height part of the forward row: nose up or level flaps, nose down glides.
    const bool climbing = GetMatrix().m[2][1] >= 0.0f;
    const int anim = m_bLaden ? (climbing ? ANIM_LADEN_FLAP : ANIM_LADEN_GLIDE) : (climbing ? ANIM_FLAP : ANIM_GLIDE);
    float length = 1.0f;
    AIAnimation* flight = PickOtherVariant(anim, length);
    m_AnimTime1 = m_AnimTime0 + double(length) * (0.75 + 0.5 * airules::Fraction());
    if (!(m_AnimTime1 > m_AnimTime0)) m_AnimTime1 = m_AnimTime0 + 1.0;
    if (flight) PlayFlight(flight, m_AnimTime0, m_AnimTime1);
}

// Builds a pose without roll: right is always horizontal. Forward must have unit length and must
// not be vertical, as its cross product with up has to leave a direction. Forward (0, 0, 1) gives
// right (1, 0, 0) and up (0, 1, 0).
Matrix44 AIBugFlyerBase::HeadingMatrix(const Vec3& forward, const Vec3& position) {
    const Vec3 right = Vec3Normalize(Vec3Cross(kUp, forward));
    const Vec3 up = Vec3Cross(forward, right);
    return aigeometry::FromRows(right, up, forward, position);
}

// Just the matrix changes. The time and velocity of key 1 stay, so the leg still ends when it was
// due.
void AIBugFlyerBase::RekeyMatrix(const Matrix44& matrix) {
    SetKey(1, GetKeyTime(1), matrix, GetKeyVelocity(1));
}

Vec3 AIBugFlyerBase::ComputeSteerTarget() {
    AIMarkerBox* zone = GetFlyerZone();
    if (!zone) return GetPosition();
    const AABoundingBox& box = zone->GetWorldBox();
    // The targets keep 5 from the side walls and 1 from floor and ceiling.
    const Vec3 lo = box.GetMin() + Vec3{5, 1, 5};
    const Vec3 hi = box.GetMax() - Vec3{5, 1, 5};
    const Vec3 e = hi - lo;
    // A quarter of the squared diagonal is the square of half the diagonal: with 30 by 40 left
    // inside, the limit is 625, so a target should lie more than 25 away on the ground plane.
    const float threshold = (e.x * e.x + e.z * e.z) / 4.0f;
    const Vec3 here = GetPosition();
    Vec3 point = here;
    // From the very middle of the zone no point is far enough, so the tries are limited and the
    // last point drawn is used.
    for (int i = 0; i < 16; ++i) {
        const float u1 = RandomUnitR250();
        const float u2 = RandomUnitR250();
        const float u3 = RandomUnitR250();
        // Halving u3 + 1 keeps the target in the upper half of the zone, which leaves room below
        // for the dip that StartZoneLeg adds.
        point = {lo.x + u1 * e.x, lo.y + (u3 + 1.0f) / 2.0f * e.y, lo.z + u2 * e.z};
        const float dx = point.x - here.x;
        const float dz = point.z - here.z;
        if (dx * dx + dz * dz > threshold) break;
    }
    return point;
}

// Gives the heading at which the bug passes its target: level and square to the line from the
// centre, on the side nearer to its present heading. For a target 10 along x from the centre the
// cross product points to -z; a bug heading to +z gets it flipped to +z and need not turn back.
Vec3 AIBugFlyerBase::ZoneTangent(const Vec3& target, const Vec3& centre, const Vec3& forward) {
    Vec3 n;
    // A target straight above or below the centre gives no tangent: the heading is kept.
    if (!aigeometry::Normalised(Vec3Cross(kUp, target - centre), n)) return forward;
    return Vec3Dot(n, forward) < 0.0f ? n * -1.0f : n;
}

void AIBugFlyerBase::StartZoneLeg() {
    AIMarkerBox* zone = GetFlyerZone();
    if (!zone) return;
    const Vec3 p0 = Row(GetKeyMatrix(0), 3);
    const Vec3 target = ComputeSteerTarget();
    const AABoundingBox& box = zone->GetWorldBox();
    AABoundingBox copy = box;
    const Vec3 n = ZoneTangent(target, copy.GetCentre(), Row(GetKeyMatrix(0), 2));
    // Inside a zone the bug flies at half its set speed.
    const float speed = m_DesSpeed * 0.5f;
    // The time comes from the straight distance, although the path curves: 60 units at a set speed
    // of 20, halved to 10, take 6 seconds. A distance or speed of zero gives 1 second, so the leg
    // always has a length.
    double legTime = speed > 0.0f ? double(Vec3Length(target - p0) / speed) : 1.0;
    if (!(legTime > 0.0)) legTime = 1.0;
    SetKey(1, GetKeyTime(0) + legTime, HeadingMatrix(n, target), n * speed);
    // The middle of the leg sinks by a quarter of the zone's height, 5 in a zone 20 high. The bug
    // swoops down and climbs again, which is what makes it change between gliding and flapping.
    SetMidpointOffset({0, -0.25f * (box.GetMax().y - box.GetMin().y), 0});
}

bool AIBugFlyerBase::FindFlyerZone() {
    // The search uses key 1, the end of the leg, rather than the place where the bug is drawn now.
    const Vec3 p = Row(GetKeyMatrix(1), 3);
    // The present zone is kept while that point lies inside it. Otherwise a cube 2 wide is
    // searched and the first box found is taken. When nothing is found, the zone held before stays
    // set.
    if (AIMarkerBox* zone = GetFlyerZone(); zone && InBox(zone->GetWorldBox(), p, false)) return true;
    AABoundingBox probe;
    probe.Set(p - Vec3{1, 1, 1}, p + Vec3{1, 1, 1});
    std::vector<MarkerBoxEntry*> found;
    if (!WorldQueryManager::Instance().FindMarkerBoxes(found, AIBMT_BUGFLYERZONE, probe)) return false;
    auto* zone = dynamic_cast<AIMarkerBox*>(found.front());
    if (!zone) return false;
    m_pFlyerZone.Set(zone);
    return true;
}

void AIBugFlyerBase::CheckWaypointReached() {
    if (AIWaypoint* w = GetNextWaypoint()) {
        if (Vec3LengthSq(w->GetPosition() - Row(GetKeyMatrix(1), 3)) < kWaypointReachedSq) AdvanceWaypoint();
    } else {
        FindFlyerZone();
    }
}

// Divides the distance by the speed towards the waypoint, once for each end of the leg, and takes
// the mean. With D 30 long, b at 10 and c at 15 along it, the quotients are 900/300 = 3 and
// 900/450 = 2, so the leg takes 2.5 seconds.
double AIBugFlyerBase::WaypointLegTime(const Vec3& D, const Vec3& b, const Vec3& c, float speed0, float speed1) {
    const float d2 = Vec3Dot(D, D);
    const float db = Vec3Dot(D, b);
    const float dc = Vec3Dot(D, c);
    if (db > 0.0f && dc > 0.0f) return 0.5 * (double(d2 / dc) + double(d2 / db));
    // A leg flown away from its waypoint has no such estimate: the distance at the mean speed.
    const float mean = (speed0 + speed1) * 0.5f;
    return mean > 0.0f ? double(std::sqrt(d2) / mean) : 1.0;
}

void AIBugFlyerBase::StartWaypointLeg() {
    AIWaypoint* w = GetNextWaypoint();
    if (!w) {
        // Without a waypoint the bug turns to fighting in a zone around it, or goes inactive if
        // there is none.
        if (FindFlyerZone()) {
            SetMode(AIMODE_FIGHTING);
            StartZoneLeg();
        } else {
            SetActive(false);
        }
        return;
    }
    const Vec3 wp = w->GetPosition();
    const Vec3 p0 = Row(GetKeyMatrix(0), 3);
    Vec3 leaving;
    // The direction after the waypoint is needed before the leg is flown, so that the bug arrives
    // already turning towards the next one. On the last waypoint it carries on along the line from
    // the one before.
    if (AIWaypoint* after = w->GetNextWaypoint()) {
        leaving = Vec3Normalize(after->GetPosition() - wp);
    } else if (AIWaypoint* before = GetPrevWaypoint()) {
        leaving = Vec3Normalize(wp - before->GetPosition());
    } else {
        // Neither a next nor a previous waypoint: the bug leaves along its own heading.
        leaving = Row(GetKeyMatrix(0), 2);
    }
    const Vec3 D = wp - p0;
    Vec3 dn;
    if (!aigeometry::Normalised(D, dn)) dn = Row(GetKeyMatrix(0), 2);
    Vec3 f;
    // The arrival heading halves the angle between coming and leaving: in along z and out along x
    // gives (0.707, 0, 0.707). If the path doubles back, the two cancel out and the bug arrives
    // along its line of approach.
    if (!aigeometry::Normalised(dn + leaving, f)) f = dn;
    // Read before SetKey below overwrites key 1.
    const Vec3 oldVelocity1 = GetKeyVelocity(1);
    const float speed0 = Vec3Length(GetKeyVelocity(0));
    const float s = (speed0 + m_DesSpeed) * 0.5f;
    const Vec3 a = dn * (0.75f * s);
    // Three quarters of the mean speed along the straight line plus a quarter of a key's velocity
    // estimate the pace at each end. If all speeds are 20 along the line, both come to 15 + 5 = 20
    // and the leg takes exactly distance over speed.
    const Vec3 b = GetKeyVelocity(0) * 0.25f + a;
    const Vec3 c = oldVelocity1 * 0.25f + a;
    double legTime = WaypointLegTime(D, b, c, speed0, m_DesSpeed);
    // A waypoint at the bug's own place gives a time of zero or none at all. One second keeps the
    // keys in order.
    if (!(legTime > 0.0) || !std::isfinite(legTime)) legTime = 1.0;
    SetKey(1, GetKeyTime(0) + legTime, HeadingMatrix(f, wp), f * m_DesSpeed);
}

void AIBugFlyerBase::StartTurnToWaypoint() {
    // Both matrices are copied before the shift changes the keys. The yaw is measured against m0,
    // and the bug turns at the position of m1.
    const Matrix44 m0 = GetKeyMatrix(0);
    const Matrix44 m1 = GetKeyMatrix(1);
    ShiftKeys();
    AIWaypoint* w = GetNextWaypoint();
    AIWaypoint* w2 = w ? w->GetNextWaypoint() : nullptr;
    // The heading needs the direction between two waypoints, so a path with just one ahead makes
    // the bug inactive.
    if (!w2) {
        SetActive(false);
        return;
    }
    const Vec3 dir0 = Vec3Normalize(w->GetPosition() - Row(GetKeyMatrix(0), 3));
    const Vec3 d = Vec3Normalize(w2->GetPosition() - w->GetPosition());
    Vec3 f;
    // The full difference would vanish when the two legs lie in one line. With 0.999 a thousandth
    // of the direction remains to be normalised.
    if (!aigeometry::Normalised(dir0 - d * 0.999f, f)) f = Row(m1, 2);
    Vec3 v{0, 0, 0};
    // Expresses the heading in the axes of m0. Dividing by the squared length undoes any scale in
    // the rows, and a row of zero length counts as 0.
    for (int axis = 0; axis < 3; ++axis) {
        const Vec3 row = Row(m0, axis);
        const float lengthSq = Vec3Dot(row, row);
        (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = lengthSq > 0.0f ? Vec3Dot(f, row) / lengthSq : 0.0f;
    }
    const float yaw = std::atan2(v.x, v.z);
    // A heading square to the side is 1.571 radians and takes 0.785 seconds; straight ahead takes
    // none. With no velocity the bug turns on the spot.
    SetKey(1, GetKeyTime(0) + kTurnSecondsPerRadian * double(std::fabs(yaw)), HeadingMatrix(f, Row(m1, 3)),
           {0, 0, 0});
    m_turningInFlyerZone = true;
}

// ---- The entity ------------------------------------------------------------------------------------

Matrix44 AIBugFlyerBase::GetViewMatrix(bool chase) const {
    Matrix44 view = GetMatrix();
    const Vec3 position = Row(view, 3);
    const Vec3 up = Row(view, 1);
    const Vec3 forward = Row(view, 2);
    if (chase) {
        // The chase view sits 12 behind the bug and 2 above it, along the bug's own axes, so it
        // banks and pitches with it.
        MatrixSetTranslation(view, position + up * 2.0f - forward * 12.0f);
        return view;
    }
    MatrixSetTranslation(view, position + forward * 1.5f + up * 0.25f);
    // Tilts the view by 20 degrees. Since the rotation stands on the left, it turns about the
    // bug's own side axis and leaves the eye point in place.
    return MatrixRotationX(0.3490658f) * view;
}

Vec3 AIBugFlyerBase::GetTargetPoint(float time) {
    // For a time ahead, the centre of the model box is carried to the matrix the flight keys give
    // for that moment. For the present the world box answers.
    if (time > 0.0f) {
        AABoundingBox local = GetModelBox();
        Matrix44 ahead;
        Evaluate(ahead, airules::Now() + double(time), false);
        Vec3 point;
        TransformPoint(local.GetCentre(), ahead, point);
        return point;
    }
    AABoundingBox box = GetWorldBox();
    return box.GetCentre();
}

float AIBugFlyerBase::GetTargetPriority(AIEntity* other) {
    return BiasedPriority(other, TUNE_BIAS_PLAYER, TUNE_BIAS_HUMAN, TUNE_BIAS_VEHICLE);
}

void AIBugFlyerBase::OnRagDollImpact(const Vec3& position, const Vec3& direction, float strength, int) {
    // The limit of 25 applies to the burst alone, whose speed grows with the impact: 50 gives half
    // the direction vector. The splat is heard at weaker impacts too, unless one is still playing.
    if (strength > 25.0f) {
        auto* burst = new ParticleSystemWarriorBulletHit;
        burst->Start(position, direction * (strength * 0.01f), 1.0f);
    }
    if (m_pGibSplatPlayable && !m_pGibSplatPlayable->IsPlaying()) {
        Place(m_pGibSplatPlayable, position);
        AudioPlayableManager::Instance().Play(m_pGibSplatPlayable, play_flags::kPlayBeside, nullptr, 0);
    }
}

// ---- Damage --------------------------------------------------------------------------------------

void AIBugFlyerBase::ApplyDamage(DamageInfo& info) {
    // An inactive living flyer takes no damage. A dead one is inactive as well but passes, so its
    // body can still be thrown or set alight.
    if (!IsActive() && GetHealth() > 0.0f) return;
    SetAggressor(ObjectRegistry::Instance().FindLiveAs<AIEntity>(info.m_pAggressor));
    CollisionInfo& collision = GetCollisionInfo();
    // A hit the collision recorded no part for counts as a hit on the head.
    if (collision.GetHitPart() == -1) collision.SetHitPart(HitZoneComponent(1));
    const float* intensity = info.m_Intensity;
    const float bullets = intensity[DAMAGETYPE_PIERCESOFT] + intensity[DAMAGETYPE_PIERCEHARD];
    if (bullets > 0.0f) {
        Place(m_pBulletImpact, GetPosition());
        const int32_t part = collision.GetHitPart();
        if (GetMode() < AIMODE_DYING && part >= 1) {
            // A part that matches no row counts as a wing, and so does every part while the table
            // is unfilled. The first two rows searched are the head, the later ones the body.
            int divisor = TUNE_BULLET_WINGS;
            for (int row = 1; row < kHitZoneRows; ++row)
                if (g_HitZonesFilled && g_HitZones[row] == part) {
                    divisor = row <= 2 ? TUNE_BULLET_HEAD : TUNE_BULLET_BODY;
                    break;
                }
            if (m_pBulletImpact) AudioPlayableManager::Instance().Play(m_pBulletImpact, play_flags::kPlayBeside, nullptr, 0);
            const float strength = airules::Tuning(divisor);
            // The strength divides the damage: a bullet share of 1 with 50 damage against a
            // strength of 200 takes 0.25 before the other factors. A strength of zero or less
            // takes nothing.
            if (strength > 0.0f) ScaleDamage(bullets * info.m_fDamage / strength);
        }
    }
    const float blast = intensity[DAMAGETYPE_BLAST];
    if (blast > 0.0f) {
        const float strength = airules::Tuning(TUNE_BULLET_BLAST);
        if (strength > 0.0f) ScaleDamage(blast * info.m_fDamage / strength);
        m_HitVec = info.m_Dir * blast;
        AABoundingBox box = GetWorldBox();
        const Vec3 centre = box.GetCentre();
        const int bursts = BlastBursts(blast);
        for (int i = 0; i < bursts; ++i) {
            auto* burst = new ParticleSystemWarriorBulletHit;
            burst->Start(centre, info.m_Dir * 5.0f, 1.0f);
        }
        // ScaleDamage above may just have killed the bug and made its rag doll, so the doll is
        // looked up last and the killing blast throws it too.
        if (RagDoll* ragDoll = GetRagDoll()) ragDoll->ApplyBlast(info);
    }
    const float heat = intensity[DAMAGETYPE_HEAT];
    // Heat takes no health here. It just lights a bug that is already dying or dead, once the heat
    // received exceeds the threshold.
    if (heat != 0.0f && GetMode() >= AIMODE_DYING) {
        const float strength = GetHeatStrength();
        if (strength > 0.0f && info.m_fDamage * heat / strength > GetFireResistanceThreshold())
            UpdateAttachedParticles(1, 1.0f, 1.0f);
    }
    if (ResourceMaterial* material = GetDamageMaterial()) ShowDamage(material, info);
}

void AIBugFlyerBase::ScaleDamage(float amount) {
    AIEntity* aggressor = GetAggressor();
    // Damage without a known aggressor is scaled like that of anyone who is not the player.
    if (!aggressor || !aggressor->IsA(AITYPEID_PLAYER)) amount *= GetNonPlayerDamageFactor();
    SubtractHealth(amount * GetVulnerability());
    // The mode is set before StepLife, which reads it to reach FinishDying. The test on the mode
    // keeps further damage from starting a second death.
    if (GetHealth() <= 0.0f && GetMode() < AIMODE_DYING) {
        SetMode(AIMODE_DYING);
        StepLife();
    }
}

void AIBugFlyerBase::Kill(bool setOnFire, bool, float) {
    // A bug that is dying already, or that has no vulnerability, can't be killed this way.
    if (GetMode() >= AIMODE_DYING || GetVulnerability() <= 0.0f) return;
    SetAggressor(nullptr);
    SetMode(AIMODE_DYING);
    SetHealth(-1.0f);
    StepLife();
    // The flames are added after StepLife, so they go to the body and not to the living bug. The
    // firefly is left out.
    if (setOnFire && !IsA(AITYPEID_BUGHOPPERFIREFLY)) UpdateAttachedParticles(1, 1.0f, 1.0f);
}

// Evaluate is not const, hence the cast. The bug passed in must be a flyer, as the downcast is not
// checked.
Matrix44 AIBugFlyerBase::PoseAt(const AIBug& bug, double time) {
    Matrix44 pose;
    const_cast<AIBugFlyerBase&>(static_cast<const AIBugFlyerBase&>(bug)).Evaluate(pose, time, false);
    return pose;
}

// The chance is a percentage. Kinds that are neither hopper nor firefly use the rippler's.
float AIBugFlyerBase::DeathScreechChance() const {
    if (IsA(AITYPEID_BUGHOPPER)) return airules::Tuning(TUNE_HOPPER_SCREECH_GIB);
    if (IsA(AITYPEID_BUGHOPPERFIREFLY)) return airules::Tuning(TUNE_FIREFLY_SCREECH_GIB);
    return airules::Tuning(TUNE_RIPPLER_SCREECH_GIB);
}

void AIBugFlyerBase::FinishDying() {
    // The bug leaves its group first, so the group no longer counts it while the rest of the death
    // runs.
    if (AIGroup* group = GetGroup()) {
        group->RemoveIfMember(this);
        SetGroupAndMemberId(nullptr, -1);
    }
    SetMode(AIMODE_DEAD);
    SetActive(false);
    GetCollisionInfo().SetFlags(0);
    // The box is saved because the bug is moved twice below; it is put back once the rag doll is
    // running.
    const AABoundingBox kept = GetWorldBox();
    AABoundingBox bounds;
    bounds.Reset();
    GetWorldBounds(bounds);
    // If no bounds can be had from the model, the saved box serves for the centre and the bursts.
    if (!bounds.IsBounded()) bounds = kept;
    GetAnimationBlendSet().Clear();
    const double now = airules::Now();
    AABoundingBox centreBox = bounds;
    // The flight matrix need not lie at the middle of the body, so both poses are moved by this
    // offset to the centre of the bounds.
    const Vec3 d = centreBox.GetCentre() - GetPosition();
    // Taken from the flight keys before the model changes. The way between these two poses gives
    // the rag doll the speed the bug had.
    Matrix44 m1 = PoseAt(*this, now + kRagDollStep);
    Matrix44 m2 = PoseAt(*this, now + 2.0 * kRagDollStep);
    MatrixSetTranslation(m1, Row(m1, 3) + d);
    MatrixSetTranslation(m2, Row(m2, 3) + d);
    const float u1 = RandomUnitR250();
    const float u2 = RandomUnitR250();
    const float u3 = RandomUnitR250();
    // The small rotation goes on the left, so the body tumbles about its own position and is not
    // swung around the world's origin.
    m2 = MatrixRotationYawPitchRoll((0.5f - u2) * kTumble, (0.5f - u3) * kTumble, (0.5f - u1) * kTumble) * m2;
    // The dead model is put on after the bounds were measured on the live one. A kind without a
    // dead model falls as it is.
    if (BugKindData* data = GetKindData(); data && data->deadModel.Get() && GetModel() != data->deadModel.Get())
        WearModel(data->deadModel.Get());
    RenModelInstance& instance = *GetRenderInstance();
    ResourceObjectAnimation* clip = nullptr;
    if (ResourceObjectAnimationSet* dead = KindAnimSet(ANIM_DEAD_POSE); dead && dead->GetAnimationCount() > 0)
        clip = dead->GetAnimation(0);
    // The part matrices depend on the bug's matrix, so the pose has to be made again after each
    // SetMatrix or the rag doll would see old parts.
    auto pose = [&] {
        instance.MarkPartMatricesStale();
        if (clip) clip->GetPlayback().Evaluate(instance, 0.0f);
    };
    pose();
    SetMatrix(m1);
    pose();
    // Started at the first pose and activated at the second: the order, and the step passed to
    // Activate, must match the time between m1 and m2.
    StartRagDoll();
    SetMatrix(m2);
    pose();
    if (RagDoll* ragDoll = GetRagDoll()) ragDoll->Activate(float(kRagDollStep));
    GetWorldBox() = kept;
    UpdateContext();
    // The way covered in 0.001 seconds, times 10, is a hundredth of the speed, so a bug at 20
    // units a second pushes its bursts by 0.2.
    GibBursts(bounds, (Row(m2, 3) - Row(m1, 3)) * 10.0f);
    if (RandomUnitR250() * 100.0f <= DeathScreechChance()) PlayOnce(m_pScreechDie);
    Place(m_pGibPlayable, GetPosition());
    if (m_pGibPlayable) AudioPlayableManager::Instance().Play(m_pGibPlayable, play_flags::kPlayBeside, nullptr, 0);
    DeathBlast();
    FinishDeath();
    GetCollisionInfo().SetFlags(0);
}

void AIBugFlyerBase::GibBursts(const AABoundingBox& bounds, const Vec3& push) {
    // Leaves the middle half of the bounds on each axis, 2 to 6 out of 0 to 8, so the bursts start
    // inside the body.
    const Vec3 lo = bounds.GetMin() * 0.75f + bounds.GetMax() * 0.25f;
    const Vec3 hi = bounds.GetMin() * 0.25f + bounds.GetMax() * 0.75f;
    const Vec3 e = hi - lo;
    for (int i = 0; i < 16; ++i) {
        const float uz = RandomUnitR250();
        const float uy = RandomUnitR250();
        const float ux = RandomUnitR250();
        const Vec3 p{lo.x + ux * e.x, lo.y + uy * e.y, lo.z + uz * e.z};
        const float u4 = RandomUnitR250();
        const float u5 = RandomUnitR250();
        const float u6 = RandomUnitR250();
        auto* burst = new ParticleSystemWarriorBulletHit;
        // Besides the push, each burst gets up to 4 sideways either way and 0 to 8 upwards, so the
        // bursts spray up and never down unless the push does.
        burst->Start(p, push + Vec3{8.0f * (0.5f - u6), 8.0f * u5, 8.0f * (0.5f - u4)}, 8.0f);
    }
}

void AIBugFlyerBase::DeathBlast() {
    const Vec3 at = GetPosition();
    // The blast names no aggressor, so flyers caught in it scale the damage as not coming from the
    // player.
    DamageInfo damage(at, kUp, at, nullptr, 1.0f);
    damage.m_Intensity[DAMAGETYPE_BLAST] = GetAttackForceBlast();
    // The heat and corrosive forces go crosswise, as the kinds' tuning has always been read.
    damage.m_Intensity[DAMAGETYPE_HEAT] = GetAttackForceCorrosive();
    damage.m_Intensity[DAMAGETYPE_CORROSIVE] = GetAttackForceHeat();
    ColliderBlast blast(damage, GetAttackForceInnerRadius(), GetAttackForceOuterRadius(), nullptr, true, true);
    WorldQueryManager::Instance().Collide(blast, nullptr);
    // The bug's own body gets the blast directly. This is why FinishDying starts the rag doll
    // before it calls this.
    if (RagDoll* ragDoll = GetRagDoll()) ragDoll->ApplyBlast(damage);
}

// The flag decides whether a point lying exactly on a face counts as inside.
bool AIBugFlyerBase::InBox(const AABoundingBox& box, const Vec3& p, bool onFaces) {
    const Vec3 lo = box.GetMin();
    const Vec3 hi = box.GetMax();
    if (onFaces) return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
    return p.x > lo.x && p.y > lo.y && p.z > lo.z && p.x < hi.x && p.y < hi.y && p.z < hi.z;
}

// The arguments are tuning indices, not values; they are looked up here.
void AIBugFlyerBase::SpotTarget(int rangeMin, int rangeMax, int chance, int cone) {
    AIEntity* found = FindTarget(airules::Tuning(rangeMin), airules::Tuning(rangeMax), airules::Tuning(chance),
                                 int32_t(airules::Tuning(cone)), false);
    // Finding nobody clears the target held before.
    SetTarget(found, found != nullptr);
}

bool AIBugFlyerBase::PointBeyondTarget(const AABoundingBox& zone, AIEntity& target, Vec3& out) const {
    // Aims at where the target will be in a second, brought to the bug's own height so that the
    // pass stays level.
    Vec3 a = target.GetTargetPoint(1.0f);
    const Vec3 here = GetPosition();
    a.y = here.y;
    const Vec3 dir = Vec3Normalize(a - here);
    const float diagonal = Vec3Length(zone.GetMax() - zone.GetMin());
    // The farthest point is tried first: with a diagonal of 100, 75 beyond the target, then 50,
    // then 25. If none lies inside the zone, out stays untouched.
    for (float k : {0.75f, 0.5f, 0.25f}) {
        const Vec3 q = a + dir * (diagonal * k);
        if (InBox(zone, q, false)) {
            out = q;
            return true;
        }
    }
    return false;
}

void AIBugFlyerBase::Screech(float chancePercent) {
    // The chance is a percentage of a unit draw, so 25 screeches about one time in four.
    if (RandomUnitR250() * 100.0f <= chancePercent && m_pScreechRecognise)
        AudioPlayableManager::Instance().Play(m_pScreechRecognise, play_flags::kPlayBeside, nullptr, 0);
}
