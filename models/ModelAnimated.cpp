#include "models/ModelAnimated.h"

#include <algorithm>

#include "core/Builder.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/GameTime.h"
#include "models/animation/Animation.h"
#include "models/animation/Skeleton.h"
#include "render/models/RenModel.h"

PQ_REGISTER_BUILDER(ModelAnimated);

namespace {
const char* const kSpeed = "AnimationSpeed";
const char* const kLoop = "Loop";
const char* const kAnimation = "Animation";
}  // namespace

ModelAnimated::ModelAnimated() { m_Movable = false; }

ModelAnimated::~ModelAnimated() {
    if (GetRenderInstance()->GetAnimator() == &m_BlendSet) GetRenderInstance()->SetAnimator(nullptr);
}

void ModelAnimated::DeclareVariables() {
    ModelDetailDynamic::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableFloat(kSpeed, m_Speed));
    set->Add(new PQVariableBool(kLoop, m_Loop));
    set->Add(new PQVariableAbstractRef(kAnimation));
}

void ModelAnimated::ReadVariables() {
    ModelDetailDynamic::ReadVariables();
    // An animated model is never knocked loose, whatever its text says.
    m_Movable = false;
    PQVariableSet* set = GetVariableSet();
    if (auto* speed = set->FindAs<PQVariableFloat>(kSpeed)) m_Speed = speed->Get();
    if (auto* loop = set->FindAs<PQVariableBool>(kLoop)) m_Loop = loop->Get();
    if (auto* animation = set->FindAs<PQVariableAbstractRef>(kAnimation)) m_Animation.SetByName(animation->ToString());
    Pose();
}

void ModelAnimated::WriteVariables() {
    ModelDetailDynamic::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* speed = set->FindAs<PQVariableFloat>(kSpeed)) speed->SetValue(m_Speed);
    if (auto* loop = set->FindAs<PQVariableBool>(kLoop)) loop->SetValue(m_Loop);
    if (auto* animation = set->FindAs<PQVariableAbstractRef>(kAnimation))
        if (ResourceObjectAnimation* clip = m_Animation.Get()) animation->Set(clip, true);
}

void ModelAnimated::Advance(double seconds) { m_Time += seconds * double(m_Speed); }

void ModelAnimated::PlayAnimation() {
    if (HasBeenControlled()) return;
    m_Time = 0.0;
}

void ModelAnimated::Process() {
    if (const GameTime* clock = GameTime::GetSessionClock()) Advance(clock->GetStep());
    Pose();
}

Animation* ModelAnimated::GetPlayback() const {
    ResourceObjectAnimation* clip = m_Animation.Get();
    return clip && clip->IsLoaded() ? &clip->GetPlayback() : nullptr;
}

void ModelAnimated::ClipBlendSet::Animate(RenModelInstance& instance) {
    Animation* playback = m_Owner.GetPlayback();
    if (GetEntryCount() == 1 && GetEntry(0).animation != playback) ClearEntries();
    AnimationBlendSet::Animate(instance);
}

void ModelAnimated::Pose() {
    RenModelInstance& instance = *GetRenderInstance();
    RenModel* model = instance.GetModel();
    Animation* playback = GetPlayback();
    const bool skeletal = playback && playback->GetSkeletal() && model && dynamic_cast<Skeleton*>(model->GetSkeleton());
    if (!skeletal) {
        if (instance.GetAnimator() == &m_BlendSet) instance.SetAnimator(nullptr);
        return;
    }
    double time = m_Time;
    if (!m_Loop) time = std::min(time, double(playback->GetLength()));
    if (m_BlendSet.GetEntryCount() != 1 || m_BlendSet.GetEntry(0).animation != playback) {
        m_BlendSet.ClearEntries();
        m_BlendSet.AddEntry(playback, 0.0f, 1.0f);
    }
    m_BlendSet.GetEntry(0).time = float(time);
    if (instance.GetAnimator() != &m_BlendSet) instance.SetAnimator(&m_BlendSet);
}
