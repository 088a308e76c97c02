// Posing frames from the keys of an animation file, the clip length rules, and the two clips made
// from a file: keyed (reduced tracks against a skeleton) and stored frames (the model's bone
// slots sampled at a frame rate, the file's time stretched over the clip's length).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "models/XFileModel.h"
#include "models/animation/Animation.h"
#include "models/animation/AnimationRegistry.h"
#include "models/animation/AnimationTrack.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "models/import/XFileAnimation.h"
#include "platform/math/Math.h"
#include "platform/xfile/XFile.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelInstance.h"
#include "tests/models/model_import_support.h"

namespace {

using modelimport::XFileAnimation;
using modeltest::Import;
using modeltest::ModelFixture;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

void ExpectMatrixNear(const Matrix44& got, const Matrix44& want, const std::string& what) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], 1e-5f) << what << " [" << r << "][" << c << "]";
}

// ------------------------------------------------------------ posing from keys

TEST(XFileAnimationPose, KeysPoseTheFrameAtATime) {
    const Quat quarter = QuatRotationAxis({0, 0, 1}, 1.5707964f);  // as stored: x, y, z, w
    const Matrix44 bind = MatrixTranslation(4, 5, 6);
    const struct Case {
        const char* what;
        std::vector<modelimport::XFileVectorKey> scale, position;
        std::vector<modelimport::XFileRotationKey> rotation;
        double ticks;
        Matrix44 want;
    } cases[] = {
        {"position keys alone: the translation, nothing else", {}, {{0, {0, 0, 0}}, {160, {2, 0, 0}}}, {}, 80,
         MatrixTranslation(1, 0, 0)},
        {"a tick on a key gives that key", {}, {{0, {0, 0, 0}}, {160, {2, 0, 0}}, {320, {2, 4, 0}}}, {}, 160,
         MatrixTranslation(2, 0, 0)},
        {"past the last key: the first key", {}, {{100, {1, 0, 0}}, {160, {3, 0, 0}}}, {}, 400,
         MatrixTranslation(1, 0, 0)},
        {"before the first key: the first key", {}, {{100, {1, 0, 0}}, {160, {3, 0, 0}}}, {}, 20,
         MatrixTranslation(1, 0, 0)},
        {"past the last scale key: the first", {{0, {2, 2, 2}}, {160, {4, 4, 4}}}, {}, {}, 161,
         MatrixMultiply(MatrixScaling(2, 2, 2), bind)},
        {"scale halfway, the bind translation kept", {{0, {2, 2, 2}}, {160, {4, 4, 4}}}, {}, {}, 80,
         MatrixMultiply(MatrixScaling(3, 3, 3), bind)},
        // The file's rotations turn the other way round: the pose is the conjugate's.
        {"a rotation key turns by its conjugate", {}, {}, {{0, quarter}}, 50,
         MatrixMultiply(MatrixRotationZ(-1.5707964f), bind)},
        {"scale, then rotation, then position", {{0, {2, 1, 1}}}, {{0, {0, 0, 3}}}, {{0, quarter}}, 0,
         MatrixMultiply(MatrixMultiply(MatrixScaling(2, 1, 1), MatrixRotationZ(-1.5707964f)), MatrixTranslation(0, 0, 3))},
        {"an undefined time is taken as 0", {}, {{0, {1, 0, 0}}, {160, {3, 0, 0}}}, {}, double(kNaN),
         MatrixTranslation(1, 0, 0)},
        {"a time past the tick range saturates (past the last key)", {}, {{0, {1, 0, 0}}, {160, {3, 0, 0}}}, {}, 1e12,
         MatrixTranslation(1, 0, 0)},
    };
    for (const Case& c : cases) {
        XFileAnimation record;
        record.m_ScaleKeys = c.scale;
        record.m_PositionKeys = c.position;
        record.m_RotationKeys = c.rotation;
        Matrix44 out;
        ASSERT_TRUE(record.Sample(c.ticks, bind, out)) << c.what;
        ExpectMatrixNear(out, c.want, c.what);
    }
    // Without keys there is no pose: the frame keeps its transform.
    XFileAnimation empty;
    Matrix44 untouched = MatrixScaling(7, 7, 7);
    EXPECT_FALSE(empty.Sample(10, bind, untouched));
    EXPECT_EQ(untouched.m[0][0], 7.0f);
}

TEST(XFileAnimationPose, MatrixKeysBlendWithinTheLoop) {
    auto keysOver = [](std::vector<uint32_t> times) {
        XFileAnimation record;
        float x = 0;
        for (uint32_t t : times) record.m_MatrixKeys.push_back({t, MatrixTranslation(x++, 0, 0)});
        record.m_LastKeyTime = times.back();
        record.m_KeysPerTick = record.m_LastKeyTime > 0 ? times.size() / record.m_LastKeyTime : 0;
        return record;
    };
    const struct Case {
        const char* what;
        std::vector<uint32_t> times;
        double keysPerTick;  // < 0: the record's own
        double ticks;
        float x;
    } cases[] = {
        {"halfway", {0, 160, 320}, -1, 80, 0.5f},
        {"on a key", {0, 160, 320}, -1, 160, 1.0f},
        {"the last key time wraps to 0", {0, 160, 320}, -1, 320, 0.0f},
        {"wrapped into the second loop", {0, 160, 320}, -1, 560, 1.5f},
        // The hint is the list read last's: far too large for this list, it still finds the pair.
        {"a hint past the list", {0, 160, 320}, 1000.0, 240, 1.5f},
        {"a hint before the pair", {0, 160, 320}, 0.0001, 240, 1.5f},
        {"before the first key: the first key", {100, 200, 300}, -1, 50, 0.0f},
        {"all keys at 0: no loop, the last pose held", {0, 0}, -1, 500, 1.0f},
    };
    for (const Case& c : cases) {
        XFileAnimation record = keysOver(c.times);
        if (c.keysPerTick >= 0) record.m_KeysPerTick = c.keysPerTick;
        Matrix44 out;
        ASSERT_TRUE(record.Sample(c.ticks, MatrixIdentity(), out)) << c.what;
        EXPECT_NEAR(out.m[3][0], c.x, 1e-5f) << c.what;
        EXPECT_FLOAT_EQ(out.m[0][0], 1.0f) << c.what;
    }
}

// ------------------------------------------------------------ ticks and length

TEST(XFileAnimationTiming, TicksComeFromTheKeyBeforeTheLastOfLongLists) {
    const struct Case {
        const char* what;
        std::vector<std::vector<uint32_t>> positionLists;  // one record per list
        std::vector<uint32_t> matrixTimes;                  // of the first record
        uint32_t ticks;
        double endTicks;
    } cases[] = {
        {"three keys", {{0, 1600, 1760}}, {}, 1600, 1760},
        {"two keys count for the length only", {{0, 1600}}, {}, 0, 1600},
        {"the largest over the records", {{0, 320, 480}, {0, 900, 960, 1200}}, {}, 960, 1200},
        {"a record's matrix keys alone give its length", {{0, 5000}}, {0, 100, 200}, 100, 200},
        {"no keys", {{}}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        modelimport::XFileAnimationList list;
        for (size_t i = 0; i < c.positionLists.size(); ++i) {
            auto record = std::make_unique<XFileAnimation>();
            for (uint32_t t : c.positionLists[i]) record->m_PositionKeys.push_back({t, {}});
            if (i == 0)
                for (uint32_t t : c.matrixTimes) record->m_MatrixKeys.push_back({t, MatrixIdentity()});
            list.Push(std::move(record));
        }
        EXPECT_EQ(modelimport::GetAnimationTicks(list), c.ticks) << c.what;
        EXPECT_EQ(modelimport::GetAnimationEndTicks(list), c.endTicks) << c.what;
    }
}

// ------------------------------------------------------------ clips from a file

// Two frames with a triangle each: the base, and a post one unit up on it. No skin, so each
// frame is a bone slot of its own.
const char* const kPostText = R"(xof 0303txt 0032
Frame Base {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  Mesh BaseMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
  Frame Post {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1;; }
    Mesh PostMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; }
  }
}
)";

// Frames only: no meshes, so no bone slots.
const char* const kBareText = R"(xof 0303txt 0032
Frame Base { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
  Frame Post { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1;; } } }
)";

// The base slides one unit along x over one second (4800 ticks) and holds there for one more
// frame (160 ticks): a file of 1 + 1/30 s whose loop closes on its first pose.
std::string SlideText(const std::string& extraKeys = "") {
    return "xof 0303txt 0032\nFrame Base { Frame Post { } }\n"
           "Animation { { Base } AnimationKey { 2; 3; 0;3;0,0,0;;, 4800;3;1,0,0;;, 4960;3;1,0,0;;; } }\n" +
           extraKeys;
}

bool ReadText(XFileModel& model, const std::string& text, bool decompose) {
    return model.ReadAnimationData(reinterpret_cast<const uint8_t*>(text.data()), text.size(), decompose, "slide.x");
}

// The stored-frame clip of the slide on the model, at the rate and with the length given.
struct Sampled {
    bool ok = false;
    std::string error;
    std::unique_ptr<Animation> clip;
};
Sampled SampleSlide(const std::string& model, float rate, float length, const std::string& file = SlideText()) {
    Sampled out;
    auto import = Import(model);
    EXPECT_TRUE(ReadText(*import, file, false)) << import->GetError();
    out.clip = std::make_unique<Animation>();
    out.clip->SetKind(Animation::kStoredFrames);
    out.clip->SetFrameRate(rate);
    out.clip->SetLength(length);
    out.ok = import->ExtractAnimation(out.clip.get(), nullptr, 0, 0, 0);
    out.error = import->GetError();
    EXPECT_EQ(import->GetTicksPerSecond(), 4800.0);
    return out;
}

float SlotX(const Animation& clip, uint32_t frame, uint32_t slot) { return clip.GetFrame(frame)[slot].m[3][0]; }

TEST_F(ModelFixture, StoredFramesSampleTheSlotsOverTheClipsLength) {
    AnimationRegistry::Destroy();
    const struct Case {
        const char* what;
        float length;       // given; 0 takes the file's
        float finalLength;  // whole frames
        uint32_t frames;
        float speed;  // file seconds per clip second
    } cases[] = {
        {"the file's length less its closing frame", 0.0f, 1.0f, 32, 1.0f},
        {"0.99 s is snapped to 30 frames", 0.99f, 1.0f, 32, 1.0f},
        {"within a hundredth of a frame: not snapped", 1.0003f, 1.0f, 32, 1.0f / 1.0003f},
        {"half the length plays twice as fast", 0.5f, 0.5f, 17, 2.0f},
        {"twice the length plays half as fast", 2.0f, 2.0f, 62, 0.5f},
    };
    for (const Case& c : cases) {
        Sampled s = SampleSlide(kPostText, 30.0f, c.length);
        ASSERT_TRUE(s.ok) << c.what << ": " << s.error;
        const Animation& clip = *s.clip;
        EXPECT_FLOAT_EQ(clip.GetLength(), c.finalLength) << c.what;
        EXPECT_FLOAT_EQ(clip.GetFrameRate(), 30.0f) << c.what;
        EXPECT_FLOAT_EQ(clip.GetFrameDuration(), 1.0f / 30.0f) << c.what;
        ASSERT_EQ(clip.GetFrameCount(), c.frames) << c.what;
        ASSERT_EQ(clip.GetMatrixCount(), 2u) << c.what;
        // Frames every 1/30 s of the clip; the base's slot moves, the post's rides on it.
        for (uint32_t i : {0u, 1u, 7u, c.frames - 3}) {
            const float x = std::min(1.0f, float(i) / 30.0f * c.speed);
            EXPECT_NEAR(SlotX(clip, i, 0), x, 1e-4f) << c.what << " frame " << i;
            EXPECT_NEAR(SlotX(clip, i, 1), x, 1e-4f) << c.what << " frame " << i;
            EXPECT_NEAR(clip.GetFrame(i)[1].m[3][1], 1.0f, 1e-5f) << c.what << " frame " << i;
        }
        // The frame before the last is the end of the clip: the file's last pose.
        EXPECT_NEAR(SlotX(clip, c.frames - 2, 0), 1.0f, 1e-4f) << c.what;
    }
}

TEST_F(ModelFixture, StoredFramesOfAModelWithoutSlotsHoldNoMatrices) {
    AnimationRegistry::Destroy();
    Sampled s = SampleSlide(kBareText, 30.0f, 0.0f);
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_EQ(s.clip->GetMatrixCount(), 0u);
    ASSERT_EQ(s.clip->GetFrameCount(), 32u);
    EXPECT_TRUE(s.clip->GetFrame(0).empty());
    EXPECT_FLOAT_EQ(s.clip->GetLength(), 1.0f);
}

TEST_F(ModelFixture, StoredFramesWithNothingToStretchAreOneFrameOfLengthZero) {
    AnimationRegistry::Destroy();
    const struct Case {
        const char* what;
        float length;
        std::string file;
    } cases[] = {
        {"a file one frame long", 0.0f,
         "xof 0303txt 0032\nFrame Base { }\nAnimation { { Base } AnimationKey { 2; 2; 0;3;3,0,0;;, 160;3;5,0,0;;; } }\n"},
        {"a file without animations", 0.0f, "xof 0303txt 0032\n"},
        {"a file without animations, a length given", 1.0f, "xof 0303txt 0032\n"},
        {"a negative length", -1.0f, SlideText()},
        {"a length snapped to no frames", 0.01f, SlideText()},
    };
    for (const Case& c : cases) {
        Sampled s = SampleSlide(kPostText, 30.0f, c.length, c.file);
        ASSERT_TRUE(s.ok) << c.what << ": " << s.error;
        ASSERT_EQ(s.clip->GetFrameCount(), 1u) << c.what;
        EXPECT_EQ(s.clip->GetLength(), 0.0f) << c.what;
        EXPECT_EQ(s.clip->GetMatrixCount(), 2u) << c.what;
    }
    // The one frame is the pose at 0.
    Sampled first = SampleSlide(kPostText, 30.0f, 0.0f, cases[0].file);
    EXPECT_NEAR(SlotX(*first.clip, 0, 0), 3.0f, 1e-5f);
}

TEST_F(ModelFixture, StoredFramesRefuseRatesAndCountsTheyCannotHold) {
    AnimationRegistry::Destroy();
    const struct Case {
        const char* what;
        float rate;
        float length;
        bool ok;
        uint32_t frames;
    } cases[] = {
        {"no rate", 0.0f, 0.0f, false, 0},
        {"a negative rate", -30.0f, 0.0f, false, 0},
        {"an undefined rate", kNaN, 0.0f, false, 0},
        {"an endless rate", kInf, 0.0f, false, 0},
        {"one frame past the most", 99999.0f, 0.0f, false, 0},
        {"a length past the most", 30.0f, 1e7f, false, 0},
        {"the most frames", 99998.0f, 0.0f, true, 100000},
    };
    for (const Case& c : cases) {
        // Without slots, so that the largest clip stays small.
        Sampled s = SampleSlide(kBareText, c.rate, c.length);
        EXPECT_EQ(s.ok, c.ok) << c.what;
        EXPECT_EQ(s.clip->GetFrameCount(), c.frames) << c.what;
        if (!c.ok) {
            EXPECT_FALSE(s.error.empty()) << c.what;
        }
    }
}

// An arm of two bones skinned to one mesh: the bone slots are the skin's bones.
const char* const kSkinnedArm = R"(xof 0303txt 0032
Frame Arm_Root {
  Frame Arm_Upper {
    FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
    Frame Arm_Lower { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,1,0,1;; } }
    Mesh ArmMesh {
      4; 0;0;0;, 1;0;0;, 0;1;0;, 0;2;0;;
      2; 3;0,1,2;, 3;1,3,2;;
      XSkinMeshHeader { 1; 1; 2; }
      SkinWeights { "Arm_Upper"; 3; 0,1,2; 1,1,1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }
      SkinWeights { "Arm_Lower"; 1; 3; 1; 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,-1,0,1;; }
    }
  }
}
)";

TEST_F(ModelFixture, StoredFramesOfASkinAreItsBonesMovedFromTheirBindPose) {
    AnimationRegistry::Destroy();
    // The forearm turns a quarter about z by the end; the file's rotations are w, x, y, z and
    // turn the other way round.
    const std::string bend =
        "xof 0303txt 0032\nFrame Arm_Root { Frame Arm_Upper { Frame Arm_Lower { } } }\n"
        "Animation { { Arm_Lower } AnimationKey { 0; 3; 0;4;1,0,0,0;;, 4800;4;0.707107,0,0,-0.707107;;, "
        "4960;4;0.707107,0,0,-0.707107;;; } }\n";
    Sampled s = SampleSlide(kSkinnedArm, 30.0f, 0.0f, bend);
    ASSERT_TRUE(s.ok) << s.error;
    ASSERT_EQ(s.clip->GetMatrixCount(), 2u);
    ASSERT_EQ(s.clip->GetFrameCount(), 32u);
    // At the bind pose every bone is where its offset undoes it.
    for (uint32_t slot = 0; slot < 2; ++slot)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(s.clip->GetFrame(0)[slot].m[r][c], r == c ? 1.0f : 0.0f, 1e-5f) << slot << r << c;
    // At the end the forearm has turned about its joint (0, 1, 0): (0, 2, 0) goes to (-1, 1, 0).
    const Matrix43& lower = s.clip->GetFrame(30)[1];
    const Vec3 tip{0, 2, 0};
    const Vec3 moved{tip.x * lower.m[0][0] + tip.y * lower.m[1][0] + tip.z * lower.m[2][0] + lower.m[3][0],
                     tip.x * lower.m[0][1] + tip.y * lower.m[1][1] + tip.z * lower.m[2][1] + lower.m[3][1],
                     tip.x * lower.m[0][2] + tip.y * lower.m[1][2] + tip.z * lower.m[2][2] + lower.m[3][2]};
    EXPECT_NEAR(moved.x, -1.0f, 1e-4f);
    EXPECT_NEAR(moved.y, 1.0f, 1e-4f);
    EXPECT_NEAR(moved.z, 0.0f, 1e-4f);
    // The upper arm did not move.
    EXPECT_NEAR(s.clip->GetFrame(30)[0].m[3][0], 0.0f, 1e-5f);
}

// ------------------------------------------------------------ keyed clips

TEST_F(ModelFixture, KeyedClipsTakeTheirLengthFromTheTicksAndSkipFramesWithoutBones) {
    AnimationRegistry::Destroy();
    auto model = Import(kBareText);
    // The post's keys reach 1600 before their last; the base has a frame but no bone.
    const std::string file =
        "xof 0303txt 0032\nFrame Base { Frame Post { } }\n"
        "Animation { { Post } AnimationKey { 2; 3; 0;3;0,0,0;;, 1600;3;0,1,0;;, 1760;3;0,1,0;;; } }\n"
        "Animation { { Base } AnimationKey { 2; 2; 0;3;0,0,0;;, 160;3;9,0,0;;; } }\n";
    ASSERT_TRUE(ReadText(*model, file, true)) << model->GetError();
    EXPECT_EQ(model->GetAnimationTicks(), 1600u);
    Skeleton skeleton(new Bone("Post", MatrixIdentity(), 1));
    Animation clip;
    clip.SetKind(Animation::kSkeletal);
    ASSERT_TRUE(model->ExtractAnimation(&clip, &skeleton, 0.01f, 0.1f, 0.001f));
    ASSERT_NE(clip.GetSkeletal(), nullptr);
    EXPECT_FLOAT_EQ(clip.GetLength(), 1.0f / 3.0f);
    EXPECT_EQ(clip.GetSkeletal()->GetLengthTicks(), 1600u);
    ASSERT_EQ(clip.GetSkeletal()->GetTrackCount(), 1u);
    EXPECT_EQ(clip.GetSkeletal()->GetTrack(0)->GetName(), "Post");
    EXPECT_EQ(clip.GetFrameCount(), 0u);

    // Keyed without a skeleton, or a kind of neither form: nothing made, and said so.
    for (int32_t kind : {int32_t(Animation::kSkeletal), 7}) {
        Animation other;
        other.SetKind(kind);
        EXPECT_FALSE(model->ExtractAnimation(&other, kind == 7 ? &skeleton : nullptr, 0, 0, 0)) << kind;
        EXPECT_EQ(other.GetSkeletal(), nullptr) << kind;
        EXPECT_FALSE(model->GetError().empty()) << kind;
    }
}

// ------------------------------------------------------------ structure errors

TEST_F(ModelFixture, AMalformedAnimationKeepsTheRecordThatBoundAFrame) {
    auto model = Import(kBareText);
    const modelimport::XFileFrameBinder binder = [&](std::string& name) { return model->GetRootFrame()->Find(name); };
    const struct Case {
        const char* what;
        const char* animation;
        size_t kept;  // records on the list after the failure
        size_t positionKeys;
    } cases[] = {
        {"a second list after the frame", "{ Base } AnimationKey { 2; 1; 0;3;1,0,0;;; } AnimationKey { 2; 1; 0;3;1,0,0;;; }", 1, 1},
        {"a key type of 3", "{ Base } AnimationKey { 3; 1; 0;3;1,0,0;;; }", 1, 0},
        {"a second frame", "{ Base } { Post }", 1, 0},
        {"a frame the model lacks, then a failure", "{ Nowhere } AnimationKey { 3; 0; }", 0, 0},
        {"a failure before the frame", "AnimationKey { 3; 0; } { Base }", 0, 0},
    };
    for (const Case& c : cases) {
        const std::string text = "xof 0303txt 0032\nFrame Base { Frame Post { } } Frame Nowhere { }\nAnimation { " +
                                 std::string(c.animation) + " }\n";
        xfile::Document document;
        ASSERT_TRUE(document.Parse(reinterpret_cast<const uint8_t*>(text.data()), text.size())) << c.what;
        const xfile::DataObject* animation = document.GetTopLevel().back();
        modelimport::XFileAnimationList list;
        std::string error;
        EXPECT_FALSE(modelimport::ReadAnimation(*animation, true, binder, list, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        ASSERT_EQ(list.GetCount(), c.kept) << c.what;
        if (c.kept) {
            EXPECT_EQ(list.NewestFirst(0).m_pFrame, model->GetRootFrame()->Find("Base")) << c.what;
            EXPECT_EQ(list.NewestFirst(0).m_PositionKeys.size(), c.positionKeys) << c.what;
        }
    }
}

// ------------------------------------------------------------ the sample arm's clip

// The bending clip of the sample installation, read from disk onto the sample arm as its clip
// resource reads it, drives both bones that carry the skin: the forearm folds, the upper arm
// leans, each moving its own part of the mesh.
TEST_F(ModelFixture, TheSampleArmsBendingClipMovesBothPartsOfTheArm) {
    AnimationRegistry::Destroy();
    const std::string folder = std::string(ENGINE_SOURCE_DIR) + "/data/ArtAssets/Globals/Models/";
    std::ifstream in(folder + "HingeArm.x", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto built = Import(text, "ArtAssets\\Globals\\Models\\HingeArm.x");
    std::unique_ptr<RenModel> model(built->BuildRenModel(true, nullptr, false));
    auto* skeleton = dynamic_cast<Skeleton*>(model->GetSkeleton());
    ASSERT_NE(skeleton, nullptr);
    auto source = Import(text, "ArtAssets\\Globals\\Models\\HingeArm.x");
    ASSERT_TRUE(source->ReadAnimationFile(folder + "HingeArm_Bend.x", true)) << source->GetError();
    Animation clip;
    clip.SetKind(Animation::kSkeletal);
    clip.SetLength(2.0f);  // as the level's clip resource says
    ASSERT_TRUE(source->ExtractAnimation(&clip, skeleton, 0.01f, 0.1f, 0.001f));
    ASSERT_NE(clip.GetSkeletal(), nullptr);
    ASSERT_EQ(clip.GetSkeletal()->GetTrackCount(), 2u);
    for (uint32_t t = 0; t < 2; ++t) EXPECT_NE(clip.GetSkeletal()->GetTrack(t)->GetBone(), nullptr) << t;

    // The arm's top (0, 2, 0) rides the forearm's slot, its elbow (0, 1, 0) the upper arm's.
    RenModelInstance instance;
    instance.SetModel(model.get());
    auto placed = [&](float seconds, uint32_t slot, const Vec3& point) {
        clip.GetSkeletal()->ApplySingle(&instance, seconds);
        return Vec3TransformCoord(point, instance.GetMatrices()[slot]);
    };
    const Vec3 top{0, 2, 0}, elbow{0, 1, 0};
    const Vec3 restTop = placed(0.0f, 2, top), restElbow = placed(0.0f, 1, elbow);
    EXPECT_NEAR(restTop.y, 2.0f, 1e-3f);
    EXPECT_NEAR(restElbow.x, 0.0f, 1e-3f);
    // Half way the forearm has folded nearly a quarter turn, the upper arm leaning back a
    // little: the top swings out by most of a unit, the elbow by a tenth, the arm keeping its
    // lengths.
    const Vec3 bentTop = placed(1.0f, 2, top), bentElbow = placed(1.0f, 1, elbow);
    EXPECT_GT(Vec3Length(bentTop - restTop), 0.8f);
    EXPECT_LT(bentTop.y, 1.5f);
    EXPECT_GT(Vec3Length(bentElbow - restElbow), 0.1f);
    EXPECT_NEAR(Vec3Length(bentElbow), 1.0f, 1e-3f);
    EXPECT_NEAR(Vec3Length(bentTop - bentElbow), 1.0f, 1e-3f);
}

// ------------------------------------------------------------ mirrored scale keys

TEST(XFileAnimationKeys, MirrorsBecomeHalfTurnsOnlyWhereARotationKeyIsThere) {
    const struct Case {
        const char* what;
        std::vector<Vec3> scales;
        std::vector<Quat> rotations;
        std::vector<Vec3> scalesAfter;
        std::vector<Quat> rotationsAfter;
    } cases[] = {
        {"a mirror along y: a half turn about z", {{1, -1, 1}}, {{0, 0, 0, 1}}, {{-1, 1, 1}}, {{0, 0, 1, 0}}},
        {"a mirror along z: a half turn about y", {{2, 1, -1}}, {{0, 0, 0, 1}}, {{-2, 1, 1}}, {{0, 1, 0, 0}}},
        {"a mirror along x stays", {{-1, -1, 1}}, {{0, 0, 0, 1}}, {{-1, -1, 1}}, {{0, 0, 0, 1}}},
        {"a key without a rotation key of its index stays", {{1, 1, 1}, {1, -1, 1}}, {{0, 0, 0, 1}},
         {{1, 1, 1}, {1, -1, 1}}, {{0, 0, 0, 1}}},
        {"no rotation keys at all", {{1, -1, 1}}, {}, {{1, -1, 1}}, {}},
    };
    for (const Case& c : cases) {
        XFileAnimation record;
        for (size_t i = 0; i < c.scales.size(); ++i) record.m_ScaleKeys.push_back({uint32_t(160 * i), c.scales[i]});
        for (size_t i = 0; i < c.rotations.size(); ++i)
            record.m_RotationKeys.push_back({uint32_t(160 * i), c.rotations[i]});
        AnimationTrack track;
        record.ConvertScaleKeys(track, 0.01f);
        ASSERT_EQ(record.m_ScaleKeys.size(), c.scalesAfter.size()) << c.what;
        for (size_t i = 0; i < c.scalesAfter.size(); ++i) {
            EXPECT_EQ(record.m_ScaleKeys[i].value.x, c.scalesAfter[i].x) << c.what << " " << i;
            EXPECT_EQ(record.m_ScaleKeys[i].value.y, c.scalesAfter[i].y) << c.what << " " << i;
            EXPECT_EQ(record.m_ScaleKeys[i].value.z, c.scalesAfter[i].z) << c.what << " " << i;
        }
        for (size_t i = 0; i < c.rotationsAfter.size(); ++i) {
            const Quat& q = record.m_RotationKeys[i].value;
            const Quat& want = c.rotationsAfter[i];
            EXPECT_TRUE(q.x == want.x && q.y == want.y && q.z == want.z && q.w == want.w) << c.what << " " << i;
        }
    }
}

}  // namespace
