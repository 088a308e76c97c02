// The base of objects that follow one editor document. Watchers are kept per document, in the
// order they were made, in one program-wide map, and the notifiers tell each watcher of a
// document about that document's events.
#pragma once

#include <cstddef>
#include <cstdint>

class PQDocument;

class DocumentWatcher {
public:
    // Joins the map after the document's other watchers.
    explicit DocumentWatcher(PQDocument* document);
    // Leaves the map, whatever happened to the document.
    virtual ~DocumentWatcher() = 0;
    DocumentWatcher(const DocumentWatcher&) = delete;
    DocumentWatcher& operator=(const DocumentWatcher&) = delete;

    virtual void OnDocumentNotify(int32_t, int32_t) {}
    virtual void OnDocumentNotifyA() {}
    virtual void OnDocumentNotifyB() {}
    virtual void OnDocumentNotifyC() {}
    virtual void OnDocumentNotifyD() {}
    // The document is going: the watcher's document is already none.
    virtual void OnDocumentGone() {}

    PQDocument* GetDocument() const { return m_Document; }

    // Each tells every watcher of the document, in the order they were made. A hook may make or
    // delete watchers of the same document: those it deletes are not told any more, those it
    // makes are told from the next notification on.
    static void NotifyWatchers(PQDocument* document, int32_t a, int32_t b);
    static void NotifyWatchersA(PQDocument* document);
    static void NotifyWatchersB(PQDocument* document);
    static void NotifyWatchersC(PQDocument* document);
    static void NotifyWatchersD(PQDocument* document);
    // Every watcher of the document forgets it and is told; the document's entries leave the
    // map, so none outlives its watcher.
    static void NotifyDocumentGone(PQDocument* document);

    // Watchers in the map for the document (all documents for none).
    static size_t CountWatchers(const PQDocument* document);

private:
    PQDocument* m_Document;
    uint64_t m_Serial;  // tells a watcher from a later one made at the same address
};
