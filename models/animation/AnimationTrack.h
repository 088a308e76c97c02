// AnimationTrack: the keys that animate one bone, matched to the bone by its name key.
//
// Record (little-endian): a reserved word (written 0, ignored), the name key (u32, stored, not
// recomputed), the bone name and its zero byte, then the scale keys, the rotation keys and the
// position keys, each list as its count (u32) followed by that many key records.
//
// Read refuses a damaged record (false, the track and the cursor as they were): a key count
// larger than the data that remains can hold, a name without its zero byte, a record cut short.
//
// Sampling. A tick between two keys interpolates them linearly (rotations by a normalised
// linear blend, without a sign test between the two keys). A list of one key gives that key
// everywhere; a list of two always blends its two keys, so a tick past the second extrapolates.
// Longer lists expect their first key at or before every tick of play and their last after it;
// a tick outside that range takes the first or last interval, and a tick before an interval's
// start gives its first key: nothing ever reads outside a list.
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

// Where `tick` lies between two key times: 0 when they are equal; the differences are taken as
// unsigned numbers.
float KeyFraction(uint32_t tick, uint32_t t0, uint32_t t1);
// q0 + f x (q1 - q0), normalised (a zero result stays zero).
Quat NlerpQuaternion(const Quat& q0, const Quat& q1, float f);

// The "no key" answer of the searches and the empty hint.
inline constexpr int32_t kNoKey = -1;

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

    // The index i with key[i].time <= tick < key[i + 1].time, searched by bisection between lo and
    // hi (both inside the list); kNoKey when the tick is before key[lo] or not before key[hi].
    // Between equal key times the later interval of the run is found.
    int32_t FindScaleKey(uint32_t lo, uint32_t hi, uint32_t tick) const;
    int32_t FindRotateKey(uint32_t lo, uint32_t hi, uint32_t tick) const;
    int32_t FindPositionKey(uint32_t lo, uint32_t hi, uint32_t tick) const;

    // Sampled values; false (out untouched) when the list is empty.
    bool SampleScale(Vec3& out, uint32_t tick) const;
    bool SamplePosition(Vec3& out, uint32_t tick) const;
    // The sampled rotation and the index of its lower key (kNoKey, out untouched, when the list
    // is empty). `hint` is the index returned last time: playing forward finds the interval by a
    // short scan from it; a hint past the tick scans from the first key.
    int32_t SampleRotation(Quat& out, uint32_t tick, int32_t hint) const;

    // Adds the track's sample at `tick`, weighted, to its bound bone's pose sums (a kind without
    // keys adds its neutral value). The first animation of a blend replaces the rotation sum and
    // sets the reference rotation; later ones add a rotation facing away from the reference
    // negated, so that q and -q blend to q. Returns the lower rotation key (the next hint).
    // Nothing without a bound bone (kNoKey).
    int32_t Accumulate(uint32_t tick, float weight, bool first, int32_t hint);
    // Replaces the bound bone's local transform (nothing without one).
    void SetBoneLocal(const Matrix44& transform);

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
