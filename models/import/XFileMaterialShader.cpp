/*
 * Turns an exporter's packed material record into a shader wrapped in its resource.
 * MakeMaterialShader lays a RecordReader over the caller's bytes and hands it to the builder for
 * the kind, which pulls texture names, colours and fields in turn. The reader's position is the
 * state those calls share, so the order of the reads is the record format itself, and version
 * tests decide which fields are present at all. A single table ties kinds to template GUIDs and
 * names, and MaterialObjectBytes supplies the record's bytes from the numbers of a parsed data
 * object.
 */
#include "models/import/XFileMaterialShader.h"

#include <cmath>
#include <cstring>

#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/RenShaderKinds.h"
#include "render/shaders/RenShaderTintDistort.h"
#include "render/shaders/RenShaderUnlit.h"
#include "render/shaders/ResourceShaderAnisotropic.h"
#include "render/shaders/ResourceShaderBumpTexBlend2.h"
#include "render/shaders/ResourceShaderGlow.h"
#include "render/shaders/ResourceShaderOverlay.h"
#include "render/shaders/ResourceShaderPhong.h"
#include "render/shaders/ResourceShaderTintDistort.h"
#include "render/shaders/ResourceShaderUnlit.h"
#include "render/textures/TextureHandle.h"

namespace modelimport {

namespace {

// The GUID is kept as text and parsed once by Guids(). The position in the table is the kind's
// number, so moving a row changes what a kind means.
struct KindEntry {
    const char* guid;
    const char* templateName;
};

// In the order of MaterialKind.
const KindEntry kKinds[kMaterialKindCount] = {
    {"F212A062-6B08-4AC9-B798-66D9B327235D", "MaterialShaderPhong"},
    {"863558F0-B636-4BC2-8C25-D8DCFA398321", "MaterialShaderBlend2"},
    {"F01F748B-8B44-4B80-825C-BEF6BD5568A7", "MaterialShaderAnisotropic"},
    {"9E58ADAC-C7EE-41F5-B11A-481B7367DC76", "MaterialShaderUnlit"},
    {"1EF695AE-63B8-44DE-A236-03EA197CF767", "MaterialShaderGlow"},
    {"ED2F4A63-E6BB-45B5-A316-2B27BFD504B7", "MaterialShaderTint"},
    {"335A9C0E-ED36-4BDA-BB26-537F520D381B", "MaterialShaderOverlay"},
};

// The table is parsed on first use and kept; C++ runs a local static's initialiser once even when
// threads race for it. Entry i belongs to MaterialKind(i), which both lookups below rely on.
const std::vector<xfile::Guid>& Guids() {
    static const std::vector<xfile::Guid> guids = [] {
        std::vector<xfile::Guid> out(kMaterialKindCount);
        for (size_t i = 0; i < kMaterialKindCount; ++i) xfile::Guid::Parse(kKinds[i].guid, out[i]);
        return out;
    }();
    return guids;
}

constexpr uint32_t kLitPass = 5;
constexpr uint32_t kOverlayPass = 8;
// Blend factors of the unlit kind before the exporter wrote them: source one, destination zero.
constexpr uint32_t kBlendOne = 2;
constexpr uint32_t kBlendZero = 1;

// Reads an exporter record front to back; every read takes its field only when the record
// still holds all of it and otherwise leaves the target as it was.
class RecordReader {
public:
    // A null pointer counts as an empty record, so each later read finds the end at once and never
    // touches the pointer.
    RecordReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(data ? size : 0) {}

    // Up to the zero byte, or to the record's end.
    std::string Name() {
        std::string out;
        while (m_At < m_Size && m_Data[m_At] != 0) out.push_back(char(m_Data[m_At++]));
        if (m_At < m_Size) ++m_At;  // the zero byte
        return out;
    }
    void Float(float& out) {
        // A torn float ends the record. With 3 bytes left the reader jumps to the end, so a
        // following Flag or Byte cannot take those bytes for its own field.
        if (m_Size - m_At < 4) {
            m_At = m_Size;
            return;
        }
        float value = 0.0f;
        // Names of any length come before the floats, so a float may start at an odd address;
        // copying the bytes avoids an unaligned read.
        std::memcpy(&value, m_Data + m_At, 4);
        m_At += 4;
        // The position has already moved on, so a NaN or infinity costs just this field and the
        // ones after it still line up.
        if (std::isfinite(value)) out = value;
    }
    void Floats(float* out, size_t n) {
        for (size_t i = 0; i < n; ++i) Float(out[i]);
    }
    void Colour(Vec4& out) {
        Float(out.x);
        Float(out.y);
        Float(out.z);
        Float(out.w);
    }
    void Flag(bool& out) {
        if (m_At < m_Size) out = m_Data[m_At++] != 0;
    }
    void Byte(uint32_t& out) {
        if (m_At < m_Size) out = m_Data[m_At++];
    }
    // Passes one byte that the builders do not use. Leaving it out would shift every later field
    // of the record by one.
    void Skip() {
        if (m_At < m_Size) ++m_At;
    }
    // The material block: ambient, diffuse, specular, the fourth colour, the specular power.
    void Material(RenMaterialColours& colours) {
        Colour(colours.ambient);
        Colour(colours.diffuse);
        Colour(colours.specular);
        Colour(colours.emissive);
        Float(colours.power);
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    // Never passes m_Size, since each read checks or clamps first. That keeps the unsigned
    // subtraction in Float from wrapping round to a huge remainder.
    size_t m_At = 0;
};

TextureHandle Texture(RecordReader& record, const TextureResolver& resolve, bool normalMap) {
    TextureHandle handle(TextureHandle::kReducible);
    // The name is consumed even when there is no resolver, so that the next read starts in the
    // right place. The handle then stays as constructed.
    const std::string name = record.Name();
    if (resolve) resolve(handle, name, normalMap);
    return handle;
}

ResourceShader* MakePhong(RecordReader& r, float version, const InternedName& name, bool skinned,
                          const TextureResolver& resolve) {
    // Each texture is read in a statement of its own because C++ leaves the order of function
    // arguments open; reading inside the constructor call could swap the two names.
    const TextureHandle diffuse = Texture(r, resolve, false);
    const TextureHandle normalMap = Texture(r, resolve, true);
    RenMaterialColours colours;
    r.Material(colours);
    // These defaults leave texture coordinates unchanged. Each value is read separately, so a
    // record ending after two scales keeps 1 for the other two.
    float scales[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float offsets[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    r.Floats(scales, 4);
    // The literals need their f suffix. As a float 1.3 is about 1.29999995, below the double 1.3,
    // so comparing with a double would turn away version 1.3 itself. The offsets lie in the middle
    // of the record, and a wrong decision here misplaces everything behind them.
    if (version >= 1.3f) r.Floats(offsets, 4);
    auto* shader = new RenShaderBumpSpecular(diffuse, normalMap, colours, name, skinned, kLitPass);
    RenMaterial& material = shader->GetMaterial();
    std::memcpy(shader->uvScale, scales, sizeof scales);
    std::memcpy(shader->uvOffset, offsets, sizeof offsets);
    r.Skip();
    r.Flag(material.generateShadows);
    r.Flag(material.alphaTested);
    r.Flag(material.alphaBlended);
    if (version >= 1.4f) r.Flag(shader->doubleFaced);
    if (version >= 2.1f) r.Flag(shader->ignoreMipmaps);
    // Flag wrote the material's field directly; the setter gets the value once it is final.
    shader->SetAlphaBlended(material.alphaBlended);
    auto* resource = new ResourceShaderPhong(shader);
    // Only this builder names the resource itself, from the shader's name.
    resource->GenerateUniqueName(name.GetText(), true);
    return resource;
}

ResourceShader* MakeBlend2(RecordReader& r, float version, const InternedName& name, const TextureResolver& resolve) {
    const TextureHandle first = Texture(r, resolve, false);
    const TextureHandle second = Texture(r, resolve, false);
    const TextureHandle normalMap = Texture(r, resolve, true);
    RenMaterialColours colours;
    r.Material(colours);
    auto* shader = new RenShaderBumpTexBlend2(first, second, normalMap, colours, name, kLitPass);
    // Read straight into the shader, so where the record ends early the values set by its
    // constructor remain.
    r.Floats(shader->textureScale, 3);
    if (version >= 1.1f) r.Flag(shader->normalOnFirstOnly);
    return new ResourceShaderBumpTexBlend2(shader);
}

ResourceShader* MakeAnisotropic(RecordReader& r, float version, const InternedName& name, bool skinned,
                                const TextureResolver& resolve) {
    const TextureHandle diffuse = Texture(r, resolve, false);
    const TextureHandle normalMap = Texture(r, resolve, true);
    const TextureHandle anisotropic = Texture(r, resolve, false);
    RenMaterialColours colours;
    r.Material(colours);
    auto* shader = new RenShaderBumpAnisotropic(diffuse, normalMap, anisotropic, colours, name, skinned, kLitPass);
    r.Floats(shader->uvScale, 4);
    r.Skip();
    // Both flags belong to version 1.4 here, whereas the Phong record carries its alpha test flag
    // in every version.
    if (version >= 1.4f) {
        r.Flag(shader->alphaTested);
        r.Flag(shader->doubleFaced);
    }
    if (version >= 2.1f) r.Flag(shader->ignoreMipmaps);
    return new ResourceShaderAnisotropic(shader);
}

ResourceShader* MakeUnlit(RecordReader& r, float version, const InternedName& name, bool skinned,
                          const TextureResolver& resolve) {
    const TextureHandle diffuse = Texture(r, resolve, false);
    RenMaterialColours colours;
    r.Material(colours);
    auto* shader = new RenShaderUnlit(std::string(), colours, name, skinned);
    RenMaterial& material = shader->GetMaterial();
    // The shader was built with an empty texture name, and the handle resolved from the record
    // takes its place.
    material.texture = diffuse;
    r.Skip();
    r.Flag(material.generateShadows);
    r.Flag(material.alphaTested);
    r.Flag(material.alphaBlended);
    r.Float(shader->m_FogFactor);
    r.Float(shader->m_FogOutFactor);
    // Set before the version test, so they hold for records older than 1.2 and also for a newer
    // one that ends too soon. If only the source byte is left, the destination stays zero.
    material.srcBlend = kBlendOne;
    material.destBlend = kBlendZero;
    if (version >= 1.2f) {
        r.Byte(material.srcBlend);
        r.Byte(material.destBlend);
    }
    // Older records pass these zeros to the setters, so pulse and scrolling are set explicitly
    // instead of being left to the constructor.
    float pulse = 0.0f, u = 0.0f, v = 0.0f;
    if (version >= 1.5f) {
        r.Float(pulse);
        r.Float(u);
        r.Float(v);
    }
    shader->SetPulseFrequency(pulse);
    shader->SetTextureVelocity(u, v);
    if (version >= 1.9f) r.Flag(shader->m_VertexAlpha);
    shader->SetAlphaBlended(material.alphaBlended);
    return new ResourceShaderUnlit(shader);
}

ResourceShader* MakeGlow(RecordReader& r, float version, const InternedName& name, bool skinned,
                         const TextureResolver& resolve) {
    // This record has no material block: the scales follow directly on the one texture name.
    const TextureHandle glow = Texture(r, resolve, false);
    auto* shader = new RenShaderGlow(std::string(), name, skinned);
    shader->GetGlowTexture() = glow;
    r.Float(shader->m_UScale);
    r.Float(shader->m_VScale);
    r.Float(shader->m_EmissiveFactor);
    r.Float(shader->m_GlowFactor);
    float u = 0.0f, v = 0.0f;
    if (version >= 1.6f) {
        r.Float(u);
        r.Float(v);
    }
    shader->SetTextureVelocity(u, v);
    // The value for records before 1.8, and for later ones whose bytes have run out.
    shader->m_FogFactor = 1.0f;
    if (version >= 1.8f) r.Float(shader->m_FogFactor);
    return new ResourceShaderGlow(shader);
}

// Takes no version because its fields are the same in all of them. The colour starts as white, and
// components missing from the record stay at 1.
ResourceShader* MakeTint(RecordReader& r, const InternedName& name, bool skinned, const TextureResolver& resolve) {
    const TextureHandle tint = Texture(r, resolve, false);
    const TextureHandle distort = Texture(r, resolve, false);
    Vec4 ambient{1.0f, 1.0f, 1.0f, 1.0f};
    r.Colour(ambient);
    float u = 0.0f, v = 0.0f;
    r.Float(u);
    r.Float(v);
    auto* shader = new RenShaderTintDistort(tint, distort, ambient, name, skinned);
    shader->SetTextureVelocity(u, v);
    return new ResourceShaderTintDistort(shader);
}

ResourceShader* MakeOverlay(RecordReader& r, float version, const InternedName& name, bool skinned,
                            const TextureResolver& resolve) {
    const TextureHandle diffuse = Texture(r, resolve, false);
    const TextureHandle normalMap = Texture(r, resolve, true);
    RenMaterialColours colours;
    r.Material(colours);
    auto* shader = new RenShaderOverlay(diffuse, normalMap, colours, name, skinned, kOverlayPass);
    r.Floats(shader->uvScale, 4);
    r.Floats(shader->uvOffset, 4);
    // The offsets are where the texture stands when the shader starts to scroll.
    std::memcpy(shader->scroll, shader->uvOffset, sizeof shader->scroll);
    // Read as an unsigned byte, so the bias runs from 0 to 255: a byte of 255 gives 255, not -1.
    uint32_t bias = 0;
    r.Byte(bias);
    shader->depthBias = int32_t(bias);
    // The record does not follow version order here. The velocities of 2.0 stand before the vertex
    // alpha flag of 1.9, so a 1.9 record goes straight from the bias byte to that flag.
    if (version >= 2.0f) {
        r.Float(shader->velocityU);
        r.Float(shader->velocityV);
    }
    if (version >= 1.9f) r.Flag(shader->vertexAlpha);
    return new ResourceShaderOverlay(shader);
}

}  // namespace

const xfile::Guid& MaterialTemplate(MaterialKind kind) {
    // The remainder keeps a number outside the enum within the table: 7 reads entry 0.
    return Guids()[size_t(kind) % kMaterialKindCount];
}

// On false the caller's kind is left untouched.
bool MaterialKindOf(const xfile::Guid& type, MaterialKind& kind) {
    const std::vector<xfile::Guid>& guids = Guids();
    for (size_t i = 0; i < guids.size(); ++i) {
        if (guids[i] == type) {
            kind = MaterialKind(i);
            return true;
        }
    }
    return false;
}

const char* MaterialTemplateName(MaterialKind kind) {
    return kKinds[size_t(kind) % kMaterialKindCount].templateName;
}

std::vector<uint8_t> MaterialObjectBytes(const xfile::DataObject& object) {
    const std::vector<double>& numbers = object.GetNumbers();
    std::vector<uint8_t> bytes;
    // Written as a negated comparison so that NaN is refused together with negative counts.
    if (numbers.empty() || !(numbers[0] >= 0.0)) return bytes;
    const size_t available = numbers.size() - 1;
    // Compared as doubles before the cast, because converting a double too large for size_t is
    // undefined. Numbers {5, 10, 20} have two values after the count, so two bytes are taken, not
    // five.
    const size_t count = numbers[0] < double(available) ? size_t(numbers[0]) : available;
    bytes.reserve(count);
    for (size_t i = 1; i <= count; ++i) {
        const double value = numbers[i];
        // The first bad value ends the result but keeps what came before: {3, 65, 300, 66} yields
        // the single byte 65. The range test also stops NaN before the cast.
        if (!(value >= 0.0 && value <= 255.0) || value != std::floor(value)) break;
        bytes.push_back(uint8_t(value));
    }
    return bytes;
}

ResourceShader* MakeMaterialShader(MaterialKind kind, const uint8_t* data, size_t size, float version,
                                   const std::string& shaderName, bool skinned, const TextureResolver& resolve) {
    RecordReader record(data, size);
    const InternedName name(shaderName);
    ResourceShader* resource = nullptr;
    // There is no default case, so a kind outside the enum builds nothing and the function returns
    // null.
    switch (kind) {
        case MaterialKind::kPhong: resource = MakePhong(record, version, name, skinned, resolve); break;
        case MaterialKind::kBumpTexBlend2: resource = MakeBlend2(record, version, name, resolve); break;
        case MaterialKind::kAnisotropic: resource = MakeAnisotropic(record, version, name, skinned, resolve); break;
        case MaterialKind::kUnlit: resource = MakeUnlit(record, version, name, skinned, resolve); break;
        case MaterialKind::kGlow: resource = MakeGlow(record, version, name, skinned, resolve); break;
        case MaterialKind::kTintDistort: resource = MakeTint(record, name, skinned, resolve); break;
        case MaterialKind::kOverlay: resource = MakeOverlay(record, version, name, skinned, resolve); break;
    }
    // Comes last because the properties are filled from the shader, whose fields must all be final
    // by then.
    if (resource) resource->WriteVariables();
    return resource;
}

}  // namespace modelimport
