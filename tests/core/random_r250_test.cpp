/*
 * Pins the random generators to exact sequences and checks the points built from them. Seeding the
 * R250 table draws on CRand, so the tests call CSrand first and seed afterwards. The free
 * functions work on one shared generator, while a RandomR250Generator object keeps its own table
 * and index.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/RandomR250.h"
#include "platform/math/Math.h"
#include "platform/os/CRand.h"

namespace {

TEST(CRandTest, PlatformRuntimeSequence) {
    plat::CSrand(1);  // the state at program start
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int value : expected) EXPECT_EQ(plat::CRand(), value);
    plat::CSrand(21332);  // the application's seed
    for (int value : {4163, 15028, 7904, 10325, 2236}) EXPECT_EQ(plat::CRand(), value);
}

TEST(RandomR250Test, GoldenSequenceFromTheInitialState) {
    plat::CSrand(1);
    SeedRandomR250();
    std::vector<uint32_t> values;
    // 1000 draws go round the 250-word table four times, so the last values also depend on
    // replaced words.
    for (int i = 0; i < 1000; ++i) values.push_back(RandomR250());
    const uint32_t first[] = {0x6c9b7a5e, 0xffa4771b, 0xfa40a7a5, 0x8b60475d,
                              0x0acf7616, 0x6a2de08d, 0xf623c262, 0x188ab58b};
    const uint32_t last[] = {0x63af9fab, 0x80d33c98, 0xc12f92ac, 0xab0f3513, 0xf61fcb76};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(values[i], first[i]) << i;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(values[995 + i], last[i]) << i;
}

TEST(RandomR250Test, TapsAndIndex) {
    plat::CSrand(1);
    RandomR250Generator generator;
    generator.Seed();
    // Taken before the first draw, because Next writes its result over the current word.
    auto table = generator.GetTable();
    EXPECT_EQ(generator.GetIndex(), 0);

    uint32_t first = generator.Next();
    EXPECT_EQ(first, table[0] ^ table[103]);
    EXPECT_EQ(generator.GetTable()[0], first);

    // Word i is combined with word i + 103, wrapping at 250. After 147 draws the index is 147, and
    // 147 + 103 lands on word 0, which already holds the first result.
    for (int call = 2; call < 148; ++call) generator.Next();
    EXPECT_EQ(generator.GetIndex(), 147);
    uint32_t before = generator.GetTable()[147];
    EXPECT_EQ(generator.Next(), before ^ first);  // pairs with the replaced word 0

    for (int call = 149; call <= 250; ++call) generator.Next();
    EXPECT_EQ(generator.GetIndex(), 0);
}

TEST(RandomR250Test, SameStateSameSequence) {
    RandomR250Generator a, b;
    plat::CSrand(77);
    a.Seed();
    // Seeding the first generator used up CRand values, so the state is set back before the
    // second.
    plat::CSrand(77);
    b.Seed();
    for (int i = 0; i < 600; ++i) ASSERT_EQ(a.Next(), b.Next());
}

TEST(RandomR250Test, PointsInABox) {
    plat::CSrand(1);
    SeedRandomR250();
    Vec3 centre = {1, 2, 3}, out;
    RandomPointInBox(centre, {0, 0, 0}, out);
    EXPECT_EQ(out, centre);
    // A box of zero size still uses up draws, so the reference skips three and must match the
    // shared generator's fourth value.
    RandomR250Generator reference;
    plat::CSrand(1);
    reference.Seed();
    for (int i = 0; i < 3; ++i) reference.Next();
    EXPECT_EQ(RandomR250(), reference.Next());  // three values were drawn

    for (int i = 0; i < 200; ++i) {
        // The size reaches out to each side of the centre: x stays within 1 - 0.5 and 1 + 0.5.
        RandomPointInCube(centre, 0.5f, out);
        EXPECT_GE(out.x, 0.5f);
        EXPECT_LE(out.x, 1.5f);
        EXPECT_GE(out.z, 2.5f);
        EXPECT_LE(out.z, 3.5f);
    }
}

}  // namespace
