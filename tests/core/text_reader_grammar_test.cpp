#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/PQVariable.h"
#include "core/PQVariableStructPolymorph.h"
#include "core/TextObjectReader.h"
#include "bench/BenchmarkData.h"
#include "tests/support/AnswerDigest.h"

namespace {

std::string Dump(const ScriptStructure& structure) {
    std::string out = "(";
    for (size_t i = 0; i < structure.size(); ++i) {
        if (i) out += ",";
        out += structure[i].hasNested ? Dump(structure[i].nested) : structure[i].text;
    }
    return out + ")";
}

// A compact picture of a declaration tree: Name<note>="value", Name=[a|b], Name=(a,(b)) and
// Name{child;child} with the children in the order the records keep them.
std::string Dump(const Decl& decl) {
    std::string out = decl.m_Name;
    if (!decl.m_Note.empty()) out += "<" + decl.m_Note + ">";
    if (auto* value = dynamic_cast<const ValueDecl*>(&decl)) {
        out += "=\"" + value->m_Value + "\"";
    } else if (auto* list = dynamic_cast<const ListDecl*>(&decl)) {
        out += "=[";
        for (size_t i = 0; i < list->m_Elements.size(); ++i) {
            out += (i ? "|" : "") + list->m_Elements[i];
        }
        out += "]";
    } else if (auto* structure = dynamic_cast<const StructDecl*>(&decl)) {
        out += "=" + Dump(*structure->m_Structure);
    } else {
        out += "{";
        for (size_t i = 0; i < decl.m_Children.size(); ++i) {
            out += (i ? ";" : "") + Dump(*decl.m_Children[i]);
        }
        out += "}";
    }
    return out;
}

// Parses the text; gives the top-level declarations' pictures joined by blanks, or "FAIL".
std::string Parse(std::string_view text) {
    ScriptContext context;
    context.m_Text = text;
    if (!ParseScript(context)) return "FAIL";
    std::string out;
    for (const auto& decl : context.m_Declarations) out += (out.empty() ? "" : " ") + Dump(*decl);
    return out;
}

struct GrammarCase {
    const char* what;
    std::string text;
    const char* expected;
};

TEST(TextReaderGrammarTest, AcceptsTheFormat) {
    const GrammarCase cases[] = {
        {"empty text", "", ""},
        {"only white space", " \t\r\n\v\f", ""},
        {"comments and directives only", "// one\n#include some file\n#\n// two\n", ""},
        {"object as the writer lays it out",
         "// ----\n// -- Spot07 -- class_AIHotspot\n\nclass_AIHotspot:\n{\n"
         "__GUID: { \"Spot07\" }\n\t\tActive: { \"1\" }\n\t\tLinks: { [  ] }\n}\n\n",
         "class_AIHotspot{Links=[];Active=\"1\";__GUID=\"Spot07\"}"},
        {"children kept in reverse file order", "X: { A: { \"1\" } B: { \"2\" } }",
         "X{B=\"2\";A=\"1\"}"},
        {"nested set", "X: { P: { x: { 1 } y: { 2.5 } } }", "X{P{y=\"2.5\";x=\"1\"}}"},
        {"bare value reads like a quoted one", "X: { Health: { 100 } }", "X{Health=\"100\"}"},
        {"bare value may hold braces, colons and brackets", "X: { a: { {x:[y]( } }",
         "X{a=\"{x:[y](\"}"},
        {"empty bare value", "X: { a: {   } }", "X{a=\"\"}"},
        {"empty quoted value", "X: { a: { \"\" } }", "X{a=\"\"}"},
        {"quoted value keeps its blanks", "X: { a: { \"  two  words \" } }",
         "X{a=\"  two  words \"}"},
        {"quoted value keeps braces and colons", "X: { a: { \"}{:/\" } }", "X{a=\"}{:/\"}"},
        {"blank before the colon is part of the name", "X: { Health : { 1 } }", "X{Health =\"1\"}"},
        {"blanks inside a name stay", "X: { Hea lth: { 1 } }", "X{Hea lth=\"1\"}"},
        {"underscores and digits in names", "_a_1: { b2: { 1 } }", "_a_1{b2=\"1\"}"},
        {"note", "X: { f: <float> { 1 } }", "X{f<float>=\"1\"}"},
        {"note on an object", "X: <any text here> { a: { 1 } }", "X<any text here>{a=\"1\"}"},
        {"list", "X: { L: { [ \"a\" , \"b c\",\"\" ] } }", "X{L=[a|b c|]}"},
        {"empty list", "X: { L: { [] } }", "X{L=[]}"},
        {"structure", "X: { S: { ( \"a\", (\"b\", \"c\"), () ) } }", "X{S=(a,(b,c),())}"},
        {"empty structure", "X: { S: { () } }", "X{S=()}"},
        {"braces holding only blanks give the empty value", "X: { }", "X=\"\""},
        {"line feeds", "// c\nX: {\n a: { 1 }\n}\n", "X{a=\"1\"}"},
        {"carriage returns and line feeds", "// c\r\nX: {\r\n a: { 1 }\r\n}\r\n", "X{a=\"1\"}"},
        {"carriage returns alone", "// c\rX: {\r a: { 1 }\r}\r", "X{a=\"1\"}"},
        {"tabs and vertical tabs between tokens", "X:\t{\v a:\f{\t1\t}\t}", "X{a=\"1\"}"},
        {"two objects in file order", "A: { a: { 1 } }\n// between\nB: { b: { 2 } }",
         "A{a=\"1\"} B{b=\"2\"}"},
        {"directive without argument leaves the next line alone", "#pragma\nX: { a: { 1 } }\n",
         "X{a=\"1\"}"},
        {"a zero byte ends the text", std::string("X: { a: { 1 } }\0junk", 20), "X{a=\"1\"}"},
        // A failed first alternative (a declaration) must leave nothing behind for the value
        // that then matches.
        {"word and colon in a bare value", "X: { a: { abc:def } }", "X{a=\"abc:def\"}"},
        {"failed structure then bare value", "X: { a: { (x) } }", "X{a=\"(x)\"}"},
        {"failed list then bare value", "X: { a: { [x] } b: { 2 } }", "X{b=\"2\";a=\"[x]\"}"},
    };
    for (const GrammarCase& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.what;
}

TEST(TextReaderGrammarTest, RefusesWhatTheFormatDoesNotAllow) {
    const GrammarCase cases[] = {
        {"comment inside braces", "X: {\n// c\n a: { 1 } }", "FAIL"},
        {"comment at the end without a line end", "X: { a: { 1 } }\n// c", "FAIL"},
        {"tab inside a quoted text", "X: { a: { \"a\tb\" } }", "FAIL"},
        {"byte from 128 up inside a quoted text", "X: { a: { \"caf\xe9\" } }", "FAIL"},
        {"byte from 128 up in a bare value", "X: { a: { caf\xe9 } }", "FAIL"},
        {"byte from 128 up in a comment", "// caf\xe9\n", "FAIL"},
        {"byte from 128 up in a note", "X: { a: <\xe9> { 1 } }", "FAIL"},
        {"byte from 128 up in a name", "X: { \xe9: { 1 } }", "FAIL"},
        {"missing closing brace", "X: { a: { 1 }", "FAIL"},
        {"trailing text", "X: { a: { 1 } } junk", "FAIL"},
        {"two words in a bare value", "X: { a: { 1 2 } }", "FAIL"},
        {"bare list element", "X: { L: { [ \"a\", b ] } }", "FAIL"},
        {"bare structure item", "X: { S: { ( a ) } } }", "FAIL"},
        {"name starting with a digit", "1X: { a: { 1 } }", "FAIL"},
        {"name without colon", "X { a: { 1 } }", "FAIL"},
        {"unterminated quoted text", "X: { a: { \"abc } }", "FAIL"},
        {"unterminated note", "X: { a: <abc { 1 } }", "FAIL"},
        {"single slash", "/ c\n", "FAIL"},
        {"stray closing brace", "}", "FAIL"},
        {"directive with a tab in its line", "#x a\tb\n", "FAIL"},
    };
    for (const GrammarCase& c : cases) EXPECT_EQ(Parse(c.text), c.expected) << c.what;
}

TEST(TextReaderGrammarTest, DeepNestingIsBoundedNotFatal) {
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "a: { ";
        text += "1";
        for (int i = 0; i < depth; ++i) text += " }";
        return text;
    };
    EXPECT_NE(Parse(nested(kMaxScriptNesting)), "FAIL");
    EXPECT_EQ(Parse(nested(kMaxScriptNesting + 1)), "FAIL");
    EXPECT_EQ(Parse(nested(100000)), "FAIL");
    EXPECT_EQ(Parse(std::string(100000, '(')), "FAIL");
    const std::string parens(100000, '(');
    // Too deep for a structure, so the text is taken by the next alternative, a bare value.
    EXPECT_EQ(Parse("X: { S: { " + parens + " } }"), "X{S=\"" + parens + "\"}");
    EXPECT_EQ(Parse("X: { S: { " + parens + "\"a\"" + std::string(100000, ')') + " } }"), "FAIL");
    EXPECT_EQ(Parse(std::string(100000, '{')), "FAIL");
}

// A block closed early by a bare value ("B: { [( }") lets every block around it end there as
// well, so the rest of the text can be read from each of those depths, and again inside each of
// those. Every extra group tripled the reader's work: this text of 24 groups would not have
// finished. It is refused, and the same text repaired still reads.
TEST(TextReaderGrammarTest, DamagedNestedBlocksAreRefusedWithoutRereadingTheRest) {
    std::string groups;
    for (int i = 0; i < 24; ++i) groups += "X:{X:{X:{X:{B:{[(}c:{";
    EXPECT_EQ(Parse(groups + "!"), "FAIL");

    std::string repaired = "X:{B:{[(}c:{ 1 }}";
    for (int i = 0; i < 24; ++i) repaired = "Y:{" + repaired + "}";
    EXPECT_NE(Parse(repaired), "FAIL");
}

// The parser skips work it can tell is useless (a value tried as a nested block when its first
// character rules that out, failures remembered only within one object). The records of the
// benchmark's script must come out exactly as they did before: once as written, once with
// bare values (whose first letter does not rule out a block), once damaged at its end.
TEST(TextReaderGrammarTest, BenchmarkScriptParsesAsBefore) {
    std::string quoted = benchdata::HotspotScript(3000);
    std::string bare;
    for (size_t i = 0; i < quoted.size(); ++i) {
        if (quoted.compare(i, 3, "{ \"") == 0 || quoted.compare(i, 3, "\" }") == 0) {
            bare += quoted[i] == '{' ? "{ " : " }";
            i += 2;
        } else {
            bare += quoted[i];
        }
    }
    for (const std::string& from : {std::string("a hot spot near the ridge"), std::string(".5 ")}) {
        for (size_t at = bare.find(from); at != std::string::npos; at = bare.find(from, at))
            bare.replace(at, from.size(), from[0] == 'a' ? "ridge_spot" : " ");
    }
    AnswerDigest digest;
    for (const std::string& text : {quoted, bare, bare + "Broken: { Inner: { [( } x: {"})
        digest.Text(Parse(text));
    EXPECT_NE(Parse(bare), "FAIL");
    EXPECT_EQ(digest.Value(), 0xd434e631ab862b75ull) << std::hex << digest.Value();
}

// A context made without a file has no text at all, not even a data pointer.
TEST(TextReaderGrammarTest, ContextWithoutTextParsesToNothing) {
    ScriptContext context;
    context.m_NoFile = true;
    EXPECT_TRUE(ParseScript(context));
    EXPECT_TRUE(context.m_Declarations.empty());
}

// A structure becomes a variable of its own that points at the parsed structure; inside a
// block it takes its place like any other member, so the first of two equal names still wins.
TEST(TextReaderGrammarTest, StructureRecordsMakeStructureVariables) {
    ScriptContext context;
    context.m_Text = "X: { P: { S: { ( \"a\", (\"b\") ) } A: { (\"x\") } A: { 1 } } }";
    ASSERT_TRUE(ParseScript(context));
    const Decl& block = *context.m_Declarations.at(0)->m_Children.at(0);
    std::unique_ptr<PQVariable> made(block.MakeVariable());
    auto* set = dynamic_cast<PQVariableSet*>(made.get());
    ASSERT_NE(set, nullptr);

    auto* s = dynamic_cast<PQVariableStructPolymorph*>(set->Find("S"));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->GetStructure(), nullptr);
    EXPECT_EQ(Dump(*s->GetStructure()), "(a,(b))");
    EXPECT_NE(dynamic_cast<PQVariableStructPolymorph*>(set->Find("A")), nullptr);
}

TEST(TextReaderGrammarTest, LevelReturnsToZeroAndDirectivesAreKept) {
    ScriptContext context;
    context.m_Text = "#message hello there\nX: { a: { b: { 1 } } }";
    ScriptGrammar grammar(context);
    ASSERT_TRUE(ParseScriptText(context.m_Text, grammar));
    EXPECT_EQ(grammar.GetLevel(), 0);
    EXPECT_EQ(grammar.GetDirectiveArgument(), "hello there");
    ASSERT_EQ(context.m_Declarations.size(), 1u);
    const Decl& x = *context.m_Declarations[0];
    EXPECT_EQ(x.m_Level, 0);
    EXPECT_EQ(x.m_Children.at(0)->m_Level, 1);
    EXPECT_EQ(x.m_Children.at(0)->m_Children.at(0)->m_Level, 2);
}

TEST(TextReaderGrammarTest, TrimmingRules) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"\"a b \"", "a b "}, {"abc  \t", "abc"}, {"\"\"", ""}, {"", ""}, {"\"x\" \n", "x"},
    };
    for (auto& c : cases) EXPECT_EQ(ScriptGrammar::Trimmed(c.in), c.out) << c.in;
}

// Records the actions in order, so their sequence (which the stacks depend on) is visible.
class Recorder : public ScriptActions {
public:
    std::vector<std::string> log;
    void NameAction(std::string_view t) override { log.push_back("name " + std::string(t)); }
    void NoteAction(std::string_view t) override { log.push_back("note " + std::string(t)); }
    void ValueAction(std::string_view t) override { log.push_back("value " + std::string(t)); }
    void StringAction(std::string_view t) override { log.push_back("string " + std::string(t)); }
    void CommentAction(std::string_view t) override { log.push_back("comment " + std::string(t)); }
    void DirectiveAction(int p, std::string_view t) override {
        log.push_back("directive" + std::to_string(p) + " " + std::string(t));
    }
    void LevelAction(int d) override { log.push_back(d > 0 ? "up" : "down"); }
    void ListAction(int s, std::string_view t) override {
        log.push_back("list" + std::to_string(s) + " " + std::string(t));
    }
    void StructAction(int s, std::string_view t) override {
        log.push_back("struct" + std::to_string(s) + " " + std::string(t));
    }
    void DeclarationAction() override { log.push_back("declaration"); }
    void BeginAttempt() override { log.push_back("begin"); }
    void EndAttempt(bool m) override { log.push_back(m ? "end" : "undo"); }
};

TEST(TextReaderGrammarTest, RunsTheActionsInMatchOrder) {
    Recorder r;
    ASSERT_TRUE(ParseScriptText("#set x\n// c\nX : <n> { a: { \"v\" } L: { [\"p\"] } }", r));
    const std::vector<std::string> expected = {
        // A declaration is tried only where a name can start: not at "#", "/" or the end.
        "directive0 #set", "directive1 x", "comment // c\n",
        "begin", "name X :", "note <n>", "up",
        // a's value: a list and a structure are tried and taken back first (the quote rules
        // out a nested declaration before any attempt).
        "begin", "name a:", "note ", "up", "begin", "undo", "begin", "undo",
        "string v", "value \"v\"", "down", "declaration", "end", "begin", "name L:", "note ", "up",
        "begin", "list0 ", "string p", "list1 \"p\"", "end", "down", "declaration",
        "end",
        // After L the block meets "}", which no declaration starts with.
        "down", "declaration", "end"};
    EXPECT_EQ(r.log, expected);
}

}  // namespace
