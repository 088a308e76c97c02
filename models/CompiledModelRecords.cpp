/*
 * Writes and reads shader maps and single model records, and settles name clashes between the
 * shaders it reads and those already registered. A model record refers to its shaders by key and
 * name, which are looked up in the map read beforehand and then in the object registry.
 * Raw-geometry and shadow shaders go by names built from their own instead, and shadow-atlas
 * shaders are stored inside the record. Each write function and its read partner follow the same
 * field order, so a change to one needs the same change to the other. A read that fails answers
 * false or null.
 */
#include "models/CompiledModelRecords.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/KeptCast.h"
#include "core/ObjectRegistry.h"
#include "models/ShaderParams.h"
#include "models/animation/Skeleton.h"
#include "resources/ResourceManager.h"
#include "render/models/RenMesh.h"
#include "render/models/RenModelKinds.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/RenShaderManager.h"
#include "render/shaders/ResourceShaderAnisotropic.h"
#include "render/shaders/ResourceShaderBumpTexBlend2.h"
#include "render/shaders/ResourceShaderGlow.h"
#include "render/shaders/ResourceShaderOverlay.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "render/shaders/ResourceShaderTintDistort.h"
#include "render/shaders/ResourceShaderUnlit.h"

namespace {

// Neither suffix contains the other, so the reader's substring tests cannot take one kind of
// shadow shader for the other.
const char* const kShadowSuffix = "_CompiledShadowShader";
const char* const kAtlasSuffix = "_CompiledShadowAtlasShader";
// The length of kShadowSuffix: 1 + 8 + 6 + 6 characters.
constexpr size_t kShadowSuffixLength = 21;

// The seven kinds of shader resource a map entry may hold, by their number in the file; a kind
// that is tested first wins when a class derives from another.
struct ShaderKind {
    ResourceShader* (*make)();
    bool (*is)(ResourceShader*);
};
template <class T>
ResourceShader* Make() {
    return new T();
}
// Each entry written tests its resource against the kinds in turn: the answers are kept per
// class, so a map of a few classes costs a compare per test, not a walk of the class tree.
template <class T>
bool Is(ResourceShader* resource) {
    return KeptCast<T>(resource) != nullptr;
}
// The index in this table is the number stored in files. Moving an entry would make existing files
// build the wrong class, so a new kind belongs at the end.
const ShaderKind kKinds[] = {
    {&Make<ResourceShaderPhong>, &Is<ResourceShaderPhong>},
    {&Make<ResourceShaderBumpTexBlend2>, &Is<ResourceShaderBumpTexBlend2>},
    {&Make<ResourceShaderAnisotropic>, &Is<ResourceShaderAnisotropic>},
    {&Make<ResourceShaderUnlit>, &Is<ResourceShaderUnlit>},
    {&Make<ResourceShaderGlow>, &Is<ResourceShaderGlow>},
    {&Make<ResourceShaderTintDistort>, &Is<ResourceShaderTintDistort>},
    {&Make<ResourceShaderOverlay>, &Is<ResourceShaderOverlay>},
};
constexpr uint32_t kKindCount = uint32_t(sizeof kKinds / sizeof kKinds[0]);

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

uint32_t Remaining(const FileReader& reader) { return reader.Size() - reader.Tell(); }

// `bytesEach` is the least an entry can take, which stops a wrong count before it drives a long
// loop. With 100 bytes left after the count and 24 per entry, 4 passes (96) and 5 fails (120). The
// product is taken in 64 bits because 0x10000000 * 64 would wrap to 0 in 32.
bool ReadCount(FileReader& reader, uint32_t& count, uint32_t bytesEach) {
    if (Remaining(reader) < 4) return false;
    reader.ReadU32(count);
    return uint64_t(count) * bytesEach <= Remaining(reader);
}

// A NUL-terminated string that ends inside the data; false (reading nothing) when the data
// ends first, so that a cut entry allocates nothing for a name that runs to the end.
bool ReadBoundedString(FileReader& reader, std::string& out) {
    if (Remaining(reader) == 0 || !std::memchr(reader.Data() + reader.Tell(), 0, Remaining(reader))) return false;
    reader.ReadString(out);
    return true;
}

ResourceShader* NewOfKind(uint32_t kind) { return kind < kKindCount ? kKinds[kind].make() : nullptr; }

// When no kind fits, `kind` is left at kKindCount, which NewOfKind answers with null.
bool KindOf(ResourceShader* resource, uint32_t& kind) {
    for (kind = 0; kind < kKindCount; ++kind)
        if (kKinds[kind].is(resource)) return true;
    return false;
}

// Frees the references and their components but not the shaders they point to, which are borrowed.
void DeleteItems(RenModel::ItemList& items) {
    for (RenModelComponentRef* item : items) {
        delete item->component;
        delete item;
    }
    items.clear();
}

}  // namespace

bool WriteCompiledAssetHeader(FileWriter& writer, const std::string& tag, uint8_t major, uint8_t minor) {
    writer.WriteString(tag);
    writer.WriteU8(major);
    writer.WriteU8(minor);
    return true;
}

void RepointShaderParams(ResourceShader* from, ResourceShader* to) {
    if (!from || !to) return;
    const RenShader* drawn = from->GetShader();
    // The users are collected first, so SetShader is not called until the walk over the manager's
    // resources has ended.
    std::vector<ShaderParams*> users;
    for (ResourceObject* object : ResourceManager::Instance().GetResources()) {
        auto* params = dynamic_cast<ShaderParams*>(object);
        if (!params || !params->GetShader()) continue;
        // Parameters that hold a different resource are moved too when that resource wraps the
        // same RenShader as `from`.
        if (params->GetShader() == from || (drawn && params->GetShader()->GetShader() == drawn)) users.push_back(params);
    }
    for (ShaderParams* params : users) params->SetShader(to);
}

void ReleaseShaderMap(ResourceShaderMap& map) {
    while (!map.empty()) {
        auto first = map.begin();
        // The pointer is taken before the erase, which destroys the entry, and the resource is
        // disposed of after it, when this entry no longer holds it.
        ResourceShader* resource = first->second.Get();
        map.erase(first);
        DisposeUnheldShader(resource);
    }
}

bool WriteResourceRefMap(FileWriter& writer, const ResourceShaderMap& map) {
    writer.WriteU32(uint32_t(map.size()));
    for (const auto& [key, pointer] : map) {
        ResourceShader* resource = pointer.Get();
        uint32_t kind = 0;
        // A null entry or a class outside kKinds fails the whole map. The count and the earlier
        // entries are already in the writer by then, so its contents must be discarded.
        if (!resource || !KindOf(resource, kind)) return false;
        writer.WriteU32(kind);
        writer.WriteString(key);
        writer.WriteString(resource->GetName());
        if (!resource->Write(writer)) return false;
    }
    return true;
}

// Null entries are passed over here although they make WriteResourceRefMap fail, so an empty
// answer does not prove that the map can be written.
std::string FirstUnstorableShader(const ResourceShaderMap& map) {
    for (const auto& [key, pointer] : map) {
        uint32_t kind = 0;
        if (ResourceShader* resource = pointer.Get(); resource && !KindOf(resource, kind)) return resource->GetName();
    }
    return std::string();
}

// Without `merge` the map is emptied first and the file wins: a new resource whose name is taken
// gets it through TakeShaderName. With `merge` what already exists wins, whether it is a key in
// the map or a name in the registry. After a false return the entries read so far stay in the map.
bool ReadResourceRefMap(FileReader& reader, ResourceShaderMap& map, bool merge) {
    if (!merge) ReleaseShaderMap(map);
    uint32_t count = 0;
    // An entry takes at least 4 bytes of kind and two zero bytes.
    if (!ReadCount(reader, count, 6)) return false;
    ObjectRegistry& registry = ObjectRegistry::Instance();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t kind = kKindCount;
        std::string key, name;
        if (Remaining(reader) < 4) return false;
        reader.ReadU32(kind);
        if (kind >= kKindCount || !ReadBoundedString(reader, key) || !ReadBoundedString(reader, name)) return false;
        ResourceShader* resource = NewOfKind(kind);
        if (!resource) return false;
        if (!resource->Read(reader)) {
            delete resource;
            return false;
        }
        // The duplicate is dropped only after its Read, because that is what moves the reader on
        // to the next entry.
        if (merge && map.count(key)) {
            delete resource;
            continue;
        }
        if (resource->SetName(name)) {
            map[std::move(key)].Set(resource);
            continue;
        }
        if (merge) {
            delete resource;
            // The name may belong to an object that is not a shader; the cast then gives null and
            // the key gets no entry.
            if (auto* held = dynamic_cast<ResourceShader*>(registry.FindByName(name))) map[key].Set(held);
            continue;
        }
        TakeShaderName(resource, name, &RepointShaderParams);
        map[std::move(key)].Set(resource);
    }
    return true;
}

// Gives the pair by which a part's shader is stored. Built-in shaders get key and name alike,
// which is what the reader tests for: a shadow shader named "Blended" is stored as
// "Blended_CompiledShadowShader" in both. On false both strings are empty.
bool CompiledShaderNames(const RenShader* shader, const ResourceShaderMap& map, std::string& key, std::string& name) {
    key.clear();
    name.clear();
    if (!shader) return false;
    const std::string& instance = shader->GetName().GetText();
    // The built-in forms are told by the shader's class, so that a material whose name happens
    // to hold "Shadow" or "RawGeometry" is still stored by reference.
    if (dynamic_cast<const RenShaderRawGeometry*>(shader)) {
        key = name = instance;
        return true;
    }
    if (dynamic_cast<const RenShaderShadowAtlas*>(shader)) {
        key = name = instance + kAtlasSuffix;
        return true;
    }
    if (dynamic_cast<const RenShaderShadow*>(shader)) {
        key = name = instance + kShadowSuffix;
        return true;
    }
    for (const auto& [mapKey, pointer] : map) {
        ResourceShader* resource = pointer.Get();
        // Shaders are matched by name and not by address, so another object of the same name will
        // do. The first match in map order wins.
        if (resource && resource->GetShader() && resource->GetShader()->GetName() == shader->GetName()) {
            key = mapKey;
            name = resource->GetName();
            return true;
        }
    }
    return false;
}

// Tells beforehand whether a record could name its shaders. WriteRenModelRecord does not stop at
// one it cannot name but stores two empty strings, and a reader that finds no shader for those
// refuses the record.
bool MapNamesEveryPart(const RenModel& model, const ResourceShaderMap& map) {
    std::string key, name;
    auto named = [&](const RenModel::ItemList& items) {
        return std::all_of(items.begin(), items.end(), [&](const RenModelComponentRef* item) {
            return CompiledShaderNames(item->shader, map, key, name);
        });
    };
    return named(model.GetItems()) && (!model.GetSourceItems() || named(*model.GetSourceItems()));
}

bool WriteRenModelRecord(FileWriter& writer, RenModel& model, const ResourceShaderMap& map) {
    // The record is made from the source meshes and source items, not the drawn ones, so a model
    // without a source main mesh and its vertex buffer cannot be written.
    RenMesh* main = model.GetSourceMainMesh();
    if (!main || !main->GetVertexBuffer()) return false;
    uint8_t kind = 0;
    if (dynamic_cast<RenModelBlended*>(&model)) kind = 1;
    // This test comes second and overrides the first, so a model that passes both casts is stored
    // as 2.
    if (dynamic_cast<RenModelRigidPreLit*>(&model)) kind = 2;
    writer.WriteU8(kind);
    if (!main->Write(writer)) return false;
    if (RenMesh* shadow = model.GetSourceShadowMesh()) {
        writer.WriteU8(1);
        if (!shadow->Write(writer)) return false;
    } else {
        writer.WriteU8(0);
    }
    const RenModel::ItemList empty;
    const RenModel::ItemList& items = model.GetSourceItems() ? *model.GetSourceItems() : empty;
    if (RenMesh* casters = model.GetSourceCasterMesh()) {
        // The casters' shaders, each once, in the order the parts first use them.
        std::vector<RenShaderShadowAtlas*> atlas;
        for (RenModelComponentRef* item : items) {
            auto* shader = dynamic_cast<RenShaderShadowAtlas*>(item->shader);
            if (shader && std::find(atlas.begin(), atlas.end(), shader) == atlas.end()) atlas.push_back(shader);
        }
        writer.WriteU8(1);
        if (!casters->Write(writer)) return false;
        writer.WriteU32(uint32_t(atlas.size()));
        for (RenShaderShadowAtlas* shader : atlas)
            if (!shader->Write(writer)) return false;
    } else {
        writer.WriteU8(0);
    }
    writer.WriteU32(uint32_t(items.size()));
    for (RenModelComponentRef* item : items) {
        std::string key, name;
        CompiledShaderNames(item->shader, map, key, name);
        writer.WriteString(key);
        writer.WriteString(name);
        if (!item->component || !item->component->Write(writer)) return false;
    }
    writer.WriteU32(uint32_t(model.GetPartTransforms().size()));
    for (const Matrix44& m : model.GetPartTransforms()) writer.WriteBytes(&m, sizeof m);
    writer.WriteU32(uint32_t(model.GetBounds().size()));
    for (const RenBounds& box : model.GetBounds()) {
        // Six values of 4 bytes, minimum before maximum, make the 24 bytes per box that the
        // reader's count test asks for.
        for (float f : {box.minimum.x, box.minimum.y, box.minimum.z, box.maximum.x, box.maximum.y, box.maximum.z})
            writer.WriteU32(f);
    }
    writer.WriteU32(uint32_t(model.GetBoneInfos().size()));
    for (RenModelBoneInfo bone : model.GetBoneInfos()) bone.Write(writer);
    if (auto* skeleton = dynamic_cast<Skeleton*>(model.GetSkeleton())) {
        skeleton->Write(writer);
    } else {
        // A default skeleton fills the place of a missing one, because the reader expects this
        // block in every record.
        Skeleton().Write(writer);
    }
    return true;
}

// The caller owns the model returned. Null means the record was refused, and the reader is then
// left somewhere inside it. `map` may gain entries for shaders found by name in the registry.
// Until the end, unique pointers and dropAll own everything, so an early return leaves nothing
// behind.
RenModel* ReadRenModelRecord(FileReader& reader, ResourceShaderMap& map, bool keepShadowData, bool keepSource) {
    uint8_t kind = 0xFF;
    if (Remaining(reader) < 1) return nullptr;
    reader.ReadU8(kind);
    std::unique_ptr<RenModel> model;
    switch (kind) {
    case 0: model = std::make_unique<RenModelRigid>(); break;
    case 1: model = std::make_unique<RenModelBlended>(); break;
    case 2: model = std::make_unique<RenModelRigidPreLit>(); break;
    default: return nullptr;
    }
    // A model that keeps no source data copies each mesh it keeps into its kind's pools and drops
    // the read one: such a mesh is read straight into the pools instead, and handed over. The
    // parts' ranges are still checked against the pooled indices, the file's bytes.
    auto read = [&](RenMesh& mesh, int which, bool kept) {
        RenVertexBufferPool* vertices = nullptr;
        RenIndexBufferPool* indices = nullptr;
        // `which` picks the pools: 0 for the main mesh, 1 for the shadow mesh, 2 for the casters.
        // A mesh that will be dropped never goes into the pools.
        if (!kept || keepSource || !model->GetDrawnPools(which, vertices, indices)) return mesh.Read(reader);
        return mesh.Read(reader, vertices, indices);
    };
    auto main = std::make_unique<RenMesh>();
    if (!read(*main, 0, true)) return nullptr;
    std::unique_ptr<RenMesh> shadow;
    uint8_t flag = 0;
    if (Remaining(reader) < 1) return nullptr;
    reader.ReadU8(flag);
    // A flag other than 1 is taken to mean that no mesh follows; the same goes for the casters'
    // flag.
    if (flag == 1) {
        shadow = std::make_unique<RenMesh>();
        if (!read(*shadow, 1, keepShadowData)) return nullptr;
        // The mesh had to be read to get past it. With the pointer empty, the loop over the parts
        // drops the shadow-pass parts and hasShadow comes out false.
        if (!keepShadowData) shadow.reset();
    }
    if (Remaining(reader) < 1) return nullptr;
    reader.ReadU8(flag);
    std::unique_ptr<RenMesh> casterMesh;
    std::vector<std::unique_ptr<RenShaderShadowAtlas>> atlas;
    if (flag == 1) {
        casterMesh = std::make_unique<RenMesh>();
        if (!read(*casterMesh, 2, keepShadowData)) return nullptr;
        uint32_t atlasCount = 0;
        // A caster shader's record holds at least its two names' zero bytes.
        if (!ReadCount(reader, atlasCount, 2)) return nullptr;
        for (uint32_t i = 0; i < atlasCount; ++i) {
            auto shader = std::make_unique<RenShaderShadowAtlas>();
            if (!shader->Read(reader)) return nullptr;
            atlas.push_back(std::move(shader));
        }
        // Read only to move past them: a level drawn without shadow data keeps none of it. The
        // shaders stay until the parts are read, which still name them.
        if (!keepShadowData) casterMesh.reset();
    }

    uint32_t count = 0;
    // The 2 stands for the zero bytes that end the key and the name when both are empty.
    if (!ReadCount(reader, count, 2 + RenModelComponent::kRecordSize)) return nullptr;
    RenModel::ItemList items;
    std::vector<RenModelComponentRef*> casters;
    // Needed before each refusal from here on, since the items are held by raw pointers. Shaders
    // are not freed: those of the casters still belong to `atlas`, and the others are shared or
    // belong to a resource.
    auto dropAll = [&] {
        DeleteItems(items);
        for (RenModelComponentRef* caster : casters) {
            delete caster->component;
            delete caster;
        }
        casters.clear();
    };
    ObjectRegistry& registry = ObjectRegistry::Instance();
    for (uint32_t i = 0; i < count; ++i) {
        std::string key, name;
        reader.ReadString(key).ReadString(name);
        auto part = std::make_unique<RenModelComponent>();
        if (!part->Read(reader)) {
            dropAll();
            return nullptr;
        }
        // Borrowed pointers: on success the model and its main mesh live on, and on refusal the
        // parts are deleted before either of them.
        part->owner = model.get();
        part->mesh = main.get();
        RenShader* shader = nullptr;
        // Equal key and name are not enough to mark a built-in shader, as a material may have both
        // alike. Without one of the three marks in the name the part is looked up in the map.
        const bool builtIn = key == name;
        if (builtIn && Contains(name, "RawGeometry")) {
            shader = RenShaderRawGeometry::Shared(Contains(name, "Blended"));
        } else if (builtIn && Contains(name, kAtlasSuffix)) {
            for (const auto& caster : atlas) {
                // The stored name is rebuilt for the comparison: an atlas shader named "Crate"
                // answers to "Crate_CompiledShadowAtlasShader".
                if (caster->GetName().GetText() + kAtlasSuffix == name) {
                    shader = caster.get();
                    break;
                }
            }
        } else if (builtIn && Contains(name, kShadowSuffix) && name.size() > kShadowSuffixLength) {
            // The length test asks for at least one character besides the suffix, so a name that
            // is the bare 21 characters goes to the map lookup.
            shader = RenShaderShadow::Shared(Contains(name, "Blended"));
        } else {
            // The entry stored for this part: its key and its resource's name both agree.
            auto entry = map.find(key);
            ResourceShader* resource = entry != map.end() ? entry->second.Get() : nullptr;
            if (!resource || resource->GetName() != name) {
                resource = name.empty() ? nullptr : dynamic_cast<ResourceShader*>(registry.FindByName(name));
                // This also replaces an entry whose resource has a different name.
                // ReadCompiledModels gives the variants a copy of the map, so such changes made
                // for them do not reach the model's own.
                if (resource) map[key].Set(resource);
            }
            shader = resource ? resource->GetShader() : nullptr;
        }
        // A part drawn by a shader that is nowhere to be found would draw nothing of its
        // material: the record is refused whole, and the model is built again from its source.
        if (!shader) {
            dropAll();
            return nullptr;
        }
        const uint32_t pass = shader->GetPassId();
        // A part whose mesh was not kept is skipped without refusing the record. `part` still owns
        // the component at this point and frees it.
        if (pass == RenShaderShadow::kShadowPass && !shadow) continue;
        if (pass == RenShaderShadowAtlas::kAtlasPass && !casterMesh) continue;
        auto* item = new RenModelComponentRef;
        item->shader = shader;
        item->component = part.release();
        // Casters are kept apart because they reach the model through SetShadowAtlasCasters, after
        // Initialise has taken the other items.
        if (pass == RenShaderShadowAtlas::kAtlasPass)
            casters.push_back(item);
        else
            items.push_back(item);
    }

    std::vector<Matrix44> matrices;
    std::vector<RenBounds> boxes;
    std::vector<RenModelBoneInfo> bones;
    auto skeleton = std::make_unique<Skeleton>();
    // Once `ok` turns false, the later counts are not read and the loops do not run, so a failure
    // in any of these blocks ends at the one exit below, which drops the parts.
    bool ok = ReadCount(reader, count, 64);
    for (uint32_t i = 0; ok && i < count; ++i) {
        Matrix44 m;
        reader.ReadBytes(&m, sizeof m);
        matrices.push_back(m);
    }
    ok = ok && ReadCount(reader, count, 24);
    for (uint32_t i = 0; ok && i < count; ++i) {
        RenBounds box;
        reader.ReadU32(box.minimum.x).ReadU32(box.minimum.y).ReadU32(box.minimum.z);
        reader.ReadU32(box.maximum.x).ReadU32(box.maximum.y).ReadU32(box.maximum.z);
        boxes.push_back(box);
    }
    ok = ok && ReadCount(reader, count, 9);
    for (uint32_t i = 0; ok && i < count; ++i) {
        RenModelBoneInfo bone;
        ok = bone.Read(reader);
        bones.push_back(std::move(bone));
    }
    ok = ok && skeleton->Read(reader);
    if (!ok) {
        dropAll();
        return nullptr;
    }
    model->SetSkeleton(std::move(skeleton));
    // Noted before the call below, where shadow.release() empties the pointer: arguments have no
    // fixed order of evaluation, so testing it there could give false for a model that has a
    // shadow mesh.
    const bool hasShadow = shadow != nullptr;
    auto* list = new RenModel::ItemList(std::move(items));
    model->Initialise(main.release(), shadow.release(), list, matrices, bones, &boxes, false, keepSource, hasShadow);
    if (casterMesh) {
        // The casters' parts hand their shaders to the model; the ones no part drew with go here.
        for (auto& shader : atlas) {
            const bool used = std::any_of(casters.begin(), casters.end(),
                                          [&](const RenModelComponentRef* c) { return c->shader == shader.get(); });
            // Release gives up ownership without deleting. A shader that no caster uses stays in
            // `atlas` and is deleted with it on return, and without a caster mesh that happens to
            // all of them.
            if (used) shader.release();
        }
        model->SetShadowAtlasCasters(casterMesh.release(), casters, keepSource);
    }
    return model.release();
}
