// Skeleton: a model's bone tree. The render model owns it and deletes it with itself; the bones
// come from the imported frames at compile time or from the compiled model file. Each bone keeps
// its name, the name's hash (its name key, which tracks and light modifiers look bones up by),
// its local transform and the entry of the instance's matrix array that receives its transform.
//
// Bone record (little-endian): the local transform (16 f32, row by row), the matrix entry (i32),
// a reserved word (written 0, ignored), the name key (u32, stored, not recomputed), the name and
// its zero byte. Skeleton record: the root's bone record, then the root's children block. A
// children block is the child count (u32), the children's bone records in order, then each
// child's own children block in the same order (a childless bone's block holds the count 0).
//
// Readers refuse damaged records (false, the object and the cursor as they were): a count larger
// than the data that remains can hold, a name without its zero byte, a record cut short, or a
// tree deeper than kMaxDepth.
//
// Pose. Each frame the animations that drive a bone add their weighted samples to its pose sums;
// the update folds them into the bone's local transform (scale, then rotation, then
// translation) and composes the tree from the root down: a bone's combined transform is its
// local transform times its parent's. A bone with an entry in the instance's matrix array
// writes it there and hands its children the combined transform it last kept (identity when it
// never kept one); a bone without an entry keeps it and hands it on. Searching, pruning, writing,
// updating and deleting walk the tree without recursion, so wide or deep trees cannot exhaust
// the stack.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Hash.h"
#include "core/Serializable.h"
#include "platform/math/MathTypes.h"
#include "render/models/RenModelServices.h"

class SkeletalAnimation;

class Bone : public Serializable {
public:
    Bone();
    Bone(const std::string& name, const Matrix44& transform, int32_t boneIndex);
    // Deletes the first child and the next sibling: a bone owns its subtree and the rest of its
    // sibling chain.
    ~Bone() override;
    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;

    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    // The child's parent becomes this bone; it goes after the last child.
    void AddChild(Bone* child);
    // Pre-order from this bone: the bone, its subtree (first child on), then its later siblings.
    // The first match wins; null when none matches. Names compare exactly.
    Bone* FindByHash(const Hash& nameKey);
    Bone* FindByName(const std::string& name);
    // Removes, bottom-up, every leaf below this bone (and among its later siblings) that has no
    // matrix entry of its own (entry below 1). The bone itself stays.
    void Prune();
    // Folds the pose sums into the local transform when a pose was added (clearing the sums),
    // then composes this bone and its subtree: `parent` is this bone's parent matrix. Entries
    // outside `matrices` (or below 1) count as none.
    void Update(const Matrix44& parent, std::vector<Matrix44>& matrices);

    const std::string& GetName() const { return m_Name; }
    const Hash& GetNameKey() const { return m_NameKey; }
    void SetName(const std::string& name);
    Bone* GetParent() const { return m_pParent; }
    Bone* GetFirstChild() const { return m_pFirstChild; }
    Bone* GetSibling() const { return m_pSibling; }
    uint32_t GetChildCount() const;

    static constexpr uint32_t kMinRecordSize = 64 + 4 + 4 + 4 + 1;

    Matrix44 m_Transform;
    Matrix44 m_CombinedTransform;
    int32_t m_BoneIndex = -1;  // the instance's matrix entry; 0: none of its own

    // Pose sums of the animations that drive the bone; folded into the transform each frame.
    bool m_HasPose = false;
    float m_ScaleSum[3] = {};
    float m_RotationSum[4] = {};
    float m_ReferenceRotation[4] = {0.0f, 0.0f, 0.0f, -1.0f};
    float m_PositionSum[3] = {};
    float m_WeightSum = 0.0f;

private:
    friend class Skeleton;
    void UpdateOne(const Matrix44& parent, std::vector<Matrix44>& matrices);

    Bone* m_pSibling = nullptr;
    Bone* m_pFirstChild = nullptr;
    Bone* m_pParent = nullptr;
    Hash m_NameKey;
    std::string m_Name;
};

class Skeleton : public RenSkeleton, public Serializable {
public:
    // One default bone as the root: every skeleton has a root.
    Skeleton();
    // Takes the tree of `root` (null: a default root).
    explicit Skeleton(Bone* root);
    // The bone tree of an imported frame hierarchy: the root is made from the top frame's first
    // child (whose later siblings stay out), each frame giving a bone of its name, local
    // transform and matrix entry, children in order. A default root when the top frame has no
    // child, or when the hierarchy is deeper than kMaxDepth levels.
    template <typename Frame>
    static std::unique_ptr<Skeleton> FromFrames(const Frame& top);
    // Drops the bindings every animation has worked out for it.
    ~Skeleton() override;
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    Bone* GetRoot() const { return m_pRoot; }
    Bone* FindBone(const Hash& nameKey) const { return m_pRoot->FindByHash(nameKey); }
    Bone* FindBoneByName(const std::string& name) const { return m_pRoot->FindByName(name); }
    void Prune() { m_pRoot->Prune(); }
    // Composes the pose into the instance's matrix array from the root down; the root's parent
    // is `parent` (identity when null).
    void Update(const Matrix44* parent, std::vector<Matrix44>& matrices);
    // Every bone in pre-order, the root first.
    std::vector<Bone*> GetBones() const;

    static constexpr uint32_t kMaxDepth = 256;

    // Animations that keep bindings to this skeleton (told when it dies).
    void AddBinder(SkeletalAnimation* animation) const;
    void RemoveBinder(SkeletalAnimation* animation) const;
    size_t GetBinderCount() const { return m_Binders.size(); }

private:
    // A bone for the frame's name, transform and matrix entry, without links.
    template <typename Frame>
    static Bone* BoneOf(const Frame& frame) {
        return new Bone(frame.m_Name, frame.m_Transform, int32_t(frame.m_BoneIndex));
    }

    bool ReadChildren(FileReader& reader, Bone* parent, uint32_t depth);
    void WriteChildren(FileWriter& writer, Bone* parent);

    Bone* m_pRoot = nullptr;
    mutable std::vector<SkeletalAnimation*> m_Binders;
};

template <typename Frame>
std::unique_ptr<Skeleton> Skeleton::FromFrames(const Frame& top) {
    const Frame* first = top.m_pFirstChild;
    if (!first) return std::make_unique<Skeleton>();
    Bone* root = BoneOf(*first);
    // Each pending entry is a chain of sibling frames to hang, in order, under a parent bone.
    struct Pending {
        const Frame* chain;
        Bone* parent;
        uint32_t level;
    };
    std::vector<Pending> pending;
    if (first->m_pFirstChild) pending.push_back({first->m_pFirstChild, root, 2});
    while (!pending.empty()) {
        const Pending next = pending.back();
        pending.pop_back();
        if (next.level > kMaxDepth) {
            delete root;
            return std::make_unique<Skeleton>();
        }
        Bone* previous = nullptr;
        for (const Frame* frame = next.chain; frame; frame = frame->m_pSibling) {
            Bone* bone = BoneOf(*frame);
            bone->m_pParent = next.parent;
            (previous ? previous->m_pSibling : next.parent->m_pFirstChild) = bone;
            previous = bone;
            if (frame->m_pFirstChild) pending.push_back({frame->m_pFirstChild, bone, next.level + 1});
        }
    }
    return std::make_unique<Skeleton>(root);
}
