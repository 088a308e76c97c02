// One clip posing an instance (stored frames at the nearest frame or blended, a skeletal clip),
// and the blend set's choices: how frames are summed, and how many skeletal clips an instance
// of a detail level, or one the renderer did not draw, plays.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Hash.h"
#include "models/AnimationBlendSet.h"
#include "models/animation/Animation.h"
#include "models/animation/AnimationTrack.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "platform/math/Math.h"
#include "render/models/RenModelInstance.h"
#include "render/models/RenModelKinds.h"
#include "render/scene/RenderManager.h"

namespace {

constexpr float kEps = 1e-4f;

// A model of `parts` matrices, with a skeleton when one is given; nothing to draw.
class PoseModel : public RenModelRigid {
public:
    explicit PoseModel(size_t parts, std::unique_ptr<Skeleton> skeleton = nullptr) {
        m_PartTransforms.resize(parts);
        if (skeleton) SetSkeleton(std::move(skeleton));
    }
};

// A stored-frame clip of `frames` frames of one matrix: frame f moves by f along x.
void FillFrames(Animation& clip, int frames, float rate, int interpolation) {
    clip.SetKind(Animation::kStoredFrames);
    clip.SetInterpolation(interpolation);
    clip.SetMatrixCount(1);
    clip.SetFrameRate(rate);
    clip.SetLength(float(frames - 1) / rate);
    for (int f = 0; f < frames; ++f) clip.AddFrame()[0].m[3][0] = float(f);
}

// A skeletal clip that puts bone "X" at x = `at`.
void FillSkeletal(Animation& clip, float at, int interpolation = 0) {
    clip.SetKind(Animation::kSkeletal);
    clip.SetInterpolation(interpolation);
    SkeletalAnimation* inner = clip.CreateSkeletal(4800);
    auto* track = new AnimationTrack("X", Hash("X"));
    track->AddPositionKey({at, 0, 0}, 0);
    inner->AddTrack(track);
    clip.SetLength(1.0f);
}

struct Posed {
    std::unique_ptr<PoseModel> model;
    RenModelDetailSet levels;  // the one model at every level
    RenModelInstance instance;
    explicit Posed(bool skeleton) {
        model = std::make_unique<PoseModel>(1, skeleton ? std::make_unique<Skeleton>(new Bone("X", MatrixIdentity(), 1))
                                                        : nullptr);
        levels.Add(model.get());
        instance.SetModel(model.get());
        instance.GetWorldMatrix() = MatrixTranslation(0, 0, 5);
        Mark();
    }
    // A part matrix no pose would give: what the instance keeps when nothing poses it.
    void Mark() { instance.GetMatrices()[1] = MatrixTranslation(-7, -7, -7); }
    Vec3 Part() const {
        const Matrix44& m = instance.GetMatrices()[1];
        return {m.m[3][0], m.m[3][1], m.m[3][2]};
    }
};

void ExpectNear(const Vec3& a, const Vec3& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, kEps) << what;
    EXPECT_NEAR(a.y, b.y, kEps) << what;
    EXPECT_NEAR(a.z, b.z, kEps) << what;
}

const Vec3 kUntouched{-7, -7, -7};

}  // namespace

TEST(AnimationEvaluate, OneClipPosesByItsKindAndInterpolation) {
    // Five frames at 10 a second: 0.4 s long.
    struct Case {
        const char* what;
        int kind;           // 0 stored frames, 1 skeletal, other inert
        int interpolation;  // 0 nearest, 1 linear
        float time;
        Vec3 part;  // where the part ends (the world matrix adds z = 5)
    };
    const Case cases[] = {
        {"nearest, between frames 1 and 2 nearer 2", 0, 0, 0.16f, {2, 0, 5}},
        {"nearest, half way rounds away from 0", 0, 0, 0.25f, {3, 0, 5}},
        {"nearest, at the length: the last frame", 0, 0, 0.4f, {4, 0, 5}},
        {"nearest, past length + 0.001 wraps", 0, 0, 0.402f, {0, 0, 5}},
        {"nearest, a negative time takes frame 0", 0, 0, -0.27f, {0, 0, 5}},
        {"linear, a quarter of the way from 1 to 2", 0, 1, 0.125f, {1.25f, 0, 5}},
        {"linear, at the length the last frame is held", 0, 1, 0.4f, {4, 0, 5}},
        {"linear, a negative time takes frame 0", 0, 1, -1.0f, {0, 0, 5}},
        {"stored frames with interpolation 2: nothing", 0, 2, 0.2f, kUntouched},
        {"skeletal, nearest", 1, 0, 0.3f, {6, 0, 5}},
        {"skeletal, linear", 1, 1, 0.3f, {6, 0, 5}},
        {"skeletal with interpolation 2: nothing", 1, 2, 0.3f, kUntouched},
        {"kind 2: nothing", 2, 0, 0.3f, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Animation clip;
        if (c.kind == 1) {
            FillSkeletal(clip, 6.0f, c.interpolation);
        } else {
            FillFrames(clip, 5, 10.0f, c.interpolation);
            clip.SetKind(c.kind);
        }
        Posed posed(c.kind == 1);
        clip.Evaluate(posed.instance, c.time);
        ExpectNear(posed.Part(), c.part, c.what);
    }
}

// The frame numbers of a time: the period is summed in double from the float length and the
// float millisecond, and a negative wrapped time rounds away from zero in the nearest frame.
TEST(AnimationEvaluate, FrameNumbersOfATime) {
    struct Case {
        const char* what;
        float length, rate, time;
        int32_t index, nearest;
    };
    const Case cases[] = {
        {"a time equal to the length: the last frame", 0.4f, 10.0f, 0.4f, 4, 4},
        {"2.5 truncates to 2 and rounds to 3", 0.4f, 10.0f, 0.25f, 2, 3},
        {"past length + 0.001 wraps", 0.4f, 10.0f, 0.402f, 0, 0},
        // Summed in float, the period 4 + 0.001 rounds so that 8.002 is two whole periods and
        // wraps to frame 0; in double one period and the last frame remain.
        {"8.002 s of a 4 s clip at 30 a second", 4.0f, 30.0f, 8.002f, 120, 120},
        {"time 0", 4.0f, 30.0f, 0.0f, 0, 0},
        {"-0.51 s at 1 a second", 10.0f, 1.0f, -0.51f, 0, -1},
        {"-0.49 s at 1 a second", 10.0f, 1.0f, -0.49f, 0, 0},
        {"-2.5 s at 1 a second", 10.0f, 1.0f, -2.5f, -2, -3},
        {"-1.5 s wraps to -0.499 of a 1 s clip", 1.0f, 1.0f, -1.5f, 0, 0},
        {"a negative time wraps by the period", 0.4f, 10.0f, -0.45f, 0, 0},
        {"an infinite rate is held at the ends", 1.0f, std::numeric_limits<float>::infinity(), 0.5f,
         std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max()},
    };
    for (const Case& c : cases) {
        Animation clip;
        clip.SetFrameRate(c.rate);
        clip.SetLength(c.length);
        EXPECT_EQ(clip.GetFrameIndex(c.time), c.index) << c.what;
        EXPECT_EQ(clip.GetNearestFrameIndex(c.time), c.nearest) << c.what;
    }
}

TEST(AnimationEvaluate, FramesCannotBeReachedOutsideTheClip) {
    Animation clip;
    FillFrames(clip, 3, 10.0f, 0);
    // A length reaching past the stored frames holds the last one.
    clip.SetLength(5.0f);
    Posed posed(false);
    clip.Evaluate(posed.instance, 4.0f);
    ExpectNear(posed.Part(), {2, 0, 5}, "past the frames");
    // A rate of 0 (or below) samples frame 0; so does an undefined time. A negative rate numbers
    // the frames below 0 as a negative time does; sampling holds frame 0.
    for (float rate : {0.0f, -3.0f}) {
        clip.SetFrameRate(rate);
        EXPECT_EQ(clip.GetFrameIndex(0.2f), 0) << rate;
        EXPECT_EQ(clip.GetNearestFrameIndex(0.2f), rate < 0.0f ? -1 : 0) << rate;
        posed.Mark();
        clip.Evaluate(posed.instance, 0.2f);
        ExpectNear(posed.Part(), {0, 0, 5}, "rate " + std::to_string(rate));
    }
    clip.SetFrameRate(10.0f);
    EXPECT_EQ(clip.GetNearestFrameIndex(std::numeric_limits<float>::quiet_NaN()), 0);
    // No frames, or an instance without a model: nothing.
    Animation empty;
    empty.SetKind(Animation::kStoredFrames);
    posed.Mark();
    empty.Evaluate(posed.instance, 0.1f);
    ExpectNear(posed.Part(), kUntouched, "no frames");
    RenModelInstance bare;
    clip.Evaluate(bare, 0.1f);
    EXPECT_EQ(bare.GetMatrices().size(), 1u);
}

TEST(AnimationEvaluate, ABlendOfFramesIsAWeightedSum) {
    Animation a, b, frameless, linear, skeletal;
    FillFrames(a, 5, 10.0f, 0);   // frame f at x = f
    FillFrames(b, 5, 10.0f, 0);
    frameless.SetKind(Animation::kStoredFrames);
    FillFrames(linear, 5, 10.0f, 1);
    FillSkeletal(skeletal, 9.0f);
    struct Case {
        const char* what;
        std::vector<AnimationBlendSet::Entry> entries;
        Vec3 part;
    };
    const Case cases[] = {
        {"two clips by their weights", {{&a, 0.1f, 0.25f}, {&b, 0.3f, 0.75f}}, {0.25f * 1 + 0.75f * 3, 0, 5}},
        // The frameless clip's weight goes to the first entry that contributes.
        {"a frameless clip's weight joins the first", {{&a, 0.2f, 0.5f}, {&frameless, 0, 0.25f}, {&b, 0.4f, 0.25f}},
         {0.75f * 2 + 0.25f * 4, 0, 5}},
        {"a clip of another kind is left out", {{&a, 0.1f, 1.0f}, {&skeletal, 0, 1.0f}}, {1, 0, 5}},
        {"weight 0 contributes nothing", {{&a, 0.1f, 0.0f}, {&b, 0.3f, 1.0f}}, {3, 0, 5}},
        {"a first clip blended linearly: nothing", {{&linear, 0.1f, 1.0f}, {&a, 0.1f, 1.0f}}, kUntouched},
        {"no entries: nothing", {}, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimationBlendSet set;
        for (const auto& e : c.entries) set.AddEntry(e.animation, e.time, e.weight);
        Posed posed(false);
        set.Animate(posed.instance);
        ExpectNear(posed.Part(), c.part, c.what);
    }
}

TEST(AnimationEvaluate, TheDetailLevelLimitsTheSkeletalClips) {
    Animation a, b, c, frames;
    FillSkeletal(a, 1.0f);
    FillSkeletal(b, 10.0f);
    FillSkeletal(c, 100.0f);
    FillFrames(frames, 2, 10.0f, 0);
    struct Case {
        const char* what;
        uint32_t level;
        bool drawn;  // in the renderer's latest frame
        std::vector<float> weights;
        std::vector<float> after;  // the weights the set leaves
        float x;                   // where bone X ends
    };
    const Case cases[] = {
        {"level 0 blends all", 0, true, {0.2f, 0.3f, 0.5f}, {0.2f, 0.3f, 0.5f}, 0.2f + 3 + 50},
        {"level 1 blends all", 1, true, {0.2f, 0.3f, 0.5f}, {0.2f, 0.3f, 0.5f}, 0.2f + 3 + 50},
        {"level 2 keeps the two heaviest, renormalised", 2, true, {0.2f, 0.3f, 0.5f}, {0.0f, 0.375f, 0.625f},
         0.375f * 10 + 0.625f * 100},
        {"level 3 plays the heaviest alone, weights kept", 3, true, {0.2f, 0.5f, 0.3f}, {0.2f, 0.5f, 0.3f}, 10},
        {"undrawn plays the heaviest alone", 0, false, {0.5f, 0.2f, 0.3f}, {0.5f, 0.2f, 0.3f}, 1},
        {"equal weights alone: the first", 3, true, {0.5f, 0.5f}, {0.5f, 0.5f}, 1},
        {"level 2, one positive weight keeps it whole", 2, true, {0.4f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 1},
        {"level 2, weights summing to 0 are left", 2, true, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, -7},
        {"level 2 with two entries blends both", 2, true, {0.25f, 0.75f}, {0.25f, 0.75f}, 0.25f + 7.5f},
    };
    // An instance stamped below the renderer's count was not drawn in its latest frame.
    RenderManager& renderer = RenderManager::Instance();
    if (renderer.GetFrameNumber() == 0) renderer.RenderFrame();
    ASSERT_GT(renderer.GetFrameNumber(), 0u);
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        AnimationBlendSet set;
        Animation* clips[] = {&a, &b, &c};
        for (size_t i = 0; i < cs.weights.size(); ++i) set.AddEntry(clips[i], 0.0f, cs.weights[i]);
        Posed posed(true);
        posed.instance.SetDetailLevel(int32_t(cs.level), true);
        posed.instance.SetLastDrawnFrame(cs.drawn ? renderer.GetFrameNumber() : 0);
        set.Animate(posed.instance);
        for (size_t i = 0; i < cs.after.size(); ++i) EXPECT_NEAR(set.GetEntry(uint32_t(i)).weight, cs.after[i], kEps) << i;
        if (cs.x != -7) {
            EXPECT_NEAR(posed.Part().x, cs.x, 1e-3f);
        }
    }
    // One entry plays whatever its weight; a set whose skeletal entry comes after a stored-frame
    // lead is a frame blend, the skeletal entry left out.
    AnimationBlendSet single;
    single.AddEntry(&b, 0.0f, 0.0f);
    Posed alone(true);
    single.Animate(alone.instance);
    EXPECT_NEAR(alone.Part().x, 10.0f, kEps);
    AnimationBlendSet mixed;
    mixed.AddEntry(&frames, 0.1f, 1.0f);
    mixed.AddEntry(&a, 0.0f, 1.0f);
    Posed framesPosed(false);
    mixed.Animate(framesPosed.instance);
    ExpectNear(framesPosed.Part(), {1, 0, 5}, "the frames alone");
}
