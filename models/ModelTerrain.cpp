#include "models/ModelTerrain.h"

#include <algorithm>

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "world/CollisionInfo.h"

PQ_REGISTER_BUILDER(ModelTerrain);

namespace {

const char* const kResourceRef = "ResourceRef";
const char* const kWorldMatrix = "WorldMatrix";
const char* const kMatrixNames[4][4] = {{"_11", "_12", "_13", "_14"},
                                        {"_21", "_22", "_23", "_24"},
                                        {"_31", "_32", "_33", "_34"},
                                        {"_41", "_42", "_43", "_44"}};
constexpr float kBoxShrink = 0.001f;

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
    if (auto* reference = set->FindAs<PQVariableAbstractRef>(kResourceRef)) {
        ResourcePtr<ResourceObjectModel> named;
        named.SetByName(reference->ToString());
        SetModel(named.Get());
    }
    if (ResourceObjectModel* model = GetModel(); model && model->GetRenderModel() &&
                                                 !model->GetRenderModel()->GetBounds().empty()) {
        const RenBounds& bounds = model->GetRenderModel()->GetBounds()[0];
        const Vec3 shrink{kBoxShrink, kBoxShrink, kBoxShrink};
        AABoundingBox box;
        box.Set(bounds.minimum + shrink, bounds.maximum - shrink);
        SetModelBox(box);
    }
    if (auto* matrix = set->FindAs<PQVariableSet>(kWorldMatrix)) {
        Matrix44& world = GetMatrix();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (auto* value = matrix->FindAs<PQVariableFloat>(kMatrixNames[r][c])) world.m[r][c] = value->Get();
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
