// RenModel: the drawable form of one model resource. Its geometry lives in pooled buffers (up to
// three meshes: main, stencil shadow volume, shadow-atlas casters), its drawable parts are items
// (a shader and a component each), and it keeps the default transforms of its parts, its bone
// bindings and bounds. Instances place it in render scenes: the model files its items in a
// scene's pass sets when its first instance there becomes visible and takes them out when the
// last one goes. The kinds (RenModelKinds.h) fill it.
//
// Records kept in compiled model files: a component is 32 bytes (vertex count, stored primitive
// kind, primitive count, base vertex index, minimum index, start index, matrix count, first
// matrix, u32 each); a bone info is its matrix index, a second value and a zero-terminated name.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/PQEnumTable.h"
#include "core/Serializable.h"
#include "platform/math/MathTypes.h"
#include "render/scene/RenBounds.h"
#include "render/scene/RenModelComponentRef.h"
#include "render/scene/RenModelType.h"

class RenIndexBufferPool;
class RenMesh;
class RenModel;
class RenModelDetailSet;
class RenModelInstance;
class RenShader;
class RenSkeleton;
class RenVertexBufferPool;
class RenderScene;
namespace gfx {
struct VertexElement;
}

// Primitive types as the device numbers them.
enum RenPrimitiveType : uint32_t {
    RENPT_POINTLIST = 1,
    RENPT_LINELIST = 2,
    RENPT_LINESTRIP = 3,
    RENPT_TRIANGLELIST = 4,
    RENPT_TRIANGLESTRIP = 5,
    RENPT_TRIANGLEFAN = 6,
    RENPT_FORCE_DWORD = 0x7FFFFFFF,
};

class RenComponent : public Serializable {};

// One draw call's worth of a model: its range of the mesh and the matrices it hangs from.
class RenModelComponent : public RenComponent {
public:
    static constexpr uint32_t kRecordSize = 32;

    RenModelComponent() = default;
    RenModelComponent(RenModel* owner, uint32_t firstMatrix, uint32_t matrixCount, uint32_t primitiveType,
                      uint32_t baseVertexIndex, uint32_t minIndex, uint32_t numVertices, uint32_t startIndex,
                      uint32_t primitiveCount, RenMesh* mesh);
    RenModelComponent(const RenModelComponent&) = default;
    RenModelComponent& operator=(const RenModelComponent&) = default;

    // The 32-byte record. A record cut short or of an unknown stored kind (2 among them) is
    // refused: the component and the reader stay as they were. Mesh and owner are not stored.
    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    // Stored kind to primitive type and back; false for a kind outside the table.
    static bool KindToType(uint32_t kind, uint32_t& type);
    static uint32_t TypeToKind(uint32_t type);

    // Whether the draw range lies inside the mesh: the vertices [base + minimum, base + minimum +
    // count) and the indices [start, start + 3 x primitives), every index with the base inside the
    // vertices. Base and start count from the start of the bound device buffer, so a mesh in a
    // shared pool is measured from its own first vertex and index. Drawing, bounds, sorting and
    // merging read only parts that fit.
    bool FitsMesh() const;

    uint32_t primitiveType = RENPT_TRIANGLELIST;
    uint32_t baseVertexIndex = 0;
    uint32_t minIndex = 0;
    uint32_t numVertices = 0;
    uint32_t startIndex = 0;
    uint32_t primitiveCount = 0;
    RenMesh* mesh = nullptr;
    uint32_t firstMatrix = 0;
    RenModel* owner = nullptr;
    uint32_t matrixCount = 0;

private:
    // The last index scan: which indices of which contents, against which vertices, and its
    // answer. Static meshes are asked every draw; their indices are read again only when they
    // or the part's numbers change.
    struct IndexScan {
        uint64_t contentVersion = 0;  // 0: none yet
        uint64_t first = 0, end = 0;  // in the device buffer
        uint64_t base = 0, vertexCount = 0;
        bool fits = false;
    };
    mutable IndexScan m_LastScan;
};

// The instance matrix that carries a named bone.
class RenModelBoneInfo : public Serializable {
public:
    RenModelBoneInfo() = default;
    RenModelBoneInfo(uint32_t matrixIndex, uint32_t second, std::string name)
        : matrixIndex(matrixIndex), second(second), name(std::move(name)) {}
    // Refused (nothing changes) when the two values or the name's terminating zero are missing.
    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    uint32_t matrixIndex = 0;
    uint32_t second = 0;
    std::string name;
};

// The levels of detail of one model resource, most detailed first; owns the models only when
// told to delete them.
class RenModelDetailSet {
public:
    void Add(RenModel* model);
    // The model at the index, the last one past the end, null when empty.
    RenModel* Get(uint32_t index) const;
    size_t GetCount() const { return m_Models.size(); }
    // Every model forgets the set; none is deleted.
    void Clear();
    // Deletes every model, last first.
    void DeleteAll();

private:
    std::vector<RenModel*> m_Models;
};

class RenModel {
public:
    // "Shadow Generation".
    enum eModelShadowGen : int32_t {
        ALL_MATERIALS_SHADOW = 0,
        NO_MATERIALS_SHADOW = 1,
        PER_MATERIAL_SHADOW = 2,
    };
    using ItemList = std::list<RenModelComponentRef*>;
    using VisibleMap = std::multimap<RenderScene*, RenModelInstance*>;
    using VisiblePosition = VisibleMap::iterator;
    using InstancePosition = std::list<RenModelInstance*>::iterator;
    using ModelPosition = std::list<RenModel*>::iterator;

    RenModel();
    // Detaches every instance, deletes its items, meshes, skeleton, owned shaders and source data
    // and leaves the list of all models.
    virtual ~RenModel();
    RenModel(const RenModel&) = delete;
    RenModel& operator=(const RenModel&) = delete;

    // ---- Filled by the kinds (RenModelKinds.h)
    // Takes the source meshes and items (owned) and copies the rest; see the kinds. False when the
    // data is refused (a source stride unlike its pool's): the model then holds no drawn geometry.
    virtual bool Initialise(RenMesh* mainMesh, RenMesh* shadowMesh, ItemList* items,
                            const std::vector<Matrix44>& partTransforms, const std::vector<RenModelBoneInfo>& bones,
                            const std::vector<RenBounds>* bounds, bool compile, bool keep, bool buildShadow) = 0;
    virtual void BuildShadowVolume(const gfx::VertexElement* sourceLayout) = 0;
    // Index bytes + vertex bytes of each of the three meshes that has both buffers.
    virtual uint32_t GetMemoryUsage() const;
    virtual void SetShadowAtlasCasters(RenMesh* casterMesh, std::vector<RenModelComponentRef*>& casters, bool keep);
    virtual void ComputeComponentBounds(uint32_t stride) = 0;
    // The pools that the drawn copy of mesh `which` (0 main, 1 shadow volume, 2 casters) is made
    // in when the model keeps no source data and compiles nothing. A record read straight into
    // them is handed over by Initialise instead of copied. False (the default) for a kind whose
    // build reads its source mesh's data before the copy.
    virtual bool GetDrawnPools(int which, RenVertexBufferPool*& vertices, RenIndexBufferPool*& indices) const;

    // ---- Bones, variants, instances
    // The matrix index of the first bone of that exact name; 0 when there is none.
    uint32_t FindBone(const std::string& name) const;
    // Every instance moves to the other model.
    void MoveInstancesTo(RenModel* other);
    void SetVariant(eRenModelType type);
    eRenModelType GetVariant() const { return m_ModelType; }
    void SetShadowGeneration(eModelShadowGen value);
    eModelShadowGen GetShadowGeneration() const { return m_ShadowGeneration; }

    InstancePosition AddInstance(RenModelInstance* instance);
    void RemoveInstance(InstancePosition& position);
    InstancePosition NoInstance() { return m_Instances.end(); }
    VisiblePosition AddVisibleInstance(RenModelInstance* instance);
    void RemoveVisibleInstance(RenModelInstance* instance);
    VisiblePosition NoVisible() { return m_VisibleInstances.end(); }

    // ---- Scenes
    // The pass an item of this model goes to: its shader's pass (light passes 4 to 6 by the model
    // type, layers 8 and 9 by whether it is terrain); RenderScene::kNoPass when it goes nowhere.
    int GetItemPass(const RenModelComponentRef& item) const;
    static int ItemPass(uint32_t shaderPass, eRenModelType type);
    void AddItemsToScene(RenderScene* scene);
    void RemoveItemsFromScene(RenderScene* scene);
    void AddToAllScenes();
    void RemoveFromAllScenes();
    // Makes the drawn items of the source items on the drawn meshes (shadow-volume parts on the
    // shadow mesh); parts the device cannot draw, or whose range leaves its mesh, are dropped.
    void BuildItems(const ItemList& source);

    // ---- Animation
    void AddAnimatedInstance();
    void ReleaseAnimatedInstance();
    uint32_t GetAnimatedInstanceCount() const { return m_AnimatedCount; }
    // Once per frame, from the game's update: every animated model's instances.
    static void UpdateAnimations();
    static void UpdateInstanceAnimations(RenModel& model);
    static const std::list<RenModel*>& GetAllModels();
    static const std::list<RenModel*>& GetAnimatedModels();

    void ReleaseSourceData();

    // ---- Fields
    RenMesh* GetMainMesh() const { return m_Meshes[0].get(); }
    RenMesh* GetShadowMesh() const { return m_Meshes[1].get(); }
    RenMesh* GetCasterMesh() const { return m_Meshes[2].get(); }
    RenMesh* GetSourceMainMesh() const { return m_SourceMeshes[0].get(); }
    RenMesh* GetSourceShadowMesh() const { return m_SourceMeshes[1].get(); }
    RenMesh* GetSourceCasterMesh() const { return m_SourceMeshes[2].get(); }
    ItemList* GetSourceItems() const { return m_SourceItems.get(); }
    const ItemList& GetItems() const { return m_Items; }
    const std::vector<Matrix44>& GetPartTransforms() const { return m_PartTransforms; }
    const std::vector<RenBounds>& GetBounds() const { return m_Bounds; }
    const std::vector<RenModelBoneInfo>& GetBoneInfos() const { return m_BoneInfos; }
    const std::list<RenModelInstance*>& GetInstances() const { return m_Instances; }
    const VisibleMap& GetVisibleInstances() const { return m_VisibleInstances; }
    RenSkeleton* GetSkeleton() const { return m_Skeleton.get(); }
    void SetSkeleton(std::unique_ptr<RenSkeleton> skeleton);
    RenModelDetailSet* GetDetailSet() const { return m_DetailSet; }
    void SetDetailSet(RenModelDetailSet* set) { m_DetailSet = set; }
    uint32_t GetDetailLevel() const { return m_DetailLevel; }
    void SetDetailLevel(uint32_t level) { m_DetailLevel = level; }
    const std::vector<RenShader*>& GetOwnedShaders() const { return m_OwnedShaders; }
    void AddOwnedShader(RenShader* shader);

    // ---- Component sets
    // Other models over the same parts that an instance may draw in this one's place (a soldier
    // at a mounted gun has his carbine slung, not in his hand): set i is the model of that look
    // at this model's level of detail. Not owned. A set model learns which model it stands in
    // for, so that an instance can go back; a set model that goes leaves a gap in the list (the
    // indexes of the others stay), and its instances go back to the model it stood in for.
    void SetComponentSets(std::vector<RenModel*> sets);
    const std::vector<RenModel*>& GetComponentSets() const { return m_ComponentSets; }
    // Null for an index beyond the sets, or a gap.
    RenModel* GetComponentSet(int32_t index) const;
    // The model this one is a component set of; null for a model of its own.
    RenModel* GetComponentSetOf() const { return m_ComponentSetOf; }

protected:
    // Every instance leaves the model (the kinds call it first in their destructors, while their
    // meshes are there): to the model this one is a component set of, else to none.
    void ReleaseInstances();
    // Deletes every item with its component (and the list when it is owned).
    static void DeleteItems(ItemList& items);
    // Fills an item's ordering keys from its shader and its mesh.
    static void FillItemKeys(RenModelComponentRef& item);
    // Builds the shadow-volume mesh and its items from the pass-0 components of the source
    // (rigid or skinned layouts and shader); does nothing once a shadow mesh exists.
    void BuildShadowVolumeFor(const gfx::VertexElement* sourceLayout, bool skinned);

    std::unique_ptr<RenMesh> m_Meshes[3];
    std::vector<Matrix44> m_PartTransforms;
    std::vector<RenBounds> m_Bounds;
    std::vector<RenModelBoneInfo> m_BoneInfos;
    std::unique_ptr<RenSkeleton> m_Skeleton;
    std::unique_ptr<RenMesh> m_SourceMeshes[3];
    std::unique_ptr<ItemList> m_SourceItems;
    eModelShadowGen m_ShadowGeneration = ALL_MATERIALS_SHADOW;
    std::vector<RenShader*> m_OwnedShaders;
    ItemList m_Items;

private:
    VisibleMap m_VisibleInstances;
    std::list<RenModelInstance*> m_Instances;
    RenModelDetailSet* m_DetailSet = nullptr;
    uint32_t m_DetailLevel = 0;
    eRenModelType m_ModelType = RENMODELTYPE_GENERIC;
    ModelPosition m_AllEntry;
    ModelPosition m_AnimatedEntry;
    uint32_t m_AnimatedCount = 0;
    std::vector<RenModel*> m_ComponentSets;
    RenModel* m_ComponentSetOf = nullptr;
};

using eModelShadowGen = RenModel::eModelShadowGen;
PQ_ENUM_TABLE(eModelShadowGen);
