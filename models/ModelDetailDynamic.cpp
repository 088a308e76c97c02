/*
 * Lets a placed model be driven by physics and burn. ApplyDamage turns a strong enough blast into
 * a rag doll, and blast or heat into flames and smoke; from then on SetRagDollBounds, not
 * UpdateBounds, sets the body's box. Flames and smoke share one path (Attach, Detach, Ended) that
 * works on an Attachment naming the members and the class-wide list of either kind, each list
 * being capped by tuning data. Rag doll and systems are held as plain pointers that can outlive
 * their objects, so the getters look them up as live objects before use. Saved states carry these
 * links for each body and the lists for the whole class.
 */
#include "models/ModelDetailDynamic.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableTemplate.h"
#include "models/ModelAttachedParticles.h"
#include "models/ModelDetailDynamicLists.h"
#include "models/ModelHooks.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/math/Math.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

PQ_REGISTER_BUILDER(ModelDetailDynamic);

namespace {

const char* const kActive = "Active";
const char* const kBeingControlled = "BeingControlled";
const char* const kHasBeenControlled = "HasBeenControlled";
const char* const kModelDetailDynamicMovable = "Movable";
const char* const kBreakoutForce = "Breakout_Force";
const char* const kDensity = "Density";
const char* const kFlamable = "Flamable";
const char* const kExplosive = "Explosive";
const char* const kModelDetailDynamicQuickSaveGroup = "QUICKSAVE_ModelDetailDynamic";
const char* const kQuickSaveRagDoll = "m_pRagDoll";
const char* const kQuickSaveFlames = "m_pFlames";
const char* const kQuickSaveSmoke = "m_pSmoke";
const char* const kQuickSaveFlameListNum = "m_FlameListNum";
const char* const kQuickSaveSmokeListNum = "m_SmokeListNum";
const char* const kStaticGroup = "ModelDetailDynamic";
// In the index order of ModelDetailDynamicLists::Get: saving and loading pair name and list by
// index alone, so a changed order would load systems into the wrong list.
const char* const kStaticLists[ModelDetailDynamicLists::kListCount] = {
    "ms_FlameSystems_0_", "ms_FlameSystems_1_", "ms_SmokeSystems_0_", "ms_SmokeSystems_1_"};
// Breakout forces below this let any blast knock the body loose.
constexpr float kNoBreakoutForce = 0.001f;
// A cap read from tuning data beyond any number of systems a level could burn.
constexpr float kMostSystems = 65536.0f;

bool InPlay() {
    return ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING;
}

// The cap of a list: the tuning value truncated; nothing sensible below 0.
size_t SystemLimit(int value) {
    const float limit = TuningDataManager::Instance()->GetValue(value);
    // The negation also catches an undefined value. 12.7 gives 12, -1 gives 0, and a huge figure
    // is cut to 65536 before the cast, since converting a float too large for size_t is undefined.
    if (!(limit > 0.0f)) return 0;
    return size_t(std::min(limit, kMostSystems));
}

// Entries whose systems died without telling their owner (outside play) are dropped.
void DropDead(ModelDetailDynamicLists::List& list) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](Abstract* entry) { return AsAttachedParticles(entry) == nullptr; }),
               list.end());
}

void RemoveEntry(ModelDetailDynamicLists::List* list, const Abstract* entry) {
    if (!list || !entry) return;
    // Compares addresses only, so an entry whose object is already gone can still be taken out.
    auto found = std::find(list->begin(), list->end(), entry);
    if (found != list->end()) list->erase(found);
}

}  // namespace

// One kind of attachment and where it is kept.
struct ModelDetailDynamic::Attachment {
    int type;
    // Points at the body's own member, so Attach and Ended can change the body through a constant
    // Attachment.
    Abstract** pointer;
    // The body's note of the group its system was listed under; Ended needs it to find the right
    // list again.
    int* listNum;
    int tuningValue;
    float lifeTime;
    // The class-wide list of the group, or none for a group outside 0 and 1.
    ModelDetailDynamicLists::List* List(int group) const {
        return type == ModelAttachedParticles::kFlames ? ModelDetailDynamicLists::Flames(group)
                                                       : ModelDetailDynamicLists::Smoke(group);
    }
};

ModelDetailDynamic::Attachment ModelDetailDynamic::Flames() {
    return {ModelAttachedParticles::kFlames, &m_pFlames, &m_FlameListNum, kMaxFlameSystemsValue, kFlameLifeTime};
}

ModelDetailDynamic::Attachment ModelDetailDynamic::Smoke() {
    return {ModelAttachedParticles::kSmoke, &m_pSmoke, &m_SmokeListNum, kMaxSmokeSystemsValue, kSmokeLifeTime};
}

ModelDetailDynamic::ModelDetailDynamic() { SetStorageClass(2); }

ModelDetailDynamic::~ModelDetailDynamic() {
    // In play the body takes its rag doll and its fires with it; otherwise the session deletes
    // every object itself.
    if (!InPlay()) return;
    if (RagDoll* ragDoll = GetRagDoll()) {
        // Taken out of the list before the deletion, so the list is not left with a pointer to a
        // deleted rag doll.
        if (GetRagDollListHooks().remove) GetRagDollListHooks().remove(ragDoll);
        delete ragDoll;
    }
    m_RagDoll = nullptr;
    Detach(Flames());
    Detach(Smoke());
}

// ---- Properties -----------------------------------------------------------------------------

void ModelDetailDynamic::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableBool(kActive, true));
    set->Add(new PQVariableBool(kBeingControlled, false));
    auto* controlled = new PQVariableBool(kHasBeenControlled, false);
    // Locked after its creation; WriteVariables lifts the lock for its own write and puts it back.
    controlled->SetLockState(kVariableValueLocked);
    set->Add(controlled);
    set->Add(new PQVariableBool(kModelDetailDynamicMovable, true));
    set->Add(new PQVariableFloat(kBreakoutForce, 0.0f));
    set->Add(new PQVariableFloat(kDensity, m_Density));
    auto* flamable = new PQVariableBool(kFlamable, false);
    // Flamable and Explosive are bound to their members instead of being copied by name, which is
    // why ReadVariables and WriteVariables mention neither.
    flamable->Bind(&m_Flamable);
    set->Add(flamable);
    auto* explosive = new PQVariableBool(kExplosive, false);
    explosive->Bind(&m_Explosive);
    set->Add(explosive);
    DeclareQuickSave();
}

void ModelDetailDynamic::DeclareQuickSave() {
    PQVariableSet* set = GetVariableSet();
    auto* group = new PQVariableSet(kModelDetailDynamicQuickSaveGroup);
    set->Add(group);
    m_QuickSaveRagDoll = new PQVariableAbstractRef(kQuickSaveRagDoll);
    group->Add(m_QuickSaveRagDoll);
    m_QuickSaveFlames = new PQVariableAbstractRef(kQuickSaveFlames);
    group->Add(m_QuickSaveFlames);
    m_QuickSaveSmoke = new PQVariableAbstractRef(kQuickSaveSmoke);
    group->Add(m_QuickSaveSmoke);
    m_QuickSaveFlameListNum = new PQVariableInt(kQuickSaveFlameListNum, 0);
    group->Add(m_QuickSaveFlameListNum);
    m_QuickSaveSmokeListNum = new PQVariableInt(kQuickSaveSmokeListNum, 0);
    group->Add(m_QuickSaveSmokeListNum);
    group->SetLocked(kVariableValueLocked);
    // Set last: a non-null group tells ReadQuickSave and WriteQuickSave that the five variables
    // above exist.
    m_QuickSaveGroup = group;
}

void ModelDetailDynamic::ReadVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Store();
    WorldObjectModel::ReadVariables();
    // Here and below, a property that is absent from the set leaves its member unchanged.
    if (auto* active = FindMember<PQVariableBool>(set, kActive)) SetActive(active->Get());
    // Only noted here; the rag doll itself is started by BuildCollidables or UpdatePhysicsControl.
    if (auto* controlled = FindMember<PQVariableBool>(set, kBeingControlled)) m_BeingControlled = controlled->Get();
    if (auto* controlled = FindMember<PQVariableBool>(set, kHasBeenControlled)) m_HasBeenControlled = controlled->Get();
    if (auto* movable = FindMember<PQVariableBool>(set, kModelDetailDynamicMovable)) m_Movable = movable->Get();
    if (auto* force = FindMember<PQVariableFloat>(set, kBreakoutForce)) m_BreakoutForce = force->Get();
    if (auto* density = FindMember<PQVariableFloat>(set, kDensity)) m_Density = density->Get();
    ReadQuickSave();
}

void ModelDetailDynamic::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    WorldObjectModel::WriteVariables();
    if (auto* active = FindMember<PQVariableBool>(set, kActive)) active->SetValue(IsActive());
    if (auto* controlled = FindMember<PQVariableBool>(set, kBeingControlled)) controlled->SetValue(m_BeingControlled);
    if (auto* controlled = FindMember<PQVariableBool>(set, kHasBeenControlled)) {
        controlled->SetLockState(0);
        controlled->SetValue(m_HasBeenControlled);
        controlled->SetLockState(kVariableValueLocked);
    }
    if (auto* movable = FindMember<PQVariableBool>(set, kModelDetailDynamicMovable)) movable->SetValue(m_Movable);
    if (auto* force = FindMember<PQVariableFloat>(set, kBreakoutForce)) force->SetValue(m_BreakoutForce);
    if (auto* density = FindMember<PQVariableFloat>(set, kDensity)) density->SetValue(m_Density);
    WriteQuickSave();
}

void ModelDetailDynamic::ReadQuickSave() {
    // In any other phase the group does not hold this body's state, and reading it could wipe a
    // live rag doll and burning systems.
    if (!m_QuickSaveGroup || ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    // Assigned directly, not through SetRagDoll, so that the two control flags read just before
    // keep their saved values.
    m_RagDoll = m_QuickSaveRagDoll->GetTargetAs<RagDoll>();
    // A system of another kind, or one that names no object, is not taken.
    auto system = [](const PQVariableAbstractRef* reference) -> Abstract* {
        ModelAttachedParticles* attached = AsAttachedParticles(ObjectRegistry::Instance().FindLive(reference->GetTarget()));
        return attached ? attached->AsAbstract() : nullptr;
    };
    m_pFlames = system(m_QuickSaveFlames);
    m_pSmoke = system(m_QuickSaveSmoke);
    // The number later chooses a list, so one out of range (-1, or kGroupCount and above) falls
    // back to group 0.
    auto group = [](const PQVariableInt* number) {
        const int32_t value = number->Get();
        return value >= 0 && value < kGroupCount ? int(value) : 0;
    };
    m_FlameListNum = group(m_QuickSaveFlameListNum);
    m_SmokeListNum = group(m_QuickSaveSmokeListNum);
    // The systems burn on this body again, whichever of the two was read first.
    for (ModelAttachedParticles* attached : {GetFlames(), GetSmoke()})
        if (attached && attached->GetModel() != this) attached->SetModel(this);
}

void ModelDetailDynamic::WriteQuickSave() {
    if (!m_QuickSaveGroup || ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    m_QuickSaveGroup->SetLocked(0);
    m_QuickSaveRagDoll->Set(GetRagDoll(), true);
    // Fetched as live objects, so a system that has already died is saved as none instead of as a
    // dangling reference.
    ModelAttachedParticles* flames = GetFlames();
    ModelAttachedParticles* smoke = GetSmoke();
    m_QuickSaveFlames->Set(flames ? flames->AsAbstract() : nullptr, true);
    m_QuickSaveSmoke->Set(smoke ? smoke->AsAbstract() : nullptr, true);
    m_QuickSaveFlameListNum->SetValue(m_FlameListNum);
    m_QuickSaveSmokeListNum->SetValue(m_SmokeListNum);
    m_QuickSaveGroup->SetLocked(kVariableValueLocked);
}

void ModelDetailDynamic::DeclareStaticQuickSave(PQVariableSet& set) {
    auto* group = new PQVariableSet(kStaticGroup);
    for (const char* name : kStaticLists) group->Add(new PQVariableListAbstractRef(name));
    set.Add(group);
}

void ModelDetailDynamic::WriteStaticQuickSave(PQVariableSet& set) {
    auto* group = set.FindAs<PQVariableSet>(kStaticGroup);
    if (!group) return;
    for (int index = 0; index < ModelDetailDynamicLists::kListCount; ++index) {
        auto* variable = group->FindAs<PQVariableListAbstractRef>(kStaticLists[index]);
        ModelDetailDynamicLists::List* list = ModelDetailDynamicLists::Get(index);
        if (!variable || !list) continue;
        // Emptied first, so that a second save does not add to the names of the first. Dead
        // systems are left out below.
        variable->Clear();
        for (Abstract* entry : *list)
            if (AsAttachedParticles(entry)) variable->Append(entry->GetName(), true);
    }
}

void ModelDetailDynamic::ReadStaticQuickSave(PQVariableSet& set) {
    auto* group = set.FindAs<PQVariableSet>(kStaticGroup);
    if (!group) return;
    for (int index = 0; index < ModelDetailDynamicLists::kListCount; ++index) {
        auto* variable = group->FindAs<PQVariableListAbstractRef>(kStaticLists[index]);
        ModelDetailDynamicLists::List* list = ModelDetailDynamicLists::Get(index);
        if (!list) continue;
        // Cleared even when the saved state has no variable for it, so that no pointer from before
        // the load stays listed.
        list->clear();
        if (!variable) continue;
        for (const PQVariableAbstractRef& element : variable->GetElements()) {
            ModelAttachedParticles* attached =
                AsAttachedParticles(ObjectRegistry::Instance().FindLive(element.GetTarget()));
            // A system named twice is listed once; a double entry would take up two places under
            // the cap.
            if (attached && std::find(list->begin(), list->end(), attached->AsAbstract()) == list->end())
                list->push_back(attached->AsAbstract());
        }
    }
}

// ---- Bounds and shapes ----------------------------------------------------------------------

void ModelDetailDynamic::UpdateBounds() {
    // Under a rag doll the box is the one SetRagDollBounds gave, so it is kept and only the
    // rendering is refreshed. The plain pointer is tested here, which is why UpdatePhysicsControl
    // clears a stale one.
    if (m_RagDoll && InPlay()) {
        InvalidateRender();
        return;
    }
    WorldObjectModel::UpdateBounds();
}

void ModelDetailDynamic::BuildCollidables() {
    if (!GetModel()) return;
    WorldObjectModel::BuildCollidables();
    // A body read as being controlled gets its rag doll here, once it has a model and its shapes
    // are built.
    if (m_BeingControlled && !GetRagDoll()) StartRagDoll();
}

void ModelDetailDynamic::GetWorldBounds(AABoundingBox& out) const {
    RenModelInstance* instance = GetRenderInstance();
    RenModel* model = instance ? instance->GetModel() : nullptr;
    // Without a model the caller's box is left untouched.
    if (!model) return;
    // The corners gather here and reach the box once: a crowd of models calls this every frame
    // for every part, and each call into the box's own library costs more than the compare.
    // With SSE2 the three axes go side by side in one register (the fourth lane unused): the
    // same products and sums in the same order, so the same box to the bit.
#if defined(__SSE2__)
    __m128 lowest = _mm_set1_ps(FLT_MAX), highest = _mm_set1_ps(-FLT_MAX);
    // The two corners start inside out, at the largest and smallest floats, so the first point
    // added replaces both.
    const auto add = [&lowest, &highest](const Vec3& point) {
        const __m128 p = _mm_setr_ps(point.x, point.y, point.z, 0.0f);
        lowest = _mm_min_ps(lowest, p);
        highest = _mm_max_ps(highest, p);
    };
    // Masking with this clears the sign bit of each lane, which is fabs for four floats at once:
    // -2.5 becomes 2.5.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
#else
    Vec3 lowest{FLT_MAX, FLT_MAX, FLT_MAX}, highest{-FLT_MAX, -FLT_MAX, -FLT_MAX};
    const auto add = [&lowest, &highest](const Vec3& point) {
        lowest = Vec3Minimize(lowest, point);
        highest = Vec3Maximize(highest, point);
    };
#endif
    const std::vector<RenBounds>& boxes = model->GetBounds();
    const std::vector<Matrix44>& matrices = instance->GetMatrices();
    // With several boxes, entry 0 is left out and the parts from 1 on make the result; a model
    // with a single box uses that one. Five boxes and four matrices take in parts 1, 2 and 3.
    for (size_t i = boxes.size() > 1 ? 1 : 0; i < boxes.size() && i < matrices.size(); ++i) {
        const RenBounds& box = boxes[i];
        // A box without extent on even one axis is passed over, as is one with undefined corners.
        // A zeroed box would otherwise stretch the result to that part's origin.
        if (!(box.minimum.x < box.maximum.x && box.minimum.y < box.maximum.y && box.minimum.z < box.maximum.z))
            continue;
        const Matrix44& m = matrices[i];
        // With a last column of exactly 0, 0, 0, 1 the transformed w stays 1 and no division is
        // needed. Any other matrix takes the corner loop below, which is slower but handles
        // projection.
        if (m.m[0][3] == 0.0f && m.m[1][3] == 0.0f && m.m[2][3] == 0.0f && m.m[3][3] == 1.0f) {
            // A placement without projection: the eight corners' box is the centre's image
            // widened by the half sizes through the matrix's absolute values, at an eighth of
            // the work (a crowd of animated models computes this every frame).
            const float centre[3] = {0.5f * (box.minimum.x + box.maximum.x), 0.5f * (box.minimum.y + box.maximum.y),
                                     0.5f * (box.minimum.z + box.maximum.z)};
            // Worked on one axis: a box from 1 to 3 has centre 2 and half size 1. Under a scale of
            // -2 and a move of 10 the centre lands on 6 and the reach is 2, giving 4 to 8, the
            // same as transforming both ends.
            const float half[3] = {0.5f * (box.maximum.x - box.minimum.x), 0.5f * (box.maximum.y - box.minimum.y),
                                   0.5f * (box.maximum.z - box.minimum.z)};
#if defined(__SSE2__)
            // Row r of the matrix holds what source axis r gives to each of x, y and z.
            __m128 at = _mm_loadu_ps(m.m[3]);
            __m128 reach = _mm_setzero_ps();
            for (int row = 0; row < 3; ++row) {
                const __m128 r = _mm_loadu_ps(m.m[row]);
                at = _mm_add_ps(at, _mm_mul_ps(_mm_set1_ps(centre[row]), r));
                // The absolute value matters: with signed entries a rotated or mirrored part would
                // have reaches that cancel, and the box would come out too small.
                reach = _mm_add_ps(reach, _mm_mul_ps(_mm_set1_ps(half[row]), _mm_and_ps(r, absMask)));
            }
            lowest = _mm_min_ps(lowest, _mm_sub_ps(at, reach));
            highest = _mm_max_ps(highest, _mm_add_ps(at, reach));
#else
            // The same sums as the SSE2 branch, one axis at a time; a change to either branch
            // belongs in both.
            float at[3], reach[3];
            for (int axis = 0; axis < 3; ++axis) {
                at[axis] = m.m[3][axis];
                reach[axis] = 0.0f;
                for (int row = 0; row < 3; ++row) {
                    at[axis] += centre[row] * m.m[row][axis];
                    reach[axis] += half[row] * std::fabs(m.m[row][axis]);
                }
            }
            add({at[0] - reach[0], at[1] - reach[1], at[2] - reach[2]});
            add({at[0] + reach[0], at[1] + reach[1], at[2] + reach[2]});
#endif
            continue;
        }
        // The three bits of the number pick maximum or minimum for x, y and z: corner 5 is x
        // maximum, y minimum, z maximum.
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 point{(corner & 1) ? box.maximum.x : box.minimum.x, (corner & 2) ? box.maximum.y : box.minimum.y,
                             (corner & 4) ? box.maximum.z : box.minimum.z};
            add(Vec3TransformCoord(point, matrices[i]));
        }
    }
#if defined(__SSE2__)
    float low[4], high[4];
    _mm_storeu_ps(low, lowest);
    _mm_storeu_ps(high, highest);
    // If no box counted, these are still the inside-out starting values.
    out.Set({low[0], low[1], low[2]}, {high[0], high[1], high[2]});
#else
    out.Set(lowest, highest);
#endif
}

// ---- Damage ---------------------------------------------------------------------------------

void ModelDetailDynamic::ApplyDamage(DamageInfo& damage) {
    WorldObjectModel::ApplyDamage(damage);
    ApplyBlastAndHeat(damage);
}

void ModelDetailDynamic::ApplyBlastAndHeat(const DamageInfo& damage) {
    // Intensity times damage is the figure compared with the breakout force: an intensity of 0.5
    // at damage 40 is a blast of 20.
    const float blast = damage.m_Intensity[DAMAGETYPE_BLAST] * damage.m_fDamage;
    if (blast > 0.0f) {
        if (!GetRagDoll()) {
            // A body that cannot move ignores the blast altogether, its fire included.
            if (!m_Movable) return;
            // With a breakout force of 30, a blast of 30 leaves the body standing and 31 knocks it
            // loose. A blast that is too weak still goes on to the fire test below.
            if (m_BreakoutForce < kNoBreakoutForce || blast > m_BreakoutForce) {
                // The model's own per-frame work ends before the rag doll takes over the body.
                SetActive(false);
                StartRagDoll();
            }
        }
        // Looked up again because the lines above may just have made it: the blast that breaks a
        // body loose also pushes it.
        if (RagDoll* ragDoll = GetRagDoll()) ragDoll->ApplyBlast(damage);
    }
    const float heat = damage.m_Intensity[DAMAGETYPE_HEAT] * damage.m_fDamage;
    // A body already in flames is left alone; going on would set its systems' emission rates back
    // to 1.
    if (GetFlames()) return;
    if ((m_Explosive && blast > 0.0f) || (m_Flamable && heat > 0.0f)) UpdateAttachedParticles(0, 1.0f, 1.0f);
}

// ---- Fire and smoke -------------------------------------------------------------------------

ModelAttachedParticles* ModelDetailDynamic::GetFlames() const {
    return AsAttachedParticles(m_pFlames);
}

ModelAttachedParticles* ModelDetailDynamic::GetSmoke() const {
    return AsAttachedParticles(m_pSmoke);
}

void ModelDetailDynamic::UpdateAttachedParticles(int group, float flameRate, float smokeRate) {
    if (group < 0 || group >= kGroupCount) return;
    // The two kinds are independent: either can be refused, by a rate of 0 or a full list, while
    // the other starts.
    Attach(Flames(), group, flameRate);
    Attach(Smoke(), group, smokeRate);
}

bool ModelDetailDynamic::InFirePriorityBox(const AABoundingBox& box) const {
    // The query wants a list to fill, but only its yes or no is used.
    std::vector<MarkerBoxEntry*> found;
    return WorldQueryManager::Instance().FindMarkerBoxes(found, AIBMT_FIREPRIORITY, box);
}

void ModelDetailDynamic::Attach(const Attachment& kind, int group, float rate) {
    // A rate of 0 never stops a system: a system ends by its own life time.
    if (!(rate > 0.0f)) return;
    // A system that is still alive only gets the new rate; its life time is not renewed, so
    // repeated calls do not prolong a fire.
    if (ModelAttachedParticles* attached = AsAttachedParticles(*kind.pointer)) {
        attached->SetRateFactor(rate);
        return;
    }
    *kind.pointer = nullptr;
    // List gives none for a group out of range; UpdateAttachedParticles has already turned those
    // away.
    ModelDetailDynamicLists::List& list = *kind.List(group);
    // Must come before the count and the search: dead entries would use up the cap, and the search
    // calls methods on the entries without testing for none.
    DropDead(list);
    if (list.size() >= SystemLimit(kind.tuningValue)) {
        // Full: the oldest system outside a priority box gives way to one inside; otherwise the
        // oldest of the same priority does. A body outside never evicts one inside.
        const bool mine = InFirePriorityBox(GetWorldBox());
        // The list's size stands for "nothing found yet".
        size_t evict = list.size();
        for (size_t i = 0; i < list.size(); ++i) {
            const bool theirs = InFirePriorityBox(AsAttachedParticles(list[i])->GetParticleWorldBox());
            if (mine && !theirs) {
                evict = i;
                break;
            }
            // For a body inside a priority box the first match is only remembered while the search
            // goes on for an outsider: with inside, inside, outside the third goes, with three
            // insides the first. For a body outside, the first outsider is taken at once, and
            // three insides leave nothing to evict.
            if (evict == list.size() && theirs == mine) {
                evict = i;
                if (!mine) break;
            }
        }
        // Nothing may give way, so the body does not burn. A cap of 0 with an empty list ends here
        // as well.
        if (evict == list.size()) return;
        // Its owner keeps the pointer until the system's own end calls it back.
        AsAttachedParticles(list[evict])->SetLifeTime(kEvictedLifeTime);
        // Taken out now, so the count obeys the cap while the old system fades. When its owner
        // later calls Ended, the entry is not found and nothing more is removed.
        list.erase(list.begin() + std::ptrdiff_t(evict));
    }
    const ModelHooks& hooks = GetModelHooks();
    ModelAttachedParticles* made = hooks.createAttachedParticles ? hooks.createAttachedParticles(kind.type) : nullptr;
    // With no hook, or a hook that makes nothing, the pointer stays null and a later call may try
    // again.
    if (!made) return;
    made->SetModel(this);
    made->SetProcessing(true);
    made->SetRateFactor(rate);
    made->SetLifeTime(kind.lifeTime);
    // Added at the end, which keeps the list in order of age; the eviction search relies on that
    // to find the oldest first.
    list.push_back(made->AsAbstract());
    *kind.pointer = made->AsAbstract();
    *kind.listNum = group;
}

void ModelDetailDynamic::Detach(const Attachment& kind) {
    ModelAttachedParticles* attached = AsAttachedParticles(*kind.pointer);
    if (attached) {
        // It burns out on its own, calling nobody back.
        attached->SetRateFactor(0.0f);
        attached->SetLifeTime(0.0f);
        attached->SetModel(nullptr);
    }
    // Called here by hand, because a system without a model calls nobody back. It runs for a dead
    // system too, so that its address does not stay in the list.
    Ended(kind);
}

void ModelDetailDynamic::Ended(const Attachment& kind) {
    const int group = *kind.listNum;
    // The pointer is the key for the search, so it can be cleared only after the entry is removed.
    RemoveEntry(group >= 0 && group < kGroupCount ? kind.List(group) : nullptr, *kind.pointer);
    *kind.pointer = nullptr;
}

void ModelDetailDynamic::OnFlamesEnded() {
    Ended(Flames());
}

void ModelDetailDynamic::OnSmokeEnded() {
    Ended(Smoke());
}

// ---- Rag doll -------------------------------------------------------------------------------

void ModelDetailDynamic::StartRagDoll() {
    // The rag doll's constructor attaches it to this body.
    auto* ragDoll = new RagDoll(this, true);
    // Entered here and taken out again in the destructor or in UpdatePhysicsControl, in both cases
    // just before the rag doll is deleted.
    if (GetRagDollListHooks().add) GetRagDollListHooks().add(ragDoll);
}

void ModelDetailDynamic::SetRagDoll(RagDoll* ragDoll) {
    // Cleared only if a rag doll was held: passing none to a body without one leaves a flag read
    // from its properties standing, for BuildCollidables to act on. m_HasBeenControlled is never
    // taken back here.
    if (m_RagDoll) m_BeingControlled = false;
    m_RagDoll = ragDoll;
    if (ragDoll) {
        m_BeingControlled = true;
        m_HasBeenControlled = true;
    }
}

RagDoll* ModelDetailDynamic::GetRagDoll() const {
    // Gives none once the rag doll is gone, though m_RagDoll may still hold its old address; code
    // that calls the rag doll should go through this.
    return ObjectRegistry::Instance().FindLiveAs<RagDoll>(m_RagDoll);
}

void ModelDetailDynamic::UpdatePhysicsControl() {
    // Brings the rag doll into line with m_BeingControlled: starts one that is wanted but absent,
    // deletes one no longer wanted, and otherwise keeps things as they are.
    RagDoll* ragDoll = GetRagDoll();
    if (m_BeingControlled && !ragDoll) {
        StartRagDoll();
    } else if (!m_BeingControlled && ragDoll) {
        // A rag doll left in the list would go on driving this body: it goes as with the body.
        if (GetRagDollListHooks().remove) GetRagDollListHooks().remove(ragDoll);
        // Cleared before the deletion, so that the body holds no pointer to a rag doll being
        // destroyed.
        m_RagDoll = nullptr;
        delete ragDoll;
    } else if (!m_BeingControlled) {
        // No live rag doll and none wanted: a stale address is dropped, so that UpdateBounds
        // computes the box from the model again.
        m_RagDoll = nullptr;
    }
}

namespace {

const RenModel* BoxModel(const RenModelInstance* instance) {
    const RenModel* model = instance ? instance->GetModel() : nullptr;
    // Boxes come from detail level 0 when the model has a set, so their count and numbering do not
    // change with the level being shown.
    if (model && model->GetDetailSet() && model->GetDetailSet()->Get(0)) return model->GetDetailSet()->Get(0);
    return model;
}

}  // namespace

size_t ModelDetailDynamic::GetComponentBoxCount() const {
    const RenModel* model = BoxModel(GetRenderInstance());
    return model ? model->GetBounds().size() : 0;
}

void ModelDetailDynamic::GetComponentBox(size_t index, Vec3& minimum, Vec3& maximum) const {
    const RenModel* model = BoxModel(GetRenderInstance());
    if (!model || index >= model->GetBounds().size()) {
        // An index out of range, or no model, gives a zero box instead of leaving the caller's
        // values undefined.
        minimum = maximum = Vec3{};
        return;
    }
    minimum = model->GetBounds()[index].minimum;
    maximum = model->GetBounds()[index].maximum;
}

std::vector<Matrix44>* ModelDetailDynamic::GetComponentMatrices() {
    RenModelInstance* instance = GetRenderInstance();
    // These are the instance's own matrices, not a copy, so writing to them poses the model.
    return instance ? &instance->GetMatrices() : nullptr;
}

void ModelDetailDynamic::SetRagDollBounds(const Vec3& minimum, const Vec3& maximum, bool rootDriven) {
    if (rootDriven) {
        // The matrix is left alone here and only the stored position is marked as out of date.
        MarkPositionStale();
    } else {
        Matrix44 placed;
        // The body is placed at the middle of the box: x from 2 to 6 gives 4.
        placed.m[3][0] = (minimum.x + maximum.x) * 0.5f;
        placed.m[3][1] = (minimum.y + maximum.y) * 0.5f;
        placed.m[3][2] = (minimum.z + maximum.z) * 0.5f;
        SetMatrix(placed);
    }
    // Set after the placement above, so that the given box is the one that stays.
    GetWorldBox().Set(minimum, maximum);
    InvalidateRender();
}
