/*
 * Samples a depth picture on the CPU to estimate how much of a world box lies in shadow. Read
 * fills the name, matrices and box, then LoadTexture hands the decoded picture to SetTexture,
 * which refreshes the level count and the sampling axes. GetShadow picks a mip level from the
 * box's size against the map's, takes one point or five, moves them through m_AB and averages what
 * LevelShadow finds. A picture that cannot be loaded or locked, or a point off the map, counts as
 * no shadow.
 */
#include "render/models/TerrainDepthMap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/DirectoryNode.h"
#include "core/FileManager.h"
#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/models/RenModelInstance.h"

namespace {

// A matrix only when its 64 bytes remain; otherwise it keeps its value and nothing is read.
void ReadMatrix(FileReader& reader, Matrix44& m) {
    if (reader.Size() - reader.Tell() < TerrainDepthMap::kMatrixBytes) return;
    float values[16];
    reader.ReadBytes(values, sizeof values);
    std::memcpy(&m, values, sizeof values);
}

// Row by row, the order in which ReadMatrix copies the 16 floats back.
void WriteMatrix(FileWriter& writer, const Matrix44& m) {
    for (const auto& row : m.m)
        for (float value : row) writer.WriteU32(value);
}

// Three floats, only when their 12 bytes remain.
void ReadCorner(FileReader& reader, Vec3& corner) {
    if (reader.Size() - reader.Tell() < 12) return;
    reader.ReadU32(corner.x).ReadU32(corner.y).ReadU32(corner.z);
}

// The corner least along the direction, per axis.
Vec3 SupportCorner(const RenBounds& box, const Vec3& d) {
    return {d.x > 0 ? box.minimum.x : box.maximum.x, d.y > 0 ? box.minimum.y : box.maximum.y,
            d.z > 0 ? box.minimum.z : box.maximum.z};
}

// The corner furthest along the direction, per axis.
Vec3 OppositeCorner(const RenBounds& box, const Vec3& d) {
    return {d.x > 0 ? box.maximum.x : box.minimum.x, d.y > 0 ? box.maximum.y : box.minimum.y,
            d.z > 0 ? box.maximum.z : box.minimum.z};
}

}  // namespace

TerrainDepthMap::TerrainDepthMap() = default;
TerrainDepthMap::~TerrainDepthMap() = default;

bool TerrainDepthMap::Read(FileReader& reader) {
    const uint8_t* text = reader.Data() + reader.Tell();
    const uint8_t* end = reader.Data() + reader.Size();
    if (std::find(text, end, uint8_t{0}) == end) return false;  // a name without its zero byte
    std::string stored;
    reader.ReadString(stored);
    ReadMatrix(reader, m_A);
    ReadMatrix(reader, m_B);
    // Joined with no separator between them, so the root or the stored name must bring its own.
    m_Name = DataRootNode().GetFullPath() + stored;
    ReadCorner(reader, m_Box.minimum);
    ReadCorner(reader, m_Box.maximum);
    // Comes after the matrices: a successful load ends in UpdateAxes, which reads m_A.
    LoadTexture();
    m_AB = MatrixMultiply(m_A, m_B);
    return true;
}

bool TerrainDepthMap::Write(FileWriter& writer) {
    const std::string root = DataRootNode().GetFullPath();
    // A name shorter than the root fails this comparison too, so the substr below starts inside
    // the string or at its end.
    const bool below = m_Name.compare(0, root.size(), root) == 0;
    writer.WriteString(below ? m_Name.substr(root.size()) : m_Name);
    WriteMatrix(writer, m_A);
    WriteMatrix(writer, m_B);
    for (const Vec3* corner : {&m_Box.minimum, &m_Box.maximum}) {
        writer.WriteU32(corner->x);
        writer.WriteU32(corner->y);
        writer.WriteU32(corner->z);
    }
    return true;
}

void TerrainDepthMap::SetMatrices(const Matrix44& a, const Matrix44& b) {
    m_A = a;
    m_B = b;
    m_AB = MatrixMultiply(a, b);
    UpdateAxes();
}

void TerrainDepthMap::UpdateAxes() {
    // The first two columns of A are the map's horizontal and vertical directions in world space,
    // since points are multiplied as row vectors. GetShadow steps along m_U and m_V2 and relies on
    // their being of unit length.
    m_U = {m_A.m[0][0], m_A.m[1][0], m_A.m[2][0]};
    m_V = {m_A.m[0][1], m_A.m[1][1], m_A.m[2][1]};
    m_V2 = m_V;
}

void TerrainDepthMap::LoadTexture() {
    // Cleared before anything can fail, so that an early return leaves no texture of an earlier
    // name behind.
    m_Texture = nullptr;
    m_LevelCount = 0;
    RenderDevice* renderDevice = RenderDevice::Existing();
    gfx::Device* device = renderDevice ? renderDevice->GetDevice() : nullptr;
    if (!device || m_Name.empty()) return;
    FileManager& files = FileManager::Instance();
    if (!files.FileExists(m_Name)) return;
    const std::unique_ptr<FileReader> file = files.OpenReader(m_Name);
    if (!file || file->Size() == 0) return;
    gfx::TextureLoad load;
    // LevelShadow locks the levels to read texels on the CPU, hence system memory.
    load.pool = gfx::kPoolSystemMem;
    gfx::Ref<gfx::BaseTexture> made;
    if (gfx::CreateTextureFromFileInMemory(*device, file->Data(), file->Size(), load, made) != gfx::kOk || !made ||
        made->GetType() != gfx::kRTypeTexture)
        return;
    SetTexture(gfx::Ref<gfx::Texture>(static_cast<gfx::Texture*>(made.Get())));
}

void TerrainDepthMap::SetTexture(gfx::Ref<gfx::Texture> texture) {
    m_Texture = std::move(texture);
    m_LevelCount = m_Texture ? m_Texture->GetLevelCount() : 0;
    UpdateAxes();
}

float TerrainDepthMap::PointShadow(const Vec3& p, const uint8_t* bits, int32_t pitch, uint32_t width,
                                   uint32_t height) {
    // Written as negated comparisons so that a NaN coordinate also counts as outside.
    if (!(std::fabs(p.x) <= 1.0f) || !(std::fabs(p.y) <= 1.0f) || !(p.z >= 0.0f) || !(p.z <= 1.0f))
        return 0.0f;  // outside the map: the texel (1, 1, 1, 1), in full light
    // Maps -1..1 to texel columns: with a width of 256, x = 0 gives 128, while x = 1 gives 256 and
    // is pulled back to 255. Rows run the other way, y = 1 being the top row.
    const uint32_t u = std::min(uint32_t((p.x + 1.0f) * 0.5f * float(width)), width - 1);
    const uint32_t v = std::min(uint32_t((0.5f - p.y * 0.5f) * float(height)), height - 1);
    const uint8_t* texel = bits + int64_t(v) * pitch + int64_t(u) * 4;
    const float red = texel[2] / 255.0f;
    const float alpha = texel[3] / 255.0f;
    // A point nearer to the sun than the stored depth is lit. With a red byte of 128 (about 0.502)
    // and an alpha byte of 51 (0.2), depth 0.4 gives 0 and depth 0.6 gives 0.8.
    return p.z < red ? 0.0f : 1.0f - alpha;
}

float TerrainDepthMap::LevelShadow(const Vec3* points, uint32_t count, uint32_t level) const {
    gfx::SurfaceDesc desc;
    if (m_Texture->GetLevelDesc(level, desc) != gfx::kOk || desc.width == 0 || desc.height == 0) return 0.0f;
    // PointShadow steps four bytes per texel and takes bytes 2 and 3 as red and alpha, so other
    // layouts are refused.
    if (desc.format != gfx::kFmtA8R8G8B8 && desc.format != gfx::kFmtX8R8G8B8) return 0.0f;
    gfx::LockedRect locked;
    if (m_Texture->LockRect(level, locked, nullptr, gfx::kLockReadOnly) != gfx::kOk || !locked.bits) return 0.0f;
    float sum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
        sum += PointShadow(points[i], static_cast<const uint8_t*>(locked.bits), locked.pitch, desc.width,
                           desc.height);
    m_Texture->UnlockRect(level);
    // Points off the map stay in the divisor as lit ones: two full shadows among five points give
    // 0.4. The count must not be 0.
    return sum / float(count);
}

float TerrainDepthMap::GetShadow(const RenModelInstance& instance) const {
    return GetShadow(instance.GetWorldBounds());
}

float TerrainDepthMap::GetShadow(const RenBounds& box) const {
    if (!m_Texture || m_LevelCount == 0 || box.IsEmpty() || m_Box.IsEmpty()) return 0.0f;
    const Vec3 extent = box.maximum - box.minimum;
    const double mapLengthSq = Vec3LengthSq(m_Box.maximum - m_Box.minimum);
    if (!(mapLengthSq > 0.0)) return 0.0f;  // a map of no size covers nothing
    // Compares squared diagonals, so the level climbs slowly at first: a box half as long as the
    // map, with 8 levels, gives 0.25 * 8 = 2.
    const double ratio = double(Vec3LengthSq(extent)) / mapLengthSq * m_LevelCount;
    if (!(ratio >= 0.0)) return 0.0f;
    const uint32_t last = m_LevelCount - 1;
    // The comparison comes before the cast because converting a double too large for uint32_t is
    // undefined.
    uint32_t level = ratio >= double(m_LevelCount) ? m_LevelCount : uint32_t(ratio);
    const Vec3 centre = box.GetCentre();
    // A box of at most 2 units along each axis is judged by its centre alone, on the chosen level
    // or the coarsest one.
    if (extent.x <= 2.0f && extent.y <= 2.0f && extent.z <= 2.0f) {
        const Vec3 p = Vec3TransformCoord(centre, m_AB);
        return std::clamp(LevelShadow(&p, 1, std::min(level, last)), 0.0f, 1.0f);
    }
    // Reached when the box's diagonal is at least as long as the map's.
    if (level >= m_LevelCount) return 0.0f;
    // Larger boxes read one level finer than the ratio gives, so level 2 becomes 1.
    if (level > 0) --level;
    level = std::min(level, last);
    Vec3 points[5] = {centre};
    const Vec3 least = SupportCorner(box, m_U), most = OppositeCorner(box, m_U);
    // Projects the corner on the axis through the centre. For a box from -4 to 4 on each axis and
    // m_U = (1, 0, 0) the dot product is -4, and the point is (-4, 0, 0). The five points thus
    // form a cross spanning the box as the map sees it.
    points[1] = centre + m_U * Vec3Dot(least - centre, m_U);
    points[2] = centre + m_U * Vec3Dot(most - centre, m_U);
    const Vec3 leastV = SupportCorner(box, m_V2), mostV = OppositeCorner(box, m_V2);
    points[3] = centre + m_V2 * Vec3Dot(leastV - centre, m_V2);
    points[4] = centre + m_V2 * Vec3Dot(mostV - centre, m_V2);
    for (Vec3& p : points) p = Vec3TransformCoord(p, m_AB);
    return std::clamp(LevelShadow(points, 5, level), 0.0f, 1.0f);
}
