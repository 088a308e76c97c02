// The sample hinged arm posed by a bending clip through its blend set: the palette its skinned
// part hands the shaders (the upper arm's slot, then the forearm's) puts the arm's points where
// the clip's keys say, worked out here by plain trigonometry; drawn on the recording device, the
// bone constants its program reads hold the matrices the keys give; drawn by OpenGL, the picture
// covers what the test's own skinning of the compiled mesh covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/Hash.h"
#include "models/AnimationBlendSet.h"
#include "models/XFileModel.h"
#include "models/animation/Animation.h"
#include "models/animation/AnimationRegistry.h"
#include "models/animation/AnimationTrack.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "platform/gfx/ProgramConstants.h"
#include "platform/math/Math.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenModelComponentRef.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderImps.h"
#include "render/shaders/RenShaderPerLight.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelInstance.h"
#include "render/scene/RenItemDrawing.h"
#include "tests/models/model_import_support.h"
#include "tests/render/shaders/GlSquareTest.h"

namespace {

using modeltest::Import;
using modeltest::ModelFixture;

std::string ReadSample(const std::string& file) {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/data/ArtAssets/Globals/Models/" + file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct P2 {
    float x, y;
};

// A point turned about z by the angle of a quaternion about z, as a row vector: x' = x c - y s.
P2 Turn(P2 p, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// The angle about z of the normalised blend of two turns about z, keyed a and b, at fraction f.
float BlendedAngle(float a, float b, float f) {
    const float z = std::sin(a / 2) + f * (std::sin(b / 2) - std::sin(a / 2));
    const float w = std::cos(a / 2) + f * (std::cos(b / 2) - std::cos(a / 2));
    return 2.0f * std::atan2(z, w);
}

Vec3 Transform(const Vec3& p, const Matrix44& m) {
    return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
            p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
            p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// The upper arm leans from -0.1 to -0.3 rad about z over a second, the forearm folds from 0 to
// a quarter turn at its elbow one unit up.
constexpr float kUpper0 = -0.1f, kUpper1 = -0.3f, kLower0 = 0.0f, kLower1 = 1.5707963f;
bool OwnClip(Animation& bend, Skeleton*) {
    bend.SetKind(Animation::kSkeletal);
    SkeletalAnimation* clip = bend.CreateSkeletal(4800);
    auto* upper = new AnimationTrack("Arm_Upper", Hash("Arm_Upper"));
    upper->AddRotateKey(QuatRotationAxis({0, 0, 1}, kUpper0), 0);
    upper->AddRotateKey(QuatRotationAxis({0, 0, 1}, kUpper1), 4800);
    clip->AddTrack(upper);
    auto* lower = new AnimationTrack("Arm_Lower", Hash("Arm_Lower"));
    lower->AddRotateKey(QuatRotationAxis({0, 0, 1}, kLower0), 0);
    lower->AddRotateKey(QuatRotationAxis({0, 0, 1}, kLower1), 4800);
    lower->AddPositionKey({0, 1, 0}, 0);
    clip->AddTrack(lower);
    bend.SetLength(1.0f);
    clip->SetDuration(1.0f);
    return true;
}

// The palette slots of the posed arm as the keys give them, row vectors: the upper arm turned by
// `up` about the shoulder, the forearm folded by `fold` about the elbow one unit up and carried
// round by the upper arm, both moved by `shift`.
void ExpectedSlots(float up, float fold, const Vec3& shift, Matrix44 (&out)[2]) {
    const Matrix44 upper = MatrixRotationZ(up) * MatrixTranslation(shift.x, shift.y, shift.z);
    out[0] = upper;
    out[1] = MatrixTranslation(0, -1, 0) * MatrixRotationZ(fold) * MatrixTranslation(0, 1, 0) * upper;
}

}  // namespace

TEST_F(ModelFixture, TheHingedArmBendsWhereTheClipsKeysSay) {
    AnimationRegistry::Destroy();
    auto source = Import(ReadSample("HingeArm.x"), "ArtAssets\\Globals\\Models\\HingeArm.x");
    ASSERT_TRUE(source->HasMeshes()) << source->GetError();
    std::unique_ptr<RenModel> model(source->BuildRenModel(true, nullptr, false));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(dynamic_cast<Skeleton*>(model->GetSkeleton()), nullptr);

    Animation bend;
    ASSERT_TRUE(OwnClip(bend, nullptr));

    RenModelInstance instance;
    instance.SetModel(model.get());
    ASSERT_EQ(instance.GetMatrices().size(), 3u);
    AnimationBlendSet set;
    set.AddEntry(&bend, 0.0f, 1.0f);
    ASSERT_TRUE(instance.SetAnimator(&set));
    const Vec3 shift{3, 0, 0};
    instance.GetWorldMatrix() = MatrixTranslation(shift.x, shift.y, shift.z);

    const float times[] = {0.0f, 0.5f, 1.0f};
    for (float t : times) {
        set.GetEntry(0).time = t;
        set.Animate(instance);
        // The palette a skinned part hands its shader: two matrices from the first slot on.
        ASSERT_NE(model->GetSourceItems(), nullptr);
        ASSERT_FALSE(model->GetSourceItems()->empty());
        uint32_t count = 0;
        const Matrix44* palette =
            RenItemModels::Get()->GetObjectMatrices(*model->GetSourceItems()->front()->component, instance, count);
        ASSERT_EQ(count, 2u);
        const float up = BlendedAngle(kUpper0, kUpper1, t);
        const float fold = BlendedAngle(kLower0, kLower1, t);
        // A point of the upper box turns with the upper arm about the shoulder.
        const Vec3 onUpper = Transform({0.2f, 0.5f, 0.1f}, palette[0]);
        const P2 u = Turn({0.2f, 0.5f}, up);
        EXPECT_NEAR(onUpper.x, u.x + shift.x, 1e-4f) << t;
        EXPECT_NEAR(onUpper.y, u.y, 1e-4f) << t;
        EXPECT_NEAR(onUpper.z, 0.1f, 1e-4f) << t;
        // The forearm's tip, two units up at rest, folds about the elbow, which the upper arm
        // carries round.
        const Vec3 tip = Transform({0.0f, 2.0f, 0.0f}, palette[1]);
        const P2 folded = Turn({0.0f, 1.0f}, fold);
        const P2 expected = Turn({folded.x, folded.y + 1.0f}, up);
        EXPECT_NEAR(tip.x, expected.x + shift.x, 1e-4f) << t;
        EXPECT_NEAR(tip.y, expected.y, 1e-4f) << t;
    }
    instance.SetAnimator(nullptr);
}

namespace {

// The programs the arm's materials draw with, under a point light in the second light pass, as a
// frame of the programmable pipeline sets them.
class ArmDrawFixture : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ReleaseRenderGlobals();
        camera.MakeCurrent();
        light = std::make_unique<RenLight>(RenLight::kPoint, Vec3{0, -1, 0}, Vec3{1, 2, -3}, 50.0f, 0.8f,
                                           Vec4{0.2f, 0.4f, 0.6f, 1.0f}, Vec4{1.0f, 0.5f, 0.25f, 0.5f},
                                           Vec4{0.5f, 0.5f, 1.0f, 0.75f}, false);
        CurrentLight = light.get();
        CurrentPassId = 5;
    }
    void TearDown() override {
        RenShader::EndCurrent();
        CurrentLight = nullptr;
        CurrentPassId = 0;
        light.reset();
        ModelFixture::TearDown();
    }
    size_t Draws() const {
        size_t n = 0;
        for (const std::string& e : Entries()) n += e.rfind("DrawIndexedPrimitive", 0) == 0;
        return n;
    }

    RenCamera camera;
    std::unique_ptr<RenLight> light;
};

struct ClipCase {
    const char* what;
    // Fills the clip for the model's skeleton; false when it cannot be made.
    bool (*make)(Animation& clip, Skeleton* skeleton);
    // The upper arm's and the forearm's turns at a time, from the clip's keys.
    std::pair<float, float> (*turns)(const Animation& clip, float seconds);
    std::vector<float> times;
    float tolerance;
};

// The installation's clip the sample level plays, read and extracted as its clip resource does:
// nine eased keys over two seconds, 0.5 s falling on the third (half the full turns).
bool DataClip(Animation& clip, Skeleton* skeleton) {
    const std::string folder = std::string(ENGINE_SOURCE_DIR) + "/data/ArtAssets/Globals/Models/";
    auto source = Import(ReadSample("HingeArm.x"), "ArtAssets\\Globals\\Models\\HingeArm.x");
    if (!source->ReadAnimationFile(folder + "HingeArm_Bend.x", true)) return false;
    clip.SetKind(Animation::kSkeletal);
    clip.SetLength(2.0f);
    return source->ExtractAnimation(&clip, skeleton, 0.01f, 0.1f, 0.001f) && clip.GetSkeletal();
}

// The arm's drawn parts (the sleeve anisotropic, the brass bump-specular, as its materials say),
// each with the shader-model-2 implementation of its shader's class.
struct ArmParts {
    RenShaderImpBumpSpecularSM2 bump;
    RenShaderImpAnisotropicSM2 anisotropic;
    std::vector<std::pair<RenModelComponentRef*, RenShaderImp*>> parts;

    // The compiled parts (a model built for compiling keeps them as its source items).
    explicit ArmParts(const RenModel& model) {
        for (RenModelComponentRef* item : *model.GetSourceItems()) {
            if (dynamic_cast<RenShaderBumpSpecular*>(item->shader)) parts.emplace_back(item, &bump);
            if (dynamic_cast<RenShaderBumpAnisotropic*>(item->shader)) parts.emplace_back(item, &anisotropic);
        }
    }
    static bool Drawn(const RenShader* shader) {
        return dynamic_cast<const RenShaderBumpSpecular*>(shader) || dynamic_cast<const RenShaderBumpAnisotropic*>(shader);
    }
};

// The turn about z of a track's rotation keys at the tick `seconds` plays, as the normalised blend
// of the two keys around it.
float KeyedTurn(const SkeletalAnimation& clip, const char* bone, float seconds) {
    for (uint32_t i = 0; i < clip.GetTrackCount(); ++i) {
        const AnimationTrack& track = *clip.GetTrack(i);
        if (track.GetName() != bone) continue;
        const std::vector<RotateKey>& keys = track.GetRotateKeys();
        EXPECT_GE(keys.size(), 2u) << bone;
        if (keys.size() < 2) return 0.0f;
        const uint32_t tick = clip.GetTickOfPlay(seconds);
        size_t k = 0;
        while (k + 2 < keys.size() && keys[k + 1].time <= tick) ++k;
        const RotateKey &a = keys[k], &b = keys[k + 1];
        EXPECT_NEAR(a.x, 0.0f, 1e-6f) << bone;
        EXPECT_NEAR(a.y, 0.0f, 1e-6f) << bone;
        const float f = std::clamp(float(tick - std::min(tick, a.time)) / float(b.time - a.time), 0.0f, 1.0f);
        return BlendedAngle(2.0f * std::atan2(a.z, a.w), 2.0f * std::atan2(b.z, b.w), f);
    }
    ADD_FAILURE() << "no track for " << bone;
    return 0.0f;
}

std::pair<float, float> KeyedTurns(const Animation& clip, float seconds) {
    return {KeyedTurn(*clip.GetSkeletal(), "Arm_Upper", seconds), KeyedTurn(*clip.GetSkeletal(), "Arm_Lower", seconds)};
}

}  // namespace

TEST_F(ArmDrawFixture, TheDrawnArmsBoneConstantsHoldTheMatricesOfTheClipsKeys) {
    const ClipCase cases[] = {
        {"own clip", OwnClip,
         [](const Animation&, float t) {
             return std::pair{BlendedAngle(kUpper0, kUpper1, t), BlendedAngle(kLower0, kLower1, t)};
         },
         {0.0f, 0.5f, 1.0f}, 1e-4f},
        // The keys the extraction kept (turns about z), at rest, half way to the full bend, and
        // between two kept keys.
        {"installation clip", DataClip, KeyedTurns, {0.0f, 0.5f, 0.7f}, 1e-4f}, 
    };
    for (const ClipCase& c : cases) {
        SCOPED_TRACE(c.what);
        AnimationRegistry::Destroy();
        auto source = Import(ReadSample("HingeArm.x"), "ArtAssets\\Globals\\Models\\HingeArm.x");
        std::unique_ptr<RenModel> model(source->BuildRenModel(true, nullptr, false));
        ASSERT_NE(model, nullptr);
        auto* skeleton = dynamic_cast<Skeleton*>(model->GetSkeleton());
        ASSERT_NE(skeleton, nullptr);
        Animation clip;
        ASSERT_TRUE(c.make(clip, skeleton));

        RenModelInstance instance;
        instance.SetModel(model.get());
        AnimationBlendSet set;
        set.AddEntry(&clip, 0.0f, 1.0f);
        ASSERT_TRUE(instance.SetAnimator(&set));
        const Vec3 shift{3, -1, 2};
        instance.GetWorldMatrix() = MatrixTranslation(shift.x, shift.y, shift.z);

        // Every drawn part of the arm (the sleeve and the brass) loads both slots.
        ArmParts arm(*model);
        ASSERT_EQ(arm.parts.size(), 2u);
        for (float seconds : c.times) {
            set.GetEntry(0).time = seconds;
            set.Animate(instance);
            const auto [up, fold] = c.turns(clip, seconds);
            Matrix44 expected[2];
            ExpectedSlots(up, fold, shift, expected);
            for (const auto& [part, imp] : arm.parts) {
                const size_t drawsBefore = Draws();
                imp->Begin(part->shader);
                imp->BindMaterial(part->shader);
                // Another pose's constants left in the registers would pass unnoticed.
                std::vector<float> clear(8 * 4, -7.0f);
                const RenVertexShader* program = RenVertexShader::Current();
                ASSERT_NE(program, nullptr);
                const gfx::ProgramConstant* bones = program->GetConstant("g_BoneMat");
                ASSERT_NE(bones, nullptr);
                Rec().SetVertexShaderConstantF(bones->reg, clear.data(), 8);
                imp->DrawItem(*part, &instance);
                EXPECT_EQ(Draws(), drawsBefore + 1) << seconds;
                // Each slot's matrix transposed: its columns in four registers.
                for (uint32_t slot = 0; slot < 2; ++slot)
                    for (uint32_t column = 0; column < 4; ++column) {
                        float v[4] = {};
                        Rec().GetVertexShaderConstantF(bones->reg + slot * 4 + column, v, 1);
                        for (uint32_t row = 0; row < 4; ++row)
                            EXPECT_NEAR(v[row], expected[slot].m[row][column], c.tolerance)
                                << seconds << " s, slot " << slot << ", row " << row << ", column " << column;
                    }
                imp->EndMaterial(part->shader);
                imp->End(part->shader);
            }
        }
        RenShader::EndCurrent();
        instance.SetAnimator(nullptr);
    }
}

namespace {

constexpr uint32_t kBackground = 0xFF00FF;  // no lit arm pixel comes out exactly this

// The sample arm built from the installation's data on the OpenGL device, its bending clip, and
// the programs of its materials, under a point light in front of it.
class GlArmTest : public glsquare::GlSquareTest {
protected:
    void SetUp() override {
        GlSquareTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Reset();
        ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
        ASSERT_EQ(device->BeginScene(), gfx::kOk);
    }
    void TearDown() override {
        RenShader::EndCurrent();
        CurrentLight = nullptr;
        model.reset();
        Reset();
        RenModelRigid::ReleaseSharedBuffers();
        RenModelBlended::ReleaseSharedBuffers();
        RenModelRigidPreLit::ReleaseSharedBuffers();
        ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
        GlSquareTest::TearDown();
    }
    static void Reset() {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
    }

    // The pixels whose centres lie in a triangle of the arm's parts, skinned here with the
    // palette each part hands the shader (a vertex follows the slot in its blend index's lowest
    // byte) and projected with the frame's matrices.
    std::vector<bool> SkinnedCoverage(RenModelInstance& instance) {
        std::vector<bool> covered(size_t(width_) * height_, false);
        for (RenModelComponentRef* item : *model->GetSourceItems()) {
            if (!ArmParts::Drawn(item->shader)) continue;
            const RenModelComponent& part = *item->component;
            uint32_t count = 0;
            const Matrix44* palette = RenItemModels::Get()->GetObjectMatrices(part, instance, count);
            EXPECT_NE(palette, nullptr);
            if (!palette) continue;
            const std::vector<uint8_t> record = modeltest::MeshBytes(*part.mesh);
            uint32_t vertices = 0, stride = 0;
            std::memcpy(&vertices, record.data(), 4);
            std::memcpy(&stride, record.data() + 4, 4);
            const size_t indexAt = 8 + size_t(vertices) * stride + 8;
            auto screen = [&](uint32_t v) {
                const uint8_t* at = record.data() + 8 + size_t(v) * stride;
                Vec3 p;
                std::memcpy(&p, at, 12);
                const uint32_t slot = at[12];
                EXPECT_LT(slot, count);
                const Vec4 clip = Vec4Transform({p.x, p.y, p.z, 1.0f},
                                                palette[std::min(slot, count - 1)] * FrameViewProjection);
                return P2{(clip.x / clip.w + 1.0f) * 0.5f * float(width_),
                          (1.0f - clip.y / clip.w) * 0.5f * float(height_)};
            };
            for (uint32_t f = 0; f < part.primitiveCount; ++f) {
                P2 c[3];
                for (uint32_t k = 0; k < 3; ++k) {
                    uint16_t index = 0;
                    std::memcpy(&index, record.data() + indexAt + (size_t(part.startIndex) + f * 3 + k) * 2, 2);
                    c[k] = screen(part.baseVertexIndex + index);
                }
                Fill(c, covered);
            }
        }
        return covered;
    }

    // Marks the pixel centres inside the triangle, whichever way it winds.
    void Fill(const P2 (&c)[3], std::vector<bool>& covered) const {
        const auto edge = [](P2 a, P2 b, P2 p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x); };
        const float area = edge(c[0], c[1], c[2]);
        if (area == 0.0f) return;
        const int x0 = std::max(0, int(std::floor(std::min({c[0].x, c[1].x, c[2].x}))));
        const int x1 = std::min(int(width_) - 1, int(std::ceil(std::max({c[0].x, c[1].x, c[2].x}))));
        const int y0 = std::max(0, int(std::floor(std::min({c[0].y, c[1].y, c[2].y}))));
        const int y1 = std::min(int(height_) - 1, int(std::ceil(std::max({c[0].y, c[1].y, c[2].y}))));
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const P2 p{float(x) + 0.5f, float(y) + 0.5f};
                const float a = edge(c[1], c[2], p) * area, b = edge(c[2], c[0], p) * area,
                            d = edge(c[0], c[1], p) * area;
                if (a >= 0 && b >= 0 && d >= 0) covered[size_t(y) * width_ + size_t(x)] = true;
            }
    }

    std::unique_ptr<RenModel> model;
};

TEST_F(GlArmTest, TheBentArmCoversThePixelsItsSkinnedMeshCovers) {
    AnimationRegistry::Destroy();
    auto source = Import(ReadSample("HingeArm.x"), "ArtAssets\\Globals\\Models\\HingeArm.x");
    model.reset(source->BuildRenModel(true, nullptr, false));
    ASSERT_NE(model, nullptr);
    auto* skeleton = dynamic_cast<Skeleton*>(model->GetSkeleton());
    ASSERT_NE(skeleton, nullptr);
    Animation clip;
    ASSERT_TRUE(DataClip(clip, skeleton));
    RenModelInstance instance;
    instance.SetModel(model.get());
    AnimationBlendSet set;
    set.AddEntry(&clip, 0.0f, 1.0f);
    ASSERT_TRUE(instance.SetAnimator(&set));
    // Centred in front of the camera, turned a little about y so that its sides show too.
    instance.GetWorldMatrix() = MatrixRotationY(0.4f) * MatrixTranslation(0.0f, -1.0f, 0.0f);
    ArmParts arm(*model);
    ASSERT_EQ(arm.parts.size(), 2u);
    RenLight lamp{RenLight::kPoint, {0, 0, 1}, {1, 1, -3}, 20.0f, 0, {0.3f, 0.2f, 0.1f, 1}, {0.8f, 0.9f, 0.6f, 1},
                  {0.5f, 0.5f, 0.5f, 1}, false};
    CurrentLight = &lamp;

    std::vector<bool> rest;
    for (float seconds : {0.0f, 0.5f}) {
        SCOPED_TRACE(seconds);
        set.GetEntry(0).time = seconds;
        set.Animate(instance);
        device->Clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0xFF000000 | kBackground, 1.0f, 0);
        for (const auto& [part, imp] : arm.parts) {
            imp->Begin(part->shader);
            imp->BindMaterial(part->shader);
            // Coverage only: nothing blended onto or tested against what is there.
            device->SetRenderState(gfx::kRsAlphaBlendEnable, 0);
            device->SetRenderState(gfx::kRsAlphaTestEnable, 0);
            imp->DrawItem(*part, &instance);
            imp->EndMaterial(part->shader);
            imp->End(part->shader);
        }
        RenShader::EndCurrent();
        const gltest::Image image = ReadBack();
        const std::vector<bool> expected = SkinnedCoverage(instance);
        size_t inside = 0, drawnInside = 0, drawn = 0, drawnFar = 0;
        for (uint32_t y = 0; y < height_; ++y)
            for (uint32_t x = 0; x < width_; ++x) {
                const size_t at = size_t(y) * width_ + x;
                const bool isDrawn = (image[at] & 0xFFFFFF) != kBackground;
                inside += expected[at];
                drawnInside += expected[at] && isDrawn;
                if (!isDrawn) continue;
                ++drawn;
                // Drawn pixels lie on the skinned mesh or next to its outline.
                bool near = false;
                for (int dy = -1; dy <= 1 && !near; ++dy)
                    for (int dx = -1; dx <= 1 && !near; ++dx) {
                        const int nx = int(x) + dx, ny = int(y) + dy;
                        near = nx >= 0 && ny >= 0 && nx < int(width_) && ny < int(height_) &&
                               expected[size_t(ny) * width_ + size_t(nx)];
                    }
                drawnFar += !near;
            }
        ASSERT_GT(inside, 500u);
        EXPECT_GE(double(drawnInside), 0.98 * double(inside)) << drawnInside << " of " << inside;
        EXPECT_LE(double(drawnFar), 0.02 * double(drawn)) << drawnFar << " of " << drawn;
        if (seconds == 0.0f) {
            rest = expected;
        } else {
            // The bend moved a good part of the arm off where it stood.
            size_t moved = 0;
            for (size_t i = 0; i < expected.size(); ++i) moved += expected[i] && !rest[i];
            EXPECT_GT(double(moved), 0.1 * double(inside));
        }
    }
    instance.SetAnimator(nullptr);
}

}  // namespace
