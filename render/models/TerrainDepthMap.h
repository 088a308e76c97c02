// TerrainDepthMap: how deep a model stands in the shadow the terrain casts from the sun. A
// texture rendered from the sun when the terrain was compiled holds the terrain's depth (red)
// and how much light passes (alpha); with the sun's view (A) and projection (B) and the box it
// covers, the map answers a shadow amount from 0 (full sun) to 1 for an instance's box.
//
// Record (little-endian): the texture's name below the data root, ending in a zero byte; matrix
// A and matrix B (16 floats each, rows first); the box's minimum and maximum (3 floats each).
#pragma once

#include <cstdint>
#include <string>

#include "core/Serializable.h"
#include "platform/gfx/Gfx.h"
#include "platform/math/MathTypes.h"
#include "render/scene/RenBounds.h"

class RenModelInstance;

class TerrainDepthMap : public Serializable {
public:
    static constexpr uint32_t kMatrixBytes = 64;

    TerrainDepthMap();
    ~TerrainDepthMap() override;

    // The name up to its zero byte (a name without one is refused: nothing changes); each matrix
    // only when its 64 bytes remain, else it keeps its value; the box's corners each only when
    // their 12 bytes remain. Then loads the texture.
    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    // Reads the named picture into a system-memory texture with its mip chain; on failure there
    // is no texture (and every shadow is 0).
    void LoadTexture();
    // The texture a caller made itself (32-bit texels, blue, green, red, alpha).
    void SetTexture(gfx::Ref<gfx::Texture> texture);

    // The shadow on the instance's world box (0 without a texture or with a box of no size).
    float GetShadow(const RenModelInstance& instance) const;
    float GetShadow(const RenBounds& box) const;

    const std::string& GetName() const { return m_Name; }
    void SetName(const std::string& fullPath) { m_Name = fullPath; }
    const Matrix44& GetMatrixA() const { return m_A; }
    const Matrix44& GetMatrixB() const { return m_B; }
    void SetMatrices(const Matrix44& a, const Matrix44& b);
    const RenBounds& GetBox() const { return m_Box; }
    void SetBox(const RenBounds& box) { m_Box = box; }
    uint32_t GetLevelCount() const { return m_LevelCount; }
    bool HasTexture() const { return static_cast<bool>(m_Texture); }

private:
    // The shadow of a point of the map's space, read from a locked level.
    static float PointShadow(const Vec3& p, const uint8_t* bits, int32_t pitch, uint32_t width, uint32_t height);
    // The mean shadow of the points on level `level`; 0 when it cannot be read.
    float LevelShadow(const Vec3* points, uint32_t count, uint32_t level) const;
    void UpdateAxes();

    std::string m_Name;
    Matrix44 m_A;
    Matrix44 m_B;
    Matrix44 m_AB;
    Vec3 m_U{1, 0, 0};
    Vec3 m_V{0, 1, 0};
    Vec3 m_V2{0, 1, 0};
    RenBounds m_Box;
    gfx::Ref<gfx::Texture> m_Texture;
    uint32_t m_LevelCount = 0;
};
