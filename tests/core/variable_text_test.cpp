// Text rules of the value variables, enumerations and lists.
#include <functional>
#include <memory>
#include <sstream>

#include "core/PQVariableEnum.h"
#include "core/PQVariableList.h"
#include "objmodel_support.h"

namespace {
// Values run 0, 1, 2 without gaps, and each serves as the index of its name in the table below:
// TESTALERT_ALERT is 2 and reads as the third string. Reordering one side without the other
// changes what the tests read.
enum eTestAlert { TESTALERT_IDLE, TESTALERT_SUSPICIOUS, TESTALERT_ALERT };
enum eNeverNamed { NEVERNAMED_A };
// The first and third enumerators share the text "A" below, so going from value to text and back
// is not reversible: 2 writes "A", which reads as 0.
enum eTwice { TWICE_A, TWICE_B, TWICE_A_AGAIN };
}  // namespace

// Tables are specialisations of one template, so they are defined outside the namespace.
PQ_ENUM_NAMES(eTestAlert, "TESTALERT_IDLE", "TESTALERT_SUSPICIOUS", "TESTALERT_ALERT");
// With no names given, this table has a count of 0, the edge case for index checks and lookups.
PQ_ENUM_NAMES(eNeverNamed);
PQ_ENUM_NAMES(eTwice, "A", "B", "A");

namespace {

struct TextCase {
    const char* type;       // which variable
    const char* start;      // its value before reading
    const char* input;      // the text read
    bool accepted;          // FromString's answer
    // For a refused input this is the start value again, since a failed read must leave the
    // variable untouched.
    const char* afterward;  // ToString afterwards
};

// The "-bare" keys build the plain template, so its rules can stand beside those of the named
// class: the plain bool refuses "2" where PQVariableBool takes it as true. An unknown key gives
// null, which the table test asserts against before use.
std::unique_ptr<PQVariable> MakeVariable(const std::string& type) {
    if (type == "float") return std::make_unique<PQVariableFloat>("v");
    if (type == "double") return std::make_unique<PQVariableDouble>("v");
    if (type == "int") return std::make_unique<PQVariableInt>("v");
    if (type == "unsigned") return std::make_unique<PQVariableUInt>("v");
    if (type == "colour") return std::make_unique<PQVariableColour>("v");
    if (type == "bool-bare") return std::make_unique<PQVariableTemplate<bool>>("v");
    if (type == "bool") return std::make_unique<PQVariableBool>("v");
    if (type == "string-bare") return std::make_unique<PQVariableTemplate<std::string>>("v");
    if (type == "string") return std::make_unique<PQVariableString>("v");
    if (type == "enum") return std::make_unique<PQVariableEnum<eTestAlert>>("v");
    return nullptr;
}

// Numbers skip leading blanks and take the longest prefix that forms a value, so " 2.5abc" gives
// 2.5 and "0x10" stops at the x with 0. No usable prefix, or a value out of range, is refused: a
// colour takes 4294967295 but not 4294967296. Floating values are written with six significant
// digits, so 1234567 becomes 1.23457e+06 and loses precision. PQVariableBool reads "0" and "False"
// as false and the other texts here, even "FALSE" and the empty one, as true.
TEST(VariableText, ReadAndWriteRules) {
    const TextCase cases[] = {
        {"float", "0", " 2.5abc", true, "2.5"},
        {"float", "7", "abc", false, "7"},
        {"float", "0", "1e3", true, "1000"},
        {"float", "0", "1e-005", true, "1e-05"},  // either exponent width reads
        {"float", "0", "1e-05", true, "1e-05"},
        {"float", "0", "1234567", true, "1.23457e+06"},
        {"float", "0", "0.0001", true, "0.0001"},
        {"float", "0", "-.5", true, "-0.5"},
        {"float", "0", "+3", true, "3"},
        {"float", "0", "2e", true, "2"},  // an exponent without digits is not part of it
        {"float", "4", "0x10", true, "0"},
        {"float", "4", "inf", false, "4"},
        {"float", "4", "", false, "4"},
        {"double", "0", "3.14159265", true, "3.14159"},
        {"double", "0", "100", true, "100"},
        {"int", "0", "12.7", true, "12"},
        {"int", "0", "-42", true, "-42"},
        {"int", "5", "x1", false, "5"},
        {"int", "5", "99999999999", false, "5"},
        {"unsigned", "0", "4294967295", true, "4294967295"},
        {"unsigned", "9", "-1", false, "9"},
        {"colour", "0", "4294967295", true, "4294967295"},
        {"colour", "0", "4294967296", false, "0"},
        {"bool-bare", "0", "1", true, "1"},
        {"bool-bare", "1", "0", true, "0"},
        {"bool-bare", "0", "True", false, "0"},
        {"bool-bare", "0", "2", false, "0"},
        {"bool", "1", "False", true, "0"},
        {"bool", "1", "0", true, "0"},
        {"bool", "0", "false", true, "1"},
        {"bool", "0", "FALSE", true, "1"},
        {"bool", "0", "no", true, "1"},
        {"bool", "0", "", true, "1"},
        {"bool", "0", "2", true, "1"},
        {"string-bare", "", "  two words ", true, "two"},
        {"string-bare", "kept", "   ", false, "kept"},
        {"string", "", "  two words ", true, "  two words "},
        {"string", "x", "", true, ""},
        {"enum", "TESTALERT_IDLE", "TESTALERT_ALERT", true, "TESTALERT_ALERT"},
        {"enum", "TESTALERT_SUSPICIOUS", "testalert_idle", false, "TESTALERT_SUSPICIOUS"},
        {"enum", "TESTALERT_SUSPICIOUS", "0", false, "TESTALERT_SUSPICIOUS"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " reading '" + c.input + "'");
        auto variable = MakeVariable(c.type);
        ASSERT_NE(variable, nullptr);
        if (*c.start) {
            // A start text that is itself refused makes the row meaningless, so the test stops
            // rather than judge the input against a wrong value.
            ASSERT_TRUE(variable->FromString(c.start, true));
        }
        EXPECT_EQ(variable->FromString(c.input, false), c.accepted);
        EXPECT_EQ(variable->ToString(), c.afterward);
        // WriteValue must give the same text as ToString; it adds no quotes, even for strings.
        std::ostringstream written;
        variable->WriteValue(written);
        EXPECT_EQ(written.str(), c.afterward);
    }
}

TEST(VariableText, TypeNames) {
    const std::pair<const char*, const char*> names[] = {
        {"float", "float"},           {"double", "double"}, {"int", "int"},
        {"unsigned", "unsigned int"}, {"colour", "colour"}, {"bool", "bool"},
        {"string", "string"},         {"enum", "enum"},
    };
    for (const auto& [type, name] : names) EXPECT_EQ(MakeVariable(type)->GetTypeName(), name);
    EXPECT_EQ(PQVariableListInt().GetTypeName(), "PQVariableList<int>");
    EXPECT_EQ(PQVariableListString().GetTypeName(), "PQVariableList<string>");
    EXPECT_EQ(PQVariableListAbstractRef().GetTypeName(), "PQVariableList<PQVariableAbstractRef>");
}

TEST(VariableText, LockedBoolRefusesUnlessForced) {
    PQVariableBool flag("Active", true);
    flag.SetLockState(2);
    EXPECT_FALSE(flag.FromString("0", false));
    EXPECT_TRUE(*flag.GetValue());
    EXPECT_TRUE(flag.FromString("0", true));
    EXPECT_FALSE(*flag.GetValue());
    PQVariableInt number("N", 1);  // other value types ignore the lock
    number.SetLockState(2);
    EXPECT_TRUE(number.FromString("2", false));
}

TEST(VariableText, BindStoreFetchAndClone) {
    int field = 3;
    PQVariableInt variable("Count");
    variable.Bind(&field);
    // Fetch copies the bound field into the variable and Store copies the other way: 3 comes in
    // here, and the 8 read later goes out to the field.
    variable.Fetch();
    EXPECT_EQ(variable.ToString(), "3");
    variable.FromString("8", false);
    variable.Store();
    EXPECT_EQ(field, 8);
    variable.SetLockState(2);
    // Cleared so that the clone shows the difference: it takes over the value and the lock state,
    // but starts with its write flag set.
    variable.SetWriteFlag(false);
    std::unique_ptr<PQVariable> clone(variable.Clone());
    EXPECT_EQ(clone->ToString(), "8");
    EXPECT_EQ(clone->GetLockState(), 2);
    EXPECT_TRUE(clone->GetWriteFlag());
    clone->FromString("1", false);
    // With the binding copied along, this would put 1 into the field; it must keep the 8.
    clone->Store();  // unbound
    EXPECT_EQ(field, 8);

    PQVariableString text("Label", "a b");
    std::unique_ptr<PQVariable> textClone(text.Clone());
    // Clone has to give the derived class. A copy made as the plain string template would read " c
    // d" as the single word "c".
    ASSERT_NE(dynamic_cast<PQVariableString*>(textClone.get()), nullptr);
    EXPECT_TRUE(textClone->FromString(" c d", false));
    EXPECT_EQ(textClone->ToString(), " c d");
}

// An index outside the table, or any index of a table without names, reads as empty text.
TEST(VariableEnum, IndexesOutsideTheTableStayInside) {
    PQVariableEnum<eTestAlert> alert("Alert", TESTALERT_SUSPICIOUS);
    EXPECT_EQ(alert.GetCount(), 3);
    EXPECT_EQ(alert.GetNameOf(2), "TESTALERT_ALERT");
    EXPECT_EQ(alert.GetCurrentName().GetText(), "TESTALERT_SUSPICIOUS");
    // One past the end, below zero, and far beyond: SetValue takes each, and the lookup answers
    // with empty text instead of reading outside the three names.
    for (int bad : {3, -1, 1000000}) {
        alert.SetValue(bad);
        EXPECT_EQ(alert.ToString(), "");
        EXPECT_EQ(alert.GetNameOf(bad), "");
        EXPECT_EQ(alert.GetCurrentName().GetText(), "");
    }
    PQVariableEnum<eNeverNamed> unnamed("Unnamed");
    EXPECT_EQ(unnamed.GetCount(), 0);
    EXPECT_EQ(unnamed.ToString(), "");
    EXPECT_FALSE(unnamed.FromString("NEVERNAMED_A", false));

    // The loop left 1000000 in the variable, so a real value goes in first; otherwise the clone's
    // text would be empty and prove little.
    alert.Set(TESTALERT_ALERT);
    alert.SetLockState(2);
    std::unique_ptr<PQVariable> clone(alert.Clone());
    EXPECT_EQ(clone->ToString(), "TESTALERT_ALERT");
    EXPECT_EQ(clone->GetName(), "Alert");
    EXPECT_EQ(clone->GetLockState(), 2);
}

// A name is found at its first position only, and near-misses find nothing: the index over
// the names never answers for a text the table does not hold exactly.
TEST(VariableEnum, FindsTheFirstOfEqualNamesAndNothingElse) {
    const PQEnumTable& twice = EnumTableOf<eTwice>();
    EXPECT_EQ(twice.GetCount(), 3);
    EXPECT_EQ(twice.Find("A"), 0);
    EXPECT_EQ(twice.Find("B"), 1);
    EXPECT_EQ(twice.GetText(2), "A");
    PQVariableEnum<eTwice> value("Twice", TWICE_A_AGAIN);
    EXPECT_EQ(value.ToString(), "A");
    // The value goes in as 2 and comes out as 0: reading its own text moves it to the first
    // enumerator of that name.
    EXPECT_TRUE(value.FromString("A", false));
    EXPECT_EQ(value.Get(), TWICE_A);
    for (const char* missing : {"", "a", "AB", "A ", " A"})
        EXPECT_EQ(twice.Find(missing), -1) << missing;
    // The explicit length makes this a two-character text, an A and a zero byte. A comparison that
    // stops at the zero byte would take it for "A".
    EXPECT_EQ(twice.Find(std::string_view("A\0", 2)), -1);
    EXPECT_EQ(EnumTableOf<eNeverNamed>().Find(""), -1);
    // Names that share their ends and their length differ in the middle only.
    const PQEnumTable& alert = EnumTableOf<eTestAlert>();
    EXPECT_EQ(alert.Find("TESTALERT_SUSPICIOUS"), 1);
    EXPECT_EQ(alert.Find("TESTALERT_SUSPICIOUT"), -1);
}

TEST(VariableList, StringsKeepBlanksThroughTheirText) {
    PQVariableListString list("Lines");
    EXPECT_TRUE(list.Append("a b", false));
    std::ostringstream out;
    list.WriteText(out, 0);
    EXPECT_EQ(out.str(), "Lines: { [ \"a b\" ] }\n");

    PQVariableListString copy("Copy");
    list.CopyTo(copy, false);
    ASSERT_EQ(copy.GetCount(), 1u);
    EXPECT_EQ(copy.GetElementText(0), "a b");
    EXPECT_EQ(copy.GetElementText(5), "");

    PQVariableListBool flags("Flags");
    // The element is read by PQVariableBool's rules, which is why the word "False" is accepted and
    // stored as 0.
    EXPECT_TRUE(flags.AppendFromString("f", "False", false));
    EXPECT_EQ(flags.GetElementText(0), "0");
    EXPECT_EQ(flags.GetElementName(0), "f");
    auto values = flags.CopyValues();
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0]->GetTypeName(), "bool");
}

// Append keeps names unique and refuses "_NULL_", but AppendFromString adds the second "Door01"
// regardless. No object of that name exists yet, so both elements count as pending.
TEST(VariableList, ReferencesOncePerNameThroughAppendOnly) {
    PQVariableListAbstractRef refs("Targets");
    EXPECT_TRUE(refs.Append("Door01", false));
    EXPECT_FALSE(refs.Append("Door01", false));
    EXPECT_FALSE(refs.Append("_NULL_", false));
    EXPECT_EQ(refs.GetCount(), 1u);
    EXPECT_TRUE(refs.AppendFromString("e", "Door01", false));
    EXPECT_EQ(refs.GetCount(), 2u);
    EXPECT_EQ(ObjectRegistry::Instance().GetPendingCount("Door01"), 2u);

    refs.SetLockState(2);
    try {
        refs.Append("Door02", false);
        // A locked list answers with a thrown std::string, not with false, so arriving here is the
        // failure.
        FAIL() << "appending to a locked list must throw";
    } catch (const std::string& message) {
        EXPECT_EQ(message, "PQVariableListAbstractRef::Append - list locked\n");
    }
    EXPECT_TRUE(refs.Append("Door02", true));

    // The elements follow their target like any reference, also after the vector grew.
    TestThing door;
    ASSERT_TRUE(door.SetName("Door01"));
    EXPECT_EQ(refs.At(0).GetTarget(), &door);
    EXPECT_EQ(refs.At(1).GetTarget(), &door);
    std::unique_ptr<PQVariable> clone(refs.Clone());
    // Two elements of the list and two of its clone point at the door; the Door02 elements do not
    // count. Clear drops the list's two and leaves the clone's.
    EXPECT_EQ(door.GetBackReferences().size(), 4u);
    refs.Clear();
    EXPECT_EQ(door.GetBackReferences().size(), 2u);
}

}  // namespace
