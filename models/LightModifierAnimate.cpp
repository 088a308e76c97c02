/*
 * Copies the matrix of one bone onto a light and keeps the light's own position and axes so that
 * they can be put back. ReadVariables turns the bone's name into a hash key, and Process uses that
 * key to look the bone up afresh each time, from the model down to the skeleton. SaveLightState
 * has to run before the first Process, because RestoreLightState writes back whatever the three
 * saved vectors hold. A quick save carries those vectors, since by then the light itself stands at
 * the bone.
 */
#include "models/LightModifierAnimate.h"

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "models/ModelAnimated.h"
#include "models/animation/Skeleton.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelInstance.h"
#include "world/WorldObjectLight.h"

PQ_REGISTER_BUILDER(LightModifierAnimate, 0);

namespace {

// Declaring, reading and writing find the variables by these strings, so a renamed one no longer
// matches values stored under the old name.
const char* const kModelObject = "ModelObject";
const char* const kBoneName = "BoneName";
const char* const kAffectPosition = "AffectPosition";
const char* const kAffectOrientation = "AffectOrientation";
const char* const kQuickSave = "QUICKSAVE_LightModifierAnimate";
const char* const kOriginalPosition = "m_OriginalPosition";
const char* const kOriginalDirection = "m_OriginalDirection";
const char* const kOriginalLocalX = "m_OriginalLocalX";

// The first three elements of a row: rows 0 to 2 are axes and row 3 is the translation, so Row(m,
// 3) gives m[3][0], m[3][1], m[3][2].
Vec3 Row(const Matrix44& m, int row) {
    return {m.m[row][0], m.m[row][1], m.m[row][2]};
}

}  // namespace

LightModifierAnimate::LightModifierAnimate() = default;

// A virtual call in a destructor stops at this class, so this runs the restore below while the
// saved vectors still exist; the base destructor could no longer reach it.
LightModifierAnimate::~LightModifierAnimate() {
    if (LiveLight()) RestoreLightState();
}

// The other methods come through here instead of using m_Model directly, because the model can be
// deleted while this modifier still holds its pointer.
ModelAnimated* LightModifierAnimate::GetModel() const {
    return ObjectRegistry::Instance().FindLiveAs<ModelAnimated>(m_Model);
}

void LightModifierAnimate::DeclareVariables() {
    LightModifier::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kModelObject));
    set->Add(new PQVariableString(kBoneName));
    set->Add(new PQVariableBool(kAffectPosition, m_AffectPosition));
    set->Add(new PQVariableBool(kAffectOrientation, m_AffectOrientation));
    auto* group = new PQVariableSet(kQuickSave);
    group->Add(new PQVariableSetVector3(kOriginalPosition));
    group->Add(new PQVariableSetVector3(kOriginalDirection));
    group->Add(new PQVariableSetVector3(kOriginalLocalX));
    set->Add(group);
    group->SetLocked(kVariableValueLocked);
    // Lets WriteVariables reach the group directly; ReadVariables looks it up by name.
    m_QuickSave = group;
}

void LightModifierAnimate::ReadVariables() {
    LightModifier::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    // Anything but an animated model (or an object that is gone) leaves the modifier idle.
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kModelObject)) m_Model = v->GetTargetAs<ModelAnimated>();
    // Name and key must change together: FindBoneMatrix searches by the key alone, while
    // WriteVariables stores the name.
    if (auto* v = FindMember<PQVariableString>(set, kBoneName)) {
        m_BoneName = v->Get();
        m_BoneKey = Hash(m_BoneName);
    }
    if (auto* v = FindMember<PQVariableBool>(set, kAffectPosition)) m_AffectPosition = v->Get();
    if (auto* v = FindMember<PQVariableBool>(set, kAffectOrientation)) m_AffectOrientation = v->Get();
    // In other phases the saved vectors come from SaveLightState, so stored ones must not
    // overwrite them.
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_READ) return;
    auto* group = FindMember<PQVariableSet>(set, kQuickSave);
    if (auto* v = FindMember<PQVariableSetVector3>(group, kOriginalPosition)) m_OriginalPosition = v->GetValue();
    if (auto* v = FindMember<PQVariableSetVector3>(group, kOriginalDirection)) m_OriginalDirection = v->GetValue();
    if (auto* v = FindMember<PQVariableSetVector3>(group, kOriginalLocalX)) m_OriginalLocalX = v->GetValue();
}

void LightModifierAnimate::WriteVariables() {
    LightModifier::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = FindMember<PQVariableAbstractRef>(set, kModelObject)) v->Set(GetModel(), true);
    if (auto* v = FindMember<PQVariableString>(set, kBoneName)) v->SetValue(m_BoneName);
    if (auto* v = FindMember<PQVariableBool>(set, kAffectPosition)) v->SetValue(m_AffectPosition);
    if (auto* v = FindMember<PQVariableBool>(set, kAffectOrientation)) v->SetValue(m_AffectOrientation);
    if (ObjectRegistry::Instance().GetPhase() != PHASE_QUICKSAVE_WRITE) return;
    if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kOriginalPosition)) v->SetValue(m_OriginalPosition);
    if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kOriginalDirection)) v->SetValue(m_OriginalDirection);
    if (auto* v = FindMember<PQVariableSetVector3>(m_QuickSave, kOriginalLocalX)) v->SetValue(m_OriginalLocalX);
}

void LightModifierAnimate::SaveLightState() {
    // During a quick load the light already follows the bone: the saved place comes from the
    // quick save instead.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ) return;
    WorldObjectLight* light = LiveLight();
    if (!light) return;
    m_OriginalPosition = light->GetPosition();
    m_OriginalDirection = light->GetDirection();
    m_OriginalLocalX = light->GetLocalX();
}

// All three values go back whichever Affect flags are set, just as SaveLightState records all
// three.
void LightModifierAnimate::RestoreLightState() {
    WorldObjectLight* light = LiveLight();
    if (!light) return;
    light->SetRenderPosition(m_OriginalPosition);
    light->SetDirection(m_OriginalDirection);
    light->SetLocalX(m_OriginalLocalX);
}

// A null at one link is passed down to the final test on the bone, and the cast also turns away a
// skeleton of another type. The result points into the instance's own vector, so it must not be
// kept beyond the current use.
const Matrix44* LightModifierAnimate::FindBoneMatrix() const {
    ModelAnimated* model = GetModel();
    if (!model) return nullptr;
    const RenModelInstance* instance = model->GetRenderInstance();
    const RenModel* render = instance ? instance->GetModel() : nullptr;
    const auto* skeleton = render ? dynamic_cast<const Skeleton*>(render->GetSkeleton()) : nullptr;
    const Bone* bone = skeleton ? skeleton->FindBone(m_BoneKey) : nullptr;
    if (!bone) return nullptr;
    // The entry comes from model data: it must name one of this instance's matrices.
    const std::vector<Matrix44>& matrices = instance->GetMatrices();
    // With 20 matrices the entries 0 to 19 pass, while -1 and 20 give null.
    if (bone->m_BoneIndex < 0 || static_cast<size_t>(bone->m_BoneIndex) >= matrices.size()) return nullptr;
    return &matrices[static_cast<size_t>(bone->m_BoneIndex)];
}

// A light that is off stays where it was last put and takes up the bone's place in the first call
// after it is on again.
void LightModifierAnimate::Process() {
    if (!m_AffectPosition && !m_AffectOrientation) return;
    WorldObjectLight* light = LiveLight();
    if (!light || !light->IsOn()) return;
    const Matrix44* bone = FindBoneMatrix();
    if (!bone) return;
    // Copied first: moving the light must not read a matrix that the move could change.
    const Matrix44 m = *bone;
    // The two flags are independent: with only the orientation set, the light turns with the bone
    // but stays where it stands.
    if (m_AffectPosition) light->SetRenderPosition(Row(m, 3));
    if (m_AffectOrientation) {
        light->SetDirection(Row(m, 1));
        light->SetLocalX(Row(m, 0));
    }
}
