#include "core/TextObjectGrammar.h"

#include <utility>

#include "core/PQVariable.h"
#include "core/PQVariableList.h"
#include "core/PQVariableStructPolymorph.h"
#include "core/PQVariableTemplate.h"

namespace {

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

template <typename T>
T Pop(std::vector<T>& stack) {
    T top = std::move(stack.back());
    stack.pop_back();
    return top;
}

}  // namespace

void Decl::Print(int) const {}

void ChildDecl::Print(int indent) const {
    for (const auto& child : m_Children) child->Print(indent + 2);
}

PQVariable* ValueDecl::MakeVariable() const {
    auto* variable = new PQVariableString(m_Name);
    variable->FromString(m_Value, false);  // the whole text, blanks and all
    return variable;
}

PQVariable* ListDecl::MakeVariable() const {
    auto* list = new PQVariableListTemplate<PQVariableString>(m_Name);
    for (const std::string& element : m_Elements) list->Append(element, false);
    return list;
}

PQVariable* StructDecl::MakeVariable() const {
    // The variable points at this record's structure, so it lives no longer than the build.
    // It never reaches an object: the merge into the object's set leaves it out.
    auto* variable = new PQVariableStructPolymorph(m_Name);
    variable->SetStructure(m_Structure.get());
    return variable;
}

PQVariable* ChildDecl::MakeVariable() const {
    if (m_Children.empty()) return nullptr;
    auto* set = new PQVariableSet(m_Name);
    // Reverse file order: Add replaces an equal name, so the one first in the file wins.
    for (const auto& child : m_Children) set->Add(child->MakeVariable());
    return set;
}

std::string ScriptGrammar::Trimmed(std::string_view text) {
    if (!text.empty() && IsWhiteSpace(text.back())) {
        while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
    }
    while (!text.empty() && text.back() == '"') text.remove_suffix(1);
    while (!text.empty() && text.front() == '"') text.remove_prefix(1);
    return std::string(text);
}

void ScriptGrammar::NameAction(std::string_view matched) {
    // Everything before the last colon, untrimmed: blanks between the name's characters stay.
    size_t colon = matched.rfind(':');
    m_Names.emplace_back(
        matched.substr(0, colon == std::string_view::npos ? matched.size() : colon));
}

void ScriptGrammar::NoteAction(std::string_view matched) {
    m_Notes.push_back(Trimmed(matched));
}

void ScriptGrammar::ValueAction(std::string_view matched) {
    m_Values.push_back(Trimmed(matched));
}

void ScriptGrammar::DirectiveAction(int part, std::string_view matched) {
    // Directives are read and have no effect.
    (part == 0 ? m_DirectiveName : m_DirectiveArgument) = Trimmed(matched);
}

void ScriptGrammar::ListAction(int step, std::string_view matched) {
    if (step == 0) {
        m_Lists.emplace_back();
    } else if (!m_Lists.empty()) {
        m_Lists.back().push_back(Trimmed(matched));
    }
}

void ScriptGrammar::StructAction(int step, std::string_view matched) {
    switch (step) {
        case 0:
            m_Structures.emplace_back();
            break;
        case 1:
            // A closed inner structure becomes an element of the one around it; the outermost
            // stays on the stack for its declaration.
            if (m_Structures.size() >= 2) {
                ScriptStructure inner = Pop(m_Structures);
                ScriptStructElement element;
                element.hasNested = true;
                element.nested = std::move(inner);
                m_Structures.back().push_back(std::move(element));
            }
            break;
        default:
            if (!m_Structures.empty()) {
                ScriptStructElement element;
                element.text = Trimmed(matched);
                m_Structures.back().push_back(std::move(element));
            }
            break;
    }
}

void ScriptGrammar::DeclarationAction() {
    std::unique_ptr<Decl> record;
    if (!m_Values.empty()) {
        auto value = std::make_unique<ValueDecl>();
        value->m_Value = Pop(m_Values);
        record = std::move(value);
    } else if (!m_Lists.empty()) {
        auto list = std::make_unique<ListDecl>();
        list->m_Elements = Pop(m_Lists);
        record = std::move(list);
    } else if (!m_Structures.empty()) {
        auto structure = std::make_unique<StructDecl>();
        structure->m_Structure = std::make_shared<ScriptStructure>(Pop(m_Structures));
        record = std::move(structure);
    } else {
        record = std::make_unique<ChildDecl>();
        // The block's declarations completed before this one, deeper than it: most recent first.
        size_t first = m_Declarations.size();
        while (first > 0 && m_Declarations[first - 1]->m_Level > m_Level) --first;
        record->m_Children.reserve(m_Declarations.size() - first);
        while (m_Declarations.size() > first) record->m_Children.push_back(Pop(m_Declarations));
    }
    if (!m_Names.empty()) record->m_Name = Pop(m_Names);
    record->m_Level = m_Level;
    if (!m_Notes.empty()) {
        std::string note = Pop(m_Notes);
        size_t open = note.find('<');
        size_t close = note.rfind('>');
        if (open != std::string::npos && close != std::string::npos && open < close) {
            note = note.substr(open + 1, close - open - 1);
        }
        record->m_Note = std::move(note);
    }
    if (!m_Names.empty()) {
        m_Declarations.push_back(std::move(record));
    } else {
        m_Context.m_Declarations.push_back(std::move(record));
    }
}

void ScriptGrammar::BeginAttempt() {
    m_Marks.push_back({m_Names.size(), m_Notes.size(), m_Values.size(), m_Lists.size(),
                       m_Structures.size(), m_Declarations.size(), m_Level});
}

void ScriptGrammar::EndAttempt(bool matched) {
    if (m_Marks.empty()) return;
    Mark mark = Pop(m_Marks);
    if (matched) return;
    // A failed rule only ever adds above its mark (what it completes inside itself it also
    // consumes there), so cutting back to the mark undoes it.
    auto cut = [](auto& stack, size_t size) {
        if (stack.size() > size) stack.resize(size);
    };
    cut(m_Names, mark.names);
    cut(m_Notes, mark.notes);
    cut(m_Values, mark.values);
    cut(m_Lists, mark.lists);
    cut(m_Structures, mark.structures);
    while (m_Declarations.size() > mark.declarations) m_Declarations.pop_back();
    m_Level = mark.level;
}
