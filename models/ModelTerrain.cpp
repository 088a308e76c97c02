/*
 * Loads and saves a level's terrain piece and turns its rigid render mesh into world-space
 * collision triangles. A declaration is read either straight into a TerrainValues or through the
 * variable set, and both ways end in ReadTerrain, which applies the model, its box and the matrix.
 * ReadMesh copies the vertex and index buffers, CollisionMesh places them in the world, and
 * BuildCollisionCell or AppendCollisionMesh hands the result to the piece's own cell or to arrays
 * shared by several objects. The shared arrays are sized from GetCollisionSizes, so its counts and
 * those of CollisionMesh must agree.
 */
#include "models/ModelTerrain.h"

#include <algorithm>
#include <cstring>

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "render/device/RenBuffers.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModelKinds.h"
#include "render/shaders/RenShaderKinds.h"
#include "world/CollisionInfo.h"
#include "world/MaterialServices.h"
#include "world/PQColCell.h"
#include "world/WorldObjectDirectRead.h"

PQ_REGISTER_BUILDER(ModelTerrain);

namespace {

constexpr const char* kResourceRef = "ResourceRef";
constexpr const char* kWorldMatrix = "WorldMatrix";
constexpr const char* kMatrixNames[4][4] = {{"_11", "_12", "_13", "_14"},
                                            {"_21", "_22", "_23", "_24"},
                                            {"_31", "_32", "_33", "_34"},
                                            {"_41", "_42", "_43", "_44"}};
// Taken off each side of the model box: a side from 0 to 10 becomes 0.001 to 9.999.
constexpr float kBoxShrink = 0.001f;

// ---- Reading a declaration without the set ----------------------------------------------------
//
// A level's terrain pieces name little besides their package and matrix. Such a declaration is
// read straight into the fields (see DirectReader), in both passes as the set would be read,
// when it names nothing but the properties below, as the values and blocks the set has them.
// The set takes members it does not have (old layouts are converted from them), so a
// declaration naming any other property goes through the set, as does one naming the model:
// its reference is bound and waited for by the set's variable.

// The values the set would hold: those a new terrain's set is declared with (see
// WorldObjectModel::DeclareVariables and DeclareVariables) where the file names nothing.
struct TerrainValues {
    // Borrowed text, not a copy, so it must not be used after its source is gone; null when the
    // declaration names no package.
    const std::string* package = nullptr;
    Vec3 position{0, 0, 0};
    float heading = 0.0f, pitch = 0.0f, roll = 0.0f;
    bool render = true;
    bool caster = false;
    bool receiver = false;
    Matrix44 matrix;  // the identity
};

using worldread::TakeFlag;
using worldread::TakeNumber;
using TerrainMember = worldread::Member<TerrainValues>;

// Row and column are template arguments so that the lambda needs no captures: element <3, 0> is
// "_41" and fills matrix.m[3][0].
template <int R, int C>
constexpr TerrainMember MatrixElement() {
    return {kMatrixNames[R][C],
            [](const Decl& d, TerrainValues& v) { TakeNumber(d, v.matrix.m[R][C]); }};
}
constexpr TerrainMember kMatrixMembers[] = {
    MatrixElement<0, 0>(), MatrixElement<0, 1>(), MatrixElement<0, 2>(), MatrixElement<0, 3>(),
    MatrixElement<1, 0>(), MatrixElement<1, 1>(), MatrixElement<1, 2>(), MatrixElement<1, 3>(),
    MatrixElement<2, 0>(), MatrixElement<2, 1>(), MatrixElement<2, 2>(), MatrixElement<2, 3>(),
    MatrixElement<3, 0>(), MatrixElement<3, 1>(), MatrixElement<3, 2>(), MatrixElement<3, 3>(),
};
constexpr TerrainMember kPositionMembers[] = {
    {"x", [](const Decl& d, TerrainValues& v) { TakeNumber(d, v.position.x); }},
    {"y", [](const Decl& d, TerrainValues& v) { TakeNumber(d, v.position.y); }},
    {"z", [](const Decl& d, TerrainValues& v) { TakeNumber(d, v.position.z); }},
};
constexpr TerrainMember kAngleMembers[] = {
    {"Heading", [](const Decl& d, TerrainValues& v) { TakeNumber(d, v.heading); }},
    {"Pitch", [](const Decl& d, TerrainValues& v) { TakeNumber(d, v.pitch); }},
    {"Roll", [](const Decl& d, TerrainValues& v) { TakeNumber(d, v.roll); }},
};
constexpr TerrainMember kTerrainMembers[] = {
    {"Package", [](const Decl& d, TerrainValues& v) { v.package = &worldread::TextOf(d); }},
    worldread::Block("Position", kPositionMembers),
    worldread::Block("Angle", kAngleMembers),
    {"Render", [](const Decl& d, TerrainValues& v) { TakeFlag(d, v.render); }},
    {"ShadowAtlasCaster", [](const Decl& d, TerrainValues& v) { TakeFlag(d, v.caster); }},
    {"ShadowAtlasReceiver", [](const Decl& d, TerrainValues& v) { TakeFlag(d, v.receiver); }},
    worldread::Block(kWorldMatrix, kMatrixMembers),
};

// The class key has to be the terrain's own, which is what makes the static_cast in
// ReadTerrainDeclaration valid.
bool AcceptsTerrain(const Abstract& object, const Decl& declaration) {
    return object.GetClassKey() == ModelTerrain::StaticClassKey() &&
           worldread::Accepts(declaration, kTerrainMembers, true);
}

}  // namespace

// What ReadVariables does (with the classes below it) with a set holding the declaration's
// values: the overrides list is empty, the model reference names nothing.
void ReadTerrainDeclaration(Abstract& object, const Decl& declaration) {
    auto& terrain = static_cast<ModelTerrain&>(object);
    TerrainValues values;
    worldread::Take(declaration, kTerrainMembers, values);
    worldread::ReadBase(terrain, values.package);
    terrain.ReadOverrides(nullptr);
    const std::string noModel;
    ModelTerrain::ModelReading reading;
    reading.resource = &noModel;
    reading.position = values.position;
    reading.heading = values.heading;
    reading.pitch = values.pitch;
    reading.roll = values.roll;
    reading.render = &values.render;
    reading.caster = &values.caster;
    reading.receiver = &values.receiver;
    terrain.ReadModel(reading);
    // Every element counts as named, so those the file leaves out are written too, with the
    // identity values TerrainValues started with.
    bool named[4][4];
    for (auto& row : named)
        for (bool& element : row) element = true;
    terrain.ReadTerrain(&noModel, values.matrix.m, named);
}

namespace {
// The constant exists only so that the registration runs during static initialisation.
const bool kDirectReader = [] {
    SetDirectReader("class_ModelTerrain", {AcceptsTerrain, ReadTerrainDeclaration, true});
    return true;
}();
}  // namespace

ModelTerrain::ModelTerrain() {
    SetStorageClass(0);
    GetCollisionInfo().SetSinglePolygon();
    GetCollisionInfo().SetFlags(kTerrainFlags);
    SetImpactSound(0, "SoundRandomised_Impact_Bullet_Generic");
    SetImpactSound(1, "SoundRandomised_Impact_Bullet_Ricochet");
}

void ModelTerrain::DeclareVariables() {
    WorldObjectModel::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // Declared again: the terrain's model reference follows the inherited properties.
    set->RemoveByName(kResourceRef);
    set->Add(new PQVariableAbstractRef(kResourceRef));
    auto* matrix = new PQVariableSet(kWorldMatrix);
    const Matrix44 identity;
    // Declared as the identity, so a file that names only "_41" moves the piece along x and leaves
    // it unturned and unscaled.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) matrix->Add(new PQVariableFloat(kMatrixNames[r][c], identity.m[r][c]));
    set->Add(matrix);
}

void ModelTerrain::ReadVariables() {
    // The inherited values are read first, so that the world matrix below has the last word over
    // anything they put into the object's matrix.
    WorldObjectModel::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    const auto* reference = set->FindAs<PQVariableAbstractRef>(kResourceRef);
    const std::string referenceName = reference ? reference->ToString() : std::string();
    auto* matrix = set->FindAs<PQVariableSet>(kWorldMatrix);
    // Not initialised: an element without a variable has no value here, and its false entry in
    // `named` keeps ReadTerrain from reading it.
    float values[4][4];
    bool named[4][4] = {};
    if (matrix)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (auto* value = matrix->FindAs<PQVariableFloat>(kMatrixNames[r][c])) {
                    values[r][c] = value->Get();
                    named[r][c] = true;
                }
    // Null means absent, which differs from present but empty: without the reference variable the
    // current model stays, while an empty name still goes through SetModel.
    ReadTerrain(reference ? &referenceName : nullptr, matrix ? values : nullptr, named);
}

// Applies the reference, then the box, then the matrix. The model comes first because the box is
// taken from it. A null `reference` or `matrix` skips that part, `named` is read only when there
// is a matrix, and elements not marked in it keep their current value.
void ModelTerrain::ReadTerrain(const std::string* reference, const float (*matrix)[4],
                               const bool (*named)[4]) {
    if (reference) {
        ResourcePtr<ResourceObjectModel> model;
        model.SetByName(*reference);
        SetModel(model.Get());
    }
    // Only the first bounds entry of the render model counts. Without a render model or any
    // bounds, the box set earlier stays.
    if (ResourceObjectModel* model = GetModel(); model && model->GetRenderModel() &&
                                                 !model->GetRenderModel()->GetBounds().empty()) {
        const RenBounds& bounds = model->GetRenderModel()->GetBounds()[0];
        const Vec3 shrink{kBoxShrink, kBoxShrink, kBoxShrink};
        AABoundingBox box;
        box.Set(bounds.minimum + shrink, bounds.maximum - shrink);
        SetModelBox(box);
    }
    if (matrix) {
        Matrix44& world = GetMatrix();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (named[r][c]) world.m[r][c] = matrix[r][c];
        // The elements were written in place through the reference from GetMatrix, so the object
        // has to be told of the change; what it derives from the matrix would otherwise be out of
        // date.
        OnMatrixChanged();
        MarkPositionStale();
        GetRenderInstance()->SetVisible(true);
    }
}

void ModelTerrain::WriteVariables() {
    WorldObjectModel::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    // Only a model that is present is written; without one this step leaves the variable alone.
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(kResourceRef))
        if (GetModel()) reference->Set(GetModel(), true);
    if (auto* matrix = set->FindAs<PQVariableSet>(kWorldMatrix)) {
        const Matrix44& world = GetMatrix();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (auto* value = matrix->FindAs<PQVariableFloat>(kMatrixNames[r][c])) value->SetValue(world.m[r][c]);
    }
}

// Makes a plain WorldObjectModel from this piece's package, model, matrix, visibility and locked
// context. A piece named "Rock" is not deleted but becomes "REMOVE_ME_Rock", next to the new
// "Rock_Converted". Without a model nothing is made or renamed and the result is false.
bool ModelTerrain::ConvertToModel() {
    ResourceObjectModel* model = GetModel();
    if (!model) return false;
    const std::string oldName = GetName();
    auto* plain = new WorldObjectModel;
    plain->SetName(oldName + "_Converted");
    SetName("REMOVE_ME_" + oldName);
    plain->SetPackage(GetPackage());
    plain->SetModel(model);
    plain->GetMatrix() = GetMatrix();
    plain->OnMatrixChanged();
    plain->MarkPositionStale();
    plain->SetRender(GetRenderInstance()->IsVisible());
    plain->SetLockedContext(GetLockedContext());
    // Writing has to come first: it brings the fields just set into the variables, where reading
    // first would put the declared defaults over them.
    plain->WriteVariables();
    plain->ReadVariables();
    return true;
}

ModelTerrain::~ModelTerrain() = default;

// ---- Collision --------------------------------------------------------------------------------

namespace {

// Raw geometry, shadow volumes and shadow-atlas casters draw no material of the model.
bool IsMaterialPass(const RenShader* shader) {
    // A part without a shader counts as no material pass, so CollisionMesh handles it in its first
    // round.
    if (!shader) return false;
    const uint32_t pass = shader->GetPassId();
    return pass != RenShaderRawGeometry::kRawPass && pass != RenShaderShadow::kShadowPass &&
           pass != RenShaderShadowAtlas::kAtlasPass;
}

// Takes the data out of a locked buffer so that it can be unlocked at once. Null data gives
// `count` zeros, not an empty vector, which is why ReadMesh tests the locked pointers itself.
template <class T>
std::vector<T> Copied(const void* data, size_t count) {
    std::vector<T> out(count);
    if (data && count) std::memcpy(out.data(), data, count * sizeof(T));
    return out;
}

}  // namespace

// Copies the vertices, indices and triangle-list parts of a rigid model. A null model, another
// kind of model, a mesh lacking either buffer and a failed lock all give false, with `out` left
// empty.
bool ModelTerrain::ReadMesh(const RenModel* model, MeshView& out) {
    out = MeshView();
    if (!dynamic_cast<const RenModelRigid*>(model)) return false;
    // A model just compiled keeps its source; one read back from a file holds its drawn mesh.
    const bool source = model->GetSourceMainMesh() != nullptr;
    const RenMesh* mesh = source ? model->GetSourceMainMesh() : model->GetMainMesh();
    RenVertexBuffer* vb = mesh ? mesh->GetVertexBuffer() : nullptr;
    RenIndexBuffer* ib = mesh ? mesh->GetIndexBuffer() : nullptr;
    // A vertex must start with its position, three floats or 12 bytes; with a shorter stride
    // CollisionMesh would read past the last vertex.
    if (!vb || !ib || vb->GetStride() < 12) return false;
    out.stride = vb->GetStride();
    out.vertexCount = vb->GetVertexCount();
    const void* vertices = vb->Lock(gfx::kLockReadOnly);
    out.vertices = Copied<uint8_t>(vertices, size_t(out.vertexCount) * out.stride);
    if (vertices) vb->Unlock();
    const void* indices = ib->Lock(gfx::kLockReadOnly);
    // Indices are 16 bits wide: a buffer of 600 bytes holds 300 of them, or 100 triangles.
    out.indices = Copied<uint16_t>(indices, ib->GetSize() / 2);
    if (indices) ib->Unlock();
    if (!vertices || !indices) {
        out = MeshView();
        return false;
    }
    const RenModel::ItemList empty;
    // The items must come from the same side as the mesh, source or drawn, because the loop drops
    // each component that refers to another mesh.
    const RenModel::ItemList& items = source ? (model->GetSourceItems() ? *model->GetSourceItems() : empty)
                                             : model->GetItems();
    const uint32_t firstVertex = vb->GetFirstVertex();
    const uint32_t firstIndex = ib->GetFirstIndex();
    for (const RenModelComponentRef* item : items) {
        const RenModelComponent* c = item ? item->component : nullptr;
        if (!c || c->mesh != mesh || c->primitiveType != RENPT_TRIANGLELIST) continue;
        // Component positions are made relative to where this mesh's buffers begin: with a first
        // index of 300, a start of 360 becomes 60. A component starting before that point would
        // get a negative offset, so it is skipped.
        if (c->baseVertexIndex < firstVertex || c->startIndex < firstIndex) continue;
        MeshView::Part part;
        part.shader = item->shader;
        part.component = c;
        part.firstVertex = c->baseVertexIndex - firstVertex;
        part.firstIndex = c->startIndex - firstIndex;
        // A part reaching past the indices keeps only its whole triangles inside them.
        const uint64_t room = part.firstIndex <= out.indices.size() ? (out.indices.size() - part.firstIndex) / 3 : 0;
        // With 300 indices and a first index of 270 there is room for 10 triangles, so a count of
        // 25 becomes 10; a start past the end gives 0.
        part.triangleCount = uint32_t(std::min<uint64_t>(c->primitiveCount, room));
        out.parts.push_back(part);
    }
    return true;
}

// Gives the vertices in world space, three floats each, and triangle corners that count from the
// mesh's first vertex. On false the outputs are as the caller passed them. `materials` may be
// null, which also saves the lookups; otherwise it gets one entry per triangle, null where no
// material part covers it or no material is found.
bool ModelTerrain::CollisionMesh(std::vector<float>& vertices, std::vector<uint32_t>& triangles,
                                 std::vector<const ResourceMaterial*>* materials) const {
    MeshView view;
    if (!ReadMesh(GetRenderInstance()->GetModel(), view)) return false;
    const Matrix44& world = GetMatrix();
    vertices.resize(size_t(view.vertexCount) * 3);
    for (uint32_t v = 0; v < view.vertexCount; ++v) {
        Vec3 p;
        // Copied bytewise, since a vertex at v * stride in a byte array need not be aligned for a
        // Vec3.
        std::memcpy(&p, view.vertices.data() + size_t(v) * view.stride, sizeof p);
        // The point as a row vector through the upper 3 x 3, then the translation.
        const Vec3 q{p.x * world.m[0][0] + p.y * world.m[1][0] + p.z * world.m[2][0] + world.m[3][0],
                     p.x * world.m[0][1] + p.y * world.m[1][1] + p.z * world.m[2][1] + world.m[3][1],
                     p.x * world.m[0][2] + p.y * world.m[1][2] + p.z * world.m[2][2] + world.m[3][2]};
        // Vec3 must be exactly three floats: a larger one would spill into the next vertex and, at
        // the last, past the end.
        std::memcpy(vertices.data() + size_t(v) * 3, &q, sizeof q);
    }
    const size_t triangleCount = view.indices.size() / 3;
    // Each triangle's indices count from the first vertex of the part that draws it: a mesh of
    // several parts (one per shader) keeps each part's indices from 0. The raw-geometry and
    // shadow parts say it first; a material's part then says it again with its material.
    std::vector<uint32_t> base(triangleCount, 0);
    if (materials) materials->assign(triangleCount, nullptr);
    // Round 0 takes the parts without a material and round 1 those with one, so a material part
    // wins on triangles both draw, whatever the order of the items. If a raw part covers triangles
    // 0 to 99 from vertex 0 and a material part covers 50 to 99 from vertex 200, triangle 50 ends
    // with base 200.
    for (int round = 0; round < 2; ++round) {
        for (const MeshView::Part& part : view.parts) {
            const bool material = IsMaterialPass(part.shader);
            if (material != (round == 1)) continue;
            const ResourceMaterial* found =
                material && materials ? GetMaterialServices().FindMaterial(part.shader) : nullptr;
            // A first index of 270 is triangle 90; parts are taken to start on a triangle
            // boundary.
            const size_t first = part.firstIndex / 3;
            for (size_t t = first; t < first + part.triangleCount && t < triangleCount; ++t) {
                base[t] = part.firstVertex;
                if (materials) (*materials)[t] = found;
            }
        }
    }
    // The number of triangles does not shrink for bad ones: a triangle with a corner out of range
    // is written as three zeros instead of being dropped, so `materials` stays in step and the
    // total matches GetCollisionSizes.
    triangles.resize(triangleCount * 3);
    for (size_t t = 0; t < triangleCount; ++t) {
        uint32_t corner[3];
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
            // With base 200 a stored index of 5 means vertex 205. The sum is 32 bits wide, so it
            // can pass the 65535 that a stored index is limited to.
            corner[k] = base[t] + view.indices[t * 3 + k];
            inside = inside && corner[k] < view.vertexCount;
        }
        // A triangle naming a vertex the mesh lacks is kept as a point, which nothing hits.
        for (int k = 0; k < 3; ++k) triangles[t * 3 + k] = inside ? corner[k] : 0;
    }
    return true;
}

// Finds the counts without locking or copying a buffer; both are 0 for a model that gives no
// collision. The choice of mesh and the tests must stay the same as in ReadMesh, because
// AppendCollisionMesh fills exactly the room these counts promise.
void ModelTerrain::GetCollisionSizes(uint32_t& vertexCount, uint32_t& triangleCount) const {
    vertexCount = triangleCount = 0;
    const RenModel* model = GetRenderInstance()->GetModel();
    if (!dynamic_cast<const RenModelRigid*>(model)) return;
    const RenMesh* mesh = model->GetSourceMainMesh() ? model->GetSourceMainMesh() : model->GetMainMesh();
    if (!mesh || !mesh->GetVertexBuffer() || !mesh->GetIndexBuffer() || mesh->GetVertexBuffer()->GetStride() < 12)
        return;
    vertexCount = mesh->GetVertexBuffer()->GetVertexCount();
    // Two bytes an index and three indices a triangle: 600 bytes give 100, as the two divisions in
    // ReadMesh and CollisionMesh do.
    triangleCount = mesh->GetIndexBuffer()->GetSize() / 6;
}

// Replaces the mesh in the piece's own collision cell. If the mesh cannot be read or there is no
// cell, it returns before Clear, so whatever the cell held stays.
void ModelTerrain::BuildCollisionCell(bool withMaterials) {
    // Counts calls, including those that end up building nothing.
    ++m_CollisionBuilds;
    std::vector<float> vertices;
    std::vector<uint32_t> triangles;
    std::vector<const ResourceMaterial*> materials;
    if (!CollisionMesh(vertices, triangles, &materials)) return;
    PQColCell* cell = GetCollisionInfo().GetCollisionCell();
    if (!cell) return;
    cell->Clear();
    const uint32_t triangleCount = uint32_t(triangles.size() / 3);
    // The cell is given ownership of plain arrays, which a vector cannot release, hence the
    // copies.
    auto triangleArray = std::make_unique<uint32_t[]>(triangles.size());
    std::copy(triangles.begin(), triangles.end(), triangleArray.get());
    auto vertexArray = std::make_unique<float[]>(vertices.size());
    std::copy(vertices.begin(), vertices.end(), vertexArray.get());
    auto materialArray = std::make_unique<const ResourceMaterial*[]>(triangleCount);
    // The array has one entry per triangle even without materials; all of them are null then.
    for (uint32_t t = 0; t < triangleCount; ++t) materialArray[t] = withMaterials ? materials[t] : nullptr;
    cell->SetMesh(std::move(triangleArray), triangleCount, std::move(vertexArray), uint32_t(vertices.size() / 3),
                  std::move(materialArray));
    cell->BuildMeshModel();
}

// Writes the piece's triangles, vertices and materials at the cursor and moves it past them. The
// room is not checked here: the caller must have reserved what GetCollisionSizes reported, for a
// model and mesh that have not changed since.
void ModelTerrain::AppendCollisionMesh(CollisionCursor& cursor) const {
    uint32_t vertexCount = 0, triangleCount = 0;
    GetCollisionSizes(vertexCount, triangleCount);
    std::vector<float> vertices;
    std::vector<uint32_t> triangles;
    std::vector<const ResourceMaterial*> materials;
    // Exactly the entries the sizes promised, so that the objects after this one stay in place:
    // a mesh that cannot be read gives points at the origin.
    if (!CollisionMesh(vertices, triangles, &materials) || vertices.size() != size_t(vertexCount) * 3 ||
        triangles.size() != size_t(triangleCount) * 3) {
        vertices.assign(size_t(vertexCount) * 3, 0.0f);
        triangles.assign(size_t(triangleCount) * 3, 0);
        materials.assign(triangleCount, nullptr);
    }
    // Corners are shifted by the vertices of the objects before this one: with a vertex base of
    // 500, corner 7 becomes 507. The base may therefore only be raised after this loop.
    for (uint32_t index : triangles) *cursor.triangles++ = cursor.vertexBase + index;
    cursor.vertices = std::copy(vertices.begin(), vertices.end(), cursor.vertices);
    cursor.materials = std::copy(materials.begin(), materials.end(), cursor.materials);
    cursor.vertexBase += uint32_t(vertices.size() / 3);
}
