/*
 * Turns a parsed X file into a tree of frames with meshes hung on them, then compiles that tree
 * into a render model, rigid or blended. Reading comes first: a constructor loads the bytes, the
 * walk fills frames and mesh containers, skins are bound to frames once the tree stands, and
 * skinned files are converted to the skinned layout. BuildRenModel then finishes the meshes,
 * numbers bone slots, merges geometry, picks a shader per material and hands the result to the
 * model. Frames and containers are owned by two lists of the model and linked by plain pointers.
 * The vertex and face totals follow conversions, since the build refuses a model over its vertex
 * limit.
 */
#include "models/XFileModel.h"

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "core/DirectoryNode.h"
#include "core/FileManager.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariablePath.h"
#include "models/CompiledModelRecords.h"
#include "models/animation/Skeleton.h"
#include "models/compile/ShaderNaming.h"
#include "models/import/XFileAnimation.h"
#include "platform/math/Math.h"
#include "platform/mesh/MeshLoad.h"
#include "platform/mesh/MeshOps.h"
#include "platform/os/Os.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModelKinds.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "render/textures/TextureHandle.h"

namespace {

// A data name as the system names the file: the path below the data root with '/' between its
// folders, whatever separators the name was given with.
std::string ShownPath(const std::string& name) {
    // An empty name stays empty, so a message about a nameless model shows no data root in its
    // place.
    return name.empty() ? name : plat::ResolvePath(name);
}

// Why a model file gave no bytes: missing, empty, or what the system says when it is opened.
std::string WhyUnread(const std::string& name) {
    // The tests run from the most specific cause to the least: a folder is ruled out first, then a
    // missing file, then an empty one, and opening the file for the system's own words comes last.
    const std::string path = plat::ResolvePath(name);
    if (plat::FolderExists(path)) return "a folder, not a file";
    if (!FileManager::Instance().FileExists(name)) return "no such file";
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error && size == 0) return "the file is empty";
    // A stream need not set errno when it fails, so an old value is cleared first; a non-zero
    // value afterwards belongs to this attempt.
    errno = 0;
    if (std::ifstream probe(path, std::ios::binary); !probe && errno) return std::strerror(errno);
    return "the file cannot be read";
}


constexpr uint32_t kBumpSpecularPass = 5;
// Calls of the data-object walk one file may make: references may repeat subtrees.
constexpr size_t kMaxObjectsRead = size_t(1) << 21;

// ------------------------------------------------------------ small helpers

std::string FilePart(const std::string& path) {
    // Both separators count, because names from model files may use either: "art\wood/oak.tga"
    // gives "oak.tga".
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only the last dot counts: "wall.diff.tga" gives "wall.diff", ".tga" gives an empty string, and a
// name without a dot comes back whole.
std::string CutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

using Numbers = xfile::NumberReader;

// Looks at direct children only, not deeper, and gives null when none has the type.
const xfile::DataObject* FirstChild(const xfile::DataObject& object, const xfile::Guid& type) {
    for (const xfile::DataObject* child : object.GetChildren())
        if (child->GetType() == type) return child;
    return nullptr;
}

}  // namespace

namespace xfilemodel {

// offset x combined of a bone; a bone that names no frame keeps its offset alone.
Matrix44 BoneMatrix(const XFileMeshContainer& c, uint32_t bone) {
    // The stored pointer leads to the frame's combined matrix, so the result is current only after
    // UpdateCombinedTransforms has run.
    const Matrix44& offset = c.m_BoneOffsets[bone];
    return c.m_ppBoneMatrices[bone] ? MatrixMultiply(offset, *c.m_ppBoneMatrices[bone]) : offset;
}

}  // namespace xfilemodel

namespace {

using xfilemodel::AxisNormaliser;
using xfilemodel::BoneMatrix;

// A matrix that cannot be inverted, such as one with a zero scale, yields identity, so that
// vertices are left as they are rather than multiplied by undefined numbers.
Matrix44 InverseOrIdentity(const Matrix44& m) {
    Matrix44 out;
    if (!MatrixInverse(out, nullptr, m)) return MatrixIdentity();
    return out;
}

// Vertices are merged by copying their bytes, so stride and the place, type and usage of each
// element must agree. The sizes are compared before std::equal, which takes its length from the
// first list alone.
bool SameLayout(const mesh::Mesh& a, const mesh::Mesh& b) {
    const auto& x = a.GetElements();
    const auto& y = b.GetElements();
    return a.GetStride() == b.GetStride() && x.size() == y.size() &&
           std::equal(x.begin(), x.end(), y.begin(), [](const gfx::VertexElement& p, const gfx::VertexElement& q) {
               return p.offset == q.offset && p.type == q.type && p.usage == q.usage && p.usageIndex == q.usageIndex;
           });
}

// The material a face attribute of a container selects: an indexed blended mesh's attributes
// are its palettes, each drawn with its combination's material.
uint32_t MaterialOf(const XFileMeshContainer& c, uint32_t attribute) {
    // With palettes, attribute 2 whose combination has attribId 1 selects material 1. An index out
    // of range falls back to 0, which exists because ReadMesh gives a mesh without materials one
    // default entry.
    uint32_t m = attribute;
    if (c.m_Mesh.indexedBlended) m = attribute < c.m_Mesh.combinations.size() ? c.m_Mesh.combinations[attribute].attribId : 0;
    return m < c.m_MaterialNames.size() ? m : 0;
}

// Whether a texture file of that name is there to load: in the packs or the working folder, or
// on disk below the data root, where texture names are looked up.
bool TextureFileExists(const std::string& name) {
    if (FileManager::Instance().FileExists(name)) return true;
    const std::string root = DataRootNode().GetFullPath();
    return !root.empty() && FileManager::Instance().FileExists(root + "/" + name);
}

// Copied by memcpy because a vertex is raw bytes: reading it through a Vec3 pointer would assume
// an alignment and a type the buffer does not promise. The 12 bytes are three floats.
Vec3 ReadVec3(const uint8_t* p) {
    Vec3 v;
    std::memcpy(&v, p, 12);
    return v;
}

void WriteVec3(uint8_t* p, const Vec3& v) { std::memcpy(p, &v, 12); }

// Zero stands for "no such element". That works because the merge takes offset 0 to be the
// position, so no other element it asks for can lie there.
uint16_t OffsetOf(const mesh::Mesh& m, uint8_t usage) {
    const gfx::VertexElement* e = m.FindElement(usage);
    return e ? e->offset : 0;
}

}  // namespace

// ============================================================ frames

XFileFrame::XFileFrame() {
    // A frame whose object carries no matrix keeps identity and so stands exactly where its parent
    // does.
    m_Transform = MatrixIdentity();
    m_BindTransform = MatrixIdentity();
    m_CombinedTransform = MatrixIdentity();
}

// Depth first: a frame, then its subtree, then its next sibling. Called on a first child it
// therefore covers the whole family, and with duplicate names the first one met wins. Unnamed
// frames never match, not even an empty name.
XFileFrame* XFileFrame::Find(const std::string& name) {
    for (XFileFrame* frame = this; frame; frame = frame->m_pSibling) {
        if (!frame->m_Name.empty() && frame->m_Name == name) return frame;
        if (frame->m_pFirstChild)
            if (XFileFrame* found = frame->m_pFirstChild->Find(name)) return found;
    }
    return nullptr;
}

// The first child stays at the head and later ones are put right behind it, so adding A, B, C
// leaves the order A, C, B. Set the child's name before the call: an empty one is replaced here by
// the parent's name plus "_Child". The child must not be linked elsewhere, as its parent and
// sibling links are overwritten.
void XFileFrame::AddChild(XFileFrame* child) {
    child->m_pParent = this;
    if (child->m_Name.empty() && !m_Name.empty()) child->m_Name = m_Name + "_Child";
    if (!m_pFirstChild) {
        m_pFirstChild = child;
    } else {
        child->m_pSibling = m_pFirstChild->m_pSibling;
        m_pFirstChild->m_pSibling = child;
    }
}

// A blended build multiplies slot matrices into m_Transform; going back to the bind matrix lets
// the next build start from the file's own placement instead of piling up on the last one.
void XFileFrame::ResetTransforms() {
    for (XFileFrame* frame = this; frame; frame = frame->m_pSibling) {
        frame->m_Transform = frame->m_BindTransform;
        if (frame->m_pFirstChild) frame->m_pFirstChild->ResetTransforms();
    }
}

// Index 0 means a frame without a bone slot, so such frames are passed over, and so are frames
// that share this frame's own slot. Null means no slot lies above, and the caller then leaves the
// parent entry as it was constructed.
XFileFrame* XFileFrame::FindBoneAncestor() {
    for (XFileFrame* frame = m_pParent; frame; frame = frame->m_pParent)
        if (frame->m_BoneIndex != 0 && frame->m_BoneIndex != m_BoneIndex) return frame;
    return nullptr;
}

// ============================================================ import

XFileModel::XFileModel(const std::string& path) : m_Path(path), m_ShownPath(ShownPath(path)) {
    const size_t slash = path.find_last_of("\\/");
    // The trailing separator is kept so that a file name can be appended directly: "art/oak.x"
    // gives "art/". A path without a separator gives an empty folder.
    m_Folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // A one-character path names nothing: no file-system call is made for it.
    if (path.size() < 2) {
        m_Error = "X file \"" + m_ShownPath + "\": no such file";
        return;
    }
    std::unique_ptr<FileReader> reader = FileManager::Instance().OpenReader(path);
    if (!reader || reader->Size() == 0) {
        m_Error = "X file \"" + m_ShownPath + "\": " + WhyUnread(path);
        return;
    }
    Load(reader->Data(), reader->Size());
}

// Here the path opens nothing: it serves for messages, for the folder textures are looked up in
// and for the names of shaders.
XFileModel::XFileModel(const std::string& path, const uint8_t* data, size_t size)
    : m_Path(path), m_ShownPath(ShownPath(path)) {
    const size_t slash = path.find_last_of("\\/");
    m_Folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    Load(data, size);
}

XFileModel::~XFileModel() = default;

// Frames live on the heap behind unique pointers, so the plain pointers in the tree, the bone
// lists and the bound matrix addresses stay valid while m_Frames grows.
XFileFrame* XFileModel::NewFrame() {
    m_Frames.push_back(std::make_unique<XFileFrame>());
    return m_Frames.back().get();
}

// Kept, not printed: the model's loader says each complaint once, in the line that also says
// what became of the model.
void XFileModel::Warn(const std::string& message) {
    // The latest warning also becomes m_Error, so a non-empty m_Error does not mean that loading
    // failed: a file with one unreadable mesh still keeps its others.
    m_Warnings.push_back(message);
    m_Error = message;
}

void XFileModel::Load(const uint8_t* data, size_t size) {
    xfile::Document document;
    if (!document.Parse(data, size, m_ShownPath)) {
        m_Error = document.GetError();
        return;
    }
    // This root stands for no object of the file. Top-level frames become its children, while
    // top-level meshes and matrices apply to it directly.
    m_pRootFrame = NewFrame();
    bool ok = true;
    for (const xfile::DataObject* object : document.GetTopLevel()) {
        // ReadMesh consults the version while naming materials, so the header affects only the
        // objects that come after it. A header without a readable number leaves the version
        // unchanged.
        if (object->GetType() == xfile::guids::kExporterHeader) {
            float version = 0.0f;
            Numbers numbers(object->GetNumbers());
            if (numbers.Float(version)) m_ExporterVersion = version;
            continue;
        }
        if (!ReadDataObject(*object, m_pRootFrame)) {
            ok = false;
            break;
        }
    }
    if (ok) {
        // Binding waits until the whole file is read, because a skin may name a frame that is
        // defined further on. Conversion follows it, so that it works on a complete tree.
        BindBones(m_pRootFrame);
        if (m_bHasSkin) ConvertSkinnedMeshes();
        return;
    }
    // A file refused part way keeps nothing: no half-read model goes on to be compiled.
    m_pRootFrame = nullptr;
    // The root pointer had to be dropped together with the frames that hold it alive.
    // BuildRenModel tests that pointer and returns a model without geometry when it is null.
    m_Frames.clear();
    m_Containers.clear();
    m_PendingMaterialData.clear();
    m_bHasMeshes = m_bHasSkin = m_bHasVertexColours = false;
    m_NumVertices = m_NumFaces = m_MaxVertexInfluences = 0;
}

// False means the whole file is refused, and it travels up through every enclosing frame to Load.
// Problems of a single mesh therefore return true.
bool XFileModel::ReadDataObject(const xfile::DataObject& object, XFileFrame* parent) {
    // The stack test below stops cycles but not repetition: a chain of objects in which each one
    // refers twice to the next doubles the calls per level without ever containing itself.
    // Counting calls bounds that work at 2097152 for a file.
    if (++m_ObjectsRead > kMaxObjectsRead) {
        m_Error = "X file \"" + m_ShownPath + "\": too many objects through references";
        return false;
    }
    const xfile::Guid& type = object.GetType();
    if (type == xfile::guids::kMesh) {
        ReadMesh(object, parent);  // a mesh that cannot be read is skipped, the rest still loads
        return true;
    }
    if (type == xfile::guids::kFrameTransformMatrix) {
        Matrix44 m;
        Numbers numbers(object.GetNumbers());
        if (!numbers.Vec(&m.m[0][0], 16)) {
            m_Error = "X file \"" + m_ShownPath + "\": a frame transform needs 16 numbers";
            return false;
        }
        // Both matrices are set because a build alters the first and ResetTransforms restores it
        // from the second. If a frame holds several matrices, the last one read stands.
        parent->m_Transform = m;
        parent->m_BindTransform = m;
        return true;
    }
    if (type == xfile::guids::kFrame) {
        const std::string where = "X file \"" + m_ShownPath + "\": frame \"" + object.GetName() + "\": ";
        // The stack holds the frames currently being read, so its size is the nesting depth.
        // Limiting it here also limits the later recursive walks over the tree.
        if (m_ReadStack.size() >= kMaxFrameDepth) {
            m_Error = where + "frames nested deeper than " + std::to_string(kMaxFrameDepth);
            return false;
        }
        if (m_Frames.size() >= kMaxFrames) {
            m_Error = where + "more than " + std::to_string(kMaxFrames) + " frames";
            return false;
        }
        XFileFrame* frame = NewFrame();
        // The name is set before linking, since AddChild would otherwise see an empty one and
        // invent a name that SetName then replaces.
        frame->SetName(object.GetName());
        parent->AddChild(frame);
        // Pushed before the children are looked at, so that a frame listing itself is caught as
        // well as one listing an ancestor.
        m_ReadStack.push_back(&object);
        const auto& children = object.GetChildren();
        bool ok = true;
        for (size_t i = 0; ok && i < children.size(); ++i) {
            // A frame that holds itself or one of its ancestors would never end.
            if (std::find(m_ReadStack.begin(), m_ReadStack.end(), children[i]) != m_ReadStack.end()) {
                m_Error = where + "contains itself";
                ok = false;
                break;
            }
            ok = ReadDataObject(*children[i], frame);
        }
        m_ReadStack.pop_back();
        return ok;
    }
    return true;  // other templates (animations among them) are not part of the model
}

// False means this mesh is left out. The counters and lists of the model are touched only after
// the last such return, so a skipped mesh leaves no trace beyond a possible warning.
bool XFileModel::ReadMesh(const xfile::DataObject& object, XFileFrame* parent) {
    mesh::LoadedMesh loaded;
    std::string error;
    const mesh::LoadResult result = mesh::LoadMesh(object, m_ShownPath, loaded, error);
    if (result == mesh::LoadResult::kDamaged) {
        Warn(error);
        return false;
    }
    if (result == mesh::LoadResult::kEmpty) return false;  // nothing to draw

    auto container = std::make_unique<XFileMeshContainer>();
    XFileMeshContainer& c = *container;
    c.m_Name = object.GetName();
    c.m_Mesh.mesh = std::move(loaded.mesh);
    c.m_Mesh.skin = std::move(loaded.skin);
    c.m_Mesh.adjacency = std::move(loaded.adjacency);
    c.m_Mesh.attributeTable = c.m_Mesh.mesh->GetAttributeTable();
    if (c.m_Mesh.skin && c.m_Mesh.skin->GetNumBones() == 0) c.m_Mesh.skin.reset();  // treated as rigid
    if (c.m_Mesh.skin) {
        mesh::SkinInfo& skin = *c.m_Mesh.skin;
        if (!modelimport::PrepareSkinnedMesh(c.m_Mesh)) {
            Warn("X file \"" + m_ShownPath + "\": mesh \"" + c.m_Name + "\": its skin does not fit it");
            return false;
        }
        c.m_NumBones = skin.GetNumBones();
        // The frames are not all known yet, so the entries start as null; BindBones fills them in
        // after the file is read. A null that remains marks a bone whose frame was not found.
        c.m_ppBoneFrames.assign(c.m_NumBones, nullptr);
        c.m_ppBoneMatrices.assign(c.m_NumBones, nullptr);
        c.m_BoneOffsets.resize(c.m_NumBones);
        for (uint32_t b = 0; b < c.m_NumBones; ++b) {
            // The 64 bytes are the sixteen floats of a 4 by 4 matrix. A bone without an offset
            // keeps the value the resize gave it.
            if (const mesh::SkinInfo::Matrix* offset = skin.GetBoneOffsetMatrix(b))
                std::memcpy(&c.m_BoneOffsets[b].m[0][0], offset->data(), 64);
        }
        m_bHasSkin = true;
        m_MaxVertexInfluences = std::max(m_MaxVertexInfluences, skin.GetMaxVertexInfluences());
    }
    m_NumFaces += c.GetNumFaces();
    // Positions no face uses still count against the model's vertex limit, as they stand in the
    // file.
    m_NumVertices += c.GetNumVertices() + loaded.unusedPositions;
    const gfx::VertexElement* colour = c.m_Mesh.mesh->FindElement(gfx::kDeclUsageColor);
    if (colour && colour->type == gfx::kDeclTypeD3dColor) m_bHasVertexColours = true;

    const uint32_t count = uint32_t(loaded.materials.size());
    // The count comes from the loaded materials, and the name and texture lists are sized to it at
    // once so that one index serves for both.
    c.m_NumMaterials = count;
    c.m_MaterialNames.assign(count, std::string());
    c.m_TextureNames.assign(count, std::string());
    // Names from the material list; the exporter's own data objects inside each Material kept.
    if (const xfile::DataObject* list = FirstChild(object, xfile::guids::kMeshMaterialList)) {
        // The index moves only for Material children, so other objects in the list do not shift
        // the names: the second Material names entry 1 wherever it stands. Surplus materials are
        // ignored.
        uint32_t i = 0;
        for (const xfile::DataObject* material : list->GetChildren()) {
            if (material->GetType() != xfile::guids::kMaterial) continue;
            if (i >= count) break;
            const std::string name = material->GetName().empty() ? std::string("Unnamed_Material") : material->GetName();
            c.m_MaterialNames[i++] = name;
            if (m_ExporterVersion > 0.0f)
                for (const xfile::DataObject* data : material->GetChildren()) ReadMaterialData(name, *data, nullptr, 0);
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        const mesh::FileMaterial& fm = loaded.materials[i];
        RenMaterialColours colours;
        colours.diffuse = Vec4{fm.diffuse[0], fm.diffuse[1], fm.diffuse[2], fm.diffuse[3]};
        colours.ambient = colours.diffuse;
        // A black specular colour is taken as not given and replaced by the diffuse one, alpha
        // included: diffuse 0.8, 0.6, 0.4, 0.5 with specular 0, 0, 0 gives that same diffuse value
        // as specular.
        colours.specular = (fm.specular[0] == 0.0f && fm.specular[1] == 0.0f && fm.specular[2] == 0.0f)
                               ? colours.diffuse
                               : Vec4{fm.specular[0], fm.specular[1], fm.specular[2], 1.0f};
        colours.emissive = Vec4{fm.emissive[0], fm.emissive[1], fm.emissive[2], 1.0f};
        colours.power = fm.power;
        c.m_pMaterials.push_back(colours);
        if (!fm.texture.empty()) {
            const std::string part = FilePart(fm.texture);
            // Below version 0.99 the texture names the material, replacing the name from the list:
            // "wood\bark01.dds" gives "bark01". Parts with the same texture file name then share
            // one material when merged.
            if (m_ExporterVersion < 0.99f) c.m_MaterialNames[i] = CutExtension(part);
            // A texture called just ".tga" leaves nothing once its extension is cut. The shader
            // maps are keyed by this name, so a fixed one stands in, and PickShader knows it.
            if (c.m_MaterialNames[i].empty()) c.m_MaterialNames[i] = "MaterialWithNoName";
            // Beside the model first, then as the file wrote it.
            const std::string beside = m_Folder + part;
            // A file found beside the model is stored by its path there, without the folders the
            // exporter wrote. When it is missing, the original text is kept so that later lookups
            // can still try it.
            c.m_TextureNames[i] = TextureFileExists(beside) ? MakeTexturePath(fm.texture) : fm.texture;
        } else {
            // Materials without a texture get one common name, and since merging goes by name they
            // end up as a single material with the colours of the first.
            c.m_TextureNames[i] = "NoTexture.tga";
            c.m_MaterialNames[i] = "NoTexture";
        }
    }
    // At least one entry is needed because MaterialOf falls back to index 0. m_NumMaterials itself
    // stays at 0, as the file defined none.
    if (count == 0) {
        RenMaterialColours white;
        white.emissive = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
        white.power = 50.0f;
        c.m_pMaterials.assign(1, white);
        c.m_MaterialNames.assign(1, "Material");
        c.m_TextureNames.assign(1, "NoTexture.tga");
    }

    // New meshes go to the head of the list, so m_pMeshes is the one read last and the chain runs
    // against file order. The raw pointer is stored before the owner is moved into m_Containers;
    // the object itself does not move.
    c.m_pNext = parent->m_pMeshes;
    parent->m_pMeshes = container.get();
    ++parent->m_NumMeshes;
    m_Containers.push_back(std::move(container));
    m_bHasMeshes = true;
    return true;
}

// ============================================================ skins and finishing

void XFileModel::BindBones(XFileFrame* frame) {
    for (XFileMeshContainer* c = frame->m_pMeshes; c; c = c->m_pNext) {
        // Rigid meshes have no skin and nothing to bind. Bones are looked up by exact name, and a
        // name that matches no frame is not an error.
        const mesh::SkinInfo* skin = c->GetSkinInfo();
        if (!skin) continue;
        for (uint32_t i = 0; i < c->m_NumBones; ++i) {
            const std::string& name = skin->GetBoneName(i);
            XFileFrame* bone = nullptr;
            if (!m_pRootFrame->m_Name.empty() && m_pRootFrame->m_Name == name)
                bone = m_pRootFrame;
            else if (m_pRootFrame->m_pFirstChild)
                bone = m_pRootFrame->m_pFirstChild->Find(name);
            if (!bone && m_pRootFrame->m_pSibling) bone = m_pRootFrame->m_pSibling->Find(name);
            c->m_ppBoneFrames[i] = bone;
            // An address is kept, not a copy, so a later UpdateCombinedTransforms reaches
            // BoneMatrix without binding again.
            c->m_ppBoneMatrices[i] = bone ? &bone->m_CombinedTransform : nullptr;
        }
    }
    for (XFileFrame* child = frame->m_pFirstChild; child; child = child->m_pSibling) BindBones(child);
}

void XFileModel::ConvertToIndexedBlended(XFileFrame* frame) {
    for (XFileMeshContainer* c = frame->m_pMeshes; c; c = c->m_pNext) {
        if (!c->GetSkinInfo()) continue;
        // The conversion copies a vertex into every palette using it: the totals follow, so that
        // the vertex limit of the build sees the real count.
        const int64_t before = c->GetNumVertices();
        modelimport::ConvertToIndexedBlended(c->m_Mesh);
        // The difference is signed, as a conversion might also shrink a mesh: with 1000 vertices
        // in total, a mesh going from 300 to 340 gives 1040. The clamp keeps the unsigned total
        // from wrapping below zero.
        m_NumVertices = uint32_t(std::max<int64_t>(0, int64_t(m_NumVertices) + int64_t(c->GetNumVertices()) - before));
    }
    for (XFileFrame* child = frame->m_pFirstChild; child; child = child->m_pSibling) ConvertToIndexedBlended(child);
}

// The layout must be chosen before FinishMeshes, which converts to whatever m_pVertexDeclaration
// holds. All meshes are finished, rigid ones too, so that they share a layout and can be merged
// with the skinned ones.
void XFileModel::ConvertSkinnedMeshes() {
    m_pVertexDeclaration = modelimport::kSkinnedLayout;
    if (!m_pRootFrame) return;
    ConvertToIndexedBlended(m_pRootFrame);
    FinishMeshes(m_pRootFrame, true);
}

// With all set, even finished meshes are done again, which is needed after the target layout
// changed. Otherwise only those not yet finished are touched, so repeated builds do no double
// work.
void XFileModel::FinishMeshes(XFileFrame* frame, bool all) {
    for (XFileMeshContainer* c = frame->m_pMeshes; c; c = c->m_pNext)
        if (all || !c->m_Mesh.finished) FinishMesh(c);
    for (XFileFrame* child = frame->m_pFirstChild; child; child = child->m_pSibling) FinishMeshes(child, all);
}

void XFileModel::FinishMesh(XFileMeshContainer* container) {
    // These two receive changes, not totals: welding may report minus 20 vertices, and 1000 then
    // becomes 980. When finishing fails the totals stay as they were.
    int64_t faces = 0, vertices = 0;
    if (!modelimport::FinishMesh(container->m_Mesh, m_pVertexDeclaration, faces, vertices)) return;
    m_NumFaces = uint32_t(std::max<int64_t>(0, int64_t(m_NumFaces) + faces));
    m_NumVertices = uint32_t(std::max<int64_t>(0, int64_t(m_NumVertices) + vertices));
}

bool XFileModel::ComputeTangents(XFileMeshContainer* container) {
    return container->GetMesh() && modelimport::ComputeTangents(*container->GetMesh());
}

// Any folder in the name is dropped in favour of the model's own, and the result is passed through
// a texture variable so that it has the form such variables give their values.
std::string XFileModel::MakeTexturePath(const std::string& name) const {
    PQVariableTexture path;
    path.SetValue(m_Folder + FilePart(name));
    return path.GetValue();
}

// The first name the handle accepts wins: beside the model, then from "ArtAssets" onward, then as
// written. For "C:\work\ArtAssets\oak.tga" the second try is "ArtAssets\oak.tga", which frees the
// name from the exporting machine's folders. The fallback depends on use, as a normal map needs
// flat normals rather than a colour picture.
void XFileModel::ResolveTexture(TextureHandle& handle, const std::string& name, bool normalMap) const {
    if (!name.empty()) {
        if (handle.SetName(MakeTexturePath(name))) return;
        const size_t art = name.find("ArtAssets");
        if (art != std::string::npos && handle.SetName(name.substr(art))) return;
        if (handle.SetName(name)) return;
    }
    handle.SetName(normalMap ? "FlatNormals_N.tga" : "NoTexture.tga");
}

// ============================================================ build

void XFileModel::UpdateCombinedTransforms(XFileFrame* frame, const Matrix44& parent) {
    // Local matrix first, then the parent's, because vectors are multiplied from the left. The
    // parent must be done before its children, which the recursion ensures.
    frame->m_CombinedTransform = MatrixMultiply(frame->m_Transform, parent);
    for (XFileFrame* child = frame->m_pFirstChild; child; child = child->m_pSibling)
        UpdateCombinedTransforms(child, frame->m_CombinedTransform);
}

// The slot count has to agree with the numbering in BuildGeometry, which writes into an array of
// exactly this size. A rigid frame takes one slot and a skin one per bone, so a rigid frame and a
// skin of 12 bones make 13.
void XFileModel::CollectMeshFrames(XFileFrame* frame, std::vector<XFileFrame*>& list, uint32_t& slots) {
    if (frame->m_pMeshes) {
        list.push_back(frame);
        slots += std::max<uint32_t>(frame->m_pMeshes->m_NumBones, 1);
    }
    for (XFileFrame* child = frame->m_pFirstChild; child; child = child->m_pSibling)
        CollectMeshFrames(child, list, slots);
}

void XFileModel::MergeFrameMeshes(XFileFrame* frame, std::vector<MergeSource>& sources) const {
    // A skinned mesh gets identity because its bone matrices already place it; the frame's matrix
    // on top would move it twice. A rigid mesh has nothing but that matrix.
    for (XFileMeshContainer* c = frame->m_pMeshes; c; c = c->m_pNext)
        sources.push_back({c, c->GetSkinInfo() ? MatrixIdentity() : frame->m_CombinedTransform});
}

// Copies every source's vertices (through its matrices), indices and material ranges into one
// new 16-bit mesh of the first source's layout; a material name met before keeps its index.
// False (the target without a mesh) when nothing fits or the total passes the 16-bit limit.
bool XFileModel::AppendMeshes(const std::vector<MergeSource>& sources, XFileMeshContainer& target, bool blended) const {
    // The layout of the first finished mesh (else of the first mesh) is the merge's.
    const mesh::Mesh* first = nullptr;
    bool firstFinished = false;
    for (const MergeSource& s : sources) {
        const mesh::Mesh* m = s.container->GetMesh();
        if (!m || !mesh::IndicesValid(*m)) continue;
        // The first usable mesh is only provisional: a finished one replaces it once, since it
        // already has the target layout. Later finished meshes change nothing.
        if (!first || (s.container->m_Mesh.finished && !firstFinished)) {
            first = m;
            firstFinished = s.container->m_Mesh.finished;
        }
    }
    // Summed in 64 bits so that the totals cannot wrap before they are compared with the limit.
    // The mesh is then created at exactly this size.
    uint64_t vertexTotal = 0, faceTotal = 0;
    for (const MergeSource& s : sources) {
        const mesh::Mesh* m = s.container->GetMesh();
        if (!m || !first || !mesh::IndicesValid(*m)) continue;
        // A mesh left in another layout (a skin that could not be converted) cannot join.
        if (!SameLayout(*first, *m)) continue;
        vertexTotal += m->GetNumVertices();
        faceTotal += m->GetNumFaces();
    }
    if (!first || vertexTotal == 0 || vertexTotal > kMaxVertices) return false;
    auto merged = mesh::Mesh::Create(uint32_t(faceTotal), uint32_t(vertexTotal),
                                     uint32_t(mesh::kMeshSystemMem) | uint32_t(mesh::kMeshManaged),
                                     first->GetDeclaration());
    if (!merged) return false;
    const uint32_t stride = merged->GetStride();
    const uint16_t normalAt = OffsetOf(*merged, gfx::kDeclUsageNormal);
    const uint16_t tangentAt = OffsetOf(*merged, gfx::kDeclUsageTangent);
    const uint16_t blendAt = OffsetOf(*merged, gfx::kDeclUsageBlendIndices);
    const bool hasWeights = merged->FindElement(gfx::kDeclUsageBlendWeight) != nullptr;
    uint32_t vertexBase = 0, faceBase = 0;
    for (const MergeSource& s : sources) {
        const XFileMeshContainer& c = *s.container;
        const mesh::Mesh* m = c.GetMesh();
        // The same tests as in the counting loop. If the two differed, the copying below could run
        // past the end of the merged buffers.
        if (!m || !mesh::IndicesValid(*m) || !SameLayout(*first, *m)) continue;
        // Whole-mesh matrices, and one pair per bone.
        auto positionMatrix = [&](const Matrix44& w) {
            // With N = AxisNormaliser(w), a blended position is stored as v x inverse(N). The bind
            // matrix made in BuildGeometry is N x w, so the product of both brings the vertex back
            // to v x w, its place in the model.
            return blended ? InverseOrIdentity(AxisNormaliser(w)) : w;
        };
        auto normalMatrix = [&](const Matrix44& w) {
            // In a rigid merge normals need the inverse transpose to stay at right angles to a
            // stretched surface: a scale of 2 along x halves the normal's x part while it doubles
            // the position's.
            return blended ? AxisNormaliser(w) : MatrixTranspose(InverseOrIdentity(w));
        };
        const Matrix44 P = positionMatrix(s.world), R = normalMatrix(s.world);
        std::vector<Matrix44> boneP, boneR;
        for (uint32_t b = 0; b < c.m_NumBones; ++b) {
            const Matrix44 q = BoneMatrix(c, b);
            boneP.push_back(positionMatrix(q));
            boneR.push_back(normalMatrix(q));
        }
        // The whole vertex is copied first, so texture coordinates, colours and weights come along
        // unchanged; the loop then rewrites just the parts that depend on a matrix.
        std::memcpy(merged->GetVertex(vertexBase), m->GetVertices(), size_t(m->GetNumVertices()) * stride);
        for (uint32_t v = 0; v < m->GetNumVertices(); ++v) {
            uint8_t* p = merged->GetVertex(vertexBase + v);
            const Matrix44* vp = &P;
            const Matrix44* vr = &R;
            if (blendAt) {
                if (hasWeights) continue;  // blended vertices stay as they are
                // Without weights a vertex follows a single bone, the one in the first index byte.
                // A value beyond the mesh's bones becomes 0 and the other three bytes are cleared.
                uint32_t index = p[blendAt];
                if (index >= c.m_NumBones) index = 0;
                const uint8_t value[4] = {uint8_t(index), 0, 0, 0};
                std::memcpy(p + blendAt, value, 4);
                // A mesh without bones moves as a whole.
                if (index < boneP.size()) {
                    vp = &boneP[index];
                    vr = &boneR[index];
                }
            }
            WriteVec3(p, Vec3TransformCoord(ReadVec3(p), *vp));
            if (normalAt) WriteVec3(p + normalAt, Vec3TransformNormal(ReadVec3(p + normalAt), *vr));
            if (tangentAt) WriteVec3(p + tangentAt, Vec3TransformNormal(ReadVec3(p + tangentAt), *vr));
        }
        // Materials of a name met before keep its index.
        std::vector<uint32_t> remap(c.m_MaterialNames.size(), 0);
        // If the target holds "bark" and "leaf" and the source "leaf" and "moss", the map becomes
        // 1, 2 and only "moss" is added. The colours and texture of the first material with a name
        // are the ones kept.
        for (size_t k = 0; k < c.m_MaterialNames.size(); ++k) {
            auto found = std::find(target.m_MaterialNames.begin(), target.m_MaterialNames.end(), c.m_MaterialNames[k]);
            if (found != target.m_MaterialNames.end()) {
                remap[k] = uint32_t(found - target.m_MaterialNames.begin());
                continue;
            }
            remap[k] = uint32_t(target.m_MaterialNames.size());
            target.m_MaterialNames.push_back(c.m_MaterialNames[k]);
            // The three lists grow together, with defaults where the source is short, because one
            // material index is used for all of them.
            target.m_TextureNames.push_back(k < c.m_TextureNames.size() ? c.m_TextureNames[k] : "NoTexture.tga");
            target.m_pMaterials.push_back(k < c.m_pMaterials.size() ? c.m_pMaterials[k] : RenMaterialColours{});
        }
        for (uint32_t f = 0; f < m->GetNumFaces(); ++f) {
            for (int k = 0; k < 3; ++k)
                merged->SetIndex(size_t(faceBase + f) * 3 + size_t(k), m->GetIndex(size_t(f) * 3 + size_t(k)) + vertexBase);
            // Two translations in a row: the face's attribute gives the container's material,
            // which for palettes is not the same number, and the map then gives the merged one.
            // Bone palettes as such no longer show in the result.
            merged->GetAttributes()[faceBase + f] = remap[MaterialOf(c, m->GetAttributes()[f])];
        }
        vertexBase += m->GetNumVertices();
        faceBase += m->GetNumFaces();
    }
    mesh::RebuildAttributeTable(*merged);
    target.m_NumMaterials = uint32_t(target.m_MaterialNames.size());
    // The table is copied before the mesh is moved away on the next line, after which the local
    // pointer is empty.
    target.m_Mesh.attributeTable = merged->GetAttributeTable();
    target.m_Mesh.mesh = std::move(merged);
    return true;
}

// Finishes the merged mesh (weld, attribute sort, vertex cache, target layout), gives it tangents
// and copies it into a render mesh; one range per material.
std::unique_ptr<RenMesh> XFileModel::CompileMesh(XFileMeshContainer& work, std::vector<CompiledRange>& ranges) {
    int64_t faces = 0, vertices = 0;
    // The merged mesh has to be finished again even if its sources were, since joining them may
    // have left duplicate vertices and unsorted faces. The reported changes are dropped because
    // this working mesh is not part of the model's totals.
    work.m_Mesh.finished = false;
    modelimport::FinishMesh(work.m_Mesh, m_pVertexDeclaration, faces, vertices);
    ComputeTangents(&work);
    const mesh::Mesh& m = *work.GetMesh();
    // Checked after finishing, which may have changed the vertex count; the limit concerns what
    // actually reaches the render mesh.
    if (m.Is32Bit() || m.GetNumVertices() > kMaxVertices) return nullptr;
    auto out = std::make_unique<RenMesh>();
    out->CreateFromMesh(m);
    if (!out->GetVertexBuffer()) return nullptr;
    // The range keeps its own attribute while the material beside it is bounded, so ChooseShader
    // can index the name list without a further test.
    for (const mesh::AttributeRange& range : m.GetAttributeTable())
        ranges.push_back({range, range.attribId < work.m_MaterialNames.size() ? range.attribId : 0});
    return out;
}

// The choice is remembered by material name, not by mesh, so equal names in different frames of
// one build share a shader.
const XFileModel::ShaderChoice& XFileModel::ChooseShader(const XFileMeshContainer& mesh, uint32_t material,
                                                         ResourceShaderMap* shaderMap, RenModel& model) {
    const std::string& n = mesh.m_MaterialNames[material];
    // A material met before in this build keeps the shader it got.
    auto chosen = m_BuildShaders.find(n);
    if (chosen != m_BuildShaders.end()) return chosen->second;
    // For "art/oak.x" and material "bark" this is "Shader_oak_bark". The model's name is part of
    // it so that equal material names in different models stay apart.
    const std::string s = "Shader_" + CutExtension(FilePart(m_Path)) + "_" + n;
    ShaderChoice choice = PickShader(mesh, material, n, s, shaderMap, model);
    choice.name = s;
    return m_BuildShaders[n] = choice;
}

// Sources are tried in order: the caller's map, a registered shader of the expected name, the
// file's own definition, and finally a new shader. A candidate that yields no render shader is
// passed over, so the last step guarantees a result.
XFileModel::ShaderChoice XFileModel::PickShader(const XFileMeshContainer& mesh, uint32_t material,
                                                const std::string& n, const std::string& s,
                                                ResourceShaderMap* shaderMap, RenModel& model) {
    if (shaderMap) {
        auto hit = shaderMap->find(n);
        if (hit == shaderMap->end() && m_ExporterVersion <= 0.0f && n == "MaterialWithNoName")
            hit = shaderMap->find("NoTexture");
        if (hit != shaderMap->end()) {
            if (ResourceShader* r = hit->second.Get()) {
                if (!r->GetShader()) r->CreateRenderShader(m_bHasSkin);
                // Recorded before it is known whether a render shader exists. If there is none,
                // the search goes on and a later choice for the same name overwrites this entry.
                m_MaterialShaders[n].Set(r);
                if (r->GetShader()) return {r->GetShader(), nullptr, {}};
            }
        }
        if (m_ExporterVersion <= 0.0f) {
            // The registry holds objects of many kinds under one naming scheme, so the cast turns
            // away anything of that name that is not a shader.
            auto* named = dynamic_cast<ResourceShader*>(ObjectRegistry::Instance().FindByName(s));
            if (named) {
                m_MaterialShaders[n].Set(named);
                if (named->GetShader()) return {named->GetShader(), nullptr, {}};
            }
        }
    }
    // The shader the file defines for the material (its records become definitions once).
    if (m_ExporterVersion > 0.0f) ProcessPendingMaterialData();
    auto defined = m_ExporterVersion > 0.0f ? m_MaterialDefinitions.find(n) : m_MaterialDefinitions.end();
    if (defined != m_MaterialDefinitions.end()) {
        XFileMaterialDefinition& definition = defined->second;
        // Marked before the shader is tested. The returned choice may point at this definition,
        // and the mark keeps DiscardUnusedDefinitions from erasing it.
        definition.m_bUsed = 1;
        // The definition does not own its shader, which may have been deleted meanwhile, so the
        // pointer is confirmed with the registry before it is used.
        ResourceShader* r = ObjectRegistry::Instance().FindLiveAs<ResourceShader>(definition.m_pShader);
        if (r) {
            TakeShaderName(r, s, &RepointShaderParams);
            m_MaterialShaders[n].Set(r);
            if (!r->GetShader()) r->CreateRenderShader(m_bHasSkin);
            if (r->GetShader()) return {r->GetShader(), &definition, {}};
        }
    }
    // A new bump-specular shader on the material's texture, and the normal map named after it.
    TextureHandle diffuse(TextureHandle::kReducible);
    if (!diffuse.SetName(mesh.m_TextureNames[material])) diffuse.SetName("NoTexture.tga");
    TextureHandle normalMap(TextureHandle::kReducible);
    // The texture's own name decides: "oak.tga" looks for "oak_n.tga". The flat map leaves the
    // surface unbent when there is no such file.
    if (!normalMap.SetName(CutExtension(diffuse.GetName()) + "_n.tga")) normalMap.SetName("FlatNormals_N.tga");
    auto* shader = new RenShaderBumpSpecular(diffuse, normalMap, mesh.m_pMaterials[material],
                                             InternedName(s + (m_bHasSkin ? "_BumpSpecular_Blended" : "_BumpSpecular")),
                                             m_bHasSkin, kBumpSpecularPass);
    // Ownership splits here. Without a map nobody outside keeps shaders, so the model takes this
    // one; with a map it is wrapped in a resource that the map hands on to the caller.
    if (!shaderMap) {
        model.AddOwnedShader(shader);
        return {shader, nullptr, {}};
    }
    auto* resource = new ResourceShaderPhong(shader);
    // If the name is already taken, a unique one is derived from it instead, so the resource is
    // never left without a name.
    if (!resource->SetName(s)) resource->GenerateUniqueName(s);
    m_MaterialShaders[n].Set(resource);
    return {shader, nullptr, {}};
}

// Only a choice made from a file definition has extras. They are appended behind the main shader
// in their listed order, which becomes the order of the model's items.
void XFileModel::AddExtraShaders(const ShaderChoice& choice, const std::string& n, std::vector<RenShader*>& drawers) {
    if (!choice.definition) return;
    for (const XFileMaterialDefinition& extra : choice.definition->m_ExtraShaders) {
        ResourceShader* e = ObjectRegistry::Instance().FindLiveAs<ResourceShader>(extra.m_pShader);
        if (!e) continue;
        // While an earlier extra shader holds the name, a later one keeps its own; the map entry
        // ends at the last one.
        TakeFreeShaderName(e, choice.name + "_1");
        m_MaterialShaders[n + "_1"].Set(e);
        if (!e->GetShader()) e->CreateRenderShader(m_bHasSkin);
        if (e->GetShader()) drawers.push_back(e->GetShader());
    }
}

void XFileModel::DiscardUnusedDefinitions() {
    for (auto it = m_MaterialDefinitions.begin(); it != m_MaterialDefinitions.end();) {
        if (it->second.m_bUsed) {
            ++it;
            continue;
        }
        // Moved out before erasing, because the list of extra shaders would otherwise vanish with
        // the map entry while it is still needed below.
        XFileMaterialDefinition definition = std::move(it->second);
        it = m_MaterialDefinitions.erase(it);
        DisposeUnheldShader(definition.m_pShader);
        // Its extra shaders drew nothing either.
        for (const XFileMaterialDefinition& extra : definition.m_ExtraShaders) DisposeUnheldShader(extra.m_pShader);
    }
}

// The caller receives a new model and owns it. It is never null: when there is no tree or the
// geometry fails, the model simply comes back without meshes. A null map means the model keeps its
// newly made shaders itself.
RenModel* XFileModel::BuildRenModel(bool blended, ResourceShaderMap* shaderMap, bool baseLevel) {
    // Shaders remembered from an earlier build may belong to that build's model, so they must not
    // carry over into this one.
    m_BuildShaders.clear();
    if (blended && !m_bHasSkin) {
        // Every mesh into the skinned layout, each frame one bone slot.
        m_bHasSkin = true;
        // This change is lasting: a later build from the same object, rigid or not, also finds the
        // skinned layout and m_bHasSkin set.
        m_pVertexDeclaration = modelimport::kSkinnedLayout;
        if (m_pRootFrame) {
            ConvertToIndexedBlended(m_pRootFrame);
            FinishMeshes(m_pRootFrame, true);
        }
    } else if (m_pRootFrame) {
        FinishMeshes(m_pRootFrame, false);
    }
    RenModel* model = blended ? static_cast<RenModel*>(new RenModelBlended()) : new RenModelRigid();
    if (m_pRootFrame) BuildGeometry(*model, blended, shaderMap, baseLevel);
    // The caller's map is replaced, not extended. When the caller passes m_MaterialShaders itself
    // there is nothing to copy, and the clear below empties it.
    if (shaderMap && shaderMap != &m_MaterialShaders) *shaderMap = m_MaterialShaders;
    m_MaterialShaders.clear();
    DiscardUnusedDefinitions();
    return model;
}

void XFileModel::BuildGeometry(RenModel& model, bool blended, ResourceShaderMap* shaderMap, bool baseLevel) {
    // The combined matrices must come from the bind pose and be ready before slots are assigned,
    // since the slot step alters m_Transform and relies on the combined values staying as they are
    // here.
    m_pRootFrame->ResetTransforms();
    UpdateCombinedTransforms(m_pRootFrame, MatrixIdentity());
    if (m_NumVertices > kMaxVertices) return;
    std::vector<XFileFrame*> frames;
    uint32_t slots = 0;
    CollectMeshFrames(m_pRootFrame, frames, slots);
    // A rigid model has no slots, so the count gathered with the frames is dropped and the bone
    // list stays empty.
    if (!blended) slots = 0;
    std::vector<RenModelBoneInfo> bones(slots);

    // Bone slots: one per bone of a frame's skin (hung on the bone's frame as a new child that
    // carries the slot), else one for the frame itself.
    if (blended) {
        // Slots count from 1 because 0 marks a frame without one; the entry for slot h is
        // therefore bones[h - 1].
        uint32_t h = 1;
        for (XFileFrame* frame : frames) {
            XFileMeshContainer& c = *frame->m_pMeshes;
            if (c.m_NumBones == 0) {
                frame->m_BoneIndex = h;
                bones[h - 1] = RenModelBoneInfo(h, 0, frame->m_Name);
                // With the parent's matrix applied, N x local x parent equals N x combined, which
                // is the bind matrix stored for this slot further down. In the bind pose the
                // slot's frame and its bind matrix thus agree.
                frame->m_Transform = MatrixMultiply(AxisNormaliser(frame->m_CombinedTransform), frame->m_Transform);
                ++h;
                continue;
            }
            for (uint32_t i = 0; i < c.m_NumBones; ++i, ++h) {
                XFileFrame* boneFrame = c.m_ppBoneFrames[i];
                const std::string& boneName = boneFrame ? boneFrame->m_Name : c.GetSkinInfo()->GetBoneName(i);
                const std::string name =
                    !frame->m_Name.empty() && !boneName.empty() ? frame->m_Name + "_" + boneName : boneName;
                // The slot is filled even when the frame is missing, because vertices refer to
                // bones by position and a gap would shift every later one.
                bones[h - 1] = RenModelBoneInfo(h, 0, name);
                if (!boneFrame) continue;  // a bone naming no frame has nothing to hang from
                const Matrix44 q = BoneMatrix(c, i);
                XFileFrame* attached = NewFrame();
                attached->SetName(name);
                attached->m_BoneIndex = h;
                // Hung below the bone's frame this gives N x offset x combined, the same product
                // as the bind matrix pushed for the slot later.
                attached->m_Transform = MatrixMultiply(AxisNormaliser(q), c.m_BoneOffsets[i]);
                boneFrame->AddChild(attached);
                // The slot belongs to the attached child, so the bone's frame itself must not be
                // taken for a slot by FindBoneAncestor.
                boneFrame->m_BoneIndex = 0;
            }
        }
    }

    auto items = std::make_unique<RenModel::ItemList>();
    std::vector<Matrix44> bindMatrices;
    std::unique_ptr<RenMesh> merged;
    RenShader* raw = RenShaderRawGeometry::Shared(m_bHasSkin);
    // One part per range, drawn by its material's shader and by the raw-geometry shader.
    auto addParts = [&](const XFileMeshContainer& work, const std::vector<CompiledRange>& ranges, uint32_t vertexBase,
                        uint32_t indexBase, uint32_t firstSlot, uint32_t slotCount) {
        // Ranges count within their own part, so the bases move them to where the part lies in the
        // merged mesh. Faces become indices by a factor of three: face 10 with an index base of
        // 300 starts at index 330.
        for (const CompiledRange& r : ranges) {
            const ShaderChoice choice = ChooseShader(work, r.material, shaderMap, model);
            const RenModelComponent part(&model, firstSlot, slotCount, RENPT_TRIANGLELIST, 0,
                                         r.range.vertexStart + vertexBase, r.range.vertexCount,
                                         r.range.faceStart * 3 + indexBase, r.range.faceCount, merged.get());
            std::vector<RenShader*> drawers{choice.shader};
            AddExtraShaders(choice, work.m_MaterialNames[r.material], drawers);
            // An overlay (a blended material) lies on other geometry: it casts no shadow of its own.
            auto* material = dynamic_cast<RenShaderMaterial*>(choice.shader);
            if (!material || !material->GetMaterial().alphaBlended) drawers.push_back(raw);
            for (RenShader* drawer : drawers) {
                auto* item = new RenModelComponentRef;
                item->shader = drawer;
                // Every item gets its own copy of the component, since each is later pointed at
                // the mesh, and on failure deleted, item by item.
                item->component = new RenModelComponent(part);
                items->push_back(item);
            }
        }
    };
    bool geometry = true;
    if (!blended) {
        std::vector<MergeSource> sources;
        for (XFileFrame* frame : frames) MergeFrameMeshes(frame, sources);
        XFileMeshContainer work;
        std::vector<CompiledRange> ranges;
        // The mesh is compiled only after a successful merge, and the assignment inside the
        // condition makes a null result count as failure too.
        geometry = AppendMeshes(sources, work, false) && (merged = CompileMesh(work, ranges));
        if (geometry) addParts(work, ranges, 0, 0, 0, 0);
    } else {
        for (XFileFrame* frame : frames) {
            const XFileMeshContainer& c = *frame->m_pMeshes;
            // Bind matrices are pushed in the same order as slots were numbered, so their count so
            // far is the index of this frame's first entry: after a rigid frame, a skin of 12
            // bones starts at index 1 and takes slots 2 to 13.
            const uint32_t b = uint32_t(bindMatrices.size());
            const uint32_t slotCount = std::max<uint32_t>(c.m_NumBones, 1);
            if (c.m_NumBones == 0) {
                const Matrix44& w = frame->m_CombinedTransform;
                bindMatrices.push_back(MatrixMultiply(AxisNormaliser(w), w));
                if (XFileFrame* ancestor = frame->FindBoneAncestor()) bones[b].second = ancestor->m_BoneIndex;
            }
            for (uint32_t i = 0; i < c.m_NumBones; ++i) {
                const Matrix44 q = BoneMatrix(c, i);
                bindMatrices.push_back(MatrixMultiply(AxisNormaliser(q), q));
                if (XFileFrame* boneFrame = c.m_ppBoneFrames[i])
                    if (XFileFrame* ancestor = boneFrame->FindBoneAncestor()) bones[b + i].second = ancestor->m_BoneIndex;
            }
            std::vector<MergeSource> sources;
            MergeFrameMeshes(frame, sources);
            XFileMeshContainer work;
            std::vector<CompiledRange> ranges;
            std::unique_ptr<RenMesh> part;
            // One frame that cannot be merged gives up the whole geometry, because a model with a
            // part missing would no longer match its bones.
            if (!AppendMeshes(sources, work, true) || !(part = CompileMesh(work, ranges))) {
                geometry = false;
                break;
            }
            uint32_t vertexBase = 0, indexBase = 0;
            if (!merged || !merged->GetVertexBuffer()) {
                merged = std::move(part);
            } else {
                // The bases are read before the append makes the mesh longer: with 500 vertices
                // already there, vertex 20 of the new part becomes 520. For the first part both
                // stay 0.
                vertexBase = merged->GetVertexCount();
                indexBase = merged->GetIndexCount();
                if (uint64_t(vertexBase) + part->GetVertexCount() > kMaxVertices) {
                    geometry = false;
                    break;
                }
                merged->Append(*part, true);
            }
            addParts(work, ranges, vertexBase, indexBase, b + 1, slotCount);
        }
    }
    // Built after the slots are assigned, since it needs the attached frames and altered
    // transforms. The skeleton is set even when the geometry failed.
    model.SetSkeleton(BuildSkeleton());
    if (geometry && merged && merged->GetVertexBuffer()) {
        // Parts made before an append point at the mesh that grew: it stays the same object.
        for (RenModelComponentRef* item : *items) item->component->mesh = merged.get();
        // The mesh and the item list are released to the model, which from here on is responsible
        // for them; nothing below may touch them.
        model.Initialise(merged.release(), nullptr, items.release(), bindMatrices, bones, nullptr, true, false, baseLevel);
        return;
    }
    // Without geometry the items were never handed over, and the list holds plain pointers, so
    // they are freed by hand. Their shaders are left alone, as those belong to the model, to
    // resources or are shared.
    for (RenModelComponentRef* item : *items) {
        delete item->component;
        delete item;
    }
}
