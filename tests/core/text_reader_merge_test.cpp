// Building an object merges its declarations straight into its variable set. It must do exactly
// what making them into parsed variables and merging those with force did: random declaration
// trees (repeated names, empty blocks, structures, lists and values meeting members of every
// kind, new members offered to sets that take them or not) are merged both ways into equal
// sets, and the results compared member by member.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/PQVariable.h"
#include "core/PQVariableAbstractRef.h"
#include "core/PQVariableList.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"

namespace {

const char* const kNames[] = {"Health", "Flag",  "Text", "Owner", "Tags", "Inner", "Hollow",
                              "Open",   "Where", "x",    "y",     "New",  "__GUID"};

// The members an object of the test declares: one of each kind, nested sets among them.
void Declare(PQVariableSet& set, bool accepts) {
    set.SetAcceptsNewMembers(accepts);
    set.Add(new PQVariableFloat("Health", 10.0f));
    auto* flag = new PQVariableBool("Flag", true);
    flag->SetLockState(2);
    set.Add(flag);
    set.Add(new PQVariableString("Text", "plain"));
    set.Add(new PQVariableAbstractRef("Owner"));
    set.Add(new PQVariableListTemplate<PQVariableString>("Tags"));
    auto* inner = new PQVariableSet("Inner");
    inner->Add(new PQVariableFloat("x", 1.0f));
    inner->Add(new PQVariableInt("y", 2));
    inner->SetLocked(2);
    set.Add(inner);
    set.Add(new PQVariableSet("Hollow"));  // declares nothing: takes copies
    auto* open = new PQVariableSet("Open");
    open->SetAcceptsNewMembers(true);
    open->Add(new PQVariableString("x", "a"));
    set.Add(open);
    set.Add(new PQVariableSetVector3("Where"));
}

// Everything a merge can change, member by member and in order.
void Dump(const PQVariable& variable, std::ostream& out, int depth) {
    out << std::string(size_t(depth), ' ') << variable.GetName() << ' ' << variable.GetTypeName()
        << " lock " << variable.GetLockState() << " value \"" << variable.ToString() << '"';
    if (const auto* list = dynamic_cast<const PQVariableList*>(&variable)) {
        for (size_t i = 0; i < list->GetCount(); ++i)
            out << " [" << list->GetElementName(i) << '=' << list->GetElementText(i) << ']';
    }
    out << '\n';
    if (const auto* set = dynamic_cast<const PQVariableSet*>(&variable)) {
        out << std::string(size_t(depth), ' ') << "accepts " << set->GetAcceptsNewMembers()
            << '\n';
        for (const PQVariable* member : set->GetMembers()) Dump(*member, out, depth + 1);
    }
}

class DeclarationMaker {
public:
    explicit DeclarationMaker(uint32_t seed) : m_Random(seed) {}

    std::unique_ptr<Decl> Block(const std::string& name, int depth) {
        auto block = std::make_unique<ChildDecl>();
        block->m_Name = name;
        const int children = Pick(depth == 0 ? 9 : 5);
        for (int i = 0; i < children; ++i) block->m_Children.push_back(Any(depth + 1));
        return block;
    }

private:
    int Pick(int n) { return int(m_Random() % uint32_t(n)); }
    std::string Name() { return kNames[Pick(int(std::size(kNames)))]; }

    std::unique_ptr<Decl> Any(int depth) {
        const int kind = Pick(depth < 3 ? 10 : 7);
        const std::string name = Name();
        if (kind < 4) {
            auto value = std::make_unique<ValueDecl>();
            const char* const texts[] = {"5", "0", "False", "  two words ", "", "_NULL_", "x9"};
            value->m_Value = texts[Pick(int(std::size(texts)))];
            value->m_Name = name;
            return value;
        }
        if (kind < 6) {
            auto list = std::make_unique<ListDecl>();
            list->m_Name = name;
            for (int i = Pick(3); i > 0; --i) list->m_Elements.push_back("e" + std::to_string(i));
            return list;
        }
        if (kind == 6) {
            auto structure = std::make_unique<StructDecl>();
            structure->m_Name = name;
            structure->m_Structure = std::make_shared<ScriptStructure>();
            structure->m_Structure->push_back({"a", false, {}});
            return structure;
        }
        // A block, now and then an empty one.
        return Block(name, Pick(4) == 0 ? 99 : depth);
    }

    std::mt19937 m_Random;
};

// The merge as it was: every declaration made into a parsed variable ("__GUID" values left
// out at the top), the parsed set merged with force.
void MergeThroughParsedVariables(const Decl& object, PQVariableSet& target) {
    PQVariableSet parsed;
    for (const auto& child : object.m_Children) {
        if (child->m_Name == "__GUID" && dynamic_cast<const ValueDecl*>(child.get())) continue;
        parsed.Add(child->MakeVariable());
    }
    parsed.CopyInto(target, false, true);
}

TEST(TextReaderMerge, MergingDeclarationsEqualsMergingTheirParsedVariables) {
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        DeclarationMaker maker(seed);
        const std::unique_ptr<Decl> object = maker.Block("class_Anything", 0);
        for (int shape = 0; shape < 3; ++shape) {
            // A set that declares members and takes new ones or not, and an empty set.
            PQVariableSet before("Object"), after("Object");
            if (shape < 2) {
                Declare(before, shape == 1);
                Declare(after, shape == 1);
            }
            MergeThroughParsedVariables(*object, before);
            MergeDeclarations(*object, after);
            std::ostringstream expected, actual;
            Dump(before, expected, 0);
            Dump(after, actual, 0);
            ASSERT_EQ(actual.str(), expected.str()) << "seed " << seed << " shape " << shape;
        }
    }
}

}  // namespace
