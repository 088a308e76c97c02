// RenderScene: the renderer's view of one zone of the world, the objects of which can be seen
// together. Each zone owns one. A scene keeps, for every pass of the frame, the set of draw items
// that take part in it, the lights that reach it sorted into the lists the light passes need, the
// model instances placed in it whose models have detail levels, its particle manager and decal
// renderer, its world box and the zone's lighting settings.
//
// Each frame the zone queues its scene when it is seen (QueueForFrame); the frame driver sorts the
// queued scenes, stamps and hands them to the active pipeline, and clears their flags after the
// frame. The pipelines decide the order of a frame; the scene only keeps what they walk.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "render/scene/RenBounds.h"
#include "render/scene/RenModelComponentRef.h"

class DecalRenderer;
class ParticleManager;
class RenLight;
class RenSceneInstance;
class TerrainDepthMap;

// The detail instances of a scene, newest first. Their nodes live in one array, linked by index,
// so the frame's detail walk reads one run of memory and the instances' addresses are known
// ahead of the walk, where a node allocated apart for each instance made every step wait for the
// node before it. A position stays valid until its own instance leaves.
class RenDetailList {
    static constexpr uint32_t kNone = UINT32_MAX;
    struct Node {
        RenSceneInstance* instance;
        uint32_t previous;
        uint32_t next;
    };

public:
    struct Position {
        uint32_t node = kNone;
        bool operator==(const Position&) const = default;
    };

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = RenSceneInstance*;
        using difference_type = std::ptrdiff_t;
        using pointer = RenSceneInstance* const*;
        using reference = RenSceneInstance* const&;
        Iterator() = default;
        reference operator*() const { return m_Nodes[m_Node].instance; }
        Iterator& operator++() {
            m_Node = m_Nodes[m_Node].next;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_Node == other.m_Node; }

    private:
        friend class RenDetailList;
        Iterator(const Node* nodes, uint32_t node) : m_Nodes(nodes), m_Node(node) {}
        const Node* m_Nodes = nullptr;
        uint32_t m_Node = kNone;
    };

    Iterator begin() const { return {m_Nodes.data(), m_Head}; }
    Iterator end() const { return {m_Nodes.data(), kNone}; }
    bool empty() const { return m_Head == kNone; }
    size_t size() const { return m_Size; }
    RenSceneInstance* front() const { return m_Nodes[m_Head].instance; }
    Position FrontPosition() const { return {m_Head}; }
    Position PushFront(RenSceneInstance* instance);
    // No position (kNone) is ignored.
    void Erase(Position position);

private:
    std::vector<Node> m_Nodes;
    uint32_t m_Head = kNone;
    uint32_t m_FreeNodes = kNone;  // linked by next
    size_t m_Size = 0;
};

class RenderScene {
public:
    // Pass ids: 0 debug geometry, 1 base, 2 stencil shadow volumes, 3 shadow-atlas casters, 4 to 6
    // light passes, 7 drawn by no pass, 8 and 9 layers, 10 glow, 11 distortion, 12 the light pass
    // of first-person models shared by every scene (GlobalPassSet); 13 no pass.
    static constexpr int kPassCount = 13;
    static constexpr uint32_t kShadowVolumePass = 2;
    static constexpr int kPrelitLightPass = 4;
    static constexpr int kGlobalPass = 12;
    static constexpr int kNoPass = 13;

    using InstancePosition = RenDetailList::Position;

    RenderScene();
    // Unlinks every light and sends every detail instance to no scene; leaves the frame's queue;
    // stops being the current or the global scene.
    ~RenderScene();
    RenderScene(const RenderScene&) = delete;
    RenderScene& operator=(const RenderScene&) = delete;

    // ---- Frame
    // Queues the scene for the frame. The first request sets the shadow-only flag to the one
    // given; later ones in the same frame keep it only while they ask for shadows too, so one
    // request to draw the scene fully is enough.
    void QueueForFrame(bool shadowOnly);
    bool IsQueued() const { return m_Queued != 0; }
    // Set by the frame driver when it queues the scene.
    void SetQueued(bool queued) { m_Queued = queued; }
    bool IsShadowOnly() const { return m_ShadowOnly != 0; }
    // The frame driver's end of frame: both flags clear.
    void ClearFrameFlags() {
        m_Queued = 0;
        m_ShadowOnly = 0;
    }
    float GetSortKey() const { return m_SortKey; }
    void SetSortKey(float key) { m_SortKey = key; }
    // The frame in which the scene was last handed to the pipeline.
    uint32_t GetFrameNumber() const { return m_FrameNumber; }
    void SetFrameNumber(uint32_t frame) { m_FrameNumber = frame; }

    static RenderScene* GetGlobal();
    static void SetGlobal(RenderScene* scene);

    // ---- Items
    // Into the pass's set (pass 12: GlobalPassSet); an item there already stays once. A pass
    // outside 0 to 12 files nothing.
    void AddItem(RenModelComponentRef* item, int pass);
    // Out of the pass's set when it is there.
    void RemoveItem(RenModelComponentRef* item, int pass);
    // The set of a pass 0 to 11 (12: GlobalPassSet).
    const RenPassSet& GetPassSet(int pass) const;

    // ---- Detail instances
    // At the front of the list; the instance keeps the position to leave by.
    InstancePosition AddDetailInstance(RenSceneInstance* instance);
    // NoInstancePosition is ignored.
    void RemoveDetailInstance(InstancePosition position);
    const RenDetailList& GetDetailInstances() const { return m_DetailInstances; }
    static InstancePosition NoInstancePosition() { return {}; }

    // ---- Lights
    // Files the light by its modes (P primary, S secondary): among the pixel lights when P or S
    // is 4, the vertex lights when P is 3, the secondary lights of mode 3 or 2 when S is; a light
    // with modes 4 and 4 is listed once. False when it joined no list.
    bool AddLight(RenLight* light);
    // With the light's current modes: every occurrence from the pixel lights (P or S 4) and the
    // vertex lights (P 3), the first from the secondary list of S (3 or 2).
    void RemoveLight(RenLight* light);
    // Every occurrence of the light from every list, the suspended lights included: what a light
    // leaving the scene must leave behind, whatever modes filed it.
    void PurgeLight(RenLight* light);
    // Every light leaves the scene (RenLight::RemoveFromScene).
    void RemoveAllLights();
    // From the vertex lights to the suspended lights; false when it is not a vertex light.
    bool SuspendLight(RenLight* light);
    // The suspended lights back at the end of the vertex lights, in order.
    void RestoreSuspendedLights();
    const std::vector<RenLight*>& GetPixelLights() const { return m_PixelLights; }
    const std::vector<RenLight*>& GetVertexLights() const { return m_VertexLights; }
    const std::vector<RenLight*>& GetSuspendedLights() const { return m_SuspendedLights; }
    int32_t GetSuspendedCount() const { return m_SuspendedCount; }
    const std::vector<RenLight*>& GetSecondaryLights3() const { return m_SecondaryLights3; }
    const std::vector<RenLight*>& GetSecondaryLights2() const { return m_SecondaryLights2; }

    // ---- Passes (RenderScenePasses.cpp). The pipelines call them with CurrentScene set to this
    // scene and, for the light and shadow passes, CurrentLight to the light drawn. Each walks its
    // pass set in order and has each item's shader draw it; the stencil and debug passes set the
    // device states they need, all others are the pipeline's.
    // Set 1, the opaque items, or the translucent ones sorted far to near per instance.
    void RenderBase(bool translucent);
    // Set 11 sorted far to near per instance; DistortionPass stays 1 until RenderAfterLights.
    void RenderDistortion();
    // Set 2 for CurrentLight: stencil counts of the shadow volumes, two-sided when the device can.
    void RenderShadowVolumes();
    // Set 3 for CurrentLight: the terrain's shadow-atlas casters.
    void RenderShadowAtlasCasters();
    // Sets 4, 5 and 6 by CurrentLight's modes, ending the current shader after each.
    void RenderLightPasses();
    void RenderLayers();
    void RenderGlow();
    void RenderAfterLights();
    // Set 0 as the current view's debug mode asks.
    void RenderDebug();
    void RenderParticles();
    void SubmitDecals();
    // Stores the colour in DebugColour and in pixel constant 0.
    static void SetDebugColour(float red, float green, float blue, float alpha);
    // How the translucent pairs are ordered, larger first: d^2 + L / 2, with d the distance of the
    // box's centre along the view direction from the eye and L the length of its diagonal.
    static float TranslucentPairKey(const RenBounds& box, const Vec3& viewDirection, const Vec3& eye);

    // ---- What the scene owns and keeps for its zone
    ParticleManager& GetParticleManager() { return *m_ParticleManager; }
    DecalRenderer& GetDecalRenderer() { return *m_DecalRenderer; }
    const RenBounds& GetBounds() const { return m_Bounds; }
    void SetBounds(const Vec3& minimum, const Vec3& maximum) { m_Bounds = {minimum, maximum}; }
    // While 0 the pipelines skip the world's main light for this scene.
    bool GetInheritsMainLight() const { return m_InheritsMainLight != 0; }
    // Stores the exclusion 0 for true, 1 for false.
    void SetInheritsMainLight(bool inherits);
    // How far the shaders blend the main light's colours towards the atmosphere's indoor ones
    // (0 the main light's own, 1 the indoor ones).
    float GetMainLightExclusion() const { return m_MainLightExclusion; }
    // Stores the value; the scene inherits the main light unless the value is within 0.00001
    // of 1.
    void SetMainLightExclusion(float exclusion);
    bool IsTransition() const { return m_Transition != 0; }
    void SetTransition(bool transition) { m_Transition = transition; }
    // The terrain's depth map from the sun, which the model instances ask how deep they stand in
    // the terrain's shadow; not owned, null when the zone has none.
    TerrainDepthMap* GetTerrainDepthMap() const { return m_TerrainDepthMap; }
    void SetTerrainDepthMap(TerrainDepthMap* map) { m_TerrainDepthMap = map; }

private:
    // Draws the set's items one instance at a time, far to near.
    void RenderSortedPairs(const RenPassSet& set, bool translucentOnly);

    std::array<RenPassSet, kPassCount> m_PassSets;
    std::vector<RenLight*> m_PixelLights;
    std::vector<RenLight*> m_VertexLights;
    std::vector<RenLight*> m_SuspendedLights;
    int32_t m_SuspendedCount = 0;
    std::vector<RenLight*> m_SecondaryLights3;
    std::vector<RenLight*> m_SecondaryLights2;
    std::unique_ptr<ParticleManager> m_ParticleManager;
    std::unique_ptr<DecalRenderer> m_DecalRenderer;
    uint8_t m_Queued = 0;
    uint8_t m_ShadowOnly = 0;
    float m_SortKey = 0.0f;
    uint32_t m_FrameNumber = 0;
    RenDetailList m_DetailInstances;
    RenBounds m_Bounds;
    uint8_t m_InheritsMainLight = 1;
    float m_MainLightExclusion = 0.0f;
    uint8_t m_Transition = 0;
    TerrainDepthMap* m_TerrainDepthMap = nullptr;
};

// The pass-12 items of every scene.
extern RenPassSet GlobalPassSet;
// The scene being drawn; the pipelines set it before a scene's pass. Never a destroyed scene.
extern RenderScene* CurrentScene;
// The pass being drawn (13: none); the shaders read it to choose what they draw.
extern int32_t CurrentPassId;
// 1 while RenderDistortion draws, 0 from RenderAfterLights on; the distortion shaders read it.
extern uint32_t DistortionPass;
// The colour last given to RenderScene::SetDebugColour.
extern Vec4 DebugColour;
