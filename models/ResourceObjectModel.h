// ResourceObjectModel: the resource behind every visible model. It names the model's source
// file and gathers what belongs to the model rather than to one placed copy of it: the render
// model with its detail levels, the render and physical material of each material name with a
// default physical material, the collidable info that tells world models which collision shapes
// to build, the animation sets by role (falling back along a chain of base models), and the
// part table through which creatures find named components at every detail level.
//
// Its render model comes from its compiled model file (".qmm" under "CompiledAssets") when that
// file is newer than the ".x" source and every detail-level variant; otherwise the sources are
// imported, compiled to that file and read straight back, so that a loaded model always runs
// on what the compiled file holds. Render instances survive a reload: they are parked on an
// empty model while the new one is made. A model without a file name may be given its render
// model in memory (SetRenderModel).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/InternedName.h"
#include "core/Serializable.h"
#include "packages/CompiledFiles.h"
#include "render/models/RenModel.h"
#include "render/scene/RenModelType.h"
#include "render/shaders/ResourceShader.h"
#include "resources/ResourcePtr.h"
#include "world/MaterialAccess.h"
#include "world/ResourceObjectCollidableInfo.h"

class CollisionPolygonData;
class RenShader;
class ResourceObjectAnimationSet;
class XFileModel;

class ResourceObjectModel : public ResourceObject, public Serializable {
    PQ_DECLARE_CLASS(ResourceObjectModel)
public:
    using RenderMaterialMap = ResourceShaderMap;
    using PhysicalMaterialMap = std::map<std::string, std::unique_ptr<MaterialRef>>;
    using AnimationSetMap = std::map<InternedName, ResourceObjectAnimationSet*>;

    ResourceObjectModel();
    // Unloads; destroys the animation sets it owns (each once), the render model and what it
    // built.
    ~ResourceObjectModel() override;

    void DeclareVariables() override;
    // Applies only what changed; several changes that need a reload of a loaded model reload
    // it once (see the source for the order).
    void ReadVariables() override;
    void WriteVariables() override;
    std::string GetKeyName() const override { return "Model"; }

    // Without a file name: nothing (the resource stays unloaded). Otherwise the compiled file
    // when current, else an import that is compiled and read from its compiled bytes (kept in
    // memory when no file can take them); then the resource counts as
    // loaded whatever happened, loads its sets, holds its base model, gives every render
    // material a physical one and takes the render model's memory size. A model that cannot be
    // made is reported on the error stream.
    void Load() override;
    // Unloads the sets, deletes the render model with its detail levels and lets go of the
    // base model; the material maps stay.
    void Unload() override;
    // Reads the compiled file (the user's copy first, compiledfiles); on success every render
    // material counts one more model use.
    bool LoadCompiled() override;
    // The same from a reader of compiled bytes.
    bool ReadCompiled(FileReader& reader);
    // The model records alone (no header, no map), their shaders taken from the map as it
    // stands: a model with no compiled form finishes its import through them.
    bool ReadModelRecords(FileReader& reader);
    // The compiled file read only when its record matches the source as it stands (its bytes'
    // checksum, the source's path, size and time); `why` says what refused a stale one.
    compiledfiles::Found LoadCompiledChecked(std::string* why);
    // The compiled file: "QMM" 1.16 header, the render materials, the base model's record, the
    // variant count and the variants' records. Read hands the instances of the model in place
    // on to the models read and sets the old render materials aside; false, with the render
    // model untouched, on a refused file.
    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;
    // Where the compiled file lives: empty for a source outside the data root.
    std::string GetCompiledPath();

    // ---- Render model
    // Takes the model (owned), or the detail set whose first model becomes the render model
    // (owning the set owns all of its models). Applies the model type and shadow generation.
    void SetRenderModel(RenModel* model);
    void SetRenderModels(std::unique_ptr<RenModelDetailSet> set);
    RenModel* GetRenderModel() const { return m_RenderModel; }
    RenModelDetailSet* GetDetailSet() const { return m_DetailSet.get(); }
    // The models of the detail list in order (the render model alone without a list).
    std::vector<RenModel*> GetDetailModels() const;
    // Stores the type and gives it to every render model of the resource.
    void ApplyModelType(eRenModelType type);
    eRenModelType GetModelType() const { return m_ModelType; }
    RenModel::eModelShadowGen GetShadowGeneration() const { return m_ShadowGeneration; }
    bool IsAnimated() const { return m_Animated; }
    const std::string& GetFileName() const { return m_FileName; }
    // The source model imported from the file name on the first call and kept (until the file
    // name changes or the resource goes): the animation clips read their key frames through
    // it. Null without a file name.
    XFileModel* GetXFileModel();
    // How many times Load ran; reloads show here.
    unsigned GetLoadCount() const { return m_LoadCount; }

    // ---- Materials
    const RenderMaterialMap& GetRenderMaterials() const { return m_RenderMaterials; }
    const PhysicalMaterialMap& GetPhysicalMaterials() const { return m_PhysicalMaterials; }
    const ResourceMaterial* GetDefaultPhysicalMaterial() const { return m_DefaultMaterial.Get(); }
    // The physical material at the position of the render material that uses the shader,
    // walking both maps side by side in key order; none when no position matches.
    const ResourceMaterial* FindPhysicalMaterial(const RenShader* shader) const;
    // The per-bone triangle cells of the render model, generated on the first call and kept
    // until the resource goes (or its physical materials change); empty without a render model.
    CollisionPolygonData* GetCollisionData();
    // The data if generated; never generates.
    CollisionPolygonData* GetCollisionDataPointer() const { return m_CollisionData.get(); }
    void SetCollisionData(std::unique_ptr<CollisionPolygonData> data);
    void DeleteCollisionData();

    // ---- Collision shapes
    ResourceObjectCollidableInfo* GetCollidableInfo() const { return m_CollidableInfo.Get(); }

    // ---- Animation sets
    // The set of the role here or along the chain of base models; none for a null model, a
    // missing role, or a chain that loops back.
    static ResourceObjectAnimationSet* FindAnimationSet(const ResourceObjectModel* model, const InternedName& key);
    ResourceObjectAnimationSet* FindAnimationSet(const InternedName& key) const { return FindAnimationSet(this, key); }
    void AddAnimationSet(ResourceObjectAnimationSet* set, bool keepExisting, bool moveToPackage, bool recordInList);
    void SetAnimationSetsLoaded(bool loaded);
    const AnimationSetMap& GetAnimationSets() const { return m_AnimationSets; }
    // A set being destroyed leaves every model that holds it.
    static void ForgetAnimationSet(ResourceObjectAnimationSet* set);
    // The base model while it lives; none otherwise.
    ResourceObjectModel* GetBaseModel() const;

    // ---- Component sets
    // "ComponentSets": other model resources over the same parts, drawn in this one's place
    // while an instance asks for set i (RenModelInstance::SetUseAlternateComponents). Each
    // detail level of this model gets the set's model of the same level (its last one beyond).
    // Linked whenever either side loads.
    size_t GetComponentSetCount() const { return m_ComponentSets.size(); }
    ResourceObjectModel* GetComponentSetModel(size_t index) const;

    // ---- Part table
    // Appends, to row `row` (rows made as needed), the component index of the name in every
    // detail model in order (0 where a model has none).
    void AddPartSlot(int row, const std::string& componentName);
    // See the source: missing rows and columns answer false.
    bool GetPartComponent(int row, int column, int32_t& out) const;
    size_t GetPartRowCount() const { return m_PartTable.size(); }

private:
    void ReadMaterials(PQVariableSet* set, bool& changed);
    bool ReadPhysicalMaterials(PQVariableSet* set);
    void ReadCollidableInfo(PQVariableSet* set);
    void ReleaseRenderModel();
    void DropAnimationSets();
    // A new empty model takes over every render instance of the render model and its detail
    // levels, which are deleted; it becomes the render model.
    void ParkInstances();
    // Unload, but the render model (a placeholder holding parked instances) stays.
    void UnloadKeepingRenderModel();
    // The source and its variants imported; the model in place hands its instances on. False
    // when the source gives no model.
    bool BuildFromSource();
    // BuildFromSource, the game's random numbers left as they were before it.
    bool BuildFromSourceKeepingDraws();
    void AddModelUses();
    void RebuildPhysicalMaterials();
    void ReadComponentSets(PQVariableSet* set);
    // Gives each render model of this resource its component sets' models.
    void LinkComponentSets();
    void LinkComponentSetsBothWays();

    std::string m_FileName;  // as the property stores it (below the data root: relative)
    std::string m_FilePath;  // the full path
    RenModel* m_RenderModel = nullptr;
    std::unique_ptr<RenModelDetailSet> m_DetailSet;
    bool m_MaterialsFromProperties = true;
    RenModel::eModelShadowGen m_ShadowGeneration = RenModel::ALL_MATERIALS_SHADOW;
    bool m_Animated = false;
    eRenModelType m_ModelType = RENMODELTYPE_GENERIC;
    RenderMaterialMap m_RenderMaterials;
    PhysicalMaterialMap m_PhysicalMaterials;
    MaterialRef m_DefaultMaterial;
    AnimationSetMap m_AnimationSets;
    ResourceObjectModel* m_BaseModel = nullptr;
    ResourcePtr<ResourceObjectModel> m_BaseModelHold;
    ResourcePtr<ResourceObjectCollidableInfo> m_CollidableInfo;
    std::unique_ptr<CollisionPolygonData> m_CollisionData;
    std::unique_ptr<XFileModel> m_XFileModel;
    std::vector<std::vector<int32_t>> m_PartTable;
    unsigned m_LoadCount = 0;
    // Owned one by one: a reference keeps its place in the registry.
    std::vector<std::unique_ptr<ResourcePtr<ResourceObjectModel>>> m_ComponentSets;
};
