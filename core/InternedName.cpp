/*
 * Turns texts into shared, reference-counted handles. Each InternedName holds one count on its
 * handle from construction to destruction, and all names reach one table through Tables().
 * Interning finds or makes the text's entry and raises its count; the release that brings a count
 * to 0 queues the handle for reuse, and the table is deleted once no text is held.
 */
#include "core/InternedName.h"

#include <cassert>
#include <utility>

// An empty text takes the general path only while it has no entry yet. InternEmpty calls back here
// in just that case, so the two cannot call each other endlessly.
uint32_t InternTable::Intern(const std::string& text) {
    if (text.empty() && m_Empty) return InternEmpty();
    auto found = m_Texts.find(text);
    if (found != m_Texts.end()) {
        ++found->second.count;
        return found->second.handle;
    }
    uint32_t handle;
    if (!m_FreeHandles.empty()) {
        handle = m_FreeHandles.front();
        m_FreeHandles.pop_front();
    } else {
        // With no handle waiting, the held texts use exactly 0 to size - 1, so with three held the
        // new one gets 3. The size must be read before the entry goes in.
        handle = static_cast<uint32_t>(GetSize());
    }
    TextMap::iterator entry;
    if (m_Spare) {
        m_Spare.key() = text;
        m_Spare.mapped() = Entry{handle, 1};
        entry = m_Texts.insert(std::move(m_Spare)).position;
        m_Spare = TextMap::node_type();
    } else {
        entry = m_Texts.emplace(text, Entry{handle, 1}).first;
    }
    if (handle >= m_Handles.size()) m_Handles.resize(size_t(handle) + 1, nullptr);
    m_Handles[handle] = &*entry;
    if (text.empty()) m_Empty = &*entry;
    return handle;
}

uint32_t InternTable::InternEmpty() {
    if (!m_Empty) return Intern(std::string());
    Entry& entry = m_Empty->second;
    if (entry.count++ > 0) return entry.handle;
    // Taken again after it was given back: a handle as a new text gets one.
    if (!m_FreeHandles.empty()) {
        entry.handle = m_FreeHandles.front();
        m_FreeHandles.pop_front();
    } else {
        // The count was raised above, so GetSize already includes the empty text: with three
        // others held it gives 4, and the handle is 3.
        entry.handle = static_cast<uint32_t>(GetSize() - 1);
    }
    if (entry.handle >= m_Handles.size()) m_Handles.resize(size_t(entry.handle) + 1, nullptr);
    m_Handles[entry.handle] = m_Empty;
    return entry.handle;
}

void InternTable::AddRef(uint32_t handle) {
    assert(handle < m_Handles.size() && m_Handles[handle]);
    ++m_Handles[handle]->second.count;
}

void InternTable::Release(uint32_t handle) {
    if (handle >= m_Handles.size() || !m_Handles[handle]) return;
    TextMap::value_type* entry = m_Handles[handle];
    if (--entry->second.count > 0) return;
    // With its slot null, a further Release of this handle does nothing until the handle is given
    // out again.
    m_Handles[handle] = nullptr;
    m_FreeHandles.push_back(handle);
    if (entry == m_Empty) return;  // kept, with count 0
    auto found = m_Texts.find(entry->first);
    if (m_Spare) {
        m_Texts.erase(found);
    } else {
        m_Spare = m_Texts.extract(found);
    }
}

// The reference is good only while the text is held: after the last release its entry may be
// erased, or its key overwritten by the next new text.
const std::string& InternTable::GetText(uint32_t handle) const {
    static const std::string none;
    return handle < m_Handles.size() && m_Handles[handle] ? m_Handles[handle]->first : none;
}

int InternTable::GetCount(const std::string& text) const {
    auto found = m_Texts.find(text);
    return found == m_Texts.end() ? 0 : found->second.count;
}

namespace {

// A plain pointer is constant-initialised, so it is valid before any dynamic initialiser runs;
// the table behind it is made by the first name and freed with the last.
InternTable*& Tables() {
    static InternTable* tables = nullptr;
    return tables;
}

uint32_t InternText(const std::string& text) {
    InternTable*& tables = Tables();
    if (!tables) tables = new InternTable;
    return tables->Intern(text);
}

uint32_t InternEmptyText() {
    InternTable*& tables = Tables();
    if (!tables) tables = new InternTable;
    return tables->InternEmpty();
}

void ReleaseHandle(uint32_t handle) {
    InternTable*& tables = Tables();
    if (!tables) return;
    tables->Release(handle);
    // GetSize leaves out an empty text kept with count 0, so that entry does not keep the table
    // alive.
    if (tables->GetSize() == 0) {
        delete tables;
        tables = nullptr;
    }
}

}  // namespace

InternedName::InternedName(const char* text)
    : m_Handle(text && *text ? InternText(text) : InternEmptyText()) {}

InternedName::InternedName(const std::string& text) : m_Handle(InternText(text)) {}

// The other name holds a count, so the table exists and the handle is live.
InternedName::InternedName(const InternedName& other) : m_Handle(other.m_Handle) {
    Tables()->AddRef(m_Handle);
}

InternedName& InternedName::operator=(const InternedName& other) {
    if (other.m_Handle == m_Handle) return *this;
    Tables()->AddRef(other.m_Handle);
    uint32_t old = m_Handle;
    m_Handle = other.m_Handle;
    ReleaseHandle(old);
    return *this;
}

// Each handle has as many holders after the swap as before, so no count changes.
InternedName& InternedName::operator=(InternedName&& other) noexcept {
    std::swap(m_Handle, other.m_Handle);
    return *this;
}

InternedName::~InternedName() {
    ReleaseHandle(m_Handle);
}

const std::string& InternedName::GetText() const {
    return Tables()->GetText(m_Handle);
}

size_t InternedName::GetTableSize() {
    return Tables() ? Tables()->GetSize() : 0;
}

int InternedName::GetTextCount(const std::string& text) {
    return Tables() ? Tables()->GetCount(text) : 0;
}

std::ostream& operator<<(std::ostream& out, const InternedName& name) {
    return out << name.GetText();
}
