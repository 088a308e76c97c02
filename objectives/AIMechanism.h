// The parts doors, lifts and switches share. Each of them is a placed, animated model with a
// machine of four states: two rest states (0 and 2) and two moves (1 from 0 towards 2, 3 from 2
// back to 0). They have no base class of their own, because their main bases differ (a door and
// a lift are dynamic models, a switch a plain world model); each holds these parts instead:
// - MechanismStateActions: the four action lists run on entering each state;
// - MechanismSounds: the named sound effects and the playables made of them;
// - MechanismTravel: the two animations, the travel times, the position factor's steps and
//   the poses;
// - MechanismNearby: the objects around a moving mechanism, told before and after each move;
// - MechanismQuickSave: the quick-save group, with the processing flag and the position factor.
// Every kept pointer (action lists, playables) is checked live and of its class before use.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "audio/ResourceSound.h"
#include "core/PQVariableLock.h"
#include "core/Watcher.h"
#include "models/ResourceObjectAnimation.h"
#include "platform/math/MathTypes.h"
#include "resources/ResourcePtr.h"

class AIActionList;
class AudioPlayable;
class AudioPlayable3DExtended;
class Processable;
class PQVariable;
class PQVariableSet;
class RenModelInstance;
class WorldObject;

namespace mechanism {

// One-shot sounds play at once beside the others; repeating ones add the repeat bit.
constexpr uint32_t kPlayOnce = 0x0009;
constexpr uint32_t kPlayRepeating = 0x0109;
// The margin around a moving mechanism's bounds within which objects are told of the move.
constexpr float kNearbyMargin = 10.0f;

// Whether the registry is in play.
bool InPlay();

// The session clock's step of this frame, in seconds; 0 without a session.
double FrameStep();

// The state read from an enumeration property: 0 to 3, else the state held (the count of the
// enumeration and anything past it are refused).
int32_t CheckedState(int32_t read, int32_t held);

// A property set member made and added to the set, bound to the field.
void AddBool(PQVariableSet& set, const char* name, bool* field);
void AddInt(PQVariableSet& set, const char* name, int32_t* field);
void AddFloat(PQVariableSet& set, const char* name, float* field);

// The four "StateActions" references, named after the states.
class MechanismStateActions {
public:
    using Names = std::array<const char*, 4>;
    explicit MechanismStateActions(const Names& names) : m_Names(names) {}

    // Adds the set "StateActions" with its four references to the owner's set.
    void Declare(PQVariableSet& owner) const;
    // Each reference's target when it is an action list; none otherwise.
    void Read(const PQVariableSet& owner);
    void Write(PQVariableSet& owner) const;
    // Runs the state's list, when it lives and is an action list, with no triggerer.
    void Run(int32_t state) const;
    AIActionList* Get(int32_t state) const;

private:
    Names m_Names;
    std::array<AIActionList*, 4> m_Lists{};  // checked live before use
};

// The named sounds of the "SoundEffects" set and their playables.
class MechanismSounds : public Watcher {
public:
    static constexpr size_t kMaxSounds = 6;
    MechanismSounds(std::initializer_list<const char*> names);
    // Gives every playable back.
    ~MechanismSounds() override;

    // Adds the set "SoundEffects" with one reference a sound; the set is returned for members
    // a class adds after them.
    PQVariableSet* Declare(PQVariableSet& owner) const;
    void Read(const PQVariableSet& owner);
    void Write(PQVariableSet& owner) const;

    // One playable per sound present, the old ones given back first; the positional ones are
    // placed at the point.
    void MakePlayables(const Vec3& at);
    void ReleasePlayables();
    // Every positional playable to the point.
    void Place(const Vec3& at);
    // A missing playable is skipped.
    void Play(size_t index, uint32_t flags) const;
    void Stop(size_t index) const;
    bool HasPlayable(size_t index) const { return index < m_Count && m_Slots[index].playable; }
    AudioPlayable* GetPlayable(size_t index) const { return index < m_Count ? m_Slots[index].playable : nullptr; }
    ResourceSound* GetSound(size_t index) const { return index < m_Count ? m_Slots[index].sound.Get() : nullptr; }

    // The audio layer took a playable (at the end of a level): it is forgotten.
    void OnWatchableDestroyed(Watchable* watchable) override;

private:
    struct Slot {
        const char* name = nullptr;
        ResourcePtr<ResourceSound> sound;
        AudioPlayable* playable = nullptr;
        AudioPlayable3DExtended* placed = nullptr;
        const Watchable* watched = nullptr;
    };
    std::array<Slot, kMaxSounds> m_Slots;
    size_t m_Count = 0;
};

// The two animations of a mechanism, the move from state 0 to 2 (forward) and from 2 to 0
// (backward), and how far along its travel it stands.
class MechanismTravel {
public:
    MechanismTravel(const char* forwardName, const char* backwardName)
        : m_ForwardName(forwardName), m_BackwardName(backwardName) {}

    // The two references in the owner's set (an object that is no animation counts as none).
    void Declare(PQVariableSet& owner) const;
    void Read(const PQVariableSet& owner);
    void Write(PQVariableSet& owner) const;

    // Forward time: the forward animation's length, else the backward one's, else 0; the
    // backward time the other way round.
    void ComputeTimes();
    float GetForwardTime() const { return m_ForwardTime; }
    float GetBackwardTime() const { return m_BackwardTime; }

    // One frame of a move: the factor grows by step / forward time (state 1) or shrinks by
    // step / backward time (state 3); true when it passed its end, where it is then held. A
    // factor exactly on the end has not arrived yet; a time of 0 arrives at once.
    static bool StepForward(float& factor, double step, float time);
    static bool StepBackward(float& factor, double step, float time);

    // The pose of the move towards state 2 at the factor: the forward animation at factor ×
    // forward time, else the backward one at (1 − factor) × forward time.
    void PoseForward(RenModelInstance& instance, float factor) const;
    // The move back: the backward animation at (1 − factor) × backward time, else the forward
    // one at factor × backward time.
    void PoseBackward(RenModelInstance& instance, float factor) const;
    // A rest pose: at the end of the travel the forward animation at its length (the backward
    // one at 0 first when `preferBackward`), at the start the forward one at 0, else the
    // backward one at its length.
    void PoseRest(RenModelInstance& instance, bool atEnd, bool preferBackward) const;
    // While a quick save is read, the pose of the saved factor (the move towards state 2) and
    // true; nothing and false otherwise.
    bool PoseSaved(RenModelInstance& instance, float factor) const;
    // The pose outside play: the saved factor's while a quick save is read (the rest pose would
    // undo the pose the level start gives it from that factor), else the rest pose.
    void PoseStanding(RenModelInstance& instance, float factor, bool atEnd, bool preferBackward) const {
        if (!PoseSaved(instance, factor)) PoseRest(instance, atEnd, preferBackward);
    }

    // A clip before the properties are read (a kind's own default).
    void SetBackward(ResourceObjectAnimation* clip) { m_Backward.Set(clip); }

    ResourceObjectAnimation* GetForward() const { return m_Forward.Get(); }
    ResourceObjectAnimation* GetBackward() const { return m_Backward.Get(); }
    // The time at which a pose was last asked of each animation; -1 before any (for checks).
    float GetLastPoseTime() const { return m_LastPoseTime; }
    const ResourceObjectAnimation* GetLastPosed() const { return m_LastPosed; }

private:
    void Pose(RenModelInstance& instance, ResourceObjectAnimation* clip, float seconds) const;
    static float Length(const ResourceObjectAnimation* clip);

    const char* m_ForwardName;
    const char* m_BackwardName;
    ResourcePtr<ResourceObjectAnimation> m_Forward;
    ResourcePtr<ResourceObjectAnimation> m_Backward;
    float m_ForwardTime = 0.0f;
    float m_BackwardTime = 0.0f;
    mutable float m_LastPoseTime = -1.0f;
    mutable const ResourceObjectAnimation* m_LastPosed = nullptr;
};

// The world objects around a moving mechanism: its bounds grown by the margin on every side,
// collected from the root context before a move and told again after it.
class MechanismNearby {
public:
    // Collects and tells each object OnMoverPreMove (the mechanism's own bounds overlap the box
    // too: it is told like the others, and its own hooks do nothing).
    void BeforeMove(WorldObject& mover);
    // Tells each collected object still alive OnMoverPostMove, then forgets them.
    void AfterMove(WorldObject& mover);
    const std::vector<WorldObject*>& GetCollected() const { return m_Objects; }

private:
    std::vector<WorldObject*> m_Objects;
};

// The quick-save group of a mechanism: the processing flag ("GetIsActive") and the position
// factor first, then the kind's own members. Outside the writing of a quick save it is locked
// against validation.
class MechanismQuickSave {
public:
    MechanismQuickSave(const char* group, const char* factor) : m_Group(group), m_Factor(factor) {}

    // Adds the group to the owner's set: the flag, the factor, then the kind's members.
    void Declare(PQVariableSet& owner, bool active, float factor, std::initializer_list<PQVariable*> more) const;
    // While a quick save is read: the flag and the factor (a damaged save may hold any number:
    // it is kept on its travel) taken from the group, which is returned for the kind's own
    // members; none otherwise.
    const PQVariableSet* Read(const PQVariableSet& owner, Processable& object, float& factor) const;
    // While a quick save is written: the flag, the factor and what `more` writes of the kind's
    // own members into the group, unlocked meanwhile.
    template <class WriteMore>
    void Write(PQVariableSet& owner, const Processable& object, float factor, WriteMore&& more) const {
        if (PQVariableSet* group = BeginWrite(owner, object, factor)) {
            more(*group);
            EndWrite(*group);
        }
    }

private:
    PQVariableSet* BeginWrite(PQVariableSet& owner, const Processable& object, float factor) const;
    static void EndWrite(PQVariableSet& group);

    const char* m_Group;
    const char* m_Factor;
};

}  // namespace mechanism
