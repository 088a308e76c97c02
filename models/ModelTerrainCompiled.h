// ModelTerrainCompiled: the level's terrain cut by world contexts, built over the root context
// when the compiled terrain is made again. This first slice cuts by context only: one piece per
// context that holds terrain, each knowing how many terrain objects went into it.
#pragma once

#include <cstddef>
#include <vector>

#include "models/ModelTerrain.h"

class WorldObjectContext;

class ModelTerrainCompiled : public ModelTerrain {
    PQ_DECLARE_CLASS(ModelTerrainCompiled)
public:
    struct Piece {
        WorldObjectContext* context = nullptr;
        size_t terrainObjects = 0;
    };

    ModelTerrainCompiled();  // for the builder: no pieces
    // Cuts the terrain of the tree below the root into pieces and stands in the root.
    explicit ModelTerrainCompiled(WorldObjectContext* root);
    ~ModelTerrainCompiled() override;

    void BuildRenderGeometry() { m_GeometryBuilt = true; }
    bool IsGeometryBuilt() const { return m_GeometryBuilt; }
    const std::vector<Piece>& GetPieces() const { return m_Pieces; }

private:
    void Cut(WorldObjectContext* context);

    std::vector<Piece> m_Pieces;
    bool m_GeometryBuilt = false;
};
