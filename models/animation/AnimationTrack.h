// AnimationTrack: the keys that animate one bone, matched to the bone by its name key.
//
// Record (little-endian): a reserved word (written 0, ignored), the name key (u32, stored, not
// recomputed), the bone name and its zero byte, then the scale keys, the rotation keys and the
// position keys, each list as its count (u32) followed by that many key records.
//
// Read refuses a damaged record (false, the track and the cursor as they were): a key count
// larger than the data that remains can hold, a name without its zero byte, a record cut short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Hash.h"
#include "core/Serializable.h"
#include "models/animation/AnimationKeys.h"
#include "platform/math/MathTypes.h"

class Bone;
class Skeleton;

class AnimationTrack : public Serializable {
public:
    AnimationTrack() = default;
    AnimationTrack(const std::string& name, const Hash& nameKey) : m_Name(name), m_NameKey(nameKey) {}

    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    // Appends a key; the caller keeps the times ascending.
    void AddScaleKey(const Vec3& scale, uint32_t time);
    void AddRotateKey(const Quat& rotation, uint32_t time);
    void AddPositionKey(const Vec3& position, uint32_t time);
    // Drop the last key of a list; an empty list stays empty.
    void RemoveLastScaleKey();
    void RemoveLastRotateKey();
    void RemoveLastPositionKey();

    // The bound bone becomes the skeleton's bone of the track's name key (null when absent).
    void Bind(const Skeleton& skeleton);
    Bone* GetBone() const { return m_pBone; }
    void SetBone(Bone* bone) { m_pBone = bone; }

    const std::string& GetName() const { return m_Name; }
    const Hash& GetNameKey() const { return m_NameKey; }
    void SetName(const std::string& name) {
        m_Name = name;
        m_NameKey = Hash(name);
    }

    const std::vector<ScaleKey>& GetScaleKeys() const { return m_ScaleKeys; }
    const std::vector<RotateKey>& GetRotateKeys() const { return m_RotateKeys; }
    const std::vector<PositionKey>& GetPositionKeys() const { return m_PositionKeys; }

    // The bytes of the track object and its keys, each list at its element size.
    size_t GetMemoryUsage() const;

    // The smallest record: reserved word, key, an empty name, three zero counts.
    static constexpr uint32_t kMinRecordSize = 4 + 4 + 1 + 4 + 4 + 4;

private:
    std::vector<ScaleKey> m_ScaleKeys;
    std::vector<RotateKey> m_RotateKeys;
    std::vector<PositionKey> m_PositionKeys;
    std::string m_Name;
    Hash m_NameKey;
    Bone* m_pBone = nullptr;  // not owned; valid while the skeleton last bound lives
};
