// The model exporter describes each material's shader completely in data objects of its own
// templates inside the Material object: one template per shader kind, its data the kind's texture
// file names (each ending in a zero byte) followed by the kind's fields, packed, little-endian,
// floats 32-bit, flags a byte each. Which fields a record carries depends on the exporter's
// version (the file's header object).
//
// In a ".x" file such an object is written as its byte count and its bytes:
//     template MaterialShaderUnlit { <9E58ADAC-...> DWORD nBytes; array UCHAR bytes[nBytes]; }
// This module turns those objects back into bytes and the bytes into the kind's shader, wrapped
// in its shader resource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/xfile/XFile.h"

class ResourceShader;
class TextureHandle;

namespace modelimport {

enum class MaterialKind : uint8_t { kPhong, kBumpTexBlend2, kAnisotropic, kUnlit, kGlow, kTintDistort, kOverlay };
inline constexpr size_t kMaterialKindCount = 7;

// The exporter's template GUID of a kind, and the kind of a GUID (false: none of the seven).
const xfile::Guid& MaterialTemplate(MaterialKind kind);
bool MaterialKindOf(const xfile::Guid& type, MaterialKind& kind);
// The kind's name as the exporter's template declares it ("MaterialShaderUnlit" ...).
const char* MaterialTemplateName(MaterialKind kind);

// The data object's bytes: its first number is the count, the bytes follow. A count past the
// values present, or a value that is not a whole number from 0 to 255, ends the bytes there.
std::vector<uint8_t> MaterialObjectBytes(const xfile::DataObject& object);

// Sets a texture handle from a name found in a record (normalMap: the name is a normal map's).
using TextureResolver = std::function<void(TextureHandle&, const std::string&, bool normalMap)>;

// The kind's shader named `shaderName` from a record of the exporter version `version` and its
// resource around it, with the resource's properties filled from the shader. Fields are read
// while the record's bytes last (a name stops at its end), the rest keep the kind's defaults; a
// float that is not finite keeps its default too. `skinned` picks the blended programs of the
// kinds that have them.
ResourceShader* MakeMaterialShader(MaterialKind kind, const uint8_t* data, size_t size, float version,
                                   const std::string& shaderName, bool skinned, const TextureResolver& resolve);

}  // namespace modelimport
