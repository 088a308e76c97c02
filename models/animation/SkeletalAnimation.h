// SkeletalAnimation: the tracks of one keyed clip, one per animated bone, and the clip's length
// in ticks. The Animation that plays the clip owns it.
//
// Record (little-endian): the length in ticks (u32), the track count (u32), then the tracks'
// records in order. Read refuses a damaged record (false, the animation and the cursor as they
// were): a track count larger than the data that remains can hold, or a damaged track.
//
// Playing. A time t in seconds plays the tick (4800 x rate x t, truncated) modulo (length + 1),
// so a clip runs over 0 to its length inclusive and loops by itself. Each model instance keeps,
// per clip it plays (the five latest), the lower rotation key every track used last, so forward
// play finds its keys by a short scan. A blend of several clips on one instance: bind each to
// the instance's skeleton, accumulate each (the first with `first`), then Skeleton::Update; when
// the clips drive different numbers of bones, each first adds its weight to its bones and the
// clips accumulate normalised by those sums.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/Serializable.h"
#include "models/animation/AnimationTrack.h"

class Bone;
class RenModelInstance;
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
    // skeleton and kept while it lives (its destruction drops them, and unbinds the tracks bound
    // to its bones); binding the skeleton bound already does nothing; null unbinds the animation
    // (the tracks keep their bones).
    void Bind(const Skeleton* skeleton);
    const Skeleton* GetBoundSkeleton() const { return m_pSkeleton; }
    size_t GetCachedSkeletonCount() const { return m_BoneCache.size(); }
    // The skeleton is dying: its bindings go, and so do the tracks' bones that came from it.
    void ForgetSkeleton(const Skeleton* skeleton);

    // The tick played at `seconds` (see above).
    uint32_t GetTickOfPlay(float seconds) const;
    // Adds every bound track's sample at the time, with the weight, into its bone.
    void Apply(RenModelInstance& instance, float seconds, float weight, bool first);
    // The same with the weight divided by each bone's weight sum (1 when that is below 0.0001).
    void ApplyNormalised(RenModelInstance& instance, float seconds, float weight, bool first);
    // Adds the weight to the weight sum of every bone a track is bound to.
    void AddWeightToBones(float weight);
    // Poses the instance's skeleton from this clip alone: each driven bone's local transform is
    // replaced (a kind without keys leaves the identity's part: no position keys, translation 0),
    // then the skeleton updates the instance's matrices. Nothing without an instance, a model or
    // a skeleton.
    void ApplySingle(RenModelInstance* instance, float seconds);

    // The bytes held by the animation, its tracks and all their keys.
    size_t GetMemoryUsage() const;

    static constexpr uint32_t kMinRecordSize = 8;

private:
    template <bool Normalised>
    void Accumulate(RenModelInstance& instance, float seconds, float weight, bool first);
    // The instance's hints for this clip, one per track; `fresh` when they were (re)made now, so
    // that every track starts without one.
    std::vector<uint32_t>& HintsFor(RenModelInstance& instance, bool& fresh);
    // Drops every binding (and the skeletons' notes of this animation).
    void DropBindings();

    uint32_t m_Length = 0;
    float m_Rate = 0.0f;
    const Skeleton* m_pSkeleton = nullptr;
    std::vector<std::unique_ptr<AnimationTrack>> m_Tracks;
    // Bindings by skeleton: one bone per track. A skeleton drops its entry when it dies, so an
    // entry never outlives its bones (nor is taken for a skeleton made at a dead one's address).
    std::map<const Skeleton*, std::vector<Bone*>> m_BoneCache;
};
