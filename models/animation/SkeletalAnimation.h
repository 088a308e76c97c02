// SkeletalAnimation: the tracks of one keyed clip, one per animated bone, and the clip's length
// in ticks. The Animation that plays the clip owns it.
//
// Record (little-endian): the length in ticks (u32), the track count (u32), then the tracks'
// records in order. Read refuses a damaged record (false, the animation and the cursor as they
// were): a track count larger than the data that remains can hold, or a damaged track.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/Serializable.h"
#include "models/animation/AnimationTrack.h"

class Bone;
class Skeleton;

class SkeletalAnimation : public Serializable {
public:
    explicit SkeletalAnimation(uint32_t lengthTicks = 0) : m_Length(lengthTicks) {}
    ~SkeletalAnimation() override;
    SkeletalAnimation(const SkeletalAnimation&) = delete;
    SkeletalAnimation& operator=(const SkeletalAnimation&) = delete;

    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    // Appends the track; the animation owns it from then on.
    void AddTrack(AnimationTrack* track);
    uint32_t GetTrackCount() const { return uint32_t(m_Tracks.size()); }
    // Null outside the list.
    AnimationTrack* GetTrack(uint32_t index) const { return index < m_Tracks.size() ? m_Tracks[index].get() : nullptr; }

    uint32_t GetLengthTicks() const { return m_Length; }
    // The length in seconds.
    float GetLength() const { return TicksToSeconds(m_Length); }
    // Plays the whole length in `seconds`: rate = (length in seconds) / seconds. A duration that
    // is not above 0 leaves the rate as it was.
    void SetDuration(float seconds);
    float GetRate() const { return m_Rate; }

    // Binds every track to the skeleton's bone of its name key. Bindings are worked out once per
    // skeleton and kept; binding the skeleton bound already does nothing; null unbinds the
    // animation (the tracks keep their bones).
    void Bind(const Skeleton* skeleton);
    const Skeleton* GetBoundSkeleton() const { return m_pSkeleton; }

    // The bytes held by the animation, its tracks and all their keys.
    size_t GetMemoryUsage() const;

    static constexpr uint32_t kMinRecordSize = 8;

private:
    uint32_t m_Length = 0;
    float m_Rate = 0.0f;
    const Skeleton* m_pSkeleton = nullptr;
    uint64_t m_SkeletonSerial = 0;  // the bound skeleton's serial: pointers are reused
    std::vector<std::unique_ptr<AnimationTrack>> m_Tracks;
    // Bindings by skeleton serial: one bone per track. A serial never recurs, so an entry of a
    // skeleton that has died is never used again.
    std::map<uint64_t, std::vector<Bone*>> m_BoneCache;
};
