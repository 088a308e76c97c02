// The bone tree beyond its records: skeletons built from frame hierarchies, trees far wider or
// deeper than the stack would take by recursion, the record of childless children and its
// reserved words, and bindings that a skeleton's death takes away from every animation.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/Hash.h"
#include "models/animation/AnimationTrack.h"
#include "models/animation/SkeletalAnimation.h"
#include "models/animation/Skeleton.h"
#include "platform/math/Math.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes WrittenBones(Serializable& object) {
    FileWriter writer;
    EXPECT_TRUE(object.Write(writer));
    return writer.TakeBytes();
}

// A frame of an imported hierarchy, as the skeleton builder reads it.
struct Frame {
    std::string m_Name;
    Matrix44 m_Transform;
    uint32_t m_BoneIndex = 0;
    Frame* m_pFirstChild = nullptr;
    Frame* m_pSibling = nullptr;
};

// Frames owned in one place, linked by hand.
struct Frames {
    std::vector<std::unique_ptr<Frame>> all;
    Frame* Make(const std::string& name, uint32_t index = 0) {
        all.push_back(std::make_unique<Frame>());
        all.back()->m_Name = name;
        all.back()->m_Transform = MatrixTranslation(float(all.size()), 0, 0);
        all.back()->m_BoneIndex = index;
        return all.back().get();
    }
    static void Add(Frame* parent, Frame* child) {
        Frame** link = &parent->m_pFirstChild;
        while (*link) link = &(*link)->m_pSibling;
        *link = child;
    }
    // A chain of `levels` frames under `top`, the last with a matrix entry.
    Frame* Chain(Frame* top, uint32_t levels) {
        Frame* parent = top;
        for (uint32_t i = 0; i < levels; ++i) {
            Frame* next = Make("L" + std::to_string(i), i + 1 == levels ? 1 : 0);
            Add(parent, next);
            parent = next;
        }
        return parent;
    }
};

std::vector<std::string> NamesOf(const Skeleton& skeleton) {
    std::vector<std::string> out;
    for (const Bone* bone : skeleton.GetBones()) out.push_back(bone->GetName());
    return out;
}

}  // namespace

TEST(BoneTree, SkeletonFromFramesStartsAtTheTopFramesFirstChild) {
    Frames f;
    Frame* top = f.Make("");
    Frame* body = f.Make("Body", 1);
    Frame* stray = f.Make("Stray", 2);  // a sibling of the first child: not part of the skeleton
    Frames::Add(top, body);
    Frames::Add(top, stray);
    Frame* leg = f.Make("Leg", 3);
    Frames::Add(body, leg);
    Frames::Add(body, f.Make("Arm", 4));
    Frames::Add(leg, f.Make("Foot", 5));
    auto skeleton = Skeleton::FromFrames(*top);
    EXPECT_EQ(NamesOf(*skeleton), (std::vector<std::string>{"Body", "Leg", "Foot", "Arm"}));
    const Bone* root = skeleton->GetRoot();
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(root->GetSibling(), nullptr);
    EXPECT_EQ(root->GetNameKey(), Hash("Body"));
    EXPECT_EQ(root->m_BoneIndex, 1);
    EXPECT_EQ(std::memcmp(&root->m_Transform, &body->m_Transform, sizeof(Matrix44)), 0);
    EXPECT_EQ(skeleton->FindBoneByName("Foot")->GetParent(), skeleton->FindBoneByName("Leg"));
    EXPECT_EQ(skeleton->FindBoneByName("Arm")->GetParent(), root);

    // Without a child under the top frame: one default root.
    Frames lone;
    auto empty = Skeleton::FromFrames(*lone.Make("Top", 3));
    EXPECT_EQ(empty->GetBones().size(), 1u);
    EXPECT_EQ(empty->GetRoot()->m_BoneIndex, -1);

    // Depth: the skeleton's root counts as level 1; kMaxDepth levels are taken, one more is not.
    const struct {
        uint32_t levels;
        size_t bones;
    } depths[] = {{Skeleton::kMaxDepth, Skeleton::kMaxDepth}, {Skeleton::kMaxDepth + 1, 1}};
    for (const auto& d : depths) {
        Frames chain;
        Frame* holder = chain.Make("");
        chain.Chain(holder, d.levels);
        EXPECT_EQ(Skeleton::FromFrames(*holder)->GetBones().size(), d.bones) << d.levels;
    }
}

TEST(BoneTree, WideAndDeepTreesNeedNoRecursion) {
    // A record of 100,000 children under one root (read, as data would bring it), and a chain
    // 100,000 deep built in memory: searched, updated, written, pruned and deleted without
    // running out of stack or taking quadratic time.
    constexpr uint32_t kCount = 100000;
    const Matrix44 step = MatrixTranslation(1, 0, 0);
    const struct {
        const char* what;
        bool wide;
    } shapes[] = {{"wide", true}, {"deep", false}};
    for (const auto& shape : shapes) {
        auto skeleton = std::make_unique<Skeleton>(new Bone("Root", MatrixIdentity(), 1));
        if (shape.wide) {
            FileWriter writer;
            skeleton->GetRoot()->Write(writer);
            writer.WriteU32(kCount);
            for (uint32_t i = 0; i < kCount; ++i) Bone("B" + std::to_string(i), step, i + 1 == kCount ? 2 : 0).Write(writer);
            for (uint32_t i = 0; i < kCount; ++i) writer.WriteU32(0u);
            const Bytes bytes = writer.TakeBytes();
            FileReader reader = FileReader::FromBytes(bytes);
            ASSERT_TRUE(skeleton->Read(reader)) << shape.what;
            EXPECT_EQ(skeleton->GetRoot()->GetChildCount(), kCount);
            EXPECT_EQ(WrittenBones(*skeleton), bytes) << shape.what;
        } else {
            Bone* last = skeleton->GetRoot();
            for (uint32_t i = 0; i < kCount; ++i) {
                auto* bone = new Bone("B" + std::to_string(i), step, i + 1 == kCount ? 2 : 0);
                last->AddChild(bone);
                last = bone;
            }
            // Written, it is refused on reading: deeper than any skeleton may be.
            const Bytes bytes = WrittenBones(*skeleton);
            Skeleton read;
            FileReader reader = FileReader::FromBytes(bytes);
            EXPECT_FALSE(read.Read(reader));
        }
        const std::string lastName = "B" + std::to_string(kCount - 1);
        Bone* found = skeleton->FindBoneByName(lastName);
        ASSERT_NE(found, nullptr) << shape.what;
        EXPECT_EQ(skeleton->FindBone(Hash(lastName)), found) << shape.what;
        std::vector<Matrix44> matrices(3);
        skeleton->Update(nullptr, matrices);
        // Wide: the last child sits one step from the root; deep: kCount steps down the chain.
        EXPECT_FLOAT_EQ(matrices[2].m[3][0], shape.wide ? 1.0f : float(kCount)) << shape.what;
        skeleton->Prune();
        // Only the bones on the way to the one with an entry stay.
        EXPECT_EQ(skeleton->GetBones().size(), shape.wide ? 2u : size_t(kCount) + 1) << shape.what;
    }
}

TEST(BoneTree, ChildlessChildrenEachWriteAnEmptyBlockAndReservedWordsAreNotKept) {
    auto* root = new Bone("Hub", MatrixIdentity(), 0);
    for (const char* name : {"Spoke1", "Spoke2", "Spoke3"}) root->AddChild(new Bone(name, MatrixTranslation(0, 1, 0), 1));
    Skeleton skeleton(root);
    FileWriter expectedWriter;
    root->Write(expectedWriter);
    expectedWriter.WriteU32(3u);
    for (Bone* b = root->GetFirstChild(); b; b = b->GetSibling()) b->Write(expectedWriter);
    for (int i = 0; i < 3; ++i) expectedWriter.WriteU32(0u);
    const Bytes expected = expectedWriter.TakeBytes();
    ASSERT_EQ(WrittenBones(skeleton), expected);

    // Reserved words with something in them read the same skeleton; written again they are 0.
    Bytes marked = expected;
    const size_t hubRecord = Bone::kMinRecordSize + 3;
    const size_t reservedAt[] = {68, hubRecord + 4 + 68, hubRecord + 4 + (Bone::kMinRecordSize + 6) + 68};
    for (size_t at : reservedAt) marked[at] = 0xAB;
    Skeleton read;
    FileReader reader = FileReader::FromBytes(marked);
    ASSERT_TRUE(read.Read(reader));
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(WrittenBones(read), expected);

    // The same for a track's reserved word.
    AnimationTrack track("Spoke1", Hash("Spoke1"));
    Bytes trackBytes = WrittenBones(track);
    trackBytes[0] = 0x5A;
    AnimationTrack trackRead;
    FileReader trackReader = FileReader::FromBytes(trackBytes);
    ASSERT_TRUE(trackRead.Read(trackReader));
    EXPECT_EQ(trackRead.GetName(), "Spoke1");
    EXPECT_EQ(trackRead.GetNameKey(), Hash("Spoke1"));
    EXPECT_EQ(WrittenBones(trackRead)[0], 0);
}

TEST(BoneTree, BindingsComeFromTheCacheAndDieWithTheirSkeleton) {
    auto makeSkeleton = [] {
        auto* root = new Bone("Pelvis", MatrixIdentity(), 1);
        root->AddChild(new Bone("Tail", MatrixIdentity(), 2));
        return std::make_unique<Skeleton>(root);
    };
    auto makeClip = [] {
        auto clip = std::make_unique<SkeletalAnimation>(4800);
        clip->AddTrack(new AnimationTrack("Tail", Hash("Tail")));
        clip->AddTrack(new AnimationTrack("Fin", Hash("Fin")));  // no such bone anywhere
        return clip;
    };
    auto first = makeSkeleton(), second = makeSkeleton();
    auto walk = makeClip(), swim = makeClip();
    Bone* firstTail = first->FindBoneByName("Tail");
    walk->Bind(first.get());
    walk->Bind(second.get());
    // Rebinding the first takes the bones it worked out then, without searching again: a renamed
    // bone is still found.
    firstTail->SetName("Renamed");
    walk->Bind(first.get());
    EXPECT_EQ(walk->GetTrack(0)->GetBone(), firstTail);
    EXPECT_EQ(walk->GetTrack(1)->GetBone(), nullptr);
    EXPECT_EQ(walk->GetCachedSkeletonCount(), 2u);
    firstTail->SetName("Tail");

    // A skeleton's destruction drops its entries in every animation, and unbinds the tracks
    // that hold its bones, whether it is bound at the time or not.
    swim->Bind(first.get());
    swim->Bind(nullptr);  // the tracks keep their bones meanwhile
    EXPECT_EQ(swim->GetTrack(0)->GetBone(), firstTail);
    EXPECT_EQ(first->GetBinderCount(), 2u);
    first.reset();
    EXPECT_EQ(walk->GetCachedSkeletonCount(), 1u);
    EXPECT_EQ(swim->GetCachedSkeletonCount(), 0u);
    EXPECT_EQ(walk->GetBoundSkeleton(), nullptr);
    EXPECT_EQ(walk->GetTrack(0)->GetBone(), nullptr);
    EXPECT_EQ(swim->GetTrack(0)->GetBone(), nullptr);
    // The other skeleton's entry is still used.
    walk->Bind(second.get());
    EXPECT_EQ(walk->GetTrack(0)->GetBone(), second->FindBoneByName("Tail"));

    // An animation that dies first leaves the skeleton's list; the skeleton dies cleanly later.
    EXPECT_EQ(second->GetBinderCount(), 1u);
    walk.reset();
    EXPECT_EQ(second->GetBinderCount(), 0u);
    // New tracks void the bindings (and the skeleton's note of the animation).
    swim->Bind(second.get());
    swim->AddTrack(new AnimationTrack("Pelvis", Hash("Pelvis")));
    EXPECT_EQ(second->GetBinderCount(), 0u);
    EXPECT_EQ(swim->GetBoundSkeleton(), nullptr);
    second.reset();
}
