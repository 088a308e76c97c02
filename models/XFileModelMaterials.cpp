// The material shaders an exporter's file defines: its records kept raw while the meshes are
// read, then made into shaders and their resources when the model is compiled.
#include <string>

#include "models/XFileModel.h"
#include "models/import/XFileMaterialShader.h"
#include "render/textures/TextureHandle.h"

namespace {

// The file's name without folder and extension.
std::string ModelName(const std::string& path) {
    // The folder is cut first, so a dot in a folder name is never taken for the extension. Only
    // the last dot counts: "ships/hull.v2.x" gives "hull.v2".
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

}  // namespace

// Calls itself for each child, so the records mirror the object tree; a null parent puts the
// record in the pending list.
void XFileModel::ReadMaterialData(const std::string& material, const xfile::DataObject& object,
                                  XFileMaterialData* parent, uint32_t depth) {
    if (m_ExporterVersion < 1.0f) return;
    // Exporters nest a material's shaders a level or two; deeper data is not a material's.
    if (depth > kMaxMaterialDepth) return;
    auto record = std::make_unique<XFileMaterialData>();
    record->m_MaterialName = material;
    record->m_Type = object.GetType();
    record->m_TemplateName = object.GetTemplateName();
    record->m_pData = modelimport::MaterialObjectBytes(object);
    record->m_DataSize = uint32_t(record->m_pData.size());
    // Taken before the move empties the unique_ptr; the record itself stays put when the list
    // grows, so the children can still attach to it.
    XFileMaterialData* kept = record.get();
    (parent ? parent->m_Children : m_PendingMaterialData).push_back(std::move(record));
    for (const xfile::DataObject* child : object.GetChildren()) ReadMaterialData(material, *child, kept, depth + 1);
}

void XFileModel::ProcessPendingMaterialData() {
    // The first record to yield a shader for a material wins. One that yields none leaves the name
    // free for a later record.
    for (const std::unique_ptr<XFileMaterialData>& record : m_PendingMaterialData)
        if (record && !m_MaterialDefinitions.count(record->m_MaterialName)) CreateMaterialShader(*record, nullptr, 0);
    m_PendingMaterialData.clear();
}

void XFileModel::CreateMaterialShader(const XFileMaterialData& record, XFileMaterialDefinition* parent,
                                      uint32_t depth) {
    modelimport::MaterialKind kind;
    // An unrecognised type drops the record together with its children.
    if (!modelimport::MaterialKindOf(record.m_Type, kind)) return;
    if (depth > kMaxMaterialDepth) return;
    // For model "ships/fighter.x" and material "Hull", depth 0 gives "Shader_fighter_Hull" and
    // depth 1 "Shader_fighter_Hull_1".
    std::string name = "Shader_" + ModelName(m_Path) + "_" + record.m_MaterialName;
    if (depth != 0) name += "_" + std::to_string(depth);
    // The smaller of the two sizes keeps the reader within the bytes held.
    const size_t size = record.m_DataSize < record.m_pData.size() ? record.m_DataSize : record.m_pData.size();
    ResourceShader* resource = modelimport::MakeMaterialShader(
        kind, record.m_pData.data(), size, m_ExporterVersion, name + "_ActualShader", m_bHasSkin,
        [this](TextureHandle& handle, const std::string& texture, bool normalMap) {
            ResolveTexture(handle, texture, normalMap);
        });
    if (!resource) return;
    XFileMaterialDefinition definition;
    definition.m_pShader = resource;
    // Children fill the local definition's extra shaders, so this must come before the definition
    // is moved away below.
    for (const std::unique_ptr<XFileMaterialData>& child : record.m_Children)
        if (child) CreateMaterialShader(*child, &definition, depth + 1);
    if (depth == 0)
        m_MaterialDefinitions[record.m_MaterialName] = std::move(definition);
    else if (parent)
        parent->m_ExtraShaders.push_back(std::move(definition));
}
