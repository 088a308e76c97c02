#include "models/CompiledTerrain.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <typeinfo>

#include "core/Builder.h"
#include "core/DirectoryNode.h"
#include "core/FileManager.h"
#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/ObjectRegistry.h"
#include "core/PQVariablePath.h"
#include "core/StringUtil.h"
#include "models/CompiledModelRecords.h"
#include "models/ResourceObjectModel.h"
#include "packages/CompiledFiles.h"
#include "packages/File.h"
#include "platform/os/Os.h"
#include "render/models/RenModelKinds.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenLight.h"
#include "render/shaders/RenShader.h"
#include "resources/ResourceHooks.h"
#include "world/MaterialServices.h"
#include "world/WorldObjectContext.h"
#include "world/WorldObjectLight.h"

namespace {

const char* const kBaseSuffix = "_CompiledTerrain";
const char* const kFolder = "CompiledAssets";
const char* const kReferenceKey = "CompiledTerrainMaterial_";
const char* const kWrittenPrefix = "QMTMat_";
const char* const kLoading = "Loading compiled terrain...";
const char* const kCreating = "Creating compiled terrain...";
constexpr float kPlacementTolerance = 0.0001f;
constexpr float kZoneTolerance = 0.001f;
constexpr float kDirectionTolerance = 0.001f;
// The smallest record of an object: its name's zero byte, the box, the flags and the depth, a
// model's smallest record and a cell's. Counts of objects are checked against it.
constexpr uint32_t kSmallestObject = 31;

CompiledTerrain* g_Instance = nullptr;

std::string& LevelName() {
    static std::string name;
    return name;
}

std::string& LevelFolder() {
    static std::string folder;
    return folder;
}

uint32_t CompiledTerrainRemaining(const FileReader& reader) { return reader.Size() - reader.Tell(); }

// A count of entries of at least `bytesEach` bytes that the data can hold.
bool CompiledTerrainReadCount(FileReader& reader, uint32_t& count, uint32_t bytesEach) {
    count = 0;
    if (CompiledTerrainRemaining(reader) < 4) return false;
    reader.ReadU32(count);
    return uint64_t(count) * bytesEach <= CompiledTerrainRemaining(reader);
}

bool ReadHeader(FileReader& reader, const char* tag, uint8_t major, uint8_t minor) {
    std::string read;
    uint8_t readMajor = 0, readMinor = 0;
    return reader.ReadRecord(read, readMajor, readMinor) && read == tag && readMajor == major && readMinor == minor;
}

// Within the tolerance; a value that is not a number never is.
bool Close(float a, float b, float tolerance) { return std::fabs(a - b) <= tolerance; }

void Objects(std::vector<WorldObject*>& out) {
    out.clear();
    if (WorldObjectContext* root = WorldObjectContext::GetRoot()) root->CollectSubtreeObjects(out);
}

bool IsVertexLit(const WorldObjectLight& light) {
    const RenLight* render = light.GetRenLight();
    return render && render->IsEnabled() && render->UsesVertexLighting();
}

// The zones a signature records: every context but the root and the cells of a split.
bool IsRecordedZone(const WorldObjectContext& context) {
    return !context.IsSplitCell() && &context != WorldObjectContext::GetRoot();
}

Vec3 MainLightDirection() {
    RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    if (atmosphere && atmosphere->m_MainLight) return atmosphere->m_MainLight->GetDirection();
    return {10.0f, 10.0f, 10.0f};
}

std::string ReadName(FileReader& reader) {
    std::string text;
    reader.ReadString(text);
    return text;
}

// Whole or not at all (a cut file is refused, but only after its reading has begun), in the
// installation or else in the user's copy, with its record; nowhere is said once per run. The
// record names no source: whether the terrain is current is the signature file's to say.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    return compiledfiles::Write(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                compiledfiles::Sources{}) != compiledfiles::WrittenTo::kNowhere;
}

}  // namespace

// ---- The object -----------------------------------------------------------------------------

// A script that makes a CompiledTerrain configures the one object.
class CompiledTerrainBuilder : public Builder {
public:
    CompiledTerrainBuilder() : Builder(CompiledTerrain::StaticClassKey(), BuilderFlag{0}) {}
    Abstract* Create() const override { return &CompiledTerrain::Instance(); }
    bool HandsBackSharedObject() const override { return true; }
};

namespace {
const CompiledTerrainBuilder s_CompiledTerrainBuilder;
}  // namespace

CompiledTerrain& CompiledTerrain::Instance() {
    if (!g_Instance) new CompiledTerrain;
    return *g_Instance;
}

CompiledTerrain* CompiledTerrain::FindInstance() { return g_Instance; }

void CompiledTerrain::DestroyInstance() { delete g_Instance; }

CompiledTerrain::CompiledTerrain() {
    g_Instance = this;
    SetStorageClass(STORAGE_STATIC_REREAD);
    SetName("CompiledTerrain");
    SetPackageByName(GetBaseName());
}

CompiledTerrain::~CompiledTerrain() {
    Clear();
    if (g_Instance == this) g_Instance = nullptr;
}

void CompiledTerrain::SetLevel(const std::string& levelName, const std::string& levelFolder) {
    LevelName() = levelName;
    LevelFolder() = levelFolder;
}

const std::string& CompiledTerrain::GetLevelName() { return LevelName(); }

std::string CompiledTerrain::GetBaseName() { return LevelName() + kBaseSuffix; }

std::string CompiledTerrain::GetFilePath() {
    return LevelFolder() + kFolder + kPathSeparator + GetBaseName() + ".qmt";
}

std::string CompiledTerrain::GetSignaturePath() {
    return LevelFolder() + kFolder + kPathSeparator + GetBaseName() + "_Signature.qmt";
}

void CompiledTerrain::Clear() {
    // The materials must not hold the shaders of resources that may go with the map.
    MaterialServices& services = GetMaterialServices();
    for (auto& entry : m_References)
        if (ResourceShader* resource = entry.second.Get())
            if (const RenShader* shader = resource->GetShader()) services.RemoveShader(shader);
    m_ReadShaders.clear();
    ReleaseShaderMap(m_References);
    m_Materials.clear();
    m_Objects.clear();
    m_Signature.reset();
}

void CompiledTerrain::DropRead() {
    ObjectRegistry& registry = ObjectRegistry::Instance();
    // Objects read before the failing one must not stay: the rebuild makes them again.
    for (ModelTerrainCompiled* object : m_Objects)
        if (ModelTerrainCompiled* live = registry.FindLiveAs<ModelTerrainCompiled>(object)) delete live;
    Clear();
}

void CompiledTerrain::DeleteFiles() {
    ++m_Deletes;
    if (LevelFolder().empty()) return;
    for (const std::string& path : {GetFilePath(), GetSignaturePath()}) compiledfiles::Delete(path);
}

// ---- Loading ----------------------------------------------------------------------------------

bool CompiledTerrain::Load() {
    ReportLoadingProgress(kLoading, 0, 0);
    ReportLoadingProgress(kLoading, 1, 0);
    Clear();
    FileManager& files = FileManager::Instance();
    if (LevelFolder().empty()) return false;
    // The user's copy first: it is there only because the installation could not take it.
    const std::string path = compiledfiles::PathToRead(GetFilePath());
    if (!files.FileExists(path)) return false;
    std::unique_ptr<FileReader> reader = files.OpenReader(path);
    return reader && LoadFrom(*reader);
}

bool CompiledTerrain::LoadWritten() {
    ReportLoadingProgress(kLoading, 0, 0);
    ReportLoadingProgress(kLoading, 1, 0);
    Clear();
    if (m_Written.empty()) return false;
    FileReader reader = FileReader::FromBytes(m_Written);
    return LoadFrom(reader);
}

bool CompiledTerrain::LoadFrom(FileReader& reader) {
    const bool read = Read(reader);
    ReportLoadingProgress(kLoading, 3, 0);
    if (!read) return false;
    std::vector<WorldObject*> objects;
    Objects(objects);
    // The vertex-lit lights that light the terrain alone are baked into it now.
    for (WorldObject* object : objects)
        if (auto* light = dynamic_cast<WorldObjectLight*>(object))
            if (IsVertexLit(*light) && light->GetInfluence() == LIGHTINFLUENCE_TERRAIN) light->SetOn(false);
    // The compiled terrain carries the terrain models' triangles: they go, and a model nothing
    // shows any more is unloaded.
    ObjectRegistry& registry = ObjectRegistry::Instance();
    const uint64_t deaths = registry.GetDeathCount();
    for (WorldObject* object : objects) {
        if (registry.GetDeathCount() != deaths && !registry.FindLive(object)) continue;
        if (!object->IsTerrainModel() || typeid(*object) != typeid(ModelTerrain)) continue;
        auto* terrain = static_cast<ModelTerrain*>(object);
        ResourceObjectModel* model = terrain->GetModel();
        delete terrain;
        if (model && registry.FindLive(model) && model->GetRefCount() == 0) model->Unload();
    }
    // The shaders the cut gave the materials went with the terrain models' models: the
    // materials now know the terrain by the shaders it is drawn with, the file's.
    MaterialServices& services = GetMaterialServices();
    services.ResetMaterials();
    for (const auto& [material, shader] : m_ReadShaders) services.AddShader(material, shader);
    return true;
}

bool CompiledTerrain::Read(FileReader& reader) {
    if (!ReadHeader(reader, kTag, kMajor, kMinor) || !ReadResourceRefMap(reader, m_References, false)) {
        DropRead();
        return false;
    }
    ReportLoadingProgress(kLoading, 1, 0);
    // Package names are lower case: given in lower case, every object after the first finds the
    // package the manager found last without searching its packages again.
    const std::string packageName = LowercaseAscii(GetBaseName());
    for (auto& entry : m_References)
        if (ResourceShader* resource = entry.second.Get()) resource->SetPackageByName(packageName);
    if (!ReadMaterialMap(reader)) {
        DropRead();
        return false;
    }
    ReportLoadingProgress(kLoading, 1, 0);
    uint32_t count = 0;
    if (!CompiledTerrainReadCount(reader, count, kSmallestObject)) {
        DropRead();
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        ReportLoadingProgress(kLoading, 1, 0);
        auto* object = new ModelTerrainCompiled;
        if (!object->ReadRecord(reader, m_References, m_Materials, m_KeepSourceData)) {
            delete object;
            DropRead();
            return false;
        }
        object->SetPackageByName(packageName);
        m_Objects.push_back(object);
    }
    // The records share the map, and a later one can enter another resource under a key an
    // earlier one drew with; a terrain drawn by shaders the map no longer names would be written
    // back as parts no reader takes, so the file is refused as damaged instead.
    if (!NamesEveryShaderRead()) {
        DropRead();
        return false;
    }
    return true;
}

bool CompiledTerrain::NamesEveryShaderRead() const {
    for (ModelTerrainCompiled* object : m_Objects)
        if (!MapNamesEveryPart(*object->GetCompiledModel(), m_References)) return false;
    // A material's shader is written by its name and found again among the entries' shaders.
    for (const auto& read : m_ReadShaders) {
        const bool named = std::any_of(m_References.begin(), m_References.end(), [&](const auto& entry) {
            const ResourceShader* resource = entry.second.Get();
            return resource && resource->GetShader() && resource->GetShader()->GetName() == read.second->GetName();
        });
        if (!named) return false;
    }
    return true;
}

bool CompiledTerrain::ReadMaterialMap(FileReader& reader) {
    uint32_t count = 0;
    // An entry holds at least its key's and name's zero bytes and its shader count.
    if (!CompiledTerrainReadCount(reader, count, 6)) return false;
    MaterialServices& services = GetMaterialServices();
    for (uint32_t i = 0; i < count; ++i) {
        if (CompiledTerrainRemaining(reader) < 2) return false;
        const std::string key = ReadName(reader);
        const std::string name = ReadName(reader);
        ResourceMaterial* material = services.FindMaterialByName(name);
        MaterialRef& entry = m_Materials[key];
        entry.SetObject(services.AsResource(material));
        uint32_t shaders = 0;
        // Each name takes at least its zero byte.
        if (!CompiledTerrainReadCount(reader, shaders, 1)) return false;
        for (uint32_t s = 0; s < shaders; ++s) {
            const std::string shaderName = ReadName(reader);
            if (!material) continue;
            for (const auto& reference : m_References) {
                ResourceShader* resource = reference.second.Get();
                const RenShader* shader = resource ? resource->GetShader() : nullptr;
                if (shader && shader->GetName().GetText() == shaderName) {
                    services.AddShader(material, shader);
                    m_ReadShaders.emplace_back(material, shader);
                    break;
                }
            }
        }
    }
    return true;
}

// ---- Writing ----------------------------------------------------------------------------------

bool CompiledTerrain::Save() {
    ReportLoadingProgress(kCreating, 0, 0);
    ReportLoadingProgress(kCreating, 1, 0);
    std::vector<WorldObject*> objects;
    Objects(objects);
    m_Objects.clear();
    for (WorldObject* object : objects) {
        auto* compiled = object->IsTerrainModel() ? dynamic_cast<ModelTerrainCompiled*>(object) : nullptr;
        if (!compiled || !compiled->GetCompiledModel()) continue;
        m_Objects.push_back(compiled);
        compiled->BuildCollisionCell(true);
    }
    FileWriter writer;
    const bool written = Write(writer);
    m_Written = writer.TakeBytes();
    // What cannot be written is said once (by the writer) and kept in memory for this run.
    const bool saved = written && !LevelFolder().empty() && WriteWhole(GetFilePath(), m_Written);
    ReportLoadingProgress(kCreating, 3, 0);
    return saved;
}

bool CompiledTerrain::Write(FileWriter& writer) {
    ReportLoadingProgress(kCreating, 1, 0);
    WriteCompiledAssetHeader(writer, kTag, kMajor, kMinor);
    // The resources go into the file under names of their own, so that the terrain read back
    // lives beside the level's own resources; names that carry the prefix already (a compiled
    // terrain written again) keep it once.
    std::vector<std::pair<ResourceShader*, std::string>> renamed;
    for (auto& entry : m_References) {
        ReportLoadingProgress(kCreating, 1, 0);
        ResourceShader* resource = entry.second.Get();
        if (!resource) continue;
        const std::string name = resource->GetName();
        if (name.rfind(kWrittenPrefix, 0) == 0) continue;
        if (resource->SetName(kWrittenPrefix + name)) renamed.emplace_back(resource, name);
    }
    bool ok = WriteResourceRefMap(writer, m_References) && WriteMaterialMap(writer);
    if (ok) {
        ObjectRegistry& registry = ObjectRegistry::Instance();
        std::vector<ModelTerrainCompiled*> live;
        for (ModelTerrainCompiled* object : m_Objects)
            if (ModelTerrainCompiled* found = registry.FindLiveAs<ModelTerrainCompiled>(object)) live.push_back(found);
        writer.WriteU32(uint32_t(live.size()));
        for (ModelTerrainCompiled* object : live) {
            ReportLoadingProgress(kCreating, 1, 0);
            if (!object->WriteRecord(writer, m_References, m_Materials)) {
                ok = false;
                break;
            }
        }
    }
    for (auto& [resource, name] : renamed) resource->SetName(name);
    return ok;
}

bool CompiledTerrain::WriteMaterialMap(FileWriter& writer) {
    MaterialServices& services = GetMaterialServices();
    writer.WriteU32(uint32_t(m_Materials.size()));
    for (const auto& [key, reference] : m_Materials) {
        const ResourceMaterial* material = reference.Get();
        writer.WriteString(key);
        writer.WriteString(services.GetMaterialName(material));
        const std::vector<const RenShader*> shaders = services.GetShaders(material);
        writer.WriteU32(uint32_t(shaders.size()));
        for (const RenShader* shader : shaders) writer.WriteString(shader ? shader->GetName().GetText() : "");
    }
    return true;
}

// ---- Signatures -------------------------------------------------------------------------------

bool CompiledTerrain::ZoneSignatureData::Read(FileReader& reader) {
    if (CompiledTerrainRemaining(reader) < 25) return false;
    float f[6] = {};
    for (float& value : f) reader.ReadU32(value);
    box.Set({f[0], f[1], f[2]}, {f[3], f[4], f[5]});
    reader.ReadU8(terrainShadow);
    return true;
}

bool CompiledTerrain::ZoneSignatureData::Write(FileWriter& writer) {
    for (float f : {box.GetMin().x, box.GetMin().y, box.GetMin().z, box.GetMax().x, box.GetMax().y, box.GetMax().z})
        writer.WriteU32(f);
    writer.WriteU8(terrainShadow);
    return true;
}

bool CompiledTerrain::SourceDataSignature::Read(FileReader& reader) {
    *this = SourceDataSignature();
    auto fail = [this] {
        *this = SourceDataSignature();
        return false;
    };
    if (!ReadHeader(reader, kSignatureTag, kSignatureMajor, kSignatureMinor)) return fail();
    uint32_t count = 0;
    if (!CompiledTerrainReadCount(reader, count, 1)) return fail();
    for (uint32_t i = 0; i < count; ++i) modelFiles.push_back(ReadName(reader));
    if (!CompiledTerrainReadCount(reader, count, 1 + 64)) return fail();
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = ReadName(reader);
        Matrix44 m;
        if (CompiledTerrainRemaining(reader) < 64) return fail();
        for (auto& row : m.m)
            for (float& value : row) reader.ReadU32(value);
        placements[name] = m;
    }
    if (!CompiledTerrainReadCount(reader, count, 1 + 25)) return fail();
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = ReadName(reader);
        ZoneSignatureData zone;
        if (!zone.Read(reader)) return fail();
        zones[name] = zone;
    }
    if (!CompiledTerrainReadCount(reader, count, 1 + 4)) return fail();
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = ReadName(reader);
        uint32_t hash = 0;
        if (CompiledTerrainRemaining(reader) < 4) return fail();
        reader.ReadU32(hash);
        vertexLights[name] = hash;
    }
    if (CompiledTerrainRemaining(reader) < 12) return fail();
    reader.ReadU32(mainLightDirection.x).ReadU32(mainLightDirection.y).ReadU32(mainLightDirection.z);
    return true;
}

bool CompiledTerrain::SourceDataSignature::Write(FileWriter& writer) {
    WriteCompiledAssetHeader(writer, kSignatureTag, kSignatureMajor, kSignatureMinor);
    writer.WriteU32(uint32_t(modelFiles.size()));
    for (const std::string& file : modelFiles) writer.WriteString(file);
    writer.WriteU32(uint32_t(placements.size()));
    for (const auto& [name, m] : placements) {
        writer.WriteString(name);
        for (const auto& row : m.m)
            for (float value : row) writer.WriteU32(value);
    }
    writer.WriteU32(uint32_t(zones.size()));
    for (auto& [name, zone] : zones) {
        writer.WriteString(name);
        zone.Write(writer);
    }
    writer.WriteU32(uint32_t(vertexLights.size()));
    for (const auto& [name, hash] : vertexLights) {
        writer.WriteString(name);
        writer.WriteU32(hash);
    }
    writer.WriteU32(mainLightDirection.x);
    writer.WriteU32(mainLightDirection.y);
    writer.WriteU32(mainLightDirection.z);
    return true;
}

void CompiledTerrain::BuildSignature() {
    Clear();
    m_Cut = true;
    m_Signature = std::make_unique<SourceDataSignature>();
    SourceDataSignature& signature = *m_Signature;
    signature.mainLightDirection = MainLightDirection();
    // The shader resources the terrain models draw with, by name: the keys of the file (and so
    // its bytes) come out the same on every run.
    auto byName = [](ResourceShader* a, ResourceShader* b) {
        return a->GetName() != b->GetName() ? a->GetName() < b->GetName() : a < b;
    };
    std::set<ResourceShader*, decltype(byName)> shaders(byName);
    std::vector<WorldObject*> objects;
    Objects(objects);
    for (WorldObject* object : objects) {
        if (object->IsTerrainModel()) {
            auto* terrain = static_cast<ModelTerrain*>(object);
            ResourceObjectModel* model = terrain->GetModel();
            if (!model) continue;
            signature.modelFiles.push_back(model->GetFileName());
            signature.placements[terrain->GetName()] = terrain->GetMatrix();
            for (const auto& entry : model->GetRenderMaterials())
                if (ResourceShader* resource = entry.second.Get()) shaders.insert(resource);
            for (const auto& [key, material] : model->GetPhysicalMaterials())
                if (material) m_Materials.emplace(key, *material);
        } else if (auto* zone = const_cast<WorldObjectContext*>(object->AsContext())) {
            if (!IsRecordedZone(*zone)) continue;
            ZoneSignatureData data;
            data.box = zone->GetWorldBox();
            data.terrainShadow = zone->GetTerrainShadow() ? 1 : 0;
            signature.zones[zone->GetName()] = data;
        } else if (auto* light = dynamic_cast<WorldObjectLight*>(object)) {
            if (IsVertexLit(*light)) signature.vertexLights[light->GetName()] = light->GetVertexLightSignature();
        }
    }
    uint32_t n = 0;
    for (ResourceShader* resource : shaders) m_References[kReferenceKey + std::to_string(n++)].Set(resource);
    if (LevelFolder().empty()) return;
    FileWriter writer;
    signature.Write(writer);
    // A signature that cannot be written only means a rebuild at the next load.
    WriteWhole(GetSignaturePath(), writer.GetBytes());
}

bool CompiledTerrain::IsSignatureCurrent() {
    // A saved game being restored keeps the terrain it had.
    if (ObjectRegistry::Instance().GetPhase() == PHASE_QUICKSAVE_READ) return true;
    m_Signature.reset();
    if (LevelFolder().empty()) return false;
    const std::string path = compiledfiles::PathToRead(GetSignaturePath());
    FileDataRef file;
    file.Open(path);
    if (!file) return false;
    auto signature = std::make_unique<SourceDataSignature>();
    std::unique_ptr<FileReader> reader = FileManager::Instance().OpenReader(path);
    const bool read = reader && signature->Read(*reader);
    m_Signature = std::move(signature);
    // A signature shipped in a pack is current whatever it holds.
    if (IsPackEntryKind(file->GetKind())) return true;
    if (!read) {
        m_Signature.reset();
        return false;
    }
    const SourceDataSignature& stored = *m_Signature;
    std::vector<WorldObject*> objects;
    Objects(objects);
    FileManager& files = FileManager::Instance();

    // The terrain models the build listed: those of class ModelTerrain itself with a model.
    std::vector<ModelTerrain*> terrain;
    for (WorldObject* object : objects)
        if (object->IsTerrainModel() && typeid(*object) == typeid(ModelTerrain) &&
            static_cast<ModelTerrain*>(object)->GetModel())
            terrain.push_back(static_cast<ModelTerrain*>(object));
    if (terrain.size() != stored.modelFiles.size()) return false;
    for (ModelTerrain* model : terrain) {
        const std::string& file = model->GetModel()->GetFileName();
        if (std::find(stored.modelFiles.begin(), stored.modelFiles.end(), file) == stored.modelFiles.end()) return false;
        // A model file written at the signature's time or later is newer than what was cut.
        if (files.IsNewer(RootedDataName(file), path)) return false;
        const auto placement = stored.placements.find(model->GetName());
        if (placement == stored.placements.end()) return false;
        const Matrix44& now = model->GetMatrix();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                if (!Close(now.m[r][c], placement->second.m[r][c], kPlacementTolerance)) return false;
    }

    // The zones and the vertex-lit lights of the level's tree, as the build recorded them: a
    // context made outside the tree (an object of the class read from a file that holds none) is
    // no part of the terrain, and would otherwise leave the signature stale at every load, the
    // terrain cut again each time.
    size_t lights = 0;
    for (WorldObject* object : objects) {
        if (auto* zone = const_cast<WorldObjectContext*>(object->AsContext())) {
            if (!IsRecordedZone(*zone)) continue;
            const auto found = stored.zones.find(zone->GetName());
            if (found == stored.zones.end()) return false;
            const AABoundingBox& box = zone->GetWorldBox();
            const AABoundingBox& then = found->second.box;
            const float now6[6] = {box.GetMin().x, box.GetMin().y, box.GetMin().z,
                                   box.GetMax().x, box.GetMax().y, box.GetMax().z};
            const float then6[6] = {then.GetMin().x, then.GetMin().y, then.GetMin().z,
                                    then.GetMax().x, then.GetMax().y, then.GetMax().z};
            for (int i = 0; i < 6; ++i)
                if (!Close(now6[i], then6[i], kZoneTolerance)) return false;
            if ((zone->GetTerrainShadow() ? 1 : 0) != found->second.terrainShadow) return false;
            continue;
        }
        auto* light = dynamic_cast<WorldObjectLight*>(object);
        if (!light || !IsVertexLit(*light)) continue;
        ++lights;
        const auto found = stored.vertexLights.find(light->GetName());
        if (found == stored.vertexLights.end() || found->second != light->GetVertexLightSignature()) return false;
    }
    if (lights != stored.vertexLights.size()) return false;

    // Without a main light the build stored (10, 10, 10): a level without one compares that.
    const Vec3 direction = MainLightDirection();
    return Close(direction.x, stored.mainLightDirection.x, kDirectionTolerance) &&
           Close(direction.y, stored.mainLightDirection.y, kDirectionTolerance) &&
           Close(direction.z, stored.mainLightDirection.z, kDirectionTolerance);
}
