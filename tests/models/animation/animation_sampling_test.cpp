// Sampling keyed clips: key search, interpolation and what lies outside a list's keys, the tick
// a time plays, rotation hints kept per instance, accumulating and folding poses into bones,
// composing the skeleton into an instance's matrices, posing from one clip, and the blend set.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Hash.h"
#include "models/AnimationBlendSet.h"
#include "models/animation/Animation.h"
#include "models/animation/AnimationRegistry.h"
#include "models/animation/AnimationTrack.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "platform/math/Math.h"
#include "render/models/RenModelKinds.h"
#include "render/models/RenModelInstance.h"
#include "render/scene/RenderManager.h"

namespace {

constexpr float kSampleEps = 1e-5f;

// A model of `parts` matrices that owns a skeleton; nothing to draw.
class SampledPoseModel : public RenModelRigid {
public:
    SampledPoseModel(size_t parts, std::unique_ptr<Skeleton> skeleton) {
        m_PartTransforms.resize(parts);
        if (skeleton) SetSkeleton(std::move(skeleton));
    }
    Skeleton& GetBones() const { return *dynamic_cast<Skeleton*>(GetSkeleton()); }
};

void ExpectMatrixNear(const Matrix44& a, const Matrix44& b, const std::string& what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << what << " [" << r << "][" << c << "]";
}

void ExpectQuatNear(const Quat& a, const Quat& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, kSampleEps) << what;
    EXPECT_NEAR(a.y, b.y, kSampleEps) << what;
    EXPECT_NEAR(a.z, b.z, kSampleEps) << what;
    EXPECT_NEAR(a.w, b.w, kSampleEps) << what;
}

Quat AboutZ(float angle) { return QuatRotationAxis({0, 0, 1}, angle); }

// A track of position keys (x values at times), so that a sample's x shows the interpolation.
AnimationTrack PositionTrack(const std::vector<std::pair<uint32_t, float>>& keys) {
    AnimationTrack track("T", Hash("T"));
    for (const auto& [time, x] : keys) track.AddPositionKey({x, 0.0f, 0.0f}, time);
    return track;
}

// A clip of one track per (bone name, position x, rotation) with one key each, 1 s long, playing
// at the rate 1.
std::unique_ptr<SkeletalAnimation> PoseClip(const std::vector<std::pair<std::string, Vec3>>& bones,
                                            const Quat& rotation = QuatIdentity()) {
    auto clip = std::make_unique<SkeletalAnimation>(4800);
    for (const auto& [name, position] : bones) {
        auto* track = new AnimationTrack(name, Hash(name));
        track->AddPositionKey(position, 0);
        track->AddRotateKey(rotation, 0);
        clip->AddTrack(track);
    }
    clip->SetDuration(1.0f);
    return clip;
}

}  // namespace

TEST(AnimationSampling, VectorKeysInterpolateAndNeverLeaveTheirList) {
    const struct {
        const char* what;
        std::vector<std::pair<uint32_t, float>> keys;
        uint32_t tick;
        float x;
    } cases[] = {
        {"one key, before it", {{100, 5.0f}}, 0, 5.0f},
        {"one key, far after it", {{100, 5.0f}}, 90000, 5.0f},
        {"two keys, between", {{100, 0.0f}, {200, 10.0f}}, 150, 5.0f},
        {"two keys, past the second extrapolates", {{100, 0.0f}, {200, 10.0f}}, 300, 20.0f},
        {"two keys, before the first gives fraction 0", {{100, 4.0f}, {200, 10.0f}}, 50, 4.0f},
        {"a tick on a key gives that key", {{0, 1.0f}, {100, 3.0f}, {200, 9.0f}}, 100, 3.0f},
        {"equal times take the later interval", {{0, 0.0f}, {100, 1.0f}, {100, 2.0f}, {200, 3.0f}}, 100, 2.0f},
        {"inside the later interval", {{0, 0.0f}, {100, 1.0f}, {100, 2.0f}, {200, 3.0f}}, 150, 2.5f},
        {"before the first of three: the first key", {{50, 7.0f}, {100, 8.0f}, {200, 9.0f}}, 10, 7.0f},
        {"the last key's tick: the last key", {{0, 0.0f}, {100, 1.0f}, {200, 5.0f}}, 200, 5.0f},
        {"past the last of three: the last interval", {{0, 0.0f}, {100, 1.0f}, {200, 5.0f}}, 300, 9.0f},
        {"times out of order stay inside the list", {{300, 1.0f}, {100, 2.0f}, {200, 3.0f}}, 150, 1.0f},
    };
    for (const auto& c : cases) {
        const AnimationTrack track = PositionTrack(c.keys);
        Vec3 out{-1, -1, -1};
        ASSERT_TRUE(track.SamplePosition(out, c.tick)) << c.what;
        EXPECT_NEAR(out.x, c.x, kSampleEps) << c.what;
    }
    // An empty list answers false and leaves the output as the caller set it.
    const AnimationTrack empty = PositionTrack({});
    Vec3 kept{1, 2, 3};
    EXPECT_FALSE(empty.SamplePosition(kept, 10));
    EXPECT_FALSE(empty.SampleScale(kept, 10));
    EXPECT_EQ(kept, (Vec3{1, 2, 3}));
}

TEST(AnimationSampling, KeySearchFindsTheIntervalOrAnswersNone) {
    const AnimationTrack track = PositionTrack({{0, 0}, {100, 0}, {100, 0}, {200, 0}, {400, 0}});
    const struct {
        uint32_t lo, hi, tick;
        int32_t found;
    } cases[] = {
        {0, 4, 0, 0},      {0, 4, 99, 0},   {0, 4, 100, 2}, {0, 4, 399, 3},
        {0, 4, 400, -1},   // not before the last key
        {1, 4, 50, -1},    // before key[lo]
        {2, 3, 150, 2},    {0, 9, 10, -1},  // a bound outside the list
        {0, 2, 100, -1},   // an interval of zero length never holds a tick
    };
    for (const auto& c : cases)
        EXPECT_EQ(track.FindPositionKey(c.lo, c.hi, c.tick), c.found) << c.lo << ".." << c.hi << " @" << c.tick;
    EXPECT_FLOAT_EQ(KeyFraction(150, 100, 200), 0.5f);
    EXPECT_FLOAT_EQ(KeyFraction(7, 100, 100), 0.0f);  // equal key times divide nothing
}

TEST(AnimationSampling, RotationKeysBlendNormalisedAndFollowHints) {
    AnimationTrack track("R", Hash("R"));
    const Quat q0 = QuatIdentity(), q1 = AboutZ(0.5f), q2 = AboutZ(1.0f), q3 = AboutZ(1.5f);
    track.AddRotateKey(q0, 0);
    track.AddRotateKey({0.0f, 0.0f, 2.0f * q1.z, 2.0f * q1.w}, 100);  // not unit: comes out normalised
    track.AddRotateKey(q2, 200);
    track.AddRotateKey(q3, 300);
    const struct {
        const char* what;
        uint32_t tick;
        int32_t hint;
        int32_t lower;
    } cases[] = {
        {"no hint", 150, kNoKey, 1},
        {"forward from the hint", 250, 1, 2},
        {"hint past the tick scans from the first key", 50, 2, 0},
        {"hint beyond the list", 150, 9, 1},
        {"on a key", 100, 0, 1},
        {"the last key's tick", 300, 2, 2},
        {"past the last key", 900, 0, 2},
        {"past the last key, no hint", 900, kNoKey, 2},
    };
    for (const auto& c : cases) {
        Quat out;
        EXPECT_EQ(track.SampleRotation(out, c.tick, c.hint), c.lower) << c.what;
        EXPECT_NEAR(QuatLength(out), 1.0f, kSampleEps) << c.what;
    }
    Quat out;
    track.SampleRotation(out, 100, kNoKey);
    ExpectQuatNear(out, q1, "on an unnormalised key");
    track.SampleRotation(out, 300, kNoKey);
    ExpectQuatNear(out, q3, "on the last key");

    // Two keys: past the second the blend extrapolates, then normalises.
    AnimationTrack two("R2", Hash("R2"));
    two.AddRotateKey(q0, 0);
    two.AddRotateKey(q1, 100);
    EXPECT_EQ(two.SampleRotation(out, 200, kNoKey), 0);
    ExpectQuatNear(out, QuatNormalize({2 * q1.x - q0.x, 2 * q1.y - q0.y, 2 * q1.z - q0.z, 2 * q1.w - q0.w}), "extrapolated");
    // One key everywhere; none: -1 and the output untouched.
    AnimationTrack one("R1", Hash("R1"));
    one.AddRotateKey(q2, 50);
    EXPECT_EQ(one.SampleRotation(out, 7, 3), 0);
    ExpectQuatNear(out, q2, "one key");
    Quat kept{1, 2, 3, 4};
    EXPECT_EQ(AnimationTrack().SampleRotation(kept, 7, 0), kNoKey);
    ExpectQuatNear(kept, {1, 2, 3, 4}, "empty");
}

TEST(AnimationSampling, TimeOfPlayWrapsOverTheLengthInclusive) {
    const struct {
        const char* what;
        uint32_t length;
        float rate, seconds;
        uint32_t tick;
    } cases[] = {
        {"raw count equal to the length plays the length", 4800, 1.0f, 1.0f, 4800},
        {"raw count of length + 1 plays 0", 4799, 1.0f, 1.0f, 0},
        {"within the length", 9600, 1.0f, 0.5f, 2400},
        {"a negative time wraps as an unsigned count", 9600, 1.0f, -1.0f, 3151},
        {"rate 0 stays at 0", 9600, 0.0f, 3.0f, 0},
        {"not a number plays 0", 9600, 1.0f, std::numeric_limits<float>::quiet_NaN(), 0},
        {"beyond 64 bits plays 0", 9600, 1.0f, 1e30f, 0},
        {"the longest length does not wrap to a modulo of 0", UINT32_MAX, 1.0f, 1.0f, 4800},
    };
    for (const auto& c : cases) {
        SkeletalAnimation clip(c.length);
        if (c.rate > 0.0f) clip.SetDuration(clip.GetLength() / c.rate);
        EXPECT_EQ(clip.GetTickOfPlay(c.seconds), c.tick) << c.what;
    }
}

TEST(AnimationSampling, BlendsAddIntoBonesAndTheUpdateFoldsThem) {
    // One bone driven by clips A and B, each a single key; the update folds the sums into the
    // bone's local transform (scale, rotation, translation).
    const Quat q = AboutZ(0.8f);
    const Quat minusQ{-q.x, -q.y, -q.z, -q.w};
    const struct {
        const char* what;
        Quat a, b;
        Vec3 pa, pb;
        float wa, wb;
        Quat expected;
        Vec3 position;
    } cases[] = {
        {"q and -q are one orientation", q, minusQ, {0, 0, 0}, {0, 0, 0}, 0.5f, 0.5f, q, {0, 0, 0}},
        {"positions blend by weight", q, q, {2, 0, 0}, {0, 4, 0}, 0.25f, 0.75f, q, {0.5f, 3, 0}},
        {"a zero weight adds nothing", q, AboutZ(0.1f), {1, 1, 1}, {9, 9, 9}, 1.0f, 0.0f, q, {1, 1, 1}},
    };
    for (const auto& c : cases) {
        auto model = std::make_unique<SampledPoseModel>(1, std::make_unique<Skeleton>(new Bone("Jaw", MatrixIdentity(), 1)));
        RenModelInstance instance;
        instance.SetModel(model.get());
        auto a = PoseClip({{"Jaw", c.pa}}, c.a);
        auto b = PoseClip({{"Jaw", c.pb}}, c.b);
        a->Bind(&model->GetBones());
        b->Bind(&model->GetBones());
        a->Apply(instance, 0.0f, c.wa, true);
        b->Apply(instance, 0.0f, c.wb, false);
        Bone& jaw = *model->GetBones().GetRoot();
        EXPECT_TRUE(jaw.m_HasPose) << c.what;
        model->GetBones().Update(nullptr, instance.GetMatrices());
        Matrix44 expected = MatrixRotationQuaternion(c.expected);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k) expected.m[r][k] *= c.wa + c.wb;  // the scale sum
        expected.m[3][0] = c.position.x;
        expected.m[3][1] = c.position.y;
        expected.m[3][2] = c.position.z;
        ExpectMatrixNear(jaw.m_Transform, expected, c.what);
        ExpectMatrixNear(instance.GetMatrices()[1], expected, c.what);
        EXPECT_FALSE(jaw.m_HasPose) << c.what;
        EXPECT_EQ(jaw.m_WeightSum, 0.0f) << c.what;
        EXPECT_EQ(jaw.m_RotationSum[3], 0.0f) << c.what;
    }

    // A bone driven by no clip keeps its transform; the reference rotation outlives the update.
    auto model = std::make_unique<SampledPoseModel>(1, std::make_unique<Skeleton>(new Bone("Hip", MatrixTranslation(1, 2, 3), 1)));
    RenModelInstance instance;
    instance.SetModel(model.get());
    model->GetBones().Update(nullptr, instance.GetMatrices());
    ExpectMatrixNear(model->GetBones().GetRoot()->m_Transform, MatrixTranslation(1, 2, 3), "undriven");
}

TEST(AnimationSampling, SkeletonComposesFromTheRootDown) {
    // Root (no entry) -> Mid (no entry) -> Tip (entry 1) and Root -> Arm (entry 2) -> Hand (no
    // entry, child of a bone with an entry) ; Root -> Far (entry 7, beyond the array).
    auto* root = new Bone("Root", MatrixTranslation(0, 1, 0), 0);
    auto* mid = new Bone("Mid", MatrixRotationZ(0.5f), 0);
    auto* tip = new Bone("Tip", MatrixTranslation(2, 0, 0), 1);
    auto* arm = new Bone("Arm", MatrixTranslation(0, 0, 3), 2);
    auto* hand = new Bone("Hand", MatrixTranslation(5, 0, 0), 0);
    auto* far = new Bone("Far", MatrixTranslation(0, 9, 0), 7);
    mid->AddChild(tip);
    arm->AddChild(hand);
    root->AddChild(mid);
    root->AddChild(arm);
    root->AddChild(far);
    Skeleton skeleton(root);
    std::vector<Matrix44> matrices(3, MatrixScaling(7, 7, 7));
    const Matrix44 world = MatrixTranslation(10, 0, 0);
    skeleton.Update(&world, matrices);
    const Matrix44 rootC = MatrixTranslation(0, 1, 0) * world;
    ExpectMatrixNear(root->m_CombinedTransform, rootC, "root kept");
    ExpectMatrixNear(matrices[1], MatrixTranslation(2, 0, 0) * MatrixRotationZ(0.5f) * rootC, "tip written");
    ExpectMatrixNear(matrices[2], MatrixTranslation(0, 0, 3) * rootC, "arm written");
    // The arm has an entry: its child gets the arm's kept combined transform, identity so far.
    ExpectMatrixNear(hand->m_CombinedTransform, MatrixTranslation(5, 0, 0), "hand under a written bone");
    ExpectMatrixNear(far->m_CombinedTransform, MatrixTranslation(0, 9, 0) * rootC, "an entry beyond the array is kept");
    ExpectMatrixNear(matrices[0], MatrixScaling(7, 7, 7), "element 0 untouched");
    // Without a parent matrix the root's parent is the identity; the default root (entry -1)
    // writes nothing.
    skeleton.Update(nullptr, matrices);
    ExpectMatrixNear(root->m_CombinedTransform, MatrixTranslation(0, 1, 0), "identity parent");
    Skeleton plain;
    std::vector<Matrix44> one(1, MatrixScaling(2, 2, 2));
    plain.Update(&world, one);
    ExpectMatrixNear(one[0], MatrixScaling(2, 2, 2), "default root");
}

TEST(AnimationSampling, PosingFromOneClipReplacesTheLocalTransform) {
    auto* root = new Bone("Upper", MatrixTranslation(1, 2, 3), 1);
    root->AddChild(new Bone("Lower", MatrixTranslation(0, -1, 0), 2));
    auto model = std::make_unique<SampledPoseModel>(2, std::make_unique<Skeleton>(root));
    RenModelInstance instance;
    instance.SetModel(model.get());
    instance.GetWorldMatrix() = MatrixTranslation(0, 0, 5);

    const Quat bend = AboutZ(0.6f);
    auto clip = std::make_unique<SkeletalAnimation>(4800);
    auto* upper = new AnimationTrack("Upper", Hash("Upper"));
    upper->AddRotateKey(QuatIdentity(), 0);
    upper->AddRotateKey(bend, 4800);
    upper->AddScaleKey({1, 2, 3}, 0);
    clip->AddTrack(upper);
    auto* lower = new AnimationTrack("Lower", Hash("Lower"));
    lower->AddPositionKey({4, 0, 0}, 0);
    lower->AddPositionKey({8, 0, 0}, 4800);
    clip->AddTrack(lower);
    clip->AddTrack(new AnimationTrack("Missing", Hash("Missing")));
    clip->SetDuration(1.0f);

    clip->ApplySingle(&instance, 1.0f);
    // Upper: scale along its own axes, then the rotation, as a blend of it alone would give; no
    // position keys: translation 0.
    const Matrix44 expected = MatrixScaling(1, 2, 3) * MatrixRotationQuaternion(bend);
    ExpectMatrixNear(root->m_Transform, expected, "upper");
    ExpectMatrixNear(root->GetFirstChild()->m_Transform, MatrixTranslation(8, 0, 0), "lower");
    ExpectMatrixNear(instance.GetMatrices()[1], expected * MatrixTranslation(0, 0, 5), "upper's matrix");
    EXPECT_EQ(clip->GetBoundSkeleton(), &model->GetBones());
    // The hints were kept for the instance: one per track, -1 for the lists without rotations.
    ASSERT_EQ(instance.GetAnimationCursors().size(), 1u);
    EXPECT_EQ(instance.GetAnimationCursors().back().keys, (std::vector<uint32_t>{0, uint32_t(kNoKey), uint32_t(kNoKey)}));

    // Blending the clip alone at full weight gives the same local transforms.
    const Matrix44 upperAlone = root->m_Transform, lowerAlone = root->GetFirstChild()->m_Transform;
    clip->Apply(instance, 1.0f, 1.0f, true);
    model->GetBones().Update(nullptr, instance.GetMatrices());
    ExpectMatrixNear(root->m_Transform, upperAlone, "upper blended alone");
    ExpectMatrixNear(root->GetFirstChild()->m_Transform, lowerAlone, "lower blended alone");

    // A clip without tracks poses nothing.
    SkeletalAnimation none(4800);
    none.SetDuration(1.0f);
    const Matrix44 before = root->m_Transform;
    none.Apply(instance, 0.5f, 1.0f, true);
    EXPECT_FALSE(root->m_HasPose);
    none.ApplySingle(&instance, 0.5f);
    ExpectMatrixNear(root->m_Transform, before, "no tracks");

    // No instance, or an instance without a model or skeleton: nothing happens.
    clip->ApplySingle(nullptr, 0.0f);
    RenModelInstance bare;
    clip->ApplySingle(&bare, 0.0f);
    SampledPoseModel noSkeleton(1, nullptr);
    RenModelInstance plain;
    plain.SetModel(&noSkeleton);
    clip->ApplySingle(&plain, 0.0f);
    EXPECT_EQ(clip->GetBoundSkeleton(), &model->GetBones());
    EXPECT_TRUE(plain.GetAnimationCursors().empty());
}

TEST(AnimationSampling, InstancesKeepHintsForTheirFiveLatestClips) {
    auto model = std::make_unique<SampledPoseModel>(1, std::make_unique<Skeleton>(new Bone("Neck", MatrixIdentity(), 1)));
    RenModelInstance instance;
    instance.SetModel(model.get());
    std::vector<std::unique_ptr<SkeletalAnimation>> clips;
    for (int i = 0; i < 6; ++i) {
        auto clip = std::make_unique<SkeletalAnimation>(4800);
        auto* track = new AnimationTrack("Neck", Hash("Neck"));
        for (uint32_t t = 0; t <= 4800; t += 1200) track->AddRotateKey(AboutZ(float(t) / 4800.0f), t);
        clip->AddTrack(track);
        clip->AddTrack(new AnimationTrack("Elsewhere", Hash("Elsewhere")));
        clip->SetDuration(1.0f);
        clip->Bind(&model->GetBones());
        clips.push_back(std::move(clip));
    }
    auto hintsOf = [&](const SkeletalAnimation* clip) -> const std::vector<uint32_t>* {
        for (const auto& cursor : instance.GetAnimationCursors())
            if (cursor.animation == clip) return &cursor.keys;
        return nullptr;
    };
    clips[0]->Apply(instance, 0.6f, 1.0f, true);
    ASSERT_NE(hintsOf(clips[0].get()), nullptr);
    // The unbound track keeps its hint of -1; the bound one stores its lower key.
    EXPECT_EQ(*hintsOf(clips[0].get()), (std::vector<uint32_t>{2, uint32_t(kNoKey)}));
    for (int i = 1; i < 6; ++i) clips[size_t(i)]->Apply(instance, 0.3f, 1.0f, false);
    EXPECT_EQ(instance.GetAnimationCursors().size(), RenModelInstance::kMaxAnimationCursors);
    EXPECT_EQ(hintsOf(clips[0].get()), nullptr);  // the oldest entry went
    EXPECT_EQ(*hintsOf(clips[5].get()), (std::vector<uint32_t>{1, uint32_t(kNoKey)}));
    // Played backwards, the hint lies past the tick: the scan from key 0 finds the interval.
    clips[5]->Apply(instance, 0.1f, 1.0f, true);
    EXPECT_EQ(*hintsOf(clips[5].get()), (std::vector<uint32_t>{0, uint32_t(kNoKey)}));
}

TEST(AnimationSampling, BlendSetPosesFromItsEntries) {
    // Bones X (entry 1) and Y (entry 2). Clip A drives X and Y, clip B drives X only.
    auto* x = new Bone("X", MatrixIdentity(), 1);
    x->AddChild(new Bone("Y", MatrixIdentity(), 2));
    auto model = std::make_unique<SampledPoseModel>(2, std::make_unique<Skeleton>(x));
    RenModelInstance instance;
    instance.SetModel(model.get());
    // Drawn in the renderer's latest frame: an undrawn instance plays one clip alone.
    instance.SetLastDrawnFrame(RenderManager::Instance().GetFrameNumber());
    Animation a, b, c;
    for (Animation* clip : {&a, &b, &c}) clip->SetKind(Animation::kSkeletal);
    SkeletalAnimation* clipA = a.CreateSkeletal(4800);
    for (const char* name : {"X", "Y"}) {
        auto* track = new AnimationTrack(name, Hash(name));
        track->AddPositionKey({4, 0, 0}, 0);
        clipA->AddTrack(track);
    }
    SkeletalAnimation* clipB = b.CreateSkeletal(4800);
    auto* onlyX = new AnimationTrack("X", Hash("X"));
    onlyX->AddPositionKey({0, 8, 0}, 0);
    clipB->AddTrack(onlyX);
    SkeletalAnimation* clipC = c.CreateSkeletal(4800);  // as many tracks as A
    for (const char* name : {"X", "Y"}) {
        auto* track = new AnimationTrack(name, Hash(name));
        track->AddPositionKey({0, 8, 0}, 0);
        clipC->AddTrack(track);
    }
    const struct {
        const char* what;
        Animation* second;
        Vec3 x, y;  // the positions the bones end at
    } cases[] = {
        // Unequal track counts: X's weight sum is 0.5, so each clip counts half; Y has only A's
        // 0.25, normalised to the whole.
        {"normalised over unequal track counts", &b, {2, 4, 0}, {4, 0, 0}},
        // Equal counts: the weights as given.
        {"weights as given over equal track counts", &c, {1, 2, 0}, {1, 2, 0}},
    };
    for (const auto& cs : cases) {
        AnimationBlendSet set;
        set.AddEntry(&a, 0.0f, 0.25f);
        set.AddEntry(cs.second, 0.0f, 0.25f);
        set.AddEntry(&c, 0.0f, 0.0f);  // weight 0: neither bound nor applied
        set.Animate(instance);
        EXPECT_NEAR(x->m_Transform.m[3][0], cs.x.x, kSampleEps) << cs.what;
        EXPECT_NEAR(x->m_Transform.m[3][1], cs.x.y, kSampleEps) << cs.what;
        const Bone& y = *x->GetFirstChild();
        EXPECT_NEAR(y.m_Transform.m[3][0], cs.y.x, kSampleEps) << cs.what;
        EXPECT_NEAR(y.m_Transform.m[3][1], cs.y.y, kSampleEps) << cs.what;
        EXPECT_EQ(set.GetRunCount(), 1u);
    }

    // One entry poses from that clip alone, whatever its weight.
    x->m_Transform = MatrixTranslation(9, 9, 9);
    AnimationBlendSet single;
    single.AddEntry(&b, 0.0f, 0.0f);
    instance.GetWorldMatrix() = MatrixTranslation(0, 0, 1);
    single.Animate(instance);
    ExpectMatrixNear(instance.GetMatrices()[1], MatrixTranslation(0, 8, 1), "single");

    // Normalising scales the weights to sum 1; weights summing to 0 are left.
    single.AddEntry(&a, 0.0f, 0.0f);
    single.Normalize();
    EXPECT_EQ(single.GetEntry(0).weight, 0.0f);
    single.GetEntry(0).weight = 3.0f;
    single.GetEntry(1).weight = 1.0f;
    single.Normalize();
    EXPECT_FLOAT_EQ(single.GetEntry(0).weight, 0.75f);
    single.ClearEntries();
    EXPECT_EQ(single.GetEntryCount(), 0u);
}
