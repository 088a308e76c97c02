// Animation files read onto an imported model: the frame-name filter, the Animation and
// AnimationSet objects and their malformed forms, the end-key trim and the key reduction of each
// kind, the keyed extraction against a skeleton, the file read from disk by its path, and the
// animation lists cleared.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/Hash.h"
#include "models/XFileModel.h"
#include "models/animation/Animation.h"
#include "models/animation/AnimationRegistry.h"
#include "models/animation/AnimationTrack.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "models/import/XFileAnimation.h"
#include "platform/math/Math.h"
#include "tests/models/model_import_support.h"

namespace {

using modelimport::XFileAnimation;
using modeltest::Import;
using modeltest::ModelFixture;

// A body with a leg and an arm; no meshes are needed to carry animations.
const char* const kRigText = R"(xof 0303txt 0032
Frame Body {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  Frame Leg { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-1,0,1;; } }
  Frame Arm { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; } }
}
)";

// The file's own frames carry the suffix "_ext"; the leg moves along x over 480 ticks, the arm
// turns to the far hemisphere, a third animation names a frame the rig lacks.
std::string StrideText(const std::string& extra = "") {
    return R"(xof 0303txt 0032
Frame Body_ext { Frame Leg_ext { } Frame Arm_ext { } Frame Tail_ext { } } Frame Hip { }
AnimationSet Stride {
  Animation { { Leg_ext } AnimationKey { 2; 4; 0;3;0,0,0;;, 160;3;1,0,0;;, 320;3;2,0,0;;, 480;3;3,0,0;;; } }
  Animation { { Arm_ext } AnimationOptions { 1; 0; } AnimationKey { 0; 2; 0;4;1,0,0,0;;, 160;4;-1,0,0,0;;; } }
  Animation { { Tail_ext } AnimationKey { 2; 1; 0;3;5,5,5;;; } }
)" + extra + "}\n";
}

bool ReadAnimationText(XFileModel& model, const std::string& text, bool decompose = true) {
    return model.ReadAnimationData(reinterpret_cast<const uint8_t*>(text.data()), text.size(), decompose, "stride.x");
}

std::unique_ptr<Skeleton> RigSkeleton() {
    auto* body = new Bone("Body", MatrixIdentity(), 1);
    body->AddChild(new Bone("Leg", MatrixIdentity(), 2));
    body->AddChild(new Bone("Arm", MatrixIdentity(), 3));
    return std::make_unique<Skeleton>(body);
}

TEST(XFileAnimationNames, TheFilterCutsAtItsLastOccurrence) {
    XFileModel model("none.x", nullptr, 0);
    const struct {
        const char* filter;
        const char* name;
        const char* result;
    } cases[] = {
        {"_EXT", "Leg_ext", "Leg"},          // the filter is kept lower-cased
        {"_ext", "Leg_ext_ext", "Leg_ext"},  // the last occurrence
        {"_ext", "Leg", ""},                 // a name without it binds to nothing
        {"_ext", "Leg_EXT", ""},             // compared case-sensitively
        {"_ext", "", ""},
        {nullptr, "Leg_ext", "Leg_ext"},     // no filter
        {"", "Leg_ext", "Leg_ext"},
    };
    for (const auto& c : cases) {
        model.SetNameFilter(c.filter);
        std::string name = c.name;
        model.ApplyNameFilter(name);
        EXPECT_EQ(name, c.result) << (c.filter ? c.filter : "null") << " " << c.name;
    }
}

TEST_F(ModelFixture, AnimationFilesBindTheirFramesThroughTheFilter) {
    auto model = Import(kRigText);
    ASSERT_NE(model->GetRootFrame(), nullptr);
    model->SetNameFilter("_EXT");  // kept lower-cased
    // A name without the filter's text binds to nothing, not to the unnamed root frame.
    ASSERT_TRUE(ReadAnimationText(*model, StrideText("  Animation { { Hip } AnimationKey { 2; 1; 0;3;1,2,3;;; } }\n")))
        << model->GetError();
    const modelimport::XFileAnimationList* list = model->GetCurrentAnimations();
    ASSERT_NE(list, nullptr);
    // The tail binds no frame of the rig and is dropped; the newest record comes first.
    ASSERT_EQ(list->GetCount(), 2u);
    EXPECT_EQ(list->NewestFirst(0).m_Name, "Arm");
    EXPECT_EQ(list->NewestFirst(0).m_pFrame, model->GetRootFrame()->Find("Arm"));
    EXPECT_EQ(list->NewestFirst(1).m_NameHash, Hash("Leg"));
    EXPECT_EQ(list->NewestFirst(1).m_LastKeyTime, 480.0);
    // The file's w, x, y, z become x, y, z, w.
    EXPECT_EQ(list->NewestFirst(0).m_RotationKeys[0].value.w, 1.0f);
    // Ticks: the key before the last of lists longer than 2; length: the last key.
    EXPECT_EQ(model->GetAnimationTicks(), 320u);
    EXPECT_DOUBLE_EQ(model->GetAnimationLength(), 0.1);

    // A second file becomes the current list; both are kept until cleared.
    ASSERT_TRUE(ReadAnimationText(*model, StrideText()));
    EXPECT_EQ(model->GetAnimationSetCount(), 2u);
    model->ClearAnimations();
    EXPECT_EQ(model->GetAnimationSetCount(), 0u);
    EXPECT_EQ(model->GetCurrentAnimations(), nullptr);
    EXPECT_EQ(model->GetAnimationTicks(), 0u);
}

TEST_F(ModelFixture, MalformedAnimationsAreRefusedKeepingWhatBoundAFrame) {
    const struct {
        const char* what;
        std::string animation;
        bool decompose;
    } cases[] = {
        {"second frame reference", "Animation { { Leg_ext } { Arm_ext } }", true},
        {"unknown key type", "Animation { { Leg_ext } AnimationKey { 3; 1; 0;3;0,0,0;;; } }", true},
        {"second list of one kind",
         "Animation { { Leg_ext } AnimationKey { 1; 1; 0;3;1,1,1;;; } AnimationKey { 1; 1; 0;3;1,1,1;;; } }", true},
        {"matrix keys split into a record with keys",
         "Animation { { Leg_ext } AnimationKey { 2; 1; 0;3;0,0,0;;; } "
         "AnimationKey { 4; 1; 0;16;1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;; } }",
         true},
        {"values that do not match the key type", "Animation { { Leg_ext } AnimationKey { 2; 1; 0;2;0,0;;; } }", true},
        {"key count beyond the data", "Animation { { Leg_ext } AnimationKey { 2; 9; 0;3;0,0,0;;; } }", true},
    };
    for (const auto& c : cases) {
        auto model = Import(kRigText);
        model->SetNameFilter("_ext");
        const std::string text =
            "xof 0303txt 0032\nFrame Leg_ext { } Frame Arm_ext { }\n" + c.animation + "\n";
        EXPECT_FALSE(ReadAnimationText(*model, text, c.decompose)) << c.what;
        EXPECT_FALSE(model->GetError().empty()) << c.what;
        // The failed file adds no list.
        EXPECT_EQ(model->GetAnimationSetCount(), 0u) << c.what;
    }
    // Matrix keys kept whole without decomposition; with it, split into three lists.
    const std::string matrix = "xof 0303txt 0032\nFrame Leg_ext { }\nAnimation { { Leg_ext } "
                               "AnimationKey { 4; 1; 160;16;2,0,0,0,0,2,0,0,0,0,2,0,7,8,9,1;;; } }\n";
    for (const bool decompose : {false, true}) {
        auto model = Import(kRigText);
        model->SetNameFilter("_ext");
        ASSERT_TRUE(ReadAnimationText(*model, matrix, decompose)) << model->GetError();
        const XFileAnimation& record = model->GetCurrentAnimations()->NewestFirst(0);
        EXPECT_EQ(record.m_MatrixKeys.size(), decompose ? 0u : 1u);
        EXPECT_EQ(record.m_PositionKeys.size(), decompose ? 1u : 0u);
        if (decompose) {
            EXPECT_FLOAT_EQ(record.m_ScaleKeys[0].value.x, 2.0f);
            EXPECT_FLOAT_EQ(record.m_PositionKeys[0].value.z, 9.0f);
            EXPECT_EQ(record.m_RotationKeys[0].time, 160u);
        }
    }
    // A file that does not parse.
    auto model = Import(kRigText);
    EXPECT_FALSE(ReadAnimationText(*model, "xof 0303txt 0032\nAnimation { { Nowhere } }\n"));
    EXPECT_EQ(model->GetCurrentAnimations(), nullptr);
}

TEST(XFileAnimationKeys, EndKeysAreTrimmedByOneFrame) {
    const struct {
        std::vector<uint32_t> times, trimmed;
    } cases[] = {
        {{0, 160, 320}, {0, 161}},       // the last key lies one frame after: dropped
        {{0, 320}, {0, 161}},            // two keys: 159 earlier
        {{0, 100, 400}, {0, 100, 241}},  // more keys, not a frame apart: 159 earlier
        {{0, 100}, {0, 0}},              // never before the key in front
        {{0}, {0}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        XFileAnimation record;
        for (uint32_t t : c.times) record.m_PositionKeys.push_back({t, {}});
        record.TrimEndKeys();
        std::vector<uint32_t> got;
        for (const auto& key : record.m_PositionKeys) got.push_back(key.time);
        EXPECT_EQ(got, c.trimmed) << c.times.size();
    }
}

TEST(XFileAnimationKeys, ReductionKeepsOnlyTheKeysTheToleranceNeeds) {
    // Still at the origin: one key, then dropped as neutral.
    XFileAnimation still;
    for (uint32_t t : {0u, 160u, 320u}) still.m_PositionKeys.push_back({t, {0, 0, 0}});
    AnimationTrack a;
    still.ConvertPositionKeys(a, 0.01f);
    EXPECT_TRUE(a.GetPositionKeys().empty());

    // Moving linearly: the first and the last key.
    XFileAnimation line;
    for (uint32_t i = 0; i < 4; ++i) line.m_PositionKeys.push_back({160 * i, {float(i), 0, 0}});
    AnimationTrack b;
    line.ConvertPositionKeys(b, 0.01f);
    ASSERT_EQ(b.GetPositionKeys().size(), 2u);
    EXPECT_EQ(b.GetPositionKeys()[1].time, 480u);
    EXPECT_EQ(b.GetPositionKeys()[1].x, 3.0f);

    // A bend: the key at the corner stays.
    XFileAnimation bend;
    bend.m_PositionKeys = {{0, {0, 0, 0}}, {160, {1, 0, 0}}, {320, {1, 1, 0}}};
    AnimationTrack c;
    bend.ConvertPositionKeys(c, 0.01f);
    EXPECT_EQ(c.GetPositionKeys().size(), 3u);

    // The second rotation key is the first negated: the same turn, reduced to the first key,
    // stored as its conjugate.
    XFileAnimation turn;
    const Quat q = QuatRotationAxis({0, 1, 0}, 0.5f);
    turn.m_RotationKeys = {{0, q}, {160, Quat{-q.x, -q.y, -q.z, -q.w}}};
    AnimationTrack d;
    turn.ConvertRotationKeys(d, 1.0f);
    ASSERT_EQ(d.GetRotateKeys().size(), 1u);
    EXPECT_FLOAT_EQ(d.GetRotateKeys()[0].y, -q.y);
    EXPECT_FLOAT_EQ(d.GetRotateKeys()[0].w, q.w);

    // A mirror along y: a half turn about z and a mirror along x.
    XFileAnimation mirror;
    mirror.m_ScaleKeys = {{0, {1, -1, 1}}};
    mirror.m_RotationKeys = {{0, Quat{0, 0, 0, 1}}};
    AnimationTrack e;
    mirror.ConvertScaleKeys(e, 0.01f);
    ASSERT_EQ(e.GetScaleKeys().size(), 1u);
    EXPECT_EQ(e.GetScaleKeys()[0].x, -1.0f);
    EXPECT_EQ(e.GetScaleKeys()[0].y, 1.0f);
    const Quat& r = mirror.m_RotationKeys[0].value;
    EXPECT_EQ(r.x, 0.0f);
    EXPECT_EQ(r.y, 0.0f);
    EXPECT_EQ(r.z, 1.0f);
    EXPECT_EQ(r.w, 0.0f);
}

TEST_F(ModelFixture, KeyedExtractionMakesOneReducedTrackPerBone) {
    AnimationRegistry::Destroy();
    auto model = Import(kRigText);
    model->SetNameFilter("_ext");
    ASSERT_TRUE(ReadAnimationText(*model, StrideText()));
    auto skeleton = RigSkeleton();
    Animation clip;
    clip.SetKind(Animation::kSkeletal);
    model->ExtractAnimation(&clip, skeleton.get(), 0.01f, 1.0f, 0.01f);
    SkeletalAnimation* keyed = clip.GetSkeletal();
    ASSERT_NE(keyed, nullptr);
    EXPECT_EQ(keyed->GetLengthTicks(), 320u);
    EXPECT_FLOAT_EQ(clip.GetLength(), 320.0f / 4800.0f);
    EXPECT_FLOAT_EQ(keyed->GetRate(), 1.0f);
    ASSERT_EQ(keyed->GetTrackCount(), 2u);
    // Newest first: the arm, one rotation key; the leg, trimmed (0, 160, 321) and reduced.
    const AnimationTrack& arm = *keyed->GetTrack(0);
    EXPECT_EQ(arm.GetName(), "Arm");
    EXPECT_EQ(arm.GetNameKey(), Hash("Arm"));
    EXPECT_EQ(arm.GetRotateKeys().size(), 1u);
    const AnimationTrack& leg = *keyed->GetTrack(1);
    ASSERT_EQ(leg.GetPositionKeys().size(), 2u);
    EXPECT_EQ(leg.GetPositionKeys()[1].time, 321u);
    EXPECT_EQ(leg.GetBone(), skeleton->FindBoneByName("Leg"));
    EXPECT_EQ(keyed->GetBoundSkeleton(), skeleton.get());

    // A given length is kept and sets the playback rate.
    auto again = Import(kRigText);
    again->SetNameFilter("_ext");
    ASSERT_TRUE(ReadAnimationText(*again, StrideText()));
    Animation slow;
    slow.SetKind(Animation::kSkeletal);
    slow.SetLength(320.0f / 4800.0f * 2.0f);
    again->ExtractAnimation(&slow, skeleton.get(), 0.01f, 1.0f, 0.01f);
    ASSERT_NE(slow.GetSkeletal(), nullptr);
    EXPECT_FLOAT_EQ(slow.GetSkeletal()->GetRate(), 0.5f);
    // Without a record or a skeleton nothing is made.
    again->ExtractAnimation(nullptr, skeleton.get(), 0, 0, 0);
    again->ExtractAnimation(&slow, nullptr, 0, 0, 0);
    EXPECT_EQ(slow.GetSkeletal(), nullptr);
}

TEST_F(ModelFixture, AnimationFilesAreReadFromDiskByTheirPath) {
    const std::string folder = ::testing::TempDir();
    const std::string path = folder + "/Stride_Test.x";
    {
        std::ofstream out(path, std::ios::binary);
        out << StrideText();
    }
    auto model = Import(kRigText);
    model->SetNameFilter("_ext");
    // The path goes through the resolver: letter case of the last part does not matter.
    EXPECT_TRUE(model->ReadAnimationFile(folder + "/stride_test.X", true)) << model->GetError();
    EXPECT_EQ(model->GetCurrentAnimations()->GetCount(), 2u);
    // A missing file or a path too short to name one fails; the last list read stays current.
    EXPECT_FALSE(model->ReadAnimationFile(folder + "/missing.x", true));
    EXPECT_FALSE(model->ReadAnimationFile("x", true));
    ASSERT_NE(model->GetCurrentAnimations(), nullptr);
    EXPECT_EQ(model->GetCurrentAnimations()->GetCount(), 2u);
    std::remove(path.c_str());
}

}  // namespace
