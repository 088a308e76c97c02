#include "models/ModelTerrainCompiled.h"

#include <typeinfo>

#include "core/Builder.h"
#include "render/models/TerrainDepthMap.h"
#include "world/WorldObjectContext.h"

PQ_REGISTER_BUILDER(ModelTerrainCompiled);

ModelTerrainCompiled::ModelTerrainCompiled() = default;

ModelTerrainCompiled::ModelTerrainCompiled(WorldObjectContext* root) {
    if (!root) return;
    Cut(root);
    AddToContext(root);
}

ModelTerrainCompiled::~ModelTerrainCompiled() {
    // The context's scene must not keep the map past its owner.
    if (WorldObjectContext* context = GetContext())
        if (context->GetRenderScene().GetTerrainDepthMap() == m_DepthMap.get())
            context->GetRenderScene().SetTerrainDepthMap(nullptr);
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

void ModelTerrainCompiled::Cut(WorldObjectContext* context) {
    Piece piece{context, 0};
    for (WorldObject* object : context->GetObjects())
        if (dynamic_cast<ModelTerrain*>(object) && !dynamic_cast<ModelTerrainCompiled*>(object))
            ++piece.terrainObjects;
    if (piece.terrainObjects) m_Pieces.push_back(piece);
    for (WorldObjectContext* child : context->GetChildren()) Cut(child);
}
