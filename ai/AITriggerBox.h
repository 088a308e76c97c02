// AITriggerBox: an axis-aligned box that watches which AI entities are inside it and offers them
// to triggers. Every "CheckTime" seconds of game time it collects the living entities in the box,
// compares them with those it found the time before, and offers the newcomers, the leavers and
// those present to three trigger lists; a fourth fires while no entity it accepts is inside, and
// two more ask whether a trigger's own entity looks at the box with nothing in the way up to
// "LookAtRange". Levels switch it on and off through "Active" and the activation actions.
//
// Properties: "AABB" ("Min", "Max"), "Active", "CheckTime", "LookAtRange", the six lists
// "Triggers_Entering", "Triggers_Exiting", "Triggers_Intersect", "Triggers_LookingAt",
// "Triggers_NotIntersect", "Triggers_NotLookingAt", and the group "QUICKSAVE_AITriggerBox"
// ("m_NextCheckTime", "m_pEntitiesLast"), written and read only in quick saves.
//
// Triggers and entities are held by serial: one deleted in play is dropped at the next check
// (a deleted entity fires no exit). The entering and exiting sets come from hashed look-ups in
// one flat table kept between checks, so a check costs in proportion to the entities, not to
// their square, and allocates nothing per entity.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/LivePointer.h"
#include "core/PointerSet.h"
#include "game/objects/Processable.h"
#include "world/Collider.h"
#include "world/WorldObject.h"

class AIEntity;
class AITrigger;

class AITriggerBox : public WorldObject, public Processable {
    PQ_DECLARE_CLASS(AITriggerBox)
public:
    enum eList {
        LIST_ENTERING = 0,
        LIST_EXITING = 1,
        LIST_INTERSECT = 2,
        LIST_LOOKINGAT = 3,
        LIST_NOTINTERSECT = 4,
        LIST_NOTLOOKINGAT = 5,
        LIST_COUNT = 6,
    };
    static const char* const kListNames[LIST_COUNT];

    // Box (-5, -5, -5) to (5, 5, 5), storage class 2.
    AITriggerBox();
    ~AITriggerBox() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    // The box changes only through the properties and SetPosition.
    void UpdateBounds() override {}
    // The box query takes the world box here, and only here.
    void BuildCollidables() override;
    // An active box without any trigger switches itself off; the first check is due now.
    void StartInPlay() override;

    Vec3 GetPosition() const override;
    // Centres the box on the point, keeping its size. The box query keeps its bounds.
    void SetPosition(const Vec3& position) override;

    // Switched on or off, the box checks in its next active frame.
    void OnProcessActiveChanged(bool active) override;
    void Process() override { Check(); }

    // The living entities in the box query's bounds, below AIMODE_DYING, in the query's order.
    void CollectEntitiesInside(std::vector<AIEntity*>& out);
    // Each trigger of the list whose count is not spent, offered each entity in order.
    void FireList(eList list, const std::vector<AIEntity*>& entities);
    // The periodic check.
    void Check();

    // Appends a living trigger to the list.
    void AddTrigger(eList list, AITrigger* trigger);
    std::vector<AITrigger*> GetTriggers(eList list) const;
    void SetBox(const Vec3& minimum, const Vec3& maximum);
    double GetCheckTime() const { return m_CheckTime; }
    void SetCheckTime(double seconds) { m_CheckTime = seconds; }
    double GetNextCheckTime() const { return m_NextCheckTime; }
    float GetLookAtRange() const { return m_LookAtRange; }
    void SetLookAtRange(float range) { m_LookAtRange = range; }
    // The entities the last check found, those still alive.
    std::vector<AIEntity*> GetEntitiesLastInside() const;

private:
    // The entity a look or absence trigger names, when it lives and is not dying; else none.
    static AIEntity* LiveFilterEntity(AITrigger* trigger);
    // Whether the entity's view ray meets the box with nothing in the world up to the range.
    bool SeesBox(AIEntity* entity);
    bool AllListsEmpty() const;
    void DropDeadTriggers();
    // GetEntitiesLastInside into a list of the caller's.
    void CollectEntitiesLastInside(std::vector<AIEntity*>& out) const;
    // FireList for entities that all lived when the registry's death count was `livedAt`:
    // while nothing has died since, none needs looking up.
    void FireList(eList list, const std::vector<AIEntity*>& entities, uint64_t livedAt);
    // An entity kept with its serial number, so that a new object at its address is not taken
    // for it.
    struct Kept {
        AIEntity* entity;
        uint32_t serial;
    };

    std::array<std::vector<SerialPointer<AITrigger>>, LIST_COUNT> m_Triggers;
    float m_LookAtRange = 1000.0f;
    std::vector<Kept> m_EntitiesLast;
    uint64_t m_LastLivedAt = 0;  // the death count when m_EntitiesLast was taken
    PointerSet<AIEntity> m_Matching;  // empty between checks
    // The room of the last check's inside, entering, exiting and last lists, lent to the next
    // check so that a check allocates nothing once it has seen its crowd.
    std::array<std::vector<AIEntity*>, 4> m_ListRoom;
    ColliderGenerateList m_BoxQuery;
    Collider m_SightQuery;
    double m_CheckTime = 1.0;
    double m_NextCheckTime = 0.0;
};
