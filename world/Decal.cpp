#include "world/Decal.h"

#include <cstring>

#include "render/effects/ResourceDecal.h"

Decal::~Decal() { RemoveFromScene(); }

bool Decal::SetGeometry(std::vector<DecalVertex> vertices, std::vector<Triangle> triangles) {
    for (const Triangle& t : triangles)
        for (uint16_t index : t)
            if (index >= vertices.size()) {
                m_Vertices.clear();
                m_Triangles.clear();
                return false;
            }
    m_Vertices = std::move(vertices);
    m_Triangles = std::move(triangles);
    return true;
}

void Decal::AddToScene(DecalRenderer& renderer) {
    RemoveFromScene();
    m_Renderer = &renderer;
    m_Position = renderer.AddDecal(this);
}

void Decal::RemoveFromScene() {
    if (!m_Renderer) return;
    m_Renderer->RemoveDecal(m_Position);
    m_Renderer = nullptr;
}

Abstract* Decal::GetDecalResource() const { return m_Resource; }

void Decal::WriteGeometry(void* vertices, uint16_t* indices, uint16_t baseVertex) const {
    if (!m_Vertices.empty()) std::memcpy(vertices, m_Vertices.data(), m_Vertices.size() * sizeof(DecalVertex));
    for (const Triangle& t : m_Triangles)
        for (uint16_t index : t) *indices++ = static_cast<uint16_t>(index + baseVertex);
}
