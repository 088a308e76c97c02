// The shader resources show their shader's fields as named properties. A kind lists its
// properties once as links (name, type, the field it stands for, the default shown before a
// shader exists); declaring, reading and writing then walk that list. A texture link names the
// shader's handle and the resource's own copy of the name: properties read go to the copy, which
// LoadTextures hands to the shader once a model uses it; properties written show the handle.
//
// Two properties have a shape of their own: "TextureVelocity", a set with the members "U" and
// "V" that a shader takes through its scroll-speed setter, and "Blended", which shows how the
// shader was made and is locked against scripts from then on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/InternedName.h"
#include "core/KeptCast.h"
#include "core/PQVariableTemplate.h"
#include "platform/math/MathTypes.h"

class PQVariableSet;

struct ShaderPropertyLink {
    // kColour writes back by rounding, kColourTruncated by truncating (see TruncatedColour).
    enum Type : uint8_t { kFloat, kBool, kColour, kColourTruncated, kInt, kUInt, kTexture };
    const char* name;
    Type type;
    // float, bool, Vec4 (a colour as four floats), int32_t, uint32_t or TextureHandle; null
    // while the resource has no shader (declaring only).
    void* field;
    // The default before a shader exists; a colour's default is this grey at full alpha, or
    // 0 in all four channels when it is 0.
    float initial = 0.0f;
    std::string* pending = nullptr;  // textures: the resource's copy of the name
};
using ShaderPropertyLinks = std::vector<ShaderPropertyLink>;

namespace shaderprops {

// A kind's key name, interned once (the text of the first call): each resource of the kind made
// takes a copy, a count raised, rather than looking its text up in the intern table again (a
// model's load makes one per shader). Never freed: resources may still be made while the program
// exits. Variant tells apart the key names of one class.
template <class Kind, int Variant = 0>
const InternedName& KindKeyName(const char* text) {
    static const InternedName& name = *new InternedName(text);
    return name;
}

inline constexpr const char* kTextureVelocity = "TextureVelocity";
inline constexpr const char* kBlended = "Blended";

// The set's member of that name and class (FindAs's answer). Every read and write of a shader
// resource's properties asks for each of them: the class test is kept per class rather than
// walked through the class tree each time.
template <class T>
T* Member(const PQVariableSet* set, std::string_view name) {
    return KeptCast<T>(set->Find(name));
}

// The writing conversion of the bump kinds: per channel the low 8 bits of trunc(v * 255), so
// 0.5 gives 127 and 1.5 gives 126. A NaN channel gives 0 and a channel beyond the range of a
// 32-bit integer is clamped to it first (compiled files can carry any float).
PQColour TruncatedColour(const Vec4& colour);
// The rounding conversion of the other kinds: at or above 1 gives 255, at or below 0 (or NaN) 0.
PQColour RoundedColour(const Vec4& colour);

// Holds the texture cache's release-at-once switch off for a read of properties, so that a
// texture one property lets go of and another takes up is neither deleted nor read again in
// between. On every way out the switch is put back, and when it was on, the textures no handle
// holds any more are deleted then.
class TextureReleaseHold {
public:
    TextureReleaseHold();
    ~TextureReleaseHold();
    TextureReleaseHold(const TextureReleaseHold&) = delete;
    TextureReleaseHold& operator=(const TextureReleaseHold&) = delete;

private:
    bool m_WasOn;
};

// A texture name from text or a compiled file, as the shader's texture may take it: the name
// unchanged when it lies below the data root (names without a folder are looked up in the
// texture folder, which is there), empty (no texture, said on one line) when it is absolute
// elsewhere or climbs above the root with "..".
std::string DataTextureName(const std::string& name);

// Adds a property per link, with the value of its field (as Write gives it), or the link's
// default without one.
void Declare(PQVariableSet* set, const ShaderPropertyLinks& links);
// Properties to fields (a missing property leaves its field alone).
void Read(PQVariableSet* set, const ShaderPropertyLinks& links);
// Fields to properties; an empty texture name leaves its property as it was.
void Write(PQVariableSet* set, const ShaderPropertyLinks& links);

// The pending texture names to the shader's handles, and back.
void LoadTextures(const ShaderPropertyLinks& links);
void TakeTextureNames(const ShaderPropertyLinks& links);

// "TextureVelocity" showing (u, v).
void DeclareVelocity(PQVariableSet* set, float u = 0.0f, float v = 0.0f);
// False (u, v untouched) when the set lacks the property.
bool ReadVelocity(PQVariableSet* set, float& u, float& v);
void WriteVelocity(PQVariableSet* set, float u, float v);

void DeclareBlended(PQVariableSet* set);
bool ReadBlended(PQVariableSet* set);
// Shown as the shader was made; text read later cannot change it.
void WriteBlended(PQVariableSet* set, bool blended);

}  // namespace shaderprops
