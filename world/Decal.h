// Decal: one decal's geometry as the world cuts it from the surfaces it lies on (a scorch, a
// bullet hole): its decal resource, 32-byte vertices (position, normal, texture coordinate) and
// triangles of three 16-bit vertex indices. A decal in a zone adds itself to the end of its
// render scene's decal list and keeps its position there to leave by; the decal renderer copies
// its geometry into the shared buffers with WriteGeometry.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/math/MathTypes.h"
#include "render/scene/DecalRenderer.h"

class ResourceDecal;

struct DecalVertex {
    Vec3 position;
    Vec3 normal;
    Vec2 texCoord;
};
static_assert(sizeof(DecalVertex) == DecalRenderer::kVertexSize);

class Decal : public DecalGeometry {
public:
    using Triangle = std::array<uint16_t, 3>;

    explicit Decal(ResourceDecal* resource = nullptr) : m_Resource(resource) {}
    // Leaves its scene's list.
    ~Decal();
    Decal(const Decal&) = delete;
    Decal& operator=(const Decal&) = delete;

    void SetResource(ResourceDecal* resource) { m_Resource = resource; }
    ResourceDecal* GetResource() const { return m_Resource; }
    // Takes the cut geometry. Refused (the decal keeps none) when a triangle names a vertex that
    // is not there; a decal of 64 or more vertices or triangles is kept but never drawn.
    bool SetGeometry(std::vector<DecalVertex> vertices, std::vector<Triangle> triangles);

    // Into the scene's list at the end (leaving the list it was in first).
    void AddToScene(DecalRenderer& renderer);
    void RemoveFromScene();
    bool IsInScene() const { return m_Renderer != nullptr; }

    // ---- DecalGeometry
    Abstract* GetDecalResource() const override;
    int32_t GetVertexCount() const override { return static_cast<int32_t>(m_Vertices.size()); }
    int32_t GetTriangleCount() const override { return static_cast<int32_t>(m_Triangles.size()); }
    void WriteGeometry(void* vertices, uint16_t* indices, uint16_t baseVertex) const override;

private:
    ResourceDecal* m_Resource = nullptr;
    std::vector<DecalVertex> m_Vertices;
    std::vector<Triangle> m_Triangles;
    DecalRenderer* m_Renderer = nullptr;
    DecalRenderer::Position m_Position{};
};
