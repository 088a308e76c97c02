// WorldObjectContext: a zone of the world. Contexts form a tree below the session's root
// context ("RootWorldObjectContext"); each context is itself a world object whose own context
// is its parent, the deepest other context that contains its box. A context keeps the lists
// the rest of the game walks: all its objects (child contexts included), the objects that can
// be hit, the AI entities, its children and the portals through which other contexts are
// seen. Collision queries reach objects only through these lists. Every context is also in
// the program's list of all contexts, in the order of construction.
#pragma once

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "core/PQEnumTable.h"
#include "render/scene/RenderScene.h"
#include "world/Collidable.h"
#include "world/ContextChildIndex.h"
#include "world/WorldObject.h"

// The reverberation a zone asks of the sound, by the preset's name ("EnvironmentalFX"). The
// last name ends in one blank, as the data writes it.
enum eEnvironmentalFXPreset : int32_t {
    ENVFX_NONE = 0,
    ENVFX_PLAIN,
    ENVFX_PADDEDCELL,
    ENVFX_ROOM,
    ENVFX_BATHROOM,
    ENVFX_LIVINGROOM,
    ENVFX_STONEROOM,
    ENVFX_AUDITORIUM,
    ENVFX_CONCERTHALL,
    ENVFX_CAVE,
    ENVFX_ARENA,
    ENVFX_HANGAR,
    ENVFX_HALLWAY,
    ENVFX_STONECORRIDOR,
    ENVFX_ALLEY,
    ENVFX_FOREST,
    ENVFX_CITY,
    ENVFX_MOUNTAINS,
    ENVFX_QUARRY,
    ENVFX_GENERIC,
    ENVFX_SEWERPIPE,
    ENVFX_UNDERWATER,
    ENVFX_DRUGGED,
    ENVFX_DIZZY,
    ENVFX_PSYCHOTIC,
    ENVFX_UNUSED,
};
PQ_ENUM_TABLE(eEnvironmentalFXPreset);

class Collider;
class Decl;
class Frustum;
class WorldObjectContext;
class WorldObjectContextGroup;
class WorldObjectDecal;
class WorldObjectLight;
class WorldObjectPortal;

// Contexts in the order they were made: sets of contexts come out the same on every run.
struct ContextOrder {
    bool operator()(const WorldObjectContext* a, const WorldObjectContext* b) const;
};
using ContextSet = std::set<WorldObjectContext*, ContextOrder>;

// The two settings that decide whether shadow dependencies are drawn ("Shadows" on and
// "ShadowDependencies" 1). The application installs the source; without one both are off.
struct ContextShadowSettings {
    int shadows = 0;
    int shadowDependencies = 0;
};

class WorldObjectContext : public WorldObject {
    PQ_DECLARE_CLASS(WorldObjectContext)
public:
    using ContextList = std::list<WorldObjectContext*>;

    const WorldObjectContext* AsContext() const override { return this; }

    // Which lists a walk tests: bits 0 and 1 the collision lists, else bit 3 the AI entity
    // lists, else bit 2 the third lists.
    enum ListKind { kCollisionLists = 3, kAIEntityLists = 8, kThirdLists = 4 };

    using PortalList = std::list<WorldObjectPortal*>;

    // Box (-1, -1, -1) to (1, 1, 1), storage class 0, in the list of all contexts.
    WorldObjectContext();
    // With a parent: the portals it observes or holds are deleted, those leading here lose
    // their destination, its objects move out (normally to the parent) and it leaves the
    // parent. Without one, its portals lose it as observer or destination. It leaves every
    // light's candidate and excluded sets. Then it leaves the list of all contexts; objects
    // still listed (under a context without parent) are left in no context, not deleted.
    ~WorldObjectContext() override;

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    void OnEnterContext() override;
    void OnLeaveContext() override;
    void UpdateBounds() override;
    Vec3 GetPosition() const override;
    // Moves the box so that its centre is the point, then re-files the context.
    void SetPosition(const Vec3& position) override;

    // ---- Tree -----------------------------------------------------------------------------
    // Files the child into this context, as if its box had placed it here.
    void AddChild(WorldObjectContext* child);
    WorldObjectContext* GetParent() const { return GetContext(); }
    const ContextList& GetChildren() const { return m_Children; }
    const ContextList& GetSplitChildren() const { return m_SplitChildren; }
    const ObjectList& GetObjects() const { return m_Objects; }
    const ObjectList& GetCollisionList() const { return m_CollisionList; }
    const ObjectList& GetAIEntities() const { return m_AIEntities; }
    bool IsSplitCell() const { return m_SplitCell; }

    // The deepest context of this subtree whose box contains the box (faces included), the
    // first child in list order winning; with the climb flag also from the parents when this
    // one does not contain it. None when no context does. Each level looks only at children
    // whose box can contain the box, and a descent with the box of the last one, from the
    // same context, starts where that one ended when nothing but new children changed since.
    WorldObjectContext* FindContaining(const AABoundingBox& box, bool climb);
    // The same for an object's box; a context never contains itself.
    WorldObjectContext* FindContaining(const WorldObject* object, bool climb);
    // True for a proper ancestor of the context.
    bool IsAncestorOf(const WorldObjectContext* context) const;
    // The nearest ancestor that is not a split cell, else the root.
    WorldObjectContext* GetUnsplitParent();
    // Re-files every object of the context (on a copy of the list).
    void ReplaceObjects();
    // Appends, depth first, every object of the subtree whose box strictly overlaps the box.
    void CollectObjectsInBox(std::vector<WorldObject*>& out, const AABoundingBox& box) const;
    // Appends every object of the subtree, depth first: each context's own objects (its child
    // contexts among them) before those of its children.
    void CollectSubtreeObjects(std::vector<WorldObject*>& out) const;
    // Deletes every object of the subtree, child subtrees first.
    void DeleteAllObjects();

    ObjectList::iterator AddAIEntity(WorldObject* entity);
    void RemoveAIEntity(ObjectList::iterator position);
    // A list no part of the game fills; walks of kind bit 2 test it.
    ObjectList::iterator AddThirdListObject(WorldObject* object);
    void RemoveThirdListObject(ObjectList::iterator position);

    // Halves the context along its longer horizontal axis into split cells, recursively.
    void Split(int depth, float minimumSize);
    // The contexts whose boxes strictly overlap a 0.05 thick slab outside one face (0 -x,
    // 1 +x, 2 -y, 3 +y, 4 -z, 5 +z): the siblings only, or every context but this and the
    // root.
    void FindFaceNeighbours(std::vector<WorldObjectContext*>& out, int face, bool siblingsOnly);

    // ---- Collision walk -------------------------------------------------------------------
    // Begin, the walk, End; returns the collider's accepted object.
    WorldObject* Query(Collider& collider, WorldObject* ignored, int kind);
    // Starts at the deepest context holding the query box (the root when none does), walks its
    // overlapping subtree, then its ancestors. An unbounded query box tests nothing.
    void Collide(Collider& collider, WorldObject* ignored, int kind);
    int GetWalkDepth() const { return m_WalkDepth; }

    // A run of queries between which no object moves: while it lives, each zone's list a query
    // walks is walked once for the objects meeting the run's box, and each later query whose
    // box lies inside the run's walks only those, in the list's order; an object meeting the
    // query's box meets the run's, so each query meets the same objects in the same order as a
    // walk of the whole list. A death, a change to any zone's lists or an object re-placed
    // among the zones (a hit's damage may move what it hits) drops what was gathered; a query
    // outside the box walks the lists as always. While one run lives another is inert.
    class QueryRun {
    public:
        explicit QueryRun(const AABoundingBox& box);
        ~QueryRun();
        QueryRun(const QueryRun&) = delete;
        QueryRun& operator=(const QueryRun&) = delete;

        // The open run, while nothing has died and no zone list has changed since it began or
        // last gathered; else null. What a shape works out once for every query inside the
        // run's box stands while the run's number stays the same.
        static const QueryRun* Open();
        const AABoundingBox& GetBox() const { return m_Box; }
        // A new number each time a run opens or gathers again after a change; never 0.
        uint64_t GetNumber() const { return m_Number; }
        // While the walk visits `object` for `query`, a ray visiting only for strikes whose
        // object told its parts: the numbers of the parts the ray may meet (StrikePart::bone,
        // rising), each part passed over being one the shape's own test would turn away. Null
        // for any other object or query.
        const uint32_t* AdmittedParts(const WorldObject* object, const CollisionQuery* query, size_t& count) const {
            if (object != m_AdmittedObject || query != m_AdmittedQuery) return nullptr;
            count = m_Admitted.size();
            return m_Admitted.data();
        }

    private:
        friend class WorldObjectContext;
        struct Gathered {
            const ObjectList* list = nullptr;
            size_t first = 0, count = 0;
            size_t slot = 0;  // its place in m_Lists
        };
        // A list's entries as rays that visit only for strikes of one type mask and level bias
        // meet them: every entry's strikes known for that kind, and for each four entries a
        // block of their world boxes then a block of their strike bounds (six rows of four: the
        // lows x, y, z, then the highs), from `first` in m_StrikeIndex, so that a ray passes
        // over four at a time those it can neither overlap nor strike.
        struct StrikeIndex {
            bool built = false;
            uint32_t mask = 0;
            int32_t bias = 0;
            size_t first = 0;
        };
        // A gathered entry: its place in the list, its object and the object's world box as
        // it was gathered (no object moves during a run), side by side, so that a query's
        // pass over the entries reads one array instead of a list node and an object apiece.
        // Beside it, once a ray that visits only for strikes (Collider::m_VisitOnlyStrikes) has
        // met it, the object's strike bounds for rays of that ray's type mask and level bias
        // (open when none is known): of the crowd whose boxes a short ray enters, most have no
        // part near it.
        struct Entry {
            ObjectList::iterator at;
            WorldObject* object = nullptr;
            float low[3] = {}, high[3] = {};
            bool strikeKnown = false;
            uint32_t strikeMask = 0;
            int32_t strikeBias = 0;
            float strikeLow[3] = {}, strikeHigh[3] = {};
            // The parts such a ray may strike (m_StrikeParts), when the shape tells them.
            bool partsKnown = false;
            uint32_t partsFirst = 0, partsCount = 0;
            // The parts' posed bounds in m_StrikeBlocks, four parts to a block of six rows (the
            // low x of each, ..., the high z), so that a ray meets four at a time.
            uint32_t blocksFirst = 0;
        };
        // The entries of the list whose objects meet the run's box (positions in m_Entries),
        // gathered at the first asking since the run began or the world last changed.
        Gathered Gather(ObjectList& list);
        bool Stale() const;
        // Brings the entry's strike bounds and parts to the collider's type mask and level bias.
        void KnowStrikes(Entry& entry, const Collider& collider);
        // The gathered list's strike index for the collider's kind, built at its first asking
        // (the strikes of every entry asked then); null when the index is another kind's.
        const float* IndexStrikes(const Gathered& gathered, const Collider& collider);
        void AskStrikes(Entry& entry, const Collider& collider);

        AABoundingBox m_Box;
        uint64_t m_Deaths = 0;
        uint64_t m_Changes = 0;
        uint64_t m_Number = 0;
        static inline uint64_t s_Numbers = 0;
        std::vector<Gathered> m_Lists;
        std::vector<StrikeIndex> m_Indexes;  // beside m_Lists
        std::vector<float> m_StrikeIndex;
        std::vector<Entry> m_Entries;
        std::vector<StrikePart> m_StrikeParts;
        std::vector<float> m_StrikeBlocks;
        std::vector<float> m_RecordBlocks;  // the parts' triangles' boxes (StrikePart::recordsFirst)
        const WorldObject* m_AdmittedObject = nullptr;
        const CollisionQuery* m_AdmittedQuery = nullptr;
        std::vector<uint32_t> m_Admitted;
    };

    // ---- Groups ---------------------------------------------------------------------------
    void SetGroup(WorldObjectContextGroup* group);
    WorldObjectContextGroup* GetGroup() const { return m_Group; }

    // ---- Visibility -----------------------------------------------------------------------
    // The contexts seen from the camera, start being the smallest context that holds the
    // camera: each listed once, in the order their visits finished, the root in front once a
    // context that inherits lights is listed. view is the camera's view matrix, worldFrustum
    // the world-space view frustum (UpdateViewFrustum), viewFrustum the view-space frustum of
    // the projection. Every listed context is marked visible until ResetVisibility.
    static void CollectVisibleContexts(WorldObjectContext* start,
                                       std::vector<WorldObjectContext*>& out,
                                       const Matrix44& view, bool walk,
                                       const Frustum& worldFrustum, const Frustum& viewFrustum);
    void ResetVisibility() { m_Drawn = false; }
    bool IsDrawn() const { return m_Drawn; }
    bool IsVisible() const { return m_Drawn; }
    // Makes a portal observed by this context into the destination whose corners span the
    // box across its middle depth (the default corners' orientation); null for none.
    WorldObjectPortal* AddPortal(WorldObjectContext* destination, const AABoundingBox& box);
    const PortalList& GetPortals() const { return m_Portals; }
    void SnapPortalsToFaces();
    void TranslatePortals(const Vec3& offset);
    RenderScene& GetRenderScene() { return m_Scene; }

    // ---- Lights and shadows ---------------------------------------------------------------
    void AddLight(WorldObjectLight* light);
    // Registers the light with every context of the candidates it reaches from here through
    // parents and children of the same light inheritance, split cells and passable portals
    // that the light stands before; each registered context leaves the candidates.
    // Directional lights are never propagated.
    void PropagateLight(WorldObjectLight* light, ContextSet& candidates, bool force);
    // Queues the scene; a fully drawn context that inherits lights also queues its shadow
    // dependencies for shadows only, when the settings ask for them.
    void MarkSceneVisible(bool shadowOnly);
    void MarkSubtreeVisible();
    // Some shadow-casting light of the zone's own passes reaches it: one that is not the sun,
    // or the sun where the zone inherits lights or is a transition; or the zone is closed to
    // the outside light but a context modifier fades it towards a value below 1. The terrain of
    // a zone casts shadows only when this holds and "TerrainShadow" is set.
    bool HasShadowCastingLight() const;
    static void SetShadowSettingsSource(ContextShadowSettings (*source)());
    static ContextShadowSettings GetShadowSettings();

    // ---- Properties and flags -------------------------------------------------------------
    bool GetInheritLights() const { return m_InheritLights; }
    // Also sets the light blend: 0 when inheriting, 1 when not.
    void SetInheritLights(bool inherit);
    // Inherits lights unless the blend lies within 0.00001 of 1.
    void SetLightBlend(float blend);
    float GetLightBlend() const { return m_Scene.GetMainLightExclusion(); }
    bool IsTransition() const { return m_Transition; }
    void SetTransition(bool transition);
    bool IsExcluded() const { return m_Excluded; }
    void SetExcluded(bool excluded) { m_Excluded = excluded; }
    uint32_t GetFlags() const { return m_Flags; }
    void SetFlags(uint32_t flags) { m_Flags = flags; }
    float GetRadius() const { return m_Radius; }
    bool GetAllowSplitting() const { return m_AllowSplitting; }
    void SetAllowSplitting(bool allow) { m_AllowSplitting = allow; }
    int32_t GetMaxTreeDepth() const { return m_MaxTreeDepth; }
    void SetMaxTreeDepth(int32_t depth) { m_MaxTreeDepth = depth; }
    bool GetTerrainShadow() const { return m_TerrainShadow; }
    bool GetUseStaticVolume() const { return m_UseStaticVolume; }
    float GetExtrusionDepth() const { return m_ExtrusionDepth; }

    // ---- Shadows and decals ---------------------------------------------------------------
    void ClearShadowDependencies();
    void AddShadowDependency(WorldObjectContext* context);
    const std::vector<WorldObjectContext*>& GetShadowDependencies() const {
        return m_ShadowDependencies;
    }
    void SetDecalLimits(float density, float removalSizeFactor, float removalOverlapFactor);
    float GetDecalDensity() const { return m_DecalDensity; }
    float GetDecalRemovalSizeFactor() const { return m_DecalRemovalSizeFactor; }
    float GetDecalRemovalOverlapFactor() const { return m_DecalRemovalOverlapFactor; }
    eEnvironmentalFXPreset GetEnvironmentalFX() const { return m_EnvironmentalFX; }

    // The decals filed here, in order of entry, and the share of the zone's horizontal
    // footprint their boxes' footprints add up to.
    using DecalList = std::list<WorldObjectDecal*>;
    // Appends the decal and adds its footprint share; the position to remove it by.
    DecalList::iterator AddDecal(WorldObjectDecal* decal);
    // Takes the decal at the position out and its share off the coverage.
    void RemoveDecal(DecalList::iterator position);
    const DecalList& GetDecals() const { return m_Decals; }
    int32_t GetDecalCount() const { return static_cast<int32_t>(m_Decals.size()); }
    float GetDecalCoverage() const { return m_DecalCoverage; }
    // More than this many decals is over budget whatever they cover.
    static constexpr int32_t kMaxDecals = 100;
    // While the zone holds more than kMaxDecals decals or they cover more than maxCoverage,
    // deletes the temporary decal of the highest score: an old one (past its lifetime, which
    // the effect quality sets) by its age over its volume, else by sizeWeight / sqrt(volume)
    // + 1, the smallest first for a positive weight. Permanent decals are never chosen; the
    // pass stops when none is left to choose. The overlap factor is not scored.
    void EnforceDecalBudget(float maxCoverage, float sizeWeight, float overlapFactor);
    // The same with the limits the session last gave the zone (SetDecalLimits).
    void EnforceDecalBudget() {
        EnforceDecalBudget(m_DecalDensity, m_DecalRemovalSizeFactor, m_DecalRemovalOverlapFactor);
    }
    // The lifetime of a temporary decal for the effect quality and the renderer's adaptive
    // load (0 to 1): 15 s, 30 s, none (-1) or (1 - load) x 30 + 5 s; x 0.75 out of sight.
    static double DecalLifetime(int effectQuality, float adaptiveLoad, bool visible);

    // Rises with every context made: the order of ContextSet.
    uint64_t GetSerial() const { return m_Serial; }
    // Every context that exists, in the order of construction.
    static const ContextList& GetAllContexts();
    // The session's root context, which objects in no context are placed from. The session
    // sets it when it makes the root; a root that is destroyed is forgotten.
    static void SetRoot(WorldObjectContext* root);
    static WorldObjectContext* GetRoot();

private:
    friend class WorldObject;
    friend class WorldObjectContextGroup;
    friend class WorldObjectPortal;
    // Reads a zone's declaration without the set, when the load frees its sets.
    friend void ReadZoneDeclaration(Abstract& object, const Decl& declaration);

    // After its properties are read: the context finds its place and takes in what its box
    // holds.
    void Refile();

    // From a context that contains the box down to the deepest one (see FindContaining).
    static WorldObjectContext* Descend(WorldObjectContext* context, const AABoundingBox& box,
                                       const WorldObjectContext* skip);
    void CollideSubtree(Collider& collider, WorldObject* ignored, int kind);
    void CollideObjects(Collider& collider, WorldObject* ignored, int kind);
    void CollideList(ObjectList& list, ObjectList::iterator from, Collider& collider,
                     WorldObject* ignored);
    void RecomputeRadius();
    void VisitContext(std::vector<WorldObjectContext*>& out, bool walk, bool propagate,
                      WorldObjectContext* origin);

    RenderScene m_Scene;
    bool m_SplitCell = false;
    ObjectList m_Objects;
    ContextList m_Children;
    ContextList m_SplitChildren;
    ContextList::iterator m_ChildPosition{};
    ContextList::iterator m_SplitChildPosition{};
    bool m_InChildren = false;
    bool m_InSplitChildren = false;
    // The children by their boxes, and this context's entry in its parent's index: its box as
    // the index knows it and its place in the parent's child list.
    ContextChildIndex m_ChildIndex;
    ContextChildIndex::Slot m_IndexSlot;
    uint64_t m_ChildOrder = 0;
    uint64_t m_NextChildOrder = 0;
    // The last descent that passed here (see Descend): with which box, where it ended and at
    // which count of tree changes.
    struct DescentMark {
        Vec3 min{}, max{};
        WorldObjectContext* to = nullptr;
        uint64_t changes = 0;
    };
    DescentMark m_DescentMark;
    PortalList m_Portals;
    uint64_t m_Serial = 0;
    bool m_Visiting = false;
    ObjectList m_CollisionList;
    int m_WalkDepth = 0;
    // Moved by every entry made or erased in any zone's walked lists and by every object
    // re-placed among the zones (WorldObject::UpdateContext, which is how an object that moves
    // or changes its box tells the world): a query run's gathered lists and boxes stand while it
    // stands.
    static inline uint64_t s_Changes = 0;
    // Moved whenever a zone's box is told (UpdateBounds), a zone gains a child or dies: what an
    // object remembers of the childless zone it is in (WorldObject::RememberLeaf) stands while
    // it stands. Never 0, which an object's memory holds when it knows nothing.
    static inline uint64_t s_LeafChanges = 1;
    static inline QueryRun* s_Run = nullptr;
    ObjectList m_AIEntities;
    ObjectList m_ThirdList;
    bool m_InheritLights = true;
    bool m_Transition = false;
    bool m_Excluded = false;
    bool m_Drawn = false;
    uint32_t m_Flags = 0;
    float m_Radius = 0.0f;
    WorldObjectContextGroup* m_Group = nullptr;
    bool m_AllowSplitting = true;
    int32_t m_MaxTreeDepth = 6;
    eEnvironmentalFXPreset m_EnvironmentalFX = ENVFX_NONE;
    float m_EAXVolume = 0.0f;
    bool m_UseStaticVolume = false;
    float m_ExtrusionDepth = -5.0f;
    bool m_TerrainShadow = true;
    std::vector<WorldObjectContext*> m_ShadowDependencies;
    // The contexts whose dependencies name this one, once per entry: a context that dies takes
    // itself out of their lists without visiting every context of the level.
    std::vector<WorldObjectContext*> m_ShadowDependents;
    std::vector<WorldObject*> m_PinnedObjects;  // the objects whose locked context this is
    float m_DecalDensity = 1.0f;
    float m_DecalRemovalSizeFactor = 0.0f;
    float m_DecalRemovalOverlapFactor = 0.0f;
    ContextList::iterator m_GlobalPosition;
    DecalList m_Decals;
    float m_DecalCoverage = 0.0f;
};

inline bool ContextOrder::operator()(const WorldObjectContext* a,
                                     const WorldObjectContext* b) const {
    return a->GetSerial() < b->GetSerial();
}
