// AIEntityHealthAction: a list of script actions that runs when the health of the entity that
// lists it ("HealthActions") falls through a threshold, with the entity as their triggerer. No
// world object: it has no position, and the entity only points at it.
//
// Properties: "Actions" and "TriggerPercentage" (percent of full health; -1 or less disables).
#pragma once

#include <vector>

#include "core/LivePointer.h"
#include "game/objects/GameObject.h"

class AIAction;
class AIEntity;

class AIEntityHealthAction : public GameObject {
    PQ_DECLARE_CLASS(AIEntityHealthAction)
public:
    AIEntityHealthAction();  // storage class 0, disabled
    // In play its actions go with it; otherwise (a level closing) they are only forgotten.
    ~AIEntityHealthAction() override;

    // The variables start with the fields' values.
    void DeclareVariables() override;
    // The actions that are AIActions (others skipped with a diagnostic), then the percentage.
    void ReadVariables() override;
    void WriteVariables() override;

    // Fires when the threshold p is above -1 and the change crossed it downwards:
    // newHealth <= p / 100 < oldHealth. Firing runs every living action in list order.
    bool Check(float oldHealth, float newHealth, AIEntity* entity);

    float GetTriggerPercentage() const { return m_TriggerPercentage; }
    void SetTriggerPercentage(float percent) { m_TriggerPercentage = percent; }
    void AddAction(AIAction* action);
    std::vector<AIAction*> GetActions() const;

private:
    std::vector<SerialPointer<AIAction>> m_Actions;
    float m_TriggerPercentage = -1.0f;
};
