#include "models/XFileModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include "core/DebugStreams.h"
#include "core/FileManager.h"
#include "core/ObjectRegistry.h"
#include "models/animation/Skeleton.h"
#include "models/import/XFileAnimation.h"
#include "platform/math/Math.h"
#include "platform/xfile/XFile.h"
#include "render/device/RenBuffers.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModelKinds.h"
#include "render/shaders/ResourceShaderPhong.h"

namespace {

constexpr uint32_t kRigidStride = 48;
constexpr uint32_t kSkinnedStride = 52;
constexpr uint32_t kBumpSpecularPass = 5;
constexpr uint32_t kNoIndex = 0xFFFFFFFFu;

// ------------------------------------------------------------ small helpers

std::string FilePart(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A whole, non-negative number that fits 32 bits.
using Numbers = xfile::NumberReader;

const xfile::DataObject* FirstChild(const xfile::DataObject& object, const xfile::Guid& type) {
    for (const xfile::DataObject* child : object.GetChildren())
        if (child->GetType() == type) return child;
    return nullptr;
}

uint32_t ColourOf(const float rgba[4]) {
    auto byte = [](float v) -> uint32_t {
        if (v >= 1.0f) return 255;
        if (!(v > 0.0f)) return 0;
        return uint32_t(v * 255.0f + 0.5f);
    };
    return (byte(rgba[3]) << 24) | (byte(rgba[0]) << 16) | (byte(rgba[1]) << 8) | byte(rgba[2]);
}

// The axis normaliser of a matrix: the diagonal that takes the scale out of its upper 3x3 part
// (and the mirror out of its third axis). A zero-length axis keeps scale 1.
Matrix44 AxisNormaliser(const Matrix44& m) {
    const Vec3 c0{m.m[0][0], m.m[1][0], m.m[2][0]};
    const Vec3 c1{m.m[0][1], m.m[1][1], m.m[2][1]};
    const Vec3 c2{m.m[0][2], m.m[1][2], m.m[2][2]};
    auto inverseLength = [](const Vec3& v) {
        const float length = std::sqrt(Vec3Dot(v, v));
        return length > 1e-20f ? 1.0f / length : 1.0f;
    };
    const float k = Vec3Dot(Vec3Cross(c0, c1), c2) < 0.0f ? -1.0f : 1.0f;
    Matrix44 n;
    n.m[0][0] = inverseLength(c0);
    n.m[1][1] = inverseLength(c1);
    n.m[2][2] = k * inverseLength(c2);
    return n;
}

Matrix44 InverseOrIdentity(const Matrix44& m) {
    Matrix44 out;
    if (!MatrixInverse(out, nullptr, m)) return MatrixIdentity();
    return out;
}

void Put(std::vector<uint8_t>& out, size_t at, const void* data, size_t size) {
    std::memcpy(out.data() + at, data, size);
}

// The merged mesh one part of a build compiles: vertices, triangles and the material names the
// triangles' attributes select.
struct WorkMesh {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    std::vector<uint32_t> colours;
    std::vector<uint32_t> indices;
    std::vector<uint32_t> attributes;
    std::vector<std::string> names;
    // Where each material came from: the container and its material index.
    std::vector<std::pair<const XFileMeshContainer*, uint32_t>> sources;
};

// Appends a container, its positions through P and its normals through R.
void AppendMesh(const XFileMeshContainer& source, WorkMesh& target, const Matrix44& P, const Matrix44& R) {
    const uint32_t base = uint32_t(target.positions.size());
    for (size_t i = 0; i < source.positions.size(); ++i) {
        target.positions.push_back(Vec3TransformCoord(source.positions[i], P));
        target.normals.push_back(Vec3TransformNormal(source.normals[i], R));
        target.uvs.push_back(source.uvs[i]);
        target.colours.push_back(source.colours[i]);
    }
    for (uint32_t index : source.indices) target.indices.push_back(index + base);
    std::vector<uint32_t> remap(source.m_MaterialNames.size(), 0);
    for (size_t m = 0; m < source.m_MaterialNames.size(); ++m) {
        auto found = std::find(target.names.begin(), target.names.end(), source.m_MaterialNames[m]);
        if (found != target.names.end()) {
            remap[m] = uint32_t(found - target.names.begin());
        } else {
            remap[m] = uint32_t(target.names.size());
            target.names.push_back(source.m_MaterialNames[m]);
            target.sources.emplace_back(&source, uint32_t(m));
        }
    }
    for (uint32_t attribute : source.attributes) target.attributes.push_back(attribute < remap.size() ? remap[attribute] : 0);
}

// The texture-space direction of growing v per vertex, the way the bump shaders read it.
std::vector<Vec3> ComputeTangents(const WorkMesh& mesh) {
    const size_t count = mesh.positions.size();
    std::vector<Vec3> s(count), t(count), out(count);
    for (size_t f = 0; f + 2 < mesh.indices.size(); f += 3) {
        const uint32_t i0 = mesh.indices[f], i1 = mesh.indices[f + 1], i2 = mesh.indices[f + 2];
        const Vec3 e1 = mesh.positions[i1] - mesh.positions[i0];
        const Vec3 e2 = mesh.positions[i2] - mesh.positions[i0];
        const float du1 = mesh.uvs[i1].x - mesh.uvs[i0].x, dv1 = mesh.uvs[i1].y - mesh.uvs[i0].y;
        const float du2 = mesh.uvs[i2].x - mesh.uvs[i0].x, dv2 = mesh.uvs[i2].y - mesh.uvs[i0].y;
        const float det = du1 * dv2 - du2 * dv1;
        const float r = std::fabs(det) <= 0.0001f ? 1.0f : 1.0f / det;
        const Vec3 sd = (e1 * dv2 - e2 * dv1) * r;
        const Vec3 td = (e2 * du1 - e1 * du2) * r;
        for (uint32_t i : {i0, i1, i2}) {
            s[i] = s[i] + sd;
            t[i] = t[i] + td;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const Vec3 n = Vec3Normalize(mesh.normals[i]);
        const Vec3 sn = Vec3Normalize(s[i]);
        const Vec3 tn = Vec3Normalize(t[i]);
        out[i] = (Vec3Dot(tn, tn) <= 0.0001f && Vec3Dot(sn, sn) > 0.0001f) ? Vec3Cross(n, sn) : tn;
    }
    return out;
}

// One material's range of a compiled mesh.
struct Range {
    uint32_t material = 0;
    uint32_t faceStart = 0, faceCount = 0;
    uint32_t vertexMin = 0, vertexMax = 0;
};

// Sorts the triangles by material, orders the vertices by first use, and writes the vertices in
// the model layout and the 16-bit indices into a new mesh.
std::unique_ptr<RenMesh> CompileWork(WorkMesh& mesh, bool skinned, std::vector<Range>& ranges) {
    const uint32_t faces = uint32_t(mesh.attributes.size());
    std::vector<uint32_t> order(faces);
    for (uint32_t f = 0; f < faces; ++f) order[f] = f;
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return mesh.attributes[a] < mesh.attributes[b]; });
    std::vector<uint32_t> vertexOf(mesh.positions.size(), kNoIndex);
    std::vector<uint32_t> newToOld;
    std::vector<uint16_t> indices;
    indices.reserve(size_t(faces) * 3);
    for (uint32_t k = 0; k < faces; ++k) {
        const uint32_t f = order[k];
        if (ranges.empty() || ranges.back().material != mesh.attributes[f]) {
            Range range;
            range.material = mesh.attributes[f];
            range.faceStart = k;
            range.vertexMin = kNoIndex;
            ranges.push_back(range);
        }
        Range& range = ranges.back();
        ++range.faceCount;
        for (int c = 0; c < 3; ++c) {
            const uint32_t old = mesh.indices[size_t(f) * 3 + size_t(c)];
            if (vertexOf[old] == kNoIndex) {
                vertexOf[old] = uint32_t(newToOld.size());
                newToOld.push_back(old);
            }
            const uint32_t v = vertexOf[old];
            range.vertexMin = std::min(range.vertexMin, v);
            range.vertexMax = std::max(range.vertexMax, v);
            indices.push_back(uint16_t(v));
        }
    }
    const std::vector<Vec3> tangents = ComputeTangents(mesh);
    const uint32_t stride = skinned ? kSkinnedStride : kRigidStride;
    std::vector<uint8_t> vertices(newToOld.size() * stride, 0);
    for (size_t v = 0; v < newToOld.size(); ++v) {
        const uint32_t old = newToOld[v];
        const size_t at = v * stride;
        if (skinned) {
            // Position, blend indices (every vertex on the part's first slot), normal, uv,
            // tangent, colour.
            Put(vertices, at, &mesh.positions[old], 12);
            Put(vertices, at + 16, &mesh.normals[old], 12);
            Put(vertices, at + 28, &mesh.uvs[old], 8);
            Put(vertices, at + 36, &tangents[old], 12);
            Put(vertices, at + 48, &mesh.colours[old], 4);
        } else {
            Put(vertices, at, &mesh.positions[old], 12);
            Put(vertices, at + 12, &mesh.normals[old], 12);
            Put(vertices, at + 24, &mesh.colours[old], 4);
            Put(vertices, at + 28, &mesh.uvs[old], 8);
            Put(vertices, at + 36, &tangents[old], 12);
        }
    }
    auto out = std::make_unique<RenMesh>();
    RenMeshSource source;
    source.bytesPerVertex = stride;
    source.vertexCount = uint32_t(newToOld.size());
    source.vertices = vertices.data();
    source.faceCount = faces;
    source.indices = indices.data();
    out->CreateFromMesh(&source);
    return out;
}

}  // namespace

// ============================================================ frames

XFileFrame::XFileFrame() {
    m_Transform = MatrixIdentity();
    m_BindTransform = MatrixIdentity();
    m_CombinedTransform = MatrixIdentity();
}

XFileFrame* XFileFrame::Find(const std::string& name) {
    for (XFileFrame* frame = this; frame; frame = frame->m_pSibling) {
        if (!frame->m_Name.empty() && frame->m_Name == name) return frame;
        if (frame->m_pFirstChild)
            if (XFileFrame* found = frame->m_pFirstChild->Find(name)) return found;
    }
    return nullptr;
}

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

void XFileFrame::ResetTransforms() {
    for (XFileFrame* frame = this; frame; frame = frame->m_pSibling) {
        frame->m_Transform = frame->m_BindTransform;
        if (frame->m_pFirstChild) frame->m_pFirstChild->ResetTransforms();
    }
}

XFileFrame* XFileFrame::FindBoneAncestor() {
    for (XFileFrame* frame = m_pParent; frame; frame = frame->m_pParent)
        if (frame->m_BoneIndex != 0 && frame->m_BoneIndex != m_BoneIndex) return frame;
    return nullptr;
}

// ============================================================ import

XFileModel::XFileModel(const std::string& path) : m_Path(path) {
    const size_t slash = path.find_last_of("\\/");
    m_Folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    if (path.size() < 2) {
        m_Error = "X file \"" + path + "\": no such file";
        return;
    }
    std::unique_ptr<FileReader> reader = FileManager::Instance().OpenReader(path);
    if (!reader || reader->Size() == 0) {
        m_Error = "X file \"" + path + "\": not found";
        return;
    }
    Load(reader->Data(), reader->Size());
}

XFileModel::XFileModel(const std::string& path, const uint8_t* data, size_t size) : m_Path(path) {
    const size_t slash = path.find_last_of("\\/");
    m_Folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    Load(data, size);
}

XFileModel::~XFileModel() = default;

XFileFrame* XFileModel::NewFrame() {
    m_Frames.push_back(std::make_unique<XFileFrame>());
    return m_Frames.back().get();
}

void XFileModel::Load(const uint8_t* data, size_t size) {
    xfile::Document document;
    if (!document.Parse(data, size, m_Path)) {
        m_Error = document.GetError();
        return;
    }
    m_pRootFrame = NewFrame();
    bool ok = true;
    for (const xfile::DataObject* object : document.GetTopLevel()) {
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
    if (!ok) {
        // A damaged file is refused whole: no half-read model goes on to be compiled.
        m_pRootFrame = nullptr;
        m_Frames.clear();
        m_Containers.clear();
        m_bHasMeshes = false;
        m_NumVertices = m_NumFaces = 0;
    }
}

bool XFileModel::ReadDataObject(const xfile::DataObject& object, XFileFrame* parent) {
    const xfile::Guid& type = object.GetType();
    if (type == xfile::guids::kMesh) return ReadMesh(object, parent);
    if (type == xfile::guids::kFrameTransformMatrix) {
        Matrix44 m;
        Numbers numbers(object.GetNumbers());
        if (!numbers.Vec(&m.m[0][0], 16)) {
            m_Error = "X file \"" + m_Path + "\": a frame transform needs 16 numbers";
            return false;
        }
        parent->m_Transform = m;
        parent->m_BindTransform = m;
        return true;
    }
    if (type == xfile::guids::kFrame) {
        XFileFrame* frame = NewFrame();
        frame->SetName(object.GetName());
        parent->AddChild(frame);
        const auto& children = object.GetChildren();
        for (size_t i = 0; i < children.size(); ++i) {
            // A frame named by reference would be a second parent of the same subtree.
            if (object.IsReference(i) && children[i]->GetType() == xfile::guids::kFrame) continue;
            if (!ReadDataObject(*children[i], frame)) return false;
        }
        return true;
    }
    return true;  // other templates (animations among them) are not part of the model
}

bool XFileModel::ReadMesh(const xfile::DataObject& object, XFileFrame* parent) {
    const std::string where = "X file \"" + m_Path + "\": mesh \"" + object.GetName() + "\": ";
    auto fail = [&](const std::string& why) {
        m_Error = where + why;
        return false;
    };
    // Positions and faces, each count checked against the numbers that follow it.
    Numbers numbers(object.GetNumbers());
    uint32_t vertexCount = 0, faceCount = 0;
    if (!numbers.Count(vertexCount) || uint64_t(vertexCount) * 3 > numbers.Remaining())
        return fail("vertex count larger than its data");
    std::vector<Vec3> positions(vertexCount);
    for (Vec3& p : positions)
        if (!numbers.Vec(&p.x, 3)) return fail("bad vertex");
    if (!numbers.Count(faceCount) || uint64_t(faceCount) * 4 > numbers.Remaining())
        return fail("face count larger than its data");
    std::vector<uint32_t> faceStarts(faceCount + 1, 0);
    std::vector<uint32_t> corners;
    for (uint32_t f = 0; f < faceCount; ++f) {
        uint32_t n = 0;
        if (!numbers.Count(n) || n < 3 || n > numbers.Remaining()) return fail("bad face " + std::to_string(f));
        faceStarts[f] = uint32_t(corners.size());
        for (uint32_t c = 0; c < n; ++c) {
            uint32_t index = 0;
            if (!numbers.Count(index) || index >= vertexCount) return fail("face index outside the vertices");
            corners.push_back(index);
        }
    }
    faceStarts[faceCount] = uint32_t(corners.size());

    // Normals: their own list, indexed per face corner.
    std::vector<Vec3> normalList;
    std::vector<uint32_t> normalOfCorner(corners.size(), kNoIndex);
    if (const xfile::DataObject* normals = FirstChild(object, xfile::guids::kMeshNormals)) {
        Numbers n(normals->GetNumbers());
        uint32_t count = 0, faces = 0;
        if (!n.Count(count) || uint64_t(count) * 3 > n.Remaining()) return fail("normal count larger than its data");
        normalList.resize(count);
        for (Vec3& v : normalList)
            if (!n.Vec(&v.x, 3)) return fail("bad normal");
        if (!n.Count(faces) || faces != faceCount) return fail("normal faces unlike the mesh's faces");
        for (uint32_t f = 0; f < faceCount; ++f) {
            uint32_t corners_n = 0;
            if (!n.Count(corners_n) || corners_n != faceStarts[f + 1] - faceStarts[f])
                return fail("normal face unlike the mesh's face");
            for (uint32_t c = 0; c < corners_n; ++c) {
                uint32_t index = 0;
                if (!n.Count(index) || index >= count) return fail("normal index outside the normals");
                normalOfCorner[faceStarts[f] + c] = index;
            }
        }
    }
    std::vector<Vec2> uvList(vertexCount, Vec2{0.0f, 0.0f});
    if (const xfile::DataObject* coords = FirstChild(object, xfile::guids::kMeshTextureCoords)) {
        Numbers n(coords->GetNumbers());
        uint32_t count = 0;
        if (!n.Count(count) || count != vertexCount || uint64_t(count) * 2 > n.Remaining())
            return fail("texture coordinates unlike the vertices");
        for (Vec2& uv : uvList)
            if (!n.Vec(&uv.x, 2)) return fail("bad texture coordinate");
    }
    std::vector<uint32_t> colourList(vertexCount, 0xFFFFFFFFu);
    bool hasColours = false;
    if (const xfile::DataObject* colours = FirstChild(object, xfile::guids::kMeshVertexColors)) {
        Numbers n(colours->GetNumbers());
        uint32_t count = 0;
        if (!n.Count(count) || uint64_t(count) * 5 > n.Remaining()) return fail("colour count larger than its data");
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t index = 0;
            float rgba[4];
            if (!n.Count(index) || index >= vertexCount || !n.Vec(rgba, 4)) return fail("bad vertex colour");
            colourList[index] = ColourOf(rgba);
        }
        hasColours = true;
    }

    auto mesh = std::make_unique<XFileMeshContainer>();
    mesh->m_Name = object.GetName();
    std::vector<uint32_t> faceMaterials(faceCount, 0);
    if (const xfile::DataObject* list = FirstChild(object, xfile::guids::kMeshMaterialList)) {
        ReadMaterials(*list, *mesh, faceCount, faceMaterials);
        if (!m_Error.empty()) return false;
    }
    if (mesh->m_NumMaterials == 0) {
        RenMaterialColours white;
        white.emissive = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
        white.power = 50.0f;
        mesh->m_pMaterials.assign(1, white);
        mesh->m_MaterialNames.assign(1, "Material");
        mesh->m_TextureNames.assign(1, "NoTexture.tga");
        std::fill(faceMaterials.begin(), faceMaterials.end(), 0);
    }

    // A vertex per distinct (position, normal) pair; faces fanned into triangles.
    std::unordered_map<uint64_t, uint32_t> vertexOf;
    std::vector<uint32_t> cornerVertex(corners.size());
    for (size_t c = 0; c < corners.size(); ++c) {
        const uint64_t key = (uint64_t(corners[c]) << 32) | normalOfCorner[c];
        auto [it, added] = vertexOf.emplace(key, uint32_t(mesh->positions.size()));
        if (added) {
            mesh->positions.push_back(positions[corners[c]]);
            mesh->normals.push_back(normalOfCorner[c] == kNoIndex ? Vec3{0.0f, 0.0f, 0.0f}
                                                                  : normalList[normalOfCorner[c]]);
            mesh->uvs.push_back(uvList[corners[c]]);
            mesh->colours.push_back(colourList[corners[c]]);
        }
        cornerVertex[c] = it->second;
    }
    for (uint32_t f = 0; f < faceCount; ++f) {
        for (uint32_t c = faceStarts[f] + 1; c + 1 < faceStarts[f + 1]; ++c) {
            mesh->indices.push_back(cornerVertex[faceStarts[f]]);
            mesh->indices.push_back(cornerVertex[c]);
            mesh->indices.push_back(cornerVertex[c + 1]);
            mesh->attributes.push_back(faceMaterials[f]);
        }
    }
    // Positions no face uses still count against the model's vertex limit, as they stand in the
    // file; the build leaves them out.
    std::vector<bool> used(vertexCount, false);
    for (uint32_t corner : corners) used[corner] = true;
    m_NumVertices += mesh->GetNumVertices() + uint32_t(std::count(used.begin(), used.end(), false));
    m_NumFaces += mesh->GetNumFaces();
    if (hasColours) m_bHasVertexColours = true;
    mesh->m_pNext = parent->m_pMeshes;
    parent->m_pMeshes = mesh.get();
    ++parent->m_NumMeshes;
    m_Containers.push_back(std::move(mesh));
    m_bHasMeshes = true;
    return true;
}

void XFileModel::ReadMaterials(const xfile::DataObject& list, XFileMeshContainer& mesh, uint32_t faceCount,
                               std::vector<uint32_t>& faceMaterials) {
    const std::string where = "X file \"" + m_Path + "\": material list of \"" + mesh.m_Name + "\": ";
    Numbers n(list.GetNumbers());
    uint32_t materialCount = 0, indexCount = 0;
    if (!n.Count(materialCount) || !n.Count(indexCount) || indexCount > n.Remaining()) {
        m_Error = where + "counts larger than their data";
        return;
    }
    for (uint32_t i = 0; i < indexCount; ++i) {
        uint32_t material = 0;
        if (!n.Count(material) || material >= materialCount) {
            m_Error = where + "face material outside the materials";
            return;
        }
        if (i < faceCount) faceMaterials[i] = material;
    }
    // Faces past the list take the list's last material.
    for (uint32_t f = indexCount; f < faceCount && indexCount > 0; ++f) faceMaterials[f] = faceMaterials[indexCount - 1];

    std::vector<const xfile::DataObject*> materials;
    for (const xfile::DataObject* child : list.GetChildren())
        if (child->GetType() == xfile::guids::kMaterial && materials.size() < materialCount) materials.push_back(child);
    if (materials.size() < materialCount) {
        m_Error = where + "fewer materials than its count";
        return;
    }
    for (const xfile::DataObject* material : materials) {
        Numbers m(material->GetNumbers());
        float face[4], power = 0.0f, specular[3], emissive[3];
        if (!m.Vec(face, 4) || !m.Float(power) || !m.Vec(specular, 3) || !m.Vec(emissive, 3)) {
            m_Error = where + "material \"" + material->GetName() + "\" needs 11 numbers";
            return;
        }
        RenMaterialColours colours;
        colours.diffuse = Vec4{face[0], face[1], face[2], face[3]};
        colours.ambient = colours.diffuse;
        colours.specular = (specular[0] == 0.0f && specular[1] == 0.0f && specular[2] == 0.0f)
                               ? colours.diffuse
                               : Vec4{specular[0], specular[1], specular[2], 1.0f};
        colours.emissive = Vec4{emissive[0], emissive[1], emissive[2], 1.0f};
        colours.power = power;
        std::string name = material->GetName().empty() ? std::string("Unnamed_Material") : material->GetName();
        std::string texture;
        const xfile::DataObject* file = FirstChild(*material, xfile::guids::kTextureFilename);
        if (file && !file->GetStrings().empty() && !file->GetStrings().front().empty()) {
            const std::string& written = file->GetStrings().front();
            const std::string part = FilePart(written);
            if (m_ExporterVersion < 0.99f) name = CutExtension(part);
            if (name.empty()) name = "MaterialWithNoName";
            texture = m_Folder + part;
            if (!FileManager::Instance().FileExists(texture)) texture = written;
        } else {
            texture = "NoTexture.tga";
            name = "NoTexture";
        }
        mesh.m_pMaterials.push_back(colours);
        mesh.m_MaterialNames.push_back(name);
        mesh.m_TextureNames.push_back(texture);
    }
    mesh.m_NumMaterials = materialCount;
}

// ============================================================ build

void XFileModel::UpdateCombinedTransforms(XFileFrame* frame, const Matrix44& parent) {
    frame->m_CombinedTransform = MatrixMultiply(frame->m_Transform, parent);
    for (XFileFrame* child = frame->m_pFirstChild; child; child = child->m_pSibling)
        UpdateCombinedTransforms(child, frame->m_CombinedTransform);
}

void XFileModel::CollectMeshFrames(XFileFrame* frame, std::vector<XFileFrame*>& list) {
    if (frame->m_pMeshes) list.push_back(frame);
    for (XFileFrame* child = frame->m_pFirstChild; child; child = child->m_pSibling) CollectMeshFrames(child, list);
}

RenShader* XFileModel::ChooseShader(const XFileMeshContainer& mesh, uint32_t material, ResourceShaderMap* shaderMap,
                                    RenModel& model) {
    const std::string& n = mesh.m_MaterialNames[material];
    const std::string s = "Shader_" + CutExtension(FilePart(m_Path)) + "_" + n;
    // A material met before in this build keeps the shader it got.
    auto chosen = m_BuildShaders.find(n);
    if (chosen != m_BuildShaders.end()) return chosen->second;
    RenShader* shader = PickShader(mesh, material, n, s, shaderMap, model);
    m_BuildShaders[n] = shader;
    return shader;
}

RenShader* XFileModel::PickShader(const XFileMeshContainer& mesh, uint32_t material, const std::string& n,
                                  const std::string& s, ResourceShaderMap* shaderMap, RenModel& model) {
    if (shaderMap) {
        auto hit = shaderMap->find(n);
        if (hit == shaderMap->end() && m_ExporterVersion <= 0.0f && n == "MaterialWithNoName")
            hit = shaderMap->find("NoTexture");
        if (hit != shaderMap->end()) {
            if (ResourceShader* r = hit->second.Get()) {
                if (!r->GetShader()) r->CreateRenderShader(m_bHasSkin);
                m_MaterialShaders[n].Set(r);
                if (r->GetShader()) return r->GetShader();
            }
        }
        if (m_ExporterVersion <= 0.0f) {
            auto* named = dynamic_cast<ResourceShader*>(ObjectRegistry::Instance().FindByName(s));
            if (named) {
                m_MaterialShaders[n].Set(named);
                if (named->GetShader()) return named->GetShader();
            }
        }
    }
    // A new bump-specular shader on the material's texture, and the normal map named after it.
    TextureHandle diffuse(TextureHandle::kReducible);
    if (!diffuse.SetName(mesh.m_TextureNames[material])) diffuse.SetName("NoTexture.tga");
    TextureHandle normalMap(TextureHandle::kReducible);
    if (!normalMap.SetName(CutExtension(diffuse.GetName()) + "_n.tga")) normalMap.SetName("FlatNormals_N.tga");
    auto* shader = new RenShaderBumpSpecular(diffuse, normalMap, mesh.m_pMaterials[material],
                                             InternedName(s + (m_bHasSkin ? "_BumpSpecular_Blended" : "_BumpSpecular")),
                                             m_bHasSkin, kBumpSpecularPass);
    if (!shaderMap) {
        model.AddOwnedShader(shader);
        return shader;
    }
    auto* resource = new ResourceShaderPhong(shader);
    if (!resource->SetName(s)) resource->GenerateUniqueName(s);
    m_MaterialShaders[n].Set(resource);
    return shader;
}

RenModel* XFileModel::BuildRenModel(bool blended, ResourceShaderMap* shaderMap, bool baseLevel) {
    if (blended && !m_bHasSkin) m_bHasSkin = true;
    m_BuildShaders.clear();
    RenModel* model = blended ? static_cast<RenModel*>(new RenModelBlended()) : new RenModelRigid();
    if (m_pRootFrame) {
        m_pRootFrame->ResetTransforms();
        UpdateCombinedTransforms(m_pRootFrame, MatrixIdentity());
        if (m_NumVertices > kMaxVertices) return model;
        std::vector<XFileFrame*> frames;
        CollectMeshFrames(m_pRootFrame, frames);
        const uint32_t slots = blended ? uint32_t(frames.size()) : 0;
        std::vector<RenModelBoneInfo> bones(slots);
        std::vector<Matrix44> bindMatrices;
        auto items = std::make_unique<RenModel::ItemList>();
        RenShader* raw = RenShaderRawGeometry::Shared(m_bHasSkin);
        std::unique_ptr<RenMesh> merged;

        // One part per range, drawn by its material's shader and by the raw-geometry shader.
        auto addParts = [&](const WorkMesh& work, const std::vector<Range>& ranges, uint32_t vertexBase,
                            uint32_t indexBase, uint32_t firstSlot, uint32_t slotCount) {
            for (const Range& range : ranges) {
                const auto& source = work.sources[range.material];
                RenShader* shader = ChooseShader(*source.first, source.second, shaderMap, *model);
                const RenModelComponent part(model, firstSlot, slotCount, RENPT_TRIANGLELIST, 0,
                                             range.vertexMin + vertexBase, range.vertexMax - range.vertexMin + 1,
                                             range.faceStart * 3 + indexBase, range.faceCount, merged.get());
                for (RenShader* drawer : {shader, raw}) {
                    auto* item = new RenModelComponentRef;
                    item->shader = drawer;
                    item->component = new RenModelComponent(part);
                    items->push_back(item);
                }
            }
        };

        if (!blended) {
            WorkMesh work;
            for (XFileFrame* frame : frames) {
                const Matrix44& W = frame->m_CombinedTransform;
                const Matrix44 R = MatrixTranspose(InverseOrIdentity(W));
                for (XFileMeshContainer* mesh = frame->m_pMeshes; mesh; mesh = mesh->m_pNext) AppendMesh(*mesh, work, W, R);
            }
            std::vector<Range> ranges;
            merged = CompileWork(work, false, ranges);
            addParts(work, ranges, 0, 0, 0, 0);
        } else {
            // Every mesh frame is one bone slot; its mesh keeps the frame's scale, its slot the
            // frame's placement without it.
            for (uint32_t h = 1; h <= slots; ++h) {
                XFileFrame* frame = frames[h - 1];
                frame->m_BoneIndex = h;
                bones[h - 1] = RenModelBoneInfo(h, 0, frame->m_Name);
                frame->m_Transform = MatrixMultiply(AxisNormaliser(frame->m_CombinedTransform), frame->m_Transform);
            }
            for (uint32_t h = 1; h <= slots; ++h) {
                XFileFrame* frame = frames[h - 1];
                const Matrix44& W = frame->m_CombinedTransform;
                const Matrix44 N = AxisNormaliser(W);
                bindMatrices.push_back(MatrixMultiply(N, W));
                if (XFileFrame* ancestor = frame->FindBoneAncestor()) bones[h - 1].second = ancestor->m_BoneIndex;
                WorkMesh work;
                for (XFileMeshContainer* mesh = frame->m_pMeshes; mesh; mesh = mesh->m_pNext)
                    AppendMesh(*mesh, work, InverseOrIdentity(N), N);
                std::vector<Range> ranges;
                std::unique_ptr<RenMesh> part = CompileWork(work, true, ranges);
                uint32_t vertexBase = 0, indexBase = 0;
                if (!merged || !merged->GetVertexBuffer()) {
                    merged = std::move(part);
                } else {
                    vertexBase = merged->GetVertexCount();
                    indexBase = merged->GetIndexCount();
                    merged->Append(*part, true);
                }
                addParts(work, ranges, vertexBase, indexBase, h, 1);
            }
            // Parts made before an append point at the mesh that grew: it stays the same object.
        }
        model->SetSkeleton(BuildSkeleton());
        if (merged && merged->GetVertexBuffer()) {
            for (RenModelComponentRef* item : *items) item->component->mesh = merged.get();
            model->Initialise(merged.release(), nullptr, items.release(), bindMatrices, bones, nullptr, true, false,
                              baseLevel);
        } else {
            for (RenModelComponentRef* item : *items) {
                delete item->component;
                delete item;
            }
        }
    }
    if (shaderMap && shaderMap != &m_MaterialShaders) *shaderMap = m_MaterialShaders;
    m_MaterialShaders.clear();
    return model;
}
