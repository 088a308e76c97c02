// The basic maths records: plain floats laid out as the data and files carry them.
// Row vectors throughout: a point p is transformed as p x M; rows 1 to 3 of a placement matrix
// are its right (x), up (y) and forward (z) axes, row 4 its position. Left-handed, world up +y.
#pragma once

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

struct Vec4 {
    float x = 0, y = 0, z = 0, w = 0;
};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;
};

// 4x4 matrix stored row by row; m[r][c] with r and c from 0.
struct Matrix44 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

// a*x + b*y + c*z + d = 0
struct PlaneEquation {
    float a = 0, b = 0, c = 0, d = 0;
};

static_assert(sizeof(Vec3) == 12 && sizeof(Matrix44) == 64 && sizeof(PlaneEquation) == 16);
