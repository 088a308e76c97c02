// The sample level on OpenGL through EGL, loaded and drawn as the game does: the session's
// master viewport follows the level's overlook camera, and each of the three frame pipelines
// draws the frame. The test rasterises the level's models itself, from their compiled meshes
// and the camera, and checks that the frame covers them and nothing else: the pixels well inside
// the silhouettes are not the clear colour, the pixels well away from them are. The level's
// closing fade darkens the frame as far as it has gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <typeinfo>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ai/AIAction.h"
#include "app/Settings.h"
#include "core/ObjectRegistry.h"
#include "game/GameSession.h"
#include "game/GameView.h"
#include "models/ResourceObjectModel.h"
#include "models/WorldObjectModel.h"
#include "world/WorldObjectMatrix.h"
#include "platform/math/Math.h"
#include "render/device/RenBuffers.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelKinds.h"
#include "render/scene/RenModelComponentRef.h"
#include "render/scene/RenderManager.h"
#include "models/ModelTerrainCompiled.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/post/PostProcessManager.h"
#include "render/post/ViewScreenEffect.h"
#include "render/scene/View.h"
#include "render/textures/RenRTManager.h"
#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/RenShaderTexBlend3.h"
#include "render/shaders/RenShaderTintDistort.h"
#include "render/shaders/RenShaderPerLight.h"
#include "render/shaders/RenShaderUnlit.h"
#include "render/shaders/ResourceShader.h"
#include "resources/ResourceManager.h"
#include "tests/app/GlAppDeviceTest.h"

using namespace gfx;

namespace {

// The level's models with rigid parts, rasterised from the parts their compiled models draw (a
// model whose material shaders make no drawn part has no silhouette); and those whose parts
// bend with their skeletons (the hinged arm and the square's bellows on the same model) or are
// posed by their clips (the town's gate, whose leaf swings), which only the regions of their
// boxes stand for (neither inside nor outside): an animated model is drawn as a blended mesh
// through its parts' bones, which the rasterising here, of rigid parts, does not follow.
const char* const kRigidModels[] = {"Cinderholt_SupplyCrate", "Cinderholt_Cairnstone", "Cinderholt_LanternPost"};
const char* const kBentModels[] = {"Cinderholt_HingeArm", "Cinderholt_SquareBellows", "Cinderholt_Gate"};
// How many pixels from a silhouette's edge a pixel must be to count as inside or outside: the
// rasteriser's rounding and the models' own small differences (a mesh drawn by a shader, say)
// stay out of the count.
constexpr int kInsideMargin = 1;
constexpr int kOutsideMargin = 2;

struct Coverage {
    int width = 0, height = 0;
    std::vector<uint8_t> bits;
    Coverage(int w, int h) : width(w), height(h), bits(static_cast<size_t>(w) * h, 0) {}
    bool At(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && bits[y * width + x]; }
    // Every pixel within `margin` has the value.
    bool All(int x, int y, int margin, bool value) const {
        for (int dy = -margin; dy <= margin; ++dy)
            for (int dx = -margin; dx <= margin; ++dx)
                if (At(x + dx, y + dy) != value) return false;
        return true;
    }
};

// The back buffer's pixels without their alpha, which the frame does not define.
gltest::Image Opaque(gltest::Image pixels) {
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    return pixels;
}

// The screen position of a world point, false behind the near plane.
bool Project(const Vec3& p, const Matrix44& viewProjection, float width, float height, float& x, float& y) {
    const Vec4 c = Vec4Transform(Vec4{p.x, p.y, p.z, 1.0f}, viewProjection);
    if (!(c.w > 0.05f)) return false;
    x = (c.x / c.w * 0.5f + 0.5f) * width;
    y = (0.5f - c.y / c.w * 0.5f) * height;
    return true;
}

// Pixel centres inside the triangle, whichever its winding.
void FillTriangle(Coverage& mask, const float (&x)[3], const float (&y)[3]) {
    const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    if (area == 0.0f) return;
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min({x[0], x[1], x[2]}))));
    const int x1 = std::min(mask.width - 1, static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]}))));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min({y[0], y[1], y[2]}))));
    const int y1 = std::min(mask.height - 1, static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]}))));
    for (int py = y0; py <= y1; ++py)
        for (int px = x0; px <= x1; ++px) {
            const float cx = static_cast<float>(px) + 0.5f, cy = static_cast<float>(py) + 0.5f;
            float e[3];
            for (int i = 0; i < 3; ++i) {
                const int j = (i + 1) % 3;
                e[i] = ((x[j] - x[i]) * (cy - y[i]) - (y[j] - y[i]) * (cx - x[i])) * (area > 0 ? 1.0f : -1.0f);
            }
            if (e[0] >= 0 && e[1] >= 0 && e[2] >= 0) mask.bits[py * mask.width + px] = 1;
        }
}

// Each triangle of the model's rigid parts on the screen, through the part's matrix: its corners'
// screen positions, vertices and the vertices' size. Triangles behind the near plane are left
// out. Counts the triangles given.
using ScreenTriangle =
    std::function<void(const float (&x)[3], const float (&y)[3], const uint8_t* const (&vertex)[3], uint32_t stride)>;
int ForEachScreenTriangle(WorldObjectModel& object, const Matrix44& viewProjection, int width, int height,
                          const ScreenTriangle& each) {
    RenModelInstance* instance = object.GetRenderInstance();
    RenModel* model = instance ? instance->GetModel() : nullptr;
    if (!model) return 0;
    const std::vector<Matrix44>& matrices = instance->GetMatrices();
    int triangles = 0;
    for (const RenModelComponentRef* item : model->GetItems()) {
        const RenModelComponent* part = item->component;
        if (!part || !part->mesh || part->primitiveType != RENPT_TRIANGLELIST || part->firstMatrix >= matrices.size())
            continue;
        RenVertexBuffer* vertices = part->mesh->GetVertexBuffer();
        RenIndexBuffer* indices = part->mesh->GetIndexBuffer();
        if (!vertices || !indices) continue;
        const auto* v = static_cast<const uint8_t*>(vertices->Lock(kLockReadOnly));
        const auto* index = static_cast<const uint16_t*>(indices->Lock(kLockReadOnly));
        if (v && index) {
            const Matrix44 toClip = matrices[part->firstMatrix] * viewProjection;
            const uint32_t stride = vertices->GetStride();
            for (uint32_t t = 0; t < part->primitiveCount; ++t) {
                float x[3], y[3];
                const uint8_t* corner[3] = {};
                bool front = true;
                for (int k = 0; k < 3; ++k) {
                    // The part's ranges count from the start of the pool buffer; the locks give
                    // this mesh's own range.
                    const uint32_t at = part->startIndex - indices->GetFirstIndex() + t * 3 + k;
                    if (at >= indices->GetIndexCount()) front = false;
                    if (!front) break;
                    const uint32_t vertex = part->baseVertexIndex - vertices->GetFirstVertex() + index[at];
                    if (vertex >= vertices->GetVertexCount()) {
                        front = false;
                        break;
                    }
                    corner[k] = v + static_cast<size_t>(vertex) * stride;
                    Vec3 position;
                    std::memcpy(&position, corner[k], sizeof position);
                    front = Project(position, toClip, static_cast<float>(width), static_cast<float>(height), x[k], y[k]);
                }
                if (!front) continue;
                each(x, y, corner, stride);
                ++triangles;
            }
        }
        if (v) vertices->Unlock();
        if (index) indices->Unlock();
    }
    return triangles;
}

// The model's rigid parts' silhouettes. Counts the triangles filled.
int RasteriseModel(Coverage& mask, WorldObjectModel& object, const Matrix44& viewProjection) {
    return ForEachScreenTriangle(object, viewProjection, mask.width, mask.height,
                                 [&](const float (&x)[3], const float (&y)[3], const uint8_t* const (&)[3], uint32_t) {
                                     FillTriangle(mask, x, y);
                                 });
}

// The screen box of a world box's corners, widened by a margin.
void FillBox(Coverage& mask, const Vec3& low, const Vec3& high, const Matrix44& viewProjection, int margin) {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (int i = 0; i < 8; ++i) {
        const Vec3 corner{i & 1 ? high.x : low.x, i & 2 ? high.y : low.y, i & 4 ? high.z : low.z};
        float x, y;
        if (!Project(corner, viewProjection, static_cast<float>(mask.width), static_cast<float>(mask.height), x, y))
            return;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    for (int py = std::max(0, static_cast<int>(y0) - margin); py < std::min(mask.height, static_cast<int>(y1) + margin + 1); ++py)
        for (int px = std::max(0, static_cast<int>(x0) - margin); px < std::min(mask.width, static_cast<int>(x1) + margin + 1); ++px)
            mask.bits[py * mask.width + px] = 1;
}

// The baked light of each pixel of the model's pre-lit parts, seen straight down on flat ground
// (where the screen is an affine map of the ground, so that interpolating on the screen is
// exact): the light colour of the pre-lit vertex (bytes 60 to 63, blue, green, red, alpha; baked
// at half its strength) at the pixel's centre, 0 to 1, with whether any triangle covers it.
struct BakedLight {
    std::vector<Vec3> colour;
    std::vector<uint8_t> covered;
};

BakedLight BakedLightOf(WorldObjectModel& object, const Matrix44& viewProjection, int width, int height) {
    BakedLight light{std::vector<Vec3>(static_cast<size_t>(width) * height), std::vector<uint8_t>(static_cast<size_t>(width) * height)};
    ForEachScreenTriangle(object, viewProjection, width, height,
                          [&](const float (&x)[3], const float (&y)[3], const uint8_t* const (&vertex)[3], uint32_t stride) {
        // The shadow volume's parts are of positions alone.
        if (stride != RenModelRigidPreLit::kPreLitStride) return;
        const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        if (area == 0.0f) return;
        Vec3 corner[3];
        for (int k = 0; k < 3; ++k)
            corner[k] = {vertex[k][62] / 255.0f, vertex[k][61] / 255.0f, vertex[k][60] / 255.0f};
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min({x[0], x[1], x[2]}))));
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max({x[0], x[1], x[2]}))));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({y[0], y[1], y[2]}))));
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max({y[0], y[1], y[2]}))));
        for (int py = y0; py <= y1; ++py)
            for (int px = x0; px <= x1; ++px) {
                const float cx = static_cast<float>(px) + 0.5f, cy = static_cast<float>(py) + 0.5f;
                // The weight of each corner: the area of the triangle the pixel makes with the
                // other two, over the whole.
                float w[3];
                for (int k = 0; k < 3; ++k) {
                    const int i = (k + 1) % 3, j = (k + 2) % 3;
                    w[k] = ((x[j] - x[i]) * (cy - y[i]) - (y[j] - y[i]) * (cx - x[i])) / area;
                }
                if (w[0] < 0 || w[1] < 0 || w[2] < 0) continue;
                const size_t at = static_cast<size_t>(py) * width + px;
                light.colour[at] = corner[0] * w[0] + corner[1] * w[1] + corner[2] * w[2];
                light.covered[at] = 1;
            }
    });
    return light;
}

// The mean texel of an uncompressed 24-bit TGA (red, green, blue, 0 to 255); none when the file
// is not one.
bool MeanTexel(const std::string& path, Vec3& mean) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 18 || bytes[2] != 2 || bytes[16] != 24) return false;
    const size_t texels = size_t(bytes[12] | bytes[13] << 8) * size_t(bytes[14] | bytes[15] << 8);
    if (!texels || bytes.size() < 18 + bytes[0] + texels * 3) return false;
    Vec3 sum{0, 0, 0};
    for (size_t i = 0; i < texels; ++i) {
        const uint8_t* t = &bytes[18 + bytes[0] + i * 3];
        sum += Vec3{float(t[2]), float(t[1]), float(t[0])};
    }
    mean = sum / float(texels);
    return true;
}

class GlSampleLevelTest : public GlAppDeviceTest {
protected:
    // The sample level started as the application starts it, its master viewport given to the
    // overlook camera (the level's opening does the same).
    GameSession* StartLevel() {
        AppGame& app = MakeApp();
        app.ScanGlobalScripts();
        if (!app.LoadLevel("Level_Cinderholt").loaded) return nullptr;
        GameSession* session = app.GetSession();
        m_Camera = ObjectRegistry::Instance().FindLiveAs<WorldObject>(ObjectRegistry::Instance().FindByName("Camera_Overlook"));
        if (!m_Camera) return nullptr;
        session->SetMasterViewportOwner(m_Camera);
        return session;
    }
    // One frame as the frame tick draws it; the back buffer read before the scene ends (the
    // first frames of a level are blanked then) when asked for.
    gltest::Image Frame(GameSession& session, bool read, bool loseMidFrame = false) {
        session.BeginFrame();
        session.RenderFrame();
        gltest::Image pixels = read ? ReadBack() : gltest::Image{};
        if (loseMidFrame) control->InjectLoss(1);
        session.EndFrame();
        return pixels;
    }
    // The frames after a switch of "ShaderQuality": the pipeline switches at the start of a frame
    // and the first frames of a level are blanked as the scene ends. The shader-model-2
    // pipeline's float targets are made with the device's targets when "ShaderQuality" is 3 then
    // (as on a first run of the sample installation); switched to it later, the pipeline draws
    // into the back buffer until the next reset makes them, so a reset here gives it its targets.
    void SettleOnPipeline(GameSession& session, int quality) {
        RenderDevice& renderer = RenderDevice::Instance();
        for (int i = 0; i < 4; ++i) {
            Frame(session, false);
            renderer.Present();
        }
        if (quality != 3) return;
        Frame(session, false, true);
        int tries = 0;
        while (!renderer.Present() && ++tries < 10) {
        }
        Frame(session, false);
        renderer.Present();
    }
    WorldObject* m_Camera = nullptr;
};

// What the frame must show from one placement of the overlook camera: the silhouettes, the clear
// colour's pixels, and the measured shares.
struct ViewCheck {
    std::string name;
    Coverage models, unknown;
    size_t inside = 0, outside = 0;
    ViewCheck(std::string n, int width, int height) : name(std::move(n)), models(width, height), unknown(width, height) {}
    bool Inside(int x, int y) const { return !unknown.At(x, y) && models.All(x, y, kInsideMargin, true); }
    bool Outside(int x, int y) const { return !unknown.At(x, y) && models.All(x, y, kOutsideMargin, false); }
};

TEST_F(GlSampleLevelTest, TheOverlookSeesTheModelsUnderEachPipeline) {
    if (IsSkipped()) return;
    GameSession* session = StartLevel();
    ASSERT_NE(session, nullptr);
    ObjectRegistry& registry = ObjectRegistry::Instance();
    RenderDevice& renderer = RenderDevice::Instance();
    control = GlControlOf(device.Get());
    ASSERT_NE(control, nullptr);
    auto* overlook = dynamic_cast<WorldObjectMatrix*>(m_Camera);
    ASSERT_NE(overlook, nullptr);
    const int width = static_cast<int>(width_), height = static_cast<int>(height_);

    // The overlook as the level places it; then moved in front of the gate, which stands alone
    // on the square's west side, looking out over the open ground beyond it. The camera stands
    // just east of the ground's cell edge at x = -20: no ground triangle in view then crosses the
    // near plane, which the silhouettes leave out.
    struct Placement {
        const char* name;
        bool asPlaced;
        Vec3 position;
        float heading;
    };
    const Placement placements[] = {{"overlook", true, {}, 0.0f}, {"gate", false, {-19.9f, 1.7f, 10.0f}, -90.0f}};
    for (const Placement& placement : placements) {
        if (!placement.asPlaced) {
            overlook->SetPosition(placement.position);
            overlook->SetRotation(0.0f, placement.heading * 0.017453292f, 0.0f);
        }
        // The camera as the game view makes it from the overlook's placement.
        Matrix44 world, view;
        m_Camera->GetTransform(world);
        ASSERT_TRUE(MatrixInverse(view, nullptr, world));
        const Matrix44 projection = MatrixPerspectiveFovLH(GameView::kFieldOfView, 4.0f / 3.0f, GameView::kNearPlane,
                                                           GameView::kDefaultFarPlane);
        const Matrix44 viewProjection = view * projection;
        ViewCheck check(placement.name, width, height);
        for (const char* name : kRigidModels) {
            auto* object = registry.FindLiveAs<WorldObjectModel>(registry.FindByName(name));
            ASSERT_NE(object, nullptr) << name;
            RasteriseModel(check.models, *object, viewProjection);
            // Where the model's box lies on the screen, whether or not it has drawn parts yet.
            if (placement.asPlaced) FillBox(check.unknown, object->GetWorldBox().GetMin(), object->GetWorldBox().GetMax(), viewProjection, 0);
        }
        // The ground: the level's compiled terrain, one object per zone it reaches.
        std::vector<WorldObject*> objects;
        session->CollectWorldObjects(objects, false);
        size_t grounds = 0;
        for (WorldObject* object : objects)
            if (auto* ground = dynamic_cast<ModelTerrainCompiled*>(object)) {
                RasteriseModel(check.models, *ground, viewProjection);
                ++grounds;
            }
        EXPECT_EQ(grounds, 2u) << "the town's and the shaft's ground";
        size_t framed = 0;
        for (uint8_t bit : check.unknown.bits) framed += bit;
        if (placement.asPlaced) {
            std::printf("[ sample  ] the models' boxes cover %.1f %% of the overlook's view\n",
                        100.0 * static_cast<double>(framed) / (width * height));
            EXPECT_GT(framed, static_cast<size_t>(width * height / 20)) << "the overlook frames the models";
            // Boxes stood for the models' placement only; the silhouettes count from here.
            std::fill(check.unknown.bits.begin(), check.unknown.bits.end(), 0);
        }
        for (const char* name : kBentModels) {
            auto* bent = registry.FindLiveAs<WorldObjectModel>(registry.FindByName(name));
            ASSERT_NE(bent, nullptr) << name;
            FillBox(check.unknown, bent->GetWorldBox().GetMin(), bent->GetWorldBox().GetMax(), viewProjection, 2);
        }
        // The player starts in a drop pod, just behind the overlook: its panels have no
        // silhouette here.
        for (WorldObject* object : objects)
            if (auto* pod = dynamic_cast<WorldObjectModel*>(object))
                if (pod->GetModel() && pod->GetModel()->GetName() == "AIModel_DropPod")
                    FillBox(check.unknown, pod->GetWorldBox().GetMin(), pod->GetWorldBox().GetMax(), viewProjection, 2);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                check.inside += check.Inside(x, y);
                check.outside += check.Outside(x, y);
            }
        std::printf("[ sample  ] %s: %zu pixels inside the drawn silhouettes, %zu outside\n", check.name.c_str(),
                    check.inside, check.outside);
        if (!placement.asPlaced) {
            size_t gate = 0;
            for (uint8_t bit : check.unknown.bits) gate += bit;
            EXPECT_GT(gate, 1000u) << "the gate fills part of the view";
            EXPECT_GT(check.inside, 1000u) << "the ground about it is seen";
        }

        for (int quality = 1; quality <= 3; ++quality) {
            SCOPED_TRACE(check.name + ", ShaderQuality " + std::to_string(quality));
            Settings::Instance()->SetShaderQuality(quality);
            // A glow spreads past the silhouettes by design: the silhouettes are measured without it.
            Settings::Instance()->SetGlow(0);
            // The adaptive budget follows the machine's frame rate: the frame measured must not
            // hang on the machine.
            Settings::Instance()->SetAdaptivePerformance(0);
            // (Its float targets made, so that the loss below compares like with like.)
            SettleOnPipeline(*session, quality);
            const gltest::Image pixels = Opaque(Frame(*session, true));
            EXPECT_TRUE(renderer.Present());
            const uint32_t clear = 0xFF000000u | (RenderManager::Instance().GetClearColourArgb() & 0xFFFFFFu);
            size_t insideDrawn = 0, outsideClear = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const uint32_t p = pixels[y * width + x];
                    if (check.Inside(x, y) && p != clear) ++insideDrawn;
                    if (check.Outside(x, y) && p == clear) ++outsideClear;
                }
            const double insideShare =
                check.inside ? static_cast<double>(insideDrawn) / static_cast<double>(check.inside) : 1.0;
            std::printf("[ sample  ] %s, ShaderQuality %d: %.2f %% of the inside drawn, %.2f %% of the outside the "
                        "clear colour %08X\n",
                        check.name.c_str(), quality, 100.0 * insideShare,
                        100.0 * static_cast<double>(outsideClear) / static_cast<double>(check.outside), clear);
            EXPECT_EQ(outsideClear, check.outside) << "nothing is drawn away from the models";
            EXPECT_GE(insideShare, 0.98) << "the models' parts are drawn";
            if (HasFailure()) {
                const std::string base = gltest::PictureFolder() + "/sample_level_" + check.name + "_" +
                                         std::to_string(quality);
                gltest::WritePicture(base + "-actual.png", width_, height_, pixels);
                gltest::Image expected(pixels.size());
                for (size_t i = 0; i < expected.size(); ++i)
                    expected[i] = check.unknown.bits[i] ? 0xFF808080u : check.models.bits[i] ? 0xFFFFFFFFu : clear;
                gltest::WritePicture(base + "-silhouettes.png", width_, height_, expected);
            }

            // A loss in the middle of a frame: once the device is back, the next frame is the
            // frame before it.
            Frame(*session, false, true);
            int presents = 0;
            while (!renderer.Present() && ++presents < 10) {
            }
            EXPECT_GT(presents, 0) << "the loss was seen";
            EXPECT_LT(presents, 10) << "the device came back";
            const gltest::Image after = Opaque(Frame(*session, true));
            size_t differing = 0;
            for (size_t i = 0; i < after.size(); ++i) differing += after[i] != pixels[i];
            std::printf("[ sample  ] %s, ShaderQuality %d: %zu pixels differ after a loss\n", check.name.c_str(), quality,
                        differing);
            ExpectPicture(after, pixels, "sample level " + check.name + " after a loss, ShaderQuality " +
                          std::to_string(quality), 0);
            EXPECT_TRUE(renderer.Present());
        }
    }
}

// The square near the lantern shows the lantern's baked light. Two patches of the square's flat
// ash, one within the lantern's reach and one far from it, each seen straight down from the same
// height: the baked light is stored at half its strength and drawn doubled, times the texel, over
// what the frame's other lights give, which is the same on two flat patches seen alike. So the
// near patch is brighter than the far one by twice the ash's mean texel times the difference of
// their stored baked light, under each of the three pipelines. The patches lie whole texture tiles
// apart (the ash repeats every 10 units), so that both show the same texels.
TEST_F(GlSampleLevelTest, TheSquareNearTheLanternIsBrighterByItsBakedLight) {
    if (IsSkipped()) return;
    GameSession* session = StartLevel();
    ASSERT_NE(session, nullptr);
    RenderDevice& renderer = RenderDevice::Instance();
    auto* overlook = dynamic_cast<WorldObjectMatrix*>(m_Camera);
    ASSERT_NE(overlook, nullptr);
    ObjectRegistry& registry = ObjectRegistry::Instance();
    auto* town = registry.FindLiveAs<ModelTerrainCompiled>(registry.FindByName("TerrainCompiled_For_Cinderholt_Town"));
    ASSERT_NE(town, nullptr);
    Vec3 ash;
    ASSERT_TRUE(MeanTexel(std::string(ENGINE_SOURCE_DIR) + "/data/OV/Level_Cinderholt/Models/RidgeAsh.tga", ash));
    const int width = static_cast<int>(width_), height = static_cast<int>(height_);
    // Each pipeline, without the stencil shadows, so that both patches are lit alike but for
    // their baked light: the older pipelines' programs and the shader implementations of the
    // newer ones draw the baked light alike.
    ::Settings& settings = *::Settings::Instance();
    struct Restore {
        ::Settings& settings;
        const int32_t quality, shadows;
        ~Restore() {
            settings.SetShaderQuality(quality);
            settings.SetShadows(shadows);
        }
    } restore{settings, settings.GetShaderQuality(), settings.GetShadows()};
    settings.SetShadows(0);
    settings.SetGlow(0);
    for (int quality = 1; quality <= 3; ++quality) {
        SCOPED_TRACE("ShaderQuality " + std::to_string(quality));
        settings.SetShaderQuality(quality);

        struct Patch {
            const char* name;
            Vec3 centre;
            Vec3 light{0, 0, 0}, pixel{0, 0, 0};  // means over the patch's pixels
            float brightest = 0.0f;
        };
        // The lantern hangs at (70, -5, 50) with a reach of 30; the far patch is 100 and 60 units off.
        Patch patches[] = {{"near the lantern", {70, 0, 30}}, {"the far square", {-30, 0, -30}}};
        constexpr float kHeight = 10.0f, kHalf = 4.0f;
        for (Patch& patch : patches) {
            SCOPED_TRACE(patch.name);
            overlook->SetPosition({patch.centre.x, kHeight, patch.centre.z});
            overlook->SetRotation(1.5707964f, 0.0f, 0.0f);  // straight down, the screen's top to +z
            Matrix44 world, view;
            m_Camera->GetTransform(world);
            ASSERT_TRUE(MatrixInverse(view, nullptr, world));
            const Matrix44 viewProjection =
                view * MatrixPerspectiveFovLH(GameView::kFieldOfView, 4.0f / 3.0f, GameView::kNearPlane, GameView::kDefaultFarPlane);
            const BakedLight baked = BakedLightOf(*town, viewProjection, width, height);
            for (int i = 0; i < 4; ++i) {
                Frame(*session, false);
                renderer.Present();
            }
            const gltest::Image pixels = Opaque(Frame(*session, true));
            EXPECT_TRUE(renderer.Present());
            // The patch's pixels: those whose centres see the ground within kHalf of its centre.
            float sx[2], sy[2];
            ASSERT_TRUE(Project({patch.centre.x - kHalf, 0, patch.centre.z - kHalf}, viewProjection, float(width), float(height), sx[0], sy[0]));
            ASSERT_TRUE(Project({patch.centre.x + kHalf, 0, patch.centre.z + kHalf}, viewProjection, float(width), float(height), sx[1], sy[1]));
            size_t count = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
                    if (cx < std::min(sx[0], sx[1]) || cx > std::max(sx[0], sx[1]) || cy < std::min(sy[0], sy[1]) ||
                        cy > std::max(sy[0], sy[1]))
                        continue;
                    const size_t at = static_cast<size_t>(y) * width + x;
                    ASSERT_TRUE(baked.covered[at]) << "the town's ground lies under the patch at " << x << ", " << y;
                    const uint32_t p = pixels[at];
                    const Vec3 rgb{float(p >> 16 & 0xFF), float(p >> 8 & 0xFF), float(p & 0xFF)};
                    patch.pixel += rgb;
                    patch.light += baked.colour[at];
                    patch.brightest = std::max({patch.brightest, rgb.x, rgb.y, rgb.z});
                    ++count;
                }
            ASSERT_GT(count, size_t(width * height / 4));
            patch.pixel = patch.pixel / float(count);
            patch.light = patch.light / float(count);
            std::printf("[ sample  ] ShaderQuality %d, %s: baked light %.3f %.3f %.3f, pixels %.1f %.1f %.1f over %zu\n",
                        quality, patch.name, patch.light.x, patch.light.y, patch.light.z, patch.pixel.x, patch.pixel.y,
                        patch.pixel.z, count);
            EXPECT_LT(patch.brightest, 255.0f) << "no pixel of the patch is clamped";
        }
        const Patch& near = patches[0];
        const Patch& far = patches[1];
        const float channel[3][3] = {{near.light.x - far.light.x, near.pixel.x - far.pixel.x, ash.x},
                                     {near.light.y - far.light.y, near.pixel.y - far.pixel.y, ash.y},
                                     {near.light.z - far.light.z, near.pixel.z - far.pixel.z, ash.z}};
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE("channel " + std::to_string(c));
            const float predicted = 2.0f * channel[c][2] * channel[c][0];
            std::printf("[ sample  ] ShaderQuality %d, channel %d: the near patch brighter by %.1f, its baked light "
                        "predicts %.1f\n",
                        quality, c, channel[c][1], predicted);
            EXPECT_GT(channel[c][0], 0.05f) << "the lantern's light is baked into the near patch";
            EXPECT_NEAR(channel[c][1], predicted, 0.1f * predicted + 2.0f);
        }
    }
}

// The high-resolution shot draws the level as the frame tick does: its first, unzoomed frame
// shows the models (the scene drawer after the session's viewports sees them in the back buffer).
TEST_F(GlSampleLevelTest, TheHighResolutionShotDrawsTheLevel) {
    if (IsSkipped()) return;
    GameSession* session = StartLevel();
    ASSERT_NE(session, nullptr);
    control = GlControlOf(device.Get());
    ASSERT_NE(control, nullptr);
    Settings::Instance()->SetShaderQuality(2);
    Settings::Instance()->SetGlow(0);
    for (int i = 0; i < 4; ++i) {
        Frame(*session, false);
        RenderDevice::Instance().Present();
    }
    const uint32_t clear = 0xFF000000u | (RenderManager::Instance().GetClearColourArgb() & 0xFFFFFFu);
    std::vector<size_t> drawn;
    AppGame& app = m_Hooks->Get();
    app.SetSceneDrawer([&] {
        size_t count = 0;
        for (uint32_t p : Opaque(ReadBack())) count += p != clear;
        drawn.push_back(count);
    });
    app.TakeHighResolutionScreenshot(nullptr);
    app.SetSceneDrawer(nullptr);
    ASSERT_EQ(drawn.size(), 17u) << "the first frame, then one per tile";
    std::printf("[ sample  ] high-resolution shot: %zu pixels of its first frame drawn\n", drawn[0]);
    EXPECT_GT(drawn[0], size_t{5000}) << "the models are in the shot";
}

}  // namespace

// The level's closing fade, run as its script runs it, over the overlook: a frame taken while it
// runs is the frame without it darkened toward the fade's black end by the fraction of its
// "Duration" passed (the fade's blur keeps the picture's mean, so the mean is what is compared).
TEST_F(GlSampleLevelTest, TheClosingFadeDarkensTheViewByTheShareOfItsDurationPassed) {
    if (IsSkipped()) return;
    GameSession* session = StartLevel();
    ASSERT_NE(session, nullptr);
    RenderDevice& renderer = RenderDevice::Instance();
    auto mean = [](const gltest::Image& pixels) {
        double sum = 0.0;
        for (uint32_t p : pixels) sum += double(p >> 16 & 0xFF) + double(p >> 8 & 0xFF) + double(p & 0xFF);
        return pixels.empty() ? 0.0 : sum / (3.0 * double(pixels.size()));
    };
    for (int i = 0; i < 4; ++i) {
        Frame(*session, false);
        renderer.Present();
    }
    const double plain = mean(Opaque(Frame(*session, true)));
    renderer.Present();
    ASSERT_GT(plain, 2.0) << "the overlook's frame shows the town";

    ObjectRegistry& registry = ObjectRegistry::Instance();
    auto* fade = registry.FindLiveAs<AIAction>(registry.FindByName("Cinderholt_ClosingFade"));
    ASSERT_NE(fade, nullptr);
    fade->Run(nullptr);
    View* view = View::Current();
    ASSERT_NE(view, nullptr);
    auto* effect = dynamic_cast<ViewScreenEffect*>(view->GetScreenEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_FLOAT_EQ(effect->GetDuration(), 2.0f);
    for (const float seconds : {0.5f, 0.5f}) {
        effect->Step(seconds);  // the fade's own clock, moved on by hand between frames
        const gltest::Image pixels = Opaque(Frame(*session, true));
        renderer.Present();
        const double share = std::min(1.0, double(effect->GetTime() / effect->GetDuration()));
        const double expected = plain * (1.0 - share);
        std::printf("[ sample  ] fade at %.3f of its length: mean %.1f, expected %.1f (plain %.1f)\n", share,
                    mean(pixels), expected, plain);
        EXPECT_GT(share, 0.2);
        EXPECT_NEAR(mean(pixels), expected, 0.05 * plain + 0.6);
    }
    view->SetScreenEffect(nullptr);
}

// The shader-model-2 pipeline adds to the glow target only what its floating-point scene holds
// above full brightness; the older pipelines draw only the glow items there. So with "Glow" 0 the
// shader-model-1.5 and 2 pipelines show the overlook alike, and with "Glow" 1 both gain about
// what the glow items give: the lit town, within the picture's range, adds nothing to the glow.
TEST_F(GlSampleLevelTest, TheNewestPipelineGlowsOnlyWhereTheOlderOneDoes) {
    if (IsSkipped()) return;
    GameSession* session = StartLevel();
    ASSERT_NE(session, nullptr);
    control = GlControlOf(device.Get());
    ASSERT_NE(control, nullptr);
    RenderDevice& renderer = RenderDevice::Instance();
    auto mean = [](const gltest::Image& pixels) {
        double sum = 0.0;
        for (uint32_t p : pixels) sum += double(p >> 16 & 0xFF) + double(p >> 8 & 0xFF) + double(p & 0xFF);
        return pixels.empty() ? 0.0 : sum / (3.0 * 255.0 * double(pixels.size()));
    };
    double means[2][2] = {};  // [glow][quality 2, 3]
    for (int glow = 0; glow <= 1; ++glow)
        for (int quality = 2; quality <= 3; ++quality) {
            Settings::Instance()->SetShaderQuality(quality);
            Settings::Instance()->SetGlow(glow);
            SettleOnPipeline(*session, quality);
            means[glow][quality - 2] = mean(Opaque(Frame(*session, true)));
            renderer.Present();
            std::printf("[ sample  ] Glow %d, ShaderQuality %d: mean brightness %.4f\n", glow, quality,
                        means[glow][quality - 2]);
        }
    ASSERT_GT(means[0][0], 0.002) << "the overlook's frame shows the town";
    EXPECT_NEAR(means[0][1], means[0][0], 0.05 * means[0][0]) << "without glow the two pipelines draw alike";
    const double olderGain = means[1][0] - means[0][0], newestGain = means[1][1] - means[0][1];
    EXPECT_GT(olderGain, 0.0) << "the glow items glow under the older pipeline";
    EXPECT_NEAR(newestGain, olderGain, 0.5 * olderGain + 0.001) << "the lit scene within range adds no glow";
}

// The sample's shader overrides in the frames GL draws: the lantern post by the well draws its
// glass with its own values of the glass's two shaders, and the wardens their cloth with their
// character's; every other draw of the cloth's texture has the cloth shader's own values in, and
// between frames each shader is back at its own. Watched at each draw handed to GL. (The cloth
// shader the wardens' model draws with is the one their character's template names: the dead
// body's model, the same rig, comes from a file of its own so its shaders do not take the name.)
TEST_F(GlSampleLevelTest, TheLanternPostAndTheWardensDrawWithTheirOwnValuesOfTheSharedShaders) {
    if (IsSkipped()) return;
    GameSession* session = StartLevel();
    ASSERT_NE(session, nullptr);
    control = GlControlOf(device.Get());
    ASSERT_NE(control, nullptr);
    const auto shaderOf = [](const char* name) -> RenShader* {
        for (ResourceObject* resource : ResourceManager::Instance().GetResources())
            if (auto* shader = dynamic_cast<ResourceShader*>(resource); shader && shader->GetName() == name)
                return shader->GetShader();
        return nullptr;
    };
    auto* flame = dynamic_cast<RenShaderUnlit*>(shaderOf("Shader_LanternPost_LanternGlass"));
    auto* halo = dynamic_cast<RenShaderGlow*>(shaderOf("Shader_LanternPost_LanternGlass_1"));
    // The cloth: what the first warden's model draws its body with.
    RenShaderBumpSpecular* cloth = nullptr;
    ObjectRegistry& registry = ObjectRegistry::Instance();
    if (auto* warden = registry.FindLiveAs<WorldObjectModel>(registry.FindByName("Cinderholt_Warden_1")))
        if (RenModel* model = warden->GetRenderInstance()->GetModel())
            for (RenModelComponentRef* item : model->GetItems())
                if (auto* bump = dynamic_cast<RenShaderBumpSpecular*>(item->shader); bump && !cloth) cloth = bump;
    EXPECT_EQ(cloth, shaderOf("Shader_Warden_WardenCloth")) << "the wardens' cloth is drawn by another shader than the one named";
    ASSERT_TRUE(flame && halo && cloth);
    // The shaders' own values, and the overriding ones of the sample's text.
    const float flameGreen = flame->GetMaterial().diffuse.y, haloFactor = halo->m_GlowFactor,
                clothGreen = cloth->GetMaterial().diffuse.y;
    constexpr float kEmberGreen = 217 / 255.0f, kEmberHalo = 1.8f, kMossGreen = 95 / 255.0f;
    ASSERT_NE(flameGreen, kEmberGreen);
    ASSERT_NE(haloFactor, kEmberHalo);
    ASSERT_NE(clothGreen, kMossGreen);

    const auto near = [](float a, float b) { return std::abs(a - b) < 1e-4f; };
    int ember = 0, emberHalo = 0, moss = 0, ownCloth = 0, mixed = 0, draws = 0;
    control->WatchDraws([&](const DeviceMirror& mirror) {
        ++draws;
        const bool e = near(flame->GetMaterial().diffuse.y, kEmberGreen), h = near(halo->m_GlowFactor, kEmberHalo),
                   m = near(cloth->GetMaterial().diffuse.y, kMossGreen);
        ember += e;
        emberHalo += h;
        moss += m;
        mixed += int(e) + int(h) + int(m) > 1;  // an exchange left open across draws
        const BaseTexture* bound = mirror.textures[0].Get();
        ownCloth += !m && bound && bound == cloth->GetMaterial().texture.GetDeviceTexture() &&
                    cloth->GetMaterial().diffuse.y == clothGreen;
    });
    // The overlook (the post by the well in view), then from behind the wardens' muster.
    RenderDevice& renderer = RenderDevice::Instance();
    int restored = 0, frames = 0;
    auto* camera = dynamic_cast<WorldObjectMatrix*>(m_Camera);
    ASSERT_NE(camera, nullptr);
    for (int i = 0; i < 24; ++i, ++frames) {
        if (i == 12) {
            // A step behind the first warden of the muster, by the well, looking north at him.
            camera->SetPosition({24.0f, 1.7f, 22.0f});
            camera->SetRotation(0.0f, 0.0f, 0.0f);
        }
        Frame(*session, false);
        renderer.Present();
        restored += flame->GetMaterial().diffuse.y == flameGreen && halo->m_GlowFactor == haloFactor &&
                    cloth->GetMaterial().diffuse.y == clothGreen;
    }
    control->WatchDraws(nullptr);
    std::printf("[ sample  ] %d frames, %d draws: the post's flame %d, its halo %d, the wardens' cloth %d, the cloth's own %d\n",
                frames, draws, ember, emberHalo, moss, ownCloth);
    EXPECT_GT(ember, 0);
    EXPECT_GT(emberHalo, 0);
    EXPECT_GT(moss, 0);
    EXPECT_GT(ownCloth, 0);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(restored, frames);
}

// The ember works south of the town: its eight blocks draw with the shaders the sample defines in
// text, one of each kind, each shader owned by its resource and of its kind, the model holding a
// use of each. Seen from a few paces south of the row, looking north at it, under each pipeline;
// watched at each draw handed to GL. (The three-texture blend draws in the secondary light
// passes, which only the oldest pipeline runs.)
TEST_F(GlSampleLevelTest, TheEmberworksDrawsOneSurfaceOfEachKindOfShaderDefinedInText) {
    if (IsSkipped()) return;
    GameSession* session = StartLevel();
    ASSERT_NE(session, nullptr);
    control = GlControlOf(device.Get());
    ASSERT_NE(control, nullptr);
    struct Kind {
        const char* resource;  // the text-defined shader resource
        const std::type_info& shader;  // the class of the renderer shader it owns
        const char* shaderName;
    };
    const Kind kinds[] = {
        {"Shader_Emberworks_Slag", typeid(RenShaderBumpSpecular), "bump-specular"},
        {"Shader_Emberworks_Cinderfloor", typeid(RenShaderBumpTexBlend2), "two-texture bump"},
        {"Shader_Emberworks_Ladle", typeid(RenShaderBumpAnisotropic), "anisotropic"},
        {"Shader_Emberworks_Spoilheap", typeid(RenShaderTexBlend3), "three-texture blend"},
        {"Shader_Emberworks_Soot", typeid(RenShaderOverlay), "overlay"},
        {"Shader_Emberworks_Furnacemouth", typeid(RenShaderGlow), "glow"},
        {"Shader_Emberworks_Heatshimmer", typeid(RenShaderTintDistort), "tint-distort"},
        {"Shader_Emberworks_Sparkrain", typeid(RenShaderUnlit), "unlit"},
    };
    // Draws of each shader under each pipeline ("ShaderQuality" 1 to 3).
    std::map<const RenShader*, std::array<int, 3>> draws;
    std::vector<const RenShader*> shaders;
    for (const Kind& kind : kinds) {
        ResourceShader* resource = nullptr;
        for (ResourceObject* object : ResourceManager::Instance().GetResources())
            if (auto* shader = dynamic_cast<ResourceShader*>(object); shader && shader->GetName() == kind.resource)
                resource = shader;
        ASSERT_NE(resource, nullptr) << kind.resource;
        ASSERT_NE(resource->GetShader(), nullptr) << kind.resource;
        const RenShader& owned = *resource->GetShader();
        EXPECT_TRUE(typeid(owned) == kind.shader) << kind.resource << " owns no " << kind.shaderName << " shader";
        EXPECT_GT(resource->GetModelUseCount(), 0) << kind.resource << " is used by no loaded model";
        draws[resource->GetShader()] = {};
        shaders.push_back(resource->GetShader());
    }
    auto* camera = dynamic_cast<WorldObjectMatrix*>(m_Camera);
    ASSERT_NE(camera, nullptr);
    camera->SetPosition({20.0f, 1.5f, -64.0f});
    camera->SetRotation(0.0f, 0.0f, 0.0f);
    Settings::Instance()->SetGlow(1);
    RenderDevice& renderer = RenderDevice::Instance();
    for (int quality = 1; quality <= 3; ++quality) {
        Settings::Instance()->SetShaderQuality(quality);
        SettleOnPipeline(*session, quality);
        control->WatchDraws([&](const DeviceMirror&) {
            if (auto found = draws.find(RenShader::Current()); found != draws.end()) ++found->second[quality - 1];
        });
        for (int i = 0; i < 4; ++i) {
            Frame(*session, false);
            renderer.Present();
        }
        control->WatchDraws(nullptr);
    }
    for (size_t i = 0; i < std::size(kinds); ++i) {
        const std::array<int, 3>& drawn = draws[shaders[i]];
        std::printf("[ sample  ] %s (%s): %d / %d / %d draws under ShaderQuality 1 / 2 / 3\n", kinds[i].resource,
                    kinds[i].shaderName, drawn[0], drawn[1], drawn[2]);
        EXPECT_GT(drawn[0] + drawn[1] + drawn[2], 0) << kinds[i].resource << " is never drawn";
    }
}
