// Registry keys over their text store: values by type, defaults, paths, and a store that
// survives a write cut short.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/window/RegistryKey.h"
#include "core/DebugStreams.h"
#include "tests/platform/os_support.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

namespace {

class RegistryKeyTest : public ::testing::Test {
protected:
    RegistryKeyTest() : m_Home("registry"), m_Documents("TOLVENAR_DOCUMENTS", m_Home.Path()) {}

    std::unique_ptr<RegistryKey> Open(const std::string& path) {
        RegistryKey* key = nullptr;
        RegistryKey::Open(path, key);
        return std::unique_ptr<RegistryKey>(key);
    }
    static std::string StoreText() {
        std::ifstream in(RegistryKey::StorePath(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempFolder m_Home;
    ostest::EnvOverride m_Documents;
};

}  // namespace

TEST_F(RegistryKeyTest, StoreLivesInTheUsersSettingsFolder) {
    EXPECT_EQ(RegistryKey::StorePath(), m_Home.Path() + "/Tolvenar/OVS/Settings/registry.values");
    auto key = Open("\\\\Streams\\X\\\\");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->GetPath(), "Streams\\X");
    EXPECT_TRUE(std::filesystem::exists(RegistryKey::StorePath()));
}

TEST(RegistryTrimTest, BackslashesGoFromBothEnds) {
    EXPECT_EQ(TrimBackslashes("\\\\a\\b\\\\"), "a\\b");
    EXPECT_EQ(TrimBackslashes("\\\\\\"), "");
    EXPECT_EQ(TrimBackslashes(""), "");
    EXPECT_EQ(TrimBackslashes("plain"), "plain");
}

TEST_F(RegistryKeyTest, ValuesRoundTripByType) {
    auto key = Open("Types");
    ASSERT_TRUE(key);
    const unsigned char blob[] = {0, 1, 0x7F, 0x80, 0xFF, '\n', '\t', '\\'};
    ASSERT_TRUE(key->WriteInt("Int", -123456));
    ASSERT_TRUE(key->WriteBool("Bool", true));
    ASSERT_TRUE(key->WriteString("Text", "tab\there\nnew line \\ back\x01"));
    ASSERT_TRUE(key->WriteBinary("Blob", blob, sizeof blob));
    ASSERT_TRUE(key->WriteString("Empty", ""));

    // Read through a second key object, as another run of the program would.
    auto again = Open("types");
    struct Case {
        const char* name;
        int32_t type;
    } cases[] = {{"Int", RegistryKey::kInteger},  {"bool", RegistryKey::kInteger},
                 {"Text", RegistryKey::kString},  {"Blob", RegistryKey::kBinary},
                 {"Empty", RegistryKey::kString}, {"Missing", RegistryKey::kMissing}};
    for (const Case& c : cases) {
        EXPECT_EQ(again->ValueType(c.name), c.type) << c.name;
        EXPECT_EQ(again->HasValue(c.name), c.type != RegistryKey::kMissing) << c.name;
    }
    EXPECT_EQ(again->ReadInt("Int", 0), -123456);
    EXPECT_TRUE(again->ReadBool("Bool", false));
    EXPECT_EQ(again->ReadString("Text", "x"), "tab\there\nnew line \\ back\x01");
    EXPECT_EQ(again->ReadString("Empty", "x"), "");
    // A binary value is no integer and no text.
    EXPECT_EQ(again->ReadInt("Blob", 9), 9);
    EXPECT_EQ(again->ReadString("Blob", "d"), "d");
}

TEST_F(RegistryKeyTest, MissingAndMistypedValuesGiveTheDefault) {
    auto key = Open("Defaults");
    key->WriteString("Text", "12");
    key->WriteInt("Zero", 0);
    key->WriteInt("Seven", 7);
    EXPECT_EQ(key->ReadInt("Text", 5), 5);
    EXPECT_EQ(key->ValueType("Text"), RegistryKey::kString);
    EXPECT_EQ(key->ReadString("Seven", "def"), "def");
    EXPECT_TRUE(key->ReadBool("Missing", true));
    EXPECT_FALSE(key->ReadBool("Missing", false));
    EXPECT_FALSE(key->ReadBool("Zero", true));
    EXPECT_TRUE(key->ReadBool("Seven", false));
    // Values belong to their key.
    auto other = Open("Defaults\\Sub");
    EXPECT_FALSE(other->HasValue("Seven"));
}

TEST_F(RegistryKeyTest, LongTextsAreRefused) {
    auto key = Open("Long");
    key->WriteString("Fits", std::string(2047, 'a'));
    key->WriteString("TooLong", std::string(2048, 'b'));
    EXPECT_EQ(key->ReadString("Fits", "").size(), 2047u);
    EXPECT_EQ(key->ReadString("TooLong", "default"), "default");

    char storage[8];
    char* buffer = storage;
    key->WriteString("Short", "abc");
    EXPECT_EQ(key->ReadStringInto("Short", &buffer, sizeof storage), 4);
    EXPECT_STREQ(storage, "abc");
    key->WriteString("Eight", "12345678");  // needs nine bytes with its terminator
    EXPECT_EQ(key->ReadStringInto("Eight", &buffer, sizeof storage), 0);
    EXPECT_EQ(buffer, nullptr);
    buffer = storage;
    EXPECT_EQ(key->ReadStringInto("Missing", &buffer, sizeof storage), 0);
    EXPECT_EQ(buffer, nullptr);
}

TEST_F(RegistryKeyTest, OpenParentWalksBackOverBackslashes) {
    struct Case {
        const char* path;
        int levels;
        const char* opened;  // null: nothing opened
    } cases[] = {{"A\\B\\C", 1, "A\\B"},
                 {"A\\B\\C", 2, "A"},
                 {"A\\B\\C", 0, "A\\B\\C"},
                 {"A\\B\\C", 3, nullptr},
                 {"", 1, nullptr}};
    for (const Case& c : cases) {
        RegistryKey* sentinel = reinterpret_cast<RegistryKey*>(&m_Home);  // left as it was
        RegistryKey* out = sentinel;
        RegistryKey::OpenParent(c.path, c.levels, out);
        if (!c.opened) {
            EXPECT_EQ(out, sentinel) << c.path << " " << c.levels;
            continue;
        }
        ASSERT_NE(out, sentinel);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(out->GetPath(), c.opened);
        delete out;
    }
    RegistryKey* sub = nullptr;
    RegistryKey::OpenSubKey("Base", "\\Sub\\", sub);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetPath(), "Base\\Sub");
    delete sub;
}

TEST_F(RegistryKeyTest, StoreSurvivesAWriteCutShort) {
    auto key = Open("Safe");
    ASSERT_TRUE(key->WriteInt("Count", 41));
    ASSERT_TRUE(key->WriteInt("Count", 42));
    EXPECT_EQ(key->ReadInt("Count", 0), 42);

    // A write cut short (here by a full disk) fails and keeps the old value, with no temporary
    // file left beside the store.
    {
        FileSizeLimit full;
        EXPECT_FALSE(key->WriteInt("Count", 43));
    }
    EXPECT_EQ(key->ReadInt("Count", 0), 42);
    const auto folder = std::filesystem::path(RegistryKey::StorePath()).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "registry.values") << "left behind: " << entry.path();
}

TEST_F(RegistryKeyTest, DamagedLinesAreSkipped) {
    auto key = Open("Damaged");
    key->WriteInt("Good", 1);
    std::string text = StoreText();
    text += "int\tDamaged\tHuge\t99999999999\n";
    text += "binary\tDamaged\tOdd\tabc\n";
    text += "string\tDamaged\tBadEscape\tx\\q\n";
    text += "float\tDamaged\tUnknown\t1.5\n";
    text += "int\tDamaged\n";
    text += "string\tDamaged\tTrailing\tends in \\x4\n";
    // The number is the whole field: a zero byte does not end it early.
    const char cut[] = "int\tDamaged\tCut\t5\0 and more\n";
    text.append(cut, sizeof cut - 1);
    { std::ofstream(RegistryKey::StorePath(), std::ios::binary) << text; }
    for (const char* name : {"Huge", "Odd", "BadEscape", "Unknown", "Trailing", "Cut"})
        EXPECT_FALSE(key->HasValue(name)) << name;
    EXPECT_EQ(key->ReadInt("Good", 0), 1);
}

TEST_F(RegistryKeyTest, AStoreWhoseHeaderDoesNotReadIsKeptAsideNotOverwritten) {
    const std::string body = "int\tWindow\tLeft\t640\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"one changed byte", "tolvenar-registrx 1\n" + body},
        {"CRLF line ends", "tolvenar-registry 1\r\nint\tWindow\tLeft\t640\r\n"},
        {"a later version", "tolvenar-registry 2\n" + body},
        {"no header at all", body},
    };
    const std::string path = RegistryKey::StorePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        { std::ofstream(path, std::ios::binary) << c.text; }
        auto key = Open("Window");  // a write: the store is read first
        ASSERT_TRUE(key);
        EXPECT_FALSE(key->HasValue("Left"));
        EXPECT_TRUE(key->WriteInt("Top", 12));
        // The user's bytes are kept aside whole, once; the new store holds only what was
        // written since.
        std::ifstream aside(path + ".bad", std::ios::binary);
        std::ostringstream kept;
        kept << aside.rdbuf();
        EXPECT_EQ(kept.str(), c.text);
        EXPECT_EQ(key->ReadInt("Top", 0), 12);
        EXPECT_FALSE(std::filesystem::exists(path + ".bad2"));
        std::filesystem::remove(path + ".bad");
    }
    // A later start finds its own store and keeps nothing aside.
    EXPECT_EQ(Open("Window")->ReadInt("Top", 0), 12);
    EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
}

TEST_F(RegistryKeyTest, AnEmptyStoreHoldsNothingToKeep) {
    const std::string path = RegistryKey::StorePath();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    { std::ofstream(path, std::ios::binary); }
    EXPECT_TRUE(Open("Window")->WriteInt("Top", 1));
    EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
}

TEST_F(RegistryKeyTest, DebugStreamSwitchesUseTheStreamsSubkey) {
    auto root = Open("Tolvenar");
    DebugStream::SaveSettings(*root, ErrorStream());
    DebugStream::LoadSettings(*root, InfoStream());
    auto streams = Open("Tolvenar\\Streams");
    EXPECT_EQ(streams->ValueType("File"), RegistryKey::kInteger);
    EXPECT_EQ(streams->ValueType("DebugOutput"), RegistryKey::kInteger);
    EXPECT_FALSE(streams->ReadBool("File", true));
}
