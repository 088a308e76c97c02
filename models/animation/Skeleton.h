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
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hash.h"
#include "core/Serializable.h"
#include "platform/math/MathTypes.h"
#include "render/models/RenModelServices.h"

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
    ~Skeleton() override;
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    Bone* GetRoot() const { return m_pRoot; }
    Bone* FindBone(const Hash& nameKey) const { return m_pRoot->FindByHash(nameKey); }
    Bone* FindBoneByName(const std::string& name) const { return m_pRoot->FindByName(name); }
    void Prune() { m_pRoot->Prune(); }
    // Every bone in pre-order, the root first.
    std::vector<Bone*> GetBones() const;

    // A number no other skeleton of this run has had: what animations key their bindings by, so
    // that a skeleton made where a dead one lived is never taken for it.
    uint64_t GetSerial() const { return m_Serial; }

    static constexpr uint32_t kMaxDepth = 256;

private:
    bool ReadChildren(FileReader& reader, Bone* parent, uint32_t depth);
    void WriteChildren(FileWriter& writer, Bone* parent);

    Bone* m_pRoot = nullptr;
    uint64_t m_Serial = 0;
};
