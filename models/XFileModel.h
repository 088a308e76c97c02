// XFileModel: one ".x" source model imported for compilation. The constructor reads the file
// (through the file system: packs or disk) into a tree of XFileFrame records under an unnamed
// root, each Mesh data object becoming an XFileMeshContainer on its frame that holds the mesh as
// the mesh load made it (platform/mesh), its skin bound to the frames its bones name, and its
// materials; BuildRenModel then finishes the meshes (weld, optimise, target layout, tangents),
// merges them into one render mesh and names a shader resource for every material of the file.
//
// What the import keeps of a material: the device material block (ambient set to diffuse,
// black specular replaced by diffuse), its name from the material list, its texture. An exporter
// older than version 0.99 names materials after their textures; a material without a texture is
// "NoTexture", a mesh without materials gets one white "Material".
//
// The exporter's header object (its own template GUID) carries the material stamp: its version,
// a float; above 0 the file dictates its render materials, from 1.0 on the data objects inside
// its Material objects are kept raw for the material shaders they describe.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "models/compile/ShaderNaming.h"
#include "models/import/XFileMesh.h"
#include "platform/math/MathTypes.h"
#include "platform/xfile/XFile.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/ResourceShader.h"

class Animation;
class RenMesh;
class RenModel;
class Skeleton;
class TextureHandle;
class XFileFrame;
namespace modelimport {
class XFileAnimationList;
}

// One data object found inside a Material (exporter version 1.0 on), kept as read until the
// material shaders are made from it: its template, its bytes (the exporter's record) and its own
// child objects.
struct XFileMaterialData {
    std::string m_MaterialName;
    xfile::Guid m_Type;
    std::string m_TemplateName;
    std::vector<uint8_t> m_pData;
    uint32_t m_DataSize = 0;
    std::vector<std::unique_ptr<XFileMaterialData>> m_Children;
};

// The shader a file defines for one of its materials: the resource made from the material's
// first exporter record, whether a build used it, and the shaders of the record's children.
// The resource belongs to the resource manager.
struct XFileMaterialDefinition {
    ResourceShader* m_pShader = nullptr;
    uint8_t m_bUsed = 0;
    std::vector<XFileMaterialDefinition> m_ExtraShaders;
};

class XFileMeshContainer {
public:
    std::string m_Name;
    // The mesh (as loaded, then prepared, converted and finished), its skin, adjacency, attribute
    // table and bone combinations.
    modelimport::XFileMesh m_Mesh;

    std::vector<RenMaterialColours> m_pMaterials;
    std::vector<std::string> m_MaterialNames;
    std::vector<std::string> m_TextureNames;  // as the import resolved them
    uint32_t m_NumMaterials = 0;

    // Per bone of the skin: its frame (null when its name matches no frame), that frame's
    // combined transform (null likewise: never read then) and its offset matrix.
    uint32_t m_NumBones = 0;
    std::vector<XFileFrame*> m_ppBoneFrames;
    std::vector<const Matrix44*> m_ppBoneMatrices;
    std::vector<Matrix44> m_BoneOffsets;

    XFileMeshContainer* m_pNext = nullptr;  // next container of the same frame (not owned)

    mesh::Mesh* GetMesh() const { return m_Mesh.mesh.get(); }
    mesh::SkinInfo* GetSkinInfo() const { return m_Mesh.skin.get(); }
    uint32_t GetNumVertices() const { return m_Mesh.mesh ? m_Mesh.mesh->GetNumVertices() : 0; }
    uint32_t GetNumFaces() const { return m_Mesh.mesh ? m_Mesh.mesh->GetNumFaces() : 0; }
};

class XFileFrame {
public:
    XFileFrame();

    void SetName(const std::string& name) { m_Name = name; }
    // Exact name; the frame, its subtree, then its following siblings and their subtrees.
    XFileFrame* Find(const std::string& name);
    // The child's parent becomes this frame; an unnamed child of a named frame is named
    // name + "_Child"; a second child goes directly after the first (A, B, C give A, C, B).
    void AddChild(XFileFrame* child);
    // Bind transforms back into the transforms: this frame, its children, its following siblings.
    void ResetTransforms();
    // The nearest ancestor with a bone index other than 0 and other than this frame's.
    XFileFrame* FindBoneAncestor();

    XFileMeshContainer* m_pMeshes = nullptr;  // newest first
    Matrix44 m_Transform;
    Matrix44 m_BindTransform;
    Matrix44 m_CombinedTransform;
    XFileFrame* m_pSibling = nullptr;
    XFileFrame* m_pFirstChild = nullptr;
    XFileFrame* m_pParent = nullptr;
    uint32_t m_BoneIndex = 0;
    uint32_t m_NumMeshes = 0;
    std::string m_Name;
};

class XFileModel {
public:
    // Reads the file through the file system; a missing or damaged file leaves the model empty
    // (HasMeshes false), with the reason in GetError.
    explicit XFileModel(const std::string& path);
    // Reads the given bytes as the file of that path.
    XFileModel(const std::string& path, const uint8_t* data, size_t size);
    virtual ~XFileModel();
    XFileModel(const XFileModel&) = delete;
    XFileModel& operator=(const XFileModel&) = delete;

    bool HasMeshes() const { return m_bHasMeshes; }
    // The exporter's version (the material stamp); 0 when the file has no header object.
    float GetExporterVersion() const { return m_ExporterVersion; }
    const std::string& GetError() const { return m_Error; }
    XFileFrame* GetRootFrame() const { return m_pRootFrame; }
    uint32_t GetNumVertices() const { return m_NumVertices; }
    uint32_t GetNumFaces() const { return m_NumFaces; }
    bool HasVertexColours() const { return m_bHasVertexColours; }
    bool HasSkin() const { return m_bHasSkin; }
    uint32_t GetMaxVertexInfluences() const { return m_MaxVertexInfluences; }
    const std::string& GetFolder() const { return m_Folder; }
    // The layout finished meshes take: rigid, or skinned once a skin was converted.
    const gfx::VertexElement* GetVertexDeclaration() const { return m_pVertexDeclaration; }
    // Messages of meshes that were skipped (damaged, or a skin that cannot be drawn).
    const std::vector<std::string>& GetWarnings() const { return m_Warnings; }
    // Material data objects kept raw (exporter version 1.0 on), in file order.
    const std::vector<std::unique_ptr<XFileMaterialData>>& GetPendingMaterialData() const {
        return m_PendingMaterialData;
    }

    // ---- Material shaders the file defines (XFileModelMaterials.cpp)
    // Makes the shaders of the raw records, in order: the first record of a material defines it,
    // later ones of the same material are dropped; every record is deleted.
    void ProcessPendingMaterialData();
    // The shader of one record (depth 0: a top-level record, `parent` null) and, below it, those
    // of its children; filed under the material's name, or among the parent's extra shaders. A
    // record of none of the exporter's seven templates makes nothing, and its children are not
    // visited.
    void CreateMaterialShader(const XFileMaterialData& record, XFileMaterialDefinition* parent, uint32_t depth);
    const std::map<std::string, XFileMaterialDefinition>& GetMaterialDefinitions() const {
        return m_MaterialDefinitions;
    }
    std::map<std::string, XFileMaterialDefinition>& GetMaterialDefinitions() { return m_MaterialDefinitions; }
    // Material records nest at most this deep below the Material object; deeper ones are dropped.
    static constexpr uint32_t kMaxMaterialDepth = 8;

    // The finishing steps, also run by the build: every container of the frame and its subtree
    // not yet finished (or every one with `all`); one container.
    void FinishMeshes(XFileFrame* frame, bool all);
    void FinishMesh(XFileMeshContainer* container);
    bool ComputeTangents(XFileMeshContainer* container);
    // The texture's file part in the model's folder, relative to the data root when it lies below.
    std::string MakeTexturePath(const std::string& name) const;
    // Sets the handle to the first of: the texture beside the model, the part of the name from
    // "ArtAssets" on, the name as written; else "FlatNormals_N.tga" (normal maps) or
    // "NoTexture.tga". An empty name goes straight to the last.
    void ResolveTexture(TextureHandle& handle, const std::string& name, bool normalMap) const;

    // The render model of the import: blended (52-byte vertices, one bone slot per bone of a
    // frame's skin, else per mesh frame) or rigid (every mesh in model space). The meshes are
    // finished and merged into one mesh, one part per material name (per frame when blended),
    // each part drawn by its material shader, its extra shaders and (unless an overlay) the raw-geometry shader. `shaderMap` (may be null) gives shaders by material
    // name and gets the ones chosen; `baseLevel` builds the shadow volume. The caller owns the
    // model. More than 65535 vertices, or no frames, give a model without geometry.
    RenModel* BuildRenModel(bool blended, ResourceShaderMap* shaderMap, bool baseLevel);

    static constexpr uint32_t kMaxVertices = 65535;
    // Frames may nest this deep; a file that nests deeper is refused.
    static constexpr uint32_t kMaxFrameDepth = 256;
    // Frames one file may make (references can repeat a subtree).
    static constexpr uint32_t kMaxFrames = 1u << 16;
    static constexpr float kTicksPerSecond = 4800.0f;
    // The most frames a stored-frame clip is sampled into.
    static constexpr uint32_t kMaxSamples = 100000;

    // ---- Animations read from animation files onto the imported frames (XFileModelAnimation.cpp)
    // The lower-cased filter that animated frame names carry after the model's frame names; null
    // or "" for none.
    void SetNameFilter(const char* filter);
    // With a filter, cuts the name at the filter's last occurrence; a name without it becomes "".
    void ApplyNameFilter(std::string& name) const;
    // Reads the animations of a ".x" file from disk (the path goes through ResolvePath; packs are
    // not searched) as the current animation list. False, with the reason in GetError, when the
    // file cannot be read or parsed or an animation is malformed.
    bool ReadAnimationFile(const std::string& path, bool decompose);
    // The same from the file's bytes.
    bool ReadAnimationData(const uint8_t* data, size_t size, bool decompose, const std::string& name = "");
    // Rebuilds the record's animation from the current list: a keyed clip (record kind 1), one
    // reduced track per animated bone of the skeleton; or stored frames (kind 0), the model's bone
    // slots posed at the record's frame rate. The record's length, when 0, becomes the file's.
    // False, with the reason in GetError and the record left without frames, when frames cannot
    // be made: a frame rate that is not a number above 0, more than kMaxSamples frames or more
    // than Animation::kMaxMatrices slots. Nothing without a record, a keyed clip nothing without
    // a skeleton.
    bool ExtractAnimation(Animation* record, Skeleton* skeleton, float scaleTolerance, float rotationTolerance,
                          float positionTolerance);
    // Deletes every animation list read.
    void ClearAnimations();
    uint32_t GetAnimationTicks() const;
    // The latest last key of the current list over the tick rate, in seconds (kept until a list
    // is read or the rate changes).
    double GetAnimationLength();
    // Ticks to the second: 4800 but while stored frames are being sampled.
    double GetTicksPerSecond() const { return m_TicksPerSecond; }
    const modelimport::XFileAnimationList* GetCurrentAnimations() const { return m_pAnimations; }
    size_t GetAnimationSetCount() const { return m_AnimationSets.size(); }
    // The bone tree of the frames below the root (the root's first child is the top bone), with
    // every leaf that has no bone slot pruned.
    std::unique_ptr<Skeleton> BuildSkeleton() const;

private:
    void ExtractKeyedAnimation(Animation& record, Skeleton& skeleton, float scaleTolerance, float rotationTolerance,
                               float positionTolerance);
    bool ExtractSampledAnimation(Animation& record);
    // Every record of the current list posed at the time (ticks, wrapped to the newest record's
    // last key time), then the frames' combined transforms from the root.
    void PoseAnimations(double ticks);
    // A mesh container's source for a merge, with the matrix its vertices go through.
    struct MergeSource {
        XFileMeshContainer* container;
        Matrix44 world;
    };
    // One drawn range of a compiled mesh and the material it uses.
    struct CompiledRange {
        mesh::AttributeRange range;
        uint32_t material;
    };

    void Load(const uint8_t* data, size_t size);
    bool ReadDataObject(const xfile::DataObject& object, XFileFrame* parent);
    bool ReadMesh(const xfile::DataObject& object, XFileFrame* parent);
    void ReadMaterialData(const std::string& material, const xfile::DataObject& object, XFileMaterialData* parent,
                          uint32_t depth = 0);
    XFileFrame* NewFrame();
    void Warn(const std::string& message);
    // Skin bones to frames, for the frame's containers and those of its subtree.
    void BindBones(XFileFrame* frame);
    void ConvertToIndexedBlended(XFileFrame* frame);
    void ConvertSkinnedMeshes();
    void UpdateCombinedTransforms(XFileFrame* frame, const Matrix44& parent);
    // Frames with meshes in pre-order; `slots` gets the bone slots they need.
    void CollectMeshFrames(XFileFrame* frame, std::vector<XFileFrame*>& list, uint32_t& slots);
    void MergeFrameMeshes(XFileFrame* frame, std::vector<MergeSource>& sources) const;
    bool AppendMeshes(const std::vector<MergeSource>& sources, XFileMeshContainer& target, bool blended) const;
    std::unique_ptr<RenMesh> CompileMesh(XFileMeshContainer& work, std::vector<CompiledRange>& ranges);
    void BuildGeometry(RenModel& model, bool blended, ResourceShaderMap* shaderMap, bool baseLevel);
    // The shader that draws a material, and the definition it came from (null when none).
    struct ShaderChoice {
        RenShader* shader = nullptr;
        XFileMaterialDefinition* definition = nullptr;
        std::string name;  // the shader resource name the material's shaders are named after
    };
    const ShaderChoice& ChooseShader(const XFileMeshContainer& mesh, uint32_t material, ResourceShaderMap* shaderMap,
                                     RenModel& model);
    ShaderChoice PickShader(const XFileMeshContainer& mesh, uint32_t material, const std::string& n,
                            const std::string& s, ResourceShaderMap* shaderMap, RenModel& model);
    // The extra shaders of a definition, each named and entered under the material + "_1".
    void AddExtraShaders(const ShaderChoice& choice, const std::string& n, std::vector<RenShader*>& drawers);
    // Gives back the shaders of the definitions no part used.
    void DiscardUnusedDefinitions();

    std::string m_Path;
    std::string m_ShownPath;  // the file as its messages name it: the system's path, '/' between folders
    std::string m_Folder;
    std::string m_Error;
    std::vector<std::string> m_Warnings;
    uint32_t m_NumVertices = 0;
    uint32_t m_NumFaces = 0;
    uint32_t m_MaxVertexInfluences = 0;
    bool m_bHasSkin = false;
    bool m_bHasVertexColours = false;
    bool m_bHasMeshes = false;
    float m_ExporterVersion = 0.0f;
    const gfx::VertexElement* m_pVertexDeclaration = modelimport::kRigidLayout;
    XFileFrame* m_pRootFrame = nullptr;
    std::vector<std::unique_ptr<XFileFrame>> m_Frames;              // owns every frame
    std::vector<std::unique_ptr<XFileMeshContainer>> m_Containers;  // owns every container
    std::vector<const xfile::DataObject*> m_ReadStack;              // frame objects being read
    size_t m_ObjectsRead = 0;
    std::vector<std::unique_ptr<XFileMaterialData>> m_PendingMaterialData;
    std::map<std::string, XFileMaterialDefinition> m_MaterialDefinitions;
    ResourceShaderMap m_MaterialShaders;
    std::map<std::string, ShaderChoice> m_BuildShaders;  // material name -> shader, for one build

    // Animations: one list per animation file read; the current one is the last read.
    std::string m_NameFilter;
    std::vector<std::unique_ptr<modelimport::XFileAnimationList>> m_AnimationSets;
    modelimport::XFileAnimationList* m_pAnimations = nullptr;
    int32_t m_CurrentAnimationSet = -1;
    double m_AnimationLength = 0.0;  // of the current list, seconds; 0: not worked out yet
    double m_TicksPerSecond = kTicksPerSecond;
    double m_AnimationTime = 0.0;  // ticks of the pose sampled last
};

// Matrices the model build and the sampled animations share.
namespace xfilemodel {
// The axis normaliser of a matrix (models/compile).
using ::AxisNormaliser;
// offset x combined of a skin bone; a bone that names no frame keeps its offset alone.
Matrix44 BoneMatrix(const XFileMeshContainer& c, uint32_t bone);
}  // namespace xfilemodel
