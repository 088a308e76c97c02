// Skeleton: a model's bone hierarchy. The render model owns it and deletes it with itself; the
// bones come from the model build or from the compiled model file.
//
// Record: the bone count (u32), then per bone its name (ending in a zero byte) and its parent's
// index (i32, -1 for a root).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/models/RenModelServices.h"

class FileReader;
class FileWriter;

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

    // Refused (false, nothing changed) when the count exceeds what the data can hold or a bone
    // is cut short; a parent that is not an earlier bone makes a root.
    bool Read(FileReader& reader);
    void Write(FileWriter& writer) const;

private:
    std::vector<Bone> m_Bones;
};
