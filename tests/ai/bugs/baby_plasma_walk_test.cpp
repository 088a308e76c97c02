// The sample baby plasma bug's walk, as the installation has it: its model and the clip its
// walking sets read, posed frame by frame through one walking step. Each of the bug's footfall
// points passes down through its ground plane exactly once a step, where that leg is set down,
// the two tripods half a step apart; none stands below the plane where the step begins, so a
// walk begun from the standing pose strikes only at its footfalls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ai/bugs/AIBugBabyPlasma.h"
#include "core/Geometry.h"
#include "models/AnimationBlendSet.h"
#include "models/animation/Animation.h"
#include "models/animation/AnimationRegistry.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "render/models/RenModel.h"
#include "platform/math/Math.h"
#include "render/models/RenModelInstance.h"
#include "tests/models/model_import_support.h"

namespace {

using modeltest::Import;
using modeltest::ModelFixture;

const std::string kModels = std::string(ENGINE_SOURCE_DIR) + "/data/ArtAssets/Globals/Models/";

std::string ReadSample(const std::string& file) {
    std::ifstream in(kModels + file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The clip file the sample's walking set names, from its resources.
std::string WalkClipFile() {
    std::ifstream in(std::string(ENGINE_SOURCE_DIR) + "/data/OV/Globals/Scripts/global_aibugs.resources");
    std::ostringstream out;
    out << in.rdbuf();
    const std::string text = out.str();
    const size_t at = text.find("__GUID: { \"AIAnim_BabyPlasma_WalkSlow\" }");
    const size_t name = text.find("Models\\\\", at);
    if (at == std::string::npos || name == std::string::npos) return {};
    const size_t from = name + 8;
    return text.substr(from, text.find('"', from) - from);
}

TEST_F(ModelFixture, EveryFootOfTheSampleBugsWalkStrikesOnceAStepWhereItsLegIsSetDown) {
    AnimationRegistry::Destroy();
    const std::string clipFile = WalkClipFile();
    ASSERT_FALSE(clipFile.empty());
    auto source = Import(ReadSample("baby_plasma.x"), "ArtAssets\\Globals\\Models\\baby_plasma.x");
    ASSERT_TRUE(source->HasMeshes()) << source->GetError();
    std::unique_ptr<RenModel> model(source->BuildRenModel(true, nullptr, false));
    ASSERT_NE(model, nullptr);
    auto* skeleton = dynamic_cast<Skeleton*>(model->GetSkeleton());
    ASSERT_NE(skeleton, nullptr);
    // Read and extracted as the clip resource does it, at the walking clip's length.
    constexpr float kLength = 1.5f;
    ASSERT_TRUE(source->ReadAnimationFile(kModels + clipFile, true)) << clipFile << ": " << source->GetError();
    Animation walk;
    walk.SetKind(Animation::kSkeletal);
    walk.SetLength(kLength);
    ASSERT_TRUE(source->ExtractAnimation(&walk, skeleton, 0.01f, 0.1f, 0.001f));
    ASSERT_NE(walk.GetSkeletal(), nullptr);
    walk.GetSkeletal()->SetDuration(kLength);

    RenModelInstance instance;
    instance.SetModel(model.get());
    AnimationBlendSet set;
    set.AddEntry(&walk, 0.0f, 1.0f);
    ASSERT_TRUE(instance.SetAnimator(&set));
    // Turned and moved, as a walking bug stands: heights are measured in its own frame.
    const Matrix44 world = MatrixRotationY(0.7f) * MatrixTranslation(40, -45, 140);
    instance.GetWorldMatrix() = world;

    // Each foot's height over the bug's ground plane, a thirtieth of a second apart, through one
    // step and into the next (the clip plays again).
    const auto& feet = AIBugBabyPlasma::GetFeet();
    auto heights = [&](float seconds) {
        set.GetEntry(0).time = std::fmod(seconds, kLength);
        set.Animate(instance);
        std::vector<float> out;
        for (const AIBugBabyPlasma::Foot& foot : feet) {
            EXPECT_LT(size_t(foot.bone), instance.GetMatrices().size());
            Vec3 point, local;
            TransformPoint(foot.offset, instance.GetMatrices()[size_t(foot.bone)], point);
            InverseTransformPoint(point, world, local);
            out.push_back(local.y);
        }
        return out;
    };
    constexpr int kFrames = 45;  // one step at thirty frames a second
    std::vector<std::vector<float>> frames;
    for (int frame = 0; frame <= kFrames; ++frame) frames.push_back(heights(float(frame) * kLength / kFrames));
    for (size_t i = 0; i < feet.size(); ++i) {
        SCOPED_TRACE("bone " + std::to_string(feet[i].bone));
        EXPECT_GT(frames[0][i], 0.0f) << "above the plane as the step begins";
        std::vector<int> strikes;
        float lowest = frames[0][i], highest = frames[0][i];
        for (int frame = 1; frame <= kFrames; ++frame) {
            if (frames[size_t(frame) - 1][i] > 0.0f && frames[size_t(frame)][i] < 0.0f) strikes.push_back(frame);
            lowest = std::min(lowest, frames[size_t(frame)][i]);
            highest = std::max(highest, frames[size_t(frame)][i]);
        }
        ASSERT_EQ(strikes.size(), 1u);
        // Set down through the plane, not grazing it; and lifted clear of it between strikes.
        EXPECT_LT(lowest, -0.2f);
        EXPECT_GT(highest, 0.5f);
        // The front right, middle left and rear right feet come down in the step's first half,
        // the other three in its second.
        const bool first = feet[i].bone == 11 || feet[i].bone == 8 || feet[i].bone == 20;
        EXPECT_EQ(strikes[0] < kFrames / 2, first) << "at frame " << strikes[0];
    }
}

}  // namespace
