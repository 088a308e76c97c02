#include "models/animation/Skeleton.h"

#include <atomic>

#include "core/FileReader.h"
#include "core/FileWriter.h"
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

std::atomic<uint64_t> g_NextSkeletonSerial{1};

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
    // Children first (recursion follows the tree's depth only), then drop the leaves among
    // them that have no matrix entry; the same for this bone's later siblings.
    for (Bone* child = m_pFirstChild; child; child = child->m_pSibling)
        if (child->m_pFirstChild) child->Prune();
    Bone** link = &m_pFirstChild;
    while (*link) {
        Bone* bone = *link;
        if (!bone->m_pFirstChild && bone->m_BoneIndex < 1) {
            *link = bone->m_pSibling;
            bone->m_pSibling = nullptr;
            delete bone;
        } else {
            link = &bone->m_pSibling;
        }
    }
    if (m_pParent) return;  // the parent's pass covers the siblings
    Bone** sibling = &m_pSibling;
    while (*sibling) {
        Bone* bone = *sibling;
        if (bone->m_pFirstChild) bone->Prune();
        if (!bone->m_pFirstChild && bone->m_BoneIndex < 1) {
            *sibling = bone->m_pSibling;
            bone->m_pSibling = nullptr;
            delete bone;
        } else {
            sibling = &bone->m_pSibling;
        }
    }
}

// ============================================================ Skeleton

Skeleton::Skeleton() : Skeleton(nullptr) {}

Skeleton::Skeleton(Bone* root) : m_pRoot(root ? root : new Bone()), m_Serial(g_NextSkeletonSerial++) {}

Skeleton::~Skeleton() { delete m_pRoot; }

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
    for (uint32_t i = 0; i < count; ++i) {
        auto* child = new Bone();
        if (!child->Read(reader)) {
            delete child;
            return false;
        }
        parent->AddChild(child);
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
    writer.WriteU32(parent->GetChildCount());
    for (Bone* child = parent->m_pFirstChild; child; child = child->m_pSibling) child->Write(writer);
    for (Bone* child = parent->m_pFirstChild; child; child = child->m_pSibling) WriteChildren(writer, child);
}
