#include "render/textures/ResourceObjectTexture.h"

#include <algorithm>
#include <limits>

#include "core/Builder.h"
#include "core/PQVariablePath.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/TextureFile.h"
#include "render/device/TextureMemory.h"
#include "render/textures/RenTextureResource.h"
#include "render/textures/TextureHandle.h"

PQ_REGISTER_BUILDER(ResourceObjectTexture, 1);

namespace {

const char* const kTexture = "Texture";

}  // namespace

ResourceObjectTexture::ResourceObjectTexture() {
    m_KeyName = InternedName("Texture");
}

ResourceObjectTexture::~ResourceObjectTexture() = default;

// ---- Properties ----------------------------------------------------------------------------

void ResourceObjectTexture::DeclareVariables() {
    ResourceObject::DeclareVariables();
    auto* texture = new PQVariableTexture(kTexture);
    // A set made afresh (the loaders free it once the level is read) shows the file held, so
    // that its next read (an override, a reload) keeps it.
    texture->FromString(m_FileName, true);
    GetVariableSet()->Add(texture);
}

void ResourceObjectTexture::ReadVariables() {
    ResourceObject::ReadVariables();
    if (PQVariableSet* set = FindVariableSet())
        if (auto* texture = set->FindAs<PQVariableTexture>(kTexture);
            texture && texture->GetValue() != m_FileName) {
            m_FileName = texture->GetValue();
            // A load was wanted (it succeeded, or it failed and was reported): the new file is
            // tried at once, and its failure is reported afresh. Otherwise the first reference
            // loads it.
            const bool wanted = m_bLoaded || HasLoadFailed();
            ClearLoadFailure();
            if (wanted) {
                Unload();
                TryLoad();
            }
        }
    m_bPropertiesRead = true;
}

void ResourceObjectTexture::WriteVariables() {
    ResourceObject::WriteVariables();
    if (auto* texture = GetVariableSet()->FindAs<PQVariableTexture>(kTexture))
        texture->FromString(m_FileName, true);
}

void ResourceObjectTexture::CollectAssetFiles(CompiledAssetList& assets) {
    CompileAssetFile(m_FileName, 1, 0, assets);
}

// ---- Loading -------------------------------------------------------------------------------

void ResourceObjectTexture::Load() {
    Unload();
    m_Texture = std::make_unique<TextureHandle>(m_FileName, TextureHandle::kReducible);
    const RenTextureResource* resource = m_Texture->GetTexture();
    if (!resource || !resource->HasTexture()) return;
    m_bLoaded = true;
    const gfx::ImageInfo& info = resource->GetImageInfo();
    m_nMemorySize = MemorySize(info.width, info.height, info.mipLevels, info.format);
}

void ResourceObjectTexture::Unload() {
    m_bLoaded = false;
    m_Texture.reset();
}

// ---- Memory estimate -----------------------------------------------------------------------

// The device's estimate, held to the 32-bit count the resource keeps.
uint32_t ResourceObjectTexture::BytesPerTexel(uint32_t format) { return TextureBytesPerPixel(format); }

int32_t ResourceObjectTexture::MemorySize(uint32_t width, uint32_t height, uint32_t mipLevels,
                                          uint32_t format) {
    constexpr int64_t kCap = std::numeric_limits<int32_t>::max();
    return int32_t(std::min(TextureMemorySize(width, height, mipLevels, format), kCap));
}
