// The terrain depth map: which texels a box reads (one point or five), points outside the map,
// boxes as large as the map, the last column and row, its record cut short and written back, and
// a map without a texture or without size.
#include <gtest/gtest.h>

#include "render/models/TerrainDepthMap.h"
#include "tests/render/models/ModelFixture.h"

namespace {

class DepthMapTest : public ModelFixture {
protected:
    // A 4 x 4 one-level map over the box (-10, -10, -10) to (10, 10, 10) with identity matrices,
    // so that world points are map points: every texel in full light (red 1: depth beyond every
    // point; alpha 1) but the ones listed, which are fully shadowed (red 0, alpha 0).
    void MakeMap(const std::vector<std::pair<uint32_t, uint32_t>>& shadowed) {
        gfx::Ref<gfx::Texture> texture;
        ASSERT_EQ(Rec().CreateTexture(4, 4, 1, 0, gfx::kFmtA8R8G8B8, gfx::kPoolSystemMem, texture), gfx::kOk);
        gfx::LockedRect locked;
        ASSERT_EQ(texture->LockRect(0, locked, nullptr, 0), gfx::kOk);
        for (uint32_t v = 0; v < 4; ++v)
            for (uint32_t u = 0; u < 4; ++u) {
                uint8_t* texel = static_cast<uint8_t*>(locked.bits) + v * locked.pitch + u * 4;
                texel[0] = texel[1] = texel[2] = texel[3] = 255;
                for (auto [su, sv] : shadowed)
                    if (su == u && sv == v) texel[2] = texel[3] = 0;
            }
        texture->UnlockRect(0);
        map.SetTexture(texture);
        map.SetMatrices(Matrix44{}, Matrix44{});
        RenBounds box;
        box.SetCentreSize({0, 0, 0}, {20, 20, 20});
        map.SetBox(box);
    }
    static RenBounds Box(const Vec3& centre, float size) {
        RenBounds box;
        box.SetCentreSize(centre, {size, size, size});
        return box;
    }
    TerrainDepthMap map;
};

TEST_F(DepthMapTest, ShadowsOfBoxesAndPoints) {
    MakeMap({{2, 2}, {3, 3}});
    struct Case {
        const char* why;
        RenBounds box;
        float shadow;
    };
    const Case cases[] = {
        {"2 units wide: the centre alone", Box({0, 0, 0.5f}, 2.0f), 1.0f},
        {"wider: the centre and four points outside the map", Box({0, 0, 0.5f}, 2.01f), 0.2f},
        {"a point outside the map", Box({1.5f, 0, 0.5f}, 0.1f), 0.0f},
        {"a point beyond the depth range", Box({0, 0, 1.5f}, 0.1f), 0.0f},
        {"as large as the map", Box({0, 0, 0}, 20.0f), 0.0f},
        {"x = 1, y = -1: the last column and row", Box({1, -1, 0.5f}, 0.0f), 1.0f},
        {"a lit texel", Box({-0.9f, 0.9f, 0.5f}, 0.1f), 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_FLOAT_EQ(map.GetShadow(c.box), c.shadow);
    }
}

TEST_F(DepthMapTest, NoTextureOrNoSizeAnswers0) {
    EXPECT_EQ(map.GetShadow(Box({0, 0, 0.5f}, 1.0f)), 0.0f);  // no texture
    MakeMap({{2, 2}});
    ASSERT_EQ(map.GetShadow(Box({0, 0, 0.5f}, 1.0f)), 1.0f);
    map.SetBox(Box({0, 0, 0}, 0.0f));
    EXPECT_EQ(map.GetShadow(Box({0, 0, 0.5f}, 1.0f)), 0.0f);
    EXPECT_EQ(map.GetShadow(RenBounds{}), 0.0f);  // an empty instance box
}

TEST_F(DepthMapTest, ARecordCutAfterTheNameKeepsTheMatricesAndReadsTheBox) {
    const Matrix44 a = MatrixTranslation(1, 2, 3), b = MatrixScaling(2, 2, 2);
    map.SetMatrices(a, b);
    Record record;
    record.Text("Levels\\Fen\\depth.dds").F32(-1).F32(-2).F32(-3).F32(4).F32(5).F32(6);
    FileReader reader = ReaderOf(record.bytes);
    ASSERT_TRUE(map.Read(reader));
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(std::memcmp(&map.GetMatrixA(), &a, sizeof a), 0);
    EXPECT_EQ(std::memcmp(&map.GetMatrixB(), &b, sizeof b), 0);
    EXPECT_EQ(map.GetBox().minimum, (Vec3{-1, -2, -3}));
    EXPECT_EQ(map.GetBox().maximum, (Vec3{4, 5, 6}));
    EXPECT_FALSE(map.HasTexture());  // no such file
}

TEST_F(DepthMapTest, WritingARecordReadGivesTheSameBytes) {
    Record record;
    record.Text("Levels\\Fen\\depth.dds");
    for (int i = 0; i < 32; ++i) record.F32(float(i) * 0.5f);
    record.F32(-1).F32(-2).F32(-3).F32(4).F32(5).F32(6);
    FileReader reader = ReaderOf(record.bytes);
    ASSERT_TRUE(map.Read(reader));
    FileWriter writer;
    map.Write(writer);
    EXPECT_EQ(writer.GetBytes(), record.bytes);
}

TEST_F(DepthMapTest, ANameWithoutItsZeroByteIsRefused) {
    map.SetName("kept");
    Record record;
    record.Bytes({'a', 'b', 'c'});
    FileReader reader = ReaderOf(record.bytes);
    EXPECT_FALSE(map.Read(reader));
    EXPECT_EQ(reader.Tell(), 0u);
    EXPECT_EQ(map.GetName(), "kept");
}

}  // namespace
