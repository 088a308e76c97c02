// String-table entries, path names, vector and matrix sets and the polymorphic structure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "core/DirectoryNode.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableSetMath.h"
#include "core/PQVariableStringTableEntry.h"
#include "core/PQVariableStructPolymorph.h"
#include "objmodel_support.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/TempFolder.h"

namespace {

// The registry is one shared instance, so names, pending references and the phase reach from one
// test into the next. Tests here that change the phase hold a PhaseGuard, and a check of a pending
// count needs a table name that no other test leaves waiting.
ObjectRegistry& SpecialRegistry() {
    return ObjectRegistry::Instance();
}

// A string table as the entry sees one: an object that can be held.
class TestStringTable : public Abstract, public StringTableAccess {
    PQ_DECLARE_CLASS(TestStringTable)
public:
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}
    // One hold followed by its release leaves m_Holds at 1 and m_Held at 0. The first shows that
    // the table was really asked for, the second that the entry gave it back.
    void HoldTable() override {
        ++m_Holds;
        ++m_Held;
    }
    void ReleaseTable() override { --m_Held; }
    int m_Holds = 0;  // holds ever taken
    int m_Held = 0;   // holds not given back
};

// Passes only when the call throws a std::string equal to the message. The variables throw plain
// strings, not std::exception, so another type is not caught here. A call that returns normally
// reaches ADD_FAILURE.
template <class Assign>
void ExpectLocked(const std::string& message, Assign&& assign) {
    try {
        assign();
        ADD_FAILURE() << "a locked variable must refuse";
    } catch (const std::string& thrown) {
        EXPECT_EQ(thrown, message);
    }
}

// ---- String-table entries ---------------------------------------------------------------------

TEST(StringTableEntry, TableThatExists) {
    TestStringTable table;
    // The name has to be taken before the entry reads its text: in the running phase a text whose
    // table cannot be found is refused.
    ASSERT_TRUE(table.SetName("UI_DEFAULT"));
    PQVariableStringTableEntry entry("Title");
    EXPECT_TRUE(entry.FromString("UI_DEFAULT:Continue", false));
    EXPECT_EQ(entry.GetKey(), "Continue");
    EXPECT_EQ(entry.ToString(), "UI_DEFAULT:Continue");
    EXPECT_EQ(entry.GetTable(), &table);
    EXPECT_EQ(table.m_Holds, 1);  // held while the key was taken: loaded on first use
    EXPECT_EQ(table.m_Held, 0);

    // Only the first ':' splits; a key the table may not hold is kept all the same.
    EXPECT_TRUE(entry.FromString("UI_DEFAULT:a:b", false));
    EXPECT_EQ(entry.GetKey(), "a:b");
    // Such a key is no "Table:Key" text waiting for its table: reading or writing the entry
    // keeps the table it has.
    EXPECT_EQ(entry.ToString(), "UI_DEFAULT:a:b");
    std::ostringstream colonKey;
    entry.WriteValue(colonKey);
    EXPECT_EQ(colonKey.str(), "UI_DEFAULT:a:b");
    // A split of the key at its own ':' would take "a" for a table and "b" for the key. The table
    // check that follows shows that resolving did not move the reference.
    EXPECT_EQ(entry.ResolveKey(), "a:b");
    EXPECT_EQ(entry.GetTable(), &table);

    std::ostringstream out;
    entry.FromString("UI_DEFAULT:Quit", false);
    entry.WriteText(out, 1);
    // Depth 1 gives one tab, and the value stands in quotes as "Table:Key" on the same line as the
    // name.
    EXPECT_EQ(out.str(), "\tTitle: { \"UI_DEFAULT:Quit\" }\n");

    // Clone hands over a raw pointer that the caller has to delete, so a unique_ptr takes it at
    // once.
    std::unique_ptr<PQVariable> clone(entry.Clone());
    auto* copy = dynamic_cast<PQVariableStringTableEntry*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "Title");
    EXPECT_EQ(copy->ToString(), "UI_DEFAULT:Quit");
    // The clone has a table reference of its own, so the table counts two: the entry's and the
    // clone's.
    EXPECT_EQ(table.GetBackReferences().size(), 2u);
}

TEST(StringTableEntry, TableThatDoesNotExist) {
    PhaseGuard guard;
    PQVariableStringTableEntry entry("Title");

    // Running: refused, the key stays and the reference waits for the table.
    SpecialRegistry().SetPhase(PHASE_RUNNING);
    EXPECT_FALSE(entry.FromString("SpecLater:Continue", false));
    EXPECT_EQ(entry.GetKey(), "");
    // Without a table and without a key both halves are empty, and only the separator is left.
    EXPECT_EQ(entry.ToString(), ":");
    EXPECT_EQ(SpecialRegistry().GetPendingCount("SpecLater"), 1u);

    // While a session is being made the whole text is kept and resolved once the table exists.
    SpecialRegistry().SetPhase(PHASE_SESSION);
    EXPECT_TRUE(entry.FromString("SpecLater:Continue", false));
    EXPECT_EQ(entry.GetKey(), "SpecLater:Continue");
    std::ostringstream unresolved;
    entry.WriteValue(unresolved);
    EXPECT_EQ(unresolved.str(), "SpecLater:Continue");  // the key alone, which is the whole text
    // None of these can be kept whole: the first has no key, the second no table name and the
    // third a second ':'. A refusal leaves the key that was kept before.
    for (const char* text : {"SpecLater:", ":Continue", "SpecLater:a:b"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(entry.FromString(text, false));
        EXPECT_EQ(entry.GetKey(), "SpecLater:Continue");
    }
    // Sets the good text again, so that the binding checked below does not depend on what the
    // refused texts did to the reference.
    entry.FromString("SpecLater:Continue", false);

    SpecialRegistry().SetPhase(PHASE_RUNNING);
    TestStringTable table;
    ASSERT_TRUE(table.SetName("SpecLater"));
    // The reference bound as the table took its name; the kept text is not written twice.
    EXPECT_EQ(entry.GetTableObject(), &table);
    // The key was kept as "SpecLater:Continue", so putting the table's name in front of it
    // unchanged would give "SpecLater:SpecLater:Continue". The name already in the kept text must
    // be recognised.
    EXPECT_EQ(entry.ToString(), "SpecLater:Continue");
    std::ostringstream resolved;
    entry.WriteValue(resolved);
    EXPECT_EQ(resolved.str(), "SpecLater:Continue");
    // Once the table is bound, the key is just the part behind the table's name.
    EXPECT_EQ(entry.ResolveKey(), "Continue");
    EXPECT_EQ(table.m_Held, 0);
}

TEST(StringTableEntry, ColonNoColonAndOtherObjects) {
    PQVariableStringTableEntry entry("Title");
    // Splits into an empty table name and an empty key. This is accepted although no table is
    // bound; the reference waits under the empty name.
    EXPECT_TRUE(entry.FromString(":", false));
    EXPECT_EQ(entry.GetKey(), "");
    EXPECT_EQ(entry.GetTableReference().GetState(), PQVariableAbstractRef::STATE_WAITING);
    EXPECT_EQ(entry.GetTableReference().GetKeptName(), "");
    EXPECT_EQ(entry.ToString(), ":");

    // Without ':' the text names the table as well as the key.
    TestStringTable table;
    ASSERT_TRUE(table.SetName("SpecContinue"));
    EXPECT_TRUE(entry.FromString("SpecContinue", false));
    EXPECT_EQ(entry.ToString(), "SpecContinue:SpecContinue");

    // An object of that name that is no string table is not taken for one.
    TestThing notATable;
    ASSERT_TRUE(notATable.SetName("SpecNotATable"));
    EXPECT_FALSE(entry.FromString("SpecNotATable:Key", false));
    // A refusal does not put everything back: the key of the last accepted text stays, but the
    // entry no longer answers the table it had.
    EXPECT_EQ(entry.GetKey(), "SpecContinue");
    EXPECT_EQ(entry.GetTable(), nullptr);

    entry.SetLockState(2);
    ExpectLocked("Variable locked - cannot assign by validation\n",
                 [&] { entry.FromString("SpecContinue:x", false); });
    // The second argument decides: false is an assignment by validation, which lock state 2
    // refuses by throwing, and true passes the lock.
    EXPECT_TRUE(entry.FromString("SpecContinue:x", true));
    EXPECT_EQ(entry.GetKey(), "x");
}

// During a quick load a table reference without a table answers the pending marker; the entry
// never treats it as a table.
TEST(StringTableEntry, PendingMarkerIsNoTable) {
    PhaseGuard guard;
    PQVariableStringTableEntry entry("Title");
    entry.FromString("SpecNeverBuilt:Key", false);
    // The phase changes only after the reference is waiting. The same waiting reference answers
    // none in the running phase and the marker in this one.
    SpecialRegistry().SetPhase(PHASE_QUICKSAVE_READ);
    EXPECT_EQ(entry.GetTableReference().GetTarget(), PendingMarker());
    EXPECT_EQ(entry.GetTable(), nullptr);
    EXPECT_EQ(entry.ToString(), ":");
    std::ostringstream out;
    entry.WriteValue(out);
    // ToString still gives the ":" between two empty halves, but without a table WriteValue writes
    // the key alone, and that is empty.
    EXPECT_EQ(out.str(), "");
}

// ---- Paths ------------------------------------------------------------------------------------

TEST(PathVariables, StoredRelativeToTheDataRoot) {
    DataRootGuard root("C:\\Game");
    struct Case {
        const char* type;
        const char* given;
        const char* stored;
        const char* value;
    };
    // The root is matched without regard to case and with either slash: "c:\game\Data\a.x" loses
    // "c:\game\" and is stored as "Data\a.x". "C:\Gamer\x" shares the letters but not the folder,
    // so it stays whole. Runs of backslashes shrink to one. GetValue puts the root back for files
    // and directories, while a texture answers its stored text.
    const Case cases[] = {
        {"file", "c:\\game\\Data\\a.x", "Data\\a.x", "C:\\Game\\Data\\a.x"},
        {"texture", "c:\\game\\Data\\a.x", "Data\\a.x", "Data\\a.x"},
        {"file", "D:\\Other\\b.x", "D:\\Other\\b.x", "D:\\Other\\b.x"},
        {"texture", "D:\\Other\\b.x", "D:\\Other\\b.x", "D:\\Other\\b.x"},
        {"file", "Data\\\\\\Models\\\\a.x", "Data\\Models\\a.x", "C:\\Game\\Data\\Models\\a.x"},
        {"dir", "C:\\GAME\\Levels\\", "Levels\\", "C:\\Game\\Levels\\"},
        {"dir", "C:\\Gamer\\x", "C:\\Gamer\\x", "C:\\Gamer\\x"},
        {"file", "C:/Game/Data\\a.x", "Data\\a.x", "C:\\Game\\Data\\a.x"},
        {"file", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.given);
        // Stays null for a type that has no branch below, and the next use would then dereference
        // null. A new type in the table needs its own branch.
        std::unique_ptr<PQVariablePathBase> path;
        std::string type = c.type;
        if (type == "file") path = std::make_unique<PQVariableFileName>("Path");
        if (type == "dir") path = std::make_unique<PQVariableDirName>("Path");
        if (type == "texture") path = std::make_unique<PQVariableTexture>("Path");
        EXPECT_EQ(path->GetTypeName(), type);
        EXPECT_TRUE(path->FromString(c.given, false));
        EXPECT_EQ(path->ToString(), c.stored);
        EXPECT_EQ(path->GetValue(), c.value);
        // SetValue gets the same unshortened text and must arrive at the same stored form as
        // FromString.
        path->SetValue(c.given);
        EXPECT_EQ(path->ToString(), c.stored);
    }
}

TEST(PathVariables, LocksBindingAndClone) {
    DataRootGuard root("C:\\Game");
    PQVariableFileName file("Model");
    std::string field = "Models\\crate.x";
    file.Bind(&field);
    file.Fetch();
    EXPECT_EQ(file.ToString(), "Models\\crate.x");
    file.FromString("C:\\Game\\Models\\barrel.x", false);
    // Fetch reads the bound field into the variable and Store writes it back. The field receives
    // the stored form, so "C:\Game\Models\barrel.x" arrives as "Models\barrel.x".
    file.Store();
    EXPECT_EQ(field, "Models\\barrel.x");

    file.SetLockState(2);
    ExpectLocked("Variable locked - cannot assign by validation\n",
                 [&] { file.FromString("x", false); });
    // SetValue refuses with a message of its own, so the two ways of assigning can be told apart.
    // Neither refusal changes the stored path.
    ExpectLocked("Variable locked - cannot assign value\n", [&] { file.SetValue("x"); });
    EXPECT_EQ(file.ToString(), "Models\\barrel.x");
    EXPECT_TRUE(file.FromString("x", true));

    std::unique_ptr<PQVariable> clone(file.Clone());
    EXPECT_EQ(clone->GetTypeName(), "file");
    EXPECT_EQ(clone->ToString(), "x");
    // The clone takes over the lock together with the type and the text.
    EXPECT_EQ(clone->GetLockState(), 2);
    PQVariableTexture texture("Skin");
    texture.FromString("Textures\\a.dds", false);
    clone.reset(texture.Clone());
    // The type must survive cloning because it changes the answer of GetValue: a file gives the
    // full path, a texture the stored one.
    EXPECT_EQ(clone->GetTypeName(), "texture");
    EXPECT_EQ(clone->ToString(), "Textures\\a.dds");
}

TEST(PathVariables, FullPathsBelowAWindowsOrALinuxRoot) {
    struct Case {
        const char* root;
        const char* given;
        const char* stored;
        const char* full;
    };
    // GetFullPath joins the root and the stored text with a backslash, also below a Linux root:
    // "/srv/game" and "Levels/a.tga" give "/srv/game\Levels/a.tga". Slashes inside the stored text
    // stay as given. A path outside the root comes back unchanged, and an empty one stays empty
    // instead of naming the root.
    const Case cases[] = {
        {"C:\\Game", "C:\\GAME\\Levels\\a.tga", "Levels\\a.tga", "C:\\Game\\Levels\\a.tga"},
        {"C:\\Game", "Levels\\\\\\a.tga", "Levels\\a.tga", "C:\\Game\\Levels\\a.tga"},
        {"C:\\Game", "D:\\Art\\a.tga", "D:\\Art\\a.tga", "D:\\Art\\a.tga"},
        {"C:\\Game", "", "", ""},
        {"/srv/game", "/SRV/Game\\Levels\\a.tga", "Levels\\a.tga", "/srv/game\\Levels\\a.tga"},
        {"/srv/game", "/srv/game/Levels/a.tga", "Levels/a.tga", "/srv/game\\Levels/a.tga"},
        {"/srv/game", "/home/art/a.tga", "/home/art/a.tga", "/home/art/a.tga"},
        {"/srv/game", "/srv/gamer/a.tga", "/srv/gamer/a.tga", "/srv/gamer/a.tga"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.root) + " " + c.given);
        DataRootGuard root(c.root);
        PQVariableDirName dir("Directory");
        dir.SetFullPath(c.given);
        EXPECT_EQ(dir.ToString(), c.stored);
        EXPECT_EQ(dir.GetFullPath(), c.full);
    }
    PQVariableDirName locked("Directory");
    locked.SetLockState(2);
    // SetFullPath counts as setting a value, so it refuses with the message of SetValue and not
    // with the one for validation.
    ExpectLocked("Variable locked - cannot assign value\n", [&] { locked.SetFullPath("x"); });
}

// A name from data must not steer a written file out of the data root.
TEST(PathVariables, WritePathStaysBelowTheDataRoot) {
    TempFolder folder("special_vars", std::filesystem::current_path());
    const std::filesystem::path dir = folder.Path();
    // The folder has to exist on disk: "saves\Slot2.sav" is expected as "Saves/Slot2.sav", with
    // the case of the folder found there. No such file exists, so its name keeps the case given.
    std::filesystem::create_directories(dir / "Saves");
    DataRootGuard root(dir.string());
    struct Case {
        const char* given;
        bool allowed;
        const char* below;  // the written file, below the root
    };
    // What counts is where the path ends, not whether it contains "..". "Saves\..\top.txt" goes
    // down one and up one and ends in the root, so it is allowed; a second ".." ends above the
    // root and is refused. Absolute paths elsewhere and the empty path are refused too.
    const Case cases[] = {
        {"Saves\\slot1.sav", true, "Saves/slot1.sav"},
        {"saves\\Slot2.sav", true, "Saves/Slot2.sav"},
        {"Saves\\..\\top.txt", true, "top.txt"},
        {"..\\outside.txt", false, ""},
        {"Saves\\..\\..\\outside.txt", false, ""},
        {"D:\\Other\\b.x", false, ""},
        {"/etc/passwd", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // File names and textures answer GetValue differently, but the write path must be the same
        // for both.
        for (bool texture : {false, true}) {
            std::unique_ptr<PQVariablePathBase> path;
            if (texture) {
                path = std::make_unique<PQVariableTexture>("Path");
            } else {
                path = std::make_unique<PQVariableFileName>("Path");
            }
            // Outside paths can still be stored in the variable; the limit is applied when
            // GetWritePath is asked.
            path->FromString(c.given, false);
            std::string out;
            EXPECT_EQ(path->GetWritePath(out), c.allowed);
            // After a refusal the content of out is left open, so callers have to go by the
            // result.
            if (c.allowed) {
                EXPECT_EQ(out, (dir / c.below).string());
            }
        }
    }
    // The full path under the root, as GetValue gives it, is accepted too.
    PQVariableFileName full("Path");
    full.FromString(dir.string() + "\\Saves\\slot3.sav", false);
    // The root is cut off when the text is stored, which turns the absolute path into a relative
    // one that GetWritePath accepts.
    EXPECT_EQ(full.ToString(), "Saves\\slot3.sav");
    std::string out;
    EXPECT_TRUE(full.GetWritePath(out));
    EXPECT_EQ(out, (dir / "Saves/slot3.sav").string());
}

// ---- Vector and matrix sets -------------------------------------------------------------------

TEST(MathSets, MembersValuesAndText) {
    PQVariableSetVector3 position("Position");
    // The set answers the type name of its base, so GetTypeName does not tell a vector set from a
    // plain one.
    EXPECT_EQ(position.GetTypeName(), "PQVariableSet");
    // Stops the test on a wrong count, because the members are read by index below.
    ASSERT_EQ(position.GetCount(), 3u);
    EXPECT_EQ(position.GetMembers()[0]->GetName(), "x");
    EXPECT_EQ(position.GetMembers()[2]->GetName(), "z");
    EXPECT_EQ(PQVariableSetVector3().GetName(), "UnnamedVariableSet");

    position.SetValue(Vec3{1.0f, 2.5f, -3.0f});
    std::ostringstream out;
    position.WriteText(out, 2);
    // The name and braces stand at the given depth of two tabs, the members one level deeper.
    // Whole numbers are written without a decimal point, so 1.0 becomes "1".
    EXPECT_EQ(out.str(),
              "\t\tPosition:\n\t\t{\n\t\t\tx: { \"1\" }\n\t\t\ty: { \"2.5\" }\n"
              "\t\t\tz: { \"-3\" }\n\t\t}\n");

    // A script giving only y changes y alone.
    PQVariableSet parsed("Position");
    parsed.Add(new PQVariableString("y", "7"));
    // Members are matched by name, and the types may differ: the string "7" ends up as 7.0 in the
    // float y.
    parsed.CopyInto(position, false, false);
    Vec3 v = position.GetValue();
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 7.0f);
    EXPECT_FLOAT_EQ(v.z, -3.0f);

    PQVariableSetMatrix transform("Transform");
    ASSERT_EQ(transform.GetCount(), 16u);
    EXPECT_EQ(transform.GetMembers()[0]->GetName(), "m11");
    // Members run row by row. Index 6 is 4 * 1 + 2, the second row and third column, hence "m23".
    EXPECT_EQ(transform.GetMembers()[6]->GetName(), "m23");
    EXPECT_EQ(transform.GetMembers()[15]->GetName(), "m44");
    Matrix44 m;
    // Each cell gets the number in its own name: r = 1 and c = 2 give 10 * 2 + 2 + 1 = 23 for m23.
    // Swapped rows and columns would show up as 32.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = static_cast<float>(10 * (r + 1) + c + 1);
    transform.SetValue(m);
    EXPECT_EQ(transform.Find("m23")->ToString(), "23");
    EXPECT_EQ(transform.Find("m41")->ToString(), "41");
    Matrix44 back = transform.GetValue();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(back.m[r][c], m.m[r][c]);
}

// The direct links never outlive their members: a member replaced or taken out is found by
// name, or read as 0.
TEST(MathSets, ReplacedOrRemovedMembers) {
    PQVariableSetVector3 position("Position");
    position.SetValue(Vec3{1, 2, 3});
    // Adding a name that is already there drops the old member, so a link to the old x must not be
    // used again. The 9 read below comes from the new member.
    position.Add(new PQVariableFloat("x", 9.0f));  // replaces x, now last
    position.RemoveByName("y");
    Vec3 v = position.GetValue();
    EXPECT_FLOAT_EQ(v.x, 9.0f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 3.0f);
    // Writes the members that are there, including the replaced x, and skips y without creating it
    // again.
    position.SetValue(Vec3{4, 5, 6});
    EXPECT_EQ(position.Find("x")->ToString(), "4");
    EXPECT_EQ(position.Find("y"), nullptr);
    position.Clear();
    // With no members left there is nothing to write to, so the value read back is 0 and not 1.
    position.SetValue(Vec3{1, 1, 1});
    EXPECT_FLOAT_EQ(position.GetValue().z, 0.0f);
}

// ---- Polymorphic structure --------------------------------------------------------------------

TEST(StructPolymorph, NeverWrittenClonedOrMerged) {
    PQVariableStructPolymorph structure("Shape");
    EXPECT_EQ(structure.GetTypeName(), "polymorphic_struct");
    EXPECT_EQ(structure.ToString(), "");
    // Refused even with true as the second argument, which elsewhere passes a lock.
    EXPECT_FALSE(structure.FromString("x", true));
    // Code that clones variables has to expect null from this type.
    EXPECT_EQ(structure.Clone(), nullptr);
    std::ostringstream out;
    structure.WriteText(out, 0);
    EXPECT_EQ(out.str(), "");

    PQVariableSet parsed;
    parsed.Add(new PQVariableStructPolymorph("Shape"));
    parsed.Add(new PQVariableString("Name", "a"));
    PQVariableSet empty;
    parsed.CopyInto(empty, false, false);
    // Of the two parsed members only Name arrives. The empty set takes it without having been told
    // to accept new members.
    EXPECT_EQ(empty.GetCount(), 1u);
    PQVariableSet accepting;
    accepting.Add(new PQVariableString("Other", "b"));
    // With this set, a set that already has a member takes Name as a new one, while Shape is still
    // passed over.
    accepting.SetAcceptsNewMembers(true);
    parsed.CopyInto(accepting, false, false);
    EXPECT_EQ(accepting.Find("Shape"), nullptr);
    EXPECT_NE(accepting.Find("Name"), nullptr);
}

}  // namespace
