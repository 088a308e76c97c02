// ResourceObjectTexture: a resource that names one texture file ("Texture") and keeps it loaded
// while it is loaded itself. The picture is shared through a TextureHandle of the reducible kind,
// so "TextureQuality" may shrink it and every other handle of the same file shares it.
//
// The same text given again loads nothing. A file that cannot be loaded leaves the resource
// unloaded and is reported once; it is tried again only when asked for explicitly (a package
// reload) or when "Texture" names another file, never on every reference.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "resources/ResourceObject.h"

class TextureHandle;

class ResourceObjectTexture : public ResourceObject {
    PQ_DECLARE_CLASS(ResourceObjectTexture)
public:
    ResourceObjectTexture();
    ~ResourceObjectTexture() override;

    // After "Package": "Texture", the file name.
    void DeclareVariables() override;
    // A changed "Texture" replaces the file name; a texture that was loaded (or failed) loads the
    // new file at once.
    void ReadVariables() override;
    void WriteVariables() override;
    // The file, under its own name in the compiled assets.
    void CollectAssetFiles(CompiledAssetList& assets) override;
    // Unloads, then names the file through a new handle; loaded when that gives a device texture.
    void Load() override;
    // Lets go of the handle; the memory size keeps its value.
    void Unload() override;

    const std::string& GetFileName() const { return m_FileName; }
    // The handle while one is held (after a Load, until the Unload), else null.
    const TextureHandle* GetHandle() const { return m_Texture.get(); }

    // Estimated bytes of a picture and its mip levels: width x height x bytes per texel for each
    // level, halving both sides. Compressed formats count 2 bytes per texel; formats not counted
    // give 0. A level count of 0, or one beyond what the picture allows, stops once both sides
    // reach 0, and never past 32 levels. Sums beyond the largest 32-bit count stop there.
    static int32_t MemorySize(uint32_t width, uint32_t height, uint32_t mipLevels, uint32_t format);
    // The bytes per texel the estimate counts for a format code; 0 for formats it does not count.
    static uint32_t BytesPerTexel(uint32_t format);

private:
    std::string m_FileName;
    std::unique_ptr<TextureHandle> m_Texture;
};
