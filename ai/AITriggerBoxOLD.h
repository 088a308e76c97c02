// AITriggerBoxOLD: the older kind of trigger box. It watches a fixed list of entities
// ("CheckEntities") and holds a queue of action lists ("ActionLists", AITriggerBoxActions).
// Whenever, at a check, one of its entities stands inside the box (strictly overlapping it: a
// shared face is not inside), it runs the first list of the queue without a triggerer, removes
// it, and waits that list's "Delay" before it looks again; when the queue is used up it switches
// itself off. A check that finds nobody waits "CheckTime".
//
// Properties: "AABB", "Active", "ActionLists", "CheckEntities", "CameraCheck" (kept in the file
// only), "CheckTime", and the group "QUICKSAVE_AITriggerBoxOLD" ("m_NextCheckTime"). A quick save
// keeps the queue that is left and the entities through the ordinary properties.
//
// Entities and action lists are held by serial: a dead or deleted entity leaves the list at the
// first check that meets it, and an entry of the queue that is no longer an action list (or
// never was) is skipped and removed when its turn comes.
#pragma once

#include <vector>

#include "ai/AIActionList.h"
#include "core/LivePointer.h"
#include "game/objects/Processable.h"
#include "world/WorldObject.h"

class AIEntity;

// An action list with the time its trigger box waits after running it.
class AITriggerBoxActions : public AIActionList {
    PQ_DECLARE_CLASS(AITriggerBoxActions)
public:
    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    double GetDelay() const { return m_Delay; }
    void SetDelay(double seconds) { m_Delay = seconds; }

private:
    double m_Delay = 0.0;
};

class AITriggerBoxOLD : public WorldObject, public Processable {
    PQ_DECLARE_CLASS(AITriggerBoxOLD)
public:
    // Box (-5, -5, -5) to (5, 5, 5), storage class 2.
    AITriggerBoxOLD();
    ~AITriggerBoxOLD() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void OnEnterContext() override {}
    void OnLeaveContext() override {}
    void UpdateBounds() override {}
    // An active box with an empty queue switches itself off; the first check is due now.
    void StartInPlay() override;

    Vec3 GetPosition() const override;
    void SetPosition(const Vec3& position) override;

    // The check, in the first frame whose game time is past the next check time.
    void Process() override;

    void AddActionList(AITriggerBoxActions* actions);
    void AddCheckEntity(AIEntity* entity);
    // The entries still listed (an empty one included, as null).
    size_t GetQueueLength() const { return m_ActionLists.size(); }
    size_t GetCheckEntityCount() const { return m_CheckEntities.size(); }
    void SetBox(const Vec3& minimum, const Vec3& maximum);
    double GetCheckTime() const { return m_CheckTime; }
    void SetCheckTime(double seconds) { m_CheckTime = seconds; }
    double GetNextCheckTime() const { return m_NextCheckTime; }

private:
    std::vector<SerialPointer<AITriggerBoxActions>> m_ActionLists;
    std::vector<SerialPointer<AIEntity>> m_CheckEntities;
    bool m_CameraCheck = false;
    double m_CheckTime = 1.0;
    double m_NextCheckTime = 0.0;
};
