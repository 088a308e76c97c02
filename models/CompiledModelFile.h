// The compiled model file of a model resource, and the steps of its loading that do not depend
// on the resource itself: which files a model is made from, whether its compiled file is
// current, handing render instances from old models to new ones, setting old render materials
// aside, and the file's layout: header ("QMM" 1.16), shader map, base RenModel record, the
// variant count (u32) and one RenModel record per further detail level.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "packages/CompiledFiles.h"
#include "render/shaders/ResourceShader.h"

class FileReader;
class FileWriter;
class Package;
class RenModel;
class RenModelDetailSet;

namespace modelfile {

inline constexpr const char* kTag = "QMM";
inline constexpr uint8_t kMajor = 1;
inline constexpr uint8_t kMinor = 16;
inline constexpr const char* kVariantLetters = "BCDEFG";
inline constexpr const char* kOldMaterialPrefix = "OLD_MODEL_MATERIAL_";

// The file name up to its last '.' (all of it without one).
std::string BaseOf(const std::string& fileName);
// For each letter of "BCDEFG": base + "_" + letter + ".PQX", then base + "_" + letter + ".x".
std::vector<std::string> VariantNames(const std::string& fileName);
// What a model's compiled file is made from: the source and every variant name (a variant
// missing now and there later, or the other way, makes the compiled file stale).
compiledfiles::Sources CompiledSources(const std::string& fileName);

// Render instances of the old model move to the new one: position by position when both have
// detail lists (past the end of the new list, its last model), all to the new model when only
// the old has one, else the old model's to the new model.
void HandOverInstances(RenModel* oldModel, RenModel* newModel);

// Renames every render material of the map "OLD_MODEL_MATERIAL_" + name, or, when that is
// taken, "OLD_MODEL_MATERIAL__1_" + name, "..._2_" and so on.
void SetAsideOldMaterials(const ResourceShaderMap& map);

// Header, map, the base model's record, the variant count and each further level's record.
// False on the first failing block (the writer then holds a partial file).
bool WriteCompiledModel(FileWriter& writer, const ResourceShaderMap& map, RenModel& base);
// The same without header and map: the model records alone, read back by ReadCompiledModels
// against a map held in memory.
bool WriteCompiledModels(FileWriter& writer, const ResourceShaderMap& map, RenModel& base);

// The model compiled into `bytes`, which are then written whole (or not at all) at the
// compiled-asset path, or in the user's copy of it when the installation cannot take them
// (compiledfiles::Write, which tells `where`). An empty path (a source outside the data root)
// writes nothing. False, with the reason in `error`, when the model cannot be compiled (the
// bytes are then no model); a file that nothing can take is no failure: the bytes are the
// model.
bool SaveCompiledModel(const std::string& compiledPath, const compiledfiles::Sources& sources,
                       const ResourceShaderMap& map, RenModel& base, std::vector<uint8_t>& bytes,
                       compiledfiles::WrittenTo& where, std::string& error);

// The header alone: false when it cannot be read, nothing follows it, or the tag or version
// differ (the reader then stands where it stood).
bool ReadCompiledHeader(FileReader& reader);
// After the map: the base record (its shadow data kept when asked), then the variants, which
// drop theirs and read with a copy of the map; the reading of variants stops at the first refused record (where it ends is
// not known), keeping the levels read before it. The models come as a detail list with the base first (none
// without variants); null when the base record is refused.
RenModel* ReadCompiledModels(FileReader& reader, ResourceShaderMap& map, bool keepShadowData,
                             std::unique_ptr<RenModelDetailSet>& detailSet);

// One import: the ".x" file read and built (blended when animated; the base level, letter 'A',
// with its shadow volume). A source whose material stamp is above 0 dictates its materials: for
// the base level the map is emptied first; the file's materials move into the package and
// `materialsFromProperties` is cleared. Null when the file gives no meshes (`error` then says
// why, when the file had a fault).
RenModel* ImportModelFile(const std::string& name, ResourceShaderMap& map, char letter, bool animated,
                          Package* package, bool& materialsFromProperties, std::string* error = nullptr);

// The source and its variants: the base from the file into the map, then for each letter of
// "BCDEFG" the ".PQX" variant, else the ".x" one, into one copy of the map. The base and the
// variants that gave models make the detail list (base first; none without variants). Null
// without a base model (variants then are not kept).
RenModel* ImportSources(const std::string& fileName, ResourceShaderMap& map, bool animated, Package* package,
                        bool& materialsFromProperties, std::unique_ptr<RenModelDetailSet>& detailSet,
                        std::string* error = nullptr);

}  // namespace modelfile
