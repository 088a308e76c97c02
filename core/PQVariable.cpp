#include "core/PQVariable.h"

#include <cstring>

#include "core/Abstract.h"
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"

namespace {

void WriteTabs(std::ostream& out, int depth) {
    for (int i = 0; i < depth; ++i) out << '\t';
}

uint64_t LoadBytes8(const char* at) {
    uint64_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

uint32_t LoadBytes4(const char* at) {
    uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

}  // namespace

// ---- PQVariable -------------------------------------------------------------------------------

uint32_t PQVariable::NameKey(std::string_view name) {
    // The length and the first and last eight bytes (all of a name up to sixteen): a few loads
    // and a multiply, where a hash of every byte would cost more than the compares it saves.
    // The loads are the widths a copy of a short string stores with (a name is often read just
    // after it was copied), never a wide load over narrower stores.
    const size_t size = name.size();
    const char* text = name.data();
    uint64_t head = 0, tail = 0;
    if (size >= 8) {
        head = LoadBytes8(text);
        tail = LoadBytes8(text + size - 8);
    } else if (size >= 4) {
        head = LoadBytes4(text);
        tail = LoadBytes4(text + size - 4);
    } else if (size > 0) {
        head = uint64_t(uint8_t(text[0])) | uint64_t(uint8_t(text[size / 2])) << 8 | uint64_t(uint8_t(text[size - 1])) << 16;
    }
    const uint64_t mixed = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ size) * 0xC2B2AE3D27D4EB4Full;
    return uint32_t(mixed >> 32);
}

PQVariable::PQVariable() : m_Name("UnnamedVariable"), m_NameKey(NameKey(m_Name)) {}

PQVariable::PQVariable(std::string name) : m_Name(std::move(name)), m_NameKey(NameKey(m_Name)) {}

PQVariable::~PQVariable() = default;

void PQVariable::SetName(const std::string& name) {
    if (m_LockState != 0) throw std::string("Cannot set name of a locked variable\n");
    SetNameUnchecked(name);
}

void PQVariable::SetNameUnchecked(const std::string& name) {
    m_Name = name;
    m_NameKey = NameKey(m_Name);
}

bool PQVariable::FromString(const std::string&, bool) {
    return false;
}

void PQVariable::WriteText(std::ostream& out, int depth) const {
    if (!m_WriteFlag) return;
    WriteTabs(out, depth);
    out << m_Name << ": { \"";
    WriteValue(out);
    out << "\" }\n";
}

void PQVariable::Store() {}
void PQVariable::Fetch() {}
void PQVariable::SetOwner(Abstract*) {}
Abstract* PQVariable::GetOwner() const {
    return nullptr;
}
void PQVariable::NotifyOwner() {}

void PQVariable::CopyNameAndFlags(const PQVariable& other) {
    m_Name = other.m_Name;
    m_NameKey = other.m_NameKey;
    m_LockState = other.m_LockState;
    m_WriteFlag = other.m_WriteFlag;
}

// ---- PQVariableSet ----------------------------------------------------------------------------

namespace {

// Every object's own set takes this name, longer than a string holds without allocating: it is
// copied from one made once rather than made from its text for each set first. Never freed:
// objects may still be made while the program exits.
const std::string& UnnamedSetName() {
    static const std::string& name = *new std::string("UnnamedVariableSet");
    return name;
}

}  // namespace

PQVariableSet::PQVariableSet() : PQVariable(UnnamedSetName()) {}

PQVariableSet::PQVariableSet(const std::string& name) : PQVariable(name) {}

PQVariableSet::~PQVariableSet() {
    for (PQVariable* member : m_Members) delete member;
}

void PQVariableSet::Add(PQVariable* variable) {
    if (!variable) return;
    // One walk finds both: the variable itself (adding a member again would otherwise delete it
    // as the older entry of its name and then keep the freed pointer), and the first older
    // entry of its name, which it replaces.
    const std::string& name = variable->GetName();
    const uint32_t key = variable->GetNameKey();
    size_t namesake = m_Members.size();
    for (size_t i = 0; i < m_Members.size(); ++i) {
        PQVariable* member = m_Members[i];
        if (member == variable) return;
        if (namesake == m_Members.size() && member->GetNameKey() == key && member->GetName() == name) namesake = i;
    }
    if (namesake < m_Members.size()) {
        PQVariable* gone = m_Members[namesake];
        m_Members.erase(m_Members.begin() + std::ptrdiff_t(namesake));
        delete gone;
    } else if (m_Members.empty()) {
        m_Members.reserve(4);
    }
    m_Members.push_back(variable);
    variable->SetOwner(m_Owner);
}

PQVariable* PQVariableSet::Find(std::string_view name) const {
    const uint32_t key = NameKey(name);
    for (PQVariable* member : m_Members) {
        if (member->GetNameKey() == key && member->GetName() == name) return member;
    }
    return nullptr;
}

void PQVariableSet::RemoveByName(std::string_view name) {
    const uint32_t key = NameKey(name);
    for (auto it = m_Members.begin(); it != m_Members.end(); ++it) {
        if ((*it)->GetNameKey() == key && (*it)->GetName() == name) {
            PQVariable* gone = *it;
            m_Members.erase(it);
            delete gone;
            return;
        }
    }
}

void PQVariableSet::Clear() {
    if (GetLockState() != 0) throw std::string("Cannot clear a locked VariableSet");
    std::vector<PQVariable*> gone;
    gone.swap(m_Members);
    for (PQVariable* member : gone) delete member;
}

void PQVariableSet::SetLocked(int state) {
    SetLockState(state);
    for (PQVariable* member : m_Members) member->SetLockState(state);
}

namespace {

// A set's members lie scattered, each call to one reaches its class through its first line,
// and an object reading its properties reaches its set cold: all of those lines are asked for
// at once before the first call waits for its own.
void PrefetchMembers(const std::vector<PQVariable*>& members) {
    for (const PQVariable* member : members) __builtin_prefetch(member);
}

}  // namespace

void PQVariableSet::Store() {
    PrefetchMembers(m_Members);
    for (PQVariable* member : m_Members) member->Store();
}

void PQVariableSet::Fetch() {
    PrefetchMembers(m_Members);
    for (PQVariable* member : m_Members) member->Fetch();
}

void PQVariableSet::NotifyOwner() {
    if (m_Owner) m_Owner->ReadVariables();
}

void PQVariableSet::WriteMembers(std::ostream& out, int depth) const {
    if (!GetWriteFlag()) return;
    for (const PQVariable* member : m_Members) member->WriteText(out, depth + 1);
}

void PQVariableSet::WriteText(std::ostream& out, int depth) const {
    if (!GetWriteFlag() || m_Members.empty()) return;
    WriteTabs(out, depth);
    out << GetName() << ":\n";
    WriteTabs(out, depth);
    out << "{\n";
    WriteMembers(out, depth);
    WriteTabs(out, depth);
    out << "}\n";
}

std::vector<std::pair<std::string, std::string>> PQVariableSet::GetMembersInfo() const {
    std::vector<std::pair<std::string, std::string>> info;
    info.reserve(m_Members.size());
    for (const PQVariable* member : m_Members) {
        info.emplace_back(member->GetName(), member->GetTypeName());
    }
    return info;
}

PQVariable* PQVariableSet::Clone() const {
    auto* copy = new PQVariableSet(GetName());
    for (const PQVariable* member : m_Members) copy->Add(member->Clone());
    copy->SetLockState(GetLockState());
    return copy;
}

// Merging, with this set as the source:
// - into an empty target every member is cloned, in order (the clones get the target's owner
//   and keep their lock state); polymorphic structures, which cannot be cloned, are left out;
// - otherwise each source member finds its namesake in the target; a missing one is added as a
//   clone, which keeps the value as cloned, only when the target accepts new members. For an
//   existing namesake, unless the types must match and do not, nested sets merge recursively,
//   lists replace their elements, and other values travel as text, each step only when forced
//   or the target member is not locked against validation (a value meeting a list is offered
//   to the list as text, which most lists refuse).
//   The target member always takes the source member's lock state, even when its value did
//   not change. A set meeting a non-set, or a list meeting a non-list, copies no value.
// The target's owner is not told; the caller decides when it reads its variables.
void PQVariableSet::CopyInto(PQVariableSet& target, bool checkTypes, bool force) const {
    if (target.m_Members.empty()) {
        for (const PQVariable* member : m_Members) {
            if (member->IsStructPolymorph()) continue;
            target.Add(member->Clone());
        }
        return;
    }
    for (const PQVariable* member : m_Members) {
        PQVariable* counterpart = target.Find(member->GetName());
        bool added = false;
        if (!counterpart) {
            if (!target.m_AcceptsNewMembers || member->IsStructPolymorph()) continue;
            counterpart = member->Clone();
            if (!counterpart) continue;
            target.Add(counterpart);
            added = true;
        }
        // A member just cloned already holds the value; reading it again through its text could
        // only lose some of it (a bare string keeps its first word, an entry whose table is not
        // known yet reads ":").
        bool typesMatch = member->GetTypeName() == counterpart->GetTypeName();
        if (!added && (!checkTypes || typesMatch)) {
            if (auto* sourceSet = dynamic_cast<const PQVariableSet*>(member)) {
                if (auto* targetSet = dynamic_cast<PQVariableSet*>(counterpart)) {
                    sourceSet->CopyInto(*targetSet, checkTypes, force);
                }
            } else if (force || counterpart->GetLockState() != kVariableValueLocked) {
                if (auto* sourceList = dynamic_cast<const PQVariableList*>(member)) {
                    if (auto* targetList = dynamic_cast<PQVariableList*>(counterpart)) {
                        sourceList->CopyTo(*targetList, force);
                    }
                } else if (!member->IsStructPolymorph() && !dynamic_cast<PQVariableSet*>(counterpart)) {
                    // A list takes a lone value only when its class reads one (most refuse it).
                    counterpart->FromString(member->ToString(), force);
                }
            }
        }
        counterpart->SetLockState(member->GetLockState());
    }
}
