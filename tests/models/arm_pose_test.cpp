// The sample hinged arm posed by a bending clip through its blend set: the palette its skinned
// part hands the shaders (the upper arm's slot, then the forearm's) puts the arm's points where
// the clip's keys say, worked out here by plain trigonometry.
#include <gtest/gtest.h>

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
#include "platform/math/Math.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelInstance.h"
#include "render/scene/RenItemDrawing.h"
#include "tests/models/model_import_support.h"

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

}  // namespace

TEST_F(ModelFixture, TheHingedArmBendsWhereTheClipsKeysSay) {
    AnimationRegistry::Destroy();
    auto source = Import(ReadSample("HingeArm.x"), "ArtAssets\\Globals\\Models\\HingeArm.x");
    ASSERT_TRUE(source->HasMeshes()) << source->GetError();
    std::unique_ptr<RenModel> model(source->BuildRenModel(true, nullptr, false));
    ASSERT_NE(model, nullptr);
    ASSERT_NE(dynamic_cast<Skeleton*>(model->GetSkeleton()), nullptr);

    // The upper arm leans from -0.1 to -0.3 rad about z over a second, the forearm folds from 0 to
    // a quarter turn at its elbow one unit up.
    constexpr float kUpper0 = -0.1f, kUpper1 = -0.3f, kLower0 = 0.0f, kLower1 = 1.5707963f;
    Animation bend;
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
