// WorldObject: the base of every object placed in the world. It keeps its world box, the
// context (zone) of the world tree whose lists hold it, an optional context it is pinned to,
// and its collision record. Whatever changes an object's box or position calls UpdateContext;
// membership changes only through AddToContext and RemoveFromContext.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "game/objects/GameObject.h"
#include "platform/math/MathTypes.h"
#include "world/AABoundingBox.h"
#include "world/Positionable.h"

struct StrikePart;
class Collidable;
class Collider;
class CollisionInfo;
class CollisionPolygonData;
class CollisionQuery;
class DamageInfo;
class PQVariableAbstractRef;
class PQVariableSet;
class WorldObjectContext;
struct AnimatedBoneBoxes;

class WorldObject : public GameObject, public Positionable {
    PQ_DECLARE_CLASS(WorldObject)
public:
    using ObjectList = std::list<WorldObject*>;

    // Box at the origin, in no context, with a new collision record.
    WorldObject();
    // Leaves its context's lists, then deletes the collision record.
    ~WorldObject() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // ---- Operations kinds override --------------------------------------------------------
    virtual Vec3 GetDirection() const { return {1, 0, 0}; }
    virtual void SetDirection(const Vec3&) {}
    virtual void OnEnterContext() {}
    virtual void OnLeaveContext() {}
    // Recomputes the world box before the object is placed.
    virtual void UpdateBounds() {}
    virtual void Activate() {}
    // Builds the object's collision shapes; the base has none.
    virtual void BuildCollidables() {}
    virtual void ReservedWorldHookA() {}
    virtual void ReservedWorldHookB() {}
    virtual void ApplyDamage(DamageInfo&) {}
    virtual void OnMoverPreMove(WorldObject* /*mover*/) {}
    virtual void OnMoverPostMove(WorldObject* /*mover*/) {}
    virtual bool AcceptsQuery(CollisionQuery&, int) { return true; }
    // Whether a part (bone) of the object may be hit by the query.
    virtual bool IsPartCollidable(const CollisionQuery&, int /*part*/) const { return true; }
    // Terrain models go to the front of a context's collision list and keep no locked context.
    virtual bool IsTerrainModel() const { return false; }
    // The object as a context, or null: a type test on every re-filing without a cross-cast.
    virtual const WorldObjectContext* AsContext() const { return nullptr; }
    // The bone boxes of an animated model; none for other objects.
    virtual const AnimatedBoneBoxes* GetAnimatedBoneBoxes() const { return nullptr; }
    // The per-bone triangle cells of the object's model (a model object with a model
    // resource), generated on first request; none for other objects.
    virtual bool HasCollisionPolygonSource() const { return false; }
    virtual const CollisionPolygonData* GetCollisionPolygonData() const { return nullptr; }
    // The collision-type flags a polygon shape gives the object: those its model's materials
    // carry (within 94), else its default material's, else none.
    virtual uint32_t GetCollisionPolygonFlags() const { return 0; }
    // A terrain polygon shape was hit at the point.
    virtual void OnPolygonContact(const Vec3& /*point*/, const Vec3& /*normal*/) {}

    // A plain world object stands at the origin and cannot be moved.
    Vec3 GetPosition() const override { return {0, 0, 0}; }
    void SetPosition(const Vec3&) override {}

    // ---- Context membership ----------------------------------------------------------------
    // Files the object into the context (the locked context wins over the argument); null
    // leaves it in none. Leaves any current context first.
    void AddToContext(WorldObjectContext* context);
    // Nothing when the object is in no context.
    void RemoveFromContext();
    // Re-places the object in the deepest context that holds its box.
    void UpdateContext();
    WorldObjectContext* GetContext() const { return m_Context; }
    WorldObjectContext* GetLockedContext() const { return m_LockedContext; }
    // Pins the object without moving it. The context keeps a list of what is pinned to it, so
    // that its death unpins them without a look at every object of the world.
    void SetLockedContext(WorldObjectContext* context);

    // The object's test against a running collider: the shape its collision record selects
    // for its distance from the nearest player.
    bool TestCollider(Collider& collider);
    // The box outside which the shape TestCollider would test strikes no ray of the collider's
    // kind (its type mask and level bias) in the open query run (Collidable::StrikeBounds);
    // inverted when it strikes none; false when no box is known. The parts such a ray may
    // strike are appended to `parts` when the shape can tell them (`partsKnown`), and the
    // boxes of their triangles to `recordBlocks`.
    bool StrikeBounds(const Collider& collider, float low[3], float high[3], std::vector<StrikePart>& parts,
                      std::vector<float>& recordBlocks, bool& partsKnown);
    CollisionInfo& GetCollisionInfo() { return *m_CollisionInfo; }
    const CollisionInfo& GetCollisionInfo() const { return *m_CollisionInfo; }

    // Raises the transform bit on the object's network replica, when it has one.
    void SetNetDirty();

    // The world matrix: rows 0 to 2 the axes, row 3 the position.
    virtual void GetTransform(Matrix44& out) const { out = m_WorldMatrix; }
    // The factor a camera following the object divides its field of view by; 1 is no zoom.
    virtual float GetZoom() const { return 1.0f; }
    void SetWorldMatrix(const Matrix44& matrix) { m_WorldMatrix = matrix; }

    // Called once per object when play starts; entities begin their play here.
    virtual void StartInPlay() {}

    AABoundingBox& GetWorldBox() { return m_Box; }
    const AABoundingBox& GetWorldBox() const { return m_Box; }

    // Whether the object is one of the AI's entities, which live above the world. The
    // colliders ask this of every object a query meets; a cross-library cast compared type
    // names there.
    bool IsEntity() const { return m_IsEntity; }

protected:
    // The entity class marks its objects while its part of them exists.
    void SetIsEntity(bool entity) { m_IsEntity = entity; }

private:
    friend class WorldObjectContext;
    // Out of the context's all-objects and collision lists; the context must be set.
    void LeaveContextLists();
    // The shape a collider of this kind tests here: the one the collision record selects for
    // the object's distance from the nearest player; none when the type mask leaves it out.
    Collidable* ShapeFor(const Collider& collider) const;

    // Whether the zone remembered by RememberLeaf still has no children and the same box, and
    // that box contains the object's: the deepest zone holding it is then the one it is in.
    bool LeafStillHolds() const;
    // Remembers the zone the object is in when it has no children and contains the box.
    void RememberLeaf();

    Matrix44 m_WorldMatrix;
    WorldObjectContext* m_Context = nullptr;
    WorldObjectContext* m_LockedContext = nullptr;
    // The box of the zone the object is in and the count of zone changes
    // (WorldObjectContext::s_LeafChanges) when it was last found to be a zone without children
    // containing the object; the count is 0 when none is known. A move that keeps the box
    // inside leaves the object where it is without reading the zone, which in a level of
    // thousands of zones has left the caches since the object's last frame. Kept beside the
    // context, which every re-filing reads; joining or leaving a zone forgets it.
    Vec3 m_LeafMin{}, m_LeafMax{};
    uint64_t m_LeafChanges = 0;
    std::unique_ptr<CollisionInfo> m_CollisionInfo;
    ObjectList::iterator m_AllPosition{};
    ObjectList::iterator m_CollisionPosition{};
    bool m_InCollisionList = false;
    bool m_IsEntity = false;
    PQVariableSet* m_QuickSaveGroup = nullptr;
    PQVariableAbstractRef* m_QuickSaveContext = nullptr;
};
