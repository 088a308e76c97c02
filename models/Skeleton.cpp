/*
 * Keeps the bones in one flat array where a parent stands before its children, finds them by
 * scanning from the front, and moves them to and from the file record. AddBone and Read both turn
 * a parent that breaks this order into a root, so a single forward pass meets each parent first.
 */
#include "models/Skeleton.h"

#include "core/FileReader.h"
#include "core/FileWriter.h"

uint32_t Skeleton::AddBone(const std::string& name, int32_t parent, int32_t boneIndex) {
    if (parent < 0 || parent >= int32_t(m_Bones.size())) parent = -1;
    m_Bones.push_back({name, parent, Hash(name), boneIndex});
    return uint32_t(m_Bones.size() - 1);
}

int32_t Skeleton::FindBone(const std::string& name) const {
    for (size_t i = 0; i < m_Bones.size(); ++i)
        if (m_Bones[i].name == name) return int32_t(i);
    return -1;
}

bool Skeleton::Read(FileReader& reader) {
    const uint32_t start = reader.Tell();
    uint32_t count = 0;
    // A bone takes at least nine bytes: an empty name's zero, its parent and its entry.
    if (reader.Size() - reader.Tell() < 4) return false;
    reader.ReadU32(count);
    // The remaining bytes are divided instead of the count multiplied, so a huge count cannot
    // overflow: 100 bytes left admit at most 11 bones.
    if (count > (reader.Size() - reader.Tell()) / 9) {
        reader.Seek(start);
        return false;
    }
    std::vector<Bone> bones;
    bones.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Bone bone;
        reader.ReadString(bone.name);
        if (reader.Size() - reader.Tell() < 8) {
            reader.Seek(start);
            return false;
        }
        reader.ReadU32(bone.parent).ReadU32(bone.boneIndex);
        // Bone 3 may name 0 to 2; naming itself or a later bone makes it a root.
        if (bone.parent < 0 || bone.parent >= int32_t(i)) bone.parent = -1;
        bone.nameKey = Hash(bone.name);
        bones.push_back(std::move(bone));
    }
    m_Bones = std::move(bones);
    return true;
}

void Skeleton::Write(FileWriter& writer) const {
    writer.WriteU32(uint32_t(m_Bones.size()));
    for (const Bone& bone : m_Bones) {
        writer.WriteString(bone.name);
        writer.WriteU32(bone.parent);
        writer.WriteU32(bone.boneIndex);
    }
}


const Skeleton::Bone* Skeleton::FindBone(const Hash& nameKey) const {
    for (const Bone& bone : m_Bones)
        if (bone.nameKey == nameKey) return &bone;
    return nullptr;
}
