#include "editor/DocumentWatcher.h"

#include <map>
#include <vector>

namespace {

struct Entry {
    DocumentWatcher* watcher;
    uint64_t serial;
};

// Equal keys keep their insertion order, so a document's watchers stay in the order made.
std::multimap<PQDocument*, Entry>& WatcherMap() {
    static std::multimap<PQDocument*, Entry> map;
    return map;
}

uint64_t g_nextSerial = 1;

bool IsStillWatching(PQDocument* document, const Entry& entry) {
    auto [first, last] = WatcherMap().equal_range(document);
    for (auto it = first; it != last; ++it)
        if (it->second.watcher == entry.watcher && it->second.serial == entry.serial) return true;
    return false;
}

// The watchers as they stand when the notification starts: a hook that changes the map cannot
// break the walk, and a watcher deleted by an earlier hook is skipped.
template <class Call>
void ForEachWatcher(PQDocument* document, Call call) {
    std::vector<Entry> entries;
    auto [first, last] = WatcherMap().equal_range(document);
    for (auto it = first; it != last; ++it) entries.push_back(it->second);
    for (const Entry& entry : entries)
        if (IsStillWatching(document, entry)) call(entry.watcher);
}

}  // namespace

DocumentWatcher::DocumentWatcher(PQDocument* document) : m_Document(document), m_Serial(g_nextSerial++) {
    WatcherMap().emplace(document, Entry{this, m_Serial});
}

DocumentWatcher::~DocumentWatcher() {
    auto& map = WatcherMap();
    for (auto it = map.begin(); it != map.end(); ++it) {
        if (it->second.watcher == this && it->second.serial == m_Serial) {
            map.erase(it);
            return;
        }
    }
}

void DocumentWatcher::NotifyWatchers(PQDocument* document, int32_t a, int32_t b) {
    ForEachWatcher(document, [&](DocumentWatcher* w) { w->OnDocumentNotify(a, b); });
}

void DocumentWatcher::NotifyWatchersA(PQDocument* document) {
    ForEachWatcher(document, [](DocumentWatcher* w) { w->OnDocumentNotifyA(); });
}

void DocumentWatcher::NotifyWatchersB(PQDocument* document) {
    ForEachWatcher(document, [](DocumentWatcher* w) { w->OnDocumentNotifyB(); });
}

void DocumentWatcher::NotifyWatchersC(PQDocument* document) {
    ForEachWatcher(document, [](DocumentWatcher* w) { w->OnDocumentNotifyC(); });
}

void DocumentWatcher::NotifyWatchersD(PQDocument* document) {
    ForEachWatcher(document, [](DocumentWatcher* w) { w->OnDocumentNotifyD(); });
}

void DocumentWatcher::NotifyDocumentGone(PQDocument* document) {
    ForEachWatcher(document, [&](DocumentWatcher* w) {
        w->m_Document = nullptr;
        w->OnDocumentGone();
    });
    // The entries go with the document; a watcher made for it during the walk goes too, as its
    // document is gone.
    auto [first, last] = WatcherMap().equal_range(document);
    for (auto it = first; it != last;) {
        it->second.watcher->m_Document = nullptr;
        it = WatcherMap().erase(it);
    }
}

size_t DocumentWatcher::CountWatchers(const PQDocument* document) {
    if (!document) return WatcherMap().size();
    return WatcherMap().count(const_cast<PQDocument*>(document));
}
