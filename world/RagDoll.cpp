/*
 * Simulates each rag-doll bone as a box of eight free-moving corners and fits a rigid matrix back
 * onto them. Update moves the corners, pushes them out of the world, fits first the shift and then
 * the turn, derives velocities from the distance covered and writes the matrices to the parent
 * model. The order matters, since later stages read what earlier ones leave in VertPos, MatG and
 * PosG. Bones take their starting pose from the model through SyncBoneToModel. A doll runs until
 * IsAtRest reports that it has settled, and a blast or an added bone wakes it.
 */
#include "world/RagDoll.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "core/Builder.h"
#include "core/Geometry.h"
#include "core/HookRegistry.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "packages/tuning/TuningDataManager.h"
#include "platform/math/Math.h"
#include "world/CollisionCellStore.h"
#include "world/CollisionQuery.h"
#include "world/DamageInfo.h"

PQ_REGISTER_BUILDER(RagDoll, 0);
PQ_REGISTER_BUILDER(PQRagDoll_Bone, 0);

namespace {

int32_t s_ActiveCount = 0;
RagDollListHooks s_ListHooks;
const HookTableDeclaration<RagDollListHooks> kListHooks("world/RagDoll.h:SetRagDollListHooks",
                                                        []() -> const RagDollListHooks& {
                                                            return s_ListHooks;
                                                        },
                                                        {
                                                            {"add", &RagDollListHooks::add, &CountPointerHook<[]() -> auto& { return s_ListHooks.add; }>},
                                                            {"remove", &RagDollListHooks::remove, &CountPointerHook<[]() -> auto& { return s_ListHooks.remove; }>},
                                                        });

constexpr int kDragFactor = 1412;
constexpr int kBlastFactor = 1413;
constexpr float kGravity = 10.0f;
constexpr float kContactOffset = 0.001f;
constexpr float kCorrectionFactor = 2.0f;
constexpr float kImpactStrength = 2.0f;
constexpr float kEnergyGrowth = 1.1f;
constexpr float kRestAfter = 1.0f;
constexpr float kRestLimitFactor = 0.1f;
constexpr float kFreezeDepth = -1000.0f;
constexpr float kVertexShare = 0.125f;
constexpr float kSnapStep = 0.000001f;


// The bits of i choose the max side: 4 for x, 2 for y, 1 for z. Corner 5 is thus max x, min y, max
// z, and 0 to 7 give every corner once.
Vec3 BoxCorner(const Vec3& mn, const Vec3& mx, int i) {
    return {(i & 4) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 1) ? mx.z : mn.z};
}

Vec3 Transformed(const Vec3& p, const Matrix44& m) {
    Vec3 out;
    return TransformPoint(p, m, out);
}

bool InPlay() {
    return ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING;
}

// ---- Property names
const char* const kParent = "m_ParentObject";
const char* const kMass = "m_Mass";
const char* const kBones = "m_Bones";
const char* const kTimeActive = "m_TimeActive";
const char* const kFull = "m_FullRagdoll";
const char* const kDeletable = "m_Deletable";
const char* const kActive = "m_bActive";

std::string VertexName(const char* stem, int i) {
    return std::string(stem) + "_" + std::to_string(i) + "_";
}

bool SavedStatePhase(int phase) {
    return ObjectRegistry::Instance().GetPhase() == phase;
}

}  // namespace

void SetRagDollListHooks(const RagDollListHooks& hooks) {
    s_ListHooks = hooks;
}

const RagDollListHooks& GetRagDollListHooks() {
    return s_ListHooks;
}

// ---- PQRagDoll_Bone ---------------------------------------------------------------------------

PQRagDoll_Bone::PQRagDoll_Bone() {
    SetStorageClass(2);
}

PQRagDoll_Bone::~PQRagDoll_Bone() = default;

void PQRagDoll_Bone::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // ReadVariables and WriteVariables look these up by the same name and type and pass over one
    // that isn't found, so a name changed only here would drop its value without a message. Corner
    // positions are left out because reading rebuilds them.
    set->Add(new PQVariableSetVector3("SizeMin"));
    set->Add(new PQVariableSetVector3("SizeMax"));
    set->Add(new PQVariableSetVector3("CentreL"));
    set->Add(new PQVariableFloat("Mass"));
    set->Add(new PQVariableFloat("TotalMass"));
    set->Add(new PQVariableFloat("Radius"));
    set->Add(new PQVariableSetMatrix("MatG"));
    set->Add(new PQVariableSetVector3("PosG"));
    set->Add(new PQVariableInt("BoneRef"));
    for (int i = 0; i < kVertexCount; ++i) set->Add(new PQVariableSetVector3(VertexName("VertVel", i)));
    for (int i = 0; i < kVertexCount; ++i) set->Add(new PQVariableSetVector3(VertexName("VertLocal", i)));
    set->Add(new PQVariableBool("bFrozen"));
}

void PQRagDoll_Bone::ReadVariables() {
    if (!SavedStatePhase(PHASE_QUICKSAVE_READ)) return;
    GameObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    auto vec = [set](const std::string& name, Vec3& out) {
        if (auto* v = FindMember<PQVariableSetVector3>(set, name)) out = v->GetValue();
    };
    auto num = [set](const char* name, float& out) {
        if (auto* v = FindMember<PQVariableFloat>(set, name)) out = v->Get();
    };
    vec("SizeMin", SizeMin);
    vec("SizeMax", SizeMax);
    vec("CentreL", CentreL);
    num("Mass", Mass);
    num("TotalMass", TotalMass);
    num("Radius", Radius);
    if (auto* v = FindMember<PQVariableSetMatrix>(set, "MatG")) MatG = v->GetValue();
    vec("PosG", PosG);
    if (auto* v = FindMember<PQVariableInt>(set, "BoneRef")) BoneRef = v->Get();
    for (int i = 0; i < kVertexCount; ++i) {
        vec(VertexName("VertVel", i), VertVel[i]);
        vec(VertexName("VertLocal", i), VertLocal[i]);
        // MatG must have been read by now, since the corner positions are derived from it and
        // VertLocal.
        VertPos[i] = VertPrev[i] = Transformed(VertLocal[i], MatG);
    }
    if (auto* v = FindMember<PQVariableBool>(set, "bFrozen")) bFrozen = v->Get();
}

void PQRagDoll_Bone::WriteVariables() {
    if (!SavedStatePhase(PHASE_QUICKSAVE_WRITE)) return;
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    auto vec = [set](const std::string& name, const Vec3& value) {
        if (auto* v = FindMember<PQVariableSetVector3>(set, name)) v->SetValue(value);
    };
    auto num = [set](const char* name, float value) {
        if (auto* v = FindMember<PQVariableFloat>(set, name)) v->SetValue(value);
    };
    vec("SizeMin", SizeMin);
    vec("SizeMax", SizeMax);
    vec("CentreL", CentreL);
    num("Mass", Mass);
    num("TotalMass", TotalMass);
    num("Radius", Radius);
    if (auto* v = FindMember<PQVariableSetMatrix>(set, "MatG")) v->SetValue(MatG);
    vec("PosG", PosG);
    if (auto* v = FindMember<PQVariableInt>(set, "BoneRef")) v->SetValue(BoneRef);
    for (int i = 0; i < kVertexCount; ++i) {
        vec(VertexName("VertVel", i), VertVel[i]);
        vec(VertexName("VertLocal", i), VertLocal[i]);
    }
    if (auto* v = FindMember<PQVariableBool>(set, "bFrozen")) v->SetValue(bFrozen);
}

// ---- RagDoll: life ------------------------------------------------------------------------------

RagDoll::RagDoll() {
    SetStorageClass(2);
}

// A full doll gets its bones here, set on the model's present pose by Activate(0). A partial one
// starts active but empty; if no bones are added, IsAtRest finds nothing moving and Update
// switches it off once m_TimeActive passes 1.
RagDoll::RagDoll(GameObject* parent, bool full) : m_ParentObject(parent), m_FullRagdoll(full), m_Deletable(full) {
    SetStorageClass(2);
    if (RagDollParent* model = LiveParent()) model->SetRagDoll(this);
    BuildBones(parent);
    Activate(0);
    m_TimeActive = 0;
}

RagDoll::~RagDoll() {
    // In the running phase the doll unhooks itself from the parent and deletes the bones the
    // registry still finds, so a bone destroyed earlier isn't deleted twice. In other phases
    // parent and bones are left alone and the remove hook is called instead.
    if (InPlay()) {
        if (RagDollParent* model = LiveParent()) model->SetRagDoll(nullptr);
        for (PQRagDoll_Bone* bone : m_Bones)
            if (ObjectRegistry::Instance().FindLiveAs<PQRagDoll_Bone>(bone)) delete bone;
    } else if (s_ListHooks.remove) {
        s_ListHooks.remove(this);
    }
    s_ActiveCount -= m_bActive;
    m_Bones.clear();
}

// Null when the parent has gone or isn't a RagDollParent. Callers ask anew each time instead of
// storing the model pointer, because the parent can be destroyed before the doll.
RagDollParent* RagDoll::LiveParent() const {
    GameObject* parent = GetParentObject();
    return parent ? dynamic_cast<RagDollParent*>(parent) : nullptr;
}

GameObject* RagDoll::GetParentObject() const {
    return ObjectRegistry::Instance().FindLiveAs<GameObject>(m_ParentObject);
}

// The value is brought to 0 or 1 before the count moves by the difference, so repeated calls don't
// count a doll twice: from inactive, SetActive(5) adds 1 and a second SetActive(5) adds 0.
// Assigning m_bActive directly would leave the count behind.
void RagDoll::SetActive(uint8_t active) {
    active = active ? 1 : 0;
    s_ActiveCount += static_cast<int32_t>(active) - static_cast<int32_t>(m_bActive);
    m_bActive = active;
}

int32_t RagDoll::GetActiveCount() {
    return s_ActiveCount;
}

// ---- RagDoll: saved states ----------------------------------------------------------------------

void RagDoll::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kParent));
    set->Add(new PQVariableFloat(kMass));
    set->Add(new PQVariableListAbstractRef(kBones));
    set->Add(new PQVariableFloat(kTimeActive));
    set->Add(new PQVariableBool(kFull));
    set->Add(new PQVariableBool(kDeletable));
    set->Add(new PQVariableBool(kActive));
}

void RagDoll::WriteVariables() {
    if (!SavedStatePhase(PHASE_QUICKSAVE_WRITE)) return;
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kParent)) v->Set(GetParentObject(), true);
    if (auto* v = FindMember<PQVariableFloat>(set, kMass)) v->SetValue(m_Mass);
    if (auto* v = FindMember<PQVariableListAbstractRef>(set, kBones)) {
        v->Clear();
        for (PQRagDoll_Bone* bone : m_Bones) v->Append(bone->GetName(), true);
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kTimeActive)) v->SetValue(m_TimeActive);
    if (auto* v = FindMember<PQVariableBool>(set, kFull)) v->SetValue(m_FullRagdoll);
    if (auto* v = FindMember<PQVariableBool>(set, kDeletable)) v->SetValue(m_Deletable);
    if (auto* v = FindMember<PQVariableBool>(set, kActive)) v->SetValue(m_bActive != 0);
}

void RagDoll::ReadVariables() {
    if (!SavedStatePhase(PHASE_QUICKSAVE_READ)) return;
    GameObject::ReadVariables();
    PQVariableSet* set = GetVariableSet();
    m_LastError.clear();
    m_ParentObject = nullptr;
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kParent)) m_ParentObject = v->GetTargetAs<GameObject>();
    if (auto* v = FindMember<PQVariableFloat>(set, kMass)) m_Mass = v->Get();
    m_Bones.clear();
    bool missingBone = false;
    if (auto* v = FindMember<PQVariableListAbstractRef>(set, kBones)) {
        for (const PQVariableAbstractRef& entry : v->GetElements()) {
            if (auto* bone = entry.GetTargetAs<PQRagDoll_Bone>())
                m_Bones.push_back(bone);
            else
                missingBone = true;
        }
    }
    if (auto* v = FindMember<PQVariableFloat>(set, kTimeActive)) m_TimeActive = v->Get();
    if (auto* v = FindMember<PQVariableBool>(set, kFull)) m_FullRagdoll = v->Get();
    if (auto* v = FindMember<PQVariableBool>(set, kDeletable)) m_Deletable = v->Get();
    // Held in a local until the checks below pass, so a refused state isn't added to the active
    // count.
    bool active = false;
    if (auto* v = FindMember<PQVariableBool>(set, kActive)) active = v->Get();
    // The time feeds the rest test: NaN would never pass kRestAfter, so the doll would never
    // settle, and infinity would make the speed limit infinite and let a touching bone freeze at
    // once.
    if (!std::isfinite(m_TimeActive)) m_TimeActive = 0;

    // The state comes from a file: its parent must be a model that carries rag-dolls, and
    // every bone must drive a component that model has.
    RagDollParent* model = LiveParent();
    if (!model) {
        RefuseState("its parent is not a model that can carry a rag-doll");
        return;
    }
    if (missingBone) {
        RefuseState("a bone reference names no rag-doll bone");
        return;
    }
    // A saved state lists its objects in no fixed order: the parent may be read after its rag
    // doll, its model not yet bound, and then it has no components to check against yet.
    m_bBonesUnchecked = model->GetComponentBoxCount() == 0;
    if (!m_bBonesUnchecked) {
        const std::string beyond = BoneBeyondParent(*model);
        if (!beyond.empty()) {
            RefuseState(beyond);
            return;
        }
    }
    model->SetRagDoll(this);
    SetActive(active ? 1 : 0);
    // A second read of the same state keeps one entry.
    if (s_ListHooks.remove) s_ListHooks.remove(this);
    if (s_ListHooks.add) s_ListHooks.add(this);
    m_bJustLoaded = true;
}

// Describes the first bone whose BoneRef isn't a valid component index, or returns an empty string
// when all fit. With 5 components, 0 to 4 pass, while 5 or -1 is reported.
std::string RagDoll::BoneBeyondParent(const RagDollParent& model) const {
    const size_t components = model.GetComponentBoxCount();
    for (const PQRagDoll_Bone* bone : m_Bones)
        if (bone->BoneRef < 0 || static_cast<size_t>(bone->BoneRef) >= components)
            return "bone " + std::to_string(bone->BoneRef) + " is beyond the model's " + std::to_string(components) +
                   " components";
    return {};
}

// Leaves an inert doll without parent, bones or mass. The bones are dropped from the list, not
// deleted. SetActive(0) also takes a doll that was active before a repeated read out of the count.
void RagDoll::RefuseState(const std::string& why) {
    m_LastError = "RagDoll " + GetName() + " refused: " + why;
    std::fprintf(stderr, "%s\n", m_LastError.c_str());
    m_ParentObject = nullptr;
    m_Bones.clear();
    m_Mass = 0;
    SetActive(0);
    m_bJustLoaded = false;
    m_bBonesUnchecked = false;
}

// ---- RagDoll: bodies ----------------------------------------------------------------------------

void RagDoll::BuildBones(GameObject* parent) {
    m_Bones.clear();
    m_Mass = 0;
    if (!m_FullRagdoll) return;
    RagDollParent* model = parent && ObjectRegistry::Instance().FindLiveAs<GameObject>(parent)
                               ? dynamic_cast<RagDollParent*>(parent)
                               : nullptr;
    if (!model) return;
    const size_t n = model->GetComponentBoxCount();
    const float density = model->GetRagDollDensity();
    // With several components the first gets no bone: 5 components give bones for 1 to 4, but a
    // single component gets one for 0. AddMissingBones follows the same rule.
    for (size_t i = n > 1 ? 1 : 0; i < n; ++i) {
        Vec3 mn, mx;
        model->GetComponentBox(i, mn, mx);
        CreateBone(static_cast<int32_t>(i), mn, mx, density);
    }
    ComputeMassProperties();
}

PQRagDoll_Bone* RagDoll::CreateBone(int32_t component, const Vec3& boxMin, const Vec3& boxMax, float density) {
    auto* bone = new PQRagDoll_Bone;
    bone->BoneRef = component;
    bone->SizeMin = boxMin;
    bone->SizeMax = boxMax;
    for (int i = 0; i < PQRagDoll_Bone::kVertexCount; ++i) bone->VertLocal[i] = BoxCorner(boxMin, boxMax, i);
    const Vec3 d = boxMax - boxMin;
    // A box of 0.5 by 0.2 by 0.2 with density 1 has volume 0.02 and mass 20. An overflowing or NaN
    // mass becomes 0, which the simulation handles as a massless bone.
    bone->Mass = density * (d.x * d.y * d.z) * 1000.0f;
    if (!std::isfinite(bone->Mass)) bone->Mass = 0;
    bone->CentreL = (boxMin + boxMax) * 0.5f;
    bone->Radius = 0.5f * Vec3Length(d);
    bone->bFrozen = false;
    m_Mass += bone->Mass;
    m_Bones.push_back(bone);
    return bone;
}

void RagDoll::ComputeMassProperties() {
    for (PQRagDoll_Bone* bone : m_Bones) {
        const float w = bone->Mass * kVertexShare;
        Vec3 sum;
        bone->TotalMass = 0;
        for (const Vec3& local : bone->VertLocal) {
            bone->TotalMass += w;
            sum += local * w;
        }
        // A bone without mass keeps the centre of its box.
        bone->CentreL = bone->Mass != 0 ? sum / bone->Mass : (bone->SizeMin + bone->SizeMax) * 0.5f;
    }
}

void RagDoll::SyncBoneToModel(PQRagDoll_Bone& bone, float step) {
    RagDollParent* model = LiveParent();
    std::vector<Matrix44>* matrices = model ? model->GetComponentMatrices() : nullptr;
    if (!matrices || bone.BoneRef < 0 || static_cast<size_t>(bone.BoneRef) >= matrices->size()) return;
    const Matrix44& m = (*matrices)[static_cast<size_t>(bone.BoneRef)];
    if (-kSnapStep < step && step < kSnapStep) {
        bone.MatG = m;
        bone.PosG = Transformed(bone.CentreL, bone.MatG);
        for (int i = 0; i < PQRagDoll_Bone::kVertexCount; ++i) {
            bone.VertPos[i] = bone.VertPrev[i] = Transformed(bone.VertLocal[i], bone.MatG);
            bone.VertVel[i] = {};
        }
        return;
    }
    for (int i = 0; i < PQRagDoll_Bone::kVertexCount; ++i)
        bone.VertVel[i] = (Transformed(bone.VertLocal[i], m) - bone.VertPos[i]) / step;
}

void RagDoll::Activate(float step) {
    // The sync must come first: it reads the model's matrices, which ApplyToModel then overwrites
    // with the bones' own.
    for (PQRagDoll_Bone* bone : m_Bones) SyncBoneToModel(*bone, step);
    ApplyToModel();
    SetActive(1);
}

void RagDoll::ActivateBones(const BoneList& bones, float step) {
    for (PQRagDoll_Bone* bone : bones)
        if (bone) SyncBoneToModel(*bone, step);
    SetActive(1);
}

void RagDoll::ActivateLastBone(float step) {
    if (!m_Bones.empty()) SyncBoneToModel(*m_Bones.back(), step);
}

void RagDoll::SyncBonesWithRef(int32_t component, float step) {
    for (PQRagDoll_Bone* bone : m_Bones)
        if (bone->BoneRef == component) SyncBoneToModel(*bone, step);
}

void RagDoll::AddBone(int32_t component) {
    RagDollParent* model = LiveParent();
    if (!model || component < 0 || static_cast<size_t>(component) >= model->GetComponentBoxCount()) return;
    Vec3 mn, mx;
    model->GetComponentBox(static_cast<size_t>(component), mn, mx);
    CreateBone(component, mn, mx, model->GetRagDollDensity());
    ComputeMassProperties();
    // Restarting the clock keeps the rest test from freezing the new bone before kRestAfter has
    // passed again.
    m_TimeActive = 0;
    SetActive(1);
}

// Gives bones to the components that lack one, which turns a partial doll into a full one. New
// bones are appended to the caller's list, and then every non-null entry in it is snapped to the
// model, including those the caller had put there.
void RagDoll::AddMissingBones(BoneList& added) {
    RagDollParent* model = LiveParent();
    if (model) {
        const size_t n = model->GetComponentBoxCount();
        std::vector<bool> has(n, false);
        for (const PQRagDoll_Bone* bone : m_Bones)
            if (bone->BoneRef >= 0 && static_cast<size_t>(bone->BoneRef) < n) has[static_cast<size_t>(bone->BoneRef)] = true;
        for (size_t i = n > 1 ? 1 : 0; i < n; ++i) {
            if (has[i]) continue;
            Vec3 mn, mx;
            model->GetComponentBox(i, mn, mx);
            added.push_back(CreateBone(static_cast<int32_t>(i), mn, mx, model->GetRagDollDensity()));
        }
    }
    for (PQRagDoll_Bone* bone : added)
        if (bone) SyncBoneToModel(*bone, 0);
    SetActive(1);
    ComputeMassProperties();
    m_FullRagdoll = true;
}

bool RagDoll::HasNoBoneFor(int32_t component) const {
    return std::none_of(m_Bones.begin(), m_Bones.end(),
                        [component](const PQRagDoll_Bone* bone) { return bone->BoneRef == component; });
}

// Unfreezes the bones but doesn't set the doll active; Update ignores the velocities while it is
// inactive.
void RagDoll::SetBoneVelocity(const Vec3& velocity) {
    for (PQRagDoll_Bone* bone : m_Bones) {
        for (Vec3& v : bone->VertVel) v = velocity;
        bone->bFrozen = false;
    }
}

// Writes every bone's matrix, frozen ones included. A full doll also reports bounds that enclose
// each bone's sphere, so they hold however the bone is turned, and tells the model whether
// component 0 has a bone. A partial doll leaves the bounds alone.
void RagDoll::ApplyToModel() {
    RagDollParent* model = LiveParent();
    if (!model) return;
    if (std::vector<Matrix44>* matrices = model->GetComponentMatrices())
        for (const PQRagDoll_Bone* bone : m_Bones)
            if (bone->BoneRef >= 0 && static_cast<size_t>(bone->BoneRef) < matrices->size())
                (*matrices)[static_cast<size_t>(bone->BoneRef)] = bone->MatG;
    if (m_FullRagdoll) {
        Vec3 mn{FLT_MAX, FLT_MAX, FLT_MAX};
        Vec3 mx{-FLT_MAX, -FLT_MAX, -FLT_MAX};
        bool rootDriven = false;
        for (const PQRagDoll_Bone* bone : m_Bones) {
            const Vec3 r{bone->Radius, bone->Radius, bone->Radius};
            mn = Vec3Minimize(mn, bone->PosG - r);
            mx = Vec3Maximize(mx, bone->PosG + r);
            if (bone->BoneRef == 0) rootDriven = true;
        }
        // Without bones there are no bounds to give.
        if (!m_Bones.empty()) model->SetRagDollBounds(mn, mx, rootDriven);
    }
    model->UpdateRagDollContext();
}

// ---- RagDoll: simulation ------------------------------------------------------------------------

void RagDoll::Update(float step) {
    // Finishes the check that ReadVariables put off because the model had no components yet. The
    // model was already given this doll, so a refusal has to clear that link too, which
    // RefuseState doesn't do.
    if (m_bBonesUnchecked) {
        m_bBonesUnchecked = false;
        RagDollParent* model = LiveParent();
        const std::string beyond = model ? BoneBeyondParent(*model) : "its parent is gone";
        if (!beyond.empty()) {
            if (model) model->SetRagDoll(nullptr);
            RefuseState(beyond);
            return;
        }
    }
    if (!m_bActive) {
        // An inactive full doll writes its pose only once, after loading. A partial one writes it
        // on every update, so its bones replace whatever the model's matrices then hold.
        if (m_bJustLoaded || !m_FullRagdoll) {
            ApplyToModel();
            m_bJustLoaded = false;
        }
        return;
    }
    const float drag = TuningDataManager::Value(kDragFactor);
    for (PQRagDoll_Bone* bone : m_Bones) {
        if (bone->bFrozen) continue;
        bone->EnergyPotential = 0;
        bone->EnergyKinetic = 0;
        // A bone without mass feels no drag rather than an endless one.
        const float k = bone->Mass > 0 ? drag * (bone->Radius / bone->Mass) * bone->Radius : 0.0f;
        for (int i = 0; i < PQRagDoll_Bone::kVertexCount; ++i) {
            Vec3& v = bone->VertVel[i];
            bone->EnergyPotential += kGravity * bone->VertPos[i].y;
            bone->EnergyKinetic += 0.5f * Vec3LengthSq(v);
            // Must be stored before the move: collision pulls the corner back towards it, and the
            // new velocity is measured from it.
            bone->VertPrev[i] = bone->VertPos[i];
            const Vec3 u = v;
            const float s = Vec3Length(v);
            // Drag grows with the square of speed and can overshoot: step 0.1, k 2 and speed 6
            // give a factor of 1.2, turning 6 into -1.2, which the tests below set to 0. Gravity
            // comes after them, or an upward velocity that it turns downwards would be zeroed as
            // well.
            v -= v * (step * k * s);
            // Drag slows a direction down to rest, never reverses it.
            if (v.x * u.x < 0) v.x = 0;
            if (v.y * u.y < 0) v.y = 0;
            if (v.z * u.z < 0) v.z = 0;
            v.y -= step * kGravity;
            bone->VertPos[i] += v * step;
        }
    }
    CollideWithWorld(step);
    // The matrices still hold the old pose here. The shift is applied before the turn is measured,
    // so that plain movement isn't mistaken for rotation.
    ComputeLinearCorrection();
    ApplyLinearCorrection();
    ComputeAngularCorrection();
    ApplyAngularCorrection();
    for (PQRagDoll_Bone* bone : m_Bones) {
        if (bone->bFrozen) continue;
        bone->PosG = Transformed(bone->CentreL, bone->MatG);
        float potential = 0, kinetic = 0;
        for (int i = 0; i < PQRagDoll_Bone::kVertexCount; ++i) {
            // The corners return to their rigid places, dropping any stretch left by free movement
            // and collisions. Velocity is then the distance really covered, which is why step must
            // not be zero.
            bone->VertPos[i] = Transformed(bone->VertLocal[i], bone->MatG);
            bone->VertVel[i] = (bone->VertPos[i] - bone->VertPrev[i]) / step;
            potential += kGravity * bone->VertPos[i].y;
            kinetic += 0.5f * Vec3LengthSq(bone->VertVel[i]);
        }
        // The projection may not create energy; without kinetic energy nothing is scaled.
        if (kinetic > 0 && kinetic > kEnergyGrowth * (bone->EnergyPotential + bone->EnergyKinetic - potential)) {
            // Say potential was 100 and kinetic 20 before the step, and they are 110 and 40 now.
            // The limit is 1.1 * (100 + 20 - 110) = 11, so the speeds are scaled by sqrt(20 / 40),
            // which brings kinetic back to 20.
            const float scale = std::sqrt(std::max(0.0f, bone->EnergyKinetic) / kinetic);
            for (Vec3& v : bone->VertVel) v *= scale;
        }
    }
    ApplyToModel();
    m_TimeActive += step;
    if (IsAtRest(step)) {
        SetActive(0);
        m_bJustLoaded = false;
    }
}

void RagDoll::CollideWithWorld(float step) {
    CollisionCellStore* store = CollisionCellStore::GetCurrent();
    RagDollParent* model = LiveParent();
    for (PQRagDoll_Bone* bone : m_Bones) {
        if (bone->bFrozen) continue;
        // Cleared for each moving bone so that IsAtRest sees only the contacts of this step.
        bone->bCollided = false;
        if (!store) continue;
        float reachSq = 0;
        for (int i = 0; i < PQRagDoll_Bone::kVertexCount; ++i)
            reachSq = std::max({reachSq, Vec3LengthSq(bone->VertPrev[i] - bone->PosG),
                                Vec3LengthSq(bone->VertPos[i] - bone->PosG)});
        CollisionQuery query;
        // PosG is still the centre from before the move; the sphere around it reaches every
        // corner's old and new position.
        query.Set(bone->PosG, bone->PosG, std::sqrt(reachSq), 1, 1, 1);
        query.m_TypeMask = kCollisionTypeAll;
        if (!store->TestAllCells(query, false)) continue;
        const Vec3 away = bone->PosG - query.m_Contact;
        // A contact at the centre gives no direction to push along: leave the bone this step.
        if (!(Vec3LengthSq(away) > 0)) continue;
        const Vec3 n = Vec3Normalize(away);
        // One contact stands for the whole surface: a plane facing the bone's centre, lifted
        // slightly towards it. Corners behind the plane count as sunk in.
        const Vec3 plane = query.m_Contact + n * kContactOffset;
        Vec3 correction[PQRagDoll_Bone::kVertexCount];
        for (int i = 0; i < PQRagDoll_Bone::kVertexCount; ++i) {
            const float d = Vec3Dot(n, plane - bone->VertPos[i]);
            if (!(d > 0)) continue;
            bone->bCollided = true;
            const Vec3 back = bone->VertPrev[i] - bone->VertPos[i];
            const float s = Vec3Dot(n, back);
            // Without movement into the plane there is no path to go back along, and d / s would
            // be meaningless, so the corner is pushed straight out.
            if (!(s > 0)) {
                correction[i] = n * d;
            } else {
                // Goes back along the path until the plane is met. With d 0.1 and s 0.2, a path of
                // 0.2 along n and 0.6 sideways becomes 0.1 and 0.3; its squared length 0.10
                // exceeds 2 * 0.01, so the sideways part is cut to 0.1.
                correction[i] = back * (d / s);
                // A path meeting the plane steeply slides no more than the depth along it.
                if (Vec3LengthSq(correction[i]) > 2 * d * d) {
                    const Vec3 t = correction[i] - n * d;
                    const float tl = Vec3Length(t);
                    correction[i] = tl > 0 ? n * d + t * (d / tl) : n * d;
                }
            }
            // Compares the depth with the distance gravity alone adds in one step. With step 0.02
            // that is 10 * 0.0004 = 0.004, so a depth of 0.01 gives 2.5 and is reported, while
            // 0.004 gives 1 and isn't.
            const float strength = d / (kGravity * step * step);
            if (strength > kImpactStrength && model)
                model->OnRagDollImpact(bone->VertPos[i] + correction[i], n, strength, bone->BoneRef);
        }
        // Twice the correction takes a corner from 0.01 below the plane to 0.01 above it; the
        // rigid fit then spreads that over the whole bone.
        for (int i = 0; i < PQRagDoll_Bone::kVertexCount; ++i) bone->VertPos[i] += correction[i] * kCorrectionFactor;
    }
}

void RagDoll::ComputeLinearCorrection() {
    for (PQRagDoll_Bone* bone : m_Bones) {
        if (bone->bFrozen) continue;
        const float w = bone->Mass * kVertexShare;
        bone->LinearCorrection = {};
        for (int i = 0; i < PQRagDoll_Bone::kVertexCount; ++i)
            bone->LinearCorrection += (bone->VertPos[i] - Transformed(bone->VertLocal[i], bone->MatG)) * w;
    }
}

void RagDoll::ApplyLinearCorrection() {
    for (PQRagDoll_Bone* bone : m_Bones) {
        if (bone->bFrozen) continue;
        // A bone without mass follows its vertices' mean instead of dividing by zero.
        if (bone->TotalMass != 0) {
            // This is the mean displacement of the corners: one corner pushed by 0.08 while the
            // other seven stay in place shifts the bone by 0.01.
            bone->LinearCorrection = bone->LinearCorrection / bone->TotalMass;
        } else {
            Vec3 mean;
            for (int i = 0; i < PQRagDoll_Bone::kVertexCount; ++i)
                mean += bone->VertPos[i] - Transformed(bone->VertLocal[i], bone->MatG);
            bone->LinearCorrection = mean * kVertexShare;
        }
        bone->MatG.m[3][0] += bone->LinearCorrection.x;
        bone->MatG.m[3][1] += bone->LinearCorrection.y;
        bone->MatG.m[3][2] += bone->LinearCorrection.z;
        bone->PosG += bone->LinearCorrection;
    }
}

// Measures, in bone space, how far the corners have turned about CentreL. For each axis the cross
// product divided by the corner's arm gives its travel around that axis; ApplyAngularCorrection
// divides the weighted travel by the weighted arms to get an angle. Corners with arms of 0.5 that
// all moved 0.05 the same way round give 0.1 radians, an approximation that suits small turns.
void RagDoll::ComputeAngularCorrection() {
    for (PQRagDoll_Bone* bone : m_Bones) {
        if (bone->bFrozen) continue;
        // Massless bones weigh their vertices equally so that they still turn.
        const float w = bone->Mass != 0 ? bone->Mass * kVertexShare : kVertexShare;
        bone->AngularSum = {};
        bone->AngularWeight = {};
        for (int i = 0; i < PQRagDoll_Bone::kVertexCount; ++i) {
            Vec3 local;
            InverseTransformPoint(bone->VertPos[i], bone->MatG, local);
            const Vec3 delta = local - bone->VertLocal[i];
            const Vec3 r = bone->VertLocal[i] - bone->CentreL;
            const Vec3 c = Vec3Cross(r, delta);
            const Vec3 a{std::sqrt(r.y * r.y + r.z * r.z), std::sqrt(r.x * r.x + r.z * r.z),
                         std::sqrt(r.x * r.x + r.y * r.y)};
            // A vertex on an axis turns nothing about it.
            bone->AngularSum += Vec3{a.x > 0 ? c.x / a.x : 0.0f, a.y > 0 ? c.y / a.y : 0.0f, a.z > 0 ? c.z / a.z : 0.0f} * w;
            bone->AngularWeight += a * w;
        }
    }
}

void RagDoll::ApplyAngularCorrection() {
    for (PQRagDoll_Bone* bone : m_Bones) {
        if (bone->bFrozen) continue;
        const Vec3& s = bone->AngularSum;
        const Vec3& w = bone->AngularWeight;
        // A box flat in two axes has no weight about the third: no turn about it.
        Vec3 angles{w.x != 0 ? s.x / w.x : 0.0f, w.y != 0 ? s.y / w.y : 0.0f, w.z != 0 ? s.z / w.z : 0.0f};
        if (!std::isfinite(angles.x)) angles.x = 0;
        if (!std::isfinite(angles.y)) angles.y = 0;
        if (!std::isfinite(angles.z)) angles.z = 0;
        bone->AngularSum = angles;
        const Matrix44 rotation = MatrixRotationYawPitchRoll(angles.y, angles.x, angles.z);
        bone->MatG = MatrixMultiply(rotation, bone->MatG);
        // Without this, rounding from one multiplication after another would slowly skew the axes.
        MatrixOrthogonalise(bone->MatG);
        // The rotation turns about the local origin, not CentreL. Moving the matrix until CentreL
        // lands on PosG again keeps the centre where the linear fit put it.
        const Vec3 shift = bone->PosG - Transformed(bone->CentreL, bone->MatG);
        bone->MatG.m[3][0] += shift.x;
        bone->MatG.m[3][1] += shift.y;
        bone->MatG.m[3][2] += shift.z;
    }
}

// Freezes settled bones and returns true when none is left moving, which also holds for a doll
// without bones. The first unfrozen bone without contact ends the check, though bones before it
// may already have been frozen in the same call. Update skips frozen bones until a blast or
// SetBoneVelocity frees them.
bool RagDoll::IsAtRest(float /*step*/) {
    if (!(m_TimeActive > kRestAfter)) return false;
    // The limit loosens with time so that a jittering doll settles in the end. It applies to
    // squared speed: at time 2 it is 0.2^4 = 0.0016, a speed of 0.04, and at time 10 it is 1.
    const float t = kRestLimitFactor * m_TimeActive;
    const float limit = t * t * t * t;
    bool result = true;
    for (PQRagDoll_Bone* bone : m_Bones) {
        if (bone->bFrozen) continue;
        if (!bone->bCollided) return false;
        bone->bFrozen = true;
        // At or below this height a touching bone stays frozen whatever its speed.
        if (bone->PosG.y > kFreezeDepth) {
            for (const Vec3& v : bone->VertVel)
                if (Vec3LengthSq(v) > limit) {
                    bone->bFrozen = false;
                    result = false;
                    break;
                }
        }
    }
    return result;
}

void RagDoll::ApplyBlast(const DamageInfo& damage) {
    float s = damage.m_fDamage * damage.m_Intensity[DAMAGETYPE_BLAST];
    if (!(s > 0)) return;
    const float q = Vec3LengthSq(damage.m_Pos - damage.m_Origin);
    // Offsets the division by squared distance further down: with m_Pos 3 from the origin, s grows
    // ninefold, and a corner 3 away divides by 9 again. Nearer corners get more, farther ones
    // less. Within a distance of 1, s isn't raised.
    if (q > 1.0f) s *= q;
    s *= TuningDataManager::Value(kBlastFactor);
    for (PQRagDoll_Bone* bone : m_Bones) {
        // Large, light bones are thrown hardest: a squared diagonal of 1 and mass 20 give 0.05. A
        // massless bone gets no push but is still unfrozen.
        const float kb = bone->Mass > 0 ? Vec3LengthSq(bone->SizeMax - bone->SizeMin) / bone->Mass : 0.0f;
        for (int i = 0; i < PQRagDoll_Bone::kVertexCount; ++i) {
            const Vec3 r = bone->VertPos[i] - damage.m_Origin;
            const float l = Vec3Length(r);
            if (l > 0) bone->VertVel[i] += r / l * (s * kb / (l * l));
        }
        bone->bFrozen = false;
    }
    if (!m_Bones.empty()) {
        // Starting the clock again brings back the strict rest limit and the wait before bones can
        // freeze.
        m_TimeActive = 0;
        SetActive(1);
    }
}
