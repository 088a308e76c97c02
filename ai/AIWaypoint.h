// Waypoints: points that give AI entities a route. An AIWaypoint names the waypoint that follows
// it, so a chain of waypoints is a path, and carries the triggers offered to every entity that
// passes it. An AIMultiLinkWaypoint is also joined, both ways, to other multi-link waypoints: a
// network through which bugs wander by picking a random neighbour. Waypoints have no per-frame
// work; the entities that follow them read them.
//
// Properties: "Pos" ("x", "y", "z"), "NextWaypoint", "AI_TypeID" (kept and written back),
// "Triggers", and for multi-link waypoints "LinkedWaypoints".
//
// The next waypoint and the triggers are checked alive and typed at each use: a waypoint or a
// trigger deleted during play simply ends the path or is passed over.
#pragma once

#include <cstdint>
#include <vector>

#include "core/LivePointer.h"
#include "world/AITypeID.h"
#include "world/WorldObject.h"

class AITrigger;

class AIWaypoint : public WorldObject {
    PQ_DECLARE_CLASS(AIWaypoint)
public:
    // At the origin, no next waypoint, type AITYPEID_ENTITY, no triggers; storage class 1.
    AIWaypoint();
    ~AIWaypoint() override;  // forgets its triggers; they are not its own

    // "Package", then the waypoint's own properties (none of the world object's).
    void DeclareVariables() override;
    // The position through SetPosition; a next waypoint that is no living waypoint, or this
    // one, ends the path; the triggers that are living AITriggers (others skipped).
    void ReadVariables() override;
    void WriteVariables() override;

    void OnEnterContext() override {}
    void OnLeaveContext() override {}
    // The cube of edge 1 centred on the position.
    void UpdateBounds() override;

    // Final: the squads read the positions of their waypoint history for every member's slot,
    // and a call the compiler can see through reads the position without the object's table.
    Vec3 GetPosition() const final { return m_Position; }
    // Stores the position, re-places the waypoint and tells its networked object.
    void SetPosition(const Vec3& position) override;
    // How many times any waypoint's position was set: a reader that keeps positions (a squad's
    // history) reads them again only when this has changed since it kept them.
    static uint64_t PositionChanges() { return s_PositionChanges; }

    // The following waypoint while it lives; none at the end of a path.
    AIWaypoint* GetNextWaypoint() const { return m_Next.Get(); }
    // None, and this waypoint itself, end the path.
    void SetNextWaypoint(AIWaypoint* next);
    // The living triggers, in list order.
    std::vector<AITrigger*> GetTriggers() const;
    void AddTrigger(AITrigger* trigger);
    // Offers the entity to every living trigger in list order (AITrigger::TryFire).
    void OfferToTriggers(class AIEntity* entity) const;

    eAITypeID GetAITypeID() const { return m_TypeID; }

    // A neighbour to head for: none for a plain waypoint.
    virtual AIWaypoint* GetRandomLinkedWaypoint() { return nullptr; }

private:
    inline static uint64_t s_PositionChanges = 0;
    Vec3 m_Position{0, 0, 0};
    SerialPointer<AIWaypoint> m_Next;
    eAITypeID m_TypeID = AITYPEID_ENTITY;
    std::vector<SerialPointer<AITrigger>> m_Triggers;
};

class AIMultiLinkWaypoint : public AIWaypoint {
    PQ_DECLARE_CLASS(AIMultiLinkWaypoint)
public:
    AIMultiLinkWaypoint() = default;
    // Leaves the link array of every waypoint it is linked to.
    ~AIMultiLinkWaypoint() override;

    void DeclareVariables() override;
    // Replaces every link by those its own list names (living multi-link waypoints, each once,
    // itself included); a waypoint read later that does not list this one unlinks it again.
    void ReadVariables() override;
    void WriteVariables() override;

    // The link at a draw of the shared generator modulo the link count; none without links.
    AIWaypoint* GetRandomLinkedWaypoint() override;

    // Both ways, once.
    void Link(AIMultiLinkWaypoint* other);
    void UnlinkAll();
    const std::vector<AIMultiLinkWaypoint*>& GetLinks() const { return m_Links; }

private:
    // Symmetric: each side takes itself out of the other's array before it dies.
    std::vector<AIMultiLinkWaypoint*> m_Links;
};
