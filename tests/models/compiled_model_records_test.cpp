// The compiled model file's building blocks: the header, the resource-reference map and the
// RenModel record, byte for byte against fixtures put together here from the parts' own
// records; write then read gives an equal model; damaged records are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "models/CompiledModelRecords.h"
#include "models/animation/Skeleton.h"
#include "models/compile/ShadowVolumeBuilder.h"
#include "render/device/RenBufferPools.h"
#include "render/device/RenBuffers.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModelKinds.h"
#include "render/models/RenModelServices.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/ResourceShaderAnisotropic.h"
#include "render/shaders/ResourceShaderBumpTexBlend2.h"
#include "render/shaders/ResourceShaderGlow.h"
#include "render/shaders/ResourceShaderOverlay.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "render/shaders/ResourceShaderTexBlend3.h"
#include "render/shaders/ResourceShaderTintDistort.h"
#include "render/shaders/ResourceShaderUnlit.h"
#include "tests/models/model_import_support.h"

namespace files {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
}  // namespace files

namespace {

using modeltest::HullText;
using modeltest::Import;
using modeltest::ModelFixture;
using Bytes = std::vector<uint8_t>;

void Add(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
void AddU32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void AddString(Bytes& out, const std::string& s) {
    out.insert(out.end(), s.begin(), s.end());
    out.push_back(0);
}
Bytes Record(Serializable& s) {
    FileWriter writer;
    s.Write(writer);
    return writer.TakeBytes();
}
FileReader ReaderOf(const Bytes& bytes) { return FileReader::FromBytes(bytes); }

class RecordFixture : public ModelFixture {
protected:
    // The hull model built rigid with its shader map.
    RenModel* BuildHull(bool shadows) {
        if (shadows) {
            RenModelHooks hooks;
            hooks.makeShadowVolumeBuilder = [](const gfx::VertexElement* layout) {
                return std::unique_ptr<RenShadowVolumeBuilder>(std::make_unique<ShadowVolumeBuilder>(layout));
            };
            SetRenModelHooks(hooks);
        }
        auto model = Import(HullText());
        RenModel* built = model->BuildRenModel(false, &map, shadows);
        SetRenModelHooks({});
        return built;
    }
    ResourceShaderMap map;
};

TEST(CompiledHeaderTest, TagZeroAndTwoVersionBytes) {
    FileWriter writer;
    EXPECT_TRUE(WriteCompiledAssetHeader(writer, "QMM", 1, 16));
    EXPECT_EQ(writer.GetBytes(), (Bytes{'Q', 'M', 'M', 0, 1, 16}));
    FileReader reader = FileReader::FromBytes(writer.TakeBytes());
    std::string tag;
    uint8_t major = 0, minor = 0;
    EXPECT_FALSE(reader.ReadRecord(tag, major, minor));  // nothing follows it
    EXPECT_EQ(tag, "QMM");
    EXPECT_EQ(minor, 16);
}

TEST_F(RecordFixture, MapIsWrittenByteForByteAndReadBackUnderItsNames) {
    std::unique_ptr<RenModel> built(BuildHull(false));
    ASSERT_EQ(map.size(), 2u);
    Bytes expected;
    AddU32(expected, 2);
    for (const char* key : {"NoTexture", "metal"}) {
        ResourceShader* resource = map[key].Get();
        AddU32(expected, 0);
        AddString(expected, key);
        AddString(expected, resource->GetName());
        Add(expected, Record(*resource->GetShader()));
    }
    FileWriter writer;
    ASSERT_TRUE(WriteResourceRefMap(writer, map));
    EXPECT_EQ(writer.GetBytes(), expected);

    // Replace mode: the old resources are still held (by a second map), so the names go to the
    // new ones and the old ones live on as "RENAMED_".
    ResourceShader* oldMetal = map["metal"].Get();
    ResourceShaderMap held = map;
    FileReader reader = ReaderOf(expected);
    ASSERT_TRUE(ReadResourceRefMap(reader, map, false));
    EXPECT_TRUE(reader.AtEnd());
    ASSERT_EQ(map.size(), 2u);
    ResourceShader* newMetal = map["metal"].Get();
    ASSERT_NE(newMetal, nullptr);
    EXPECT_NE(newMetal, oldMetal);
    EXPECT_EQ(newMetal->GetName(), "Shader_hull_metal");
    EXPECT_EQ(oldMetal->GetName(), "RENAMED_Shader_hull_metal");
    FileWriter again;
    ASSERT_TRUE(WriteResourceRefMap(again, map));
    EXPECT_EQ(again.GetBytes(), expected);

    // Merge mode keeps an existing key's resource and drops the stored one.
    FileReader second = ReaderOf(expected);
    ASSERT_TRUE(ReadResourceRefMap(second, map, true));
    EXPECT_EQ(map["metal"].Get(), newMetal);
}

TEST_F(RecordFixture, EveryKindOfShaderResourceIsStoredByItsNumberAndReadBackAsItsClass) {
    struct Kind {
        uint32_t number;
        const char* name;
        ResourceShader* (*make)();
        bool (*is)(ResourceShader*);
    };
#define KIND(n, T) \
    Kind { n, #T, [] { return static_cast<ResourceShader*>(new T()); }, [](ResourceShader* r) { return dynamic_cast<T*>(r) != nullptr; } }
    const Kind kinds[] = {
        KIND(0, ResourceShaderPhong),       KIND(1, ResourceShaderBumpTexBlend2), KIND(2, ResourceShaderAnisotropic),
        KIND(3, ResourceShaderUnlit),       KIND(4, ResourceShaderGlow),          KIND(5, ResourceShaderTintDistort),
        KIND(6, ResourceShaderOverlay),
    };
#undef KIND
    // Keys in the kinds' order, so that the map's key order is theirs.
    Bytes expected;
    AddU32(expected, 7);
    for (const Kind& kind : kinds) {
        ResourceShader* resource = kind.make();
        ASSERT_TRUE(resource->SetName(std::string("Moorland_") + kind.name));
        resource->CreateRenderShader(false);
        ASSERT_NE(resource->GetShader(), nullptr) << kind.name;
        const std::string key = "Key" + std::to_string(kind.number);
        map[key].Set(resource);
        AddU32(expected, kind.number);
        AddString(expected, key);
        AddString(expected, resource->GetName());
        Add(expected, Record(*resource));
    }
    FileWriter writer;
    ASSERT_TRUE(WriteResourceRefMap(writer, map));
    ASSERT_EQ(writer.GetBytes(), expected);
    if (const char* seeds = std::getenv("TOLVENAR_WRITE_MODEL_SEEDS")) {
        // A fuzz seed: the header and this map (the base record then is missing).
        FileWriter file;
        WriteCompiledAssetHeader(file, "QMM", 1, 16);
        file.WriteBytes(expected.data(), expected.size());
        const Bytes seed = file.TakeBytes();
        std::ofstream(std::string(seeds) + "/seed-seven-kinds", std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.data()), long(seed.size()));
    }
    // Read into a map of its own: the new resources take the names from the originals, which
    // the first map still holds, so they live on renamed.
    ResourceShaderMap read;
    FileReader reader = ReaderOf(expected);
    ASSERT_TRUE(ReadResourceRefMap(reader, read, false));
    EXPECT_TRUE(reader.AtEnd());
    ASSERT_EQ(read.size(), 7u);
    for (const Kind& kind : kinds) {
        ResourceShader* resource = read["Key" + std::to_string(kind.number)].Get();
        ASSERT_NE(resource, nullptr) << kind.name;
        EXPECT_TRUE(kind.is(resource)) << kind.name;
        EXPECT_EQ(resource->GetName(), std::string("Moorland_") + kind.name);
        EXPECT_NE(resource, map["Key" + std::to_string(kind.number)].Get());
    }
    FileWriter again;
    ASSERT_TRUE(WriteResourceRefMap(again, read));
    EXPECT_EQ(again.GetBytes(), expected);
    ReleaseShaderMap(read);
}

// A shader resource with no record in compiled files, or one whose shader cannot write its
// record, fails the whole map rather than leaving a file that reads back short.
class UnwritableShader : public RenShaderBumpSpecular {
public:
    bool Write(FileWriter&) override { return false; }
};

TEST_F(RecordFixture, AMapWithAnEntryThatCannotBeWrittenFailsWhole) {
    const struct {
        const char* what;
        ResourceShader* (*make)();
    } cases[] = {
        {"three-texture blend", [] {
             auto* r = static_cast<ResourceShader*>(new ResourceShaderTexBlend3());
             r->CreateRenderShader(false);
             return r;
         }},
        {"shader that cannot write", [] { return static_cast<ResourceShader*>(new ResourceShaderPhong(new UnwritableShader)); }},
    };
    for (const auto& c : cases) {
        ResourceShaderMap broken;
        broken["zz_broken"].Set(c.make());
        FileWriter writer;
        EXPECT_FALSE(WriteResourceRefMap(writer, broken)) << c.what;
        ReleaseShaderMap(broken);
    }
}

TEST_F(RecordFixture, ReleasingTheMapDisposesByPhase) {
    std::unique_ptr<RenModel> built(BuildHull(false));
    ResourceShader* metal = map["metal"].Get();
    ResourceShader* plain = map["NoTexture"].Get();
    ResourceShaderMap keep;
    keep["metal"].Set(metal);
    // While scripts are turned into objects, an unheld resource is set aside, not deleted.
    ObjectRegistry::Instance().SetPhase(PHASE_BUILDING);
    ReleaseShaderMap(map);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(metal->GetName(), "Shader_hull_metal");  // still held
    ASSERT_NE(ObjectRegistry::Instance().FindLive(plain), nullptr);
    EXPECT_EQ(plain->GetName(), "DELETEME_Shader_hull_NoTexture");
    ObjectRegistry::Instance().SetPhase(PHASE_RUNNING);
    keep.clear();
    ResourceShaderMap last;
    last["metal"].Set(metal);
    ReleaseShaderMap(last);
    EXPECT_EQ(ObjectRegistry::Instance().FindLive(metal), nullptr);
}

TEST_F(RecordFixture, ModelRecordByteForByteAndReadBackEqual) {
    std::unique_ptr<RenModel> built(BuildHull(true));
    ASSERT_NE(built->GetSourceShadowMesh(), nullptr);
    Bytes expected{0};
    Add(expected, Record(*built->GetSourceMainMesh()));
    expected.push_back(1);
    Add(expected, Record(*built->GetSourceShadowMesh()));
    expected.push_back(0);
    AddU32(expected, uint32_t(built->GetSourceItems()->size()));
    size_t shadowParts = 0;
    for (RenModelComponentRef* item : *built->GetSourceItems()) {
        std::string key, name;
        CompiledShaderNames(item->shader, map, key, name);
        if (dynamic_cast<RenShaderShadow*>(item->shader)) {
            EXPECT_EQ(name, "Shadow_CompiledShadowShader");
            ++shadowParts;
        }
        AddString(expected, key);
        AddString(expected, name);
        Add(expected, Record(*item->component));
    }
    EXPECT_GT(shadowParts, 0u);
    AddU32(expected, 0);  // no matrices
    AddU32(expected, uint32_t(built->GetBounds().size()));
    for (const RenBounds& box : built->GetBounds())
        for (float f : {box.minimum.x, box.minimum.y, box.minimum.z, box.maximum.x, box.maximum.y, box.maximum.z}) {
            uint32_t u;
            std::memcpy(&u, &f, 4);
            AddU32(expected, u);
        }
    AddU32(expected, 0);  // no bone infos
    // The skeleton: the hull's bone alone (the turret, without a matrix entry, is pruned): its
    // transform (moved 10 along x), matrix entry 0, the reserved word, its name key and name,
    // no children.
    for (float f : {1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 0.f, 1.f, 0.f, 10.f, 0.f, 0.f, 1.f}) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        AddU32(expected, u);
    }
    AddU32(expected, 0);
    AddU32(expected, 0);
    AddU32(expected, Hash("Hull").GetValue());
    AddString(expected, "Hull");
    AddU32(expected, 0);
    FileWriter writer;
    ASSERT_TRUE(WriteRenModelRecord(writer, *built, map));
    EXPECT_EQ(writer.GetBytes(), expected);

    for (const bool keepShadow : {true, false}) {
        FileReader reader = ReaderOf(expected);
        std::unique_ptr<RenModel> read(ReadRenModelRecord(reader, map, keepShadow));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(reader.AtEnd());
        ASSERT_NE(dynamic_cast<RenModelRigid*>(read.get()), nullptr);
        ASSERT_NE(read->GetMainMesh(), nullptr);
        EXPECT_EQ(read->GetMainMesh()->GetVertexCount(), built->GetSourceMainMesh()->GetVertexCount());
        EXPECT_EQ(read->GetShadowMesh() != nullptr, keepShadow);
        EXPECT_EQ(read->GetBounds().size(), built->GetBounds().size());
        // The material parts draw with the map's shaders; shadow parts only with the shadow mesh.
        size_t material = 0, shadow = 0;
        for (RenModelComponentRef* item : read->GetItems()) {
            if (item->shader == map["metal"].Get()->GetShader()) ++material;
            if (dynamic_cast<RenShaderShadow*>(item->shader)) ++shadow;
        }
        EXPECT_EQ(material, 1u);
        EXPECT_EQ(shadow > 0, keepShadow);
    }
}

TEST_F(RecordFixture, BlendedModelRecordKeepsMatricesBonesAndSkeleton) {
    auto model = Import(HullText());
    std::unique_ptr<RenModel> built(model->BuildRenModel(true, &map, false));
    FileWriter writer;
    ASSERT_TRUE(WriteRenModelRecord(writer, *built, map));
    EXPECT_EQ(writer.GetBytes().front(), 1);
    FileReader reader = FileReader::FromBytes(writer.TakeBytes());
    std::unique_ptr<RenModel> read(ReadRenModelRecord(reader, map, false));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(dynamic_cast<RenModelBlended*>(read.get()), nullptr);
    ASSERT_EQ(read->GetPartTransforms().size(), 2u);
    EXPECT_EQ(std::memcmp(&read->GetPartTransforms()[1], &built->GetPartTransforms()[1], 64), 0);
    ASSERT_EQ(read->GetBoneInfos().size(), 2u);
    EXPECT_EQ(read->GetBoneInfos()[1].name, "Turret");
    EXPECT_EQ(read->GetBoneInfos()[1].second, 1u);
    EXPECT_EQ(read->FindBone("Turret"), 2u);
    auto* skeleton = dynamic_cast<Skeleton*>(read->GetSkeleton());
    ASSERT_NE(skeleton, nullptr);
    ASSERT_EQ(skeleton->GetBones().size(), 2u);
    EXPECT_EQ(skeleton->GetBones()[1]->GetParent(), skeleton->GetBones()[0]);
    EXPECT_EQ(skeleton->GetBones()[1]->m_BoneIndex, 2);
    EXPECT_EQ(skeleton->FindBone(Hash("Turret")), skeleton->GetBones()[1]);
}

// The hull given shadow-atlas casters: a copy of its mesh and one part drawn by a caster shader
// of that instance name.
RenShaderShadowAtlas* AddCasters(RenModel& model, const std::string& shaderName) {
    // One triangle of the casters' 20-byte vertices (position and texture coordinates).
    Bytes record;
    AddU32(record, 3);
    AddU32(record, RenModelRigid::kCasterStride);
    for (uint32_t v = 0; v < 3; ++v)
        for (float f : {float(v == 1), float(v == 2), 0.0f, float(v == 1), float(v == 2)}) {
            uint32_t u;
            std::memcpy(&u, &f, 4);
            AddU32(record, u);
        }
    AddU32(record, 3);
    AddU32(record, 6);
    for (uint8_t i : {0, 0, 1, 0, 2, 0}) record.push_back(i);
    auto* casterMesh = new RenMesh();
    FileReader meshReader = ReaderOf(record);
    EXPECT_TRUE(casterMesh->Read(meshReader));
    auto* shader = new RenShaderShadowAtlas();
    shader->SetName(InternedName(shaderName));
    shader->colour = {0.25f, 0.5f, 0.75f, 1.0f};
    auto* caster = new RenModelComponentRef;
    caster->shader = shader;
    caster->component = new RenModelComponent(&model, 0, 0, RENPT_TRIANGLELIST, 0, 0, 3, 0, 1, nullptr);
    std::vector<RenModelComponentRef*> casters{caster};
    model.SetShadowAtlasCasters(casterMesh, casters, true);
    return shader;
}

// (A blended model read back merges neighbouring parts up to the device's palette, so its parts
// are not those written; its matrices, bones and skeleton are checked above.)
TEST_F(RecordFixture, WriteReadWriteGivesTheSameBytesWithCastersAndShadows) {
    const struct {
        const char* what;
        bool shadows, casters;
    } cases[] = {
        {"rigid", false, false},
        {"rigid with shadow volume", true, false},
        {"rigid with casters", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<RenModel> built(BuildHull(c.shadows));
        RenShaderShadowAtlas* atlas = c.casters ? AddCasters(*built, "ShadowAtlas") : nullptr;
        FileWriter writer;
        ASSERT_TRUE(WriteRenModelRecord(writer, *built, map));
        const Bytes first = writer.TakeBytes();
        if (atlas) {
            // Field by field up to the parts: kind, mesh, the shadow volume, then the casters' mesh,
            // their shader count and the shader's own record.
            Bytes expected{0};
            Add(expected, Record(*built->GetSourceMainMesh()));
            expected.push_back(1);
            Add(expected, Record(*built->GetSourceShadowMesh()));
            expected.push_back(1);
            Add(expected, Record(*built->GetSourceCasterMesh()));
            AddU32(expected, 1);
            Add(expected, Record(*atlas));
            ASSERT_GT(first.size(), expected.size());
            EXPECT_EQ(Bytes(first.begin(), first.begin() + long(expected.size())), expected);
            const std::string text(first.begin(), first.end());
            EXPECT_NE(text.find(std::string("ShadowAtlas_CompiledShadowAtlasShader") + '\0'), std::string::npos);
        }
        if (const char* seeds = std::getenv("TOLVENAR_WRITE_MODEL_SEEDS"); seeds && atlas) {
            // A fuzz seed of a whole file around this record: header, map, record, no variants.
            FileWriter file;
            WriteCompiledAssetHeader(file, "QMM", 1, 16);
            WriteResourceRefMap(file, map);
            file.WriteBytes(first.data(), first.size());
            file.WriteU32(0);
            const Bytes seed = file.TakeBytes();
            std::ofstream(std::string(seeds) + "/seed-casters", std::ios::binary)
                .write(reinterpret_cast<const char*>(seed.data()), long(seed.size()));
        }
        FileReader reader = ReaderOf(first);
        std::unique_ptr<RenModel> read(ReadRenModelRecord(reader, map, true, true));
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(reader.AtEnd());
        FileWriter again;
        ASSERT_TRUE(WriteRenModelRecord(again, *read, map));
        EXPECT_EQ(again.GetBytes(), first);
        // The model read back has the built one's parts, ranges, matrices, boxes and bone infos.
        ASSERT_EQ(read->GetSourceItems()->size(), built->GetSourceItems()->size());
        auto b = built->GetSourceItems()->begin();
        for (RenModelComponentRef* item : *read->GetSourceItems()) {
            EXPECT_EQ(Record(*item->component), Record(*(*b)->component));
            EXPECT_EQ(item->shader->GetName(), (*b)->shader->GetName());
            ++b;
        }
        EXPECT_EQ(read->GetPartTransforms().size(), built->GetPartTransforms().size());
        EXPECT_EQ(read->GetBounds().size(), built->GetBounds().size());
        EXPECT_EQ(read->GetBoneInfos().size(), built->GetBoneInfos().size());

        // Drawn as a level: the casters' mesh and parts are read past and dropped.
        for (const bool keepShadow : {true, false}) {
            FileReader level = ReaderOf(first);
            std::unique_ptr<RenModel> drawn(ReadRenModelRecord(level, map, keepShadow));
            ASSERT_NE(drawn, nullptr);
            EXPECT_TRUE(level.AtEnd());
            EXPECT_EQ(drawn->GetShadowMesh() != nullptr, keepShadow && c.shadows);
            EXPECT_EQ(drawn->GetCasterMesh() != nullptr, keepShadow && c.casters);
            size_t casterItems = 0;
            for (RenModelComponentRef* item : drawn->GetItems())
                casterItems += item->shader->GetPassId() == RenShaderShadowAtlas::kAtlasPass;
            EXPECT_EQ(casterItems > 0, keepShadow && c.casters);
        }
    }
}

// A level keeps no source data: each mesh it keeps is read straight into its pool and handed
// over, where a model keeping its source copies it there. Both give the same drawn bytes and
// parts; an index past its mesh's vertices drops its part either way, and a record refused after
// its meshes leaves nothing in the pools.
TEST_F(RecordFixture, ALevelDrawsTheSameFromMeshesReadStraightIntoThePools) {
    auto meshBytes = [](RenMesh* mesh) { return mesh ? Record(*mesh) : Bytes{}; };
    // A part as drawn, its numbers counted from its own mesh's range.
    auto partOf = [](const RenModelComponentRef* item) {
        const RenModelComponent& part = *item->component;
        RenModelComponent own(part);
        own.baseVertexIndex -= part.mesh->GetVertexBuffer()->GetFirstVertex();
        own.startIndex -= part.mesh->GetIndexBuffer()->GetFirstIndex();
        return Record(own);
    };
    const struct {
        const char* what;
        bool shadows, casters, farIndex;
    } cases[] = {
        {"rigid", false, false, false},
        {"rigid with shadow volume", true, false, false},
        {"rigid with casters", true, true, false},
        {"a first index past the vertices", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<RenModel> built(BuildHull(c.shadows));
        if (c.casters) AddCasters(*built, "ShadowAtlas");
        FileWriter writer;
        ASSERT_TRUE(WriteRenModelRecord(writer, *built, map));
        Bytes bytes = writer.TakeBytes();
        const uint32_t vertexCount = built->GetSourceMainMesh()->GetVertexCount();
        if (c.farIndex) {
            const size_t first = 1 + 8 + size_t(vertexCount) * built->GetSourceMainMesh()->GetStride() + 8;
            bytes[first] = uint8_t(vertexCount);
            bytes[first + 1] = uint8_t(vertexCount >> 8);
        }
        RenVertexBufferPool* mainPool = RenModelRigid::GetVertexPool(0);
        ASSERT_NE(mainPool, nullptr);
        // Sub-buffers handed out by the three vertex pools and the three index pools.
        auto handedOut = [] {
            std::vector<size_t> counts;
            for (int which = 0; which < 3; ++which) {
                counts.push_back(RenModelRigid::GetVertexPool(which)->GetAllocatedCount());
                counts.push_back(RenModelRigid::GetIndexPool(which)->GetAllocatedCount());
            }
            return counts;
        };
        const std::vector<size_t> before = handedOut();
        FileReader keptReader = ReaderOf(bytes), levelReader = ReaderOf(bytes);
        std::unique_ptr<RenModel> kept(ReadRenModelRecord(keptReader, map, true, true));
        std::unique_ptr<RenModel> level(ReadRenModelRecord(levelReader, map, true, false));
        ASSERT_NE(kept, nullptr);
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(levelReader.AtEnd());
        EXPECT_EQ(level->GetSourceMainMesh(), nullptr);
        ASSERT_NE(level->GetMainMesh(), nullptr);
        EXPECT_EQ(level->GetMainMesh()->GetVertexBuffer()->GetOwnerPool(), mainPool);
        EXPECT_EQ(meshBytes(level->GetMainMesh()), meshBytes(kept->GetMainMesh()));
        EXPECT_EQ(meshBytes(level->GetShadowMesh()), meshBytes(kept->GetShadowMesh()));
        EXPECT_EQ(level->GetShadowMesh() != nullptr, c.shadows);
        // The kept model's casters stay source data; the level draws them from their pool.
        EXPECT_EQ(meshBytes(level->GetCasterMesh()), meshBytes(kept->GetSourceCasterMesh()));
        EXPECT_EQ(level->GetCasterMesh() != nullptr, c.casters);
        std::vector<Bytes> levelParts, keptParts;
        for (const RenModelComponentRef* item : level->GetItems())
            if (item->shader->GetPassId() != RenShaderShadowAtlas::kAtlasPass) levelParts.push_back(partOf(item));
        for (const RenModelComponentRef* item : kept->GetItems()) keptParts.push_back(partOf(item));
        EXPECT_EQ(levelParts, keptParts);
        // Every part of the file draws but those whose ranges hold the index past the vertices.
        size_t fileParts = 0;
        for (const RenModelComponentRef* item : *kept->GetSourceItems())
            fileParts += item->shader->GetPassId() != RenShaderShadowAtlas::kAtlasPass;
        if (c.farIndex)
            EXPECT_LT(levelParts.size(), fileParts);
        else
            EXPECT_EQ(levelParts.size(), fileParts);
        kept.reset();
        level.reset();
        EXPECT_EQ(handedOut(), before);

        // Refused at its part count, after its meshes were read into the pools.
        Bytes cut(bytes.begin(), bytes.end() - 4);
        FileReader refused = ReaderOf(cut);
        EXPECT_EQ(std::unique_ptr<RenModel>(ReadRenModelRecord(refused, map, true)), nullptr);
        EXPECT_EQ(handedOut(), before);
    }
}

TEST_F(RecordFixture, APartWithMoreBoneSlotsThanAnyPaletteIsKeptInTheFile) {
    auto model = Import(HullText());
    std::unique_ptr<RenModel> built(model->BuildRenModel(true, &map, false));
    ASSERT_NE(built->GetSourceItems(), nullptr);
    // Wider than the widest palette a device offers (65): drawing refuses it, the file keeps it.
    built->GetSourceItems()->front()->component->matrixCount = 80;
    FileWriter writer;
    ASSERT_TRUE(WriteRenModelRecord(writer, *built, map));
    FileReader reader = FileReader::FromBytes(writer.TakeBytes());
    std::unique_ptr<RenModel> read(ReadRenModelRecord(reader, map, true, true));
    ASSERT_NE(read, nullptr);
    size_t wide = 0;
    for (RenModelComponentRef* item : *read->GetSourceItems()) wide += item->component->matrixCount == 80;
    EXPECT_EQ(wide, 1u);
}

// The hull's skeleton record: one bone record named "Hull", and its children count.
constexpr size_t kHullSkeletonSize = Bone::kMinRecordSize + 4 + 4;

TEST_F(RecordFixture, DamagedRecordsAreRefused) {
    std::unique_ptr<RenModel> built(BuildHull(false));
    FileWriter writer;
    ASSERT_TRUE(WriteRenModelRecord(writer, *built, map));
    const Bytes good = writer.TakeBytes();
    const size_t meshEnd = 1 + Record(*built->GetSourceMainMesh()).size();
    auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
        Bytes b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"kind 3", with(0, {3})},
        {"cut inside the mesh", Bytes(good.begin(), good.begin() + 20)},
        {"shadow-atlas flag set over the part count", with(meshEnd + 1, {1})},
        {"part count beyond the data", with(meshEnd + 2, {0xFF, 0xFF, 0x00, 0x00})},
        {"cut before the skeleton", Bytes(good.begin(), good.end() - 4)},
        {"box count beyond the data",
         with(good.size() - kHullSkeletonSize - 4 - 24 * built->GetBounds().size() - 4, {0xFF, 0xFF, 0xFF, 0x0F})},
        {"skeleton child count beyond the data", with(good.size() - 4, {0x01})},
    };
    for (const auto& c : cases) {
        FileReader reader = ReaderOf(c.bytes);
        std::unique_ptr<RenModel> read(ReadRenModelRecord(reader, map, true));
        EXPECT_EQ(read, nullptr) << c.what;
    }
    // A part whose map entry (its key and its resource's name) has no shader fails the record.
    {
        ResourceShader* metal = map["metal"].Get();
        const std::string metalName = metal->GetName();
        ASSERT_TRUE(metal->SetName("Aside_" + metalName));
        auto* shaderless = new ResourceShaderPhong();
        ASSERT_TRUE(shaderless->SetName(metalName));
        ResourceShaderMap bare;
        bare["metal"].Set(shaderless);
        FileReader reader = ReaderOf(good);
        EXPECT_EQ(std::unique_ptr<RenModel>(ReadRenModelRecord(reader, bare, true)), nullptr);
        ReleaseShaderMap(bare);
        ASSERT_TRUE(metal->SetName(metalName));
    }
    // A part the map does not name takes the shader resource of its name, which joins the map.
    ResourceShaderMap none;
    FileReader second = ReaderOf(good);
    std::unique_ptr<RenModel> found(ReadRenModelRecord(second, none, true));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(none.size(), 2u);
    EXPECT_EQ(none["metal"].Get(), map["metal"].Get());
    // With those resources gone the parts' shaders cannot be found: the record is refused whole
    // rather than read as a model that draws only its raw geometry.
    none.clear();
    found.reset();
    ResourceShaderMap gone = map;
    map.clear();
    ReleaseShaderMap(gone);
    ResourceShaderMap empty;
    FileReader third = ReaderOf(good);
    EXPECT_EQ(std::unique_ptr<RenModel>(ReadRenModelRecord(third, empty, true)), nullptr);

    const struct {
        const char* what;
        Bytes bytes;
    } maps[] = {
        {"unknown kind", Bytes{1, 0, 0, 0, 9, 0, 0, 0, 'k', 0, 'n', 0}},
        {"kind 7, one past the seven", Bytes{1, 0, 0, 0, 7, 0, 0, 0, 'k', 0, 'n', 0}},
        {"count beyond the data", Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"record cut short", Bytes{1, 0, 0, 0, 0, 0, 0, 0, 'k', 0, 'n', 0, 'T', 0}},
        {"key runs to the end", Bytes{1, 0, 0, 0, 0, 0, 0, 0, 'k', 'e', 'y', 'k', 'e', 'y'}},
        {"name runs to the end", Bytes{1, 0, 0, 0, 0, 0, 0, 0, 'k', 0, 'n', 'a', 'm', 'e'}},
    };
    for (const auto& c : maps) {
        ResourceShaderMap target;
        FileReader r = ReaderOf(c.bytes);
        EXPECT_FALSE(ReadResourceRefMap(r, target, false)) << c.what;
        EXPECT_TRUE(target.empty()) << c.what;
    }
}

// A part's map entry is the one whose key and resource name both agree with the part's: an
// entry under the same key holding another resource does not draw it.
TEST_F(RecordFixture, APartTakesTheEntryOfItsKeyAndNameOrTheResourceOfItsName) {
    std::unique_ptr<RenModel> built(BuildHull(false));
    FileWriter writer;
    ASSERT_TRUE(WriteRenModelRecord(writer, *built, map));
    const Bytes good = writer.TakeBytes();
    ResourceShader* metal = map["metal"].Get();
    auto* stranger = new ResourceShaderPhong();
    ASSERT_TRUE(stranger->SetName("Shader_Brackmoor_slate"));
    stranger->CreateRenderShader(false);
    ASSERT_NE(stranger->GetShader(), nullptr);

    const struct {
        const char* what;
        const char* key;  // the entry the reader is given in place of "metal"
        ResourceShader* resource;
    } cases[] = {
        {"same key, another resource", "metal", stranger},
        {"the resource under another key", "metal_1", metal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceShaderMap given = map;
        given.erase("metal");
        given[c.key].Set(c.resource);
        FileReader reader = ReaderOf(good);
        std::unique_ptr<RenModel> read(ReadRenModelRecord(reader, given, true));
        ASSERT_NE(read, nullptr);
        size_t metalParts = 0, strangerParts = 0;
        for (RenModelComponentRef* item : read->GetItems()) {
            metalParts += item->shader == metal->GetShader();
            strangerParts += item->shader == stranger->GetShader();
        }
        EXPECT_EQ(metalParts, 1u);
        EXPECT_EQ(strangerParts, 0u);
        // The resource found by its name is entered under the part's key.
        EXPECT_EQ(given["metal"].Get(), metal);
    }
    ResourceShaderMap drop;
    drop["x"].Set(stranger);
    ReleaseShaderMap(drop);
}

// A caster part names one of its record's own caster shaders; naming none fails the record, also
// when the record is read without its shadow data.
TEST_F(RecordFixture, ACasterPartNamingNoCasterShaderOfItsRecordFailsIt) {
    std::unique_ptr<RenModel> built(BuildHull(true));
    AddCasters(*built, "ShadowAtlas");
    FileWriter writer;
    ASSERT_TRUE(WriteRenModelRecord(writer, *built, map));
    Bytes bytes = writer.TakeBytes();
    const std::string stored = std::string("ShadowAtlas_CompiledShadowAtlasShader") + '\0';
    std::string text(bytes.begin(), bytes.end());
    // The part's key and name (the shader's own record also holds the plain name, not this).
    for (size_t at = text.find(stored); at != std::string::npos; at = text.find(stored, at + 1))
        bytes[at + 6] = 'Z';  // "ShadowZtlas_...": still the caster form, a shader the record lacks
    for (const bool keepShadow : {true, false}) {
        FileReader reader = ReaderOf(bytes);
        EXPECT_EQ(std::unique_ptr<RenModel>(ReadRenModelRecord(reader, map, keepShadow)), nullptr) << keepShadow;
    }
}

TEST_F(RecordFixture, TheSampleModelAndTheFuzzSeedsRead) {
    const std::string root = ENGINE_SOURCE_DIR;
    const std::string stone = files::ReadAll(root + "/data/ArtAssets/Globals/Models/Cairnstone.x");
    ASSERT_FALSE(stone.empty());
    auto model = Import(stone, "ArtAssets\\Globals\\Models\\Cairnstone.x");
    ASSERT_TRUE(model->HasMeshes()) << model->GetError();
    EXPECT_EQ(model->GetExporterVersion(), 1.0f);
    std::unique_ptr<RenModel> built(model->BuildRenModel(false, &map, true));
    ASSERT_NE(built->GetSourceMainMesh(), nullptr);
    EXPECT_EQ(map.count("Weathered_Stone"), 1u);
    EXPECT_EQ(map.count("Moss_Cap"), 0u);  // untextured: "NoTexture"
    FileWriter writer;
    EXPECT_TRUE(WriteRenModelRecord(writer, *built, map));

    // Its far variant C is the same stone in the binary form: the same frames, meshes and
    // materials.
    const std::string binary = files::ReadAll(root + "/data/ArtAssets/Globals/Models/Cairnstone_C.x");
    auto twin = Import(binary, "ArtAssets\\Globals\\Models\\Cairnstone_C.x");
    ASSERT_TRUE(twin->HasMeshes()) << twin->GetError();
    EXPECT_EQ(twin->GetExporterVersion(), 1.0f);
    // The build finished the stone's meshes; finish the twin's alike.
    twin->FinishMeshes(twin->GetRootFrame(), false);
    EXPECT_EQ(twin->GetNumVertices(), model->GetNumVertices());
    EXPECT_EQ(twin->GetNumFaces(), model->GetNumFaces());
    for (const char* frame : {"Cairnstone", "Capstone"}) {
        XFileFrame* a = model->GetRootFrame()->Find(frame);
        XFileFrame* b = twin->GetRootFrame()->Find(frame);
        ASSERT_TRUE(a && b) << frame;
        EXPECT_EQ(std::memcmp(&a->m_BindTransform, &b->m_BindTransform, 64), 0) << frame;
        ASSERT_TRUE(a->m_pMeshes && b->m_pMeshes) << frame;
        EXPECT_EQ(a->m_pMeshes->m_MaterialNames, b->m_pMeshes->m_MaterialNames) << frame;
        const mesh::Mesh* ma = a->m_pMeshes->GetMesh();
        const mesh::Mesh* mb = b->m_pMeshes->GetMesh();
        ASSERT_TRUE(ma && mb) << frame;
        ASSERT_EQ(ma->GetStride(), mb->GetStride()) << frame;
        ASSERT_EQ(ma->GetNumVertices(), mb->GetNumVertices()) << frame;
        ASSERT_EQ(ma->GetNumFaces(), mb->GetNumFaces()) << frame;
        EXPECT_EQ(std::memcmp(ma->GetVertices(), mb->GetVertices(), size_t(ma->GetNumVertices()) * ma->GetStride()), 0)
            << frame;
        for (size_t i = 0; i < size_t(ma->GetNumFaces()) * 3; ++i) ASSERT_EQ(ma->GetIndex(i), mb->GetIndex(i)) << frame;
    }

    for (const char* seed : {"seed-one-level", "seed-two-levels"}) {
        const std::string bytes = files::ReadAll(root + "/fuzz/corpus/model_record/" + seed);
        FileReader reader = FileReader::FromBytes(Bytes(bytes.begin(), bytes.end()));
        std::string tag;
        uint8_t major = 0, minor = 0;
        ASSERT_TRUE(reader.ReadRecord(tag, major, minor));
        ResourceShaderMap seedMap;
        ASSERT_TRUE(ReadResourceRefMap(reader, seedMap, false)) << seed;
        std::unique_ptr<RenModel> read(ReadRenModelRecord(reader, seedMap, true));
        ASSERT_NE(read, nullptr) << seed;
        EXPECT_EQ(read->GetItems().size(), 2u) << seed;
        EXPECT_EQ(read->FindBone("Hull"), 1u);
        ReleaseShaderMap(seedMap);
    }
    // The shader-record target's map seeds (after their leading 0xFF): one map of every kind
    // reads whole; the damaged ones are refused.
    for (const auto& [seed, entries] : {std::pair{"seed-map-seven-kinds", 7u}, std::pair{"seed-map-bad-kind", 0u},
                                        std::pair{"seed-map-open-name", 0u}}) {
        const std::string bytes = files::ReadAll(root + "/fuzz/corpus/shader_records/" + seed);
        ASSERT_FALSE(bytes.empty()) << seed;
        ASSERT_EQ(uint8_t(bytes[0]), 0xFFu) << seed;
        FileReader reader = FileReader::FromBytes(Bytes(bytes.begin() + 1, bytes.end()));
        ResourceShaderMap seedMap;
        EXPECT_EQ(ReadResourceRefMap(reader, seedMap, false), entries > 0) << seed;
        EXPECT_EQ(seedMap.size(), entries) << seed;
        ReleaseShaderMap(seedMap);
    }
}

}  // namespace
