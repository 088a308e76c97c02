// DecalRenderer: a render scene's decals. The world's decals add their geometry here when they
// enter the scene's zone and take it out when they leave; the renderer draws the list each frame
// in the main light's pass. This is the registration side: the list and its count.
#pragma once

#include <cstdint>
#include <list>

class Decal;

class DecalRenderer {
public:
    using Position = std::list<Decal*>::iterator;

    DecalRenderer() = default;
    ~DecalRenderer();
    DecalRenderer(const DecalRenderer&) = delete;
    DecalRenderer& operator=(const DecalRenderer&) = delete;

    // Appends the decal and counts it; the decal keeps the position to leave by.
    Position AddDecal(Decal* decal);
    // Takes the decal at the position out and uncounts it.
    void RemoveDecal(Position position);

    const std::list<Decal*>& GetDecals() const { return m_Decals; }
    int32_t GetDecalCount() const { return m_DecalCount; }

private:
    int32_t m_DecalCount = 0;
    std::list<Decal*> m_Decals;
};
