// AIAnimationQueue: the two-segment pipeline in front of a soldier's blend set. During a think
// the soldier's states push the animations they want into the pending segment (several pushes
// in one think play together, as a blend); at the end of the think Update hands the pending
// segment to the blend set, blending out of the segment that was playing, and answers when the
// new animation ends: the soldier's next think. PlayNow plays one animation at once.
//
// A segment's kind is the pose its entries share (0 when they differ); two segments of one
// non-zero kind follow each other without a transition, and the out-of-place pose (1) is never
// blended. Flag 1 of an entry: play in full after the transition; flag 2: cyclic, its phase
// keeps running while it fades.
//
// The queue keeps exactly two segments; advancing recycles the discarded one so that a think
// allocates nothing once the entry lists have grown.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class AIAnimation;
class AIAnimationBlendSet;
class ResourceObjectAnimationSet;

class AIAnimationQueue {
public:
    enum : int32_t { kFlagPlayInFull = 1, kFlagCyclic = 2 };
    // Animations of this pose move the body out of place: never blended.
    static constexpr int32_t kPoseOutOfPlace = 1;
    // A push onto an empty current segment starts this long before the game time.
    static constexpr double kStartLead = 0.001;
    // The shortest blend when either segment is cyclic.
    static constexpr double kMinimumCyclicBlend = 0.1;

    struct Entry {
        AIAnimation* animation = nullptr;  // not owned
        int32_t pose = 0;
        int32_t flags = 0;
        float phaseStart = 0.0f;
        float phaseEnd = 1.0f;
        float weightStart = 1.0f;
        float weightEnd = 1.0f;
        double startTime = 0.0;
        double endTime = 0.0;
    };

    struct Segment {
        std::vector<Entry> entries;
        int32_t kind = 0;
        int32_t flags = 0;
        double startTime = 0.0;
        double endTime = 0.0;

        bool IsEmpty() const { return entries.empty(); }
        double GetDuration() const { return endTime - startTime; }
        void Clear();
        void Add(const Entry& entry);
    };

    explicit AIAnimationQueue(AIAnimationBlendSet* blendSet = nullptr) : m_BlendSet(blendSet) {}

    AIAnimationBlendSet* GetBlendSet() const { return m_BlendSet; }
    void SetBlendSet(AIAnimationBlendSet* blendSet) { m_BlendSet = blendSet; }

    // The variant (a random one when negative) of the set; nothing for a null set, a set without
    // that variant or a variant whose clip is not an AI animation.
    void Push(const ResourceObjectAnimationSet* set, int variant, int32_t pose, int32_t flags,
              float weightStart, float weightEnd, float phaseStart, float phaseEnd,
              double duration);
    // One entry into the pending segment, after the current segment (or just before the game
    // time when nothing plays); its length is the duration when positive, else the phase span
    // of the animation's length. Nothing for a null animation.
    void PushAnimation(AIAnimation* animation, int32_t pose, int32_t flags, float weightStart,
                       float weightEnd, float phaseStart, float phaseEnd, double duration);

    // Hands the pending segment to the blend set; the time of the next think (the game time
    // when nothing was pushed or there is no blend set).
    double Update();

    // Plays the animation at once, fading in over the transition fraction of its duration
    // (no fade for the out-of-place pose); whatever was pending is dropped. Its end time; the
    // game time without a blend set or animation.
    double PlayNow(AIAnimation* animation, int32_t pose, int32_t flags, float transition,
                   float phaseStart, float phaseEnd, double duration);
    double PlayNowVariant(const ResourceObjectAnimationSet* set, int variant, int32_t pose,
                          int32_t flags, float transition, float phaseStart, float phaseEnd,
                          double duration);

    // When the pending segment will be fully blended in.
    double GetBlendInTime() const;
    // Whether an entry of segment index (0 current, 1 pending) has the pose.
    bool HasPose(int32_t pose, int index) const;
    // Segment 0 (current) or 1 (pending); an index outside gives the pending one.
    const Segment& GetSegment(int index) const { return index == 0 ? Current() : Pending(); }

    // The set's animation for the variant (random when negative); null when there is none.
    static AIAnimation* PickVariant(const ResourceObjectAnimationSet* set, int variant);
    // The game time the queue runs on.
    static double Now();

private:
    Segment& Current() { return m_Segments[m_Front]; }
    Segment& Pending() { return m_Segments[m_Front ^ 1]; }
    const Segment& Current() const { return m_Segments[m_Front]; }
    const Segment& Pending() const { return m_Segments[m_Front ^ 1]; }
    // The current segment goes, the pending one becomes current, an empty one is pending.
    void Advance();
    // Blends out of the current segment into the pending one from the pending start; the end
    // of the blend.
    double Transition();

    std::array<Segment, 2> m_Segments;
    unsigned m_Front = 0;
    AIAnimationBlendSet* m_BlendSet = nullptr;  // the entity's
};
