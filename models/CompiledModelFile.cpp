/*
 * Builds render models from source files and moves them into and out of the compiled byte layout.
 * ImportSources makes the base and its detail variants through ImportModelFile, and
 * SaveCompiledModel packs such a result into bytes. Reading follows the order of writing:
 * ReadCompiledHeader, then the shader map, then ReadCompiledModels. Both routes return the base
 * model and hand back a detail list that has the base at index 0 and is made only once a variant
 * exists. Variant letters are not stored, so after a reload a level is known by its position
 * alone.
 */
#include "models/CompiledModelFile.h"

#include <iostream>

#include "core/FileManager.h"
#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "models/CompiledModelRecords.h"
#include "models/XFileModel.h"
#include "platform/os/Os.h"
#include "render/models/RenModel.h"

namespace modelfile {

std::string BaseOf(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    return dot == std::string::npos ? fileName : fileName.substr(0, dot);
}

std::vector<std::string> VariantNames(const std::string& fileName) {
    const std::string base = BaseOf(fileName);
    std::vector<std::string> names;
    // Six letters with two extensions give 12 names; for "crate.x" they begin "crate_B.PQX",
    // "crate_B.x", "crate_C.PQX".
    for (const char* letter = kVariantLetters; *letter; ++letter) {
        names.push_back(base + "_" + *letter + ".PQX");
        names.push_back(base + "_" + *letter + ".x");
    }
    return names;
}

compiledfiles::Sources CompiledSources(const std::string& fileName) {
    compiledfiles::Sources sources;
    sources.files.push_back(fileName);
    for (const std::string& variant : VariantNames(fileName)) sources.files.push_back(variant);
    return sources;
}

void HandOverInstances(RenModel* oldModel, RenModel* newModel) {
    if (!oldModel || !newModel || oldModel == newModel) return;
    RenModelDetailSet* oldSet = oldModel->GetDetailSet();
    RenModelDetailSet* newSet = newModel->GetDetailSet();
    if (oldSet && newSet) {
        for (uint32_t i = 0; i < oldSet->GetCount(); ++i) {
            // With three old levels and two new ones the targets are 0, 1 and 1, because Get
            // answers an index past the end with the last model. A model that sits in both lists
            // keeps its instances.
            RenModel* from = oldSet->Get(i);
            RenModel* to = newSet->Get(i);
            if (from && to && from != to) from->MoveInstancesTo(to);
        }
    } else if (oldSet) {
        for (uint32_t i = 0; i < oldSet->GetCount(); ++i)
            if (RenModel* from = oldSet->Get(i); from && from != newModel) from->MoveInstancesTo(newModel);
    } else {
        // Also taken when only the new model has a detail list: the instances then go to the new
        // model itself, not to its further levels.
        oldModel->MoveInstancesTo(newModel);
    }
}

void SetAsideOldMaterials(const ResourceShaderMap& map) {
    for (const auto& entry : map) {
        ResourceShader* resource = entry.second.Get();
        if (!resource) continue;
        const std::string name = resource->GetName();
        if (resource->SetName(kOldMaterialPrefix + name)) continue;
        // Bounded by the number of objects that can hold such names.
        for (uint32_t n = 1; n != 0; ++n)
            if (resource->SetName(std::string(kOldMaterialPrefix) + "_" + std::to_string(n) + "_" + name)) break;
    }
}

bool WriteCompiledModel(FileWriter& writer, const ResourceShaderMap& map, RenModel& base) {
    if (!WriteCompiledAssetHeader(writer, kTag, kMajor, kMinor)) return false;
    return WriteResourceRefMap(writer, map) && WriteCompiledModels(writer, map, base);
}

bool WriteCompiledModels(FileWriter& writer, const ResourceShaderMap& map, RenModel& base) {
    if (!WriteRenModelRecord(writer, base, map)) return false;
    // The count goes out before the records, so the variants are gathered first and null slots are
    // left out of it. Index 0 is the base, which is already written, hence the start at 1.
    std::vector<RenModel*> variants;
    if (RenModelDetailSet* set = base.GetDetailSet())
        for (uint32_t i = 1; i < set->GetCount(); ++i)
            if (RenModel* model = set->Get(i)) variants.push_back(model);
    writer.WriteU32(uint32_t(variants.size()));
    for (RenModel* model : variants)
        if (!WriteRenModelRecord(writer, *model, map)) return false;
    return true;
}

bool SaveCompiledModel(const std::string& compiledPath, const compiledfiles::Sources& sources,
                       const ResourceShaderMap& map, RenModel& base, std::vector<uint8_t>& bytes,
                       compiledfiles::WrittenTo& where, std::string& error) {
    where = compiledfiles::WrittenTo::kNowhere;
    bytes.clear();
    FileWriter writer;
    if (!WriteCompiledModel(writer, map, base)) {
        // When no shader in the map lacks a storable kind, the cause lay elsewhere, such as a base
        // without a source main mesh, and the general message is used.
        const std::string unstorable = FirstUnstorableShader(map);
        error = unstorable.empty() ? "the model could not be compiled"
                                   : "its shader \"" + unstorable + "\" has no compiled form";
        return false;
    }
    bytes = writer.GetBytes();
    // A source outside the data root has no compiled file: its bytes serve this run alone.
    if (!compiledPath.empty())
        where = compiledfiles::Write(
            compiledPath,
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), sources);
    return true;
}

bool ReadCompiledHeader(FileReader& reader) {
    const uint32_t start = reader.Tell();
    std::string tag;
    uint8_t major = 0, minor = 0;
    // Both version numbers must match exactly, so a file marked 1.15 or 1.17 is refused just as a
    // different tag is.
    if (!reader.ReadRecord(tag, major, minor) || tag != kTag || major != kMajor || minor != kMinor) {
        reader.Seek(start);
        return false;
    }
    return true;
}

RenModel* ReadCompiledModels(FileReader& reader, ResourceShaderMap& map, bool keepShadowData,
                             std::unique_ptr<RenModelDetailSet>& detailSet) {
    detailSet.reset();
    RenModel* base = ReadRenModelRecord(reader, map, keepShadowData);
    if (!base) return nullptr;
    uint32_t variants = 0;
    // Data that ends right after the base record counts as a model without variants, not as a
    // failure.
    if (reader.Size() - reader.Tell() >= 4) reader.ReadU32(variants);
    // Shaders the variants find by name alone stay out of the model's map.
    ResourceShaderMap variantMap = map;
    for (uint32_t i = 0; i < variants && reader.HasMore(); ++i) {
        RenModel* variant = ReadRenModelRecord(reader, variantMap, false);
        // A refused record cannot be stepped over: where it ends is not known.
        if (!variant) break;
        if (!detailSet) {
            // From here on the base is both in the list and returned to the caller; the two
            // pointers name one model.
            detailSet = std::make_unique<RenModelDetailSet>();
            detailSet->Add(base);
        }
        detailSet->Add(variant);
    }
    return base;
}

RenModel* ImportModelFile(const std::string& name, ResourceShaderMap& map, char letter, bool animated,
                          Package* package, bool& materialsFromProperties, std::string* error) {
    XFileModel source(name);
    if (!source.HasMeshes()) {
        // `error` keeps its earlier text when the source has no meshes but reports no fault, so a
        // caller that wants to tell the cases apart passes an empty string.
        if (error && !source.GetError().empty()) *error = source.GetError();
        return nullptr;
    }
    const bool dictates = source.GetExporterVersion() > 0.0f;
    // Only the base empties the map. A variant works on the copy that ImportSources took from the
    // base's map, and emptying that would lose the base's shaders for the letters still to come.
    if (letter == 'A' && dictates) ReleaseShaderMap(map);
    RenModel* model = source.BuildRenModel(animated, &map, letter == 'A');
    // A model that comes in all the same hands its source's complaints back, one to a line.
    if (model && error) {
        // A non-null model may come with text in `error`, so success has to be judged by the
        // pointer and never by the text.
        error->clear();
        for (const std::string& warning : source.GetWarnings())
            *error += (error->empty() ? "" : "\n") + warning;
    }
    if (dictates) {
        for (auto& entry : map)
            if (ResourceShader* resource = entry.second.Get()) resource->SetPackage(package);
        materialsFromProperties = false;
    }
    return model;
}

RenModel* ImportSources(const std::string& fileName, ResourceShaderMap& map, bool animated, Package* package,
                        bool& materialsFromProperties, std::unique_ptr<RenModelDetailSet>& detailSet,
                        std::string* error) {
    detailSet.reset();
    RenModel* base = ImportModelFile(fileName, map, 'A', animated, package, materialsFromProperties, error);
    if (!base) return nullptr;
    // One copy serves all the letters: what one variant adds to it is there for the next, while
    // `map` stays as the base left it.
    ResourceShaderMap copy = map;
    const std::string stem = BaseOf(fileName);
    for (const char* letter = kVariantLetters; *letter; ++letter) {
        RenModel* variant = nullptr;
        std::string failed;
        for (const char* extension : {".PQX", ".x"}) {
            const std::string name = stem + "_" + *letter + extension;
            // A letter without a file is skipped without a word.
            if (!FileManager::Instance().FileExists(name)) continue;
            std::string why;
            // `materialsFromProperties` is shared with the base, so a variant that dictates its
            // materials clears it as well.
            variant = ImportModelFile(name, copy, *letter, animated, package, materialsFromProperties, &why);
            if (variant) {
                if (!why.empty()) std::cerr << why << "\n";
                break;
            }
            // The ".x" file is still tried after a ".PQX" that gives no model. Should it succeed,
            // the first failure goes unreported, since the message below needs both a reason and
            // no variant.
            failed = why.empty() ? plat::ResolvePath(name) + " gives no model" : why;
        }
        // A detail that is there and does not read is said; the model goes on without it.
        if (!variant && !failed.empty())
            std::cerr << "Model detail " << *letter << " of " << plat::ResolvePath(fileName) << ": " << failed
                      << "; the model goes on without it\n";
        if (!variant) continue;
        if (!detailSet) {
            detailSet = std::make_unique<RenModelDetailSet>();
            detailSet->Add(base);
        }
        detailSet->Add(variant);
    }
    return base;
}

}  // namespace modelfile
