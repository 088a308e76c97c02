// ModelTerrainCompiled: the level's terrain cut by world contexts, built over the root context
// when the compiled terrain is made again. This first slice cuts by context only: one piece per
// context that holds terrain, each knowing how many terrain objects went into it. An object read
// from the compiled terrain may carry the terrain's depth map: while it stands in a context, the
// context's render scene answers its instances' terrain shadow from that map.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "models/ModelTerrain.h"

class TerrainDepthMap;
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

    // The map becomes the context's (at once when the object stands in one); none clears it.
    void SetDepthMap(std::unique_ptr<TerrainDepthMap> map);
    TerrainDepthMap* GetDepthMap() const { return m_DepthMap.get(); }
    // The model's own step, then the context's scene takes (or gives up) the depth map.
    void OnEnterContext() override;
    void OnLeaveContext() override;

private:
    void Cut(WorldObjectContext* context);

    std::vector<Piece> m_Pieces;
    std::unique_ptr<TerrainDepthMap> m_DepthMap;
    bool m_GeometryBuilt = false;
};
