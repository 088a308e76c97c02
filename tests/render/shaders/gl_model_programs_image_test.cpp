// The model programs drawn by the OpenGL backend (EGL, without a display), each pair on a small
// mesh, rigid and skinned with two bones, against the picture the test computes from what the
// programs' comments say they compute: the test runs each vertex formula on the mesh's vertices,
// interpolates the results across the triangles at the pixel centres as the rasteriser does, runs
// the pixel formula (sampling its textures bilinearly) and compares within 2/255. Pixels whose
// centre lies within a fiftieth of a pixel of the mesh's outline are not compared.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/device/ShaderPrograms.h"
#include "tests/render/GlRenderDeviceTest.h"
#include "tests/support/DataRootGuard.h"

using namespace gfx;

namespace {

struct V4 {
    float x = 0, y = 0, z = 0, w = 0;
    V4 operator+(const V4& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    V4 operator-(const V4& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    V4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    V4 operator*(const V4& o) const { return {x * o.x, y * o.y, z * o.z, w * o.w}; }
};
float Dot3(const V4& a, const V4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float Dot4(const V4& a, const V4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
V4 Normalised3(const V4& v) {
    const float length = std::sqrt(Dot3(v, v));
    return length > 0 ? V4{v.x / length, v.y / length, v.z / length, 0} : V4{};
}
V4 Mix(const V4& a, const V4& b, float t) { return a + (b - a) * t; }
float Mix(float a, float b, float t) { return a + (b - a) * t; }

// What a vertex program reads of a vertex.
struct Vertex {
    V4 position;  // w 1
    V4 normal;    // w 0
    V4 colour;    // 0..1, as a D3D colour reads
    V4 uv;
    int bone = 0;
};

// What a vertex program hands on; interpolated across the triangles.
struct Varyings {
    V4 clip;
    V4 d0, d1, t0, t1, t2, t3;
    Varyings operator+(const Varyings& o) const {
        return {clip + o.clip, d0 + o.d0, d1 + o.d1, t0 + o.t0, t1 + o.t1, t2 + o.t2, t3 + o.t3};
    }
    Varyings operator*(float s) const { return {clip * s, d0 * s, d1 * s, t0 * s, t1 * s, t2 * s, t3 * s}; }
};

using Registers = std::array<V4, 256>;

// A texture the test made, its texels kept to be sampled as the device does (bilinear, clamped,
// texel centres at (i + 0.5) / size).
struct TestTexture {
    uint32_t size = 0;
    gltest::Image texels;
    Ref<Texture> texture;

    V4 Texel(int x, int y) const {
        x = std::clamp(x, 0, int(size) - 1);
        y = std::clamp(y, 0, int(size) - 1);
        const uint32_t t = texels[size_t(y) * size + size_t(x)];
        return {gltest::Channel(t, 2) / 255.0f, gltest::Channel(t, 1) / 255.0f, gltest::Channel(t, 0) / 255.0f,
                gltest::Channel(t, 3) / 255.0f};
    }
    V4 Sample(const V4& uv) const {
        const float x = uv.x * float(size) - 0.5f, y = uv.y * float(size) - 0.5f;
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
        const float fx = x - float(x0), fy = y - float(y0);
        return Mix(Mix(Texel(x0, y0), Texel(x0 + 1, y0), fx), Mix(Texel(x0, y0 + 1), Texel(x0 + 1, y0 + 1), fx), fy);
    }
};

// A volume of fall-off values kept in alpha, as the light lookups keep theirs, sampled
// trilinearly and clamped like the 2-D textures. Its red, green and blue hold another pattern
// (the lookups keep a direction there), so a program reading a colour channel shows.
struct TestVolume {
    static constexpr uint32_t kSize = 4;
    std::vector<uint8_t> alphas;  // x fastest, then y, then z
    Ref<VolumeTexture> texture;

    float Texel(int x, int y, int z) const {
        const auto at = [](int v) { return size_t(std::clamp(v, 0, int(kSize) - 1)); };
        return alphas[(at(z) * kSize + at(y)) * kSize + at(x)] / 255.0f;
    }
    float Sample(const V4& uvw) const {
        const float x = uvw.x * kSize - 0.5f, y = uvw.y * kSize - 0.5f, z = uvw.z * kSize - 0.5f;
        const int x0 = int(std::floor(x)), y0 = int(std::floor(y)), z0 = int(std::floor(z));
        const float fx = x - float(x0), fy = y - float(y0), fz = z - float(z0);
        auto plane = [&](int zz) {
            return Mix(Mix(Texel(x0, y0, zz), Texel(x0 + 1, y0, zz), fx),
                       Mix(Texel(x0, y0 + 1, zz), Texel(x0 + 1, y0 + 1, zz), fx), fy);
        };
        return Mix(plane(z0), plane(z0 + 1), fz);
    }
};

struct Model {
    const Registers& vc;
    V4 World(const Vertex& v, const V4& p, bool blended) const {
        const int b = 15 + (blended ? 3 * v.bone : 0);
        return {Dot4(p, vc[b]), Dot4(p, vc[b + 1]), Dot4(p, vc[b + 2]), p.w};
    }
    V4 Clip(const V4& world) const {
        const V4 w{world.x, world.y, world.z, 1};
        return {Dot4(w, vc[1]), Dot4(w, vc[2]), Dot4(w, vc[3]), Dot4(w, vc[4])};
    }
};

using VertexFormula = std::function<Varyings(const Vertex&, const Model&, bool blended)>;
// The textures of stages 0 to 3 (null where none is bound) and the volume of stage 3.
struct Bound {
    std::vector<TestTexture*> stages;
    const TestVolume* volume = nullptr;
    const TestTexture* operator[](size_t i) const { return stages[i]; }
};
using PixelFormula = std::function<V4(const Varyings&, const Registers& pc, const Bound&)>;

// One program pair and how to drive it.
struct ProgramCase {
    const char* name;
    const char* vertex;         // rigid
    const char* vertexBlended;  // skinned; null when the pair has none
    const char* pixel;
    std::function<void(Registers& vc, Registers& pc)> constants;
    VertexFormula vertexFormula;
    PixelFormula pixelFormula;
    int textures = 1;
    // Stage 3: none, the fourth pattern (2-D) or the volume.
    enum Stage3 { kNone, kPattern, kVolume } stage3 = kNone;
    // Drawn into the stencil only (incremented where drawn), then shown: white where the
    // stencil is not 0.
    bool stencil = false;
    // Set: no programs; the device's own per-vertex lighting, the states this sets.
    std::function<void(Device&)> fixedFunction = nullptr;
};

// The ramp and the frame matrix every model program reads; the world matrix (rigid) or the two
// bones (skinned), the bone index scale.
void ModelConstants(Registers& vc) {
    vc[0] = {0, 0.5f, 1, 2};
    // World x, y in about -1.3..1.3 to clip -0.85..0.85; depth from 0.3 to 0.7 across.
    vc[1] = {0.65f, 0, 0, 0};
    vc[2] = {0, 0.65f, 0, 0};
    vc[3] = {0.1f, 0.05f, 0.2f, 0.5f};
    vc[4] = {0, 0, 0, 1};
    vc[10] = {0, 0, 0, 765.01f};
    // Bone 0 (the rigid world matrix too): turned 20 degrees about z, scaled 0.9, moved.
    const float c = std::cos(0.349f) * 0.9f, s = std::sin(0.349f) * 0.9f;
    vc[15] = {c, -s, 0, 0.1f};
    vc[16] = {s, c, 0, -0.05f};
    vc[17] = {0, 0, 0.9f, 0.2f};
    // Bone 1: sheared and lifted, so the skinned mesh bends where the bones meet.
    vc[18] = {0.8f, 0.25f, 0, 0.2f};
    vc[19] = {-0.1f, 1.1f, 0.3f, 0.15f};
    vc[20] = {0, 0.2f, 0.7f, -0.1f};
}

// The position through the object (or its bone) and the frame matrix.
Varyings Transformed(const Vertex& v, const Model& m, bool blended) {
    Varyings out;
    out.clip = m.Clip(m.World(v, v.position, blended));
    return out;
}

class GLModelProgramsTest : public gltest::GlRenderDeviceTest {
protected:
    // The smallest back buffer the device takes: every pixel's expected value is computed here.
    std::string DisplayMode() const override { return "640 480 60 X8R8G8B8"; }

    void SetUp() override {
        GlRenderDeviceTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        device->SetRenderState(kRsLighting, 0);
        device->SetRenderState(kRsCullMode, kCullNone);
        device->SetRenderState(kRsZEnable, 0);
        device->SetRenderState(kRsAlphaBlendEnable, 0);
        device->SetRenderState(kRsAlphaTestEnable, 0);
        device->SetRenderState(kRsStencilEnable, 0);
        ASSERT_EQ(device->BeginScene(), kOk);
        for (int i = 0; i < 4; ++i) textures[i] = MakePattern(8, i);
        MakeVolume();
    }

    void TearDown() override {
        for (auto& texture : textures) texture.texture = nullptr;
        volume.texture = nullptr;
        declaration = nullptr;
        RenVertexShader::ForgetCurrent();
        RenPixelShader::ForgetCurrent();
        GlRenderDeviceTest::TearDown();
    }

    // A texture of smooth colours and alphas (neighbours at most a quarter apart), one of three
    // patterns.
    TestTexture MakePattern(uint32_t size, int pattern) {
        TestTexture out;
        out.size = size;
        for (uint32_t y = 0; y < size; ++y)
            for (uint32_t x = 0; x < size; ++x) {
                const uint32_t a = 255 - 20 * ((x + y + uint32_t(pattern)) % 8);
                const uint32_t r = (40 + 25 * x + 60 * uint32_t(pattern)) % 256;
                const uint32_t g = 30 + 25 * y;
                const uint32_t b = 200 - 12 * (x + y) - 20 * uint32_t(pattern);
                out.texels.push_back(gltest::Argb(a, r, g, b));
            }
        out.texture = MakeTexture(size, size, out.texels);
        return out;
    }

    // A 4 x 4 x 4 volume of alphas that change along every axis; the colour runs the other way.
    void MakeVolume() {
        const uint32_t n = TestVolume::kSize;
        ASSERT_EQ(device->CreateVolumeTexture(n, n, n, 1, 0, kFmtA8R8G8B8, kPoolManaged, volume.texture), kOk);
        LockedBox locked;
        ASSERT_EQ(volume.texture->LockBox(0, locked, nullptr, 0), kOk);
        for (uint32_t z = 0; z < n; ++z)
            for (uint32_t y = 0; y < n; ++y)
                for (uint32_t x = 0; x < n; ++x) {
                    const uint8_t alpha = uint8_t(255 - 50 * x - 12 * y - 5 * z);
                    volume.alphas.push_back(alpha);
                    const uint8_t colour = uint8_t(40 + 50 * x + 12 * y + 5 * z);
                    const uint32_t texel = gltest::Argb(alpha, colour, colour, colour);
                    std::memcpy(static_cast<uint8_t*>(locked.bits) + z * locked.slicePitch + y * locked.rowPitch + x * 4,
                                &texel, 4);
                }
        volume.texture->UnlockBox(0);
    }

    // A strip of 3 x 2 vertices in object space; the left column hangs from bone 0, the others
    // from bone 1. Normals lean differently at each vertex; colours and alphas differ.
    static std::vector<Vertex> Mesh() {
        std::vector<Vertex> out;
        const float xs[3] = {-1.2f, 0.1f, 1.3f}, ys[2] = {-1.1f, 1.2f};
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 3; ++column) {
                Vertex v;
                v.position = {xs[column], ys[row], 0.2f * float(column) - 0.1f, 1};
                v.normal = Normalised3({0.3f * float(column - 1), 0.4f * float(row) - 0.2f, 1.0f, 0});
                // As the vertex's colour bytes hold it.
                const auto stored = [](float value) { return float(Byte(value)) / 255.0f; };
                v.colour = {stored(0.2f + 0.3f * float(column)), stored(0.9f - 0.4f * float(row)), stored(0.5f),
                            stored(0.3f + 0.2f * float(column + row))};
                v.uv = {-0.1f + 0.6f * float(column), 1.1f - 1.2f * float(row), 0, 0};
                v.bone = column == 0 ? 0 : 1;
                out.push_back(v);
            }
        return out;
    }
    static constexpr uint16_t kIndices[12] = {0, 1, 3, 1, 4, 3, 1, 2, 4, 2, 5, 4};

    static uint32_t Byte(float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
    static uint32_t Colour(const V4& c) { return gltest::Argb(Byte(c.w), Byte(c.x), Byte(c.y), Byte(c.z)); }

    // Draws the mesh with the pair's programs and constants.
    void Draw(const ProgramCase& c, bool blended, const Registers& vc, const Registers& pc) {
        if (c.fixedFunction) {
            DrawFixed(c, vc);
            return;
        }
        RenVertexShader vertex(std::string("Programs\\") + (blended ? c.vertexBlended : c.vertex));
        RenPixelShader pixel(std::string("Programs\\") + c.pixel);
        vertex.Load();
        pixel.Load();
        ASSERT_NE(vertex.GetProgram(), nullptr) << (blended ? c.vertexBlended : c.vertex);
        ASSERT_NE(pixel.GetProgram(), nullptr) << c.pixel;
        // Rigid: position, normal, colour, coordinate, tangent (48 bytes); skinned: position,
        // blend indices, normal, coordinate, tangent, colour (52 bytes).
        static const VertexElement rigid[] = {
            {0, 0, kDeclTypeFloat3, 0, kDeclUsagePosition, 0}, {0, 12, kDeclTypeFloat3, 0, kDeclUsageNormal, 0},
            {0, 24, kDeclTypeD3dColor, 0, kDeclUsageColor, 0}, {0, 28, kDeclTypeFloat2, 0, kDeclUsageTexCoord, 0},
            {0, 36, kDeclTypeFloat3, 0, kDeclUsageTangent, 0}, kVertexElementEnd};
        static const VertexElement skinned[] = {
            {0, 0, kDeclTypeFloat3, 0, kDeclUsagePosition, 0},
            {0, 12, kDeclTypeD3dColor, 0, kDeclUsageBlendIndices, 0},
            {0, 16, kDeclTypeFloat3, 0, kDeclUsageNormal, 0},
            {0, 28, kDeclTypeFloat2, 0, kDeclUsageTexCoord, 0},
            {0, 36, kDeclTypeFloat3, 0, kDeclUsageTangent, 0},
            {0, 48, kDeclTypeD3dColor, 0, kDeclUsageColor, 0},
            kVertexElementEnd};
        ASSERT_EQ(device->CreateVertexDeclaration(blended ? skinned : rigid, declaration), kOk);
        const uint32_t stride = blended ? 52 : 48;
        // The triangles' corners in order (the device draws lists from memory unindexed).
        const std::vector<Vertex> mesh = Mesh();
        std::vector<uint8_t> bytes;
        for (uint16_t index : kIndices) {
            const Vertex& v = mesh[index];
            uint8_t record[52] = {};
            const float position[3] = {v.position.x, v.position.y, v.position.z};
            const float normal[3] = {v.normal.x, v.normal.y, v.normal.z};
            const float uv[2] = {v.uv.x, v.uv.y};
            const float tangent[3] = {1, 0, 0};
            const uint32_t colour = Colour(v.colour);
            const uint32_t bone = uint32_t(v.bone);  // the lowest byte: the blue component
            std::memcpy(record, position, 12);
            if (blended) {
                std::memcpy(record + 12, &bone, 4);
                std::memcpy(record + 16, normal, 12);
                std::memcpy(record + 28, uv, 8);
                std::memcpy(record + 36, tangent, 12);
                std::memcpy(record + 48, &colour, 4);
            } else {
                std::memcpy(record + 12, normal, 12);
                std::memcpy(record + 24, &colour, 4);
                std::memcpy(record + 28, uv, 8);
                std::memcpy(record + 36, tangent, 12);
            }
            bytes.insert(bytes.end(), record, record + stride);
        }
        device->SetVertexDeclaration(declaration.Get());
        device->SetVertexShader(vertex.GetProgram());
        device->SetPixelShader(pixel.GetProgram());
        device->SetVertexShaderConstantF(0, &vc[0].x, 256);
        device->SetPixelShaderConstantF(0, &pc[0].x, 32);
        if (c.stage3 != ProgramCase::kNone) {
            if (c.stage3 == ProgramCase::kVolume)
                device->SetTexture(3, volume.texture.Get());
            else
                device->SetTexture(3, textures[3].texture.Get());
            device->SetSamplerState(3, kSampMinFilter, kTexFLinear);
            device->SetSamplerState(3, kSampMagFilter, kTexFLinear);
            device->SetSamplerState(3, kSampMipFilter, kTexFNone);
            for (uint32_t address : {kSampAddressU, kSampAddressV, kSampAddressW})
                device->SetSamplerState(3, address, kTAddressClamp);
        }
        for (int i = 0; i < c.textures; ++i) {
            device->SetTexture(uint32_t(i), textures[i].texture.Get());
            device->SetSamplerState(uint32_t(i), kSampMinFilter, kTexFLinear);
            device->SetSamplerState(uint32_t(i), kSampMagFilter, kTexFLinear);
            device->SetSamplerState(uint32_t(i), kSampMipFilter, kTexFNone);
            device->SetSamplerState(uint32_t(i), kSampAddressU, kTAddressClamp);
            device->SetSamplerState(uint32_t(i), kSampAddressV, kTAddressClamp);
        }
        EXPECT_EQ(device->DrawPrimitiveUP(kPtTriangleList, 4, bytes.data(), stride), kOk);
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        for (uint32_t i = 0; i < 4; ++i) device->SetTexture(i, nullptr);
    }

    // The mesh with positions and normals, through the fixed-function transforms made of the
    // world matrix (bone 0) and the frame matrix, lit by what the case sets.
    void DrawFixed(const ProgramCase& c, const Registers& vc) {
        Matrix44 world, projection;
        for (int i = 0; i < 4; ++i) {
            world.m[i][0] = (&vc[15].x)[i];
            world.m[i][1] = (&vc[16].x)[i];
            world.m[i][2] = (&vc[17].x)[i];
            world.m[i][3] = i == 3 ? 1.0f : 0.0f;
            for (int j = 0; j < 4; ++j) projection.m[i][j] = (&vc[1 + j].x)[i];
        }
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetTransform(kTransformWorld, world);
        device->SetTransform(kTransformView, Matrix44{});
        device->SetTransform(kTransformProjection, projection);
        device->SetRenderState(kRsNormalizeNormals, 1);
        device->SetRenderState(kRsColorVertex, 0);
        device->SetRenderState(kRsSpecularEnable, 0);
        device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
        device->SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
        device->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
        device->SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
        device->SetRenderState(kRsLighting, 1);
        c.fixedFunction(*device);
        const std::vector<Vertex> mesh = Mesh();
        std::vector<float> corners;
        for (uint16_t index : kIndices) {
            const Vertex& v = mesh[index];
            corners.insert(corners.end(), {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z});
        }
        device->SetFVF(kFvfXyz | kFvfNormal);
        EXPECT_EQ(device->DrawPrimitiveUP(kPtTriangleList, 4, corners.data(), 6 * sizeof(float)), kOk);
        device->SetRenderState(kRsLighting, 0);
        device->LightEnable(0, false);
    }

    // The picture the formulas give; pixels too near an outer edge are marked by `skip`.
    gltest::Image Expected(const ProgramCase& c, bool blended, const Registers& vc, const Registers& pc,
                           std::vector<bool>& skip) {
        const Model model{vc};
        std::vector<Varyings> out;
        for (const Vertex& v : Mesh()) out.push_back(c.vertexFormula(v, model, blended));
        Bound bound;
        for (int i = 0; i < 4; ++i) bound.stages.push_back(i < c.textures || (i == 3 && c.stage3 == ProgramCase::kPattern) ? &textures[i] : nullptr);
        bound.volume = c.stage3 == ProgramCase::kVolume ? &volume : nullptr;
        const float w = float(width_), h = float(height_);
        struct Screen {
            float x, y;
        };
        auto screen = [&](const Varyings& v) {
            return Screen{(v.clip.x / v.clip.w + 1.0f) * w / 2, (1.0f - v.clip.y / v.clip.w) * h / 2};
        };
        std::vector<Screen> corners;
        for (const Varyings& v : out) corners.push_back(screen(v));
        gltest::Image picture(size_t(width_) * height_, kBackground);
        skip.assign(picture.size(), false);
        for (uint32_t y = 0; y < height_; ++y)
            for (uint32_t x = 0; x < width_; ++x) {
                float best = -1e9f;
                int near = 0;  // triangles the centre is inside of or within the margin of
                Varyings at;
                for (size_t t = 0; t < std::size(kIndices); t += 3) {
                    const Varyings& a = out[kIndices[t]];
                    const Varyings& b = out[kIndices[t + 1]];
                    const Varyings& d = out[kIndices[t + 2]];
                    const Screen p0 = corners[kIndices[t]], p1 = corners[kIndices[t + 1]], p2 = corners[kIndices[t + 2]];
                    const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p2.x - p0.x) * (p1.y - p0.y);
                    if (std::fabs(area) < 1e-6f) continue;
                    const float px = float(x), py = float(y);
                    // Signed distances to the three edges, positive inside.
                    auto edge = [&](Screen e0, Screen e1) {
                        const float ex = e1.x - e0.x, ey = e1.y - e0.y;
                        const float cross = ex * (py - e0.y) - ey * (px - e0.x);
                        return (area > 0 ? cross : -cross) / std::sqrt(ex * ex + ey * ey);
                    };
                    const float d0 = edge(p1, p2), d1 = edge(p2, p0), d2 = edge(p0, p1);
                    const float inside = std::min({d0, d1, d2});
                    near += inside > -kEdgeMargin;
                    if (inside <= best) continue;
                    best = inside;
                    const float l1 = ((p2.x - p0.x) * (py - p0.y) - (p2.y - p0.y) * (px - p0.x)) / -area;
                    const float l2 = ((p1.x - p0.x) * (py - p0.y) - (p1.y - p0.y) * (px - p0.x)) / area;
                    at = a * (1 - l1 - l2) + b * l1 + d * l2;
                }
                const size_t i = size_t(y) * width_ + x;
                // Near an edge two triangles share, either one draws the pixel, with the same
                // values there; only outer edges are left uncompared.
                if (std::fabs(best) < kEdgeMargin && near < 2) {
                    skip[i] = true;
                } else if (best > -kEdgeMargin) {
                    picture[i] = Colour(c.pixelFormula(at, pc, bound));
                }
            }
        return picture;
    }

    // Draws the case and compares with its formulas.
    void Check(const ProgramCase& c, bool blended) {
        Registers vc{}, pc{};
        ModelConstants(vc);
        c.constants(vc, pc);
        device->Clear(0, nullptr, kClearTarget | kClearStencil, kBackground, 1.0f, 0);
        if (c.stencil) {
            device->SetRenderState(kRsStencilEnable, 1);
            device->SetRenderState(kRsStencilFunc, kCmpAlways);
            device->SetRenderState(kRsStencilPass, kStencilOpIncr);
            device->SetRenderState(kRsColorWriteEnable, 0);
        }
        Draw(c, blended, vc, pc);
        if (HasFatalFailure()) return;
        if (c.stencil) {
            device->SetRenderState(kRsColorWriteEnable, 0xF);
            device->SetRenderState(kRsStencilFunc, kCmpNotEqual);
            device->SetRenderState(kRsStencilRef, 0);
            device->SetRenderState(kRsStencilPass, kStencilOpKeep);
            device->SetVertexDeclaration(nullptr);
            device->SetFVF(gltest::kTVertexFvf);
            device->SetTextureStageState(0, kTssColorOp, kTopSelectArg1);
            device->SetTextureStageState(0, kTssColorArg1, kTaDiffuse);
            device->SetTextureStageState(0, kTssAlphaOp, kTopSelectArg1);
            device->SetTextureStageState(0, kTssAlphaArg1, kTaDiffuse);
            FullQuad(0xFFFFFFFF);
            device->SetRenderState(kRsStencilEnable, 0);
        }
        gltest::Image actual = ReadBack();
        std::vector<bool> skip;
        const gltest::Image expected = Expected(c, blended, vc, pc, skip);
        size_t covered = 0;
        for (size_t i = 0; i < actual.size(); ++i) {
            if (skip[i]) actual[i] = expected[i];
            covered += expected[i] != kBackground;
        }
        EXPECT_GT(covered, actual.size() / 8) << "the mesh covers too little to tell";
        ExpectPicture(actual, expected, std::string(c.name) + (blended ? " skinned" : " rigid"), 2);
    }

    static constexpr uint32_t kBackground = 0xFF102030;
    static constexpr float kEdgeMargin = 0.02f;
    TestTexture textures[4];
    TestVolume volume;
    gfx::Ref<gfx::VertexDeclaration> declaration;
    DataRootGuard m_Root{std::string(ENGINE_SOURCE_DIR) + "/data"};
};

// ---- The formulas, from the programs' comments ---------------------------------------------------

Varyings UnlitVertex(const Vertex& v, const Model& m, bool blended) {
    Varyings out = Transformed(v, m, blended);
    out.t0 = {v.uv.x + m.vc[9].x, v.uv.y + m.vc[9].y, 0, 1};
    out.d0 = v.colour;
    return out;
}

const ProgramCase kCases[] = {
    {"Unlit", "Unlit.vsh", "Unlit_Blended.vsh", "Unlit.psh",
     [](Registers& vc, Registers& pc) {
         vc[9] = {0.125f, -0.25f, 0, 0};
         pc[0] = {0.9f, 0.7f, 0.5f, 0.8f};
         pc[1] = {1, 0, 0, 0};  // keeps the texture's alpha
         pc[2] = {0, 0, 0, 0};  // with the vertex alpha
     },
     UnlitVertex,
     [](const Varyings& v, const Registers& pc, const Bound& t) {
         const V4 texel = t[0]->Sample(v.t0);
         const float a = Mix(1.0f, texel.w * pc[0].w, pc[1].x) * Mix(v.d0.w, 1.0f, pc[2].x);
         return V4{texel.x * pc[0].x, texel.y * pc[0].y, texel.z * pc[0].z, a};
     }},
    {"Unlit without alpha", "Unlit.vsh", "Unlit_Blended.vsh", "Unlit.psh",
     [](Registers& vc, Registers& pc) {
         vc[9] = {0, 0, 0, 0};
         pc[0] = {0.6f, 1.0f, 0.8f, 0.5f};
         pc[1] = {0, 0, 0, 0};
         pc[2] = {1, 0, 0, 0};
     },
     UnlitVertex,
     [](const Varyings& v, const Registers& pc, const Bound& t) {
         const V4 texel = t[0]->Sample(v.t0);
         const float a = Mix(1.0f, texel.w * pc[0].w, pc[1].x) * Mix(v.d0.w, 1.0f, pc[2].x);
         return V4{texel.x * pc[0].x, texel.y * pc[0].y, texel.z * pc[0].z, a};
     }},
    {"Glow", "Glow.vsh", "Glow_Blended.vsh", "Glow.psh",
     [](Registers& vc, Registers& pc) {
         vc[9] = {1.5f, 0.75f, 0.1f, -0.2f};
         pc[0] = {0.8f, 0.6f, 1.0f, 0.5f};
     },
     [](const Vertex& v, const Model& m, bool blended) {
         Varyings out = Transformed(v, m, blended);
         out.t0 = {v.uv.x * m.vc[9].x + m.vc[9].z, v.uv.y * m.vc[9].y + m.vc[9].w, 0, 1};
         out.d0 = v.colour;
         return out;
     },
     [](const Varyings& v, const Registers& pc, const Bound& t) {
         return t[0]->Sample(v.t0) * pc[0];
     }},
    {"Raw geometry", "RawGeometry.vsh", "RawGeometryBlended.vsh", "RawGeometry.psh",
     [](Registers&, Registers& pc) { pc[0] = {0.25f, 0.5f, 0.75f, 0.6f}; }, Transformed,
     [](const Varyings&, const Registers& pc, const Bound&) { return pc[0]; }, 0},
    {"Depth view", "RenderDepth.vsh", "RenderDepthBlended.vsh", "RenderDepth.psh",
     [](Registers& vc, Registers&) { vc[9] = {0, 0, 1.0f / 0.8f, 0}; },
     [](const Vertex& v, const Model& m, bool blended) {
         Varyings out = Transformed(v, m, blended);
         const float d = Dot4(out.clip, m.vc[9]);
         out.d0 = {d, d, d, m.vc[0].z};
         return out;
     },
     [](const Varyings& v, const Registers&, const Bound&) { return v.d0; }, 0},
    {"Normals view", "RenderNormals.vsh", "RenderNormalsBlended.vsh", "RenderNormals.psh",
     [](Registers&, Registers&) {},
     [](const Vertex& v, const Model& m, bool blended) {
         Varyings out = Transformed(v, m, blended);
         const V4 n = Normalised3(m.World(v, v.normal, blended));
         const float half = m.vc[0].y;
         out.d0 = {n.x * half + half, n.y * half + half, n.z * half + half, m.vc[0].z};
         return out;
     },
     [](const Varyings& v, const Registers&, const Bound&) { return v.d0; }, 0},
    {"Tint", "TintDistort.vsh", "TintDistort_Blended.vsh", "TintDistort_Tint.psh",
     [](Registers& vc, Registers& pc) {
         vc[9] = {-0.25f, 0.125f, 0, 0};
         pc[0] = {0.7f, 0.9f, 0.4f, 0.75f};
     },
     [](const Vertex& v, const Model& m, bool blended) {
         Varyings out = Transformed(v, m, blended);
         out.t0 = {v.uv.x + m.vc[9].x, v.uv.y + m.vc[9].y, 0, 1};
         return out;
     },
     [](const Varyings& v, const Registers& pc, const Bound& t) {
         return t[0]->Sample(v.t0) * pc[0];
     }},
    {"Distort", "TintDistort.vsh", "TintDistort_Blended.vsh", "TintDistort_Distort.psh",
     [](Registers& vc, Registers&) { vc[9] = {0.3f, 0, 0, 0}; },
     [](const Vertex& v, const Model& m, bool blended) {
         Varyings out = Transformed(v, m, blended);
         out.t0 = {v.uv.x + m.vc[9].x, v.uv.y + m.vc[9].y, 0, 1};
         return out;
     },
     [](const Varyings& v, const Registers&, const Bound& t) { return t[0]->Sample(v.t0); }},
    {"Shadow-atlas caster", "ShadowAtlas.vsh", nullptr, "ShadowAtlas.psh",
     [](Registers&, Registers& pc) { pc[0] = {0.5f, 0.25f, 1.0f, 0.9f}; },
     [](const Vertex& v, const Model& m, bool) {
         Varyings out;
         out.clip = m.Clip(v.position);  // already in the world
         out.t0 = {v.uv.x, v.uv.y, 0, 1};
         return out;
     },
     [](const Varyings& v, const Registers& pc, const Bound& t) {
         return t[0]->Sample(v.t0) * pc[0];
     }},
};

// The three-texture blend under a directional light: the shared vertex steps, the direct term,
// and the blend of the three textures by the vertex colour, lit, at scale 1 or 2.
Varyings TexBlend3Vertex(const Vertex& v, const Model& m, bool blended) {
    Varyings out = Transformed(v, m, blended);
    const V4 n = Normalised3(m.World(v, v.normal, blended));
    out.t0 = {v.uv.x * m.vc[9].x, v.uv.y * m.vc[9].x, 0, 1};
    out.t1 = {v.uv.x * m.vc[9].y, v.uv.y * m.vc[9].y, 0, 1};
    out.t2 = {v.uv.x * m.vc[9].z, v.uv.y * m.vc[9].z, 0, 1};
    out.d0 = v.colour;
    const float direct = std::max(Dot3(n, m.vc[5]), 0.0f);
    out.d1 = {direct, direct, direct, direct};
    return out;
}
V4 BlendColour(const Varyings& v, const Registers& pc, const Bound& t, float a, float scale) {
    const V4 texel = t[0]->Sample(v.t0) * v.d0.x + t[1]->Sample(v.t1) * v.d0.y + t[2]->Sample(v.t2) * v.d0.z;
    const V4 light = pc[0] + pc[1] * (v.d1.x * a);
    return {texel.x * light.x * scale, texel.y * light.y * scale, texel.z * light.z * scale, pc[0].w};
}
void TexBlend3Constants(Registers& vc, Registers& pc) {
    vc[9] = {1.0f, 0.5f, 1.5f, 0};
    vc[5] = Normalised3({0.3f, -0.2f, 0.9f, 0});
    pc[0] = {0.2f, 0.15f, 0.25f, 0.7f};
    pc[1] = {0.6f, 0.5f, 0.45f, 1.0f};
    pc[2] = {0, 0, 0, 0};
}
const ProgramCase kTexBlend3Cases[] = {
    {"Three-texture blend, directional", "TexBlend3_Directional.vsh", nullptr, "TexBlend3_Directional.psh",
     TexBlend3Constants, TexBlend3Vertex,
     [](const Varyings& v, const Registers& pc, const Bound& t) {
         return BlendColour(v, pc, t, 1.0f, 1.0f);
     },
     3},
    {"Three-texture blend, directional, bright", "TexBlend3_Directional.vsh", nullptr, "TexBlend3_Directional_x2.psh",
     TexBlend3Constants, TexBlend3Vertex,
     [](const Varyings& v, const Registers& pc, const Bound& t) {
         return BlendColour(v, pc, t, 1.0f, 2.0f);
     },
     3},
};

// Point light at c7.xyz, 1 / range in c7.w: the direct term towards the light and the position in
// the attenuation volume.
Varyings TexBlend3PointVertex(const Vertex& v, const Model& m, bool blended) {
    Varyings out = TexBlend3Vertex(v, m, blended);
    const V4 world = m.World(v, v.position, blended);
    const V4 n = Normalised3(m.World(v, v.normal, blended));
    const V4 toLight = m.vc[7] - world;
    const float direct = std::max(Dot3(n, Normalised3(toLight)), 0.0f);
    out.d1 = {direct, direct, direct, direct};
    const V4 d = world - m.vc[7];
    out.t3 = {d.x * m.vc[7].w * 0.5f + 0.5f, d.y * m.vc[7].w * 0.5f + 0.5f, d.z * m.vc[7].w * 0.5f + 0.5f, 1};
    return out;
}
// Spot light at c7.xyz (1 / range in c7.w), c5 = (negated direction, tan of the cone): the spot
// texture's coordinate across the axis and the depth along it.
Varyings TexBlend3SpotVertex(const Vertex& v, const Model& m, bool blended) {
    Varyings out = TexBlend3PointVertex(v, m, blended);
    const V4 world = m.World(v, v.position, blended);
    const V4 axis = V4{} - V4{m.vc[5].x, m.vc[5].y, m.vc[5].z, 0};
    const V4 d = world - V4{m.vc[7].x, m.vc[7].y, m.vc[7].z, 0};
    const float along = Dot3(d, axis);
    const float depth = std::max(along, 0.0001f);
    const V4 across = d - axis * along;
    auto cross = [](const V4& a, const V4& b) {
        return V4{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
    };
    const V4 side = Normalised3(std::fabs(axis.y) < 0.99f ? cross(axis, {0, 1, 0, 0}) : cross(axis, {1, 0, 0, 0}));
    const V4 up = cross(side, axis);
    const float scale = 1.0f / (depth * m.vc[5].w);
    out.t3 = {Dot3(across, side) * scale * 0.5f + 0.5f, Dot3(across, up) * scale * 0.5f + 0.5f, depth * m.vc[7].w, 1};
    return out;
}
void TexBlend3PointConstants(Registers& vc, Registers& pc) {
    TexBlend3Constants(vc, pc);
    vc[7] = {0.2f, 0.1f, 1.5f, 0.25f};
}
void TexBlend3SpotConstants(Registers& vc, Registers& pc) {
    TexBlend3Constants(vc, pc);
    vc[5] = {0.1f, 0.0f, 0.995f, 0.8f};
    vc[7] = {0.1f, -0.1f, 3.0f, 1.0f / 6.0f};
}
const ProgramCase kTexBlend3LightCases[] = {
    {"Three-texture blend, point", "TexBlend3_Point.vsh", nullptr, "TexBlend3_Point.psh", TexBlend3PointConstants,
     TexBlend3PointVertex,
     [](const Varyings& v, const Registers& pc, const Bound& t) {
         return BlendColour(v, pc, t, t.volume->Sample(v.t3), 1.0f);
     },
     3, ProgramCase::kVolume},
    {"Three-texture blend, point, bright", "TexBlend3_Point.vsh", nullptr, "TexBlend3_Point_x2.psh",
     TexBlend3PointConstants, TexBlend3PointVertex,
     [](const Varyings& v, const Registers& pc, const Bound& t) {
         return BlendColour(v, pc, t, t.volume->Sample(v.t3), 2.0f);
     },
     3, ProgramCase::kVolume},
    {"Three-texture blend, spot", "TexBlend3_Spot.vsh", nullptr, "TexBlend3_Spot.psh", TexBlend3SpotConstants,
     TexBlend3SpotVertex,
     [](const Varyings& v, const Registers& pc, const Bound& t) {
         return BlendColour(v, pc, t, t[3]->Sample(v.t3).x * std::clamp(1.0f - v.t3.z, 0.0f, 1.0f), 1.0f);
     },
     3, ProgramCase::kPattern},
    {"Three-texture blend, spot, bright", "TexBlend3_Spot.vsh", nullptr, "TexBlend3_Spot_x2.psh",
     TexBlend3SpotConstants, TexBlend3SpotVertex,
     [](const Varyings& v, const Registers& pc, const Bound& t) {
         return BlendColour(v, pc, t, t[3]->Sample(v.t3).x * std::clamp(1.0f - v.t3.z, 0.0f, 1.0f), 2.0f);
     },
     3, ProgramCase::kPattern},
};

// The per-light vertex steps of the bump-specular family, seen through the unlit pixel program:
// the mesh placed by the world matrix or the bone palette, the diffuse coordinate uv x c9.xy +
// the offsets (c13; c14 for a skinned mesh under a spot light, whose spot matrix fills c10-c13
// and whose bone index scale comes in c5.y), the vertex colour.
template <bool kSpot>
Varyings PerLightVertexSteps(const Vertex& v, const Model& m, bool blended) {
    Varyings out = Transformed(v, m, blended);
    const V4& offsets = kSpot && blended ? m.vc[14] : m.vc[13];
    out.t0 = {v.uv.x * m.vc[9].x + offsets.x, v.uv.y * m.vc[9].y + offsets.y, 0, 1};
    out.d0 = v.colour;
    return out;
}
void PerLightVertexConstants(Registers& vc, Registers& pc) {
    vc[5] = {0.5f, 765.01f, 0.25f, 0};
    vc[7] = {0.2f, 0.1f, -1.5f, 0.25f};
    vc[8] = {0, 0, -4, 1};
    vc[9] = {1.25f, 0.75f, 2.0f, 2.0f};
    // A spot matrix whose rows are not the bone scale (c10.w would put every vertex on bone 0).
    vc[10] = {0.3f, 0.1f, 0.0f, 0.4f};
    vc[11] = {0.0f, 0.3f, 0.1f, 0.2f};
    vc[12] = {0.1f, 0.0f, 0.3f, 0.5f};
    vc[13] = {0.1f, -0.2f, 0.0f, 0.0f};
    vc[14] = {-0.15f, 0.05f, 0.0f, 0.0f};
    pc[0] = {0.9f, 0.8f, 0.6f, 1.0f};
    pc[1] = {0, 0, 0, 0};
    pc[2] = {1, 0, 0, 0};
}
void PerLightPointConstants(Registers& vc, Registers& pc) {
    PerLightVertexConstants(vc, pc);
    vc[10] = {0, 0, 0, 765.01f};
}
// The unlit program with c1.x 0 and c2.x 1: the texture's colour times c0, alpha 1.
V4 UnlitColour(const Varyings& v, const Registers& pc, const Bound& t) {
    const V4 texel = t[0]->Sample(v.t0);
    return {texel.x * pc[0].x, texel.y * pc[0].y, texel.z * pc[0].z, 1.0f};
}
const ProgramCase kPerLightVertexCases[] = {
    {"Bump-specular, spot", "BumpSpecDiff_Spot.vsh", "BumpSpecDiff_Spot_Blended.vsh", "Unlit.psh",
     PerLightVertexConstants, PerLightVertexSteps<true>, UnlitColour},
    {"Overlay, spot", "Overlay_Spot.vsh", "Overlay_Spot_Blended.vsh", "Unlit.psh", PerLightVertexConstants,
     PerLightVertexSteps<true>, UnlitColour},
    {"Bump-specular, point", "BumpSpecDiff_Point.vsh", "BumpSpecDiff_Point_Blended.vsh", "Unlit.psh",
     PerLightPointConstants, PerLightVertexSteps<false>, UnlitColour},
    {"Ambient only, point", "Ambient_Point.vsh", "Ambient_Point_Blended.vsh", "Unlit.psh", PerLightPointConstants,
     PerLightVertexSteps<false>, UnlitColour},
};

// Stencil volumes: the ramp c0 = (0, 0.5, -0.00001, extrusion); a vertex whose world normal faces
// away from the light moves the extrusion away from it. The extrusion is kept short here so that
// every moved corner stays near the screen.
V4 Away(const V4& normal, const V4& toLight, const Model& m) {
    return Dot3(normal, toLight) < m.vc[0].z ? V4{1, 1, 1, 1} : V4{};
}
void VolumeConstants(Registers& vc, Registers&) {
    vc[0] = {0, 0.5f, -0.00001f, 0.9f};
    vc[3] = {0, 0, 0, 0.5f};  // one depth: nothing is cut by the near or far plane
    // Both lights graze the strip: two of its six corners face away from each.
    vc[5] = Normalised3({-0.9f, 0.1f, 0.1f, 0});
    vc[6] = {0, 0, 0, 0};
    vc[7] = {-1.0f, 0, 1.0f, 0};
}
Varyings DirectionalVolume(const Vertex& v, const Model& m, bool blended) {
    const V4 p = m.World(v, v.position, blended);
    const V4 n = m.World(v, v.normal, blended);
    const float away = Away(n, m.vc[5], m).x;
    Varyings out;
    out.clip = m.Clip(p - m.vc[5] * (m.vc[0].w * away));
    return out;
}
Varyings PointVolume(const Vertex& v, const Model& m, bool blended) {
    const V4 p = m.World(v, v.position, blended);
    const V4 n = m.World(v, v.normal, blended);
    const V4 toLight = V4{m.vc[7].x, m.vc[7].y, m.vc[7].z, 0} - V4{p.x, p.y, p.z, 0};
    const float away = Away(n, toLight, m).x;
    Varyings out;
    out.clip = m.Clip(p - Normalised3(toLight) * (m.vc[0].w * away));
    return out;
}
V4 Marked(const Varyings&, const Registers&, const Bound&) {
    return {1, 1, 1, 1};
}
const ProgramCase kVolumeCases[] = {
    {"Volume, directional", "Shadow_Directional.vsh", "Shadow_Directional_Blended.vsh", "Shadow.psh", VolumeConstants,
     DirectionalVolume, Marked, 0, ProgramCase::kNone, true},
    {"Volume, point", "Shadow_Point.vsh", "Shadow_Point_Blended.vsh", "Shadow.psh", VolumeConstants, PointVolume,
     Marked, 0, ProgramCase::kNone, true},
    {"Volume, spot", "Shadow_Spot.vsh", "Shadow_Spot_Blended.vsh", "Shadow.psh", VolumeConstants, PointVolume, Marked,
     0, ProgramCase::kNone, true},
};

TEST_F(GLModelProgramsTest, VolumesMarkTheStencilWhereTheirExtrudedCastersLie) {
    for (const ProgramCase& c : kVolumeCases) {
        SCOPED_TRACE(c.name);
        // Some corners of the strip face away from the light and are moved, some stay.
        Registers vc{}, pc{};
        ModelConstants(vc);
        c.constants(vc, pc);
        const Model model{vc};
        int moved = 0;
        for (const Vertex& v : Mesh()) {
            const V4 stays = Transformed(v, model, false).clip, drawn = c.vertexFormula(v, model, false).clip;
            moved += std::fabs(stays.x - drawn.x) + std::fabs(stays.y - drawn.y) > 0.01f;
        }
        EXPECT_GT(moved, 0);
        EXPECT_LT(moved, 6);
        Check(c, false);
        Check(c, true);
    }
}

// The fixed-function lighting of one light, per vertex as the device's lighting computes it in
// the eye space (the view is the identity): ambient, emissive, and the diffuse term with the
// light's attenuation (1 / (a0 + a1 d + a2 d^2), nothing past the range) and spot cone
// (((rho - cos(phi / 2)) / (cos(theta / 2) - cos(phi / 2)))^falloff between the cones).
struct FixedLight {
    Light light;
    Material material;
    V4 globalAmbient;
};
V4 FixedLighting(const FixedLight& f, const V4& position, const V4& normal) {
    const Light& l = f.light;
    V4 toLight;
    float attenuation = 1.0f;
    if (l.type == kLightDirectional) {
        toLight = Normalised3({-l.direction[0], -l.direction[1], -l.direction[2], 0});
    } else {
        const V4 d = V4{l.position[0], l.position[1], l.position[2], 0} - V4{position.x, position.y, position.z, 0};
        const float distance = std::sqrt(Dot3(d, d));
        toLight = d * (1.0f / distance);
        attenuation = distance > l.range ? 0.0f
                                         : 1.0f / (l.attenuation0 + l.attenuation1 * distance +
                                                   l.attenuation2 * distance * distance);
        if (l.type == kLightSpot) {
            const float rho = Dot3(Normalised3({-l.direction[0], -l.direction[1], -l.direction[2], 0}), toLight);
            const float inner = std::cos(l.theta / 2), outer = std::cos(l.phi / 2);
            if (rho <= outer)
                attenuation = 0.0f;
            else if (rho < inner)
                attenuation *= std::pow((rho - outer) / (inner - outer), l.falloff);
        }
    }
    const float lit = std::max(Dot3(normal, toLight), 0.0f) * attenuation;
    const Material& m = f.material;
    V4 out;
    out.x = m.emissive.r + m.ambient.r * (f.globalAmbient.x + attenuation * l.ambient.r) + m.diffuse.r * lit * l.diffuse.r;
    out.y = m.emissive.g + m.ambient.g * (f.globalAmbient.y + attenuation * l.ambient.g) + m.diffuse.g * lit * l.diffuse.g;
    out.z = m.emissive.b + m.ambient.b * (f.globalAmbient.z + attenuation * l.ambient.b) + m.diffuse.b * lit * l.diffuse.b;
    return {std::clamp(out.x, 0.0f, 1.0f), std::clamp(out.y, 0.0f, 1.0f), std::clamp(out.z, 0.0f, 1.0f), m.diffuse.a};
}
FixedLight MakeFixedLight(uint32_t type) {
    FixedLight f;
    f.light.type = type;
    f.light.diffuse = {0.9f, 0.8f, 0.7f, 1};
    f.light.ambient = {0.1f, 0.05f, 0.0f, 1};
    const float direction[3] = {0.3f, -0.2f, -0.9f};
    std::copy(direction, direction + 3, f.light.direction);
    if (type == kLightPoint) {
        const float position[3] = {-0.5f, 0.4f, 1.2f};
        std::copy(position, position + 3, f.light.position);
        f.light.range = 10;
        f.light.attenuation0 = 0.5f;
        f.light.attenuation1 = 0.3f;
        f.light.attenuation2 = 0.1f;
    } else if (type == kLightSpot) {
        const float position[3] = {0.2f, 0.1f, 2.0f};
        const float down[3] = {0, 0, -1};
        std::copy(position, position + 3, f.light.position);
        std::copy(down, down + 3, f.light.direction);
        f.light.range = 10;
        f.light.attenuation0 = 1;
        f.light.attenuation2 = 0.05f;
        f.light.theta = 0.8f;
        f.light.phi = 1.6f;
        f.light.falloff = 1.5f;
    }
    f.material.diffuse = {0.8f, 0.9f, 0.6f, 0.75f};
    f.material.ambient = {0.5f, 0.5f, 0.5f, 1};
    f.material.emissive = {0.05f, 0.0f, 0.1f, 0};
    f.globalAmbient = {0.2f, 0.25f, 0.3f, 0};
    return f;
}
ProgramCase FixedCase(const char* name, uint32_t type) {
    const FixedLight f = MakeFixedLight(type);
    ProgramCase c{name, nullptr, nullptr, nullptr, [](Registers&, Registers&) {},
                  [f](const Vertex& v, const Model& m, bool) {
                      Varyings out = Transformed(v, m, false);
                      out.d0 = FixedLighting(f, m.World(v, v.position, false),
                                             Normalised3(m.World(v, v.normal, false)));
                      return out;
                  },
                  [](const Varyings& v, const Registers&, const Bound&) { return v.d0; }, 0};
    c.fixedFunction = [f](Device& d) {
        d.SetLight(0, f.light);
        d.LightEnable(0, true);
        d.SetMaterial(f.material);
        d.SetRenderState(kRsAmbient, gltest::Argb(0, uint32_t(std::lround(f.globalAmbient.x * 255)),
                                                  uint32_t(std::lround(f.globalAmbient.y * 255)),
                                                  uint32_t(std::lround(f.globalAmbient.z * 255))));
    };
    return c;
}

TEST_F(GLModelProgramsTest, TheFixedFunctionQuadUnderEachLightTypeIsLitPerVertex) {
    for (const auto& [name, type] : {std::pair{"Fixed function, directional", kLightDirectional},
                                     std::pair{"Fixed function, point", kLightPoint},
                                     std::pair{"Fixed function, spot", kLightSpot}}) {
        SCOPED_TRACE(name);
        Check(FixedCase(name, type), false);
    }
}

TEST_F(GLModelProgramsTest, EachModelProgramPairDrawsWhatItsCommentSays) {
    for (const ProgramCase& c : kCases) {
        SCOPED_TRACE(c.name);
        Check(c, false);
        if (c.vertexBlended) Check(c, true);
    }
}

TEST_F(GLModelProgramsTest, ThePerLightVertexStepsPlaceRigidAndSkinnedMeshesUnderEachLightType) {
    for (const ProgramCase& c : kPerLightVertexCases) {
        SCOPED_TRACE(c.name);
        Check(c, false);
        Check(c, true);
    }
}

TEST_F(GLModelProgramsTest, TheThreeTextureBlendUnderEachLightType) {
    for (const ProgramCase& c : kTexBlend3Cases) {
        SCOPED_TRACE(c.name);
        Check(c, false);
    }
    for (const ProgramCase& c : kTexBlend3LightCases) {
        SCOPED_TRACE(c.name);
        Check(c, false);
    }
}

}  // namespace
