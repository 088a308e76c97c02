#include "ai/actions/AIActionsObjectLife.h"

#include "ai/AIEntity.h"
#include "ai/AIGroup.h"
#include "game/objects/EventDeleteAbstract.h"
#include "game/objects/Processable.h"

// ---- AIA_Delete, AIA_DeleteGroup --------------------------------------------------------------

void AIA_Delete::Execute(Abstract* triggerer) {
    Abstract* object = ResolveTarget<Abstract>(GetTarget(), triggerer, eTargetFallback::Triggerer);
    if (!object) return;
    if (const auto* entity = dynamic_cast<const AIEntity*>(object))
        if (entity->IsA(AITYPEID_PLAYER) || entity->IsA(AITYPEID_CAMERA)) return;
    new EventDeleteAbstract(object, 0.0);  // the event queue owns it
}

void AIA_DeleteGroup::Execute(Abstract* triggerer) {
    Abstract* candidate = GetTarget().GetPointer();
    if (!candidate) {
        const AIEntity* entity = ResolveTarget<AIEntity>(triggerer, nullptr);
        if (!entity) return;
        candidate = entity->GetGroup();
    }
    // Whatever it is: the event decides what may be deleted.
    if (Abstract* object = ResolveTarget<Abstract>(candidate, nullptr)) new EventDeleteAbstract(object, 0.0);
}

// ---- AIA_SetActive, AIA_SetInactive -----------------------------------------------------------

void AIActionSetActiveState::Execute(Abstract* triggerer) {
    Abstract* object = ResolveTarget<Abstract>(GetTarget(), triggerer, eTargetFallback::Triggerer);
    if (!object) return;
    // An object with per-frame work of its own (a squad) has that switched, not its members.
    if (auto* processable = dynamic_cast<Processable*>(object))
        processable->SetActive(m_Active);
    else if (auto* group = dynamic_cast<AIGroup*>(object))
        group->SetMembersActive(m_Active);
}
