#include "models/ModelTerrainCompiled.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "core/Builder.h"
#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableLock.h"
#include "models/CompiledModelRecords.h"
#include "models/ResourceObjectModel.h"
#include "models/animation/Skeleton.h"
#include "models/import/XFileMesh.h"
#include "platform/math/Math.h"
#include "platform/mesh/Mesh.h"
#include "platform/mesh/MeshOps.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModelKinds.h"
#include "render/models/TerrainDepthMap.h"
#include "render/scene/RenLight.h"
#include "render/shaders/RenShaderKinds.h"
#include "world/CollisionInfo.h"
#include "world/MaterialServices.h"
#include "world/PQColCell.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectLight.h"

PQ_REGISTER_BUILDER(ModelTerrainCompiled);

namespace {

const char* const kNamePrefix = "TerrainCompiled_For_";
const char* const kDebugContext = "Debug_Context";
constexpr float kModelTerrainCompiledBoxShrink = 0.001f;
// A record holds at least its name's zero byte, the box, three flags and the depth: 35 bytes.
constexpr uint32_t kRecordHead = 1 + 24 + 1 + 1 + 4;
// A depth map's record past its name: two matrices and the box's corners.
constexpr uint32_t kDepthMapTail = 2 * TerrainDepthMap::kMatrixBytes + 24;

// The terrain vertex as a mesh layout is the rigid models' (position, normal, colour, texture
// coordinates, tangent: 48 bytes).
const gfx::VertexElement* const kTerrainLayout = modelimport::kRigidLayout;

bool IsDrawnByMaterial(const RenShader* shader) {
    if (!shader) return false;
    const uint32_t pass = shader->GetPassId();
    return pass != RenShaderRawGeometry::kRawPass && pass != RenShaderShadow::kShadowPass &&
           pass != RenShaderShadowAtlas::kAtlasPass;
}

uint32_t ModelTerrainCompiledRemaining(const FileReader& reader) { return reader.Size() - reader.Tell(); }

void WriteBox(FileWriter& writer, const AABoundingBox& box) {
    for (float f : {box.GetMin().x, box.GetMin().y, box.GetMin().z, box.GetMax().x, box.GetMax().y, box.GetMax().z})
        writer.WriteU32(f);
}

void ReadBox(FileReader& reader, AABoundingBox& box) {
    float f[6] = {};
    for (float& value : f) reader.ReadU32(value);
    box.Set({f[0], f[1], f[2]}, {f[3], f[4], f[5]});
}

std::vector<const ResourceMaterial*> MaterialList(const ModelTerrainCompiled::MaterialMap& materials) {
    std::vector<const ResourceMaterial*> list;
    list.reserve(materials.size());
    for (const auto& entry : materials) list.push_back(entry.second.Get());
    return list;
}

// Whether the reader holds a zero-terminated name and then `tail` more bytes.
bool HoldsNameAnd(const FileReader& reader, uint32_t tail) {
    const uint8_t* at = reader.Data() + reader.Tell();
    const uint32_t left = ModelTerrainCompiledRemaining(reader);
    const void* end = std::memchr(at, 0, left);
    if (!end) return false;
    const uint32_t used = uint32_t(static_cast<const uint8_t*>(end) - at) + 1;
    return left - used >= tail;
}

}  // namespace

std::string ModelTerrainCompiled::NameFor(WorldObjectContext& zone) { return kNamePrefix + zone.GetName(); }

ModelTerrainCompiled::ModelTerrainCompiled() = default;

ModelTerrainCompiled::ModelTerrainCompiled(WorldObjectContext* zone, ModelTerrainCompiled* parent) : m_Zone(zone) {
    if (!zone) return;
    SetName(NameFor(*zone));
    SetModelBox(zone->GetWorldBox());
    UpdateContext();
    if (parent) CutFromParent(*parent);
    m_UseStaticVolume = zone->GetUseStaticVolume() ? 1 : 0;
    m_ExtrusionDepth = zone->GetExtrusionDepth();
    // The zone's own terrain models (not compiled ones, nor other kinds of terrain) give their
    // triangles and go.
    std::vector<ModelTerrain*> terrain;
    for (WorldObject* object : zone->GetObjects())
        if (object->IsTerrainModel() && typeid(*object) == typeid(ModelTerrain))
            terrain.push_back(static_cast<ModelTerrain*>(object));
    for (ModelTerrain* model : terrain) {
        AddTerrainModel(*model);
        delete model;
    }
    m_HasSubZones = 0;
    const WorldObjectContext::ContextList children = zone->GetChildren();
    for (WorldObjectContext* child : children) {
        m_HasSubZones = 1;
        new ModelTerrainCompiled(child, this);
    }
}

ModelTerrainCompiled::~ModelTerrainCompiled() {
    // The context's scene must not keep the map past its owner.
    if (WorldObjectContext* context = GetContext())
        if (m_DepthMap && context->GetRenderScene().GetTerrainDepthMap() == m_DepthMap.get())
            context->GetRenderScene().SetTerrainDepthMap(nullptr);
    GetRenderInstance()->SetModel(nullptr);
    m_CompiledModel.reset();
}

void ModelTerrainCompiled::DeclareVariables() {
    auto* debug = new PQVariableAbstractRef(kDebugContext);
    debug->SetLockState(kVariableValueLocked);
    GetVariableSet()->Add(debug);
}

void ModelTerrainCompiled::SetDepthMap(std::unique_ptr<TerrainDepthMap> map) {
    WorldObjectContext* context = GetContext();
    if (context && context->GetRenderScene().GetTerrainDepthMap() == m_DepthMap.get())
        context->GetRenderScene().SetTerrainDepthMap(map.get());
    m_DepthMap = std::move(map);
}

void ModelTerrainCompiled::OnEnterContext() {
    ModelTerrain::OnEnterContext();
    if (WorldObjectContext* context = GetContext(); context && m_DepthMap)
        context->GetRenderScene().SetTerrainDepthMap(m_DepthMap.get());
}

void ModelTerrainCompiled::OnLeaveContext() {
    ModelTerrain::OnLeaveContext();
    if (WorldObjectContext* context = GetContext();
        context && m_DepthMap && context->GetRenderScene().GetTerrainDepthMap() == m_DepthMap.get())
        context->GetRenderScene().SetTerrainDepthMap(nullptr);
}

size_t ModelTerrainCompiled::GetTriangleCount() const {
    size_t count = 0;
    for (const auto& group : m_Groups) count += group.second.size();
    return count;
}

// ---- Gathering --------------------------------------------------------------------------------

void ModelTerrainCompiled::CutFromParent(ModelTerrainCompiled& parent) {
    const AABoundingBox box = GetModelBox();
    for (auto& [shader, list] : parent.m_Groups) {
        if (list.empty()) continue;
        CutTriangles(list, m_Groups[shader], box);
    }
}

void ModelTerrainCompiled::AddTerrainModel(const ModelTerrain& terrain) {
    ResourceObjectModel* resource = terrain.GetModel();
    if (!resource) return;
    MeshView view;
    if (!ReadMesh(resource->GetRenderModel(), view) || view.parts.empty()) return;
    // The terrain meshes are of the 48-byte layout; anything else is not terrain to cut.
    if (view.stride != sizeof(TerrainVertex)) return;
    MaterialServices& materials = GetMaterialServices();
    for (const MeshView::Part& part : view.parts) {
        if (!IsDrawnByMaterial(part.shader)) continue;
        AddComponentTriangles(view, part, terrain.GetMatrix());
        if (const ResourceMaterial* material = resource->FindPhysicalMaterial(part.shader))
            materials.AddShader(material, part.shader);
    }
}

void ModelTerrainCompiled::AddComponentTriangles(const MeshView& mesh, const MeshView::Part& part,
                                                 const Matrix44& world) {
    if (mesh.stride != sizeof(TerrainVertex) || !part.shader) return;
    Matrix44 inverse;
    if (!MatrixInverse(inverse, nullptr, world)) inverse = Matrix44();
    const Matrix44 normals = MatrixTranspose(inverse);
    TerrainTriangleList& group = m_Groups[part.shader];
    group.reserve(group.size() + part.triangleCount);
    for (uint32_t t = 0; t < part.triangleCount; ++t) {
        TerrainTriangle triangle;
        bool inside = true;
        for (int k = 0; k < 3 && inside; ++k) {
            // The part's indices count from its first vertex.
            const uint32_t index = part.firstVertex + mesh.indices[size_t(part.firstIndex) + size_t(t) * 3 + k];
            if (index >= mesh.vertexCount) {
                inside = false;
                break;
            }
            TerrainVertex& v = triangle.v[k];
            std::memcpy(&v, mesh.vertices.data() + size_t(index) * mesh.stride, sizeof v);
            v.position = Vec3TransformCoord(v.position, world);
            v.normal = Vec3TransformNormal(v.normal, normals);
            v.tangent = Vec3TransformNormal(v.tangent, normals);
        }
        if (inside) group.push_back(triangle);
    }
}

// ---- Compiling --------------------------------------------------------------------------------

void ModelTerrainCompiled::WeldAndOptimise(std::unique_ptr<mesh::Mesh>& mesh) {
    if (!mesh) return;
    mesh::WeldEpsilons epsilons;
    epsilons.position = epsilons.blendWeights = epsilons.normal = 0.0001f;
    for (float& e : epsilons.texCoord) e = 0.0001f;
    epsilons.tangent = epsilons.binormal = 0.0001f;
    // Point size, specular, diffuse colour and tessellation stay 0: colours must match exactly.
    mesh::WeldVertices(*mesh, mesh::kWeldPartialMatches, &epsilons);
    // The adjacency of the welded mesh, as the cache order is taken over it; a mesh whose faces
    // do not meet is ordered all the same.
    const std::vector<uint32_t> adjacency = mesh::GenerateAdjacency(*mesh, 0.00001f);
    (void)adjacency;
    if (std::unique_ptr<mesh::Mesh> optimised = mesh::Optimize(*mesh, mesh::kOptCompact | mesh::kOptVertexCache))
        mesh = std::move(optimised);
}

void ModelTerrainCompiled::Compile() {
    GetRenderInstance()->SetModel(nullptr);
    m_CompiledModel.reset();
    if (m_Groups.empty()) return;
    auto model = std::make_unique<RenModelRigidPreLit>();
    auto shared = std::make_unique<RenMesh>();
    auto items = std::make_unique<RenModel::ItemList>();
    std::vector<RenModelComponentRef*> raw;
    RenShader* rawShader = RenShaderRawGeometry::Shared(false);
    uint32_t sharedVertices = 0, sharedIndices = 0;
    for (auto& [shader, list] : m_Groups) {
        // A group too large for 16-bit indices becomes several parts of at most kMaxPartTriangles.
        for (size_t first = 0; first < list.size(); first += kMaxPartTriangles) {
            const uint32_t n = uint32_t(std::min<size_t>(kMaxPartTriangles, list.size() - first));
            std::unique_ptr<mesh::Mesh> part = mesh::Mesh::Create(n, 3 * n, mesh::kMeshSystemMem, kTerrainLayout);
            if (!part) continue;
            for (uint32_t t = 0; t < n; ++t) {
                std::memcpy(part->GetVertex(3 * t), list[first + t].v, sizeof(TerrainTriangle));
                for (uint32_t k = 0; k < 3; ++k) part->SetIndex(size_t(t) * 3 + k, 3 * t + k);
            }
            WeldAndOptimise(part);
            RenMesh piece;
            piece.CreateFromMesh(*part);
            if (!piece.GetVertexBuffer() || !piece.GetIndexBuffer()) continue;
            const uint32_t vertices = piece.GetVertexCount();
            const uint32_t triangles = piece.GetIndexCount() / 3;
            shared->Append(piece, false);
            if (shared->GetVertexCount() != sharedVertices + vertices) continue;  // not joined: too large
            // The part's indices count from its own first vertex in the shared mesh; its raw
            // geometry draws the same range, so that the depth and shadow passes see the same
            // triangles as the light passes.
            auto* item = new RenModelComponentRef;
            item->shader = shader;
            item->component = new RenModelComponent(model.get(), 0, 0, RENPT_TRIANGLELIST, sharedVertices, 0, vertices,
                                                    sharedIndices, triangles, shared.get());
            items->push_back(item);
            auto* rawItem = new RenModelComponentRef;
            rawItem->shader = rawShader;
            rawItem->component = new RenModelComponent(*item->component);
            raw.push_back(rawItem);
            sharedVertices += vertices;
            sharedIndices += triangles * 3;
        }
        list.clear();
        list.shrink_to_fit();
    }
    m_Groups.clear();
    if (sharedVertices == 0) {
        for (RenModelComponentRef* item : *items) {
            delete item->component;
            delete item;
        }
        for (RenModelComponentRef* item : raw) {
            delete item->component;
            delete item;
        }
        return;
    }
    items->insert(items->end(), raw.begin(), raw.end());
    model->SetWorldMatrix(GetMatrix());

    // The zone's vertex-lit lights are baked into the vertices.
    WorldObjectContext* zone = ObjectRegistry::Instance().FindLiveAs<WorldObjectContext>(m_Zone);
    std::vector<RenLight*>& lights = RenModelRigidPreLit::PreLightList();
    lights.clear();
    if (zone) {
        for (WorldObjectLight* light : WorldObjectLight::GetAll()) {
            RenLight* render = light->GetRenLight();
            if (!render || !render->IsEnabled() || !render->UsesVertexLighting()) continue;
            if (!light->GetCandidateContexts().count(zone) || light->GetExcludedContexts().count(zone)) continue;
            lights.push_back(render);
        }
    }
    const bool terrainShadow = zone && zone->HasShadowCastingLight() && zone->GetTerrainShadow();
    model->Initialise(shared.release(), nullptr, items.release(), {}, {}, nullptr, true, false, terrainShadow);
    lights.clear();

    if (!model->GetBounds().empty() && !model->GetBounds()[0].IsEmpty()) {
        const RenBounds& bounds = model->GetBounds()[0];
        const Vec3 shrink{kModelTerrainCompiledBoxShrink, kModelTerrainCompiledBoxShrink, kModelTerrainCompiledBoxShrink};
        AABoundingBox box;
        box.Set(bounds.minimum + shrink, bounds.maximum - shrink);
        SetModelBox(box);
    }
    m_CompiledModel = std::move(model);
    AttachModel();
    m_CompiledModel->SetSkeleton(std::make_unique<Skeleton>());
}

void ModelTerrainCompiled::AttachModel() {
    GetRenderInstance()->SetModel(m_CompiledModel.get());
    UpdateContext();
    GetRenderInstance()->SetVisible(true);
    m_CompiledModel->SetVariant(RENMODELTYPE_TERRAIN);
}

// ---- Records ----------------------------------------------------------------------------------

bool ModelTerrainCompiled::WriteRecord(FileWriter& writer, const ResourceShaderMap& map,
                                       const MaterialMap& materials) {
    if (!m_CompiledModel) return false;
    writer.WriteString(GetName());
    WriteBox(writer, GetModelBox());
    writer.WriteU8(m_HasSubZones);
    writer.WriteU8(m_UseStaticVolume);
    writer.WriteU32(m_ExtrusionDepth);
    if (!WriteRenModelRecord(writer, *m_CompiledModel, map)) return false;

    // The shape's cell as the save built it; without one (no cell store, or a record written
    // before the save) a cell made here from the model.
    PQColCell* cell = GetCollisionInfo().GetCollisionCell();
    PQColCell own;
    if (!cell || !cell->HasMesh()) {
        std::vector<float> vertices;
        std::vector<uint32_t> triangles;
        std::vector<const ResourceMaterial*> found;
        if (!CollisionMesh(vertices, triangles, &found)) return false;
        auto t = std::make_unique<uint32_t[]>(triangles.size());
        std::copy(triangles.begin(), triangles.end(), t.get());
        auto v = std::make_unique<float[]>(vertices.size());
        std::copy(vertices.begin(), vertices.end(), v.get());
        auto m = std::make_unique<const ResourceMaterial*[]>(found.size());
        std::copy(found.begin(), found.end(), m.get());
        own.SetMesh(std::move(t), uint32_t(triangles.size() / 3), std::move(v), uint32_t(vertices.size() / 3),
                    std::move(m));
        own.BuildMeshModel();
        cell = &own;
    }
    if (!cell->HasMesh()) return false;
    // Materials by their position in the map; a cell read from a file keeps the indices it read.
    const uint32_t triangleCount = cell->GetMesh().triangleCount;
    std::vector<uint32_t> indices = cell->GetStoredMaterialIndices();
    if (indices.size() != triangleCount) {
        const std::vector<const ResourceMaterial*> list = MaterialList(materials);
        indices.assign(triangleCount, 0);
        for (uint32_t t = 0; t < triangleCount; ++t) {
            const ResourceMaterial* material = cell->GetMaterial(t);
            const auto found = material ? std::find(list.begin(), list.end(), material) : list.end();
            if (found != list.end()) indices[t] = uint32_t(found - list.begin());
        }
    }
    std::vector<uint8_t> bytes;
    cell->SaveBytes(bytes, indices);
    writer.WriteBytes(bytes.data(), bytes.size());
    writer.WriteU8(m_DepthMap ? 1 : 0);
    if (m_DepthMap && !m_DepthMap->Write(writer)) return false;
    return true;
}

bool ModelTerrainCompiled::ReadRecord(FileReader& reader, ResourceShaderMap& map, const MaterialMap& materials,
                                      bool keepSource) {
    if (!HoldsNameAnd(reader, kRecordHead - 1)) return false;
    std::string name;
    reader.ReadString(name);
    SetName(name);
    AABoundingBox box;
    ReadBox(reader, box);
    SetModelBox(box);
    reader.ReadU8(m_HasSubZones);
    reader.ReadU8(m_UseStaticVolume);
    reader.ReadU32(m_ExtrusionDepth);

    GetRenderInstance()->SetModel(nullptr);
    m_CompiledModel.reset();
    std::unique_ptr<RenModel> model(ReadRenModelRecord(reader, map, true, keepSource));
    auto* preLit = dynamic_cast<RenModelRigidPreLit*>(model.get());
    if (!preLit) return false;
    model.release();
    m_CompiledModel.reset(preLit);
    AttachModel();
    // A piece is placed by its bounds; ground that passes the level's own box (the root's, as
    // the cut made it) is in no context's box, and would be left out of the level: neither
    // drawn nor stood on. It is the root's, as an object that moves out of every box is.
    if (!GetContext())
        if (WorldObjectContext* root = WorldObjectContext::GetRoot()) AddToContext(root);

    // The cell of the polygon shape takes the record; without a cell store a cell of its own
    // reads it, so that the reader passes it all the same.
    PQColCell* cell = GetCollisionInfo().GetCollisionCell();
    PQColCell own;
    if (!(cell ? cell : &own)->ReadWithMaterials(reader, MaterialList(materials), true)) return false;

    if (ModelTerrainCompiledRemaining(reader) < 1) return false;
    uint8_t hasDepthMap = 0;
    reader.ReadU8(hasDepthMap);
    std::unique_ptr<TerrainDepthMap> depthMap;
    if (hasDepthMap == 1) {
        // The whole record must be there: a map cut short would not write back as it was read.
        if (!HoldsNameAnd(reader, kDepthMapTail)) return false;
        depthMap = std::make_unique<TerrainDepthMap>();
        if (!depthMap->Read(reader)) return false;
    } else if (hasDepthMap != 0) {
        return false;
    }
    SetDepthMap(std::move(depthMap));
    return true;
}
