// DecalRenderer: a render scene's decals (scorches, bullet holes, blood laid on world surfaces).
// The world's decals add their geometry here when they enter the scene's zone and take it out
// when they leave. Once per frame, in the main light's pass, the pipeline has every visible scene
// submit its decals into the frame's buckets, one per decal resource in the order the resources
// were first met; RenderAll then draws each bucket with its resource's decal shader, alpha-blended
// over the lit scene, in batches through one vertex and one index buffer that every decal
// renderer shares; ResetAll throws the buckets away at the end of the frame.
//
// The renderer sits below the world and the resources: what it reads of a decal and of its look
// is the two small interfaces here, which the world's Decal and ResourceDecal implement.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

class Abstract;
class RenIndexBuffer;
class RenVertexBuffer;

// The shader a decal resource draws its decals with: Begin once per pass for the light, the
// camera and the lighting terms, BindMaterial once per resource.
class DecalShader {
public:
    virtual void Begin() = 0;
    virtual void BindMaterial() = 0;

protected:
    ~DecalShader() = default;
};

// A decal resource as the renderer sees it: the shader it made when it loaded (none before).
class DecalLook {
public:
    virtual DecalShader* GetDecalShader() const = 0;

protected:
    ~DecalLook() = default;
};

// A decal's geometry: 32-byte vertices (position, normal, texture coordinate) and triangles of
// three 16-bit indices, fewer than 64 of each when the world cuts it.
class DecalGeometry {
public:
    // The decal resource (a DecalLook); checked alive before its shader is used.
    virtual Abstract* GetDecalResource() const = 0;
    virtual int32_t GetVertexCount() const = 0;
    virtual int32_t GetTriangleCount() const = 0;
    // Copies the vertices to `vertices` and the triangles' indices, each raised by `baseVertex`,
    // to `indices`.
    virtual void WriteGeometry(void* vertices, uint16_t* indices, uint16_t baseVertex) const = 0;

protected:
    ~DecalGeometry() = default;
};

class DecalRenderer {
public:
    using Position = std::list<DecalGeometry*>::iterator;

    static constexpr uint32_t kVertexSize = 32;
    static constexpr uint32_t kBufferEntries = 8190;  // vertices, and indices
    // A batch closes before either total reaches this: at most 2729 vertices and triangles.
    static constexpr int32_t kBatchLimit = 2730;
    // A decal at or above this many vertices or triangles is not drawn: the world never cuts
    // one, and it could overrun a batch.
    static constexpr int32_t kDecalLimit = 64;

    // An empty list; the first renderer makes the shared buffers.
    DecalRenderer();
    // The last renderer deletes the shared buffers.
    ~DecalRenderer();
    DecalRenderer(const DecalRenderer&) = delete;
    DecalRenderer& operator=(const DecalRenderer&) = delete;

    // Appends the decal and counts it; the decal keeps the position to leave by.
    Position AddDecal(DecalGeometry* decal);
    // Takes the decal at the position out and uncounts it.
    void RemoveDecal(Position position);

    const std::list<DecalGeometry*>& GetDecals() const { return m_Decals; }
    int32_t GetDecalCount() const { return m_DecalCount; }

    // Files this scene's decals into the frame's buckets; the number filed (0 for none).
    int SubmitDecals();

    // ---- The frame, class-wide
    // Draws every bucket for the current light: with a directional light, in the first two
    // calls of the frame; every directional call counts.
    static void RenderAll();
    // Deletes every bucket.
    static void ResetAll();
    // The pipelines' start of frame: both counters to 0.
    static void ResetFrameCounters();

    struct Bucket {
        Abstract* resource;  // not owned; checked alive before use
        std::vector<DecalGeometry*> decals;
    };
    static const std::vector<std::unique_ptr<Bucket>>& GetBuckets() { return s_Buckets; }
    // Decal draw calls since the frame began ("DecalRenderer DP calls: ").
    static uint32_t GetBatchDrawCount() { return s_BatchDrawCount; }
    // RenderAll calls with a directional light since the frame began.
    static int32_t GetPassCount() { return s_PassCount; }
    static int32_t GetInstanceCount() { return s_InstanceCount; }
    static RenVertexBuffer* GetSharedVertexBuffer() { return s_VertexBuffer; }
    static RenIndexBuffer* GetSharedIndexBuffer() { return s_IndexBuffer; }

private:
    static void DrawBucket(const Bucket& bucket);

    int32_t m_DecalCount = 0;
    std::list<DecalGeometry*> m_Decals;

    // Owned: made by the first renderer, deleted by the last (never at exit, while one lives on).
    static RenVertexBuffer* s_VertexBuffer;
    static RenIndexBuffer* s_IndexBuffer;
    static int32_t s_InstanceCount;
    static std::vector<std::unique_ptr<Bucket>> s_Buckets;
    static uint32_t s_BatchDrawCount;
    static int32_t s_PassCount;
};
