#include "render/shaders/RenShader.h"

#include <string>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/PQVariableEnum.h"

PQ_ENUM_NAMES(eShaderRenderMode, "Disable", "Lines", "Normal");

RenShader::RenShader() = default;

RenShader::RenShader(const InternedName& typeName, const InternedName& name, uint32_t passId)
    : m_Name(name), m_TypeName(typeName), m_PassId(passId) {}

bool RenShader::Read(FileReader& reader) {
    std::string typeName;
    std::string name;
    reader.ReadString(typeName).ReadString(name);
    m_TypeName = InternedName(typeName);
    m_Name = InternedName(name);
    const uint32_t before = reader.Tell();
    reader.ReadU32(m_PassId);
    return reader.Tell() != before;
}

bool RenShader::Write(FileWriter& writer) {
    writer.WriteString(m_TypeName.GetText());
    writer.WriteString(m_Name.GetText());
    writer.WriteU32(m_PassId);
    return true;
}
