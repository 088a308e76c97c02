// The axis normaliser: the diagonal that takes scale (and a mirrored third axis) out of a matrix,
// never dividing by a zero-length axis.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "models/compile/ShaderNaming.h"
#include "platform/math/Math.h"

namespace {

// Takes its nine values row by row, so the first column of the result is a, d, g.
Matrix44 Rows(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    Matrix44 m;
    const float v[3][3] = {{a, b, c}, {d, e, f}, {g, h, i}};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) m.m[r][k] = v[r][k];
    m.m[3][0] = 7.0f;  // a translation plays no part
    return m;
}

TEST(AxisNormaliserTest, DiagonalOfInverseAxisLengthsWithTheMirrorOnTheThird) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // x, y and z are the diagonal expected back: one over the axis length, or 1 where that length
    // is zero or not a number. A negative determinant turns the sign of z whichever axis was
    // mirrored, so mirrored x keeps x at 1 and gives z = -1, while two mirrors cancel. For
    // mirrored z the length 2 gives 0.5 and the sign makes it -0.5.
    const struct {
        const char* what;
        Matrix44 m;
        float x, y, z;
    } cases[] = {
        {"identity", Rows(1, 0, 0, 0, 1, 0, 0, 0, 1), 1, 1, 1},
        {"scaled 2, 4, 0.5", Rows(2, 0, 0, 0, 4, 0, 0, 0, 0.5f), 0.5f, 0.25f, 2},
        // Columns, not rows: the first column is (0, 3, 0) here.
        {"rotated a quarter and scaled 3", Rows(0, 3, 0, -3, 0, 0, 0, 0, 3), 1.0f / 3, 1.0f / 3, 1.0f / 3},
        {"mirrored z", Rows(1, 0, 0, 0, 1, 0, 0, 0, -2), 1, 1, -0.5f},
        {"mirrored x", Rows(-1, 0, 0, 0, 1, 0, 0, 0, 1), 1, 1, -1},
        {"mirrored twice is a rotation", Rows(-1, 0, 0, 0, -1, 0, 0, 0, 1), 1, 1, 1},
        {"zero-length first column", Rows(0, 0, 0, 0, 2, 0, 0, 0, 2), 1, 0.5f, 0.5f},
        {"all zero", Rows(0, 0, 0, 0, 0, 0, 0, 0, 0), 1, 1, 1},
        {"not a number", Rows(nan, 0, 0, 0, 1, 0, 0, 0, 1), 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Matrix44 n = AxisNormaliser(c.m);
        EXPECT_FLOAT_EQ(n.m[0][0], c.x);
        EXPECT_FLOAT_EQ(n.m[1][1], c.y);
        EXPECT_FLOAT_EQ(n.m[2][2], c.z);
        EXPECT_EQ(n.m[3][3], 1.0f);
        // The 7 that Rows puts in the last row must not come through: the result carries no
        // translation.
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
                if (r != k) {
                    EXPECT_EQ(n.m[r][k], 0.0f) << r << k;
                }
    }
}

}  // namespace
