#include "render/textures/ResourceObjectTexture.h"

#include <limits>

#include "core/Builder.h"
#include "core/PQVariablePath.h"
#include "platform/gfx/GfxTypes.h"
#include "platform/gfx/TextureFile.h"
#include "render/textures/RenTextureResource.h"
#include "render/textures/TextureHandle.h"

PQ_REGISTER_BUILDER(ResourceObjectTexture);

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

uint32_t ResourceObjectTexture::BytesPerTexel(uint32_t format) {
    switch (format) {
        case gfx::kFmtR8G8B8:
            return 3;
        case gfx::kFmtA8R8G8B8:
        case gfx::kFmtX8R8G8B8:
            return 4;
        case gfx::kFmtR5G6B5:
        case gfx::kFmtX1R5G5B5:
        case gfx::kFmtA1R5G5B5:
        case gfx::kFmtA4R4G4B4:
        case gfx::kFmtX4R4G4B4:
        case gfx::kFmtDxt1:
        case gfx::kFmtDxt2:
        case gfx::kFmtDxt3:
        case gfx::kFmtDxt4:
        case gfx::kFmtDxt5:
            return 2;
        default:
            return 0;
    }
}

int32_t ResourceObjectTexture::MemorySize(uint32_t width, uint32_t height, uint32_t mipLevels,
                                          uint32_t format) {
    constexpr uint64_t kCap = std::numeric_limits<int32_t>::max();
    const uint64_t bytes = BytesPerTexel(format);
    uint64_t size = 0;
    // A level count from a file is not trusted to bound the loop: 0, or more than the sides
    // allow, ends when both sides have halved to nothing.
    for (uint32_t level = 0; level < gfx::kMaxMipLevels && (mipLevels == 0 || level < mipLevels); ++level) {
        if (level > 0) {
            width /= 2;
            height /= 2;
            if (width == 0 && height == 0) break;
        }
        const uint64_t texels = uint64_t(width) * height;
        if (bytes != 0 && texels > kCap / bytes) return int32_t(kCap);
        size += texels * bytes;
        if (size > kCap) return int32_t(kCap);
    }
    return int32_t(size);
}
