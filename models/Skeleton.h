// Skeleton: a model's bone hierarchy. The render model owns it and deletes it with itself; the
// bones themselves come with the compiled-model reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/models/RenModelServices.h"

class Skeleton : public RenSkeleton {
public:
    struct Bone {
        std::string name;
        int32_t parent = -1;  // -1: a root
    };

    Skeleton() = default;
    ~Skeleton() override = default;

    // Appends a bone; a parent that is not an earlier bone makes it a root.
    uint32_t AddBone(const std::string& name, int32_t parent);
    const std::vector<Bone>& GetBones() const { return m_Bones; }
    // The index of the first bone of that name, -1 when there is none.
    int32_t FindBone(const std::string& name) const;

private:
    std::vector<Bone> m_Bones;
};
