#include "models/ModelTerrain.h"

#include <algorithm>

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "world/CollisionInfo.h"
#include "world/WorldObjectDirectRead.h"

PQ_REGISTER_BUILDER(ModelTerrain);

namespace {

constexpr const char* kResourceRef = "ResourceRef";
constexpr const char* kWorldMatrix = "WorldMatrix";
constexpr const char* kMatrixNames[4][4] = {{"_11", "_12", "_13", "_14"},
                                            {"_21", "_22", "_23", "_24"},
                                            {"_31", "_32", "_33", "_34"},
                                            {"_41", "_42", "_43", "_44"}};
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
    bool named[4][4];
    for (auto& row : named)
        for (bool& element : row) element = true;
    terrain.ReadTerrain(&noModel, values.matrix.m, named);
}

namespace {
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
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) matrix->Add(new PQVariableFloat(kMatrixNames[r][c], identity.m[r][c]));
    set->Add(matrix);
}

void ModelTerrain::ReadVariables() {
    WorldObjectModel::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    const auto* reference = set->FindAs<PQVariableAbstractRef>(kResourceRef);
    const std::string referenceName = reference ? reference->ToString() : std::string();
    auto* matrix = set->FindAs<PQVariableSet>(kWorldMatrix);
    float values[4][4];
    bool named[4][4] = {};
    if (matrix)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (auto* value = matrix->FindAs<PQVariableFloat>(kMatrixNames[r][c])) {
                    values[r][c] = value->Get();
                    named[r][c] = true;
                }
    ReadTerrain(reference ? &referenceName : nullptr, matrix ? values : nullptr, named);
}

void ModelTerrain::ReadTerrain(const std::string* reference, const float (*matrix)[4],
                               const bool (*named)[4]) {
    if (reference) {
        ResourcePtr<ResourceObjectModel> model;
        model.SetByName(*reference);
        SetModel(model.Get());
    }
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
        OnMatrixChanged();
        MarkPositionStale();
        GetRenderInstance()->SetVisible(true);
    }
}

void ModelTerrain::WriteVariables() {
    WorldObjectModel::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(kResourceRef))
        if (GetModel()) reference->Set(GetModel(), true);
    if (auto* matrix = set->FindAs<PQVariableSet>(kWorldMatrix)) {
        const Matrix44& world = GetMatrix();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (auto* value = matrix->FindAs<PQVariableFloat>(kMatrixNames[r][c])) value->SetValue(world.m[r][c]);
    }
}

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
    plain->WriteVariables();
    plain->ReadVariables();
    return true;
}

ModelTerrain::~ModelTerrain() = default;

uint32_t ModelTerrain::GetCollisionTriangleCount() const {
    return uint32_t(m_Triangles.size() / 3);
}

uint32_t ModelTerrain::GetCollisionVertexCount() const {
    return uint32_t(m_Vertices.size() / 3);
}

void ModelTerrain::FillCollisionData(uint32_t* triangles, float* vertices,
                                     const ResourceMaterial** materials,
                                     uint32_t vertexBase) const {
    const size_t triangleCount = GetCollisionTriangleCount();
    for (size_t i = 0; i < triangleCount * 3; ++i) triangles[i] = m_Triangles[i] + vertexBase;
    std::copy(m_Vertices.begin(), m_Vertices.begin() + GetCollisionVertexCount() * 3, vertices);
    std::fill(materials, materials + triangleCount, nullptr);
}

void ModelTerrain::RebuildCollisionCell(bool) {
    ++m_CollisionRebuilds;
}

void ModelTerrain::SetCollisionMesh(std::vector<float> vertices, std::vector<uint32_t> triangles) {
    // Only whole vertices and triangles, and no index past the last vertex: the arrays they
    // go into are sized from these counts.
    vertices.resize(vertices.size() / 3 * 3);
    triangles.resize(triangles.size() / 3 * 3);
    const uint32_t vertexCount = uint32_t(vertices.size() / 3);
    for (uint32_t& index : triangles)
        if (index >= vertexCount) index = 0;
    if (vertexCount == 0) triangles.clear();
    m_Vertices = std::move(vertices);
    m_Triangles = std::move(triangles);
}
