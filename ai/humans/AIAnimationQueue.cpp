/*
 * Turns pushed animations into timed entries with phase and weight ranges and hands them to the
 * blend set. A push starts where the current segment ends, or just before now when that segment is
 * empty, so the two segments meet on one time line. Update then takes one of three courses: a
 * cross-fade alone, a cross-fade followed by the full animation, or the full animation without a
 * fade. Past their null checks, Update and PlayNow both finish with Advance, which makes what was
 * just queued the segment that the next push follows and the next Update fades out.
 */
#include "ai/humans/AIAnimationQueue.h"

#include <algorithm>

#include "ai/AIAnimation.h"
#include "ai/AIAnimationBlendSet.h"
#include "core/RandomR250.h"
#include "game/objects/GameTime.h"
#include "models/ResourceObjectAnimationSet.h"

// ---- Segment ------------------------------------------------------------------------------------

void AIAnimationQueue::Segment::Clear() {
    // clear() keeps the vector's capacity, which is what lets a recycled segment take new entries
    // without allocating.
    entries.clear();
    kind = 0;
    flags = 0;
    startTime = 0.0;
    endTime = 0.0;
}

void AIAnimationQueue::Segment::Add(const Entry& entry) {
    if (entries.empty()) {
        startTime = entry.startTime;
        endTime = entry.endTime;
        kind = entry.pose;
        flags = entry.flags;
    } else {
        startTime = std::min(startTime, entry.startTime);
        endTime = std::max(endTime, entry.endTime);
        // Once mixed, the kind stays 0 until Clear: poses 3, 4, 3 give 3, then 0, then 0 again,
        // because 3 differs from 0.
        if (entry.pose != kind) kind = 0;
        // Flags gather over the entries, so a single cyclic or play-in-full entry makes the whole
        // segment so.
        flags |= entry.flags;
    }
    entries.push_back(entry);
}

// ---- Queue --------------------------------------------------------------------------------------

double AIAnimationQueue::Now() {
    return GameTime::GetSessionGameTime();
}

AIAnimation* AIAnimationQueue::PickVariant(const ResourceObjectAnimationSet* set, int variant) {
    if (!set) return nullptr;
    const size_t count = set->GetAnimationCount();
    // A set without variants has nothing to pick from.
    if (count == 0) return nullptr;
    size_t index = static_cast<size_t>(variant);
    // Scales a 32-bit draw to 0..count-1 by a 64-bit multiply and shift: with 3 animations a draw
    // of 0x80000000 gives 1.5, cut to index 1. Without the widening the product would overflow. A
    // variant given by the caller is not checked against count here; the null test below covers a
    // missing clip.
    if (variant < 0) index = static_cast<size_t>((uint64_t{RandomR250()} * count) >> 32);
    ResourceObjectAnimation* clip = set->GetAnimation(index);
    return clip ? dynamic_cast<AIAnimation*>(&clip->GetPlayback()) : nullptr;
}

void AIAnimationQueue::Push(const ResourceObjectAnimationSet* set, int variant, int32_t pose,
                            int32_t flags, float weightStart, float weightEnd, float phaseStart,
                            float phaseEnd, double duration) {
    if (!set) return;
    PushAnimation(PickVariant(set, variant), pose, flags, weightStart, weightEnd, phaseStart,
                  phaseEnd, duration);
}

void AIAnimationQueue::PushAnimation(AIAnimation* animation, int32_t pose, int32_t flags,
                                     float weightStart, float weightEnd, float phaseStart,
                                     float phaseEnd, double duration) {
    if (!animation) return;
    const Segment& current = Current();
    Entry entry;
    entry.animation = animation;
    entry.pose = pose;
    entry.flags = flags;
    entry.phaseStart = phaseStart;
    entry.phaseEnd = phaseEnd;
    entry.weightStart = weightStart;
    entry.weightEnd = weightEnd;
    // Pushes leave the current segment alone, so after a playing segment all pushes of one think
    // get the same start.
    entry.startTime = current.IsEmpty() ? Now() - kStartLead : current.endTime;
    // Without a positive duration, phases 0.25 to 0.75 of a 4 second animation last 2 seconds.
    const double length =
        duration > 0.0 ? duration : double(phaseEnd - phaseStart) * animation->GetLength();
    entry.endTime = entry.startTime + length;
    Pending().Add(entry);
}

void AIAnimationQueue::Advance() {
    // The old segment must be cleared before the flip: after it, Current() is the segment just
    // filled. References taken earlier keep their segment but change role, so callers must not use
    // them as current or pending past this call.
    Current().Clear();
    m_Front ^= 1;
}

// Cross-fades every entry of both segments over one shared span that begins at the pending start,
// cut at a quarter and three quarters. It changes neither segment; Update moves the pending times
// afterwards, from the returned end.
double AIAnimationQueue::Transition() {
    Segment& current = Current();
    Segment& pending = Pending();
    const bool currentCyclic = (current.flags & kFlagCyclic) != 0;
    const bool pendingCyclic = (pending.flags & kFlagCyclic) != 0;
    const double currentLength = current.GetDuration();
    const double pendingLength = pending.GetDuration();
    double blend;
    // Lengths of 1.0 and 0.4 blend for 0.4 when neither is cyclic and for 0.7 when both are; with
    // one cyclic segment its own length counts. The lower limit keeps a very short cycle from
    // switching abruptly.
    if (!currentCyclic && !pendingCyclic) {
        blend = std::min(currentLength, pendingLength);
    } else {
        if (currentCyclic && pendingCyclic)
            blend = 0.5 * (currentLength + pendingLength);
        else
            blend = currentCyclic ? currentLength : pendingLength;
        blend = std::max(blend, kMinimumCyclicBlend);
    }
    const double t[4] = {pending.startTime, pending.startTime + 0.25 * blend,
                         pending.startTime + 0.75 * blend, pending.startTime + blend};

    auto queue = [this, &t](const Entry& e, const float (&p)[4], const float (&w)[4]) {
        for (int i = 0; i < 3; ++i)
            m_BlendSet->QueueAnimation(e.animation, t[i], t[i + 1], p[i], p[i + 1], w[i], w[i + 1]);
    };
    for (const Entry& e : current.entries) {
        const float a = e.phaseStart, b = e.phaseEnd, c = e.weightStart, d = e.weightEnd;
        // A pose that does not cycle holds its last frame while it fades out.
        const float p[4] = {currentCyclic ? a : b, currentCyclic ? 0.75f * a + 0.25f * b : b,
                            currentCyclic ? 0.25f * a + 0.75f * b : b, b};
        // With weights of 1 at both ends this runs 1, 0.9, 0.1, 0 while the pending side runs 0,
        // 0.1, 0.9, 1, so the two add up to 1 at each of the four times.
        const float w[4] = {c, 0.9f * (0.75f * c + 0.25f * d), 0.1f * (0.25f * c + 0.75f * d), 0.0f};
        queue(e, p, w);
    }
    for (const Entry& e : pending.entries) {
        const float a = e.phaseStart, b = e.phaseEnd, c = e.weightStart, d = e.weightEnd;
        // A pose that does not cycle holds its first frame while it fades in.
        const float p[4] = {a, pendingCyclic ? 0.75f * a + 0.25f * b : a,
                            pendingCyclic ? 0.25f * a + 0.75f * b : a, pendingCyclic ? b : a};
        const float w[4] = {0.0f, 0.1f * (0.75f * c + 0.25f * d), 0.9f * (0.25f * c + 0.75f * d), d};
        queue(e, p, w);
    }
    // A non-cyclic pending entry is still at its first phase here, so playing it in full from this
    // time goes on without a jump in phase.
    return t[3];
}

// Needs the pushes of the think to be done, since it ends by making the pending segment current.
// With nothing pushed it still advances: the old segment is forgotten and the next push starts
// afresh, with no fade.
double AIAnimationQueue::Update() {
    const double now = Now();
    if (!m_BlendSet) return now;
    double result = now;
    Segment& pending = Pending();
    if (!pending.IsEmpty()) {
        m_BlendSet->Clear();
        const Segment& current = Current();
        // Kind 0 stands for mixed poses as well, so two segments of kind 0 do not count as alike
        // and are blended.
        const bool sameKind = current.kind == pending.kind && current.kind != 0;
        const bool outOfPlace = current.kind == kPoseOutOfPlace || pending.kind == kPoseOutOfPlace;
        bool play = true;
        if (!current.IsEmpty() && !sameKind && !outOfPlace) {
            const double blendEnd = Transition();
            result = blendEnd;
            if (pending.flags & kFlagPlayInFull) {
                const double length = pending.GetDuration();
                // The fade has used up the time from the pending start, so the full run is moved
                // behind it with its length kept: 10.0 to 12.0 after a fade ending at 10.4 becomes
                // 10.4 to 12.4. Without the flag the segment ends with the fade, and the next push
                // follows from there.
                pending.startTime = blendEnd;
                pending.endTime = blendEnd + length;
            } else {
                pending.endTime = blendEnd;
                play = false;
            }
        }
        if (play) {
            // Entries are played over the segment's whole span, not their own times, so a shorter
            // one is stretched to end with the longest.
            for (const Entry& e : pending.entries)
                m_BlendSet->QueueAnimation(e.animation, pending.startTime, pending.endTime,
                                           e.phaseStart, e.phaseEnd, e.weightStart, e.weightEnd);
            result = pending.endTime;
        }
    }
    Advance();
    return result;
}

double AIAnimationQueue::PlayNow(AIAnimation* animation, int32_t pose, int32_t flags,
                                 float transition, float phaseStart, float phaseEnd,
                                 double duration) {
    const double now = Now();
    if (!m_BlendSet || !animation) return now;
    Advance();
    const double length =
        duration > 0.0 ? duration : double(phaseEnd - phaseStart) * animation->GetLength();
    // The fade lies inside the length: a 2 second animation with a transition of 0.25 fades for
    // 0.5 seconds and still ends 2 seconds from now.
    const double end = now + length;
    if (pose == kPoseOutOfPlace || Current().kind == kPoseOutOfPlace) {
        m_BlendSet->Clear();
        m_BlendSet->QueueAnimation(animation, now, end, phaseStart, phaseEnd, 1.0f, 1.0f);
    } else {
        const double blendIn = now + double(transition) * length;
        if (flags & kFlagCyclic) {
            m_BlendSet->QueueTransition(animation, now, blendIn, 0.0f, transition, 1.0f, 1.0f);
            m_BlendSet->QueueAnimation(animation, blendIn, end, phaseStart, phaseEnd, transition, 1.0f);
        } else {
            m_BlendSet->QueueTransition(animation, now, blendIn, 0.0f, 0.0f, 1.0f, 1.0f);
            m_BlendSet->QueueAnimation(animation, blendIn, end, phaseStart, phaseEnd, 0.0f, 1.0f);
        }
    }
    Entry entry;
    entry.animation = animation;
    entry.pose = pose;
    entry.flags = flags;
    entry.phaseStart = phaseStart;
    entry.phaseEnd = phaseEnd;
    entry.weightStart = 1.0f;
    entry.weightEnd = 1.0f;
    entry.startTime = now;
    entry.endTime = end;
    // The entry goes through the pending segment so that the last Advance clears whatever had been
    // pushed before and leaves this animation current. The next push then starts at its end, and a
    // later Transition can fade it out from full weight.
    Pending().Add(entry);
    Advance();
    return end;
}

double AIAnimationQueue::PlayNowVariant(const ResourceObjectAnimationSet* set, int variant,
                                        int32_t pose, int32_t flags, float transition,
                                        float phaseStart, float phaseEnd, double duration) {
    return PlayNow(PickVariant(set, variant), pose, flags, transition, phaseStart, phaseEnd,
                   duration);
}

double AIAnimationQueue::GetBlendInTime() const {
    const Segment& current = Current();
    const Segment& pending = Pending();
    double time = pending.startTime;
    // The same test as in Update, written the other way round; the two must change together. With
    // nothing pending the start time is 0 and so is the answer, so ask after a push.
    const bool blended = (current.kind != pending.kind || current.kind == 0) &&
                         current.kind != kPoseOutOfPlace && pending.kind != kPoseOutOfPlace;
    if (!current.IsEmpty() && blended)
        time += std::min(current.GetDuration(), pending.GetDuration());
    return time;
}

bool AIAnimationQueue::HasPose(int32_t pose, int index) const {
    // Looks through the entries because the kind of a mixed segment is 0 and no longer tells which
    // poses are in it.
    for (const Entry& entry : GetSegment(index).entries)
        if (entry.pose == pose) return true;
    return false;
}
