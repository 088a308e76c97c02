// AIAnimationBlendSet: the queue of timed animation requests every AI entity owns. Entity code
// never sets weights itself: it queues a request (from game time t0 to t1, play the animation
// from one fraction of its length to another, with a weight going from one value to another),
// either plain or as a transition that fades every earlier request out while the new one fades
// in. Once a frame the entity calls Advance with the game time, which turns each request into a
// time and a weight on its entry of the base set and normalises the weights; the entity then
// poses its model through the base set. A request that starts at the beginning of its animation
// may start the animation's sounds, placed on the entity or on one of its bones.
//
// The k-th blend drives the k-th entry of the base set. A request keeps contributing after its
// end only while it is the last one queued (it holds its final pose). The set keeps a history of
// the requests since the last Clear, for the network code, and its live requests (the last
// eight) travel in quick saves.
//
// Degenerate spans are settled so that no weight becomes NaN: a request whose end is not after
// its start is at its end from its start on, and a transition without a span fades nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "models/AnimationBlendSet.h"
#include "platform/math/MathTypes.h"

class AIAnimation;
class AIEntity;
class AudioPlayable;
class PQVariableSet;
class ResourceObjectAnimation;

// One queued request in the form that is evaluated.
struct AIAnimationBlend {
    uint32_t entry = 0;            // the index of the base entry it drives
    double startTime = 0.0;        // game time in seconds
    double inverseDuration = 0.0;  // 1 / (end - start); 0 when the request has no span
    float animationStart = 0.0f;   // fraction of the animation's length
    float animationSpan = 0.0f;    // end fraction - start fraction
    float weightStart = 0.0f;
    float weightSpan = 0.0f;

    // The end time: the start when the request has no span.
    double GetEndTime() const {
        return inverseDuration > 0.0 ? startTime + 1.0 / inverseDuration : startTime;
    }
    // Sets the span from the two times; an end not after the start leaves no span.
    void SetTimes(double start, double end);
    // Where the request stands at time t: its progress u (the end from the start on for a
    // request without a span; below 0 before its start).
    double Progress(double t) const;
    // Re-shapes the request so that its weight is multiplied by a ramp that is 1 at a and 0 at
    // b; nothing when b is not after a.
    void FadeOut(double a, double b);
};

// One request as it was asked for.
struct AIAnimationRequest {
    ResourceObjectAnimation* resource = nullptr;  // the owner of the animation
    double startTime = 0.0;                       // a transition's already moved 0.001 s earlier
    double endTime = 0.0;
    float animationStart = 0.0f;
    float animationEnd = 0.0f;
    float weightStart = 0.0f;
    float weightEnd = 0.0f;
    bool transition = false;
};

class AIAnimationBlendSet : public AnimationBlendSet {
public:
    static constexpr int kQuickSaveSlots = 8;
    // The flags of a request's sounds, and how much earlier a transition starts.
    static constexpr uint32_t kSoundPlayFlags = 0x409;
    static constexpr double kTransitionLead = 0.001;

    explicit AIAnimationBlendSet(AIEntity* owner = nullptr) : m_Owner(owner) {}
    // Clear, then every sound still attached goes back to its resource.
    ~AIAnimationBlendSet() override;
    AIAnimationBlendSet(const AIAnimationBlendSet&) = delete;
    AIAnimationBlendSet& operator=(const AIAnimationBlendSet&) = delete;

    void SetOwner(AIEntity* owner) { m_Owner = owner; }
    AIEntity* GetOwner() const { return m_Owner; }

    // A plain request. Starts the animation's sounds when a draw of the shared generator is not
    // above the animation's sound probability and the request starts at the animation's
    // beginning.
    void QueueAnimation(AIAnimation* animation, double t0, double t1, float a0, float a1, float w0,
                        float w1);
    // A request that fades in from 0 to 1 over [t0 - 0.001, t1] while every earlier request
    // fades out over the same span; its sounds start whatever its start fraction.
    void QueueTransition(AIAnimation* animation, double t0, double t1, float a0, float a1, float w0,
                         float w1);
    // Every blend's entry for the game time, then the weights normalised.
    void Advance(double t);
    // Drops every request and the history; sounds that have not started are stopped and handed
    // back, those already playing stay attached and play on.
    void Clear();

    // Adds "m_AnimSet" with its eight slot groups below the group.
    static void DeclareQuickSave(PQVariableSet* group);
    // The last eight blends, oldest first; the other slots empty.
    void WriteQuickSave(PQVariableSet* group);
    // Drops the blends and entries (sounds and history stay) and queues the slots again as plain
    // requests, up to the first empty slot, one whose animation is unknown, or one holding a
    // value that is not finite.
    void ReadQuickSave(PQVariableSet* group);

    const std::vector<AIAnimationBlend>& GetBlends() const { return m_Blends; }
    const std::vector<AIAnimationRequest>& GetHistory() const { return m_History; }
    const std::vector<AudioPlayable*>& GetSounds() const { return m_Sounds; }

private:
    // The request's history record, entry and blend (not yet appended).
    AIAnimationBlend MakeBlend(AIAnimation* animation, double t0, double t1, float a0, float a1,
                               float w0, float w1, bool transition);
    void StartSounds(AIAnimation* animation, double t0);
    // Where a request's sounds play: the entity, or the centre of the box of the sound bone's
    // model component through its instance matrix (the entity for a bone it does not have).
    Vec3 SoundPosition(const AIAnimation& animation) const;
    // The blend's entry for time t.
    void Update(const AIAnimationBlend& blend, double t, bool last);

    AIEntity* m_Owner = nullptr;
    std::vector<AIAnimationBlend> m_Blends;  // oldest first
    std::vector<AudioPlayable*> m_Sounds;    // positional sounds started by requests
    std::vector<AIAnimationRequest> m_History;
};
