#include "models/ModelDetailDynamic.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ModelDetailDynamic);

namespace {

const char* const kActive = "Active";
const char* const kBeingControlled = "BeingControlled";
const char* const kHasBeenControlled = "HasBeenControlled";
const char* const kMovable = "Movable";
const char* const kBreakoutForce = "Breakout_Force";
const char* const kDensity = "Density";
const char* const kFlamable = "Flamable";
const char* const kExplosive = "Explosive";
constexpr int kLockedAgainstValidation = 2;

template <class T>
T* Member(PQVariableSet* set, const char* name) {
    return set ? set->FindAs<T>(name) : nullptr;
}

}  // namespace

ModelDetailDynamic::ModelDetailDynamic() { SetStorageClass(2); }

ModelDetailDynamic::~ModelDetailDynamic() {
    // In play the body goes with its model; otherwise the session deletes every object itself.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_RUNNING) return;
    if (RagDoll* ragDoll = GetRagDoll()) {
        if (GetRagDollListHooks().remove) GetRagDollListHooks().remove(ragDoll);
        delete ragDoll;
    }
    m_RagDoll = nullptr;
}

void ModelDetailDynamic::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableBool(kActive, true));
    set->Add(new PQVariableBool(kBeingControlled, false));
    auto* controlled = new PQVariableBool(kHasBeenControlled, false);
    controlled->SetLockState(kLockedAgainstValidation);
    set->Add(controlled);
    set->Add(new PQVariableBool(kMovable, true));
    set->Add(new PQVariableFloat(kBreakoutForce, 0.0f));
    set->Add(new PQVariableFloat(kDensity, m_Density));
    auto* flamable = new PQVariableBool(kFlamable, false);
    flamable->Bind(&m_Flamable);
    set->Add(flamable);
    auto* explosive = new PQVariableBool(kExplosive, false);
    explosive->Bind(&m_Explosive);
    set->Add(explosive);
}

void ModelDetailDynamic::ReadVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Store();
    WorldObjectModel::ReadVariables();
    if (auto* active = Member<PQVariableBool>(set, kActive)) SetActive(active->Get());
    if (auto* controlled = Member<PQVariableBool>(set, kBeingControlled)) m_BeingControlled = controlled->Get();
    if (auto* controlled = Member<PQVariableBool>(set, kHasBeenControlled)) m_HasBeenControlled = controlled->Get();
    if (auto* movable = Member<PQVariableBool>(set, kMovable)) m_Movable = movable->Get();
    if (auto* force = Member<PQVariableFloat>(set, kBreakoutForce)) m_BreakoutForce = force->Get();
    if (auto* density = Member<PQVariableFloat>(set, kDensity)) m_Density = density->Get();
}

void ModelDetailDynamic::WriteVariables() {
    PQVariableSet* set = GetVariableSet();
    set->Fetch();
    WorldObjectModel::WriteVariables();
    if (auto* active = Member<PQVariableBool>(set, kActive)) active->SetValue(IsActive());
    if (auto* controlled = Member<PQVariableBool>(set, kBeingControlled)) controlled->SetValue(m_BeingControlled);
    if (auto* controlled = Member<PQVariableBool>(set, kHasBeenControlled)) {
        controlled->SetLockState(0);
        controlled->SetValue(m_HasBeenControlled);
        controlled->SetLockState(kLockedAgainstValidation);
    }
    if (auto* movable = Member<PQVariableBool>(set, kMovable)) movable->SetValue(m_Movable);
    if (auto* force = Member<PQVariableFloat>(set, kBreakoutForce)) force->SetValue(m_BreakoutForce);
    if (auto* density = Member<PQVariableFloat>(set, kDensity)) density->SetValue(m_Density);
}

void ModelDetailDynamic::UpdateBounds() {
    if (m_RagDoll && ObjectRegistry::Instance().GetPhase() == PHASE_RUNNING) {
        InvalidateRender();
        return;
    }
    WorldObjectModel::UpdateBounds();
}

void ModelDetailDynamic::BuildCollidables() {
    if (!GetModel()) return;
    WorldObjectModel::BuildCollidables();
    // Bringing back a saved or scripted rag doll needs the rag-doll list of the session, which
    // stands above the models; it is not made here yet.
}

void ModelDetailDynamic::GetWorldBounds(AABoundingBox& out) const {
    RenModelInstance* instance = GetRenderInstance();
    RenModel* model = instance ? instance->GetModel() : nullptr;
    if (!model) return;
    out.Reset();
    const std::vector<RenBounds>& boxes = model->GetBounds();
    const std::vector<Matrix44>& matrices = instance->GetMatrices();
    for (size_t i = boxes.size() > 1 ? 1 : 0; i < boxes.size() && i < matrices.size(); ++i) {
        const RenBounds& box = boxes[i];
        if (!(box.minimum.x < box.maximum.x && box.minimum.y < box.maximum.y && box.minimum.z < box.maximum.z))
            continue;
        for (int corner = 0; corner < 8; ++corner) {
            const Vec3 point{(corner & 1) ? box.maximum.x : box.minimum.x, (corner & 2) ? box.maximum.y : box.minimum.y,
                             (corner & 4) ? box.maximum.z : box.minimum.z};
            out.AddPoint(Vec3TransformCoord(point, matrices[i]));
        }
    }
}

void ModelDetailDynamic::SetRagDoll(RagDoll* ragDoll) {
    if (m_RagDoll) m_BeingControlled = false;
    m_RagDoll = ragDoll;
    if (ragDoll) {
        m_BeingControlled = true;
        m_HasBeenControlled = true;
    }
}

RagDoll* ModelDetailDynamic::GetRagDoll() const {
    return ObjectRegistry::Instance().FindLiveAs<RagDoll>(m_RagDoll);
}

namespace {

const RenModel* BoxModel(const RenModelInstance* instance) {
    const RenModel* model = instance ? instance->GetModel() : nullptr;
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
        minimum = maximum = Vec3{};
        return;
    }
    minimum = model->GetBounds()[index].minimum;
    maximum = model->GetBounds()[index].maximum;
}

std::vector<Matrix44>* ModelDetailDynamic::GetComponentMatrices() {
    RenModelInstance* instance = GetRenderInstance();
    return instance ? &instance->GetMatrices() : nullptr;
}

void ModelDetailDynamic::SetRagDollBounds(const Vec3& minimum, const Vec3& maximum, bool rootDriven) {
    if (rootDriven) {
        MarkPositionStale();
    } else {
        Matrix44 placed;
        placed.m[3][0] = (minimum.x + maximum.x) * 0.5f;
        placed.m[3][1] = (minimum.y + maximum.y) * 0.5f;
        placed.m[3][2] = (minimum.z + maximum.z) * 0.5f;
        SetMatrix(placed);
    }
    GetWorldBox().Set(minimum, maximum);
    InvalidateRender();
}

void ModelDetailDynamic::UpdatePhysicsControl() {
    if (!m_BeingControlled && m_RagDoll) m_RagDoll = nullptr;
}
