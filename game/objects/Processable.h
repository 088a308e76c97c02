// Processable: the per-frame mix-in. While active, an object sits in one of the current
// session's three process lists, chosen by its process group (0 by default, 1 the player, 2 the
// player's weapons, their projectiles and every particle system), and the session calls its
// ProcessFrame once per running frame, group 0 first, so the player moves after everything
// else and its shots and effects follow it.
//
// A deactivation asked for from inside the object's own ProcessFrame cannot unlink the node
// that the pass stands on: it is carried out later by an EventSetActive queued at game time
// -1.0, which the event queue runs before the lists of the next running frame.
//
// ProcessLists holds the three lists. The session owns one and makes it current; the lists
// live here, below the session, because every entity class derives from Processable. Each list
// is an array of pointers in list order, walked front to back: an object that leaves only
// empties its entry, and the emptied entries are squeezed out between passes. The pass touches
// nothing but the array and the objects, and reads ahead of itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class Abstract;
class Processable;

class ProcessLists {
public:
    static constexpr int kGroupCount = 3;
    // An object's entry in its group's list.
    using Position = uint32_t;

    ProcessLists() = default;
    // Objects still listed forget their place (they stay alive); a current list set stops
    // being current.
    ~ProcessLists();
    ProcessLists(const ProcessLists&) = delete;
    ProcessLists& operator=(const ProcessLists&) = delete;

    // Appends the object at the end of the list of its current group (a group outside 0..2
    // counts as 0).
    Position Add(Processable* processable);
    // Takes the object out of its list. Its entry is only emptied, so an object that goes
    // inside its own call, or inside the call of another, leaves the pass standing.
    void Remove(Processable* processable, Position position);

    // The per-frame pass: every list in group order, each object in list order, the next entry
    // read after the call returned. Objects appended to the list being walked or to a later
    // one are processed in the same pass. A call from inside the pass does nothing.
    void ProcessAll();

    size_t GetCount(int group) const;
    size_t GetTotalCount() const;
    bool IsProcessing() const { return m_Walking; }
    // True inside the pass once the object being processed has left its list, which during
    // its own call only its destruction does.
    bool IsCurrentGone() const { return m_Walking && m_CurrentRemoved; }
    // The object whose own call the pass is in; none between calls.
    const Processable* GetCurrentObject() const { return m_CurrentObject; }

    // The lists that new processables join; none when no session is current.
    static ProcessLists* GetCurrent();
    static void SetCurrent(ProcessLists* lists);

    // While the frame profile is on, each object's call of the pass is timed and counted to the
    // part (a frameprofile::Part) that the sorter names for the object, asked before the call
    // (the object may go inside it); a negative answer counts it nowhere. The sorter is the
    // caller's; none counts nothing.
    class CallSorter {
    public:
        virtual ~CallSorter() = default;
        virtual int PartOf(const Processable& object) = 0;
    };
    static void SetCallSorter(CallSorter* sorter);

private:
    struct List {
        std::vector<Processable*> entries;  // in list order; null where an object left
        size_t count = 0;                   // the objects listed
    };
    // Squeezes the emptied entries out of a list, moving each object's position with it.
    void Compact(List& list);

    std::array<List, kGroupCount> m_Lists;
    bool m_Walking = false;
    int m_CurrentGroup = -1;
    Position m_Current = 0;                   // the entry being processed, while walking
    Processable* m_CurrentObject = nullptr;  // its object, until it returns or leaves
    bool m_CurrentRemoved = false;            // it was removed during its own call
};

// Aligned to 32 bytes, with 24 bytes of its own: the table pointer and the lists, which the
// pass reads of every object, and the first bytes of a derived class's own fields when
// Processable is its last base, lie in one cache line.
class alignas(32) Processable {
public:
    // Active and listed in group 0 of the current session's lists; without a session the
    // object is active but listed nowhere.
    Processable();
    // An active object leaves its list; a pending deferred deactivation is cancelled.
    virtual ~Processable();
    Processable(const Processable&) = delete;
    Processable& operator=(const Processable&) = delete;

    // Called after every change of the active state.
    virtual void OnProcessActiveChanged(bool active);
    // The object's per-frame work.
    virtual void Process();
    // What the session calls once per frame: Process, then PostProcess.
    virtual void ProcessFrame();
    // Work that must follow the per-frame work.
    virtual void PostProcess();

    void SetActive(bool active);
    void SetProcessGroup(int group);

    bool IsActive() const { return m_Active; }
    bool IsRegistered() const { return m_Lists != nullptr; }
    bool IsBlocked() const { return m_Blocked; }
    int GetProcessGroup() const { return m_Group; }
    // False only inside the object's own call from the pass, which stands on its entry. Read
    // from the lists, so that the pass writes nothing into the objects it walks.
    bool MayLeaveListNow() const { return !m_Lists || m_Lists->GetCurrentObject() != this; }

protected:
    // Refuses every later activation (a dead entity).
    void SetBlocked(bool blocked) { m_Blocked = blocked; }

private:
    friend class ProcessLists;
    friend class EventSetActive;
    void Register();
    void Unregister();
    // The EventSetActive queued by a deferred deactivation (checked live before use), kept
    // aside from the object: few objects ever have one waiting.
    Abstract* GetPendingDeactivation() const;
    void SetPendingDeactivation(Abstract* event);
    // Forgets it when it is that event.
    void ForgetPendingDeactivation(const Abstract* event);

    // What the pass reads of every object, right after the object's table pointer; the rest
    // after it. A list holds fewer than 2^30 entries.
    ProcessLists* m_Lists = nullptr;  // the lists holding m_Position; none when not registered
    ProcessLists::Position m_Position : 30 = 0;
    bool m_Active : 1 = false;
    bool m_Blocked : 1 = false;
    int32_t m_Group = 0;
};
