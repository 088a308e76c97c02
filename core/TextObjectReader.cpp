// The text object reader: the grammar of the format (the one file that includes the parser
// framework, so no other file pays its compile time) and the stages that turn parsed
// declarations into live objects.
#include "core/TextObjectReader.h"

#include <boost/spirit/include/classic_chset.hpp>
#include <boost/spirit/include/classic_core.hpp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "core/Abstract.h"
#include "core/Builder.h"
#include "core/HookRegistry.h"
#include "core/InternedName.h"
#include "core/ObjectNameIndex.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariable.h"
#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "core/PQVariableTemplate.h"
#include "core/PointerSet.h"
#include "core/VariableSetCount.h"
#include "platform/os/Os.h"

namespace {

namespace sp = boost::spirit::classic;

// ---- Grammar ------------------------------------------------------------------------------------

// A declaration's depth fits in the low byte of the key of a remembered failure.
static_assert(kMaxScriptNesting < 256);

// Shared by the rules of one parse.
struct ParseState {
    ScriptActions& actions;
    const char* first = nullptr;
    int depth = 0;
    // Where a declaration has failed, as (offset, depth). A damaged block that closes early
    // lets the blocks around it end there too, at every depth, and each way on parses the rest
    // again: without remembering failures, a text of a few hundred bytes took minutes. A
    // declaration's outcome depends only on where it starts and how deep it is, so a failure
    // found once holds for every later try at the same place and depth.
    //
    // Those retries all happen inside one top-level declaration (once a top-level declaration
    // fails, nothing else can match there and the parse is over), so the memo is emptied
    // whenever a new one starts: it stays the size of one object, not of the whole file.
    std::unordered_set<uint64_t> failedDeclarations;

    void ForgetFailures() {
        if (failedDeclarations.empty()) return;
        // A memo grown large by one damaged object is dropped whole, so that clearing its
        // buckets is not paid again before every later object.
        if (failedDeclarations.bucket_count() > 1024)
            std::unordered_set<uint64_t>().swap(failedDeclarations);
        else
            failedDeclarations.clear();
    }
};

// A declaration starts with a name, and a name with a letter or an underscore.
bool CanStartDeclaration(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Brackets a rule that can push and then fail: the receiver takes a failed attempt back, and
// nesting deeper than the limit fails instead of recursing further. A declaration attempt also
// fails at once where it has failed before, and where its first character rules it out: every
// value is tried as a nested block first, and for almost every leaf ("{ \"1\" }") the quote
// already says it is none, without taking a mark or a memo entry.
template <typename Subject>
struct attempt_parser : sp::unary<Subject, sp::parser<attempt_parser<Subject>>> {
    using self_t = attempt_parser<Subject>;
    using base_t = sp::unary<Subject, sp::parser<self_t>>;

    attempt_parser(const Subject& subject, ParseState& state, bool declaration)
        : base_t(subject), m_State(state), m_Declaration(declaration) {}

    template <typename ScannerT>
    typename sp::parser_result<self_t, ScannerT>::type parse(const ScannerT& scan) const {
        if (m_State.depth >= kMaxScriptNesting) return scan.no_match();
        if (m_Declaration) {
            // Skips the white space the name's first character would skip anyway (a failed
            // alternative puts the position back).
            if (scan.at_end() || !CanStartDeclaration(*scan)) return scan.no_match();
            if (m_State.depth == 0) m_State.ForgetFailures();
        }
        const uint64_t key = (uint64_t(scan.first - m_State.first) << 8) | uint64_t(m_State.depth);
        if (m_Declaration && m_State.failedDeclarations.count(key)) return scan.no_match();
        ++m_State.depth;
        m_State.actions.BeginAttempt();
        auto hit = this->subject().parse(scan);
        m_State.actions.EndAttempt(bool(hit));
        --m_State.depth;
        if (m_Declaration && !hit) m_State.failedDeclarations.insert(key);
        return hit;
    }

    ParseState& m_State;
    bool m_Declaration;
};

struct attempt_gen {
    ParseState& state;
    bool declaration = false;
    template <typename Subject>
    attempt_parser<typename sp::as_parser<Subject>::type> operator[](const Subject& subject) const {
        return {sp::as_parser<Subject>::convert(subject), state, declaration};
    }
};

// Semantic actions: forward the matched range (or the matched character) to the receiver.
template <typename Call>
struct Act {
    Call call;
    void operator()(const char* first, const char* last) const {
        call(std::string_view(first, size_t(last - first)));
    }
    void operator()(char) const { call(std::string_view()); }
};
template <typename Call>
Act<Call> act(Call call) {
    return {call};
}

using WhiteSpace = sp::chset<char>;
using Scanner =
    sp::scanner<const char*, sp::scanner_policies<sp::skip_parser_iteration_policy<WhiteSpace>>>;
using Rule = sp::rule<Scanner>;

// The rules of the format, made for one parse (the actions they call belong to that parse).
struct ScriptRules {
    Rule script, item, directive, comment, declaration, name, note, value, list, structure,
        structureItem, quotedText, bareText;

    explicit ScriptRules(ParseState& state) {
        using sp::ch_p;
        using sp::eol_p;
        using sp::lexeme_d;
        using sp::range_p;
        using sp::str_p;
        ScriptActions* a = &state.actions;
        attempt_gen attempt{state};
        attempt_gen declarationAttempt{state, true};

        const auto printable = range_p(' ', '~');
        const auto lower = range_p('a', 'z');
        const auto letter = range_p('a', 'z') | range_p('A', 'Z');
        const auto digit = range_p('0', '9');
        // White space that does not end a line: what may stand between a directive's word
        // and the rest of its line.
        const auto inlineSpace = ch_p(' ') | ch_p('\t') | ch_p('\v') | ch_p('\f');

        auto nameAct = act([a](std::string_view t) { a->NameAction(t); });
        auto noteAct = act([a](std::string_view t) { a->NoteAction(t); });
        auto valueAct = act([a](std::string_view t) { a->ValueAction(t); });
        auto stringAct = act([a](std::string_view t) { a->StringAction(t); });
        auto commentAct = act([a](std::string_view t) { a->CommentAction(t); });
        auto directive0 = act([a](std::string_view t) { a->DirectiveAction(0, t); });
        auto directive1 = act([a](std::string_view t) { a->DirectiveAction(1, t); });
        auto levelUp = act([a](std::string_view) { a->LevelAction(+1); });
        auto levelDown = act([a](std::string_view) { a->LevelAction(-1); });
        auto list0 = act([a](std::string_view t) { a->ListAction(0, t); });
        auto list1 = act([a](std::string_view t) { a->ListAction(1, t); });
        auto struct0 = act([a](std::string_view t) { a->StructAction(0, t); });
        auto struct1 = act([a](std::string_view t) { a->StructAction(1, t); });
        auto struct2 = act([a](std::string_view t) { a->StructAction(2, t); });
        auto declarationAct = act([a](std::string_view) { a->DeclarationAction(); });

        script = *item >> sp::end_p;
        item = declaration | directive | comment;

        // "#word", then the rest of the same line. One lexeme, so the white space before
        // the rest never crosses a line end: a directive without an argument must not
        // swallow the next line (and the declaration that may stand there).
        directive =
            lexeme_d[(ch_p('#') >> *lower)[directive0] >> *inlineSpace >> (*printable)[directive1]];
        comment = lexeme_d[str_p("//") >> *printable >> eol_p][commentAct];

        declaration = declarationAttempt[(name >> note >> ch_p('{')[levelUp] >> value >>
                               ch_p('}')[levelDown])[declarationAct]];
        // Not lexical: white space between the characters belongs to the name.
        name = ((letter | ch_p('_')) >> *(letter | digit | ch_p('_')) >> ch_p(':'))[nameAct];
        note = (!lexeme_d[ch_p('<') >> *(printable - ch_p('>')) >> ch_p('>')])[noteAct];
        value = +declaration | list | structure | quotedText[valueAct] | bareText[valueAct];

        list = attempt[ch_p('[')[list0] >>
                       !(quotedText[list1] >> *(ch_p(',') >> quotedText[list1])) >> ch_p(']')];
        structure =
            attempt[ch_p('(')[struct0] >> !(structureItem >> *(ch_p(',') >> structureItem)) >>
                    ch_p(')')[struct1]];
        structureItem = quotedText[struct2] | structure;

        quotedText = lexeme_d[ch_p('"') >> (*(printable - ch_p('"')))[stringAct] >> ch_p('"')];
        bareText = lexeme_d[*(printable - ch_p(' ') - ch_p('}') - ch_p('"'))];
    }
};

}  // namespace

bool ParseScriptText(std::string_view text, ScriptActions& actions) {
    // The data is a zero-terminated text: a zero byte ends it.
    // An empty view may carry no data pointer at all (a context made without a file).
    const char* first = text.empty() ? "" : text.data();
    const char* last = first + text.size();
    if (const void* zero = std::memchr(first, 0, text.size()))
        last = static_cast<const char*>(zero);

    ParseState state{actions, first, 0, {}};
    ScriptRules rules(state);
    const WhiteSpace whiteSpace(" \t\n\r\v\f");
    return sp::parse(first, last, rules.script, whiteSpace).full;
}

bool ParseScript(ScriptContext& context, ScriptDamage damage) {
    context.m_Declarations.clear();
    ScriptGrammar grammar(context);
    if (ParseScriptText(context.m_Text, grammar)) return true;
    // A top-level declaration reaches the context only once it matched whole, and the items
    // stop at the first that does not: what is there lies entirely before the damage.
    if (damage == ScriptDamage::RefuseFile) context.m_Declarations.clear();
    return false;
}

// ---- Building and reflecting --------------------------------------------------------------------

namespace {

constinit ScriptReaderHooks g_Hooks;  // set by static initialisers of other layers
int g_DuplicateNameMode = 0;
BuildFilter g_BuildFilter = nullptr;
ReflectedCheck g_ReflectedCheck = nullptr;

// The object being built and its file, for the lines the merge says about its values.
struct BuildingObject {
    const std::string* source = nullptr;
    Abstract* object = nullptr;
};
BuildingObject g_Building;

// The references the files named since the last reflection, for its check: a class's own
// default may name what a level lacks, which is no damage of the level's.
std::unordered_set<const PQVariable*>& NamedReferences() {
    static auto& named = *new std::unordered_set<const PQVariable*>;
    return named;
}

std::vector<RefusedValue>& RefusedValues() {
    static auto& refused = *new std::vector<RefusedValue>;
    return refused;
}

// Where each file's objects start in the loaded list. A list emptied by its users since drops
// the marks past its end when the next file is built.
struct SourceMark {
    size_t first;
    std::string source;
};
std::vector<SourceMark>& SourceMarks() {
    static auto& marks = *new std::vector<SourceMark>;
    return marks;
}

void ReportProgress(const char* text) {
    if (g_Hooks.loadingProgress) g_Hooks.loadingProgress(text, 1, 0);
}

// The classes that read some declarations straight into fields, by class key text.
std::vector<std::pair<std::string, DirectReader>>& DirectReaders() {
    static auto& readers = *new std::vector<std::pair<std::string, DirectReader>>;
    return readers;
}

// Asks for the lines of a declaration's records that lie `hops` steps below it (the record
// itself 0, its list of members 1, the members 2, their lists 3, ...), reading only the records
// above them. A record's last line holds a value's text.
void PrefetchDeclaration(const Decl* declaration, int hops) {
    if (!declaration) return;
    if (hops == 0) {
        const char* record = reinterpret_cast<const char*>(declaration);
        __builtin_prefetch(record);
        __builtin_prefetch(record + 64);
        __builtin_prefetch(record + sizeof(ValueDecl) - 1);
    } else if (hops == 1) {
        if (!declaration->m_Children.empty()) __builtin_prefetch(declaration->m_Children.data());
    } else {
        for (const auto& child : declaration->m_Children)
            PrefetchDeclaration(child.get(), hops - 2);
    }
}

// Objects built without a set, waiting for their first reflection with the declaration they
// were built from, in build order. The reflection takes them in that order too, so the entry
// looked for is almost always the next one; the pointer set answers the common question (is
// this object waiting at all?) without a look at the entries. The serial number tells a later
// object at the same address from the one the entry was made for.
struct PendingRead {
    const Abstract* object = nullptr;  // none once taken or dropped
    uint32_t serial = 0;
    DirectReader reader;
    std::unique_ptr<Decl> declaration;
    // Read once already, by the reflection of this number: waiting for its second pass.
    uint64_t readBy = 0;
};
struct PendingReads {
    PointerSet<Abstract> objects;
    std::vector<PendingRead> reads;
    size_t next = 0;     // where the next entry taken usually is
    size_t waiting = 0;  // entries not yet taken or dropped
    // The entries before this one have their objects in the set. A build adds thousands, and
    // the set is far larger than the caches: the objects enter it together, each slot asked for
    // a few entries ahead, before anything asks the set.
    size_t entered = 0;

    void Add(Abstract* object, const DirectReader& reader, std::unique_ptr<Decl> declaration,
             uint64_t readBy = 0) {
        reads.push_back(
            {object, object->GetSerialNumber(), reader, std::move(declaration), readBy});
        ++waiting;
    }
    void EnterAll() {
        constexpr size_t kAhead = 8;
        for (size_t i = entered; i < reads.size(); ++i) {
            if (i + kAhead < reads.size() && reads[i + kAhead].object)
                objects.Prefetch(reads[i + kAhead].object);
            const Abstract* object = reads[i].object;
            if (!object || objects.Insert(const_cast<Abstract*>(object))) continue;
            // An entry left by an object that died at this address is dropped.
            for (size_t j = 0; j < i; ++j)
                if (reads[j].object == object) {
                    Forget(j);
                    break;
                }
        }
        entered = reads.size();
    }
    // Takes the object's entry out; false when it has none (or only a stale one).
    bool Take(const Abstract* object, PendingRead& out) {
        EnterAll();
        if (objects.Empty() || !objects.Contains(object)) return false;
        objects.Erase(object);
        const size_t i = Locate(object);
        if (i == reads.size()) return false;
        out = std::move(reads[i]);
        next = i + 1;
        Forget(i);
        return out.serial == object->GetSerialNumber();
    }
    // Drops the entries that the reflection of this number read once: their second pass is
    // over (or never comes for them, their objects having left the loaded list).
    void DropReadBy(uint64_t reflection) {
        EnterAll();
        for (size_t i = 0; i < reads.size(); ++i) {
            if (!reads[i].object || reads[i].readBy != reflection) continue;
            objects.Erase(reads[i].object);
            Forget(i);
        }
    }
    // Drops the entries of objects that died before their reflection.
    void DropDead(ObjectRegistry& registry) {
        EnterAll();
        for (size_t i = 0; i < reads.size(); ++i) {
            const Abstract* object = reads[i].object;
            if (!object) continue;
            const Abstract* live = registry.FindLive(object);
            if (live && live->GetSerialNumber() == reads[i].serial) continue;
            objects.Erase(object);
            Forget(i);
        }
    }

private:
    size_t Locate(const Abstract* object) const {
        if (next < reads.size() && reads[next].object == object) return next;
        for (size_t i = 0; i < reads.size(); ++i)
            if (reads[i].object == object) return i;
        return reads.size();
    }
    void Forget(size_t i) {
        if (i >= reads.size() || !reads[i].object) return;
        reads[i].object = nullptr;
        reads[i].declaration.reset();
        if (--waiting == 0) {
            reads.clear();
            next = 0;
            entered = 0;
        }
    }
};
PendingReads& Pending() {
    static auto& pending = *new PendingReads;
    return pending;
}

}  // namespace

void SetDirectReader(const char* classKey, DirectReader reader) {
    for (auto& entry : DirectReaders())
        if (entry.first == classKey) {
            entry.second = reader;
            return;
        }
    DirectReaders().emplace_back(classKey, reader);
}

std::vector<Abstract*>& LoadedObjectList() {
    static std::vector<Abstract*> list;
    return list;
}

int GetDuplicateNameMode() {
    return g_DuplicateNameMode;
}
void SetDuplicateNameMode(int mode) {
    g_DuplicateNameMode = mode;
}
const HookDeclaration kReaderProgressHook("core/TextObjectReader.h:SetLoadingProgressHook",
                                          [] { return g_Hooks.loadingProgress != nullptr; },
    &CountPointerHook<[]() -> auto& { return g_Hooks.loadingProgress; }>);
const HookDeclaration kClearDeletePackageHook("core/TextObjectReader.h:SetClearDeletePackageHook",
                                              [] { return g_Hooks.clearDeletePackage != nullptr; },
    &CountPointerHook<[]() -> auto& { return g_Hooks.clearDeletePackage; }>);
const HookDeclaration kPurgeEmptyPackagesHook("core/TextObjectReader.h:SetPurgeEmptyPackagesHook",
                                              [] { return g_Hooks.purgeEmptyPackages != nullptr; },
    &CountPointerHook<[]() -> auto& { return g_Hooks.purgeEmptyPackages; }>);

void SetLoadingProgressHook(void (*hook)(const char* text, int kind, int value)) {
    g_Hooks.loadingProgress = hook;
}
void SetClearDeletePackageHook(void (*hook)()) {
    g_Hooks.clearDeletePackage = hook;
}
void SetPurgeEmptyPackagesHook(void (*hook)()) {
    g_Hooks.purgeEmptyPackages = hook;
}
const ScriptReaderHooks& GetScriptReaderHooks() {
    return g_Hooks;
}
void SetScriptReaderHooks(const ScriptReaderHooks& hooks) {
    g_Hooks = hooks;
}

namespace {

// ---- Merging declarations into an object's set --------------------------------------------------
//
// Building an object merges its declarations into its variable set as if they had first been
// made into a set of parsed variables (every declaration a variable of its own, a block a nested
// set) and that set had been merged with force (PQVariableSet::CopyInto). The merge here reads
// the declarations themselves and makes a variable only where the object's set takes one in,
// so a value costs no variable, no text copy and no freeing afterwards. The steps below follow
// that merge exactly, in its order.

bool IsGuidValue(const Decl& declaration) {
    return declaration.GetKind() == Decl::Kind::kValue && declaration.m_Name == "__GUID";
}

// Whether the declaration would be a parsed variable: a block without declarations makes none.
bool MakesVariable(const Decl& declaration) {
    return !(declaration.GetKind() == Decl::Kind::kBlock && declaration.m_Children.empty());
}

// The declarations a block's parsed set keeps, in its member order. Records are in reverse file
// order and adding replaces an older member of the same name (the newer one goes to the end),
// so a declaration is kept unless a later one of the same name makes a variable too. At the top
// of an object the "__GUID" values name the object and make no variable.
template <class Visit>
void ForEachKept(const std::vector<std::unique_ptr<Decl>>& children, bool top, Visit&& visit) {
    auto counts = [top](const Decl& d) { return MakesVariable(d) && !(top && IsGuidValue(d)); };
    for (size_t i = 0; i < children.size(); ++i) {
        const Decl& child = *children[i];
        if (!counts(child)) continue;
        bool replaced = false;
        for (size_t j = i + 1; j < children.size() && !replaced; ++j)
            replaced = children[j]->m_Name == child.m_Name && counts(*children[j]);
        if (!replaced) visit(child);
    }
}

// A value that does not read (a name its enumeration does not have, a number out of range or
// none at all, "nan" and "inf" among them) leaves the value the class gave it; said, so that a
// misspelt value in a level is not just a different behaviour. Only enumerations and numbers:
// a reference may name what comes later, a string-table entry a table read later.
void SayRefusedValue(const PQVariableSet& set, bool top, const PQVariable& variable,
                     const std::string& text) {
    if (!g_Building.object) return;
    const bool enumeration = dynamic_cast<const PQVariableEnumBase*>(&variable) != nullptr;
    if (!enumeration && !dynamic_cast<const PQVariableFloat*>(&variable) &&
        !dynamic_cast<const PQVariableDouble*>(&variable) && !dynamic_cast<const PQVariableInt*>(&variable) &&
        !dynamic_cast<const PQVariableUInt*>(&variable) && !dynamic_cast<const PQVariableColour*>(&variable))
        return;
    const std::string name = top ? variable.GetName() : set.GetName() + "." + variable.GetName();
    std::fprintf(stderr, "%s: \"%s\" %s \"%s\" %s; it keeps \"%s\"\n",
                 g_Building.source ? plat::ResolvePath(*g_Building.source).c_str() : "",
                 g_Building.object->GetName().c_str(), name.c_str(), text.c_str(),
                 enumeration ? "is not one of its names" : "does not read as its value",
                 variable.ToString().c_str());
    if (g_ReflectedCheck && RefusedValues().size() < 4096)
        RefusedValues().push_back({g_Building.object, name});
}

// A copy of the parsed variable the declaration would make: none for a structure (it is never
// copied), a block's copy without its structures.
PQVariable* CopyOfParsed(const Decl& declaration) {
    if (declaration.GetKind() == Decl::Kind::kStruct) return nullptr;
    if (declaration.GetKind() != Decl::Kind::kBlock) return declaration.MakeVariable();
    auto* set = new PQVariableSet(declaration.m_Name);
    ForEachKept(declaration.m_Children, false,
                [set](const Decl& child) { set->Add(CopyOfParsed(child)); });
    return set;
}

void MergeInto(const std::vector<std::unique_ptr<Decl>>& children, bool top, PQVariableSet& target) {
    if (target.GetMembers().empty()) {
        // An empty set takes a copy of every parsed variable.
        ForEachKept(children, top, [&target](const Decl& d) { target.Add(CopyOfParsed(d)); });
        return;
    }
    ForEachKept(children, top, [&target, top](const Decl& d) {
        const bool structure = d.GetKind() == Decl::Kind::kStruct;
        PQVariable* counterpart = target.Find(d.m_Name);
        if (!counterpart) {
            // A new member holds its value as copied.
            if (!target.GetAcceptsNewMembers() || structure) return;
            counterpart = CopyOfParsed(d);
            if (!counterpart) return;
            target.Add(counterpart);
        } else if (d.GetKind() == Decl::Kind::kBlock) {
            if (PQVariableSet* nested = counterpart->AsSet())
                MergeInto(d.m_Children, false, *nested);
        } else if (d.GetKind() == Decl::Kind::kList) {
            if (PQVariableList* list = counterpart->AsList()) {
                std::unique_ptr<PQVariable> parsed(d.MakeVariable());
                static_cast<const PQVariableList&>(*parsed).CopyTo(*list, true);
                if (g_ReflectedCheck && dynamic_cast<PQVariableListTemplate<PQVariableAbstractRef>*>(list))
                    NamedReferences().insert(list);
            }
        } else if (d.GetKind() == Decl::Kind::kValue) {
            const auto* value = static_cast<const ValueDecl*>(&d);
            if (PQVariableList* list = counterpart->AsList()) {
                // Most lists take no lone value; those that do read it as a list of one.
                if (list->FromString(value->m_Value, true) && g_ReflectedCheck &&
                    dynamic_cast<PQVariableListTemplate<PQVariableAbstractRef>*>(list))
                    NamedReferences().insert(list);
            } else if (!counterpart->AsSet()) {
                if (!counterpart->FromString(value->m_Value, true))
                    SayRefusedValue(target, top, *counterpart, value->m_Value);
                if (g_ReflectedCheck && dynamic_cast<PQVariableAbstractRef*>(counterpart))
                    NamedReferences().insert(counterpart);
            }
        }
        // Every member the file names takes the parsed variable's lock state, 0.
        counterpart->SetLockState(0);
    });
}

}  // namespace

void MergeDeclarations(const Decl& object, PQVariableSet& target) {
    MergeInto(object.m_Children, true, target);
}

BuildFilter SetBuildFilter(BuildFilter filter) {
    const BuildFilter previous = g_BuildFilter;
    g_BuildFilter = filter;
    return previous;
}

ReflectedCheck SetReflectedCheck(ReflectedCheck check) {
    const ReflectedCheck previous = g_ReflectedCheck;
    g_ReflectedCheck = check;
    return previous;
}

const std::vector<RefusedValue>& GetRefusedValues() {
    return RefusedValues();
}

bool WasNamedByFile(const PQVariable& reference) {
    return NamedReferences().count(&reference) != 0;
}

std::string LoadedObjectSource(size_t index) {
    const std::vector<SourceMark>& marks = SourceMarks();
    if (index >= LoadedObjectList().size()) return std::string();
    for (size_t i = marks.size(); i-- > 0;)
        if (marks[i].first <= index) return marks[i].source;
    return std::string();
}

void BuildScriptObjects(ScriptContext& context) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    registry.SetPhase(PHASE_BUILDING);
    {
        std::vector<SourceMark>& marks = SourceMarks();
        const size_t first = LoadedObjectList().size();
        while (!marks.empty() && marks.back().first >= first) marks.pop_back();
        marks.push_back({first, context.m_SourceName});
    }
    BuilderRegistry& builders = BuilderRegistry::Instance();
    // The builders found so far are kept by the text of their key. Looking a key up interns its
    // text, which for a text no builder holds also moves the free handles along, so only found
    // builders are kept and the others are looked up every time. A level's scripts hold objects
    // of a hundred classes and more (every kind of action), so the kept ones are hashed, and the
    // last one found is tried first: runs of one class are common.
    struct KnownBuilder {
        const Builder* builder = nullptr;
        const DirectReader* direct = nullptr;
    };
    // Hashed as a set hashes its members' names (length and both ends): the keys are a hundred
    // class names, and a hash of every byte of each object's class name cost more than the
    // rest of finding its builder.
    struct ClassNameHash {
        size_t operator()(const std::string& name) const { return PQVariable::NameKey(name); }
    };
    std::unordered_map<std::string, KnownBuilder, ClassNameHash> known;
    const std::pair<const std::string, KnownBuilder>* last = nullptr;
    const uint64_t buildersVersion = builders.GetVersion();
    auto findBuilder = [&](const std::string& name) -> KnownBuilder {
        if (builders.GetVersion() != buildersVersion) {
            known.clear();
            last = nullptr;
        }
        if (last && last->first == name) return last->second;
        if (auto entry = known.find(name); entry != known.end()) {
            last = &*entry;
            return entry->second;
        }
        KnownBuilder found{builders.Find(InternedName(name)), nullptr};
        if (found.builder && !found.builder->HandsBackSharedObject())
            for (const auto& reader : DirectReaders())
                if (reader.first == name) found.direct = &reader.second;
        if (found.builder && builders.GetVersion() == buildersVersion) last = &*known.emplace(name, found).first;
        return found;
    };
    // Naming an object enters it in the name index, and a level's index is far larger than the
    // caches: the entries the next declaration's names go to are asked for while this one is
    // built. Finding those names walks that declaration's records, which a large level's parse
    // has long left behind too, so the walk would wait on each of them in turn: the records are
    // asked for in stages further ahead, one hop of the chain (declaration, its list of members,
    // the members, a name's text) per stage, each stage reading only what the one before
    // brought in. Nothing else changes.
    ObjectNameIndex& names = ObjectNameIndex::Instance();
    auto declarationAt = [&](size_t k) -> const Decl* {
        return k < context.m_Declarations.size() ? context.m_Declarations[k].get() : nullptr;
    };
    auto prefetchAhead = [&](size_t k) {
        constexpr size_t kRecord = 8, kList = 6, kMembers = 4, kText = 2, kNames = 1;
        if (const Decl* declaration = declarationAt(k + kRecord)) {
            const char* record = reinterpret_cast<const char*>(declaration);
            __builtin_prefetch(record);  // a prefetch of any address is harmless
            __builtin_prefetch(record + 64);
            __builtin_prefetch(reinterpret_cast<const char*>(&declaration->m_Children + 1) - 1);
        }
        if (const Decl* declaration = declarationAt(k + kList))
            if (!declaration->m_Children.empty()) {
                const char* list = reinterpret_cast<const char*>(declaration->m_Children.data());
                __builtin_prefetch(list);
                if (declaration->m_Children.size() > 8) __builtin_prefetch(list + 64);
            }
        // A member's kind and name lie in its first line, a value's text after its list.
        if (const Decl* declaration = declarationAt(k + kMembers))
            for (const auto& child : declaration->m_Children) {
                const char* record = reinterpret_cast<const char*>(child.get());
                __builtin_prefetch(record);
                __builtin_prefetch(record + 64);
                __builtin_prefetch(record + sizeof(ValueDecl) - 1);
            }
        if (const Decl* declaration = declarationAt(k + kText))
            for (const auto& child : declaration->m_Children)
                if (IsGuidValue(*child))
                    __builtin_prefetch(static_cast<const ValueDecl&>(*child).m_Value.data());
        if (const Decl* declaration = declarationAt(k + kNames))
            for (const auto& child : declaration->m_Children)
                if (IsGuidValue(*child))
                    names.Prefetch(static_cast<const ValueDecl&>(*child).m_Value);
    };
    for (size_t k = 0; k < context.m_Declarations.size(); ++k) {
        std::unique_ptr<Decl>& declaration = context.m_Declarations[k];
        prefetchAhead(k);
        const KnownBuilder found = findBuilder(declaration->m_Name);
        const Builder* builder = found.builder;
        Abstract* object = builder ? builder->Create() : nullptr;
        if (object == nullptr) continue;  // no class under that key
        if (g_BuildFilter && !g_BuildFilter(*object)) {
            // Said aloud, so that a class a loader does not expect is noticed, not just lost.
            std::fprintf(stderr, "An object of class %s is left out of %s\n",
                         declaration->m_Name.c_str(),
                         plat::ResolvePath(context.m_SourceName).c_str());
            if (!builder->HandsBackSharedObject()) delete object;
            continue;
        }

        // The names in the order the records keep them (reverse file order), so the one written
        // first in the file is set last and stays.
        bool nameTaken = false;
        for (const auto& child : declaration->m_Children) {
            if (!IsGuidValue(*child)) continue;
            if (!object->SetName(static_cast<const ValueDecl&>(*child).m_Value)) {
                nameTaken = true;
                break;
            }
        }
        ReportProgress("Loading... ");
        if (nameTaken) {
            // The living object of that name stays exactly as it was; a shared object built
            // under a taken name is left alone too, never deleted.
            if (!builder->HandsBackSharedObject()) delete object;
            continue;
        }
        LoadedObjectList().push_back(object);
        if (found.direct && !object->FindVariableSet() &&
            found.direct->accepts(*object, *declaration)) {
            // No set: the declaration waits for the object's first reflection.
            Pending().Add(object, *found.direct, std::move(declaration));
            continue;
        }
        // Force passes locks against validation; the merge also gives every property the file
        // named the parsed variable's lock state, 0.
        g_Building = {&context.m_SourceName, object};
        MergeDeclarations(*declaration, *object->GetVariableSet());
        g_Building = {};
        // Freed while its records are still in the caches, and its blocks go back to the pool
        // for the next declaration's variables, instead of a cold walk of every record at the end.
        declaration.reset();
    }
    Pending().EnterAll();
    registry.SetPhase(PHASE_RUNNING);
}

bool LoadScriptText(const std::string& sourceName, std::string_view text, ScriptDamage damage) {
    SetDuplicateNameMode(1);
    ScriptContext context;
    context.m_SourceName = sourceName;
    context.m_Text = text;
    const bool whole = ParseScript(context, damage);
    if (!whole && damage == ScriptDamage::RefuseFile) return false;
    BuildScriptObjects(context);
    return whole;
}

void ReflectLoadedObjects(bool freeVariableSets) {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    registry.SetPhase(PHASE_BUILDING);
    std::vector<Abstract*>& loaded = LoadedObjectList();
    // The list does not own its objects; one may have died since it was built. An entry found
    // alive stays alive until some object dies, so each entry keeps the death count at which it
    // was last found alive and is looked up again only after a death.
    std::vector<uint64_t> aliveAt;
    auto live = [&](size_t i) -> Abstract* {
        if (aliveAt.size() < loaded.size()) aliveAt.resize(loaded.size(), ~uint64_t(0));
        const uint64_t deaths = registry.GetDeathCount();
        if (aliveAt[i] == deaths) return loaded[i];
        Abstract* object = registry.FindLive(loaded[i]);
        if (object) aliveAt[i] = deaths;
        return object;
    };
    // Each pass reaches every object's set and its first members once, and a level's sets are
    // far larger than the caches: nearly all of a pass is waiting for those lines. So the
    // lines a later step needs are asked for a few objects ahead, one hop of the chain (object,
    // set, member list, members) per stage; each stage reads only what the stage before
    // brought in, and only of an object found alive at that moment. Nothing else changes.
    PendingReads& pending = Pending();
    // An object read from its declaration has no set, and a later pass has nothing to do for it
    // while that holds: a single reading needs no second one (its class's ReadVariables does
    // nothing without a set), and there is no set to free. So each entry keeps the count of sets
    // made when its object was last seen without one, at the same death count as it was found
    // alive; while neither count has moved, the later passes leave it alone, prefetches too.
    std::vector<uint64_t> bareAt, bareAlive;
    auto markBare = [&](size_t i, const Abstract& object) {
        if (object.FindVariableSet() || aliveAt.size() <= i) return;
        if (bareAt.size() < loaded.size()) {
            bareAt.resize(loaded.size(), ~uint64_t(0));
            bareAlive.resize(loaded.size(), ~uint64_t(0));
        }
        bareAt[i] = VariableSetsMade();
        bareAlive[i] = aliveAt[i];
    };
    auto passedOver = [&](size_t i) {
        return i < bareAt.size() && bareAt[i] == VariableSetsMade() &&
               bareAlive[i] == registry.GetDeathCount() && aliveAt[i] == bareAlive[i];
    };
    auto prefetchAhead = [&](size_t i) {
        constexpr size_t kLive = 16, kObject = 12, kSet = 8, kList = 5, kMembers = 2;
        // The look-ups of objects not yet found alive (and, while objects wait for a direct
        // read, of the waiting ones), in tables far larger than the caches.
        if (i + kLive < loaded.size()) {
            const Abstract* object = loaded[i + kLive];
            if (aliveAt.size() < loaded.size() || aliveAt[i + kLive] != registry.GetDeathCount())
                registry.PrefetchLive(object);
            if (!pending.objects.Empty()) pending.objects.Prefetch(object);
        }
        // The declarations read next, a stage of records further each object ahead. A zone's
        // box lies three blocks down (the box, its corners, their coordinates): every hop of it
        // is asked for, as its reading walks them all, twice, long after the parse.
        if (pending.waiting) {
            auto at = [&](size_t j) -> const Decl* {
                return j < pending.reads.size() ? pending.reads[j].declaration.get() : nullptr;
            };
            constexpr int kHops = 7;
            for (int hops = 0; hops < kHops; ++hops)
                PrefetchDeclaration(at(pending.next + size_t(2 * (kHops - hops))), hops);
        }
        if (i + kObject < loaded.size() && !passedOver(i + kObject)) {
            const char* object = reinterpret_cast<const char*>(loaded[i + kObject]);
            __builtin_prefetch(object);  // a prefetch of any address is harmless
            __builtin_prefetch(object + 64);
        }
        auto setAt = [&](size_t j) -> const PQVariableSet* {
            if (j >= loaded.size() || passedOver(j)) return nullptr;
            Abstract* object = live(j);
            return object ? object->FindVariableSet() : nullptr;
        };
        // A set's member list and its owner may lie in the lines after its first (sets are not
        // aligned to lines), and a member's key in the line after the member's first: all are
        // asked for.
        if (const PQVariableSet* set = setAt(i + kSet)) {
            __builtin_prefetch(set);
            __builtin_prefetch(&set->GetMembers());
            __builtin_prefetch(reinterpret_cast<const char*>(set) + sizeof(PQVariableSet) - 1);
        }
        if (const PQVariableSet* set = setAt(i + kList)) {
            if (!set->GetMembers().empty()) __builtin_prefetch(set->GetMembers().data());
        }
        if (const PQVariableSet* set = setAt(i + kMembers)) {
            const std::vector<PQVariable*>& members = set->GetMembers();
            const size_t count = members.size() < 8 ? members.size() : 8;
            for (size_t m = 0; m < count; ++m) {
                // The key a look-up by name compares follows the name.
                const char* name = reinterpret_cast<const char*>(&members[m]->GetName());
                __builtin_prefetch(members[m]);
                __builtin_prefetch(name + sizeof(std::string));
            }
        }
    };
    // An object built without a set is read from its declaration where its first reading
    // would be. Only when the sets are freed afterwards: a load that keeps them gets the set
    // the object would have had (as it does when something made the set in between, into
    // which the declaration is merged then).
    static uint64_t reflections = 0;
    const uint64_t reflection = ++reflections;
    PendingRead entry;
    int pass = 0;
    size_t at = 0;  // the index of the object read
    auto read = [&](Abstract& object) {
        if (pending.Take(&object, entry)) {
            std::unique_ptr<Decl> declaration = std::move(entry.declaration);
            if (freeVariableSets && !object.FindVariableSet()) {
                const DirectReader reader = entry.reader;
                const uint32_t serial = entry.serial;
                // Kept for the second pass when this is the first of two.
                const bool again = reader.bothPasses && pass == 0 && entry.readBy == 0;
                const uint64_t deaths = registry.GetDeathCount();
                reader.read(object, *declaration);
                if (registry.GetDeathCount() != deaths &&
                    !(registry.FindLive(&object) && object.GetSerialNumber() == serial))
                    return;
                if (again)
                    pending.Add(&object, reader, std::move(declaration), reflection);
                else
                    markBare(at, object);
                return;
            }
            MergeDeclarations(*declaration, *object.GetVariableSet());
        }
        object.ReadVariables();
    };
    // Every object of the files is built and named, so every reference that can bind is bound;
    // the objects' readings may tidy their lists of what did not.
    if (g_ReflectedCheck) g_ReflectedCheck(loaded);
    // By index and with the size read each time: an object's ReadVariables may load more.
    for (pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < loaded.size(); ++i) {
            if (!passedOver(i)) {
                prefetchAhead(i);
                at = i;
                if (Abstract* object = live(i)) read(*object);
            }
            ReportProgress("Reflecting...");
        }
    }
    if (pending.waiting) pending.DropReadBy(reflection);
    if (pending.waiting) pending.DropDead(registry);
    NamedReferences().clear();
    RefusedValues().clear();
    if (freeVariableSets) {
        for (size_t i = 0; i < loaded.size(); ++i) {
            if (!passedOver(i)) {
                prefetchAhead(i);
                if (Abstract* object = live(i)) object->FreeVariableSet();
            }
            ReportProgress("Reflecting...");
        }
    }
    if (g_Hooks.clearDeletePackage) g_Hooks.clearDeletePackage();
    registry.SetPhase(PHASE_RUNNING);
    if (g_Hooks.purgeEmptyPackages) g_Hooks.purgeEmptyPackages();
}
