/*
 * Finds the spawner or spawn group an action means and switches it on or off, doing nothing when
 * none is found. Spawner actions keep a plain pointer taken at reading and check it against the
 * live objects at each use. Group actions use the inherited target and can fall back on the
 * triggering entity's group.
 */
#include "ai/actions/AIActionsSpawning.h"

#include "ai/AIEntity.h"
#include "ai/AISpawnGroup.h"
#include "ai/AISpawnerBase.h"
#include "core/PQVariableAbstractRef.h"

namespace {

const char* const kSpawningTarget = "Target";

}  // namespace

// ---- AIA_Spawner_StartSpawning, AIA_Spawner_StopSpawning --------------------------------------

void AIActionOnSpawner::DeclareVariables() {
    AIAction::DeclareVariables();
    GetVariableSet()->Add(new PQVariableAbstractRef(kSpawningTarget));
}

void AIActionOnSpawner::ReadVariables() {
    AIAction::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    auto* reference = set ? set->FindAs<PQVariableAbstractRef>(kSpawningTarget) : nullptr;
    // A missing variable keeps the earlier target; one bound to nothing clears it.
    if (reference) m_Target = reference->GetTargetAs<Abstract>();
}

void AIActionOnSpawner::WriteVariables() {
    AIAction::WriteVariables();
    auto* reference = GetVariableSet()->FindAs<PQVariableAbstractRef>(kSpawningTarget);
    // A spawner that is gone, or a name that nobody bore, is written as none.
    if (!reference) return;
    if (Abstract* target = ObjectRegistry::Instance().FindLive(m_Target))
        reference->Set(target, true);
    else
        reference->FromString("_NULL_", true);
}

AISpawnerBase* AIActionOnSpawner::GetSpawner() const {
    // Null is passed in the triggerer's place, so no other object can stand in for the target.
    return ResolveTarget<AISpawnerBase>(m_Target, nullptr);
}

void AIA_Spawner_StartSpawning::Execute(Abstract*) {
    if (AISpawnerBase* spawner = GetSpawner()) spawner->StartSpawning();
}

void AIA_Spawner_StopSpawning::Execute(Abstract*) {
    if (AISpawnerBase* spawner = GetSpawner()) spawner->StopSpawning();
}

// ---- AIA_SpawnGroup_StartSpawning, AIA_SpawnGroup_StopSpawning --------------------------------

void AIActionOnSpawnGroup::ReadVariables() {
    AIActionOnTarget::ReadVariables();
    // Set after the base reading so that this class has the last word, with or without a target.
    SetStorageClass(STORAGE_STATIC_REREAD);
}

AISpawnGroup* AIActionOnSpawnGroup::ResolveGroup(Abstract* triggerer) const {
    Abstract* candidate = GetTarget().GetPointer();
    // The fallback depends on the pointer alone: a named object that fails the final test gives
    // none, not the triggerer's group.
    if (!candidate) {
        const AIEntity* entity = ResolveTarget<AIEntity>(triggerer, nullptr);
        if (!entity) return nullptr;
        candidate = entity->GetGroup();
    }
    // A squad member's group is no spawn group: the class test refuses it.
    return ResolveTarget<AISpawnGroup>(candidate, nullptr);
}

void AIA_SpawnGroup_StartSpawning::Execute(Abstract* triggerer) {
    if (AISpawnGroup* group = ResolveGroup(triggerer)) group->StartSpawning(false);
}

void AIA_SpawnGroup_StopSpawning::Execute(Abstract* triggerer) {
    if (AISpawnGroup* group = ResolveGroup(triggerer)) group->StopSpawning();
}
