#include "core/Watcher.h"

#include <algorithm>

namespace {

template <class T>
bool EraseFirst(std::vector<T*>& list, T* item) {
    auto found = std::find(list.begin(), list.end(), item);
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

}  // namespace

// ---- Watchable --------------------------------------------------------------------------------

Watchable::~Watchable() {
    // Walk a copy: each override unwatches, which changes the live list. A watcher destroyed
    // meanwhile is blanked out of the copy by ForgetWatcher.
    std::vector<Watcher*> telling = m_Watchers;
    m_Telling = &telling;
    for (Watcher*& watcher : telling) {
        if (watcher) watcher->OnWatchableDestroyed(this);
    }
    m_Telling = nullptr;

    // Entries still here belong to watchers that did not unwatch: take this object out of
    // them so that they never reach it again.
    for (Watcher* watcher : m_Watchers) watcher->ForgetWatched(this);
    m_Watchers.clear();
}

void Watchable::AddWatcher(Watcher* watcher) {
    if (watcher) m_Watchers.push_back(watcher);
}

void Watchable::RemoveWatcher(Watcher* watcher) {
    EraseFirst(m_Watchers, watcher);
}

void Watchable::ForgetWatcher(Watcher* watcher) {
    std::erase(m_Watchers, watcher);
    if (m_Telling) std::replace(m_Telling->begin(), m_Telling->end(), watcher, (Watcher*)nullptr);
}

// ---- Watcher ----------------------------------------------------------------------------------

Watcher::~Watcher() {
    // Every watched object is alive: a watchable that goes takes itself out of this list.
    std::vector<Watchable*> watched;
    watched.swap(m_Watched);
    for (Watchable* watchable : watched) watchable->ForgetWatcher(this);
}

void Watcher::Watch(Watchable* watchable) {
    if (!watchable) return;
    watchable->AddWatcher(this);
    m_Watched.push_back(watchable);
}

void Watcher::Unwatch(Watchable* watchable) {
    // Only an object in the list is known to be alive.
    if (!watchable || !ForgetWatched(watchable)) return;
    watchable->RemoveWatcher(this);
}

void Watcher::OnWatchableDestroyed(Watchable*) {}

bool Watcher::ForgetWatched(Watchable* watchable) {
    return EraseFirst(m_Watched, watchable);
}
