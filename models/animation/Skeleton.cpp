#include "models/animation/Skeleton.h"

#include <algorithm>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "models/animation/SkeletalAnimation.h"
#include "platform/math/Math.h"

namespace {

// A name and its zero byte; false (nothing consumed) when the data ends before the zero.
bool ReadName(FileReader& reader, std::string& out) {
    const uint32_t start = reader.Tell();
    std::string name;
    reader.ReadString(name);
    if (reader.Tell() - start != name.size() + 1) {
        reader.Seek(start);
        return false;
    }
    out = std::move(name);
    return true;
}

}  // namespace

// ============================================================ Bone

Bone::Bone() = default;

Bone::Bone(const std::string& name, const Matrix44& transform, int32_t boneIndex)
    : m_Transform(transform), m_BoneIndex(boneIndex), m_NameKey(name), m_Name(name) {}

Bone::~Bone() {
    // Iterative, so that a long sibling chain or a deep tree cannot exhaust the stack.
    std::vector<Bone*> pending;
    if (m_pFirstChild) pending.push_back(m_pFirstChild);
    if (m_pSibling) pending.push_back(m_pSibling);
    while (!pending.empty()) {
        Bone* bone = pending.back();
        pending.pop_back();
        if (bone->m_pFirstChild) pending.push_back(bone->m_pFirstChild);
        if (bone->m_pSibling) pending.push_back(bone->m_pSibling);
        bone->m_pFirstChild = bone->m_pSibling = nullptr;
        delete bone;
    }
}

void Bone::SetName(const std::string& name) {
    m_Name = name;
    m_NameKey = Hash(name);
}

bool Bone::Read(FileReader& reader) {
    const uint32_t start = reader.Tell();
    if ((reader.Size() - reader.Tell()) < kMinRecordSize) return false;
    Matrix44 transform;
    reader.ReadBytes(&transform, sizeof transform);
    int32_t boneIndex = 0;
    uint32_t reserved = 0, key = 0;
    reader.ReadU32(boneIndex).ReadU32(reserved).ReadU32(key);
    std::string name;
    if (!ReadName(reader, name)) {
        reader.Seek(start);
        return false;
    }
    m_Transform = transform;
    m_BoneIndex = boneIndex;
    m_NameKey = Hash::FromValue(key);  // stored, not recomputed
    m_Name = std::move(name);
    return true;
}

bool Bone::Write(FileWriter& writer) {
    writer.WriteBytes(&m_Transform, sizeof m_Transform);
    writer.WriteU32(m_BoneIndex);
    writer.WriteU32(uint32_t(0));
    writer.WriteU32(m_NameKey.GetValue());
    writer.WriteString(m_Name);
    return true;
}

void Bone::AddChild(Bone* child) {
    if (!child) return;
    child->m_pParent = this;
    if (!m_pFirstChild) {
        m_pFirstChild = child;
        return;
    }
    Bone* last = m_pFirstChild;
    while (last->m_pSibling) last = last->m_pSibling;
    last->m_pSibling = child;
}

uint32_t Bone::GetChildCount() const {
    uint32_t count = 0;
    for (const Bone* child = m_pFirstChild; child; child = child->m_pSibling) ++count;
    return count;
}

namespace {

// Pre-order over a bone, its subtree and its later siblings; stops at the first bone `match`
// accepts.
template <typename Match>
Bone* FindPreOrder(Bone* start, Match match) {
    std::vector<Bone*> pending{start};
    while (!pending.empty()) {
        Bone* bone = pending.back();
        pending.pop_back();
        if (match(*bone)) return bone;
        // The sibling is visited after the whole subtree of the first child.
        if (bone->GetSibling()) pending.push_back(bone->GetSibling());
        if (bone->GetFirstChild()) pending.push_back(bone->GetFirstChild());
    }
    return nullptr;
}

}  // namespace

Bone* Bone::FindByHash(const Hash& nameKey) {
    return FindPreOrder(this, [&](const Bone& b) { return b.m_NameKey == nameKey; });
}

Bone* Bone::FindByName(const std::string& name) {
    return FindPreOrder(this, [&](const Bone& b) { return b.m_Name == name; });
}

void Bone::Prune() {
    // Every bone below this one and among its later siblings, each with the link that points at
    // it, in pre-order. Taken backwards, a bone comes after all of its subtree and its later
    // siblings, so a leaf's link (its parent's or its previous sibling's) is still alive when the
    // leaf is cut, and a bone whose children were all cut is a leaf by the time it comes.
    struct Linked {
        Bone* bone;
        Bone** link;
    };
    std::vector<Linked> order;
    std::vector<Linked> pending;
    if (m_pSibling) pending.push_back({m_pSibling, &m_pSibling});
    if (m_pFirstChild) pending.push_back({m_pFirstChild, &m_pFirstChild});
    while (!pending.empty()) {
        const Linked next = pending.back();
        pending.pop_back();
        order.push_back(next);
        Bone* bone = next.bone;
        if (bone->m_pSibling) pending.push_back({bone->m_pSibling, &bone->m_pSibling});
        if (bone->m_pFirstChild) pending.push_back({bone->m_pFirstChild, &bone->m_pFirstChild});
    }
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        Bone* bone = it->bone;
        if (bone->m_pFirstChild || bone->m_BoneIndex >= 1) continue;
        *it->link = bone->m_pSibling;
        bone->m_pSibling = nullptr;
        delete bone;
    }
}

void Bone::UpdateOne(const Matrix44& parent, std::vector<Matrix44>& matrices) {
    if (m_HasPose) {
        const Quat q = QuatNormalize({m_RotationSum[0], m_RotationSum[1], m_RotationSum[2], m_RotationSum[3]});
        m_Transform = MatrixRotationQuaternion(q);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) m_Transform.m[r][c] *= m_ScaleSum[r];
        for (int c = 0; c < 3; ++c) m_Transform.m[3][c] = m_PositionSum[c];
        m_HasPose = false;
        for (float& v : m_ScaleSum) v = 0.0f;
        for (float& v : m_RotationSum) v = 0.0f;
        for (float& v : m_PositionSum) v = 0.0f;
        m_WeightSum = 0.0f;
    }
    const Matrix44 combined = MatrixMultiply(m_Transform, parent);
    if (m_BoneIndex > 0 && size_t(m_BoneIndex) < matrices.size())
        matrices[size_t(m_BoneIndex)] = combined;
    else
        m_CombinedTransform = combined;
}

void Bone::Update(const Matrix44& parent, std::vector<Matrix44>& matrices) {
    // Pre-order by the tree's own links, without a stack: a bone's parent matrix is its parent's
    // kept combined transform, which the parent has set before its children come.
    const Matrix44 start = parent;
    Bone* bone = this;
    while (bone) {
        bone->UpdateOne(bone == this ? start : bone->m_pParent->m_CombinedTransform, matrices);
        if (bone->m_pFirstChild) {
            bone = bone->m_pFirstChild;
            continue;
        }
        while (bone != this && !bone->m_pSibling) bone = bone->m_pParent;
        bone = bone == this ? nullptr : bone->m_pSibling;
    }
}

// ============================================================ Skeleton

Skeleton::Skeleton() : Skeleton(nullptr) {}

Skeleton::Skeleton(Bone* root) : m_pRoot(root ? root : new Bone()) {}

Skeleton::~Skeleton() {
    // Each animation drops its bindings here (and leaves the list as it does).
    while (!m_Binders.empty()) m_Binders.back()->ForgetSkeleton(this);
    delete m_pRoot;
}

void Skeleton::AddBinder(SkeletalAnimation* animation) const {
    if (std::find(m_Binders.begin(), m_Binders.end(), animation) == m_Binders.end()) m_Binders.push_back(animation);
}

void Skeleton::RemoveBinder(SkeletalAnimation* animation) const {
    m_Binders.erase(std::remove(m_Binders.begin(), m_Binders.end(), animation), m_Binders.end());
}

void Skeleton::Update(const Matrix44* parent, std::vector<Matrix44>& matrices) {
    m_pRoot->Update(parent ? *parent : MatrixIdentity(), matrices);
}

std::vector<Bone*> Skeleton::GetBones() const {
    std::vector<Bone*> out;
    FindPreOrder(m_pRoot, [&](Bone& b) {
        out.push_back(&b);
        return false;
    });
    return out;
}

bool Skeleton::Read(FileReader& reader) {
    const uint32_t start = reader.Tell();
    auto* root = new Bone();
    if (!root->Read(reader) || !ReadChildren(reader, root, 1)) {
        delete root;
        reader.Seek(start);
        return false;
    }
    delete m_pRoot;
    m_pRoot = root;
    return true;
}

bool Skeleton::ReadChildren(FileReader& reader, Bone* parent, uint32_t depth) {
    if (depth > kMaxDepth || (reader.Size() - reader.Tell()) < 4) return false;
    uint32_t count = 0;
    reader.ReadU32(count);
    // Every child brings at least its bone record and its own children count.
    if (count > (reader.Size() - reader.Tell()) / (Bone::kMinRecordSize + 4)) return false;
    // Appended through the last one read: a wide block costs one step per child.
    Bone* last = nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        auto* child = new Bone();
        if (!child->Read(reader)) {
            delete child;
            return false;
        }
        child->m_pParent = parent;
        (last ? last->m_pSibling : parent->m_pFirstChild) = child;
        last = child;
    }
    for (Bone* child = parent->m_pFirstChild; child; child = child->m_pSibling)
        if (!ReadChildren(reader, child, depth + 1)) return false;
    return true;
}

bool Skeleton::Write(FileWriter& writer) {
    m_pRoot->Write(writer);
    WriteChildren(writer, m_pRoot);
    return true;
}

void Skeleton::WriteChildren(FileWriter& writer, Bone* parent) {
    // Blocks depth first: a bone's block, then each child's block (with all below it) in order.
    std::vector<Bone*> pending{parent};
    std::vector<Bone*> children;
    while (!pending.empty()) {
        Bone* bone = pending.back();
        pending.pop_back();
        children.clear();
        for (Bone* child = bone->m_pFirstChild; child; child = child->m_pSibling) children.push_back(child);
        writer.WriteU32(uint32_t(children.size()));
        for (Bone* child : children) child->Write(writer);
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}
