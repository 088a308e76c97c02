/*
 * Keeps a four-cornered opening that links an observer context to a destination context. The
 * corners are the source data: the plane, the box and the centre are derived from them, so code
 * that changes a corner recomputes the plane and then updates the context. The observer holds a
 * list of its portals, and SetObserver keeps that list and the portal's own pointer in step, while
 * the destination is a plain pointer with no such entry. Properties carry the corners, both
 * contexts and the flags in and out.
 */
#include "world/WorldObjectPortal.h"

#include <cmath>

#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "game/objects/Package.h"
#include "platform/math/Math.h"
#include "world/WorldObjectContext.h"

PQ_REGISTER_BUILDER(WorldObjectPortal, 1);

namespace {

// Created on first use and never deleted, so portals built or destroyed during static
// initialisation and shutdown still find a live list.
WorldObjectPortal::PortalList& AllPortals() {
    static auto* portals = new WorldObjectPortal::PortalList;
    return *portals;
}

const char* const kWorldObjectPortalActive = "Active";
const char* const kPortalVertices = "PortalVertices";
const char* const kVertexNames[4] = {"v0", "v1", "v2", "v3"};
const char* const kObserverContextRef = "ObserverContextRef";
const char* const kDestinationContextRef = "DestinationContextRef";
const char* const kPropagateVisibility = "PropagateVisibility";
// The box grows by this share of the observer's diagonal on the side the normal points to.
constexpr float kThickening = 0.01f;
// Below this squared length the corners span no plane.
constexpr float kDegenerateArea = 1e-12f;

const Vec3 kDefaultCorners[4] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};

}  // namespace

const WorldObjectPortal::PortalList& WorldObjectPortal::GetAll() {
    return AllPortals();
}

WorldObjectPortal::WorldObjectPortal() {
    SetStorageClass(STORAGE_INSTANCE);
    // The iterator is kept so that the destructor can remove this entry without a search.
    m_GlobalPosition = AllPortals().insert(AllPortals().end(), this);
    for (int i = 0; i < 4; ++i) {
        m_Corners[i] = kDefaultCorners[i];
        ComputePlane();
        UpdateContext();
    }
}

WorldObjectPortal::~WorldObjectPortal() {
    // Unlinking comes first, so the observer's list does not keep a pointer to a dead portal.
    SetObserver(nullptr);
    RemoveFromContext();
    AllPortals().erase(m_GlobalPosition);
}

void WorldObjectPortal::DeclareVariables() {
    // A portal has none of the placed object's own properties.
    GameObject::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    set->Add(new PQVariableBool(kWorldObjectPortalActive));
    auto* vertices = new PQVariableSet(kPortalVertices);
    for (const char* name : kVertexNames) vertices->Add(new PQVariableSetVector3(name));
    set->Add(vertices);
    vertices->SetLocked(kVariableValueLocked);
    set->Add(new PQVariableAbstractRef(kObserverContextRef));
    set->Add(new PQVariableAbstractRef(kDestinationContextRef));
    set->Add(new PQVariableBool(kPropagateVisibility));
    // Fills the properties just declared with the portal's current values.
    WriteVariables();
}

// A missing flag or corner keeps its present value, but a missing observer or destination
// reference clears that link. The context update comes last because the bounds depend on the
// corners, the plane and the observer together.
void WorldObjectPortal::ReadVariables() {
    GameObject::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    if (auto* v = set->FindAs<PQVariableBool>(kWorldObjectPortalActive)) m_Active = v->Get();
    if (auto* vertices = set->FindAs<PQVariableSet>(kPortalVertices))
        for (int i = 0; i < 4; ++i)
            if (auto* v = vertices->FindAs<PQVariableSetVector3>(kVertexNames[i]))
                m_Corners[i] = v->GetValue();
    ComputePlane();
    auto* observer = set->FindAs<PQVariableAbstractRef>(kObserverContextRef);
    SetObserver(observer ? observer->GetTargetAs<WorldObjectContext>() : nullptr);
    auto* destination = set->FindAs<PQVariableAbstractRef>(kDestinationContextRef);
    m_Destination = destination ? destination->GetTargetAs<WorldObjectContext>() : nullptr;
    if (auto* v = set->FindAs<PQVariableBool>(kPropagateVisibility)) m_PropagateVisibility = v->Get();
    UpdateContext();
}

void WorldObjectPortal::WriteVariables() {
    GameObject::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* v = set->FindAs<PQVariableBool>(kWorldObjectPortalActive)) v->SetValue(m_Active);
    if (auto* vertices = set->FindAs<PQVariableSet>(kPortalVertices))
        for (int i = 0; i < 4; ++i)
            if (auto* v = vertices->FindAs<PQVariableSetVector3>(kVertexNames[i]))
                v->SetValue(m_Corners[i]);
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kObserverContextRef))
        v->Set(m_Observer ? m_Observer : GetContext(), true);
    if (auto* v = set->FindAs<PQVariableAbstractRef>(kDestinationContextRef))
        v->Set(m_Destination, true);
    if (auto* v = set->FindAs<PQVariableBool>(kPropagateVisibility))
        v->SetValue(m_PropagateVisibility);
}

// Only the first three corners define the plane; the fourth is not checked against it. The default
// corners give a cross product of (0, 0, -4), squared length 16, and so have a plane. Coinciding
// or collinear corners, or ones that are not finite, clear it instead.
void WorldObjectPortal::ComputePlane() {
    const Vec3 cross = Vec3Cross(m_Corners[1] - m_Corners[0], m_Corners[2] - m_Corners[0]);
    const float lengthSq = Vec3LengthSq(cross);
    m_HasPlane = std::isfinite(lengthSq) && lengthSq > kDegenerateArea;
    if (m_HasPlane)
        m_Plane.FromPoints(m_Corners[0], m_Corners[1], m_Corners[2]);
    else
        m_Plane.Clear();
}

void WorldObjectPortal::UpdateBounds() {
    Vec3 min = m_Corners[0], max = m_Corners[0];
    for (const Vec3& c : m_Corners) {
        min = {std::min(min.x, c.x), std::min(min.y, c.y), std::min(min.z, c.z)};
        max = {std::max(max.x, c.x), std::max(max.y, c.y), std::max(max.z, c.z)};
    }
    m_Box.Set(min, max);
    // Taken before the box is thickened, so the centre stays that of the corners; SetPosition and
    // SnapToContextFace measure from it.
    m_Centre = (min + max) * 0.5f;
    float diagonal = 1.0f;
    if (m_Observer) {
        const AABoundingBox& box = m_Observer->GetWorldBox();
        diagonal = Vec3Length(box.GetMax() - box.GetMin());
        // An observer box without a finite size counts as diagonal 1, the same as having no
        // observer.
        if (!std::isfinite(diagonal)) diagonal = 1.0f;
    }
    // A flat portal facing along an axis would have a box of no depth. Adding both extremes
    // shifted along the normal thickens it on that side alone: with an observer box of 30 by 40 by
    // 0 the diagonal is 50, so a portal at z = 0 with normal (0, 0, 1) gets a box from z = 0 to
    // 0.5.
    const Vec3 grow = m_Plane.normal * (diagonal * kThickening);
    m_Box.AddPoint(min + grow);
    m_Box.AddPoint(max + grow);
}

void WorldObjectPortal::SetPosition(const Vec3& position) {
    // Fixed before the loop, because UpdateBounds rewrites the centre from the corners while they
    // are being moved.
    const Vec3 offset = position - m_Centre;
    for (Vec3& corner : m_Corners) {
        corner = corner + offset;
        UpdateContext();
    }
    // Moving the corners leaves the normal alone but changes the plane's distance from the origin.
    ComputePlane();
    UpdateContext();
}

void WorldObjectPortal::SetVertex(int corner, const Vec3& point) {
    // An index outside 0 to 3 is ignored.
    if (corner < 0 || corner > 3) return;
    m_Corners[corner] = point;
    ComputePlane();
    UpdateContext();
}

// Null only unlinks, and setting the same observer again moves the portal to the end of its list.
// The stored iterator has meaning only while the observer is not null. The box is not recomputed
// here, though its thickness follows the observer, so a caller needs a context update afterwards,
// as ReadVariables does.
void WorldObjectPortal::SetObserver(WorldObjectContext* observer) {
    if (m_Observer) m_Observer->m_Portals.erase(m_ObserverPosition);
    m_Observer = observer;
    if (observer)
        m_ObserverPosition = observer->m_Portals.insert(observer->m_Portals.end(), this);
}

// Moves the portal along its normal's axis onto the face of the context's box from which the
// normal points inwards. With a box from x = 0 to 10, normal (1, 0, 0) puts the centre at x = 0
// and (-1, 0, 0) at x = 10; y and z stay.
void WorldObjectPortal::SnapToContextFace(WorldObjectContext* context) {
    if (context) {
        const Vec3& n = m_Plane.normal;
        const AABoundingBox& box = context->GetWorldBox();
        Vec3 p = m_Centre;
        bool snap = true;
        // The comparisons are exact, so a normal even slightly off an axis leaves the portal where
        // it is.
        if (n.x == 1)
            p.x = box.GetMin().x;
        else if (n.x == -1)
            p.x = box.GetMax().x;
        else if (n.y == 1)
            p.y = box.GetMin().y;
        else if (n.y == -1)
            p.y = box.GetMax().y;
        else if (n.z == 1)
            p.z = box.GetMin().z;
        else if (n.z == -1)
            p.z = box.GetMax().z;
        else
            snap = false;
        if (snap) SetPosition(p);
    }
    // The package is marked as changed even when the context is null or nothing was snapped.
    if (Package* package = GetPackage()) package->SetChanged(true, false);
}
