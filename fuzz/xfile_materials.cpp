// The model exporter's material records through the import's shader making: the first byte picks
// one of the seven templates, the second the exporter version (1.0 to 2.5), the third how many
// child records (of the following templates, the same bytes) and whether a record of a foreign
// template joins them; the rest is the record. Every record of a known template makes exactly
// one shader, named after the file, the material and its depth, wrapped in its resource; the
// foreign one makes nothing. The resource's record, read into a fresh resource of its kind,
// writes the same bytes again.
#include <memory>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "fuzz/FuzzSupport.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/PackageManager.h"
#include "models/XFileModel.h"
#include "models/import/XFileMaterialShader.h"
#include "render/shaders/RenShader.h"
#include "render/shaders/ResourceShaderAnisotropic.h"
#include "render/shaders/ResourceShaderBumpTexBlend2.h"
#include "render/shaders/ResourceShaderGlow.h"
#include "render/shaders/ResourceShaderOverlay.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "render/shaders/ResourceShaderTintDistort.h"
#include "render/shaders/ResourceShaderUnlit.h"
#include "resources/ResourceManager.h"

namespace {

using modelimport::MaterialKind;

std::unique_ptr<ResourceShader> Fresh(MaterialKind kind) {
    switch (kind) {
        case MaterialKind::kPhong: return std::make_unique<ResourceShaderPhong>();
        case MaterialKind::kBumpTexBlend2: return std::make_unique<ResourceShaderBumpTexBlend2>();
        case MaterialKind::kAnisotropic: return std::make_unique<ResourceShaderAnisotropic>();
        case MaterialKind::kUnlit: return std::make_unique<ResourceShaderUnlit>();
        case MaterialKind::kGlow: return std::make_unique<ResourceShaderGlow>();
        case MaterialKind::kTintDistort: return std::make_unique<ResourceShaderTintDistort>();
        case MaterialKind::kOverlay: return std::make_unique<ResourceShaderOverlay>();
    }
    return nullptr;
}

// The versions as the exporter's header writes them.
const char* const kVersions[16] = {"1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7",
                                   "1.8", "1.9", "2.0", "2.1", "2.2", "2.3", "2.4", "2.5"};

std::unique_ptr<XFileModel> ModelOfVersion(const char* version) {
    const std::string text = std::string("xof 0303txt 0032\ntemplate Stamp { <DF5D5095-30DD-412A-B9E6-4E6EFD24A010> "
                                         "FLOAT v; }\nStamp { ") + version + "; }\n";
    return std::make_unique<XFileModel>("models/fuzz.x", reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void CheckRecordRoundTrip(ResourceShader& resource, MaterialKind kind) {
    FileWriter writer;
    FUZZ_CHECK(resource.Write(writer));
    const std::vector<uint8_t> first = writer.GetBytes();
    std::unique_ptr<ResourceShader> fresh = Fresh(kind);
    FileReader reader = FileReader::FromBytes(first);
    FUZZ_CHECK(fresh->Read(reader));
    FUZZ_CHECK(reader.AtEnd());
    FileWriter again;
    FUZZ_CHECK(fresh->Write(again));
    FUZZ_CHECK(again.GetBytes() == first);
}

void Check(const XFileMaterialDefinition& definition, const std::string& name, MaterialKind kind) {
    FUZZ_CHECK(definition.m_pShader != nullptr);
    RenShader* shader = definition.m_pShader->GetShader();
    FUZZ_CHECK(shader != nullptr);
    FUZZ_CHECK(shader->GetName() == InternedName(name));
    FUZZ_CHECK(definition.m_bUsed == 0);
    CheckRecordRoundTrip(*definition.m_pShader, kind);
}

// Every resource of the run, the shaders' and the textures' the records named, goes with the
// manager, so that runs do not pile them up.
void ForgetResources() {
    ResourceManager::DestroyInstance();
    GameObjectList::SetCurrent(nullptr);
    PackageManager::DestroyInstance();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const size_t first = data[0] % modelimport::kMaterialKindCount;
    const char* version = kVersions[data[1] % 16];
    const uint32_t children = data[2] % 3;
    const bool foreign = (data[2] & 0x80) != 0;
    std::unique_ptr<XFileModel> model = ModelOfVersion(version);
    FUZZ_CHECK(model->GetExporterVersion() == std::stof(version));

    auto make = [&](size_t kind) {
        auto record = std::make_unique<XFileMaterialData>();
        record->m_MaterialName = "M";
        record->m_Type = modelimport::MaterialTemplate(MaterialKind(kind % modelimport::kMaterialKindCount));
        record->m_pData.assign(data + 3, data + size);
        record->m_DataSize = uint32_t(size - 3);
        return record;
    };
    std::unique_ptr<XFileMaterialData> record = make(first);
    for (uint32_t c = 0; c < children; ++c) record->m_Children.push_back(make(first + 1 + c));
    if (foreign) {
        auto stray = make(0);
        xfile::Guid::Parse("0D15EA5E-0000-4000-8000-00000000BEEF", stray->m_Type);
        stray->m_Children.push_back(make(first));  // never visited
        record->m_Children.push_back(std::move(stray));
    }

    model->CreateMaterialShader(*record, nullptr, 0);
    auto& definitions = model->GetMaterialDefinitions();
    FUZZ_CHECK(definitions.size() == 1);
    XFileMaterialDefinition& top = definitions.begin()->second;
    FUZZ_CHECK(definitions.begin()->first == "M");
    Check(top, "Shader_fuzz_M_ActualShader", MaterialKind(first));
    FUZZ_CHECK(top.m_ExtraShaders.size() == children);
    for (uint32_t c = 0; c < top.m_ExtraShaders.size(); ++c) {
        Check(top.m_ExtraShaders[c], "Shader_fuzz_M_1_ActualShader",
              MaterialKind((first + 1 + c) % modelimport::kMaterialKindCount));
        FUZZ_CHECK(top.m_ExtraShaders[c].m_ExtraShaders.empty());
    }
    model.reset();
    ForgetResources();
    return 0;
}
