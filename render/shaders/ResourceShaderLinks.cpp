/*
 * Moves values between a shader's fields and the properties that show them, driven by a table of
 * links. Declare makes the properties, Read copies them into the fields and Write copies the
 * fields back. Textures take two steps: Read only stores the name in the link's pending string,
 * and LoadTextures later gives it to the handle; TakeTextureNames goes the other way. Velocity and
 * "Blended" have no link and are handled by their own functions.
 */
#include "render/shaders/ResourceShaderLinks.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "core/PQVariableLock.h"
#include "core/Paths.h"
#include "core/PQVariablePath.h"
#include "core/PQVariableTemplate.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "render/textures/TextureHandle.h"
#include "render/textures/TextureManager.h"

namespace shaderprops {

namespace {

PQVariableSet* Velocity(PQVariableSet* set) {
    return set ? Member<PQVariableSet>(set, kTextureVelocity) : nullptr;
}

// Cuts the fraction and keeps the low byte, so values outside 0 to 1 wrap instead of saturating:
// 0.5 gives 127, while 1.5 gives 382 and so 126. NaN gives 0. The clamp keeps the conversion to
// int32_t defined, and is done in double because a float cannot hold 2147483647 exactly.
uint32_t TruncatedByte(float value) {
    const float scaled = value * 255.0f;
    if (std::isnan(scaled)) return 0;
    const double clamped = std::clamp(double(scaled), -2147483648.0, 2147483647.0);
    return uint32_t(int32_t(clamped)) & 0xFFu;
}

// Packs w into the top byte, then x, y and z downwards. With TruncatedByte, x 1, y 0.5, z 0, w 1
// becomes 0xFFFF7F00.
PQColour FromBytes(uint32_t (*byte)(float), const Vec4& c) {
    return PQColour{(byte(c.w) << 24) | (byte(c.x) << 16) | (byte(c.y) << 8) | byte(c.z)};
}

}  // namespace

// Remembers the setting so that holds can nest: an inner one finds purging already off, leaves it
// off and purges nothing, and the outermost one restores it and purges once.
TextureReleaseHold::TextureReleaseHold() : m_WasOn(TextureManager::Instance().IsPurgeUnreferenced()) {
    TextureManager::Instance().SetPurgeUnreferenced(false);
}

TextureReleaseHold::~TextureReleaseHold() {
    TextureManager& textures = TextureManager::Instance();
    textures.SetPurgeUnreferenced(m_WasOn);
    if (m_WasOn) textures.PurgeUnused();
}

std::string DataTextureName(const std::string& name) {
    if (name.empty()) return name;
    std::string resolved;
    // The resolved path serves only as the test; the caller gets the name as it was given. A name
    // that fails yields an empty one, which LoadTextures then sets on the handle.
    if (ResolveWritePathUnderDataRoot(RootedDataName(name), resolved)) return name;
    std::cerr << "Shader texture \"" << name << "\" lies outside the data folder; no texture is loaded\n";
    return std::string();
}

PQColour TruncatedColour(const Vec4& colour) {
    return FromBytes(&TruncatedByte, colour);
}

PQColour RoundedColour(const Vec4& colour) {
    return ResourceShaderPhong::FloatsToColour(colour);
}

// The set must exist, as it is not checked here, unlike in Read and Write. Links with a null field
// are declared too, so the properties exist before there is a shader.
void Declare(PQVariableSet* set, const ShaderPropertyLinks& links) {
    for (const ShaderPropertyLink& link : links) {
        // The value Write gives the property from the field, made with it rather than found by
        // name and set afterwards; the default without a field.
        const void* field = link.field;
        switch (link.type) {
            case ShaderPropertyLink::kFloat:
                set->Add(new PQVariableFloat(link.name, field ? *static_cast<const float*>(field) : link.initial));
                break;
            case ShaderPropertyLink::kBool:
                set->Add(new PQVariableBool(link.name, field ? *static_cast<const bool*>(field) : link.initial != 0.0f));
                break;
            case ShaderPropertyLink::kColour:
            case ShaderPropertyLink::kColourTruncated: {
                // A default of 0 leaves all four bytes 0, alpha included; any other default
                // becomes a grey with alpha 1, so 1 gives opaque white.
                PQColour colour{0};
                if (field)
                    colour = link.type == ShaderPropertyLink::kColour ? RoundedColour(*static_cast<const Vec4*>(field))
                                                                      : TruncatedColour(*static_cast<const Vec4*>(field));
                else if (link.initial != 0.0f)
                    colour = RoundedColour(Vec4{link.initial, link.initial, link.initial, 1.0f});
                set->Add(new PQVariableColour(link.name, colour));
                break;
            }
            case ShaderPropertyLink::kInt:
                set->Add(new PQVariableInt(link.name, field ? *static_cast<const int32_t*>(field) : int32_t(link.initial)));
                break;
            case ShaderPropertyLink::kUInt:
                set->Add(
                    new PQVariableUInt(link.name, field ? *static_cast<const uint32_t*>(field) : uint32_t(link.initial)));
                break;
            case ShaderPropertyLink::kTexture: {
                auto* texture = new PQVariableTexture(link.name);
                const std::string* name = field ? &static_cast<const TextureHandle*>(field)->GetName() : nullptr;
                // The name comes from the handle, not from the pending string.
                if (name && !name->empty()) texture->FromString(*name, false);
                set->Add(texture);
                break;
            }
        }
    }
}

// A missing property leaves its field unchanged, so a partial set changes just what it holds.
void Read(PQVariableSet* set, const ShaderPropertyLinks& links) {
    if (!set) return;
    for (const ShaderPropertyLink& link : links) {
        if (!link.field) continue;
        switch (link.type) {
            case ShaderPropertyLink::kFloat:
                if (auto* v = Member<PQVariableFloat>(set, link.name)) *static_cast<float*>(link.field) = v->Get();
                break;
            case ShaderPropertyLink::kBool:
                if (auto* v = Member<PQVariableBool>(set, link.name)) *static_cast<bool*>(link.field) = v->Get();
                break;
            // Both colour types read alike; they differ only in how Write and Declare turn floats
            // into bytes.
            case ShaderPropertyLink::kColour:
            case ShaderPropertyLink::kColourTruncated:
                if (auto* v = Member<PQVariableColour>(set, link.name))
                    *static_cast<Vec4*>(link.field) = ResourceShaderPhong::ColourToFloats(v->Get());
                break;
            case ShaderPropertyLink::kInt:
                if (auto* v = Member<PQVariableInt>(set, link.name)) *static_cast<int32_t*>(link.field) = v->Get();
                break;
            case ShaderPropertyLink::kUInt:
                if (auto* v = Member<PQVariableUInt>(set, link.name)) *static_cast<uint32_t*>(link.field) = v->Get();
                break;
            // Only the pending name changes here. The handle keeps its texture until LoadTextures
            // runs, which ResourceShaderLinked does after a read only when a model already uses
            // the resource.
            case ShaderPropertyLink::kTexture:
                if (auto* v = Member<PQVariableTexture>(set, link.name); v && link.pending)
                    *link.pending = v->ToString();
                break;
        }
    }
}

void Write(PQVariableSet* set, const ShaderPropertyLinks& links) {
    if (!set) return;
    for (const ShaderPropertyLink& link : links) {
        if (!link.field) continue;
        switch (link.type) {
            case ShaderPropertyLink::kFloat:
                if (auto* v = Member<PQVariableFloat>(set, link.name)) v->SetValue(*static_cast<float*>(link.field));
                break;
            case ShaderPropertyLink::kBool:
                if (auto* v = Member<PQVariableBool>(set, link.name)) v->SetValue(*static_cast<bool*>(link.field));
                break;
            case ShaderPropertyLink::kColour:
                if (auto* v = Member<PQVariableColour>(set, link.name))
                    v->SetValue(RoundedColour(*static_cast<Vec4*>(link.field)));
                break;
            case ShaderPropertyLink::kColourTruncated:
                if (auto* v = Member<PQVariableColour>(set, link.name))
                    v->SetValue(TruncatedColour(*static_cast<Vec4*>(link.field)));
                break;
            case ShaderPropertyLink::kInt:
                if (auto* v = Member<PQVariableInt>(set, link.name)) v->SetValue(*static_cast<int32_t*>(link.field));
                break;
            case ShaderPropertyLink::kUInt:
                if (auto* v = Member<PQVariableUInt>(set, link.name)) v->SetValue(*static_cast<uint32_t*>(link.field));
                break;
            case ShaderPropertyLink::kTexture: {
                // An unnamed handle leaves the property's text alone. Otherwise a write between
                // Read and LoadTextures would blank a name that was read but not yet given to the
                // handle.
                const std::string& name = static_cast<TextureHandle*>(link.field)->GetName();
                if (auto* v = Member<PQVariableTexture>(set, link.name); v && !name.empty()) v->FromString(name, false);
                break;
            }
        }
    }
}

// Does nothing for links without a field, so it may be called before the shader exists.
void LoadTextures(const ShaderPropertyLinks& links) {
    for (const ShaderPropertyLink& link : links)
        if (link.type == ShaderPropertyLink::kTexture && link.field && link.pending)
            static_cast<TextureHandle*>(link.field)->SetName(DataTextureName(*link.pending));
}

// Overwrites the pending names even with empty ones, so a later LoadTextures asks for the textures
// the shader already names.
void TakeTextureNames(const ShaderPropertyLinks& links) {
    for (const ShaderPropertyLink& link : links)
        if (link.type == ShaderPropertyLink::kTexture && link.field && link.pending)
            *link.pending = static_cast<TextureHandle*>(link.field)->GetName();
}

void DeclareVelocity(PQVariableSet* set, float u, float v) {
    auto* velocity = new PQVariableSet(kTextureVelocity);
    velocity->Add(new PQVariableFloat("U", u));
    velocity->Add(new PQVariableFloat("V", v));
    set->Add(velocity);
}

// The result tells whether the velocity set exists, not whether both components were found; a
// missing one leaves its argument as the caller set it.
bool ReadVelocity(PQVariableSet* set, float& u, float& v) {
    PQVariableSet* velocity = Velocity(set);
    if (!velocity) return false;
    if (auto* x = Member<PQVariableFloat>(velocity, "U")) u = x->Get();
    if (auto* y = Member<PQVariableFloat>(velocity, "V")) v = y->Get();
    return true;
}

void WriteVelocity(PQVariableSet* set, float u, float v) {
    PQVariableSet* velocity = Velocity(set);
    if (!velocity) return;
    if (auto* x = Member<PQVariableFloat>(velocity, "U")) x->SetValue(u);
    if (auto* y = Member<PQVariableFloat>(velocity, "V")) y->SetValue(v);
}

// Sets neither a value nor a lock; both come with the first WriteBlended.
void DeclareBlended(PQVariableSet* set) {
    set->Add(new PQVariableBool(kBlended));
}

// A missing set or property counts as not blended.
bool ReadBlended(PQVariableSet* set) {
    auto* blended = set ? Member<PQVariableBool>(set, kBlended) : nullptr;
    return blended && blended->Get();
}

void WriteBlended(PQVariableSet* set, bool value) {
    auto* blended = set ? Member<PQVariableBool>(set, kBlended) : nullptr;
    if (!blended) return;
    // The lock is lifted for the write and put back after it, so the property ends up locked
    // whatever its state was before.
    blended->SetLockState(0);
    blended->SetValue(value);
    blended->SetLockState(kVariableValueLocked);
}

}  // namespace shaderprops
