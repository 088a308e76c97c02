// The skeletal animation records: keys, tracks, clips and skeletons written and read back equal,
// byte layouts checked against records built here, damaged records refused with nothing
// changed; bone search, pruning, binding; the registered clip's name hash and the registry.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/Hash.h"
#include "models/animation/Animation.h"
#include "models/animation/AnimationRegistry.h"
#include "models/animation/AnimationTrack.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "platform/math/Math.h"

namespace {

using Bytes = std::vector<uint8_t>;

void AddU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void AddF32(Bytes& out, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    AddU32(out, u);
}
void AddString(Bytes& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}
Bytes Written(Serializable& object) {
    FileWriter writer;
    EXPECT_TRUE(object.Write(writer));
    return writer.TakeBytes();
}

// A clip of two tracks: the first with keys of every kind, the second with none.
std::unique_ptr<SkeletalAnimation> MakeClip() {
    auto clip = std::make_unique<SkeletalAnimation>(9600);
    auto* arm = new AnimationTrack("Arm_Upper", Hash("Arm_Upper"));
    arm->AddScaleKey({1.0f, 2.0f, 3.0f}, 0);
    arm->AddScaleKey({1.5f, 1.0f, 1.0f}, 4800);
    arm->AddRotateKey({0.0f, 0.7071f, 0.0f, 0.7071f}, 0);
    arm->AddPositionKey({4.0f, -5.0f, 6.25f}, 160);
    arm->AddPositionKey({4.0f, -5.0f, 7.25f}, 9600);
    arm->AddPositionKey({0.0f, 0.0f, 0.0f}, 9600);
    clip->AddTrack(arm);
    clip->AddTrack(new AnimationTrack("Empty", Hash("Empty")));
    return clip;
}

void ExpectSameTracks(const SkeletalAnimation& a, const SkeletalAnimation& b) {
    ASSERT_EQ(a.GetTrackCount(), b.GetTrackCount());
    EXPECT_EQ(a.GetLengthTicks(), b.GetLengthTicks());
    for (uint32_t i = 0; i < a.GetTrackCount(); ++i) {
        const AnimationTrack& x = *a.GetTrack(i);
        const AnimationTrack& y = *b.GetTrack(i);
        EXPECT_EQ(x.GetName(), y.GetName());
        EXPECT_EQ(x.GetNameKey(), y.GetNameKey());
        EXPECT_EQ(x.GetScaleKeys(), y.GetScaleKeys());
        EXPECT_EQ(x.GetRotateKeys(), y.GetRotateKeys());
        EXPECT_EQ(x.GetPositionKeys(), y.GetPositionKeys());
    }
}

Matrix44 Moved(float x, float y, float z) { return MatrixTranslation(x, y, z); }

// Pelvis (entry 1) with Spine (entry 2, one child Head, entry 3) and Tail (entry 0, no children).
std::unique_ptr<Skeleton> MakeSkeleton() {
    auto* pelvis = new Bone("Pelvis", Moved(0, 1, 0), 1);
    auto* spine = new Bone("Spine", Moved(0, 0.5f, 0), 2);
    spine->AddChild(new Bone("Head", Moved(0, 0.25f, 0.1f), 3));
    pelvis->AddChild(spine);
    pelvis->AddChild(new Bone("Tail", Moved(0, 0, -0.5f), 0));
    return std::make_unique<Skeleton>(pelvis);
}

void AddBoneRecord(Bytes& out, const Matrix44& m, int32_t index, const std::string& name) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) AddF32(out, m.m[r][c]);
    AddU32(out, uint32_t(index));
    AddU32(out, 0);
    AddU32(out, Hash(name).GetValue());
    AddString(out, name);
}

}  // namespace

TEST(AnimationRecords, ClipWrittenAndReadBackHasEqualTracksAndKeys) {
    auto clip = MakeClip();
    const Bytes bytes = Written(*clip);
    FileReader reader = FileReader::FromBytes(bytes);
    SkeletalAnimation read;
    ASSERT_TRUE(read.Read(reader));
    EXPECT_TRUE(reader.AtEnd());
    ExpectSameTracks(*clip, read);
    EXPECT_FLOAT_EQ(read.GetLength(), 2.0f);
    // The name keys are the names' hashes, stored as they stand.
    EXPECT_EQ(read.GetTrack(0)->GetNameKey(), Hash("Arm_Upper"));
    EXPECT_EQ(Written(read), bytes);
}

TEST(AnimationRecords, TrackRecordLaysOutItsKeysInOrder) {
    AnimationTrack track("Jaw", Hash("Jaw"));
    track.AddScaleKey({1, 1, 2}, 10);
    track.AddRotateKey({0, 0, 1, 0}, 20);
    track.AddPositionKey({3, 4, 5}, 30);
    Bytes expected;
    AddU32(expected, 0);
    AddU32(expected, Hash("Jaw").GetValue());
    AddString(expected, "Jaw");
    AddU32(expected, 1);
    for (float f : {1.f, 1.f, 2.f}) AddF32(expected, f);
    AddU32(expected, 10);
    AddU32(expected, 1);
    for (float f : {0.f, 0.f, 1.f, 0.f}) AddF32(expected, f);
    AddU32(expected, 20);
    AddU32(expected, 1);
    for (float f : {3.f, 4.f, 5.f}) AddF32(expected, f);
    AddU32(expected, 30);
    EXPECT_EQ(Written(track), expected);

    // A clip with no tracks, and a track without keys: both read whole.
    SkeletalAnimation empty(480);
    FileReader reader = FileReader::FromBytes(Written(empty));
    SkeletalAnimation read;
    ASSERT_TRUE(read.Read(reader));
    EXPECT_EQ(read.GetLengthTicks(), 480u);
    EXPECT_EQ(read.GetTrackCount(), 0u);
}

TEST(AnimationRecords, DamagedClipRecordsAreRefusedAndChangeNothing) {
    const Bytes good = Written(*MakeClip());
    const size_t nameAt = 8 + 8;  // the clip's header, then the first track's reserved word and key
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    const size_t scaleCountAt = nameAt + std::string("Arm_Upper").size() + 1;
    Bytes unterminated;
    AddU32(unterminated, 100);
    AddU32(unterminated, 1);
    AddU32(unterminated, 0);
    AddU32(unterminated, 7);
    for (int i = 0; i < 30; ++i) unterminated.push_back('x');  // a name that never ends
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"track count beyond the data", with(4, {0xFF, 0xFF, 0xFF, 0x00})},
        {"scale key count beyond the data", with(scaleCountAt, {0x00, 0x00, 0x01, 0x00})},
        {"rotation key count one too many", with(scaleCountAt + 4 + 2 * 16, {0x02})},
        {"name without its end", unterminated},
        {"cut in the last track", Bytes(good.begin(), good.end() - 1)},
        {"cut before the track count", Bytes(good.begin(), good.begin() + 6)},
    };
    for (const auto& c : cases) {
        SkeletalAnimation target(77);
        target.AddTrack(new AnimationTrack("Kept", Hash("Kept")));
        FileReader reader = FileReader::FromBytes(c.bytes);
        EXPECT_FALSE(target.Read(reader)) << c.what;
        EXPECT_EQ(reader.Tell(), 0u) << c.what;
        EXPECT_EQ(target.GetLengthTicks(), 77u) << c.what;
        ASSERT_EQ(target.GetTrackCount(), 1u) << c.what;
        EXPECT_EQ(target.GetTrack(0)->GetName(), "Kept") << c.what;
    }
    // Every cut of a good record is refused.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        SkeletalAnimation target;
        FileReader reader = FileReader::FromBytes(Bytes(good.begin(), good.begin() + long(cut)));
        EXPECT_FALSE(target.Read(reader)) << cut;
    }
}

TEST(AnimationRecords, SkeletonRecordWritesLevelByLevelAndReadsBackEqual) {
    auto skeleton = MakeSkeleton();
    // The root record and its children block: count 2, Spine, Tail; then Spine's block (count 1,
    // Head, then Head's empty block) and Tail's empty block.
    Bytes expected;
    AddBoneRecord(expected, Moved(0, 1, 0), 1, "Pelvis");
    AddU32(expected, 2);
    AddBoneRecord(expected, Moved(0, 0.5f, 0), 2, "Spine");
    AddBoneRecord(expected, Moved(0, 0, -0.5f), 0, "Tail");
    AddU32(expected, 1);
    AddBoneRecord(expected, Moved(0, 0.25f, 0.1f), 3, "Head");
    AddU32(expected, 0);
    AddU32(expected, 0);
    const Bytes bytes = Written(*skeleton);
    EXPECT_EQ(bytes, expected);

    Skeleton read;
    FileReader reader = FileReader::FromBytes(bytes);
    ASSERT_TRUE(read.Read(reader));
    EXPECT_TRUE(reader.AtEnd());
    const std::vector<Bone*> a = skeleton->GetBones(), b = read.GetBones();
    ASSERT_EQ(a.size(), 4u);
    ASSERT_EQ(b.size(), 4u);
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->GetName(), b[i]->GetName());
        EXPECT_EQ(b[i]->GetNameKey(), Hash(b[i]->GetName()));
        EXPECT_EQ(a[i]->m_BoneIndex, b[i]->m_BoneIndex);
        EXPECT_EQ(std::memcmp(&a[i]->m_Transform, &b[i]->m_Transform, 64), 0);
        EXPECT_EQ(a[i]->GetChildCount(), b[i]->GetChildCount());
    }
    EXPECT_EQ(read.FindBone(Hash("Head"))->GetParent(), read.FindBoneByName("Spine"));
    EXPECT_EQ(Written(read), bytes);
}

TEST(AnimationRecords, DamagedSkeletonRecordsAreRefusedAndChangeNothing) {
    const Bytes good = Written(*MakeSkeleton());
    const size_t rootEnd = Bone::kMinRecordSize + std::string("Pelvis").size();
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    // A chain one deeper than the reader takes.
    Bytes deep;
    for (uint32_t i = 0; i <= Skeleton::kMaxDepth; ++i) {
        AddBoneRecord(deep, MatrixIdentity(), 1, "b");
        AddU32(deep, 1);
    }
    AddBoneRecord(deep, MatrixIdentity(), 1, "b");
    AddU32(deep, 0);
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"child count beyond the data", with(rootEnd, {0x00, 0x01, 0x00, 0x00})},
        {"child count one too many", with(rootEnd, {0x03})},
        {"cut before the last children block", Bytes(good.begin(), good.end() - 4)},
        {"name without its end", Bytes(good.begin(), good.begin() + 78)},
        {"deeper than the reader takes", deep},
    };
    for (const auto& c : cases) {
        Skeleton target(new Bone("Kept", MatrixIdentity(), 4));
        FileReader reader = FileReader::FromBytes(c.bytes);
        EXPECT_FALSE(target.Read(reader)) << c.what;
        EXPECT_EQ(reader.Tell(), 0u) << c.what;
        ASSERT_EQ(target.GetBones().size(), 1u) << c.what;
        EXPECT_EQ(target.GetRoot()->GetName(), "Kept") << c.what;
    }
    for (size_t cut = 0; cut < good.size(); ++cut) {
        Skeleton target;
        FileReader reader = FileReader::FromBytes(Bytes(good.begin(), good.begin() + long(cut)));
        EXPECT_FALSE(target.Read(reader)) << cut;
    }
}

TEST(AnimationRecords, BoneSearchIsPreOrderAndPruningDropsLeavesWithoutEntries) {
    // Root -> A (entry 0) -> A1 "Twin" (entry 0); Root -> B "Twin" (entry 2).
    auto* root = new Bone("Root", MatrixIdentity(), 0);
    auto* a = new Bone("A", MatrixIdentity(), 0);
    auto* twinBelowA = new Bone("Twin", MatrixIdentity(), 0);
    a->AddChild(twinBelowA);
    auto* b = new Bone("Twin", MatrixIdentity(), 2);
    root->AddChild(a);
    root->AddChild(b);
    Skeleton skeleton(root);
    // A's subtree comes before A's later sibling.
    EXPECT_EQ(skeleton.FindBone(Hash("Twin")), twinBelowA);
    EXPECT_EQ(skeleton.FindBoneByName("Twin"), twinBelowA);
    EXPECT_EQ(skeleton.FindBoneByName("twin"), nullptr);
    EXPECT_EQ(skeleton.FindBone(Hash("None")), nullptr);
    // A1 is a leaf without an entry; then A is one too. B stays; the root always stays.
    skeleton.Prune();
    const std::vector<Bone*> left = skeleton.GetBones();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[1], b);
    EXPECT_EQ(skeleton.FindBone(Hash("Twin")), b);

    Skeleton allZero(new Bone("R", MatrixIdentity(), 0));
    allZero.GetRoot()->AddChild(new Bone("C", MatrixIdentity(), 0));
    allZero.GetRoot()->GetFirstChild()->AddChild(new Bone("D", MatrixIdentity(), 0));
    allZero.Prune();
    EXPECT_EQ(allZero.GetBones().size(), 1u);

    // The default skeleton has one unnamed root: entry -1, identity, key 0.
    Skeleton plain;
    EXPECT_EQ(plain.GetRoot()->m_BoneIndex, -1);
    EXPECT_EQ(plain.GetRoot()->GetNameKey().GetValue(), 0u);
}

TEST(AnimationRecords, BindingIsWorkedOutOncePerSkeletonAndNeverTakesADeadOne) {
    auto clip = MakeClip();
    auto* head = new AnimationTrack("Head", Hash("Head"));
    clip->AddTrack(head);
    auto first = MakeSkeleton();
    clip->Bind(first.get());
    EXPECT_EQ(clip->GetBoundSkeleton(), first.get());
    EXPECT_EQ(head->GetBone(), first->FindBoneByName("Head"));
    EXPECT_EQ(clip->GetTrack(0)->GetBone(), nullptr);  // no such bone: bound to nothing

    auto second = MakeSkeleton();
    clip->Bind(second.get());
    EXPECT_EQ(head->GetBone(), second->FindBoneByName("Head"));
    clip->Bind(first.get());  // from the cache
    EXPECT_EQ(head->GetBone(), first->FindBoneByName("Head"));
    clip->Bind(nullptr);
    EXPECT_EQ(clip->GetBoundSkeleton(), nullptr);
    EXPECT_EQ(head->GetBone(), first->FindBoneByName("Head"));  // tracks keep their bones

    // A skeleton made where a dead one lived is bound afresh.
    clip->Bind(first.get());
    first.reset();
    auto third = std::make_unique<Skeleton>(new Bone("Head", MatrixIdentity(), 5));
    clip->Bind(third.get());
    EXPECT_EQ(head->GetBone(), third->GetRoot());

    // Timing: 9600 ticks are 2 s; played in 4 s the rate is 0.5; a duration of 0 changes nothing.
    EXPECT_FLOAT_EQ(clip->GetLength(), 2.0f);
    clip->SetDuration(4.0f);
    EXPECT_FLOAT_EQ(clip->GetRate(), 0.5f);
    clip->SetDuration(0.0f);
    EXPECT_FLOAT_EQ(clip->GetRate(), 0.5f);
    EXPECT_GT(clip->GetMemoryUsage(), sizeof(SkeletalAnimation) + 3 * sizeof(AnimationTrack));
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { AnimationRegistry::Destroy(); }
    void TearDown() override { AnimationRegistry::Destroy(); }
};

TEST_F(RegistryTest, NameHashIsItsOwnRule) {
    const struct {
        const char* name;
        uint32_t hash;
    } cases[] = {
        {"", 0u},
        {"AB", 1293u},  // (17 x 75) + 18
        {"0", 0u},
        {"\x80", uint32_t(-128 - 48)},  // signed bytes
        {"Walk", ((uint32_t('W' - 48) * 75 + ('a' - 48)) * 75 + ('l' - 48)) * 75 + ('k' - 48)},
    };
    for (const auto& c : cases) {
        Animation clip;
        clip.SetName(c.name);
        EXPECT_EQ(clip.GetNameHash(), c.hash) << c.name;
        EXPECT_EQ(Animation::NameHash(c.name), c.hash) << c.name;
    }
    EXPECT_NE(Animation::NameHash("AB"), Hash("AB").GetValue());
}

TEST_F(RegistryTest, IdsFollowRegistrationRemovalAndSort) {
    auto a = std::make_unique<Animation>(), b = std::make_unique<Animation>(), c = std::make_unique<Animation>();
    EXPECT_EQ(a->GetId(), 0);
    EXPECT_EQ(b->GetId(), 1);
    EXPECT_EQ(c->GetId(), 2);
    a->SetName("Run");
    b->SetName("Idle");
    c->SetName("Crouch");
    AnimationRegistry& registry = AnimationRegistry::Instance();
    b.reset();
    EXPECT_EQ(c->GetId(), 2);  // not renumbered
    EXPECT_EQ(registry.Get(1), c.get());
    auto d = std::make_unique<Animation>();
    d->SetName("Aim");
    EXPECT_EQ(d->GetId(), 2);
    EXPECT_EQ(registry.Get(2), d.get());
    EXPECT_EQ(registry.Get(-1), nullptr);
    EXPECT_EQ(registry.Get(3), nullptr);

    registry.Sort();
    std::vector<Animation*> order;
    for (int32_t i = 0; i < int32_t(registry.GetCount()); ++i) {
        EXPECT_EQ(registry.Get(i)->GetId(), i);
        order.push_back(registry.Get(i));
        if (i > 0) {
            EXPECT_LE(order[size_t(i) - 1]->GetNameHash(), order[size_t(i)]->GetNameHash());
        }
    }
    EXPECT_EQ(order.size(), 3u);
}

TEST_F(RegistryTest, EqualHashesSortByNameAsSignedBytes) {
    // Pairs of names with one hash, in their sorted order.
    const struct {
        std::string first, second;
    } cases[] = {
        {"AL", "B\x01"},                    // 17 x 75 + 28 = 18 x 75 - 47: 'A' before 'B'
        {"\x80", ".\x16"},                  // -176 both ways: a byte of 0x80 or above comes first
        {"0", "00"},                        // hash 0: a name before its own continuation
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Animation::NameHash(c.first), Animation::NameHash(c.second)) << c.first;
        AnimationRegistry::Destroy();
        Animation later, earlier;
        later.SetName(c.second);
        earlier.SetName(c.first);
        AnimationRegistry::Instance().Sort();
        EXPECT_EQ(AnimationRegistry::Instance().Get(0), &earlier) << c.first;
        EXPECT_EQ(earlier.GetId(), 0) << c.first;
        EXPECT_EQ(later.GetId(), 1) << c.first;
    }
    // Equal names stay as they are.
    AnimationRegistry::Destroy();
    Animation x, y;
    x.SetName("Walk");
    y.SetName("Walk");
    AnimationRegistry::Instance().Sort();
    EXPECT_EQ(AnimationRegistry::Instance().Get(0), &x);
}

TEST_F(RegistryTest, StoredFrameClipsRoundTripAndPickTheirFrames) {
    Animation clip;
    clip.SetMatrixCount(2);
    clip.SetFrameRate(10.0f);
    clip.SetLength(0.4f);
    for (int f = 0; f < 5; ++f) clip.AddFrame()[1].m[3][0] = float(f);
    EXPECT_EQ(clip.GetMemoryUsage(), 5u * 2u * 48u);
    const Bytes bytes = Written(clip);
    ASSERT_EQ(bytes.size(), 16u + 5u * 2u * 48u);
    Animation read;
    FileReader reader = FileReader::FromBytes(bytes);
    ASSERT_TRUE(read.Read(reader));
    EXPECT_EQ(read.GetFrameCount(), 5u);
    EXPECT_FLOAT_EQ(read.GetFrameDuration(), 0.1f);
    EXPECT_EQ(read.GetFrame(4)[1].m[3][0], 4.0f);
    // A time equal to the length takes the last frame; past length + 0.001 it wraps.
    EXPECT_EQ(read.GetNearestFrameIndex(0.4f), 4);
    EXPECT_EQ(read.GetNearestFrameIndex(0.25f), 3);  // 2.5 rounds away from zero
    EXPECT_EQ(read.GetFrameIndex(0.25f), 2);
    EXPECT_EQ(read.GetNearestFrameIndex(0.402f), 0);
    // Frames that do not fit the data are refused; the clip is kept.
    FileReader cut = FileReader::FromBytes(Bytes(bytes.begin(), bytes.end() - 1));
    EXPECT_FALSE(read.Read(cut));
    EXPECT_EQ(read.GetFrameCount(), 5u);

    // A skeletal clip writes its SkeletalAnimation's record; its memory is that clip's.
    Animation skeletal;
    skeletal.SetKind(Animation::kSkeletal);
    SkeletalAnimation* inner = skeletal.CreateSkeletal(4800);
    EXPECT_EQ(Written(skeletal), Written(*inner));
    EXPECT_EQ(skeletal.GetMemoryUsage(), inner->GetMemoryUsage());
    skeletal.SetKind(2);
    EXPECT_TRUE(Written(skeletal).empty());
}
