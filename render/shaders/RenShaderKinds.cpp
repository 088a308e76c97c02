#include "render/shaders/RenShaderKinds.h"

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "render/shaders/RenShaderManager.h"

RenShaderShadow::RenShaderShadow(bool skinned)
    : RenShader(InternedName(skinned ? "Shadow_Blended" : "Shadow"), InternedName(skinned ? "Shadow_Blended" : "Shadow"),
                kShadowPass),
      m_Skinned(skinned) {}

RenShaderRawGeometry::RenShaderRawGeometry(bool skinned)
    : RenShader(InternedName(skinned ? "RawGeometry_Blended" : "RawGeometry"),
                InternedName(skinned ? "RawGeometry_Blended" : "RawGeometry"), kRawPass),
      m_Skinned(skinned) {}

RenShader* RenShaderRawGeometry::Shared(bool skinned) {
    const char* name = skinned ? "RawGeometry_Blended" : "RawGeometry";
    if (RenShader* found = RenShaderManager::Instance().FindByClass(name)) return found;
    // Shared by every model of the program and never taken down: a model only points at it.
    static RenShaderRawGeometry* made[2] = {nullptr, nullptr};
    RenShaderRawGeometry*& slot = made[skinned ? 1 : 0];
    if (!slot) slot = new RenShaderRawGeometry(skinned);
    return slot;
}

namespace {

void ReadVec4(FileReader& reader, Vec4& out) {
    if (reader.Size() - reader.Tell() < 16) return;
    reader.ReadU32(out.x).ReadU32(out.y).ReadU32(out.z).ReadU32(out.w);
}

void WriteVec4(FileWriter& writer, const Vec4& v) {
    writer.WriteU32(v.x);
    writer.WriteU32(v.y);
    writer.WriteU32(v.z);
    writer.WriteU32(v.w);
}

void ReadFlag(FileReader& reader, bool& out) {
    uint8_t byte = out ? 1 : 0;
    reader.ReadU8(byte);
    out = byte != 0;
}

}  // namespace

bool RenMaterial::Read(FileReader& reader) {
    ReadVec4(reader, diffuse);
    ReadVec4(reader, ambient);
    ReadVec4(reader, specular);
    ReadVec4(reader, emissive);
    reader.ReadU32(power);
    ReadFlag(reader, generateShadows);
    ReadFlag(reader, alphaBlended);
    ReadFlag(reader, alphaTested);
    reader.ReadU32(srcBlend);
    reader.ReadU32(destBlend);
    return true;
}

void RenMaterial::Write(FileWriter& writer) const {
    WriteVec4(writer, diffuse);
    WriteVec4(writer, ambient);
    WriteVec4(writer, specular);
    WriteVec4(writer, emissive);
    writer.WriteU32(power);
    writer.WriteU8(generateShadows ? 1 : 0);
    writer.WriteU8(alphaBlended ? 1 : 0);
    writer.WriteU8(alphaTested ? 1 : 0);
    writer.WriteU32(srcBlend);
    writer.WriteU32(destBlend);
}

bool RenShaderMaterial::Read(FileReader& reader) {
    if (!RenShader::Read(reader)) return false;
    return m_Material.Read(reader);
}

bool RenShaderMaterial::Write(FileWriter& writer) {
    RenShader::Write(writer);
    m_Material.Write(writer);
    return true;
}

RenShaderBumpSpecular::RenShaderBumpSpecular()
    : RenShaderMaterial(InternedName("RenShaderBumpSpecular"), InternedName("BumpSpecular"), kDefaultPassId) {}

RenShaderBumpSpecular::RenShaderBumpSpecular(const TextureHandle& diffuse, const TextureHandle& normalMap,
                                             const RenMaterialColours& colours, const InternedName& name,
                                             bool blended, uint32_t passId)
    : RenShaderMaterial(InternedName(blended ? "BumpSpecular_Blended" : "BumpSpecular"), name, passId),
      m_Diffuse(diffuse),
      m_NormalMap(normalMap),
      m_Blended(blended) {
    RenMaterial& material = GetMaterial();
    material.diffuse = colours.diffuse;
    material.ambient = colours.ambient;
    material.specular = colours.specular;
    material.emissive = colours.emissive;
    material.power = colours.power;
}

bool RenShaderBumpSpecular::Read(FileReader& reader) {
    if (!RenShaderMaterial::Read(reader)) return false;
    std::string diffuse, normal;
    reader.ReadString(diffuse).ReadString(normal);
    m_Diffuse.SetName(diffuse);
    m_NormalMap.SetName(normal);
    for (float& f : uvScale) reader.ReadU32(f);
    for (float& f : uvOffset) reader.ReadU32(f);
    ReadFlag(reader, m_Blended);
    ReadFlag(reader, doubleFaced);
    ReadFlag(reader, ignoreMipmaps);
    ReadFlag(reader, programVariant);
    return true;
}

bool RenShaderBumpSpecular::Write(FileWriter& writer) {
    RenShaderMaterial::Write(writer);
    writer.WriteString(m_Diffuse.GetName());
    writer.WriteString(m_NormalMap.GetName());
    for (float f : uvScale) writer.WriteU32(f);
    for (float f : uvOffset) writer.WriteU32(f);
    writer.WriteU8(m_Blended ? 1 : 0);
    writer.WriteU8(doubleFaced ? 1 : 0);
    writer.WriteU8(ignoreMipmaps ? 1 : 0);
    writer.WriteU8(programVariant ? 1 : 0);
    return true;
}
RenShaderBumpTexBlend2::RenShaderBumpTexBlend2()
    : RenShaderMaterial(InternedName("RenShaderBumpTexBlend2"), InternedName("BumpTexBlend2"), kDefaultPassId) {}
RenShaderBumpAnisotropic::RenShaderBumpAnisotropic()
    : RenShaderMaterial(InternedName("RenShaderBumpAnisotropic"), InternedName("BumpAnisotropic"), kDefaultPassId) {}
RenShaderOverlay::RenShaderOverlay()
    : RenShaderMaterial(InternedName("RenShaderOverlay"), InternedName("Overlay"), kDefaultPassId) {}
