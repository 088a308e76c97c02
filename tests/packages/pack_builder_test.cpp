/*
 * Builds packs from lists of compiled assets and checks them twice: byte by byte against the file
 * layout, and by opening the pack again and comparing its entries with the assets. The fixture
 * owns the assets in one list, which Memory appends to and the writer functions take in. An asset
 * that cannot be packed makes the writer return false with a message while the others are still
 * written, so return value, messages and pack are checked separately. The last tests cover sets of
 * several packs and the XML report on open packs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "PackTestUtil.h"
#include "packages/CompiledAsset.h"
#include "packages/PackBuilder.h"

using namespace packtest;

namespace {

class PackBuilderTest : public PackagesTest {
protected:
    // The list holds plain pointers and the writer leaves the assets alive, so they are deleted
    // here. A test that reuses the list must delete its assets and clear it, or they would be
    // deleted twice.
    ~PackBuilderTest() override {
        for (CompiledAsset* a : assets) delete a;
    }
    // Makes an asset from a heap copy of the text and adds it to the list. kind is the storage
    // kind of the entry and packKind picks the pack within a set. The fixture deletes the asset
    // but never the block.
    CompiledAsset* Memory(const std::string& relative, const std::string& text, int32_t kind,
                          int32_t packKind = 0, uint64_t time = 0) {
        uint8_t* block = new uint8_t[text.size() + 1];
        std::memcpy(block, text.data(), text.size());
        auto* a = new CompiledAssetMemory(dir.Name(relative), block, uint32_t(text.size()), time,
                                          kind, packKind);
        assets.push_back(a);
        return a;
    }
    CompiledAssetList assets;
};

class Recorder : public PackProgressReceiver {
public:
    void SetProgress(float f) override { values.push_back(f); }
    std::vector<float> values;
};

}  // namespace

TEST_F(PackBuilderTest, WrittenPackReadsBackWithTheLayoutOfTheFormat) {
    // Names come unsorted and kinds mixed, so both the sorting and the grouping into regions are
    // put to work. Plain byte order would place Z before a.
    Memory("b\\zip.txt", std::string(5000, 'q'), 1, 0, 77);
    Memory("a\\raw.txt", "raw", 0);
    Memory("Z\\stream.ogg", "streamed bytes", 2);
    Memory("c\\empty.zip", "", 1);
    Memory("d\\diskfirst.bin", "df", 3);
    Memory("e\\raw2.txt", "second raw", 0);
    Recorder progress;
    const std::string path = dir.Name("out\\set.brsk");
    ASSERT_TRUE(WritePackFile(path, dir.Root(), assets, &progress));
    // Four reports for each asset make 24 for the six, from 0.25 / 6 up to 1.
    ASSERT_EQ(progress.values.size(), 4 * assets.size());
    EXPECT_FLOAT_EQ(progress.values.front(), 0.25f / 6);
    EXPECT_FLOAT_EQ(progress.values.back(), 1.0f);

    const Bytes bytes = ReadFile(dir.Path() + "/out/set.brsk");
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(std::memcmp(bytes.data(), "BraskPackFile  \0", 16), 0);
    EXPECT_EQ(GetU32(bytes, 16), 44u);
    EXPECT_EQ(GetU32(bytes, 20), 40u);
    EXPECT_EQ(GetU32(bytes, 24), 0x1200u);
    EXPECT_EQ(GetU32(bytes, 28), 4u);
    EXPECT_EQ(GetU32(bytes, kHeaderEntryCount), 6u);
    // This is zlib's worst-case size for the 5000 bytes of b\zip.txt, the only asset that ends up
    // compressed.
    EXPECT_EQ(GetU32(bytes, kHeaderScratchSize), compressBound(5000));
    // Entries in folded-name order; each region's entries back to back; the on-demand
    // region ends the file; the empty kind-1 asset became a kind-0 entry.
    const std::vector<std::pair<std::string, int32_t>> order = {
        {"a\\raw.txt", 0},       {"b\\zip.txt", 1},  {"c\\empty.zip", 0},
        {"d\\diskfirst.bin", 3}, {"e\\raw2.txt", 0}, {"Z\\stream.ogg", 2}};
    const size_t names = EntryAt(6);
    // Two running offsets: data of kinds 0 and 1 follows the name block, and data of kinds 2 and 3
    // follows the stored sizes of all the former, which the first loop adds up.
    size_t preloaded = names + GetU32(bytes, kHeaderNameBlockSize);
    size_t onDemand = preloaded;
    for (size_t i = 0; i < 6; ++i)
        if (GetU32(bytes, EntryAt(i) + kEntryKind) < 2)
            onDemand += GetU32(bytes, EntryAt(i) + kEntryStoredSize);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(order[i].first);
        const size_t at = EntryAt(i);
        EXPECT_STREQ(reinterpret_cast<const char*>(&bytes[names + GetU32(bytes, at)]),
                     order[i].first.c_str());
        EXPECT_EQ(int32_t(GetU32(bytes, at + kEntryKind)), order[i].second);
        // Each entry must begin at its region's running offset. raw.txt takes 3 bytes, so zip.txt
        // starts at preloaded + 3, and the empty entry moves nothing; diskfirst.bin takes 2 bytes,
        // so stream.ogg starts at onDemand + 2.
        size_t& region = order[i].second >= 2 ? onDemand : preloaded;
        EXPECT_EQ(GetU32(bytes, at + kEntryDataOffset), region);
        region += GetU32(bytes, at + kEntryStoredSize);
    }
    EXPECT_EQ(onDemand, bytes.size());
    EXPECT_EQ(GetU32(bytes, EntryAt(2) + kEntryStoredSize), 0u);
    EXPECT_LT(GetU32(bytes, EntryAt(1) + kEntryStoredSize), 5000u);

    PackPtr pack(OpenPackFile(path, dir.Root(), true));
    ASSERT_TRUE(pack);
    for (CompiledAsset* a : assets) {
        const PackEntry* e = pack->FindEntry(a->GetPath());
        ASSERT_NE(e, nullptr) << a->GetPath();
        // The reference has to come before GetData, since on-demand entries are loaded only when
        // something refers to them.
        FileDataRef held(e->file);
        Bytes expected(a->GetSize());
        ASSERT_TRUE(a->CopyData(expected.data()));
        EXPECT_EQ(Bytes(e->file->GetData(), e->file->GetData() + e->file->GetSize()), expected);
        EXPECT_EQ(*e->file->GetFileTime(), a->GetFileTime());
    }
}

TEST_F(PackBuilderTest, NameCollisionsAndAssetsOutsideTheRoot) {
    struct Case {
        const char* what;
        std::vector<std::tuple<std::string, std::string, int32_t>> input;  // name, data, kind
        bool result;
        std::string kept;  // the data packed under "x.txt" (any case)
        int32_t keptKind;
    };
    // With equal sizes the first asset stays and no error is raised; 3 bytes against 5 is
    // reported, though the first is packed all the same. A preloaded asset beats an on-demand one
    // whichever comes first.
    const Case cases[] = {
        {"case-only difference, same size",
         {{"X.txt", "one", 0}, {"x.TXT", "two", 0}},
         true,
         "one",
         0},
        {"case-only difference, other size",
         {{"x.txt", "one", 0}, {"X.txt", "three", 0}},
         false,
         "one",
         0},
        {"on-demand gives way to preloaded",
         {{"x.txt", "abc", 2}, {"x.txt", "def", 0}},
         true,
         "def",
         0},
        {"preloaded stays before on-demand",
         {{"x.txt", "abc", 0}, {"x.txt", "def", 2}},
         true,
         "abc",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (CompiledAsset* a : assets) delete a;
        assets.clear();
        for (const auto& [name, data, kind] : c.input) Memory(name, data, kind);
        AssetMessages messages;
        EXPECT_EQ(WritePackFile(dir.Name("c.brsk"), dir.Root(), assets, nullptr, &messages),
                  c.result);
        EXPECT_EQ(messages.empty(), c.result);
        PackPtr pack(OpenPackFile(dir.Name("c.brsk"), dir.Root(), true));
        ASSERT_TRUE(pack);
        ASSERT_EQ(pack->GetEntries().size(), 1u);
        Brask::File* f = pack->GetEntries()[0].file;
        FileDataRef held(f);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(f->GetData())), c.kept);
        EXPECT_EQ(f->GetKind(), c.keptKind);
    }

    for (CompiledAsset* a : assets) delete a;
    assets.clear();
    Memory("in.txt", "in", 0);
    uint8_t* none = nullptr;
    assets.push_back(new CompiledAssetMemory("/elsewhere/out.txt", none, 0, 0, 0, 0));
    AssetMessages messages;
    // One message for the outside asset, and in.txt is still packed. An empty list, by contrast,
    // returns false and leaves no file at all.
    EXPECT_FALSE(WritePackFile(dir.Name("o.brsk"), dir.Root(), assets, nullptr, &messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Metafile \"" + dir.Name("o.brsk") +
                               "\": file \"/elsewhere/out.txt\" not mapped within specified "
                               "directory (\"" +
                               dir.Root() + "\").\n");
    PackPtr pack(OpenPackFile(dir.Name("o.brsk"), dir.Root(), true));
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->GetEntries().size(), 1u);
    EXPECT_FALSE(WritePackFile(dir.Name("none.brsk"), dir.Root(), {}, nullptr));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/none.brsk"));
}

TEST_F(PackBuilderTest, AssetWhoseBytesCannotBeHadIsLeftOutNotFilledWithOthers) {
    // A file asset whose source vanished, and assets that have no way to copy their bytes.
    const std::string source = dir.Write("src/gone.txt", "gone");
    Memory("a.txt", "AAAA", 0);
    assets.push_back(new CompiledAssetFile(dir.Name("b.txt"), source, 4, 0, 0, 0));
    assets.push_back(new CompiledAssetTexture(dir.Name("c.dds"), 4, 0, 1, 0));
    // Comes after the two assets that fail, so reading it back shows that they did not upset the
    // offsets of later data.
    Memory("d.txt", "DDDD", 1);
    // Removed only once the asset exists, so the asset still claims 4 bytes that can no longer be
    // copied.
    std::filesystem::remove(source);
    AssetMessages messages;
    EXPECT_FALSE(WritePackFile(dir.Name("f.brsk"), dir.Root(), assets, nullptr, &messages));
    EXPECT_EQ(messages.size(), 2u);
    PackPtr pack(OpenPackFile(dir.Name("f.brsk"), dir.Root(), true));
    ASSERT_TRUE(pack);
    ASSERT_EQ(pack->GetEntries().size(), 2u);
    EXPECT_EQ(pack->FindEntry(dir.Name("b.txt")), nullptr);
    EXPECT_EQ(pack->FindEntry(dir.Name("c.dds")), nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(pack->FindEntry(dir.Name("d.txt"))->file->GetData()),
                 "DDDD");
}

TEST_F(PackBuilderTest, PackSetWritesOnePackPerKindInUse) {
    Memory("OV\\main.txt", "main", 0, 0);
    // Pack kind 5 decides on the lang_french pack, not the lang_english folder in the asset's
    // name.
    Memory("OV\\lang_english\\speech.txt", "bonjour", 0, 5);
    const std::string base = dir.Name("OV\\Common.anything");
    EXPECT_TRUE(WritePackSet(base, dir.Root(), assets, nullptr));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/OV/Common.brsk"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/OV/lang_french/Common_lang_french.brsk"));
    // Counts through the whole tree, so a pack written for a kind without assets would show up.
    size_t packs = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        packs += entry.path().extension() == ".brsk";
    EXPECT_EQ(packs, 2u);
}

TEST_F(PackBuilderTest, StatisticsReportOfTheOpenPacks) {
    PackPtr first =
        WriteAndOpen("one.brsk", {{"a.txt", 0, ToBytes("12345")}, {"b.ogg", 2, ToBytes("123")}});
    PackPtr second = WriteAndOpen("two.brsk", {{"c&d.txt", 0, ToBytes("xy")}}, false);
    ASSERT_TRUE(first && second);
    // Raises the count of b.ogg from 0 to 1. With the preloaded a.txt that makes 5 + 3 = 8
    // reserved bytes, while the second pack, opened without preloading, reserves 0 of its 2.
    FileDataRef held(first->GetEntries()[1].file);
    const std::string report = dir.Path() + "/stats.xml";
    WritePackStatsXml(report);
    const Bytes bytes = ReadFile(report);
    const std::string one = dir.Name("one.brsk"), two = dir.Name("two.brsk");
    // Files are listed from the pack opened last, but the packs themselves in the order of
    // opening. Sizes are padded to ten digits, and the ampersand in a name is escaped.
    const std::string expected =
        "<?xml version=\"1.0\"?>\n<MetaFileStats>\n\t<Files>\n"
        "\t\t<File name=\"c&amp;d.txt\" Size=\"0000000002\" Source=\"" +
        two +
        "\" RefCount=\"0\" Type=\"0\"/>\n"
        "\t\t<File name=\"a.txt\" Size=\"0000000005\" Source=\"" +
        one +
        "\" RefCount=\"1\" Type=\"0\"/>\n"
        "\t\t<File name=\"b.ogg\" Size=\"0000000003\" Source=\"" +
        one +
        "\" RefCount=\"1\" Type=\"2\"/>\n"
        "\t</Files>\n\t<Metafiles>\n"
        "\t\t<Metafile name=\"" +
        one +
        "\" reserved=\"0000000008\" total=\"0000000008\"/>\n"
        "\t\t<Metafile name=\"" +
        two +
        "\" reserved=\"0000000000\" total=\"0000000002\"/>\n"
        "\t</Metafiles>\n</MetaFileStats>";
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}
