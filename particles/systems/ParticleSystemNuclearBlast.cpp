#include "particles/systems/ParticleSystemNuclearBlast.h"

#include <cmath>
#include <string>

#include "core/PQVariableLock.h"
#include "game/objects/EventDeleteAbstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "particles/BoundVariables.h"
#include "platform/math/Math.h"

PQ_REGISTER_BUILDER(ParticleSystemNuclearBlast, 1);

uint64_t ParticleSystemNuclearBlast::s_TotalTriggers = 0;

namespace {

using bound_variables::Vector;

constexpr int kParticleProcessGroup = 2;
const char* const kActive = "Active";
const char* const kControl = "ParticleResourceControl";
const char* const kSaveControl = "m_rpParticleResourceControl";
const char* const kPosLocal = "m_PosLocal";
const char* const kWorldPos = "m_usePosInsteadOfKickupCenter";
const char* const kTimeIntoEffect = "m_TimeIntoEffect";
const char* const kSaveActive = "m_bActive";
const char* const kUseKillPlane = "m_bUseKillPlane";
const char* const kKillPlaneNormal = "m_killPlaneNormal";
const char* const kKillPlanePoint = "m_collisionPos";

std::string StageName(int stage) {
    return "ParticleResource" + std::to_string(stage + 1);
}

std::string SaveStageName(int stage) {
    return "m_rpParticleResource" + std::to_string(stage + 1);
}

// A reference variable set to the resource held, or to the name kept while it is not loaded.
void WriteReference(PQVariableAbstractRef* variable, const ResourceBasePtr& reference) {
    if (!variable) return;
    if (ResourceObject* held = reference.GetResource())
        variable->Set(held, true);
    else
        variable->FromString(reference.GetKeptName(), true);
}

template <class T>
void ReadReference(PQVariableAbstractRef* variable, ResourcePtr<T>& reference) {
    if (variable) reference.SetByName(variable->ToString());
}

Vec3 Normalised(const Vec3& v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? v * (1.0f / length) : v;
}

}  // namespace

ParticleSystemNuclearBlast::ParticleSystemNuclearBlast(Abstract* owner, bool worldPosition)
    : m_WorldPosition(worldPosition) {
    SetStorageClass(STORAGE_INSTANCE);
    SetProcessGroup(kParticleProcessGroup);
    m_Owner.Reset(owner);
    m_BoxMinimum = {-1, 0, -1};
    m_BoxMaximum = {1, 0, 1};
    m_StartTime = GameTime::GetSessionGameTime();
}

ParticleSystemNuclearBlast::~ParticleSystemNuclearBlast() {
    if (m_CreatorSlot && ObjectRegistry::Instance().GetPhase() != PHASE_SESSION && *m_CreatorSlot == this)
        *m_CreatorSlot = nullptr;
}

ParticleSystemNuclearBlast* ParticleSystemNuclearBlast::Spawn(const ResourceBasePtr* effects, int count,
                                                              const Vec3& at) {
    auto* blast = new ParticleSystemNuclearBlast(nullptr, true);
    if (count > 0)
        blast->SetControlResource(dynamic_cast<ResourceParticleNuclearBlastControl*>(effects[0].GetResource()));
    for (int stage = 1; stage < count && stage <= kStageCount; ++stage)
        blast->SetStageResource(stage - 1, dynamic_cast<ResourceParticleNuclearBlast*>(effects[stage].GetResource()));
    blast->Trigger(nullptr, at, {0, 1, 0}, nullptr, true);
    return blast;
}

void ParticleSystemNuclearBlast::SetControlResource(ResourceParticleNuclearBlastControl* control) {
    m_Control.Set(control);
}

void ParticleSystemNuclearBlast::SetStageResource(int stage, ResourceParticleNuclearBlast* resource) {
    if (stage < 0 || stage >= kStageCount) return;
    m_Stages[size_t(stage)].Set(resource);
    m_StageState[size_t(stage)] = Stage{true, resource ? double(resource->m_StartDelay) : 0.0};
}

ResourceParticleNuclearBlast* ParticleSystemNuclearBlast::GetStageResource(int stage) const {
    return stage >= 0 && stage < kStageCount ? m_Stages[size_t(stage)].Get() : nullptr;
}

bool ParticleSystemNuclearBlast::IsStageEmitting(int stage) const {
    return stage >= 0 && stage < kStageCount && m_StageState[size_t(stage)].emitting;
}

void ParticleSystemNuclearBlast::Trigger(const Matrix44* frame, const Vec3& position, const Vec3& direction,
                                         const Matrix44* orientation, bool worldPosition) {
    m_Frame = frame;
    m_Orientation = orientation;
    m_Position = position;
    m_WorldPosition = worldPosition;
    m_Direction = Normalised(direction);
    m_LastStart = Start{position, m_Direction, worldPosition, frame != nullptr, GameTime::GetSessionGameTime()};
    ++m_TriggerCount;
    ++s_TotalTriggers;
    m_BoxMinimum = m_BoxMaximum = position;
    if (worldPosition) Activate();
}

void ParticleSystemNuclearBlast::SetKillPlane(const Vec3& point, const Vec3& normal) {
    m_KillPlanePoint = point;
    m_KillPlaneNormal = normal;
    m_KillPlane = true;
}

void ParticleSystemNuclearBlast::ResetStages() {
    for (int i = 0; i < kStageCount; ++i) {
        const ResourceParticleNuclearBlast* stage = m_Stages[size_t(i)].Get();
        m_StageState[size_t(i)] = Stage{true, stage ? double(stage->m_StartDelay) : 0.0};
    }
}

void ParticleSystemNuclearBlast::Activate() {
    if (!m_Control.Get() || ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ) return;
    // Without the stage simulation there is nothing to pre-populate: the effect starts now.
    m_StartTime = GameTime::GetSessionGameTime();
    m_TimeIntoEffect = 0.0f;
    ResetStages();
}

void ParticleSystemNuclearBlast::OnProcessActiveChanged(bool active) {
    Processable::OnProcessActiveChanged(active);
    ResetStages();
    m_StartTime = GameTime::GetSessionGameTime();
}

void ParticleSystemNuclearBlast::Process() {
    m_TimeIntoEffect = float(GameTime::GetSessionGameTime() - m_StartTime);
    bool pending = false;
    for (int i = 0; i < kStageCount; ++i) {
        const ResourceParticleNuclearBlast* resource = m_Stages[size_t(i)].Get();
        Stage& stage = m_StageState[size_t(i)];
        if (!resource) continue;
        // A still source stops emitting once its life into the effect is over; without the
        // simulation a moving source is taken as still.
        if (stage.emitting && m_Control.Get() && m_TimeIntoEffect > resource->m_NotMovingLife) stage.emitting = false;
        if (!m_Control.Get()) stage.emitting = false;  // nothing runs without the control
        if (resource->m_Active && stage.emitting) pending = true;
    }
    m_Pending = pending;
    if (m_DeleteWhenDone && !pending && !m_DeleteQueued) {
        m_DeleteQueued = true;
        new EventDeleteAbstract(this, 0.0);
    }
}

// ---- Properties ------------------------------------------------------------------------------------

void ParticleSystemNuclearBlast::DeclareVariables() {
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableBool(kActive, IsActive()));
    set->Add(new PQVariableAbstractRef(kControl));
    for (int i = 0; i < kStageCount; ++i) set->Add(new PQVariableAbstractRef(StageName(i)));
    auto* group = new PQVariableSet(kQuickSaveGroup);
    group->Add(new PQVariableAbstractRef(kSaveControl));
    for (int i = 0; i < kStageCount; ++i) group->Add(new PQVariableAbstractRef(SaveStageName(i)));
    group->Add(Vector(kPosLocal, m_Position));
    group->Add(new PQVariableBool(kWorldPos, m_WorldPosition));
    group->Add(new PQVariableFloat(kTimeIntoEffect, m_TimeIntoEffect));
    group->Add(new PQVariableBool(kSaveActive, IsActive()));
    group->Add(new PQVariableBool(kUseKillPlane, m_KillPlane));
    group->Add(Vector(kKillPlaneNormal, m_KillPlaneNormal));
    group->Add(Vector(kKillPlanePoint, m_KillPlanePoint));
    set->Add(group);
    group->SetLocked(kVariableValueLocked);
    m_QuickSave = group;
}

void ParticleSystemNuclearBlast::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ) {
        PQVariableSet* group = FindMember<PQVariableSet>(set, kQuickSaveGroup);
        ReadReference(FindMember<PQVariableAbstractRef>(group, kSaveControl), m_Control);
        for (int i = 0; i < kStageCount; ++i)
            ReadReference(FindMember<PQVariableAbstractRef>(group, SaveStageName(i)), m_Stages[size_t(i)]);
        if (auto* v = FindMember<PQVariableBool>(group, kSaveActive)) SetActive(v->Get());
        if (auto* v = FindMember<PQVariableSetVector3>(group, kPosLocal)) m_Position = v->GetValue();
        if (auto* v = FindMember<PQVariableBool>(group, kWorldPos)) m_WorldPosition = v->Get();
        if (auto* v = FindMember<PQVariableFloat>(group, kTimeIntoEffect)) {
            // A restored time outside what a blast can have run starts the effect over.
            const float t = v->Get();
            m_TimeIntoEffect = std::isfinite(t) && t >= 0.0f && t <= 200.0f ? t : 0.0f;
            m_StartTime = GameTime::GetSessionGameTime() - double(m_TimeIntoEffect);
        }
        if (auto* v = FindMember<PQVariableBool>(group, kUseKillPlane)) m_KillPlane = v->Get();
        if (auto* v = FindMember<PQVariableSetVector3>(group, kKillPlaneNormal)) m_KillPlaneNormal = v->GetValue();
        if (auto* v = FindMember<PQVariableSetVector3>(group, kKillPlanePoint)) m_KillPlanePoint = v->GetValue();
    } else {
        ReadReference(FindMember<PQVariableAbstractRef>(set, kControl), m_Control);
        for (int i = 0; i < kStageCount; ++i)
            ReadReference(FindMember<PQVariableAbstractRef>(set, StageName(i)), m_Stages[size_t(i)]);
        if (auto* v = FindMember<PQVariableBool>(set, kActive)) SetActive(v->Get());
    }
    if (const ResourceParticleNuclearBlastControl* control = m_Control.Get()) {
        m_BoxMinimum = control->m_KickupMin;
        m_BoxMaximum = control->m_KickupMax;
    }
    for (int i = 0; i < kStageCount; ++i) {
        const ResourceParticleNuclearBlast* stage = m_Stages[size_t(i)].Get();
        m_StageState[size_t(i)].startTime = stage ? double(stage->m_StartDelay) : 0.0;
    }
}

void ParticleSystemNuclearBlast::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_WRITE) {
        if (!m_QuickSave) return;
        m_QuickSave->SetLocked(0);
        WriteReference(FindMember<PQVariableAbstractRef>(m_QuickSave, kSaveControl), m_Control);
        for (int i = 0; i < kStageCount; ++i)
            WriteReference(FindMember<PQVariableAbstractRef>(m_QuickSave, SaveStageName(i)), m_Stages[size_t(i)]);
        if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kPosLocal)) v->SetValue(m_Position);
        if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kWorldPos)) v->SetValue(m_WorldPosition);
        if (auto* v = FindMember<PQVariableFloat>(m_QuickSave, kTimeIntoEffect)) v->SetValue(m_TimeIntoEffect);
        if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kSaveActive)) v->SetValue(IsActive());
        if (auto* v = FindMember<PQVariableBool>(m_QuickSave, kUseKillPlane)) v->SetValue(m_KillPlane);
        if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kKillPlaneNormal)) v->SetValue(m_KillPlaneNormal);
        if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kKillPlanePoint)) v->SetValue(m_KillPlanePoint);
        m_QuickSave->SetLocked(kVariableValueLocked);
        return;
    }
    if (auto* v = FindMember<PQVariableBool>(set, kActive)) v->SetValue(IsActive());
    WriteReference(FindMember<PQVariableAbstractRef>(set, kControl), m_Control);
    for (int i = 0; i < kStageCount; ++i)
        WriteReference(FindMember<PQVariableAbstractRef>(set, StageName(i)), m_Stages[size_t(i)]);
}
