#include "render/scene/DecalRenderer.h"

DecalRenderer::~DecalRenderer() {
    m_DecalCount = 0;
    m_Decals.clear();
}

DecalRenderer::Position DecalRenderer::AddDecal(Decal* decal) {
    ++m_DecalCount;
    return m_Decals.insert(m_Decals.end(), decal);
}

void DecalRenderer::RemoveDecal(Position position) {
    if (position == m_Decals.end()) return;
    m_Decals.erase(position);
    --m_DecalCount;
}
