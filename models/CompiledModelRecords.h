// The building blocks of compiled model files: the compiled-asset header, the resource-reference
// map (the shader resources a file's models draw with, each stored with its own record) and the
// RenModel record (one render model with its meshes, parts, matrices, boxes, bone infos and
// skeleton). All little-endian, no padding; strings end in a zero byte.
//
// Header: the tag and its zero, the major version (u8), the minor version (u8).
//
// Map: the entry count (u32), then per entry in key order: the kind of shader resource (u32: 0
// Phong, 1 BumpTexBlend2, 2 Anisotropic, 3 Unlit, 4 Glow, 5 TintDistort, 6 Overlay; a kind this
// program does not make is refused), the key, the resource's object name, the resource's record.
//
// RenModel record: kind (u8: 0 rigid, 1 blended, 2 rigid pre-lit), the main mesh, a byte and the
// shadow-volume mesh when it is 1, a byte and, when it is 1, the shadow-atlas casters' mesh, their
// shader count (u32) and each caster shader's record, the part count (u32) and per part its shader key, shader name and
// 32-byte part record, the matrix count (u32) and the matrices (64 bytes each), the box count
// (u32) and the boxes (min then max, 24 bytes each), the bone info count (u32) and the bone
// infos, the skeleton.
//
// A part names its shader in one of four forms. Key and name equal: "RawGeometry..." for the
// shared raw-geometry shader, name + "_CompiledShadowShader" for the shadow-volume shader of that
// name, name + "_CompiledShadowAtlasShader" for a caster shader of the record. Otherwise the key
// is the map key and the name the resource's object name.
//
// Every count is checked against the bytes that remain before anything is made: a record that
// claims more than its data holds is refused, never read past its end.
#pragma once

#include <cstdint>
#include <string>

#include "models/compile/ShaderNaming.h"
#include "render/shaders/ResourceShader.h"

class FileReader;
class FileWriter;
class RenModel;

bool WriteCompiledAssetHeader(FileWriter& writer, const std::string& tag, uint8_t major, uint8_t minor);

// Every ShaderParams that draws with `from` (or with its RenShader) draws with `to` from now on.
void RepointShaderParams(ResourceShader* from, ResourceShader* to);
// Empties the map in key order, disposing of every resource nothing else holds.
void ReleaseShaderMap(ResourceShaderMap& map);

// False when an entry's resource is of no storable kind or its record fails (the writer then
// holds a partial map).
bool WriteResourceRefMap(FileWriter& writer, const ResourceShaderMap& map);
// The name of the map's first shader of a kind with no stored form (none of the kind codes),
// empty when every entry can be written.
std::string FirstUnstorableShader(const ResourceShaderMap& map);
// merge false first empties the map (ReleaseShaderMap) and replaces its contents; merge true adds
// to it, an existing key winning. A resource whose name another shader resource holds takes the
// name: the holder, when still in use, becomes "RENAMED_" + its name (and every ShaderParams
// that drew with it draws with the new one), else it is deleted. False on an unknown kind, a
// failing record or a count beyond the data; entries read before stay in the map.
bool ReadResourceRefMap(FileReader& reader, ResourceShaderMap& map, bool merge);

// The model must keep its source data (a model just built from an import); false without a main
// mesh or when a part record fails.
bool WriteRenModelRecord(FileWriter& writer, RenModel& model, const ResourceShaderMap& map);
// A new model, owned by the caller, or null (nothing made) when the record is refused. Without
// keepShadowData the shadow-volume mesh, the casters' mesh and shaders and the parts drawn by
// either are read past and dropped.
// keepSource keeps the model's source data as a build does (tools that write it again).
RenModel* ReadRenModelRecord(FileReader& reader, ResourceShaderMap& map, bool keepShadowData, bool keepSource = false);

// The compiled form of a part's shader, as the writer names it; false (both empty) when neither
// a built-in form nor an entry of the map draws it, which no reader takes back.
bool CompiledShaderNames(const RenShader* shader, const ResourceShaderMap& map, std::string& key, std::string& name);
// Whether the writer can name every part's shader from the map. Records read one after another
// into one map can fail it: a part whose key holds another resource enters the resource of its
// name under that key, and the parts read before that drew with the one it held keep drawing a
// shader no entry names any more.
bool MapNamesEveryPart(const RenModel& model, const ResourceShaderMap& map);
