/*
 * Shows or hides models, puts dynamic models under physics control, and delivers kicks and blasts.
 * Booleans are bound to their members when declared, so reading and writing need no lines for
 * them; the kicker's vector and floats are separate properties that must be copied both ways. Each
 * run resolves its target for the class it needs, and only the render action falls back on the
 * triggerer.
 */
#include "ai/actions/AIActionsModel.h"

#include <cmath>

#include "core/PQVariableSetMath.h"
#include "core/BoundVariable.h"
#include "models/ModelDetailDynamic.h"
#include "models/WorldObjectModel.h"
#include "world/Collider.h"
#include "world/DamageInfo.h"
#include "world/WorldQueryManager.h"

namespace {

// The base class declares this property, so the spelling must match for the follower to find its
// reference.
const char* const kModelTarget = "Target";
const char* const kRender = "Render";
const char* const kSetControlled = "SetControlled";
const char* const kOffset = "Offset";
const char* const kModelRadius = "Radius";
const char* const kForce = "Force";
const char* const kDamage = "Damage";
const char* const kFlame = "Flame";

}  // namespace

// ---- AIA_Model_SetRender ----------------------------------------------------------------------

void AIA_Model_SetRender::DeclareVariables() {
    AIActionOnTarget::DeclareVariables();
    // Given the member's address, the property works on m_Render directly, so the action must not
    // move in memory while the set is in use.
    AddBoundVariable(GetVariableSet(), kRender, &m_Render);
}

void AIA_Model_SetRender::ReadVariables() {
    // Must come first: the choice below depends on the target pointer that this fills in.
    AIActionOnTarget::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    auto* reference = set ? set->FindAs<PQVariableAbstractRef>(kModelTarget) : nullptr;
    if (!reference) return;
    // A copy of the reference: bound, waiting for the name, or empty, as the property is.
    if (GetTarget().GetPointer())
        m_Follower = *reference;
    else
        m_Follower.FromString("_NULL_", true);
}

void AIA_Model_SetRender::WriteVariables() {
    AIActionOnTarget::WriteVariables();
}

void AIA_Model_SetRender::Execute(Abstract* triggerer) {
    // An address alone cannot prove identity. If the target at some address dies and a new model
    // is made there, this lookup finds a live model, but the follower no longer points at it and
    // the run ends below. With no target named the pointer is null, so that check lets the
    // triggerer's model through.
    auto* model = ResolveTarget<WorldObjectModel>(GetTarget(), triggerer, eTargetFallback::Triggerer);
    if (!model) return;
    // The named target was destroyed: what lives at its address now is another object.
    if (GetTarget().GetPointer() && m_Follower.GetTargetAs<Abstract>() != model) return;
    model->SetRender(m_Render);
}

// ---- AIA_SetPhysicsControlled -----------------------------------------------------------------

void AIA_SetPhysicsControlled::DeclareVariables() {
    AIActionOnTarget::DeclareVariables();
    AddBoundVariable(GetVariableSet(), kSetControlled, &m_SetControlled);
}

void AIA_SetPhysicsControlled::Execute(Abstract*) {
    auto* model = ResolveTarget<ModelDetailDynamic>(GetTarget(), nullptr);
    if (!model) return;
    model->SetBeingControlled(m_SetControlled);
    if (m_SetControlled) model->SetHasBeenControlled(true);
    // Comes last so that it sees both flags as this run leaves them.
    model->UpdatePhysicsControl();
}

// ---- AIA_PhysicsKicker ------------------------------------------------------------------------

void AIA_PhysicsKicker::DeclareVariables() {
    AIActionOnTarget::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // The vector property is built with its name alone, so its default is set before it joins the
    // set.
    auto* offset = new PQVariableSetVector3(kOffset);
    offset->SetValue(m_Offset);
    set->Add(offset);
    set->Add(new PQVariableFloat(kModelRadius, m_Radius));
    set->Add(new PQVariableFloat(kForce, m_Force));
    AddBoundVariable(set, kDamage, &m_Damage);
    AddBoundVariable(set, kFlame, &m_Flame);
}

void AIA_PhysicsKicker::ReadVariables() {
    AIActionOnTarget::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* offset = set->FindAs<PQVariableSetVector3>(kOffset)) m_Offset = offset->GetValue();
    if (auto* radius = set->FindAs<PQVariableFloat>(kModelRadius)) m_Radius = radius->Get();
    if (auto* force = set->FindAs<PQVariableFloat>(kForce)) m_Force = force->Get();
}

void AIA_PhysicsKicker::WriteVariables() {
    AIActionOnTarget::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* offset = set->FindAs<PQVariableSetVector3>(kOffset)) offset->SetValue(m_Offset);
    if (auto* radius = set->FindAs<PQVariableFloat>(kModelRadius)) radius->SetValue(m_Radius);
    if (auto* force = set->FindAs<PQVariableFloat>(kForce)) force->SetValue(m_Force);
}

void AIA_PhysicsKicker::Execute(Abstract*) {
    const Vec3 up{0, 1, 0};
    // Used only to choose between kick and blast; it may be stale, so it is resolved before
    // anything is read through it.
    Abstract* named = GetTarget().GetPointer();
    if (named) {
        // Gone, pending or of the wrong class: nothing, and no blast in its place.
        auto* target = ResolveTarget<WorldObject>(named, nullptr);
        if (!target) return;
        const Vec3 position = target->GetPosition();
        // For an offset of (0, 3, 4) the length is 5 and the normal (0, 0.6, 0.8), pointing from
        // the target back to where the kick starts. Components near 1e20 overflow when squared,
        // giving an infinite length, and the normal falls back to straight up.
        const float length = std::sqrt(m_Offset.x * m_Offset.x + m_Offset.y * m_Offset.y + m_Offset.z * m_Offset.z);
        // An offset of no length has no direction: the normal is straight up, as the record's
        // direction is when its origin and position meet.
        const Vec3 normal = length > 0.0f && std::isfinite(length) ? m_Offset * (1.0f / length) : up;
        // Here the offset is relative to the target, so the origin is the target's position plus
        // the offset.
        DamageInfo kick(position, normal, position + m_Offset, nullptr, 1.0f);
        kick.m_Intensity[DAMAGETYPE_BLAST] = m_Force;
        kick.m_Intensity[DAMAGETYPE_HEAT] = m_Flame ? m_Force : 0.0f;
        target->ApplyDamage(kick);
        return;
    }
    // Position and origin are the same point, which leaves no direction between them; the normal
    // is therefore given as up.
    DamageInfo blast(m_Offset, up, m_Offset, nullptr, 1.0f);
    blast.m_Intensity[DAMAGETYPE_BLAST] = m_Force;
    blast.m_Intensity[DAMAGETYPE_HEAT] = m_Flame ? m_Force : 0.0f;
    ColliderBlastPhysics collider(blast, 0.0f, m_Radius, false);
    WorldQueryManager::Instance().Collide(collider, nullptr);
}
