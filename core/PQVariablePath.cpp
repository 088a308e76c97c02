/*
 * Turns path text into its stored form and back: Take cuts off a leading data root, and
 * RootedDataName puts it in front again. FromString and SetValue both end in Take and differ in
 * their lock check and message. Fetch and the clones copy a value that is already stored, so
 * nothing is cut or collapsed there.
 */
#include "core/PQVariablePath.h"

#include "core/DirectoryNode.h"
#include "core/PQVariableLock.h"
#include "core/Paths.h"
#include "core/StringUtil.h"

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// The root's full path may come with either separator (its own name is a Linux path, the rest
// backslashes), and so may a name picked on the Linux side.
bool BeginsWithRoot(const std::string& text, const std::string& root) {
    // A text shorter than the root cannot begin with it, and the loop below indexes both by the
    // root's length.
    if (text.size() < root.size()) return false;
    for (size_t i = 0; i < root.size(); ++i) {
        if (IsSeparator(text[i]) && IsSeparator(root[i])) continue;
        if (CompareNoCase(text.substr(i, 1), root.substr(i, 1)) != 0) return false;
    }
    return true;
}

}  // namespace

void PQVariablePathBase::Take(const std::string& text) {
    std::string root = DataRootNode().GetFullPath();
    // With a root of "/game/", the text "\GAME\a\b.txt" is stored as "a\b.txt"; a text outside the
    // root is kept whole.
    m_Value = BeginsWithRoot(text, root) ? text.substr(root.size()) : text;
    CollapseDoubleBackslashes(m_Value);
}

bool PQVariablePathBase::FromString(const std::string& text, bool force) {
    if (!force && GetLockState() == kVariableValueLocked)
        throw std::string("Variable locked - cannot assign by validation\n");
    Take(text);
    return true;
}

void PQVariablePathBase::SetValue(const std::string& text) {
    if (GetLockState() == kVariableValueLocked) throw std::string("Variable locked - cannot assign value\n");
    Take(text);
}

// An empty name stays empty instead of turning into the root itself, and the size test keeps
// stored[1] from being read on a one-letter name.
std::string RootedDataName(const std::string& stored) {
    // A drive letter, or on Linux a leading '/', makes a name absolute; it is given unchanged.
    if (stored.empty() || (stored.size() > 1 && stored[1] == ':') || stored[0] == '/') return stored;
    return DataRootNode().GetFullPath() + stored;
}

std::string PQVariablePathBase::GetRootedValue() const { return RootedDataName(m_Value); }

bool PQVariablePathBase::GetWritePath(std::string& out) const {
    if (m_Value.empty()) return false;
    return ResolveWritePathUnderDataRoot(GetRootedValue(), out);
}

void PQVariablePathBase::CopyValueInto(PQVariablePathBase& copy) const {
    copy.m_Value = m_Value;
    copy.SetLockState(GetLockState());
}

void PQVariableBoundPath::Store() {
    if (m_Bound) *m_Bound = m_Value;
}

void PQVariableBoundPath::Fetch() {
    if (m_Bound) m_Value = *m_Bound;
}

// The clone starts unbound: only the value and lock state go over, so a Store on it does not write
// into the original's field.
PQVariable* PQVariableFileName::Clone() const {
    auto* copy = new PQVariableFileName(GetName());
    CopyValueInto(*copy);
    return copy;
}

PQVariable* PQVariableDirName::Clone() const {
    auto* copy = new PQVariableDirName(GetName());
    CopyValueInto(*copy);
    return copy;
}

PQVariable* PQVariableTexture::Clone() const {
    auto* copy = new PQVariableTexture(GetName());
    CopyValueInto(*copy);
    return copy;
}
