// WorldObjectContext: a zone of the world. Contexts form a tree below the session's root
// context ("RootWorldObjectContext"); each holds the world objects standing in it, its child
// contexts and the portals through which other contexts are seen. Every context is also in the
// program's list of all contexts, which the session's passes walk.
#pragma once

#include <list>
#include <vector>

#include "world/WorldObject.h"

class Frustum;

class WorldObjectContext : public WorldObject {
    PQ_DECLARE_CLASS(WorldObjectContext)
public:
    using ObjectList = std::list<WorldObject*>;
    using ContextList = std::list<WorldObjectContext*>;

    // An opening through which the far context is seen; the box is where the opening is.
    struct Portal {
        WorldObjectContext* farContext = nullptr;
        AABoundingBox box;
    };

    WorldObjectContext();
    // Leaves its parent and the list of all contexts; its children lose their parent and its
    // objects their context. Portals of other contexts that lead here are dropped.
    ~WorldObjectContext() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // ---- Tree -----------------------------------------------------------------------------
    // Makes the child one of this context's children (leaving any other parent first).
    void AddChild(WorldObjectContext* child);
    WorldObjectContext* GetParent() const { return m_Parent; }
    const ContextList& GetChildren() const { return m_Children; }
    const ObjectList& GetObjects() const { return m_Objects; }
    void AddPortal(WorldObjectContext* farContext, const AABoundingBox& box);
    const std::vector<Portal>& GetPortals() const { return m_Portals; }

    // The deepest context at or below this one whose box contains the box, searching the
    // children in list order; when this one does not contain it, the parent is searched with
    // the climb flag set, else none.
    WorldObjectContext* FindContaining(const AABoundingBox& box, bool climb);
    // Appends every world object of this context and its descendants whose box overlaps the
    // box (touching is no overlap).
    void CollectObjectsInBox(std::vector<WorldObject*>& out, const AABoundingBox& box) const;

    // ---- Visibility -----------------------------------------------------------------------
    // Appends this context and those seen from it through portals inside the frustum, each
    // marked drawn and taken once; with the climb flag the walk then goes on from the parent,
    // up to the root, and stops early when this context does not inherit lights while its
    // parent does.
    void CollectVisible(std::vector<WorldObjectContext*>& out, const Frustum& frustum, bool climb);
    // Ready for the next view: the drawn mark goes.
    void ResetVisibility() { m_Drawn = false; }
    bool IsDrawn() const { return m_Drawn; }

    // ---- Properties and flags -------------------------------------------------------------
    bool GetInheritLights() const { return m_InheritLights; }
    void SetInheritLights(bool inherit) { m_InheritLights = inherit; }
    bool IsTransition() const { return m_Transition; }
    void SetTransition(bool transition) { m_Transition = transition; }
    bool IsExcluded() const { return m_Excluded; }
    void SetExcluded(bool excluded) { m_Excluded = excluded; }

    // ---- Shadows and decals ---------------------------------------------------------------
    void ClearShadowDependencies() { m_ShadowDependencies.clear(); }
    void AddShadowDependency(WorldObjectContext* context) {
        m_ShadowDependencies.push_back(context);
    }
    const std::vector<WorldObjectContext*>& GetShadowDependencies() const {
        return m_ShadowDependencies;
    }
    void SetDecalLimits(float density, float removalSizeFactor, float removalOverlapFactor);
    float GetDecalDensity() const { return m_DecalDensity; }
    float GetDecalRemovalSizeFactor() const { return m_DecalRemovalSizeFactor; }
    float GetDecalRemovalOverlapFactor() const { return m_DecalRemovalOverlapFactor; }

    // Every context that exists, in the order of construction.
    static const ContextList& GetAllContexts();

private:
    friend class WorldObject;

    ObjectList m_Objects;
    ContextList m_Children;
    WorldObjectContext* m_Parent = nullptr;
    ContextList::iterator m_ChildPosition{};  // in the parent's children, while it has one
    std::vector<Portal> m_Portals;
    bool m_InheritLights = false;
    bool m_Transition = false;
    bool m_Excluded = false;
    bool m_Drawn = false;
    std::vector<WorldObjectContext*> m_ShadowDependencies;
    float m_DecalDensity = 1.0f;
    float m_DecalRemovalSizeFactor = 0.0f;
    float m_DecalRemovalOverlapFactor = 0.0f;
    ContextList::iterator m_GlobalPosition;
};
