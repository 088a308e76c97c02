/*
 * Implements a target that is only a box, and an animated entity built on top of it. The box is
 * the plain target's whole state: its position, aim points and collision all come from it, while
 * damage is scaled by a table of divisors per type. The animated entity runs on a two-key
 * interpolator whose second key marks the end of the current clip. Process calls Decision once
 * that time has passed; Decision shifts the keys and either draws a random default clip or blends
 * in a scripted one. Both fill the blend set, which UpdateBounds later plays to pose the model and
 * measure its box.
 */
#include "ai/AIFakeTarget.h"

#include <algorithm>
#include <cmath>

#include "ai/AIAnimation.h"
#include "ai/AIDiagnostic.h"
#include "ai/AIRules.h"
#include "core/BoundVariable.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimationSet.h"
#include "models/animation/Animation.h"
#include "models/animation/AnimationRegistry.h"
#include "platform/math/Math.h"
#include "world/CollisionInfo.h"

PQ_REGISTER_BUILDER(AIFakeTarget, 1);
PQ_REGISTER_BUILDER(AIEntityGeneric, 1);

int AIFakeTarget::s_ClassUsers = 0;
// Counts live generic entities: the constructor adds one and the destructor takes one away. It is
// separate from s_ClassUsers of the base class.
int AIEntityGeneric::s_GenericUsers = 0;

namespace {

const char* const kSwitchedOn = "SwitchedOn";
const char* const kBox = "AABB";
// The order matches the corners arrays in DeclareVariables, ReadVariables and WriteVariables:
// indices 0 to 2 are the minimum and 3 to 5 the maximum.
const char* const kCorners[6] = {"Min_X", "Min_Y", "Min_Z", "Max_X", "Max_Y", "Max_Z"};
const char* const kDamageType = "DamageType";
// The damage words in their declared order and the types they stand for ("Blast" is declared
// third though it is the fifth type).
struct DivisorName {
    const char* name;
    eDamageType type;
};
const DivisorName kDivisorNames[] = {
    {"PierceBulletSoft", DAMAGETYPE_PIERCESOFT}, {"PierceBulletHard", DAMAGETYPE_PIERCEHARD},
    {"Blast", DAMAGETYPE_BLAST},                 {"Slash", DAMAGETYPE_SLASH},
    {"Punch", DAMAGETYPE_PUNCH},                 {"Heat", DAMAGETYPE_HEAT},
    {"Corrosive", DAMAGETYPE_CORROSIVE},         {"Electricity", DAMAGETYPE_ELECTRICITY},
    {"PsiOps", DAMAGETYPE_PSIOPS},
};
const char* const kFakeTargetQuickSaveGroup = "QUICKSAVE_AIEntityGeneric";
const char* const kAnimTime0 = "m_AIAnimTime_0_";
const char* const kAnimTime1 = "m_AIAnimTime_1_";
const char* const kAnim = "m_pAnim";
const char* const kCustomAnim = "m_pCustomAnim";
const char* const kDefaultSetName = "Default";
// The collidables: an axis-aligned box for the fake target, the animated bone boxes at 0.6 for
// the generic entity.
constexpr int kBoxCollidable = 1;
constexpr int kBoneBoxCollidable = 2;
constexpr float kBoneBoxScale = 0.6f;
// A scripted clip fades in over this share of its length.
constexpr double kBlendInShare = 0.25;
// The clip phase at which the fade-in entry ends and the main entry takes over.
// BlendInScriptedAnimation uses it in both, so that they meet.
constexpr float kBlendInPhase = 0.25f;

using airules::Now;

int32_t RegistryId(const Animation* animation) {
    // -1 stands for no clip and is also the value DeclareVariables gives both clip ids.
    return animation ? animation->GetId() : -1;
}

}  // namespace

// ---- AIFakeTarget -------------------------------------------------------------------------------

AIFakeTarget::AIFakeTarget() {
    // A divisor of -1 switches its type off: AIFakeTarget::ApplyDamage takes only divisors above
    // 0.
    std::fill(std::begin(m_Divisors), std::end(m_Divisors), -1.0f);
    WorldObject::GetWorldBox().Set({-1, -1, -1}, {1, 1, 1});
}

void AIFakeTarget::DeclareVariables() {
    AIEntity::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    auto* on = new PQVariableBool(kSwitchedOn, true);
    set->Add(on);
    auto* box = new PQVariableSet(kBox);
    const AABoundingBox& world = WorldObject::GetWorldBox();
    const float corners[6] = {world.GetMin().x, world.GetMin().y, world.GetMin().z,
                              world.GetMax().x, world.GetMax().y, world.GetMax().z};
    for (int i = 0; i < 6; ++i) box->Add(new PQVariableFloat(kCorners[i], corners[i]));
    set->Add(box);
    auto* damage = new PQVariableSet(kDamageType);
    for (const DivisorName& divisor : kDivisorNames) {
        // Bound to the slot of the damage type, not to the row in the table. "Blast" is the third
        // name declared but fills m_Divisors[DAMAGETYPE_BLAST].
        AddBoundVariableAs<PQVariableFloat>(damage, divisor.name, &m_Divisors[divisor.type]);
    }
    set->Add(damage);
}

void AIFakeTarget::ReadVariables() {
    AIEntity::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // Goes through the setter rather than a field, so that whatever switching involves happens on
    // loading too.
    if (auto* on = FindMember<PQVariableBool>(set, kSwitchedOn)) SetSwitchedOn(on->Get());
    if (auto* group = FindMember<PQVariableSet>(set, kBox)) {
        AABoundingBox& box = WorldObject::GetWorldBox();
        // Starts from the present corners, so a corner the group does not contain keeps its value
        // instead of falling to zero.
        float corners[6] = {box.GetMin().x, box.GetMin().y, box.GetMin().z,
                            box.GetMax().x, box.GetMax().y, box.GetMax().z};
        for (int i = 0; i < 6; ++i)
            if (auto* value = FindMember<PQVariableFloat>(group, kCorners[i])) corners[i] = value->Get();
        box.Set({corners[0], corners[1], corners[2]}, {corners[3], corners[4], corners[5]});
        // The box is this entity's place in the world, so its context is updated as soon as the
        // corners change.
        UpdateContext();
    }
    // Store moves the bound variables into m_Divisors. WriteVariables uses Fetch for the opposite
    // direction; swapping the two would overwrite the newer side.
    if (auto* damage = FindMember<PQVariableSet>(set, kDamageType)) damage->Store();
}

void AIFakeTarget::WriteVariables() {
    AIEntity::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* on = FindMember<PQVariableBool>(set, kSwitchedOn)) on->SetValue(IsSwitchedOn());
    if (auto* group = FindMember<PQVariableSet>(set, kBox)) {
        const AABoundingBox& box = WorldObject::GetWorldBox();
        const float corners[6] = {box.GetMin().x, box.GetMin().y, box.GetMin().z,
                                  box.GetMax().x, box.GetMax().y, box.GetMax().z};
        for (int i = 0; i < 6; ++i)
            if (auto* value = FindMember<PQVariableFloat>(group, kCorners[i]))
                value->SetValue(corners[i]);
    }
    if (auto* damage = FindMember<PQVariableSet>(set, kDamageType)) damage->Fetch();
}

void AIFakeTarget::StartInPlay() {
    CollisionInfo& info = GetCollisionInfo();
    // Decided once, on entering play. Health actions have to be attached before this runs, because
    // AddHealthAction does not touch the collision flags.
    if (GetHealthActions().empty()) {
        info.SetFlags(0);
        return;
    }
    // Each detail level gets the same box, so a hit does not depend on the level in use.
    for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
        info.SetCollidable(level, kBoxCollidable, 1.0f);
    info.SetAutoRanges();
    info.SetFlags(kShootableFlags);
}

void AIFakeTarget::Process() {
    SetActive(false);
}

Vec3 AIFakeTarget::GetTargetPoint(float) {
    const AABoundingBox& box = WorldObject::GetWorldBox();
    const Vec3 size = box.GetMax() - box.GetMin();
    // Each axis has its own draw, so the points fill the box rather than its diagonal. With a y
    // range of -1 to 1, a draw of 0.75 gives -1 + 2 x 0.75 = 0.5.
    const float rx = RandomUnitR250(), ry = RandomUnitR250(), rz = RandomUnitR250();
    return {box.GetMin().x + size.x * rx, box.GetMin().y + size.y * ry,
            box.GetMin().z + size.z * rz};
}

void AIFakeTarget::ApplyDamage(DamageInfo& damage) {
    if (!IsSwitchedOn()) return;
    for (int i = 0; i < kDivisorCount; ++i) {
        // Tested before the division, so zero, negative and NaN divisors are all skipped.
        if (!(m_Divisors[i] > 0.0f)) continue;
        // With damage 10, divisor 50, intensity 0.5 and vulnerability 1 the loss is 10 / 50 x 0.5
        // = 0.1. Each type is subtracted separately, so the health actions are checked once per
        // type that hurts.
        const float x = damage.m_fDamage / m_Divisors[i] * damage.m_Intensity[i] * GetVulnerability();
        if (x > 0.0f) SubtractHealth(x);
    }
}

Vec3 AIFakeTarget::GetPosition() const {
    const AABoundingBox& box = WorldObject::GetWorldBox();
    // The position is not stored on its own; it is worked out from the box, so the two cannot
    // disagree.
    return (box.GetMin() + box.GetMax()) * 0.5f;
}

void AIFakeTarget::SetPosition(const Vec3& position) {
    AABoundingBox& box = WorldObject::GetWorldBox();
    // The half size has to be taken before the box is overwritten. A box from -1 to 1 on x, moved
    // to x = 5, becomes 4 to 6.
    const Vec3 half = (box.GetMax() - box.GetMin()) * 0.5f;
    box.Set(position - half, position + half);
    UpdateContext();
    SetNetDirty();
}

// ---- AIEntityGeneric ----------------------------------------------------------------------------

AIEntityGeneric::AIEntityGeneric() {
    m_StateMatrix.SetOwner(this);
    // Both keys start at time 0 with the same matrix, which gives the interpolator a valid pose
    // before StartInPlay sets real times.
    m_StateMatrix.SetKey(0, 0.0, GetMatrix(), false);
    m_StateMatrix.SetKey(1, 0.0, GetMatrix(), false);
    // Inside a constructor a virtual call reaches this class's own version, so it is
    // s_GenericUsers that goes up. The destructor mirrors it.
    AddClassUser();
}

AIEntityGeneric::~AIEntityGeneric() {
    RemoveClassUser();
}

void AIEntityGeneric::AddClassUser() {
    // Only the entity that raises the count from 0 resolves its set here. m_DefaultSet belongs to
    // each entity, so later ones start with null and get theirs in ReadVariables.
    if (s_GenericUsers++ == 0) ResolveDefaultSet();
}

void AIEntityGeneric::RemoveClassUser() {
    if (--s_GenericUsers == 0) FreeClassData();
}

void AIEntityGeneric::ResolveDefaultSet() {
    ResourceObjectModel* model = GetModel();
    m_DefaultSet = model ? model->FindAnimationSet(InternedName(kDefaultSetName)) : nullptr;
}

AIAnimation* AIEntityGeneric::AsAIAnimation(Animation* animation) {
    // Gives null for a clip that is not an AIAnimation. Callers test for this, since the blend
    // set's queue takes only that type.
    return dynamic_cast<AIAnimation*>(animation);
}

void AIEntityGeneric::DeclareVariables() {
    AIFakeTarget::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    DeclareCharacterName(set, m_CharacterNames);
    auto* quickSave = new PQVariableSet(kFakeTargetQuickSaveGroup);
    set->Add(quickSave);
    m_StateMatrix.DeclareQuickSave(quickSave);
    quickSave->Add(new PQVariableFloat(kAnimTime0, m_AnimTime[0]));
    quickSave->Add(new PQVariableFloat(kAnimTime1, m_AnimTime[1]));
    quickSave->Add(new PQVariableInt(kAnim, -1));
    quickSave->Add(new PQVariableInt(kCustomAnim, -1));
    // Locked once its members are in place. WriteVariables lifts the lock just while it stores the
    // state of a quick save.
    quickSave->SetLocked(kVariableValueLocked);
    m_QuickSave = quickSave;
}

void AIEntityGeneric::ReadVariables() {
    AIFakeTarget::ReadVariables();
    // Tried again after the base class has read its variables, for an entity whose set was not
    // resolved at construction.
    if (!m_DefaultSet) ResolveDefaultSet();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    ReadCharacterName(set, m_CharacterNames);
    // Keys, phases and clips are restored only from a quick save. An ordinary load keeps what the
    // entity already has, and a dummy has no running state to restore.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ || IsDummy()) return;
    PQVariableSet* quickSave = FindMember<PQVariableSet>(set, kFakeTargetQuickSaveGroup);
    if (!quickSave) return;
    m_StateMatrix.ReadQuickSave(quickSave);
    if (auto* v = FindMember<PQVariableFloat>(quickSave, kAnimTime0)) m_AnimTime[0] = v->Get();
    if (auto* v = FindMember<PQVariableFloat>(quickSave, kAnimTime1)) m_AnimTime[1] = v->Get();
    // Ids the registry does not know read as none.
    AnimationRegistry& registry = AnimationRegistry::Instance();
    if (auto* v = FindMember<PQVariableInt>(quickSave, kAnim)) m_Anim = registry.Get(v->Get());
    if (auto* v = FindMember<PQVariableInt>(quickSave, kCustomAnim))
        m_CustomAnim = registry.Get(v->Get());
}

void AIEntityGeneric::WriteVariables() {
    AIFakeTarget::WriteVariables();
    UpdateContext();
    PQVariableSet* set = GetVariableSet();
    WriteCharacterName(set, m_CharacterNames);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    PQVariableSet* quickSave = FindMember<PQVariableSet>(set, kFakeTargetQuickSaveGroup);
    if (!quickSave) return;
    // The values can be changed only between this unlocking and the locking at the end, so no
    // early return may be put between them.
    quickSave->SetLocked(0);
    m_StateMatrix.WriteQuickSave(quickSave);
    if (auto* v = FindMember<PQVariableFloat>(quickSave, kAnimTime0)) v->SetValue(m_AnimTime[0]);
    if (auto* v = FindMember<PQVariableFloat>(quickSave, kAnimTime1)) v->SetValue(m_AnimTime[1]);
    if (auto* v = FindMember<PQVariableInt>(quickSave, kAnim)) v->SetValue(RegistryId(m_Anim));
    if (auto* v = FindMember<PQVariableInt>(quickSave, kCustomAnim))
        v->SetValue(RegistryId(m_CustomAnim));
    quickSave->SetLocked(kVariableValueLocked);
}

void AIEntityGeneric::ApplyDamage(DamageInfo& damage) {
    for (int i = 0; i < kDivisorCount; ++i) {
        // A divisor of 0 would divide by zero: the type is skipped, as the fake target does.
        if (m_Divisors[i] == 0.0f) continue;
        // ApplyHealthDamage multiplies by the vulnerability again. With damage 10, intensity 1,
        // divisor 20 and vulnerability 0.5, x is 0.25 and the health drops by 0.125. A negative
        // divisor makes x negative for a positive intensity, and the test below drops it.
        const float x = damage.m_Intensity[i] * damage.m_fDamage / m_Divisors[i] * GetVulnerability();
        if (x > 0.0f) ApplyHealthDamage(x, false);
    }
}

void AIEntityGeneric::Process() {
    if (m_GenMode != GENMODE_DEFAULT && m_GenMode != GENMODE_SCRIPTED) {
        ReportAIDiagnostic("Unknown GenMode in AIEntityGeneric::Process");
        return;
    }
    // The decision comes before the pose, so the frame in which a clip ends is already posed from
    // the new keys.
    if (Now() > m_StateMatrix.GetKeyTime(1)) Decision();
    m_StateMatrix.ApplyAtGameTime();
}

void AIEntityGeneric::Decision() {
    // Tested again because PlayScriptedAnimation also calls this while a clip is running. In that
    // case the keys stay and the scripted mode survives.
    if (Now() > m_StateMatrix.GetKeyTime(1)) {
        m_AnimTime[0] = m_AnimTime[1];
        m_StateMatrix.ShiftKeys();
        // Returning to the default mode whenever key 1 has passed makes a scripted clip play once
        // and then give way to the random ones.
        m_GenMode = GENMODE_DEFAULT;
    }
    switch (m_GenMode) {
        case GENMODE_DEFAULT:
            // A pending vulnerability takes effect only when a default clip is chosen, so one set
            // during a scripted clip waits until that clip is over.
            ApplyNextVulnerability();
            ChooseNextDefaultAnimation();
            break;
        case GENMODE_SCRIPTED:
            BlendInScriptedAnimation();
            break;
        default:
            ReportAIDiagnostic("Unknown GenMode in AIEntityGeneric::Decision");
            break;
    }
}

ResourceObjectAnimationSet* AIEntityGeneric::DefaultSet() const {
    if (!m_DefaultSet) return nullptr;
    // Looked up again rather than trusted: the model may have dropped its sets since.
    ResourceObjectModel* model = GetModel();
    return model ? model->FindAnimationSet(InternedName(kDefaultSetName)) : nullptr;
}

void AIEntityGeneric::ChooseNextDefaultAnimation() {
    ResourceObjectAnimationSet* set = DefaultSet();
    if (!set) return;
    const size_t n = set->GetAnimationCount();
    // An empty set plays nothing and the pose stays.
    if (n == 0) return;
    // With 4 clips a draw of 0.6 gives index 2. The cap covers a draw of exactly 1.0, which would
    // give 4, one past the end. The same clip can come up twice running.
    const size_t index = std::min(n - 1, size_t(RandomUnitR250() * float(n)));
    ResourceObjectAnimation* clip = set->GetAnimation(index);
    if (!clip) return;
    Animation* animation = &clip->GetPlayback();
    m_Anim = animation;
    // The clip starts at key 0, not at the current time, so clips join without a gap. If the last
    // ended at 10.0 and the decision falls at 10.02, a clip of length 2 still runs from 10.0 to
    // 12.0.
    const double t0 = m_StateMatrix.GetKeyTime(0);
    const double t1 = t0 + animation->GetLength();
    // Key 1 takes the matrix of key 0, so the entity stays where it is and only the time span
    // matters.
    m_StateMatrix.SetKey(1, t1, m_StateMatrix.GetKeyMatrix(0), false);
    m_AnimTime[0] = 0.0f;
    m_AnimTime[1] = 1.0f;
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    // Old entries go first. If the clip is not an AIAnimation the set stays empty, and
    // UpdateBounds falls back to the first default clip.
    blends.Clear();
    if (AIAnimation* played = AsAIAnimation(animation))
        blends.QueueAnimation(played, t0, t1, m_AnimTime[0], m_AnimTime[1], 1.0f, 1.0f);
}

void AIEntityGeneric::BlendInScriptedAnimation() {
    AIAnimation* animation = AsAIAnimation(m_CustomAnim);
    if (!animation) return;
    const double now = Now();
    const double length = animation->GetLength();
    // A clip of length 1 fades in over 0.25. One of length 4 would need 1.0 and is cut to 0.5, so
    // its first quarter plays in 0.5 and the other three quarters in 3.5.
    const double blend = std::min(kBlendInShare * length, kMaxBlendIn);
    m_AnimTime[0] = 0.0f;
    m_AnimTime[1] = 1.0f;
    m_StateMatrix.SetKey(0, now, GetMatrix(), false);
    // The end of the clip becomes key 1, which is what brings Process back to Decision afterwards.
    // Both keys hold the current matrix, so the entity does not drift meanwhile.
    m_StateMatrix.SetKey(1, now + length, GetMatrix(), false);
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    // The blend set is not cleared first, so the clip already playing is still there to fade from.
    blends.QueueTransition(animation, m_StateMatrix.GetKeyTime(0), now + blend, m_AnimTime[0],
                           kBlendInPhase, 1.0f, 1.0f);
    // Takes up at the time and phase where the fade-in ends, so the motion runs on without a jump.
    blends.QueueAnimation(animation, now + blend, m_StateMatrix.GetKeyTime(1), kBlendInPhase,
                          m_AnimTime[1], 1.0f, 1.0f);
}

void AIEntityGeneric::PlayScriptedAnimation(AIAnimation* animation, bool) {
    if (!animation) return;
    m_CustomAnim = animation;
    // A request arriving after the last clip ended (before this frame's decision) shifts the
    // keys first, so that the decision does not return to the defaults and drop the request.
    if (Now() > m_StateMatrix.GetKeyTime(1)) {
        m_AnimTime[0] = m_AnimTime[1];
        m_StateMatrix.ShiftKeys();
        // Key 1 is set to the present so that the test in Decision does not see it as passed and
        // reset the mode.
        m_StateMatrix.SetKey(1, Now(), m_StateMatrix.GetKeyMatrix(0), false);
    }
    // Must be set before Decision, which chooses its branch by the mode.
    m_GenMode = GENMODE_SCRIPTED;
    Decision();
}

void AIEntityGeneric::UpdateBounds() {
    // A rag doll drives the model itself, so no clip may be laid over it.
    if (GetRagDoll()) {
        ModelDetailDynamic::UpdateBounds();
        return;
    }
    // The matrices of the model's components follow the world matrix first.
    WorldObjectModel::UpdateBounds();
    RenModelInstance* instance = GetRenderInstance();
    if (!instance || !instance->GetModel()) return;
    AIAnimationBlendSet& blends = GetAnimationBlendSet();
    // A dummy is not posed, but its box is still measured below.
    if (IsDummy()) {
    } else if (blends.GetEntryCount() > 0) {
        blends.Advance(Now());
        blends.Animate(*instance);
    } else if (ResourceObjectAnimationSet* set = DefaultSet()) {
        if (ResourceObjectAnimation* first = set->GetAnimation(0)) {
            // With nothing queued, the first default clip at phase 0 and full weight gives a still
            // pose.
            AnimationBlendSet still;
            still.AddEntry(&first->GetPlayback(), 0.0f, 1.0f);
            still.Animate(*instance);
        }
    }
    AABoundingBox box;
    GetWorldBounds(box);
    // Measured after posing, so the box fits the current frame. A minimum above the maximum marks
    // an empty result, and the last good box is kept.
    if (box.GetMin().x <= box.GetMax().x) {
        WorldObject::GetWorldBox().Set(box.GetMin(), box.GetMax());
        SyncRenderBounds();
    }
}

void AIEntityGeneric::StartInPlay() {
    CollisionInfo& info = GetCollisionInfo();
    for (int level = 0; level < CollisionInfo::kLevelCount; ++level)
        info.SetCollidable(level, kBoneBoxCollidable, kBoneBoxScale);
    info.SetAutoRanges();
    info.SetFlags(kCollisionFlags);
    // Both keys move to the present before a clip is chosen, because the clip starts at the time
    // of key 0. With the constructor's time of 0 it could be over before it was seen.
    m_StateMatrix.SetKey(0, Now(), GetMatrix(), false);
    m_StateMatrix.SetKey(1, Now(), GetMatrix(), false);
    ChooseNextDefaultAnimation();
    ResourceObjectModel* model = GetModel();
    if (model && model->GetRenderModel()) {
        const std::vector<RenBounds>& bounds = model->GetRenderModel()->GetBounds();
        if (!bounds.empty()) {
            AABoundingBox box;
            // Only the first entry of the render model's bounds is used as the model box.
            box.Set(bounds[0].minimum, bounds[0].maximum);
            SetModelBox(box);
        }
        // Runs last, so that the first clip is already queued and the box is measured from the
        // animated pose.
        UpdateBounds();
    }
}

void AIEntityGeneric::SetPosition(const Vec3& position) {
    // Skips AIFakeTarget::SetPosition, which would move only the box. Here the box follows from
    // the model, and GetPosition likewise goes back to AIEntity.
    AIEntity::SetPosition(position);
}
