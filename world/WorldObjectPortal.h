// WorldObjectPortal: a four-cornered window from one context, its observer, into another, its
// destination. The visibility walk passes into the destination only through active portals
// that face the eye and lie inside the current frustum, narrowing the frustum to the portal as
// it goes; light registration and the grouping of closed contexts follow portals as well.
//
// A portal whose corners give no plane (equal or collinear corners) is never passed by any
// walk: its plane is marked unusable instead of holding NaN.
#pragma once

#include <list>

#include "core/Geometry.h"
#include "world/WorldObject.h"

class WorldObjectContext;

class WorldObjectPortal : public WorldObject {
    PQ_DECLARE_CLASS(WorldObjectPortal)
public:
    using PortalList = std::list<WorldObjectPortal*>;

    // Storage class 2; the default corners (-1, -1, 0), (-1, 1, 0), (1, 1, 0), (1, -1, 0).
    WorldObjectPortal();
    // Leaves its observer's portal list and its context.
    ~WorldObjectPortal() override;

    // Only the properties of GameObject, then "Active", "PortalVertices",
    // "ObserverContextRef", "DestinationContextRef" and "PropagateVisibility".
    void DeclareVariables() override;
    void ReadVariables() override;
    // A portal without observer is written as observed by the context it is filed in.
    void WriteVariables() override;
    void OnEnterContext() override {}
    void OnLeaveContext() override {}
    // The corners' box, thickened by 1 % of the observer's diagonal towards the normal.
    void UpdateBounds() override;
    Vec3 GetPosition() const override { return m_Centre; }
    // Moves every corner by the difference to the centre.
    void SetPosition(const Vec3& position) override;

    bool SetActive(bool active) { return m_Active = active; }
    bool IsActive() const { return m_Active; }
    bool GetPropagateVisibility() const { return m_PropagateVisibility; }
    void SetPropagateVisibility(bool propagate) { m_PropagateVisibility = propagate; }
    const Vec3& GetVertex(int corner) const { return m_Corners[corner & 3]; }
    // Stores the corner (0 to 3; others ignored), recomputes the plane and re-files the portal.
    void SetVertex(int corner, const Vec3& point);
    const Plane& GetPlane() const { return m_Plane; }
    // False when the corners give no plane.
    bool HasPlane() const { return m_HasPlane; }
    Frustum& GetFrustum() { return m_Frustum; }
    const Frustum& GetFrustum() const { return m_Frustum; }
    WorldObjectContext* GetObserver() const { return m_Observer; }
    // Leaves the old observer's portal list and joins the new one's (none: no observer).
    void SetObserver(WorldObjectContext* observer);
    WorldObjectContext* GetDestination() const { return m_Destination; }
    void SetDestination(WorldObjectContext* destination) { m_Destination = destination; }
    // Active, with a destination and a plane: what every walk asks before it passes.
    bool IsPassable() const { return m_Active && m_Destination && m_HasPlane; }

    // Snaps the position onto the context's face that the normal names (exact axis normals).
    void SnapToContextFace(WorldObjectContext* context);
    void Translate(const Vec3& offset) { SetPosition(m_Centre + offset); }

    // Every portal that exists, in order of construction.
    static const PortalList& GetAll();

private:
    friend class WorldObjectContext;
    void ComputePlane();

    bool m_Active = true;
    WorldObjectContext* m_Observer = nullptr;
    WorldObjectContext* m_Destination = nullptr;
    Vec3 m_Corners[4];
    Vec3 m_Centre;
    Plane m_Plane;
    bool m_HasPlane = false;
    Frustum m_Frustum;
    bool m_PropagateVisibility = true;
    PortalList::iterator m_ObserverPosition{};
    PortalList::iterator m_GlobalPosition{};
};
