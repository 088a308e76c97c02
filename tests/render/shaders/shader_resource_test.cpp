// The shader base's record and render modes, and the shader-resource base: its two render-mode
// properties, the class-wide mode that every resource then shows, its empty binary part and
// the first model use that loads the textures.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/PQVariable.h"
#include "core/PQVariableEnum.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "render/shaders/RenShader.h"
#include "render/shaders/ResourceShader.h"
#include "resources/ResourceManager.h"

namespace {

// A shader class with a class-wide render mode of its own, as the shader classes keep one.
class ModeShader : public RenShader {
public:
    using RenShader::RenShader;
    // Tells the test through its own bool that the shader is gone, since the object itself can no
    // longer be asked. The bool must outlive the shader; a null pointer means nobody is watching.
    ~ModeShader() override {
        if (m_Deleted) *m_Deleted = true;
    }
    eShaderRenderMode GetTypeRenderMode() const override { return ms_TypeMode; }
    void SetTypeRenderMode(eShaderRenderMode mode) override { ms_TypeMode = mode; }

    // Shared by every ModeShader, so setting the mode through one shader changes what the others
    // report. It also outlives a test, which is why the fixture's Reset puts it back to normal.
    static inline eShaderRenderMode ms_TypeMode = SHADERRENDERMODE_NORMAL;
    bool* m_Deleted = nullptr;
};

class TestShaderResource : public ResourceShader {
    PQ_DECLARE_CLASS(TestShaderResource)
public:
    TestShaderResource() = default;
    explicit TestShaderResource(RenShader* shader) : ResourceShader(shader) {}

    void CreateRenderShader(bool blended) override {
        // A shader that is already there is kept, whether it came from the constructor or an
        // earlier call. Replacing it here would lose the old pointer without deleting it.
        if (m_Shader) return;
        // The second name is built from the resource's name at this moment, so SetName has to come
        // first: "Shader_Hull" gives "Shader_Hull_ActualShader".
        m_Shader = new ModeShader(InternedName(blended ? "Test_Blended" : "Test"),
                                  InternedName(GetName() + "_ActualShader"), 5);
    }
    // Counts the request and loads nothing, so the number of loads can be checked without a device
    // or picture files.
    void LoadTextures() override { ++m_TextureLoads; }
    void WriteVariables() override {
        // The base does the real copying from shader to properties; the count after it records
        // that a rewrite took place.
        ResourceShader::WriteVariables();
        ++m_Writes;
    }

    int m_TextureLoads = 0;
    int m_Writes = 0;
};

// Any other resource, to see that every resource rewrites its variables.
class CountingResource : public ResourceObject {
    PQ_DECLARE_CLASS(CountingResource)
public:
    void Load() override { m_bLoaded = true; }
    void Unload() override { m_bLoaded = false; }
    void WriteVariables() override {
        ResourceObject::WriteVariables();
        ++m_Writes;
    }
    // Sets the flag directly, putting this resource among those whose text has been read without
    // parsing any.
    void MarkRead() { m_bPropertiesRead = true; }
    int m_Writes = 0;
};

class ShaderResourceTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Runs before and after each test, so neither the managers nor the class-wide mode carry
    // anything from one test into the next.
    static void Reset() {
        ResourceManager::DestroyInstance();
        GameObjectList::SetCurrent(nullptr);
        PackageManager::DestroyInstance();
        ModeShader::ms_TypeMode = SHADERRENDERMODE_NORMAL;
    }

    static PQVariableEnumBase* Mode(ResourceObject& resource, const char* name) {
        return resource.GetVariableSet()->FindAs<PQVariableEnumBase>(name);
    }
};

TEST(RenShaderTest, RecordIsTheTwoNamesThenThePass) {
    RenShader glow(InternedName("Glow"), InternedName("Lamp"), 10);
    EXPECT_EQ(glow.GetInstanceRenderMode(), SHADERRENDERMODE_NORMAL);
    EXPECT_EQ(glow.GetTypeRenderMode(), SHADERRENDERMODE_NORMAL);
    glow.SetTypeRenderMode(SHADERRENDERMODE_LINES);  // the base keeps no class-wide mode
    EXPECT_EQ(glow.GetTypeRenderMode(), SHADERRENDERMODE_NORMAL);

    FileWriter writer;
    EXPECT_TRUE(glow.Write(writer));
    // Fourteen bytes: four letters and a zero for each name, then the pass id 10 as four bytes
    // with the lowest first.
    const std::vector<uint8_t> expected = {'G', 'l', 'o', 'w',  0,    'L',  'a',
                                           'm', 'p', 0,   0x0A, 0x00, 0x00, 0x00};
    EXPECT_EQ(writer.GetBytes(), expected);

    RenShader read;
    EXPECT_EQ(read.GetPassId(), RenShader::kDefaultPassId);
    FileReader reader = FileReader::FromBytes(expected);
    EXPECT_TRUE(read.Read(reader));
    EXPECT_EQ(read.GetTypeName(), InternedName("Glow"));
    EXPECT_EQ(read.GetName(), InternedName("Lamp"));
    EXPECT_EQ(read.GetPassId(), 10u);
    // Reading must use up the whole record, or whatever follows it in a file would be read from
    // the wrong place.
    EXPECT_TRUE(reader.AtEnd());
}

// The fields are filled in order and keep what was read before the bytes ran out. With only "Gl"
// the type name becomes "Gl", the name stays empty and the pass id is untouched, so after a false
// result the shader may be partly filled.
TEST(RenShaderTest, ATruncatedRecordIsRefused) {
    struct Case {
        std::vector<uint8_t> bytes;
        const char* typeName;
        const char* name;
    };
    const Case cases[] = {
        {{'G', 'l', 'o', 'w', 0, 'L', 0, 0x0A, 0x00}, "Glow", "L"},  // half a pass id
        {{'G', 'l', 'o', 'w', 0, 'L'}, "Glow", "L"},                 // the name runs to the end
        {{'G', 'l'}, "Gl", ""},
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        // The rows are 9, 6, 2 and 0 bytes long, so the length alone tells which one failed.
        SCOPED_TRACE(c.bytes.size());
        RenShader shader;
        FileReader reader = FileReader::FromBytes(c.bytes);
        EXPECT_FALSE(shader.Read(reader));
        EXPECT_EQ(shader.GetTypeName(), InternedName(c.typeName));
        EXPECT_EQ(shader.GetName(), InternedName(c.name));
        EXPECT_EQ(shader.GetPassId(), RenShader::kDefaultPassId);  // kept as it was
    }
}

// A resource given its shader counts as read and loaded from the start; one made empty waits as a
// preload until its data arrives.
TEST_F(ShaderResourceTest, MadeWithOrWithoutAShader) {
    bool deleted = false;
    auto* shader = new ModeShader(InternedName("Test"), InternedName("Made_ActualShader"), 5);
    shader->m_Deleted = &deleted;
    auto* made = new TestShaderResource(shader);
    EXPECT_EQ(made->GetShader(), shader);
    EXPECT_TRUE(made->ArePropertiesRead());
    EXPECT_TRUE(made->IsLoaded());
    EXPECT_FALSE(made->IsPreload());
    EXPECT_EQ(made->GetModelUseCount(), 0);

    auto* built = new TestShaderResource;
    EXPECT_EQ(built->GetShader(), nullptr);
    EXPECT_FALSE(built->ArePropertiesRead());
    EXPECT_FALSE(built->IsLoaded());
    EXPECT_TRUE(built->IsPreload());
    // Without a shader the render modes go nowhere.
    Mode(*built, "Instance Render Mode")->FromString("Lines", false);
    // There is no shader to pass the mode to, so this must neither follow the null pointer nor
    // create a shader.
    built->ReadVariables();
    EXPECT_EQ(built->GetShader(), nullptr);

    delete made;
    // The resource owns the shader passed to its constructor and deletes it with itself, so the
    // caller must not delete it as well.
    EXPECT_TRUE(deleted);
    delete built;
}

TEST_F(ShaderResourceTest, RenderModesAreReadButNeverWritten) {
    auto* resource = new TestShaderResource;
    resource->SetName("Shader_Hull");
    resource->CreateRenderShader(false);
    for (const char* name : {"Type Render Mode", "Instance Render Mode"}) {
        PQVariableEnumBase* mode = Mode(*resource, name);
        ASSERT_NE(mode, nullptr) << name;
        EXPECT_EQ(mode->ToString(), "Normal");
        EXPECT_FALSE(mode->GetWriteFlag());
    }
    // FromString changes only the property. The shader gets the mode when ReadVariables copies it
    // across.
    Mode(*resource, "Instance Render Mode")->FromString("Lines", false);
    resource->ReadVariables();
    EXPECT_EQ(resource->GetShader()->GetInstanceRenderMode(), SHADERRENDERMODE_LINES);
    EXPECT_EQ(resource->GetShader()->GetName(), InternedName("Shader_Hull_ActualShader"));

    std::ostringstream text;
    resource->WriteText(text, 0);
    EXPECT_EQ(text.str().find("Render Mode"), std::string::npos) << text.str();
    // Finding "Package" proves that text was written at all; without it, an empty output would
    // also pass the check above.
    EXPECT_NE(text.str().find("Package"), std::string::npos) << text.str();
    // The properties still show the shader's modes.
    EXPECT_EQ(Mode(*resource, "Instance Render Mode")->ToString(), "Lines");
    delete resource;
}

TEST_F(ShaderResourceTest, ANewTypeModeMakesEveryResourceAlreadyReadRewriteOnce) {
    auto* first = new TestShaderResource;
    auto* second = new TestShaderResource;
    auto* unread = new TestShaderResource;  // built, its text not read yet
    auto* other = new CountingResource;
    auto* otherUnread = new CountingResource;
    first->CreateRenderShader(false);
    second->CreateRenderShader(true);
    unread->CreateRenderShader(false);
    FileReader none = FileReader::FromBytes({});
    // The reader is empty, which is enough: the binary part takes no bytes and reading it still
    // sets the flag.
    second->Read(none);  // marks it read
    other->MarkRead();
    // The text the unread one is about to read must survive.
    Mode(*unread, "Instance Render Mode")->FromString("Lines", false);
    // Cleared after the preparation, so the counts below come from the mode change alone.
    first->m_Writes = second->m_Writes = unread->m_Writes = 0;

    Mode(*first, "Type Render Mode")->FromString("Disable", false);
    // Passes Disable to the shared mode. As that differs from Normal, the resources already read
    // are told to rewrite their properties, including one that is no shader resource. A rewrite of
    // the unread one would replace its "Lines" with its shader's Normal before it was ever used.
    first->ReadVariables();
    EXPECT_EQ(ModeShader::ms_TypeMode, SHADERRENDERMODE_DISABLE);
    // The reader goes on reading its own text, so it is not rewritten mid-read.
    EXPECT_EQ(first->m_Writes, 0);
    EXPECT_EQ(second->m_Writes, 1);
    EXPECT_EQ(other->m_Writes, 1);
    EXPECT_EQ(unread->m_Writes, 0);
    EXPECT_EQ(otherUnread->m_Writes, 0);
    EXPECT_EQ(Mode(*unread, "Instance Render Mode")->ToString(), "Lines");
    // The other shader of the class shows the class's new mode.
    EXPECT_EQ(Mode(*second, "Type Render Mode")->ToString(), "Disable");

    // The same mode again changes nothing, so nothing is rewritten.
    first->ReadVariables();
    EXPECT_EQ(second->m_Writes, 1);
    EXPECT_EQ(other->m_Writes, 1);
    // The list type is spelled out because the pointers are of two classes, from which a plain
    // braced list could not deduce one element type.
    for (ResourceObject* r : std::initializer_list<ResourceObject*>{first, second, unread, other, otherUnread}) delete r;
}

TEST_F(ShaderResourceTest, TheBinaryPartMarksTheResourceReadAndHoldsNoBytes) {
    auto* resource = new TestShaderResource;
    FileReader reader = FileReader::FromBytes({1, 2, 3});
    EXPECT_TRUE(resource->Read(reader));
    // The three bytes are still there for whoever reads next; the resource must not step over data
    // that is not its own.
    EXPECT_EQ(reader.Tell(), 0u);
    EXPECT_TRUE(resource->ArePropertiesRead());
    EXPECT_TRUE(resource->IsLoaded());
    EXPECT_FALSE(resource->IsPreload());
    FileWriter writer;
    EXPECT_TRUE(resource->Write(writer));
    EXPECT_EQ(writer.Size(), 0u);
    delete resource;
}

TEST_F(ShaderResourceTest, TheFirstModelUseLoadsTheTextures) {
    auto* resource = new TestShaderResource;
    resource->CreateRenderShader(false);
    EXPECT_EQ(resource->m_TextureLoads, 0);
    // The count goes 1, 2, 3 while the loads stay at 1: only the step from no use to the first one
    // loads.
    for (int use = 1; use <= 3; ++use) {
        resource->AddModelUse();
        EXPECT_EQ(resource->GetModelUseCount(), use);
        EXPECT_EQ(resource->m_TextureLoads, 1);
    }
    delete resource;
}

}  // namespace
