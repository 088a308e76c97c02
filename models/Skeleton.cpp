#include "models/Skeleton.h"

uint32_t Skeleton::AddBone(const std::string& name, int32_t parent) {
    if (parent < 0 || parent >= int32_t(m_Bones.size())) parent = -1;
    m_Bones.push_back({name, parent});
    return uint32_t(m_Bones.size() - 1);
}

int32_t Skeleton::FindBone(const std::string& name) const {
    for (size_t i = 0; i < m_Bones.size(); ++i)
        if (m_Bones[i].name == name) return int32_t(i);
    return -1;
}
