// Skeleton: a model's bone hierarchy. The render model owns it and deletes it with itself; the
// bones come from the model build or from the compiled model file. Each bone keeps its name,
// the name's hash (its name key, which tracks and light modifiers look bones up by) and the entry
// of the instance's matrix array that receives its transform.
//
// Record: the bone count (u32), then per bone its name (ending in a zero byte), its parent's
// index (i32, -1 for a root) and its matrix entry (i32).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hash.h"
#include "render/models/RenModelServices.h"

class FileReader;
class FileWriter;

class Skeleton : public RenSkeleton {
public:
    struct Bone {
        std::string name;
        int32_t parent = -1;  // -1: a root
        Hash nameKey;
        int32_t boneIndex = 0;  // the instance's matrix array entry; 0: none of its own
    };

    Skeleton() = default;
    ~Skeleton() override = default;

    // Appends a bone; a parent that is not an earlier bone makes it a root.
    uint32_t AddBone(const std::string& name, int32_t parent, int32_t boneIndex = 0);
    const std::vector<Bone>& GetBones() const { return m_Bones; }
    // The index of the first bone of that name, -1 when there is none.
    int32_t FindBone(const std::string& name) const;
    // The first bone whose name key matches, null when there is none.
    const Bone* FindBone(const Hash& nameKey) const;

    // Refused (false, nothing changed) when the count exceeds what the data can hold or a bone
    // is cut short; a parent that is not an earlier bone makes a root.
    bool Read(FileReader& reader);
    void Write(FileWriter& writer) const;

private:
    std::vector<Bone> m_Bones;
};
