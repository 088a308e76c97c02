#include "core/Abstract.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/HookRegistry.h"
#include "core/NetworkLink.h"
#include "core/ObjectNameIndex.h"
#include "core/PQVariable.h"
#include "core/StringUtil.h"
#include "core/VariableSetCount.h"

namespace {

// Serial numbers start at 1: 0 is what a networked record sends for "no object", so no object
// may carry it (the first object made would otherwise read as nobody).
uint32_t NextSerialNumber() {
    static uint32_t counter = 1;
    return counter++;
}

NetworkLink*& Link() {
    static NetworkLink* link = nullptr;
    return link;
}

// Counted where the link is handed out.
const HookUseCounter kNetworkLinkHook("core/NetworkLink.h:SetNetworkLink", [] { return Link() != nullptr; });

void WriteTabs(std::ostream& out, int depth) {
    for (int i = 0; i < depth; ++i) out << '\t';
}

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Where the search for a free numbered name of a base may start: every number below `next`
// was found taken while the name index had erased `erasures` entries. While it has erased none
// since, those names are all taken still, so the objects a level or a model names by the
// thousand from one base try each number once, not every number below their own. Kept only
// for bases whose search went past a few numbers, which few bases do.
struct NumberHint {
    unsigned next = 1;
    uint64_t erasures = 0;
};
constexpr unsigned kHintedFrom = 8;

std::unordered_map<std::string, NumberHint>& NumberHints() {
    static auto& hints = *new std::unordered_map<std::string, NumberHint>;
    return hints;
}

}  // namespace

void SetNetworkLink(NetworkLink* link) {
    Link() = link;
}
NetworkLink* GetNetworkLink() {
    if (Link()) kNetworkLinkHook.Count();
    return Link();
}

InternedName MakeClassKey(const char* className) {
    return InternedName("class_" + MakeIdentifier(className));
}

// ---- Life -------------------------------------------------------------------------------------

Abstract::Abstract(bool untracked) : m_SerialNumber(NextSerialNumber()), m_Untracked(untracked) {
    ObjectRegistry::Instance().Register(this);
}

Abstract::~Abstract() {
    ObjectRegistry& registry = ObjectRegistry::Instance();

    // Observers are kept as raw pointers: tell only those still alive.
    if (m_Links) {
        std::vector<Abstract*> observers(m_Links->observers.begin(), m_Links->observers.end());
        for (Abstract* observer : observers) {
            if (Abstract* live = registry.FindLive(observer)) live->OnObservedDeleted(this);
        }
    }

    NetworkLink* link = GetNetworkLink();
    if (link && link->IsGameRunning()) link->RemoveNetEntity(this);
    DeleteNetObject();

    if (m_NameIndexed) ObjectNameIndex::Instance().Erase(m_Name);
    m_NameIndexed = false;
    if (m_HasName) {
        m_Name.clear();
        m_HasName = false;
    }

    registry.Unregister(this);

    delete m_VariableSet;
    m_VariableSet = nullptr;
    delete m_Links;
    m_Links = nullptr;
}

void Abstract::OnObservedDeleted(Abstract*) {}
void Abstract::ReservedHookA(Abstract*) {}
void Abstract::ReservedHookB(Abstract*) {}

// ---- Variable set -----------------------------------------------------------------------------

namespace {
uint64_t g_VariableSetsMade = 0;
}  // namespace

uint64_t VariableSetsMade() {
    return g_VariableSetsMade;
}

void Abstract::EnsureVariableSet() {
    ++g_VariableSetsMade;
    // Every object of a class declares the same members: the list is given the room the last
    // object of the class needed, instead of growing step by step (a level makes thousands).
    // Never destroyed: objects may still be made or saved while the program exits.
    static std::vector<uint32_t>& sizeOfClass = *new std::vector<uint32_t>;
    constexpr uint32_t kMostRemembered = 1u << 16;  // handles are dense; a stray one is let be
    const uint32_t handle = GetClassKey().GetHandle();
    m_VariableSet = new PQVariableSet();
    m_VariableSet->SetOwner(this);
    if (handle < sizeOfClass.size() && sizeOfClass[handle] > 0)
        m_VariableSet->Reserve(sizeOfClass[handle]);
    DeclareVariables();
    if (handle < kMostRemembered && m_VariableSet) {
        if (handle >= sizeOfClass.size()) sizeOfClass.resize(handle + 1, 0);
        sizeOfClass[handle] = uint32_t(m_VariableSet->GetCount());
    }
}

PQVariableSet* Abstract::GetVariableSet() {
    if (!m_VariableSet) EnsureVariableSet();
    return m_VariableSet;
}

void Abstract::FreeVariableSet() {
    delete m_VariableSet;
    m_VariableSet = nullptr;
}

// ---- Name -------------------------------------------------------------------------------------

const std::string& Abstract::GetName() {
    if (!m_HasName) {
        ObjectNameIndex::Instance().AssignEmptyName(this, m_Name);
        m_HasName = true;
        m_NameIndexed = true;
    }
    return m_Name;
}

bool Abstract::SetName(const std::string& name) {
    if (m_HasName && m_Name == name) return true;
    ObjectNameIndex& index = ObjectNameIndex::Instance();
    if (!index.Add(name, this)) return false;  // another object holds it: nothing changes
    if (m_NameIndexed) index.Erase(m_Name);
    m_Name = name;
    m_HasName = true;
    m_NameIndexed = true;
    ObjectRegistry::Instance().OnObjectRenamed(this);
    return true;
}

void Abstract::GenerateUniqueName(const std::string& baseName, bool tryBaseFirst, unsigned limit) {
    std::string base = baseName;
    if (!base.empty() && !IsAsciiLetter(base[0])) base.insert(0, "a");
    if (m_HasName && m_Name == base) return;
    if (tryBaseFirst && SetName(base)) return;

    std::string::size_type keep = base.find_last_not_of("_0123456789");
    base.erase(keep == std::string::npos ? 0 : keep + 1);

    // An object that holds one of the base's numbered names would come to its own name and
    // keep it: it searches from the first number, as does any search after an erasure.
    const ObjectNameIndex& index = ObjectNameIndex::Instance();
    const bool hinted = !m_HasName || m_Name.compare(0, base.size(), base) != 0;
    std::unordered_map<std::string, NumberHint>& hints = NumberHints();
    const auto hint = hinted ? hints.find(base) : hints.end();
    const bool kept = hint != hints.end();
    const uint64_t erasures = index.GetErasures();
    const unsigned first = kept && hint->second.erasures == erasures ? hint->second.next : 1;
    // The numbers below `next` are known taken, unless a name was erased on the way. Looked up
    // again: naming an object binds its references, which may name other objects meanwhile.
    const auto remember = [&](unsigned next) {
        if (!hinted || index.GetErasures() != erasures) return;
        if (kept || next > kHintedFrom) hints[base] = NumberHint{next, erasures};
    };

    char number[16];
    for (unsigned n = first; n < limit; ++n) {
        std::snprintf(number, sizeof number, "_%04u", n);
        if (SetName(base + number)) {
            remember(n + 1);
            return;
        }
    }
    remember(std::max(first, limit));
}

// ---- References and observers -----------------------------------------------------------------

Abstract::Links& Abstract::MakeLinks() {
    if (!m_Links) m_Links = new Links;
    return *m_Links;
}

Abstract::BackReferencePosition Abstract::AddReference(PQVariableAbstractRef* reference) {
    // A load binds a target's references in the order their variables were made, which is
    // mostly the order of their addresses: a reference after the last is put there at once,
    // without a walk from the root of a set that grows by the thousand. Any other goes where
    // it belongs, as before.
    BackReferenceSet& references = MakeLinks().backReferences;
    return references.insert(references.end(), reference);
}

const Abstract::BackReferenceSet& Abstract::GetBackReferences() const {
    static const BackReferenceSet& none = *new BackReferenceSet;
    return m_Links ? m_Links->backReferences : none;
}

void Abstract::AddObserver(Abstract* observer) {
    if (observer) MakeLinks().observers.insert(observer);
}

void Abstract::NotifyObserversDeleted() {
    if (!m_Links) return;
    std::vector<Abstract*> observers(m_Links->observers.begin(), m_Links->observers.end());
    for (Abstract* observer : observers) {
        if (Abstract* live = ObjectRegistry::Instance().FindLive(observer))
            live->OnObservedDeleted(this);
    }
}

void Abstract::NotifyObserversHookA() {
    if (!m_Links) return;
    std::vector<Abstract*> observers(m_Links->observers.begin(), m_Links->observers.end());
    for (Abstract* observer : observers) {
        if (Abstract* live = ObjectRegistry::Instance().FindLive(observer))
            live->ReservedHookA(this);
    }
}

void Abstract::NotifyObserversHookB() {
    if (!m_Links) return;
    std::vector<Abstract*> observers(m_Links->observers.begin(), m_Links->observers.end());
    for (Abstract* observer : observers) {
        if (Abstract* live = ObjectRegistry::Instance().FindLive(observer))
            live->ReservedHookB(this);
    }
}

// ---- Network link -----------------------------------------------------------------------------

void Abstract::CreateNetObject(uint8_t kind, uint32_t id, uint32_t value, uint8_t state) {
    NetworkLink* link = GetNetworkLink();
    if (!link) return;
    MultiplayerNetObject* old = m_Links ? m_Links->netObject : nullptr;
    if (old && !link->IsDead(old)) return;
    if (old) {
        if (link->IsGameRunning()) link->RemovePlayerEntity(old);
        // The game may already have deleted it through DeleteNetObject; otherwise it is ours.
        DeleteNetObject();
    }
    MultiplayerNetObject* made =
        link->CreateNetObject(this, kind, id, value, m_SerialNumber, state);
    if (made || m_Links) MakeLinks().netObject = made;
}

MultiplayerNetObject* Abstract::GetNetObject() const {
    NetworkLink* link = GetNetworkLink();
    MultiplayerNetObject* netObject = m_Links ? m_Links->netObject : nullptr;
    if (!netObject || !link || link->IsDead(netObject)) return nullptr;
    return netObject;
}

MultiplayerNetObject* Abstract::GetNetGhost() const {
    NetworkLink* link = GetNetworkLink();
    MultiplayerNetObject* ghost = m_Links ? m_Links->netGhost : nullptr;
    if (!ghost || !link || link->IsDead(ghost)) return nullptr;
    return ghost;
}

void Abstract::SetNetGhost(MultiplayerNetObject* ghost) {
    if (ghost || m_Links) MakeLinks().netGhost = ghost;
}

void Abstract::DeleteNetObject() {
    if (!m_Links) return;
    MultiplayerNetObject* netObject = m_Links->netObject;
    m_Links->netObject = nullptr;
    if (netObject && GetNetworkLink()) GetNetworkLink()->DeleteNetObject(netObject);
}

void Abstract::DeleteNetGhost() {
    if (!m_Links) return;
    MultiplayerNetObject* ghost = m_Links->netGhost;
    m_Links->netGhost = nullptr;
    if (ghost && GetNetworkLink()) GetNetworkLink()->DeleteNetObject(ghost);
}

// ---- Text form --------------------------------------------------------------------------------

void Abstract::WriteText(std::ostream& out, int depth) {
    WriteVariables();
    const std::string& name = GetName();
    const std::string& key = GetClassKey().GetText();
    out << "// " << std::string(70, '-') << '\n';
    out << "// -- " << name << " -- " << key << "\n\n";
    WriteTabs(out, depth);
    out << key << ":\n";
    WriteTabs(out, depth);
    out << "{\n";
    WriteTabs(out, depth);
    out << "__GUID: { \"" << name << "\" }\n";
    if (m_VariableSet) m_VariableSet->WriteMembers(out, depth + 1);
    WriteTabs(out, depth);
    out << "}\n\n";
}

std::ostream& ObjectSet::WriteAll(std::ostream& out) const {
    for (Abstract* object : m_Objects) {
        if (Abstract* live = ObjectRegistry::Instance().FindLive(object)) live->WriteText(out, 0);
    }
    return out;
}

// ---- Properties by name -----------------------------------------------------------------------

namespace {

// Visits members in order, nested sets at once; the visitor answers true to stop the walk.
template <class Visit>
bool WalkMembers(PQVariableSet* set, Visit&& visit) {
    if (!set) return false;
    for (PQVariable* member : std::vector<PQVariable*>(set->GetMembers())) {
        if (auto* nested = dynamic_cast<PQVariableSet*>(member)) {
            if (WalkMembers(nested, visit)) return true;
        } else if (visit(set, member)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool Abstract::SetVariableText(PQVariableSet* set, const std::string& name,
                               const std::string& value, const std::string& setFilter) {
    return WalkMembers(set, [&](PQVariableSet* holder, PQVariable* member) {
        if (member->GetName() != name) return false;
        if (!setFilter.empty() && holder->GetName() != setFilter) return false;
        member->FromString(value, false);
        return true;
    });
}

bool Abstract::FindVariableText(PQVariableSet* set, const std::string& name,
                                const std::string& setFilter, std::string& out) {
    return WalkMembers(set, [&](PQVariableSet* holder, PQVariable* member) {
        if (member->GetName() != name) return false;
        if (!setFilter.empty() && holder->GetName() != setFilter) return false;
        out = member->ToString();
        return true;
    });
}

void Abstract::SetOwnVariableText(const std::string& name, const std::string& value,
                                  const std::string& setFilter) {
    WriteVariables();
    if (SetVariableText(GetVariableSet(), name, value, setFilter)) ReadVariables();
}

const std::string& Abstract::GetVariableText(const std::string& name,
                                             const std::string& setFilter) {
    static std::string result;
    result = "Not found";
    WriteVariables();
    FindVariableText(GetVariableSet(), name, setFilter, result);
    return result;
}
