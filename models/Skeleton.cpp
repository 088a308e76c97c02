#include "models/Skeleton.h"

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

const Skeleton::Bone* Skeleton::FindBone(const Hash& nameKey) const {
    for (const Bone& bone : m_Bones)
        if (bone.nameKey == nameKey) return &bone;
    return nullptr;
}
