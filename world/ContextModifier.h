// ContextModifier: a level object that fades one number of a zone, its light blend, from
// whatever it is when the modifier is activated to a target value over a transition period, so
// that a script can fade the lighting of a zone. Only one modifier per zone runs at a time:
// activating one stops the others of its zone (its peers). The transition ends by itself, and a
// quick save taken in the middle of it resumes where it was.
//
// Every modifier stands in one program-wide set, which the zones read to tell whether outside
// light may reach them.
#pragma once

#include <set>

#include "game/objects/GameObject.h"
#include "game/objects/Processable.h"

class WorldObjectContext;

class ContextModifier : public GameObject, public Processable {
    PQ_DECLARE_CLASS(ContextModifier)
public:
    using ModifierSet = std::set<ContextModifier*>;

    // Storage class 2, in the set of all modifiers, active.
    ContextModifier();
    // Leaves the set; the others forget it as a peer.
    ~ContextModifier() override;

    // "Active", "Context", "TargetValue" (1), "TransitionPeriod" (1), and the quick-save set.
    void DeclareVariables() override;
    // Every modifier then works out its peers again.
    void ReadVariables() override;
    void WriteVariables() override;

    // Activation captures the game time and the zone's light blend, and stops every peer.
    void OnProcessActiveChanged(bool active) override;
    // Moves the zone's light blend towards the target; at the end, or without a zone, stops.
    void Process() override;

    // The peers: every other modifier of the same zone, when this one has a zone.
    void RebuildPeers();

    // The zone, when it is still alive.
    WorldObjectContext* GetContext() const;
    void SetContext(WorldObjectContext* context) { m_Context = context; }
    float GetTargetValue() const { return m_TargetValue; }
    void SetTargetValue(float value) { m_TargetValue = value; }
    float GetTransitionPeriod() const { return m_TransitionPeriod; }
    void SetTransitionPeriod(float period) { m_TransitionPeriod = period; }
    float GetStartValue() const { return m_StartValue; }
    double GetStartTime() const { return m_StartTime; }
    const ModifierSet& GetPeers() const { return m_Peers; }

    // Every modifier that exists.
    static const ModifierSet& GetAll();

private:
    WorldObjectContext* m_Context = nullptr;  // not owned; checked alive before use
    float m_StartValue = 0.0f;
    float m_TargetValue = 1.0f;
    double m_StartTime = 0.0;
    float m_TransitionPeriod = 1.0f;
    ModifierSet m_Peers;
    PQVariableSet* m_QuickSave = nullptr;
};
