// The text object format's grammar seen from outside: the actions it runs while matching, the
// declaration records those actions build, and the per-parse state that builds them.
//
// The parser itself lives in TextObjectReader.cpp (the only file that pays for the parser
// framework); everything here is plain C++ so that tests and tools can drive it directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/SmallObjectPool.h"

class PQVariable;

// ---- Actions ----------------------------------------------------------------------------------
// One call per action of the grammar, in the order the parser matches. The matched text is
// passed raw (untrimmed); what an action keeps of it is the receiver's business.
class ScriptActions {
public:
    virtual ~ScriptActions() = default;

    virtual void NameAction(std::string_view matched) = 0;   // "Name:" (blanks inside kept)
    virtual void NoteAction(std::string_view matched) = 0;   // "<...>", or empty when absent
    virtual void ValueAction(std::string_view matched) = 0;  // a quoted or bare value
    virtual void StringAction(std::string_view) {}           // the inside of a quoted text
    virtual void CommentAction(std::string_view) {}
    virtual void DirectiveAction(int part, std::string_view matched) = 0;  // 0 word, 1 rest
    virtual void LevelAction(int delta) = 0;                               // +1 at "{", -1 at "}"
    virtual void ListAction(int step, std::string_view matched) = 0;       // 0 "[", 1 element
    virtual void StructAction(int step, std::string_view matched) = 0;     // 0 "(", 1 ")", 2 text
    virtual void DeclarationAction() = 0;  // a whole declaration has matched

    // A rule that can push and then fail (a declaration, a list, a structure) is bracketed by
    // these. When it fails, the receiver takes back everything it did since the matching
    // BeginAttempt, so a failed alternative leaves no trace for the next one.
    virtual void BeginAttempt() = 0;
    virtual void EndAttempt(bool matched) = 0;
};

// Deepest nesting of blocks and structures the parser follows. Real files nest a handful of
// levels; deeper text is refused instead of exhausting the stack.
constexpr int kMaxScriptNesting = 100;

// Matches the whole text (up to its first zero byte, as the file layer hands out zero-terminated
// data) against the grammar, running the actions. True only when the text matched to its end.
bool ParseScriptText(std::string_view text, ScriptActions& actions);

// ---- Declaration records ----------------------------------------------------------------------
// An element of a polymorphic structure: a text, or (text empty) a nested structure.
struct ScriptStructElement;
using ScriptStructure = std::vector<ScriptStructElement>;
struct ScriptStructElement {
    std::string text;
    bool hasNested = false;
    ScriptStructure nested;
};

class Decl {
public:
    // A parse makes a record for every value and block of the text and frees them all after the
    // build, by the hundred thousand for a large level: from the plain heap, every free of one
    // merged it with its freed neighbours and sorted the heap's lists again, a cost that grew
    // with the text. The small-object pool hands them out and takes them back from lists by size.
    PQ_SMALL_OBJECT_POOL

    // What the record is, without a run-time type test: each kind below is one final class.
    enum class Kind : uint8_t { kValue, kList, kStruct, kBlock };

    virtual ~Decl() = default;
    Kind GetKind() const { return m_Kind; }
    // Kept for the format's debugging interface: prints nothing.
    virtual void Print(int indent) const;
    // A new variable holding the parsed value, owned by the caller; none for an empty block.
    virtual PQVariable* MakeVariable() const = 0;

protected:
    explicit Decl(Kind kind) : m_Kind(kind) {}

private:
    // Beside the name: a build asks every record's kind and name together ("__GUID" values),
    // and a level's records are cold by then.
    Kind m_Kind;

public:
    int m_Level = 0;
    std::string m_Name;
    std::string m_Note;
    // The declarations of a nested block, in reverse file order.
    std::vector<std::unique_ptr<Decl>> m_Children;
};

class ValueDecl final : public Decl {
public:
    ValueDecl() : Decl(Kind::kValue) {}
    PQVariable* MakeVariable() const override;
    std::string m_Value;
};

class ListDecl final : public Decl {
public:
    ListDecl() : Decl(Kind::kList) {}
    PQVariable* MakeVariable() const override;
    std::vector<std::string> m_Elements;
};

class StructDecl final : public Decl {
public:
    StructDecl() : Decl(Kind::kStruct) {}
    PQVariable* MakeVariable() const override;
    std::shared_ptr<ScriptStructure> m_Structure;
};

class ChildDecl final : public Decl {
public:
    ChildDecl() : Decl(Kind::kBlock) {}
    void Print(int indent) const override;
    PQVariable* MakeVariable() const override;
};

// One parse: the text, where it came from, and the top-level declarations in file order.
struct ScriptContext {
    std::string m_SourceName;
    std::string_view m_Text;
    bool m_NoFile = false;
    std::vector<std::unique_ptr<Decl>> m_Declarations;
};

// The actions' shared state: the stacks of names, notes, values, lists and structures not yet
// used by a completed declaration, and the completed declarations waiting for their block.
class ScriptGrammar : public ScriptActions {
public:
    explicit ScriptGrammar(ScriptContext& context) : m_Context(context) {}

    void NameAction(std::string_view matched) override;
    void NoteAction(std::string_view matched) override;
    void ValueAction(std::string_view matched) override;
    void DirectiveAction(int part, std::string_view matched) override;
    void LevelAction(int delta) override { m_Level += delta; }
    void ListAction(int step, std::string_view matched) override;
    void StructAction(int step, std::string_view matched) override;
    void DeclarationAction() override;
    void BeginAttempt() override;
    void EndAttempt(bool matched) override;

    int GetLevel() const { return m_Level; }
    const std::string& GetDirectiveName() const { return m_DirectiveName; }
    const std::string& GetDirectiveArgument() const { return m_DirectiveArgument; }

    // The text trimming the actions share: trailing white space (only when the text ends in
    // white space), then trailing and leading double quotes.
    static std::string Trimmed(std::string_view text);

private:
    struct Mark {
        size_t names, notes, values, lists, structures, declarations;
        int level;
    };

    ScriptContext& m_Context;
    std::vector<std::string> m_Names;
    std::vector<std::string> m_Notes;
    std::vector<std::string> m_Values;
    std::vector<std::vector<std::string>> m_Lists;
    std::vector<ScriptStructure> m_Structures;
    std::vector<std::unique_ptr<Decl>> m_Declarations;
    std::vector<Mark> m_Marks;
    int m_Level = 0;
    std::string m_DirectiveName;
    std::string m_DirectiveArgument;
};
