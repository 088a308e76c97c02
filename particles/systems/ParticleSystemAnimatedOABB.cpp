#include "particles/systems/ParticleSystemAnimatedOABB.h"

#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "models/ModelDetailDynamic.h"

PQ_REGISTER_BUILDER(ParticleSystemAnimatedOABB, 1);

namespace {

const char* const kTargetModel = "TargetModel";
const char* const kRateFactor = "RateFactor";
const char* const kLifeTime = "LifeTime";
const char* const kActive = "Active";
const char* const kQuickSaveGroup = "QUICKSAVE_ParticleSystemAnimatedOABB";
const char* const kType = "m_eType";
const char* const kModelRefValid = "m_bModelRefValid";
constexpr int kParticleProcessGroup = 2;

bool InPhase(int phase) {
    return ObjectRegistry::Instance().GetPhase() == phase;
}

}  // namespace

ParticleSystemAnimatedOABB::ParticleSystemAnimatedOABB() {
    SetStorageClass(STORAGE_INSTANCE);
    SetActive(false);
    SetProcessGroup(kParticleProcessGroup);
    m_BoxMinimum = {-0.5f, -0.5f, -0.5f};
    m_BoxMaximum = {0.5f, 0.5f, 0.5f};
    // A new system burns until it is told its kind.
    m_Resource.SetByName(GetResourceName(0));
}

ParticleSystemAnimatedOABB::~ParticleSystemAnimatedOABB() {
    if (!InPhase(PHASE_RUNNING)) return;
    ModelDetailDynamic* model = GetModel();
    if (!model) return;
    // Only the body that still counts this system as its own forgets it.
    if (m_Type == ModelAttachedParticles::kFlames && model->GetFlames() == this)
        model->OnFlamesEnded();
    else if (m_Type == ModelAttachedParticles::kSmoke && model->GetSmoke() == this)
        model->OnSmokeEnded();
}

void ParticleSystemAnimatedOABB::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    m_TargetModel = new PQVariableAbstractRef(kTargetModel);
    set->Add(m_TargetModel);
    auto* rate = new PQVariableFloat(kRateFactor, m_RateFactor);
    rate->Bind(&m_RateFactor);
    set->Add(rate);
    auto* life = new PQVariableFloat(kLifeTime, m_LifeTime);
    life->Bind(&m_LifeTime);
    set->Add(life);
    set->Add(new PQVariableBool(kActive, IsActive()));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    auto* type = new PQVariableInt(kType, m_Type);
    type->Bind(&m_Type);
    group->Add(type);
    auto* valid = new PQVariableBool(kModelRefValid, m_ModelRefValid);
    valid->Bind(&m_ModelRefValid);
    group->Add(valid);
    group->SetLocked(kVariableValueLocked);
    set->Add(group);
}

void ParticleSystemAnimatedOABB::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* rate = set->FindAs<PQVariableFloat>(kRateFactor)) rate->Store();
    if (auto* life = set->FindAs<PQVariableFloat>(kLifeTime)) life->Store();
    // A name that is no body leaves the body it burns on as it was.
    if (m_TargetModel)
        if (auto* model = m_TargetModel->GetTargetAs<ModelDetailDynamic>()) {
            m_Model = model;
            m_ModelRefValid = true;
        }
    if (auto* active = set->FindAs<PQVariableBool>(kActive)) SetActive(active->Get());
    if (InPhase(PHASE_QUICKSAVE_READ))
        if (auto* group = set->FindAs<PQVariableSet>(kQuickSaveGroup)) {
            const int32_t type = m_Type;
            group->Store();
            if (m_Type < ModelAttachedParticles::kFlames || m_Type > kElectric) m_Type = type;
        }
}

void ParticleSystemAnimatedOABB::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* rate = set->FindAs<PQVariableFloat>(kRateFactor)) rate->Fetch();
    if (auto* life = set->FindAs<PQVariableFloat>(kLifeTime)) life->Fetch();
    if (auto* active = set->FindAs<PQVariableBool>(kActive)) active->SetValue(IsActive());
    if (InPhase(PHASE_QUICKSAVE_WRITE))
        if (auto* group = set->FindAs<PQVariableSet>(kQuickSaveGroup)) {
            group->SetLocked(0);
            group->Fetch();
            group->SetLocked(kVariableValueLocked);
        }
}

void ParticleSystemAnimatedOABB::SetType(int type) {
    if (type < ModelAttachedParticles::kFlames || type > kElectric) return;
    m_Type = type;
    m_Resource.SetByName(GetResourceName(type));
}

const char* ParticleSystemAnimatedOABB::GetResourceName(int type) {
    static const char* const kNames[] = {"AnimatedOABB_Fire_Resource", "AnimatedOABB_Smoke_Resource",
                                         "AnimatedOABB_Electric_Resource"};
    return type >= ModelAttachedParticles::kFlames && type <= kElectric ? kNames[type] : "";
}

void ParticleSystemAnimatedOABB::SetBox(const AABoundingBox& box) {
    m_BoxMinimum = box.GetMin();
    m_BoxMaximum = box.GetMax();
}

void ParticleSystemAnimatedOABB::SetModel(ModelDetailDynamic* model) {
    m_Model = model;
    UpdateBox();
}

ModelDetailDynamic* ParticleSystemAnimatedOABB::GetModel() const {
    return ObjectRegistry::Instance().FindLiveAs<ModelDetailDynamic>(m_Model);
}

AABoundingBox ParticleSystemAnimatedOABB::GetParticleWorldBox() const {
    AABoundingBox box;
    box.Set(m_BoxMinimum, m_BoxMaximum);
    return box;
}

void ParticleSystemAnimatedOABB::UpdateBox() {
    if (ModelDetailDynamic* model = GetModel()) {
        m_BoxMinimum = model->GetWorldBox().GetMin();
        m_BoxMaximum = model->GetWorldBox().GetMax();
    }
}

void ParticleSystemAnimatedOABB::End() {
    if (m_Ending) return;
    m_Ending = true;
    new EventDeleteAbstract(this, 0.0);
}

void ParticleSystemAnimatedOABB::Process() {
    if (m_ModelRefValid && !(m_TargetModel && m_TargetModel->GetTargetAs<ModelDetailDynamic>())) {
        m_RateFactor = 0.0f;
        m_Model = nullptr;
        End();
        return;
    }
    ModelDetailDynamic* model = GetModel();
    if (model && model->GetComponentBoxCount() == 0) {
        SetActive(false);
        return;
    }
    UpdateBox();
    if (!(m_LifeTime > kEndless)) return;
    if (m_LifeTime > 0.0f) {
        const GameTime* clock = GameTime::GetSessionClock();
        m_LifeTime -= clock ? float(clock->GetStep()) : 0.0f;
        return;
    }
    // No particles are left to burn out: the life is over.
    End();
}
