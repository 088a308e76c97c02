// The three kinds of render model, each filling RenModel from model data:
// - RenModelRigid: unskinned geometry, each part hanging from one instance matrix;
// - RenModelBlended: skinned by matrix palette, each vertex following one matrix of its part's
//   palette (the lowest byte of its blend indices); adjacent parts of one shader merge into one
//   draw when their palettes fit the device's vertex constants;
// - RenModelRigidPreLit: rigid geometry whose vertices carry a light colour and direction baked
//   from the level's static lights (compiled terrain).
//
// Every drawn mesh lives in pools shared by all models of a kind (main, shadow volume, shadow-
// atlas casters); the first model of a kind makes its pools, ReleaseSharedBuffers lets them go
// when no model of the kind is alive.
//
// Initialise serves loading (compile and keep clear: finished data are copied into the pools),
// compiling (compile: bounds and shadow volumes are computed and the source data kept for
// writing; with keep the model is drawable too) and keeping (keep alone: the given data become the
// source, bounds and volumes are computed and the model is drawable).
#pragma once

#include <vector>

#include "render/models/RenModel.h"

class RenLight;
class RenVertexBufferPool;
class RenIndexBufferPool;

class RenModelRigid : public RenModel {
public:
    static constexpr uint32_t kStride = 48;
    static constexpr uint32_t kShadowStride = 24;
    static constexpr uint32_t kCasterStride = 20;

    RenModelRigid();
    ~RenModelRigid() override;

    bool Initialise(RenMesh* mainMesh, RenMesh* shadowMesh, ItemList* items,
                    const std::vector<Matrix44>& partTransforms, const std::vector<RenModelBoneInfo>& bones,
                    const std::vector<RenBounds>* bounds, bool compile, bool keep, bool buildShadow) override;
    void BuildShadowVolume(const gfx::VertexElement* sourceLayout) override;
    void SetShadowAtlasCasters(RenMesh* casterMesh, std::vector<RenModelComponentRef*>& casters, bool keep) override;
    void ComputeComponentBounds(uint32_t stride) override;
    bool GetDrawnPools(int which, RenVertexBufferPool*& vertices, RenIndexBufferPool*& indices) const override;

    static void ReleaseSharedBuffers();
    static uint32_t GetLiveCount();
    static bool HasSharedBuffers();
    static RenVertexBufferPool* GetVertexPool(int which);  // 0 main, 1 shadow volume, 2 casters
    static RenIndexBufferPool* GetIndexPool(int which);

protected:
    // The common frame of Initialise after the source data are in place.
    bool Finish(RenMesh* givenShadow, const std::vector<RenBounds>* bounds, bool compile, bool keep, bool buildShadow,
                uint32_t stride, const gfx::VertexElement* sourceLayout, RenVertexBufferPool& mainPool,
                RenIndexBufferPool& mainIndexPool);
    // Takes the old drawn meshes and items down and the new data in.
    void Begin(RenMesh* mainMesh, ItemList* items, const std::vector<Matrix44>& partTransforms,
               const std::vector<RenModelBoneInfo>& bones);
};

class RenModelBlended : public RenModel {
public:
    static constexpr uint32_t kStride = 52;
    static constexpr uint32_t kShadowStride = 28;
    static constexpr uint32_t kCompilePaletteLimit = 27;

    RenModelBlended();
    ~RenModelBlended() override;

    bool Initialise(RenMesh* mainMesh, RenMesh* shadowMesh, ItemList* items,
                    const std::vector<Matrix44>& partTransforms, const std::vector<RenModelBoneInfo>& bones,
                    const std::vector<RenBounds>* bounds, bool compile, bool keep, bool buildShadow) override;
    void BuildShadowVolume(const gfx::VertexElement* sourceLayout) override;
    void ComputeComponentBounds(uint32_t stride) override;

    // Makes the parts that share a shader contiguous in the source main mesh.
    void SortPartsByShader();
    // Merges adjacent parts of one shader whose palettes lie close and fit the limit: the device's
    // when allowed, else the limit every device has.
    void MergeComponents(bool allowDeviceLimit);
    // Matrices a palette may hold with that many vertex constants: 3 per matrix, 15 kept for other
    // constants, at most 65 and never below 1.
    static uint32_t PaletteLimit(uint32_t vertexConstants);

    static void ReleaseSharedBuffers();
    static uint32_t GetLiveCount();
    static bool HasSharedBuffers();
    static RenVertexBufferPool* GetVertexPool(int which);  // 0 main, 1 shadow volume
    static RenIndexBufferPool* GetIndexPool(int which);
};

class RenModelRigidPreLit : public RenModelRigid {
public:
    static constexpr uint32_t kPreLitStride = 64;

    RenModelRigidPreLit();
    ~RenModelRigidPreLit() override;

    bool Initialise(RenMesh* mainMesh, RenMesh* shadowMesh, ItemList* items,
                    const std::vector<Matrix44>& partTransforms, const std::vector<RenModelBoneInfo>& bones,
                    const std::vector<RenBounds>* bounds, bool compile, bool keep, bool buildShadow) override;
    bool GetDrawnPools(int which, RenVertexBufferPool*& vertices, RenIndexBufferPool*& indices) const override;

    // The placement of the model in the level, used by the pre-lighting only.
    void SetWorldMatrix(const Matrix44& world) { m_World = world; }
    const Matrix44& GetWorldMatrix() const { return m_World; }

    // One 64-byte pre-lit vertex from a 48-byte one, lit by the pre-light list.
    void PreLightVertex(const uint8_t* source, uint8_t* out) const;

    // The lights the terrain builder gives the pre-lighting.
    static std::vector<RenLight*>& PreLightList();
    static void ReleaseSharedBuffers();
    static uint32_t GetLiveCount();
    static bool HasSharedBuffers();
    static RenVertexBufferPool* GetVertexPool();

private:
    Matrix44 m_World;
};
