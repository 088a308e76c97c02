#include "models/ModelTerrainCompiled.h"

#include <typeinfo>

#include "core/Builder.h"
#include "world/WorldObjectContext.h"

PQ_REGISTER_BUILDER(ModelTerrainCompiled);

ModelTerrainCompiled::ModelTerrainCompiled() = default;

ModelTerrainCompiled::ModelTerrainCompiled(WorldObjectContext* root) {
    if (!root) return;
    Cut(root);
    AddToContext(root);
}

ModelTerrainCompiled::~ModelTerrainCompiled() = default;

void ModelTerrainCompiled::Cut(WorldObjectContext* context) {
    Piece piece{context, 0};
    for (WorldObject* object : context->GetObjects())
        if (dynamic_cast<ModelTerrain*>(object) && !dynamic_cast<ModelTerrainCompiled*>(object))
            ++piece.terrainObjects;
    if (piece.terrainObjects) m_Pieces.push_back(piece);
    for (WorldObjectContext* child : context->GetChildren()) Cut(child);
}
