/*
 * Starts scripted animations and places one world object relative to another. The animation action
 * plays on an animated model directly, or on an entity of a permitted kind, where it can also
 * change vulnerability. The placement action resolves two references, moves the first object to
 * the second's position plus an offset, and then optionally switches its activity and visibility.
 * Options come in pairs, a flag saying whether to touch a state and a value to give it, so a state
 * whose flag is off is left as it was.
 */
#include "ai/actions/AIActionsPlacement.h"

#include <cmath>

#include "ai/AIAnimation.h"
#include "ai/AIEntity.h"
#include "ai/humans/AIHuman.h"
#include "core/PQVariableAbstractRef.h"
#include "core/BoundVariable.h"
#include "game/objects/Processable.h"
#include "models/ModelAnimated.h"
#include "models/WorldObjectModel.h"

namespace {

const char* const kAnimation = "Animation";
const char* const kSetVulnerableDuring = "SetVulnerableDuring";
const char* const kVulnerabilityDuring = "VulnerabilityDuring";
const char* const kSetVulnerableAfter = "SetVulnerableAfter";
const char* const kVulnerabilityAfter = "VulnerabilityAfter";
const char* const kUseCurrentAngle = "UseCurrentAngle";
const char* const kOffsetX = "Offset_x";
const char* const kOffsetY = "Offset_y";
const char* const kOffsetZ = "Offset_z";
const char* const kSetActiveState = "SetActiveState";
const char* const kActiveValue = "ActiveValue";
const char* const kSetRenderState = "SetRenderState";
const char* const kRenderValue = "RenderValue";

// The kinds whose scripted animations a script may start: those that play them, less the player.
bool PlaysScriptedAnimations(const AIEntity& entity) {
    // Humans are settled here and never reach the list below: a soldier gives true, the player
    // false.
    if (entity.IsA(AITYPEID_HUMAN)) return !entity.IsA(AITYPEID_PLAYER);
    return entity.IsA(AITYPEID_BUGWARRIORBASE) || entity.IsA(AITYPEID_BUGRHINO) ||
           entity.IsA(AITYPEID_BUGBABYTANKER) || entity.IsA(AITYPEID_ENTITYGENERIC);
}

}  // namespace

// ---- AIA_PlayAnim -------------------------------------------------------------------------------

void AIA_PlayAnim::DeclareVariables() {
    AIActionOnTarget::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableAbstractRef(kAnimation));
    AddBoundVariable(set, kSetVulnerableDuring, &m_SetDuring);
    AddBoundVariable(set, kVulnerabilityDuring, &m_During);
    AddBoundVariable(set, kSetVulnerableAfter, &m_SetAfter);
    AddBoundVariable(set, kVulnerabilityAfter, &m_After);
    // The five booleans are bound to their members, which is why only the animation appears in the
    // reading and writing below.
    AddBoundVariable(set, kUseCurrentAngle, &m_UseCurrentAngle);
}

void AIA_PlayAnim::ReadVariables() {
    AIActionOnTarget::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    // By name: the member holds the object only when it is an animation (and loads it then).
    if (auto* v = set ? set->FindAs<PQVariableAbstractRef>(kAnimation) : nullptr) m_Animation.SetByName(v->ToString());
}

void AIA_PlayAnim::WriteVariables() {
    AIActionOnTarget::WriteVariables();
    if (auto* v = GetVariableSet()->FindAs<PQVariableAbstractRef>(kAnimation)) {
        // An empty member is written out explicitly, so that the property does not keep naming an
        // earlier animation.
        if (ResourceObjectAnimation* animation = m_Animation.Get())
            v->Set(animation, true);
        else
            v->FromString("_NULL_", true);
    }
}

void AIA_PlayAnim::Execute(Abstract* triggerer) {
    Abstract* candidate = ResolveTarget<Abstract>(GetTarget(), triggerer, eTargetFallback::Triggerer);
    if (!candidate) return;
    // Checked before either branch, so a missing animation leaves the target's vulnerability
    // untouched as well.
    ResourceObjectAnimation* animation = ObjectRegistry::Instance().FindLiveAs<ResourceObjectAnimation>(m_Animation.Get());
    if (!animation) return;
    // An animated model takes this branch and returns, so the vulnerability options and
    // "UseCurrentAngle" apply to entities only.
    if (auto* model = dynamic_cast<ModelAnimated*>(candidate)) {
        // One more count for the length of the call: the model's own switch may let go of the
        // last other.
        const ResourcePtr<ResourceObjectAnimation> held(animation);
        model->PlayAnimation(held.Get());
        return;
    }
    auto* entity = dynamic_cast<AIEntity*>(candidate);
    if (!entity || !PlaysScriptedAnimations(*entity)) return;
    // Set before the animation starts, so the entity already has this vulnerability when playback
    // begins.
    if (m_SetDuring) entity->SetVulnerability(m_During);
    entity->PlayScriptedAnimation(dynamic_cast<AIAnimation*>(&animation->GetPlayback()), m_UseCurrentAngle);
    // Handed over as the next vulnerability because Execute does not wait for the animation;
    // setting it directly would replace the "during" value at once.
    if (m_SetAfter) entity->SetNextVulnerability(m_After);
}

// ---- AIA_SetPosFromObject -----------------------------------------------------------------------

void AIA_SetPosFromObject::DeclareVariables() {
    AIAction::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // There are two references here, so this action builds on AIAction and handles each one itself
    // instead of using the single-target base.
    m_Moved.Declare(*set);
    m_Reference.Declare(*set);
    // Each component is bound separately to its part of m_Offset, so the three can be given
    // independently and default to the member's values.
    AddBoundVariable(set, kOffsetX, &m_Offset.x);
    AddBoundVariable(set, kOffsetY, &m_Offset.y);
    AddBoundVariable(set, kOffsetZ, &m_Offset.z);
    AddBoundVariable(set, kSetActiveState, &m_SetActive);
    AddBoundVariable(set, kActiveValue, &m_Active);
    AddBoundVariable(set, kSetRenderState, &m_SetRender);
    AddBoundVariable(set, kRenderValue, &m_Render);
}

void AIA_SetPosFromObject::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    m_Moved.Read(*this, *set);
    m_Reference.Read(*this, *set);
    // Kept whether or not anything is named: the references' reading must not drop it.
    SetStorageClass(STORAGE_STATIC_REREAD);
}

void AIA_SetPosFromObject::WriteVariables() {
    AIAction::WriteVariables();
    m_Moved.Write(*GetVariableSet());
    m_Reference.Write(*GetVariableSet());
}

void AIA_SetPosFromObject::Execute(Abstract*) {
    auto* moved = ResolveTarget<WorldObject>(m_Moved, nullptr);
    auto* reference = ResolveTarget<WorldObject>(m_Reference, nullptr);
    // Both objects must resolve before anything changes; the triggerer never stands in for either.
    if (!moved || !reference) return;
    // One infinite or NaN component ends the whole run, so neither the position nor the active and
    // render states change.
    if (!std::isfinite(m_Offset.x) || !std::isfinite(m_Offset.y) || !std::isfinite(m_Offset.z)) return;
    // The offset is added along the world axes, whatever way the reference faces: from (10, 0, 5)
    // an offset of (0, 2, -1) gives (10, 2, 4).
    const Vec3 position = reference->GetPosition() + m_Offset;
    // A soldier's own move refuses the dying; this one places the dying and the dead too.
    if (auto* human = dynamic_cast<AIHuman*>(moved))
        human->SetPositionAndKeys(position);
    else
        moved->SetPosition(position);
    // Runs after the move and independently of the render step; an object with no per-frame work
    // is skipped without undoing the move.
    if (m_SetActive)
        if (auto* processable = dynamic_cast<Processable*>(moved)) processable->SetActive(m_Active);
    // With "SetRenderState" true and "RenderValue" false the model is moved and then hidden; an
    // object that is not a model is only moved.
    if (m_SetRender)
        if (auto* model = dynamic_cast<WorldObjectModel*>(moved)) model->SetRender(m_Render);
}
