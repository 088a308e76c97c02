// Watchable and Watcher: a pair of mix-in bases that let one object hold a pointer to another
// without it dangling. The holder derives from Watcher and watches the held object, which
// derives from Watchable; when the watchable goes, each of its watchers is told once per
// Watch it made, and clears its pointer.
//
//     class Weapon : public GameObject, public Watcher {
//         void SetOwner(Entity* owner) { Unwatch(m_Owner); m_Owner = owner; Watch(owner); }
//         void OnWatchableDestroyed(Watchable* gone) override {
//             if (gone == m_Owner) { Unwatch(m_Owner); m_Owner = nullptr; }
//         }
//     };
//
// Watching the same object twice makes two entries on both sides, each needing its own
// Unwatch. Both sides keep short lists in the order of watching.
//
// Safety beyond the notification rule: a watchable that goes takes itself out of every
// watcher that still lists it, even one whose override forgot to Unwatch; a watcher that goes
// takes itself out of everything it watches, and one destroyed while a watchable is telling
// its watchers is not told afterwards. Nothing is ever reached through freed memory.
#pragma once

#include <vector>

class Watcher;

class Watchable {
public:
    Watchable() = default;
    virtual ~Watchable();
    Watchable(const Watchable&) = delete;
    Watchable& operator=(const Watchable&) = delete;

    void AddWatcher(Watcher* watcher);     // appends; null is ignored
    void RemoveWatcher(Watcher* watcher);  // the first entry of the watcher, if any

    const std::vector<Watcher*>& GetWatchers() const { return m_Watchers; }

private:
    friend class Watcher;
    // A watcher going away: every entry of it leaves, and a notification under way skips it.
    void ForgetWatcher(Watcher* watcher);

    std::vector<Watcher*> m_Watchers;
    // While the destructor tells the watchers: the copy it walks, where gone watchers are
    // blanked out.
    std::vector<Watcher*>* m_Telling = nullptr;
};

class Watcher {
public:
    Watcher() = default;
    virtual ~Watcher();
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // Null does nothing; no test for an existing entry.
    void Watch(Watchable* watchable);
    // Null, or an object this watcher does not watch, does nothing.
    void Unwatch(Watchable* watchable);
    // Told while a watched object is destroyed, once per entry. Overrides unwatch the object
    // and clear the pointer they held; the base does nothing.
    virtual void OnWatchableDestroyed(Watchable* watchable);

    const std::vector<Watchable*>& GetWatched() const { return m_Watched; }

private:
    friend class Watchable;
    // The first entry of the watchable leaves this watcher's list; true when there was one.
    bool ForgetWatched(Watchable* watchable);

    std::vector<Watchable*> m_Watched;
};
