// String tables: the file format read record by record, lookups and their placeholders, loading
// when the properties are read or the table is first held, the typed reference with its key,
// the string-table entry property, text lines made from an entry, and the asset files.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Builder.h"
#include "core/DirectoryNode.h"
#include "core/PQVariableTemplate.h"
#include "platform/os/Os.h"
#include "resources/ResourceStringTable.h"
#include "resources/TextLine.h"
#include "resources_support.h"
#include "tests/support/DataRootGuard.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempFolder.h"

namespace {

// Each unit is written low byte first, so U+0152 becomes the bytes 52 01 whatever the host's byte
// order. With the mark the file starts FF FE; passing false leaves it off, for the case of a file
// that lacks it.
std::vector<uint8_t> Utf16File(const std::u16string& units, bool mark = true) {
    std::vector<uint8_t> bytes;
    if (mark) bytes = {0xFF, 0xFE};
    for (char16_t unit : units) {
        bytes.push_back(uint8_t(unit & 0xFF));
        bytes.push_back(uint8_t(unit >> 8));
    }
    return bytes;
}

// Every test gets its own data root holding strings/lang_english. The members are built before
// SetUp runs, so the root already points at the temporary folder when the base class resets the
// manager and the hooks.
class StringTableTest : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        plat::CreateFolderTree(m_Root + "/strings/lang_english");
    }

    // Replaces a file of the same name, which lets a test change a table's file behind its back.
    // Binary mode matters: translating line ends would put an extra byte before each 0A and shift
    // all the two-byte units after it. The stream closes on return, so a table made next reads the
    // whole file.
    void Write(const std::string& name, const std::vector<uint8_t>& bytes,
               const std::string& language = "lang_english") {
        plat::CreateFolderTree(m_Root + "/strings/" + language);
        std::ofstream out(m_Root + "/strings/" + language + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // A table named like its file, its properties read as a script would.
    ResourceStringTable* Table(const std::string& name, const std::string& fileName) {
        // Tests don't delete this table: the manager deletes the resources it still has when
        // TearDown destroys it, even those with a count left.
        auto* table = new ResourceStringTable;
        table->SetName(name);
        // The property has to be set before ReadVariables, which takes the file name from it and
        // loads the file. No count is taken here, so tests can check reference counts starting
        // from 0.
        table->GetVariableSet()->FindAs<PQVariableString>("Filename")->SetValue(fileName);
        table->ReadVariables();
        return table;
    }

    static std::wstring Text(ResourceStringTable* table, const std::string& key) {
        return table->Lookup(InternedName(key));
    }

    // The order of these three members matters: m_Root is taken from m_Folder, and m_DataRoot from
    // m_Root. Destruction runs the other way, so the old data root is back in place before the
    // temporary folder object goes.
    TempFolder m_Folder{"tolvenar_strings"};
    const std::string m_Root = m_Folder.Path();
    DataRootGuard m_DataRoot{m_Root};
};

// One file and what must come of it. The entry count is compared with the size of found, so found
// has to list every entry the file yields, odd ones included. An empty said means that nothing at
// all may be printed.
struct FormatCase {
    const char* what;
    std::vector<uint8_t> bytes;
    bool loaded;
    std::vector<std::pair<std::string, std::wstring>> found;  // key and text
    std::vector<std::string> missing;
    std::string said = "";  // the line naming a damaged file, after its path
};

TEST_F(StringTableTest, ReadsTheFileFormat) {
    // One character past the limit is used up as the separator: of 300 K's the first 255 are the
    // key, the 256th is dropped, and the rest, with the tab and the t, become the text.
    const std::string longKey(300, 'K');
    const std::u16string longKeyUnits(300, u'K');
    // Of 1100 x's, 1023 are kept as the text, two are passed over where CR LF would stand, and the
    // other 75 start the next record. With no tab or blank left, that record's key runs through
    // the real CR LF to the end of the file.
    const std::u16string longText(1100, u'x');
    // The rules behind the cases: a key runs to the first tab or blank, and just that one
    // separator is dropped, so a second blank belongs to the text. Line ends do not stop a key,
    // which is why an empty line ends up in front of the next one. A record with an empty key ends
    // the table. Separators are recognised by their low byte, so U+0109 acts as a tab, and texts
    // keep the low byte alone, so U+0152 (52 hex) comes out as R.
    const FormatCase cases[] = {
        {"mark only", Utf16File(u""), true, {}, {"A"}},
        {"tab, two words",
         Utf16File(u"HUD_GO\tMove out now\r\n"),
         true,
         {{"HUD_GO", L"Move out now"}},
         {}},
        {"two blanks", Utf16File(u"KEY  word\r\n"), true, {{"KEY", L" word"}}, {}},
        {"trailing blanks kept", Utf16File(u"K\tend  \r\n"), true, {{"K", L"end  "}}, {}},
        {"tab line ends the table",
         Utf16File(u"A\tone\r\n\tgone\r\nB\ttwo\r\n"),
         true,
         {{"A", L"one"}},
         {"B"},
         " is cut short at line 2; the texts after it show as their keys"},
        {"empty line joins the next key",
         Utf16File(u"A\tone\r\n\r\nB\ttwo\r\n"),
         true,
         {{"A", L"one"}, {"\r\nB", L"two"}},
         {"B"}},
        {"latin-1 kept, beyond cut",
         Utf16File(u"E\tcaf\u00e9 \u0152uvre\r\n"),
         true,
         {{"E", L"caf\u00e9 Ruvre"}},
         {}},
        {"high byte ignored in separators",
         Utf16File(u"A\u0109x\u010d\u010aB\ty\r\n"),
         true,
         {{"A", L"x"}, {"B", L"y"}},
         {}},
        {"last record unterminated: read as far as it goes, and said",
         Utf16File(u"A\tx\r\nB"),
         true,
         {{"A", L"x"}, {"B", L""}},
         {},
         " ends inside line 2; that line is read as far as it goes"},
        {"cut in half inside a text",
         Utf16File(u"A\tx\r\nB\tha"),
         true,
         {{"A", L"x"}, {"B", L"ha"}},
         {},
         " ends inside line 2; that line is read as far as it goes"},
        {"odd last byte",
         [] {
             auto bytes = Utf16File(u"A\tx\r\n");
             bytes.push_back('Z');
             return bytes;
         }(),
         true,
         {{"A", L"x"}},
         {},
         " ends inside line 2; that line is read as far as it goes"},
        {"key cut at 255",
         Utf16File(longKeyUnits + u"\tt\r\n"),
         true,
         {{longKey.substr(0, 255), L"KKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKKK\tt"}},
         {}},
        {"text cut at 1023",
         Utf16File(u"T\t" + longText + u"\r\n"),
         true,
         {{"T", std::wstring(1023, L'x')}, {std::string(75, 'x') + "\r\n", L""}},
         {},
         " ends inside line 2; that line is read as far as it goes"},
        {"no mark",
         Utf16File(u"A\tx\r\n", false),
         false,
         {},
         {"A"},
         " is not a UTF-16 text; its texts show as their keys"},
        {"utf-8",
         {'A', '\t', 'x', '\r', '\n'},
         false,
         {},
         {"A"},
         " is not a UTF-16 text; its texts show as their keys"},
        {"empty file", {}, false, {}, {}, " is empty; its texts show as their keys"},
    };
    int index = 0;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Tables from earlier cases live on until TearDown, so each case needs a file name and a
        // table name of its own.
        const std::string file = "case" + std::to_string(index++) + ".txt";
        Write(file, c.bytes);
        // The capture must start before Table, because the file is first read, and a damaged one
        // reported, in there.
        StderrCapture said;
        ResourceStringTable* table = Table("table_" + file, file);
        // A damaged file is named once, however often it is read.
        table->Load();
        EXPECT_EQ(said.Text(), c.said.empty()
                                   ? ""
                                   : "String table: " + m_Root + "/strings/lang_english/" + file +
                                         c.said + "\n");
        // Damage alone does not make a load fail: a table cut short counts as loaded with the
        // entries read so far. A file with nothing but the mark is loaded too, with no entries,
        // while one of no bytes is not.
        EXPECT_EQ(table->IsLoaded(), c.loaded);
        EXPECT_EQ(table->GetEntryCount(), c.found.size());
        for (const auto& [key, text] : c.found) EXPECT_EQ(Text(table, key), text) << key;
        for (const std::string& key : c.missing)
            EXPECT_EQ(Text(table, key), L"No String Table Entry Found") << key;
    }
}

TEST_F(StringTableTest, LookupIsExactAndCountsKeySizes) {
    Write("ui.txt", Utf16File(u"UI_OK\tOK\r\nUI_CANCEL\tCancel\r\nUI_BACK\tBack\r\n"));
    // Both kinds of slash end a folder part: "Data\UI/ui.txt" comes down to ui.txt, which is then
    // found in strings/lang_english.
    ResourceStringTable* table = Table("global_uistringtable", "Data\\UI/ui.txt");  // file part
    ASSERT_TRUE(table->IsLoaded());
    EXPECT_TRUE(table->ArePropertiesRead());
    EXPECT_EQ(Text(table, "UI_CANCEL"), L"Cancel");
    EXPECT_EQ(Text(table, "UI_BACK"), L"Back");
    EXPECT_EQ(Text(table, "UI_OK"), L"OK");
    EXPECT_EQ(Text(table, "ui_ok"), L"No String Table Entry Found");
    EXPECT_EQ(Text(table, ""), L"No String Table Entry Found");
    // Two bytes for each character of the keys UI_OK, UI_CANCEL and UI_BACK, 42 in all; the texts
    // are not counted.
    EXPECT_EQ(table->GetMemorySize(), 2 * (5 + 9 + 7));
    EXPECT_EQ(table->GetKeyName(), "StringTable");

    table->Unload();
    EXPECT_FALSE(table->IsLoaded());
    // A lookup does not load the table again; once unloaded, it answers with the placeholder.
    EXPECT_EQ(Text(table, "UI_OK"), L"No String Table Entry Found");

    // Made through its builder, like every class.
    Abstract* built = BuilderRegistry::Instance().CreateByName("class_ResourceStringTable");
    // This also fails if the builder gave back null, since casting null yields null.
    EXPECT_NE(dynamic_cast<ResourceStringTable*>(built), nullptr);
    delete built;
}

TEST_F(StringTableTest, ReadingPropertiesLoadsOnlyWhenNeeded) {
    Write("a.txt", Utf16File(u"K\tfirst\r\n"));
    Write("b.txt", Utf16File(u"K\tother\r\n"));
    ResourceStringTable* table = Table("table", "a.txt");
    EXPECT_EQ(Text(table, "K"), L"first");

    // The same file name again: the file is not read again.
    Write("a.txt", Utf16File(u"K\tchanged\r\n"));
    // The file on disk now says "changed", so still finding "first" shows that the unchanged name
    // caused no new read.
    table->ReadVariables();
    EXPECT_EQ(Text(table, "K"), L"first");

    // Another file name is.
    table->GetVariableSet()->FindAs<PQVariableString>("Filename")->SetValue("b.txt");
    table->ReadVariables();
    EXPECT_EQ(Text(table, "K"), L"other");
    EXPECT_EQ(table->GetFileName(), "b.txt");

    table->GetVariableSet()->FindAs<PQVariableString>("Filename")->SetValue("x");
    // Writing goes the other way, from the table to its properties: the "x" that was never read in
    // is replaced by b.txt, the name the table holds.
    table->WriteVariables();
    EXPECT_EQ(table->GetVariableSet()->FindAs<PQVariableString>("Filename")->Get(), "b.txt");
}

// A missing file is not looked for again at every hold; reloading the table's package does.
TEST_F(StringTableTest, MissingFileIsTriedAgainWhenItsPackageIsReloaded) {
    ResourceStringTable* table = Table("late", "late.txt");
    EXPECT_FALSE(table->IsLoaded());
    // The first count asks for a load, which fails as there is no file yet. Neither count taken in
    // this test is given back; the manager deletes held resources as well when it shuts down.
    table->AddRef();
    EXPECT_FALSE(table->IsLoaded());
    Write("late.txt", Utf16File(u"K\there\r\n"));
    table->AddRef();
    EXPECT_FALSE(table->IsLoaded());
    ResourceManager::Instance().ReloadPackage(InternedName(table->GetPackageName()));
    EXPECT_TRUE(table->IsLoaded());
    EXPECT_EQ(Text(table, "K"), L"here");
}

TEST_F(StringTableTest, StringsFolderComesFromTheApplication) {
    // The hook must be in place before the table is made, since making it loads the file. It stays
    // set until the fixture's Reset clears it.
    SetStringsFolderHook([] { return std::string(DataRootNode().GetFullPath() + "elsewhere\\"); });
    plat::CreateFolderTree(m_Root + "/elsewhere");
    {
        // Write cannot serve here, as it puts files below strings/. The file exists in this folder
        // alone, so finding its text proves that the hook was asked. The block closes the stream
        // before the table reads.
        std::ofstream out(m_Root + "/elsewhere/ui.txt", std::ios::binary);
        auto bytes = Utf16File(u"K\tfrom the hook\r\n");
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    ResourceStringTable* table = Table("table", "ui.txt");
    EXPECT_EQ(Text(table, "K"), L"from the hook");
}

TEST_F(StringTableTest, ReferenceGivesTheTextOrAPlaceholder) {
    Write("hud.txt", Utf16File(u"HUD_AMMO\tAmmo\r\n"));
    ResourceStringTable* table = Table("global_hudstringtable", "hud.txt");

    ResourcePtr<ResourceStringTable> entry(table, "HUD_AMMO");
    EXPECT_EQ(std::wstring(entry.GetText()), L"Ammo");
    EXPECT_EQ(table->GetRefCount(), 1);

    ResourcePtr<ResourceStringTable> copy(entry);
    EXPECT_EQ(table->GetRefCount(), 2);
    EXPECT_EQ(copy.GetKey(), InternedName("HUD_AMMO"));
    // The key belongs to the reference, not to the table: the copy changes its own and entry keeps
    // HUD_AMMO.
    copy.SetKey("HUD_NONE");
    EXPECT_EQ(std::wstring(copy.GetText()), L"No String Table Entry Found");
    // Both already hold the same table, so the count stays at 2, yet the key must still be copied
    // over.
    copy = entry;
    EXPECT_EQ(table->GetRefCount(), 2);
    EXPECT_EQ(std::wstring(copy.GetText()), L"Ammo");

    // Without a table: the key between brackets, at most 253 of its characters.
    ResourcePtr<ResourceStringTable> none;
    none.SetKey("HUD_AMMO");
    EXPECT_EQ(std::wstring(none.GetText()), L"[HUD_AMMO]");
    none.SetKey(std::string(300, 'k'));
    // With the brackets that makes 255 characters: 1 + 253 + 1.
    EXPECT_EQ(std::wstring(none.GetText()), L"[" + std::wstring(253, L'k') + L"]");

    // Waiting for its table by name, it shows the table's text once the table exists.
    ResourcePtr<ResourceStringTable> waiting(std::string("global_uistringtable"));
    waiting.SetKey("UI_OK");
    EXPECT_EQ(std::wstring(waiting.GetText()), L"[UI_OK]");
    Write("ui.txt", Utf16File(u"UI_OK\tOK\r\n"));
    // Table names the table before it sets Filename, so the waiting reference can take it up while
    // it has no file to read. The text appears because ReadVariables loads the file afterwards.
    ResourceStringTable* ui = Table("global_uistringtable", "ui.txt");
    EXPECT_EQ(waiting.Get(), ui);
    EXPECT_EQ(std::wstring(waiting.GetText()), L"OK");

    // A text line takes its own copy of the entry's text.
    TextLine line(entry, 255, 255, 255, 255, 3.0);
    EXPECT_EQ(std::wstring(line.GetText()), L"Ammo");
    EXPECT_DOUBLE_EQ(line.GetDisplayTime(), 3.0);
    // The bracketed placeholder is copied like any other text, so this line does have a text.
    TextLine missing(none, 0, 0, 0, 0);
    EXPECT_EQ(std::wstring(missing.GetText()), L"[" + std::wstring(253, L'k') + L"]");
    table->Unload();
    EXPECT_EQ(std::wstring(line.GetText()), L"Ammo");
}

TEST_F(StringTableTest, EntryPropertyFindsAndLoadsItsTable) {
    Write("ui.txt", Utf16File(u"UI_DEFAULT\tDefault\r\n"));
    ResourceStringTable* table = Table("UI", "ui.txt");
    table->Unload();  // the entry's hold loads it again

    PQVariableStringTableEntry property("Caption");
    // The part before the colon names the table, the part after it is the key.
    ASSERT_TRUE(property.FromString("UI:UI_DEFAULT", false));
    // The property hands out the table as its StringTableAccess base, so the expected pointer is
    // converted to that type for the comparison.
    EXPECT_EQ(property.GetTable(), static_cast<StringTableAccess*>(table));
    EXPECT_TRUE(table->IsLoaded());
    EXPECT_EQ(table->GetRefCount(), 0);  // held only for the call

    ResourcePtr<ResourceStringTable> entry;
    // Takes both the table and the key from the property, and a lasting count of its own: the
    // table goes from 0 to 1.
    entry.SetFromEntry(property);
    EXPECT_EQ(entry.Get(), table);
    EXPECT_EQ(std::wstring(entry.GetText()), L"Default");
    EXPECT_EQ(table->GetRefCount(), 1);
}

TEST_F(StringTableTest, AssetFilesAreTheTableInEveryLanguageFolder) {
    Write("ui.txt", Utf16File(u"K\tx\r\n"), "lang_english");
    Write("ui.txt", Utf16File(u"K\tx\r\n"), "lang_german");
    // The file name matches here, so the folder's name is the one thing that can keep it out.
    Write("ui.txt", Utf16File(u"K\tx\r\n"), ".hidden");
    plat::CreateFolderTree(m_Root + "/strings/lang_french");  // no file of that name
    ResourceStringTable* table = Table("ui", "ui.txt");

    CompiledAssetList assets;
    table->CollectAssetFiles(assets);
    std::vector<std::string> sources;
    // The caller owns the collected assets, so each is deleted here, including kinds that are not
    // files and give no source path.
    for (CompiledAsset* asset : assets) {
        if (auto* file = dynamic_cast<CompiledAssetFile*>(asset))
            sources.push_back(file->GetSourcePath());
        delete asset;
    }
    const std::string strings = m_Root + "\\strings\\";
    // Searching for the two paths, instead of comparing whole lists, leaves the order of the
    // folders and further assets open.
    EXPECT_NE(std::find(sources.begin(), sources.end(), strings + "lang_english\\ui.txt"),
              sources.end());
    EXPECT_NE(std::find(sources.begin(), sources.end(), strings + "lang_german\\ui.txt"),
              sources.end());
    for (const std::string& source : sources) {
        EXPECT_EQ(source.find(".hidden"), std::string::npos) << source;
        EXPECT_EQ(source.find("lang_french"), std::string::npos) << source;
    }
}

}  // namespace
