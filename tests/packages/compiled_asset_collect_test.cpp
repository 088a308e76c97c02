/*
 * Checks how files and folders on disk are turned into the assets a pack is made from: the path an
 * asset gets, the bytes and time it carries, the copies made for language packs, and which files
 * of a folder are taken. Each test writes loose files into its own temporary folder, runs one of
 * the collecting calls and then inspects the assets. The collecting calls append raw pointers to
 * the fixture's list, which owns them until it is destroyed, so a test that reuses the list
 * deletes its assets before clearing it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "PackTestUtil.h"
#include "core/DirectoryNode.h"
#include "packages/CompiledAsset.h"

using namespace packtest;

namespace {

class CompiledAssetTest : public PackagesTest {
protected:
    // Runs even after an ASSERT has left the test early, so assets collected up to then are still
    // freed.
    ~CompiledAssetTest() override {
        for (CompiledAsset* a : list) delete a;
    }
    // Sorted, because a folder's entries come in no fixed order.
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        for (const CompiledAsset* a : list) out.push_back(a->GetPath());
        std::sort(out.begin(), out.end());
        return out;
    }
    CompiledAssetList list;
};

}  // namespace

TEST_F(CompiledAssetTest, RelativePathsLieBelowTheDataRoot) {
    const std::string previous = DataRootNode().GetName();
    // The root is put back before the paths are compared, so the first expectation also shows that
    // the path is settled when the asset is made, not when GetPath is called.
    DataRootNode().SetName(dir.Path());
    uint8_t* none = nullptr;
    CompiledAssetMemory relative("OV\\a.txt", none, 0, 0, 0, 0);
    CompiledAssetMemory absolute("C:\\Game\\a.txt", none, 0, 0, 0, 0);
    CompiledAssetMemory linux("/srv/a.txt", none, 0, 0, 0, 0);
    CompiledAssetMemory rooted("\\srv\\a.txt", none, 0, 0, 0, 0);
    DataRootNode().SetName(previous);
    EXPECT_EQ(relative.GetPath(), dir.Path() + "\\OV\\a.txt");
    EXPECT_EQ(absolute.GetPath(), "C:\\Game\\a.txt");
    EXPECT_EQ(linux.GetPath(), "/srv/a.txt");
    EXPECT_EQ(rooted.GetPath(), "\\srv\\a.txt");
}

TEST_F(CompiledAssetTest, FileAssetCarriesSizeTimeAndBytes) {
    const std::string source = dir.Name("src\\model.x");
    dir.Write("src/model.x", "model data");
    AssetMessages messages;
    std::unique_ptr<CompiledAssetFile> asset(
        CreateCompiledAssetFile(source, dir.Name("OV\\model.x"), 1, 0, &messages));
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->GetSize(), 10u);
    EXPECT_GT(asset->GetFileTime(), 0u);
    EXPECT_EQ(asset->GetKind(), 1);
    Bytes data(10);
    EXPECT_TRUE(asset->CopyData(data.data()));
    EXPECT_EQ(data, ToBytes("model data"));

    // An empty source name gives null without a message, while a file that cannot be loaded gives
    // null and one message; the count of 1 below covers both calls.
    EXPECT_EQ(CreateCompiledAssetFile("", "x", 1, 0, &messages), nullptr);
    EXPECT_EQ(CreateCompiledAssetFile(dir.Name("nope"), "x", 1, 0, &messages), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
              "Error: failed to load file \"" + dir.Name("nope") + "\" for use in .brsk file.\n");
}

TEST_F(CompiledAssetTest, LocalisedFileGoesToEveryLanguagePackUnderTheEnglishPath) {
    dir.Write("OV/lang_english/s.txt", "en");
    dir.Write("OV/lang_french/s.txt", "fr");
    dir.Write("OV/lang_german/s.txt", "de");
    // The folder is spelt Lang_German here but lang_german on disk, so the language is found
    // whatever the case. Pack kind 0 asks for all languages.
    EXPECT_TRUE(CompileAssetFile(dir.Name("OV\\Lang_German\\s.txt"), 1, 0, list));
    ASSERT_EQ(list.size(), 3u);  // italian and spanish are missing, without failing the rest
    // The three assets share one path and differ in pack kind alone: 4, 5 and 6 in list order.
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]->GetPath(), dir.Name("OV\\lang_english\\s.txt"));
        EXPECT_EQ(list[i]->GetPackKind(), int32_t(4 + i));
    }
    // Collected for a language pack, the same file is added once, unchanged.
    for (CompiledAsset* a : list) delete a;
    list.clear();
    EXPECT_TRUE(CompileAssetFile(dir.Name("OV\\lang_german\\s.txt"), 1, 6, list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetPath(), dir.Name("OV\\lang_german\\s.txt"));
    EXPECT_FALSE(RegisterAssetDependency("x", 0, list));
    EXPECT_EQ(list.size(), 1u);
}

TEST_F(CompiledAssetTest, FolderCollectionSkipsHiddenFilesAndRecursesOnRequest) {
    dir.Write("tree/a.txt", "a");
    dir.Write("tree/.hidden", "h");
    dir.Write("tree/sub/b.txt", "b");
    dir.Write("tree/.git/c.txt", "c");
    // A pipe is no file to collect; opening it would wait for a writer for ever.
    ASSERT_EQ(mkfifo((dir.Path() + "/tree/pipe").c_str(), 0600), 0);
    // The 1 after the pattern keeps to the top folder; the 0 in the second call also takes sub,
    // yet still leaves .git out.
    EXPECT_TRUE(WriteCompiledAssets(dir.Name("tree"), "*.*", 1, list, 0, 0, dir.Name("OV")));
    EXPECT_EQ(Paths(), std::vector<std::string>{dir.Name("OV\\a.txt")});
    for (CompiledAsset* a : list) delete a;
    list.clear();
    EXPECT_TRUE(WriteCompiledAssets(dir.Name("tree\\"), "*.*", 0, list, 0, 0, dir.Name("OV")));
    EXPECT_EQ(Paths(),
              (std::vector<std::string>{dir.Name("OV\\a.txt"), dir.Name("OV\\sub\\b.txt")}));
}
