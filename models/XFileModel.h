// XFileModel: one ".x" source model imported for compilation. The constructor reads the file
// (through the file system: packs or disk) into a tree of XFileFrame records under an unnamed
// root, each Mesh data object becoming an XFileMeshContainer on its frame with its vertices,
// triangles and materials; BuildRenModel then turns the import into a rigid or blended render
// model and names a shader resource for every material of the file.
//
// What the import keeps of a material: the device material block (ambient set to diffuse,
// black specular replaced by diffuse), its name from the material list, its texture. An exporter
// older than version 0.99 names materials after their textures; a material without a texture is
// "NoTexture", a mesh without materials gets one white "Material".
//
// The exporter's header object (its own template GUID) carries the material stamp: its version,
// a float; above 0 the file dictates its render materials.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/MathTypes.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/ResourceShader.h"

class Animation;
class RenModel;
class Skeleton;
namespace modelimport {
class XFileAnimationList;
}
namespace xfile {
class DataObject;
}

class XFileMeshContainer {
public:
    std::string m_Name;
    // One entry per vertex: a vertex is a distinct (position, normal) pair of the file's faces.
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> colours;  // 0xAARRGGBB, white without vertex colours
    // Three per triangle (faces of more corners are fanned), and the triangle's material.
    std::vector<uint32_t> indices;
    std::vector<uint32_t> attributes;

    std::vector<RenMaterialColours> m_pMaterials;
    std::vector<std::string> m_MaterialNames;
    std::vector<std::string> m_TextureNames;  // as the import resolved them
    uint32_t m_NumMaterials = 0;
    uint32_t m_NumBones = 0;  // skins come later: always 0

    XFileMeshContainer* m_pNext = nullptr;  // next container of the same frame (not owned)

    uint32_t GetNumVertices() const { return uint32_t(positions.size()); }
    uint32_t GetNumFaces() const { return uint32_t(attributes.size()); }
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
    const std::string& GetFolder() const { return m_Folder; }

    // The render model of the import: blended (52-byte vertices, one bone slot per mesh frame)
    // or rigid (48-byte vertices, every mesh in model space). All meshes merge into one mesh,
    // one part per material name (per frame when blended), each part drawn by its material
    // shader and by the raw-geometry shader. `shaderMap` (may be null) gives shaders by material
    // name and gets the ones chosen; `baseLevel` builds the shadow volume. The caller owns the
    // model. More than 65535 vertices, or no frames, give a model without geometry.
    RenModel* BuildRenModel(bool blended, ResourceShaderMap* shaderMap, bool baseLevel);

    static constexpr uint32_t kMaxVertices = 65535;
    static constexpr float kTicksPerSecond = 4800.0f;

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
    // Rebuilds the record's animation from the current list against the skeleton: a keyed clip
    // (record kind 1), one reduced track per animated bone.
    void ExtractAnimation(Animation* record, Skeleton* skeleton, float scaleTolerance, float rotationTolerance,
                          float positionTolerance);
    // Deletes every animation list read.
    void ClearAnimations();
    uint32_t GetAnimationTicks() const;
    double GetAnimationLength();
    const modelimport::XFileAnimationList* GetCurrentAnimations() const { return m_pAnimations; }
    size_t GetAnimationSetCount() const { return m_AnimationSets.size(); }
    // The bone tree of the frames below the root (the root's first child is the top bone), with
    // every leaf that has no bone slot pruned.
    std::unique_ptr<Skeleton> BuildSkeleton() const;

private:
    void ExtractKeyedAnimation(Animation& record, Skeleton& skeleton, float scaleTolerance, float rotationTolerance,
                               float positionTolerance);

    void Load(const uint8_t* data, size_t size);
    bool ReadDataObject(const xfile::DataObject& object, XFileFrame* parent);
    bool ReadMesh(const xfile::DataObject& object, XFileFrame* parent);
    void ReadMaterials(const xfile::DataObject& list, XFileMeshContainer& mesh, uint32_t faceCount,
                       std::vector<uint32_t>& faceMaterials);
    XFileFrame* NewFrame();
    void UpdateCombinedTransforms(XFileFrame* frame, const Matrix44& parent);
    void CollectMeshFrames(XFileFrame* frame, std::vector<XFileFrame*>& list);
    RenShader* ChooseShader(const XFileMeshContainer& mesh, uint32_t material, ResourceShaderMap* shaderMap,
                            RenModel& model);
    RenShader* PickShader(const XFileMeshContainer& mesh, uint32_t material, const std::string& n,
                          const std::string& s, ResourceShaderMap* shaderMap, RenModel& model);

    std::string m_Path;
    std::string m_Folder;
    std::string m_Error;
    uint32_t m_NumVertices = 0;
    uint32_t m_NumFaces = 0;
    bool m_bHasSkin = false;
    bool m_bHasVertexColours = false;
    bool m_bHasMeshes = false;
    float m_ExporterVersion = 0.0f;
    XFileFrame* m_pRootFrame = nullptr;
    std::vector<std::unique_ptr<XFileFrame>> m_Frames;              // owns every frame
    std::vector<std::unique_ptr<XFileMeshContainer>> m_Containers;  // owns every container
    ResourceShaderMap m_MaterialShaders;
    std::map<std::string, RenShader*> m_BuildShaders;  // material name -> shader, for one build

    // Animations: one list per animation file read; the current one is the last read.
    std::string m_NameFilter;
    std::vector<std::unique_ptr<modelimport::XFileAnimationList>> m_AnimationSets;
    modelimport::XFileAnimationList* m_pAnimations = nullptr;
    int32_t m_CurrentAnimationSet = -1;
    double m_AnimationLength = 0.0;  // of the current list, seconds; 0: not worked out yet
};
