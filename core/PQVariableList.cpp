/*
 * Adds references to a list by text, keeping out refused texts and duplicates, and clones such a
 * list together with its lock state.
 */
#include "core/PQVariableList.h"
#include "core/PQVariableLock.h"

bool PQVariableListAbstractRef::Append(const std::string& text, bool force) {
    if (!force && GetLockState() == kVariableValueLocked)
        throw std::string("PQVariableListAbstractRef::Append - list locked\n");
    PQVariableAbstractRef element;
    if (!element.FromString(text, false)) return false;
    // The whole text is compared exactly, so names that differ only in letter case both stay.
    for (const PQVariableAbstractRef& existing : GetElements()) {
        if (existing.ToString() == text) return false;
    }
    Elements().push_back(element);
    return true;
}

PQVariable* PQVariableListAbstractRef::Clone() const {
    auto* copy = new PQVariableListAbstractRef(GetName());
    CopyElementsInto(*copy);
    return copy;
}
