// Text object files loaded by name through the file system: from packs and from disk, with data
// names (backslashes, any letter case), in the current source order.
#include <gtest/gtest.h>

#include <filesystem>

#include "PackTestUtil.h"
#include "core/Abstract.h"
#include "core/Builder.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariableTemplate.h"
#include "core/TextObjectReader.h"
#include "packages/CompressedScript.h"
#include "packages/ScriptLoader.h"

using namespace packtest;

namespace {

class LoaderProbe : public Abstract {
    PQ_DECLARE_CLASS(LoaderProbe)
public:
    void DeclareVariables() override {
        auto* health = new PQVariableFloat("Health", 0.0f);
        health->Bind(&m_Health);
        FindVariableSet()->Add(health);
    }
    void ReadVariables() override { GetVariableSet()->StoreAll(); }
    void WriteVariables() override { GetVariableSet()->FetchAll(); }

    float m_Health = 0.0f;
};
PQ_REGISTER_BUILDER(LoaderProbe);

std::string Script(const std::string& name, int health) {
    return "class_LoaderProbe:\n{\n\t__GUID: { \"" + name + "\" }\n\tHealth: { \"" +
           std::to_string(health) + "\" }\n}\n";
}

class ScriptLoaderTest : public PackagesTest {
protected:
    void SetUp() override {
        PackagesTest::SetUp();
        LoadedObjectList().clear();
    }
    void TearDown() override {
        for (Abstract* object : LoadedObjectList())
            delete ObjectRegistry::Instance().FindLive(object);
        LoadedObjectList().clear();
        PackagesTest::TearDown();
    }

    // The health of the probe of that name once the load is reflected; -1 when none was built.
    static float HealthOf(const std::string& name) {
        ReflectLoadedObjects(false);
        auto* probe = dynamic_cast<LoaderProbe*>(ObjectRegistry::Instance().FindByName(name));
        return probe ? probe->m_Health : -1.0f;
    }
};

TEST_F(ScriptLoaderTest, LoadsFromDiskByADataName) {
    dir.Write("Scripts/Level.Txt", Script("Disk_Probe", 42));
    FileSystem::Instance().SetSourceMode(FILESOURCE_DISK_ONLY);
    ASSERT_TRUE(LoadScriptFile(dir.Name("SCRIPTS\\level.TXT")));
    EXPECT_EQ(HealthOf("Disk_Probe"), 42.0f);
}

TEST_F(ScriptLoaderTest, LoadsFromAPackByADataName) {
    for (int32_t kind : {FILEKIND_RAW, FILEKIND_ZLIB, FILEKIND_ONDEMAND}) {
        SCOPED_TRACE(kind);
        const std::string name = "Pack_Probe" + std::to_string(kind);
        PackPtr pack =
            WriteAndOpen("scripts.brsk", {{"Scripts\\Level.txt", kind, ToBytes(Script(name, 7))}});
        ASSERT_TRUE(pack);
        FileSystem::Instance().SetSourceMode(FILESOURCE_PACKS_ONLY);
        ASSERT_TRUE(LoadScriptFile(dir.Name("scripts\\LEVEL.TXT")));
        EXPECT_EQ(HealthOf(name), 7.0f);
        pack->Close();
    }
}

// The same name on disk (health 1) and in a pack (health 2): each mode loads the copy its
// order puts first.
TEST_F(ScriptLoaderTest, FollowsTheSourceOrder) {
    dir.Write("level.txt", Script("Order_Disk", 1));
    PackPtr pack =
        WriteAndOpen("order.brsk", {{"LEVEL.TXT", FILEKIND_RAW, ToBytes(Script("Order_Pack", 2))}});
    ASSERT_TRUE(pack);
    const struct {
        uint32_t mode;
        const char* built;
    } cases[] = {{FILESOURCE_PACKS_FIRST, "Order_Pack"},
                 {FILESOURCE_DISK_FIRST, "Order_Disk"},
                 {FILESOURCE_PACKS_ONLY, "Order_Pack"},
                 {FILESOURCE_DISK_ONLY, "Order_Disk"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        FileSystem::Instance().SetSourceMode(c.mode);
        ASSERT_TRUE(LoadScriptFile(dir.Name("level.txt")));
        ASSERT_EQ(LoadedObjectList().size(), 1u);
        EXPECT_EQ(LoadedObjectList()[0]->GetName(), c.built);
        delete LoadedObjectList()[0];
        LoadedObjectList().clear();
    }
    pack->Close();
}

// A quick save's objects file: compressed in place, then read back and built.
TEST_F(ScriptLoaderTest, LoadsACompressedScript) {
    const std::string path = dir.Write("Saves/Quick.objects", Script("Saved_Probe", 13));
    ASSERT_TRUE(CompressScriptFile(path, path));
    FileDataRef script = OpenCompressedScript(dir.Name("saves\\QUICK.objects"));
    ASSERT_TRUE(script);
    ASSERT_TRUE(LoadScript(script));
    EXPECT_EQ(HealthOf("Saved_Probe"), 13.0f);
}

TEST_F(ScriptLoaderTest, RefusesMissingBrokenAndUnreadableFiles) {
    EXPECT_FALSE(LoadScript(FileDataRef()));
    EXPECT_FALSE(LoadScriptFile(dir.Name("none.txt")));
    EXPECT_FALSE(LoadScriptFile(""));

    dir.Write("broken.txt", Script("Broken_A", 1) + "class_LoaderProbe: { // no comment here\n}\n");
    EXPECT_FALSE(LoadScriptFile(dir.Name("broken.txt")));

    // An entry whose bytes are gone from the pack: its block holds zeros, which would parse as
    // an empty script.
    PackPtr pack = WriteAndOpen(
        "short.brsk", {{"gone.txt", FILEKIND_ONDEMAND, ToBytes(Script("Gone_A", 1))}}, false);
    ASSERT_TRUE(pack);
    std::filesystem::resize_file(dir.Path() + "/short.brsk", 44 + 40 + 9);
    EXPECT_FALSE(LoadScriptFile(dir.Name("gone.txt")));
    EXPECT_TRUE(LoadedObjectList().empty());
    pack->Close();
}

}  // namespace
