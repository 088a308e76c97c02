/*
 * Checks the box's centre, its 24-byte stored form and the frustum's test of it. Two helpers take
 * a box to bytes and back: one streams it into a string, the other wraps such a string in a
 * reader, so a test can cut or lengthen the data in between. Each test builds its own boxes and
 * shares no state with the others.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/FileManager.h"
#include "core/FileReader.h"
#include "core/Geometry.h"
#include "world/AABoundingBox.h"

namespace {

std::string Written(AABoundingBox& box) {
    std::ostringstream stream;
    FileWriteHandle handle(stream);
    EXPECT_TRUE(box.Write(handle));
    return stream.str();
}

FileReader Over(const std::string& bytes) {
    return FileReader::FromBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST(AABoundingBoxTest, CentreFollowsTheCorners) {
    AABoundingBox box;
    EXPECT_EQ(box.GetCentre(), (Vec3{0, 0, 0}));
    box.Set({0, 2, 4}, {2, 6, 8});
    EXPECT_EQ(box.GetCentre(), (Vec3{1, 4, 6}));
    box.SetMax({4, 2, 4});
    EXPECT_EQ(box.GetCentre(), (Vec3{2, 2, 4}));
    AABoundingBox copy = box;
    EXPECT_EQ(copy.GetCentre(), (Vec3{2, 2, 4}));
}

TEST(AABoundingBoxTest, WriteThenReadRoundTrips) {
    AABoundingBox box;
    box.Set({-1.5f, 2, 3}, {4, 5.25f, 6});
    std::string bytes = Written(box);
    ASSERT_EQ(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\x00\xC0\xBF", 4));  // -1.5, little-endian

    AABoundingBox back;
    FileReader reader = Over(bytes + "tail");
    EXPECT_TRUE(back.Read(reader));
    EXPECT_EQ(reader.Tell(), 24u);
    EXPECT_EQ(back.GetMin(), box.GetMin());
    EXPECT_EQ(back.GetMax(), box.GetMax());
    EXPECT_EQ(back.GetCentre(), (Vec3{1.25f, 3.625f, 4.5f}));
}

TEST(AABoundingBoxTest, ShortDataKeepsTheCornerItCannotRead) {
    AABoundingBox source;
    source.Set({1, 2, 3}, {4, 5, 6});
    std::string bytes = Written(source);

    AABoundingBox box;
    box.Set({9, 9, 9}, {10, 10, 10});
    // Asked for before the read, so that a centre kept from the old corners, (9.5, 9.5, 9.5),
    // would show in the last check.
    box.GetCentre();
    // The minimum takes 12 of the 20 bytes. The 8 left hold only two of the maximum's three
    // floats, so that corner stays as it was and the reader stops at 12.
    FileReader reader = Over(bytes.substr(0, 20));
    EXPECT_TRUE(box.Read(reader));
    EXPECT_EQ(box.GetMin(), (Vec3{1, 2, 3}));
    EXPECT_EQ(box.GetMax(), (Vec3{10, 10, 10}));
    EXPECT_EQ(reader.Tell(), 12u);
    EXPECT_EQ(box.GetCentre(), (Vec3{5.5f, 6, 6.5f}));  // recomputed after the read
}

TEST(AABoundingBoxTest, FailedWriteShowsInTheStream) {
    std::ostringstream stream;
    stream.setstate(std::ios::badbit);
    FileWriteHandle handle(stream);
    AABoundingBox box;
    // Write returns true even here, so a caller learns of the failure only from the stream's
    // state.
    EXPECT_TRUE(box.Write(handle));
    EXPECT_FALSE(stream.good());
}

TEST(AABoundingBoxTest, FrustumTestsTheBox) {
    Frustum f;
    f.GetPlane(0).FromNormalDistance({0, 0, 1}, -1);  // z >= 1
    // Both boxes meet z >= -100, so plane 0 alone decides: the first box reaches z = 2, the second
    // ends at 0.5.
    for (int i = 1; i < Frustum::kPlaneCount; ++i) f.GetPlane(i).FromNormalDistance({0, 0, 1}, 100);
    AABoundingBox box;
    box.Set({-1, -1, 0}, {1, 1, 2});
    EXPECT_TRUE(f.TestBox(box));
    box.Set({-1, -1, -2}, {1, 1, 0.5f});
    EXPECT_FALSE(f.TestBox(box));
}

}  // namespace
