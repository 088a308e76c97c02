// RenTextureResource: one texture loaded from a picture file, shared by every TextureHandle
// that names the file. It is a device object: its texture is made when it is constructed and
// after every device reset, from the file, at a size reduced by the "TextureQuality" setting
// when the handle that made it asked for that, and released before every reset.
//
// They live in the TextureManager's cache: one resource per resolved path with the count of the
// handles that hold it. A resource goes when its count falls to zero, or, while the manager's
// purge switch is off, at its next PurgeUnused.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/Gfx.h"
#include "platform/gfx/TextureFile.h"
#include "render/device/RenResource.h"
#include "render/device/TextureReport.h"

class RenTextureResource : public RenResource, public TextureReportSource {
public:
    // Loads at once when a device exists. `kind` 1 lets "TextureQuality" reduce the picture.
    // A missing file is said once a run, unless `sayMissing` is false (a caller that tries
    // another name says it instead).
    RenTextureResource(const std::string& name, uint8_t kind, bool sayMissing = true);
    ~RenTextureResource() override;

    void RestoreDeviceObjects() override;     // loads
    void InvalidateDeviceObjects() override;  // releases

    // The device texture: null while nothing is loaded (a missing file, a reset under way).
    // Read it afresh whenever it is bound.
    gfx::BaseTexture* GetTexture() const { return m_Texture.Get(); }
    bool HasTexture() const { return static_cast<bool>(m_Texture); }
    // The picture as stored: its size before any reduction; zeros when the file was not read.
    const gfx::ImageInfo& GetImageInfo() const { return m_Info; }
    // The file it loads from; the first load may replace it by its ".DDS" sibling.
    const std::string& GetName() const { return m_Name; }
    bool IsReducible() const { return m_Reducible != 0; }

    bool GetTextureReportEntry(std::string& path, gfx::ImageInfo& info) const override;

    // Releases the texture and makes it again from the file (at the current "TextureQuality").
    void Reload();

protected:
    // Reads the file and makes the texture; nothing when one exists or no device can take one.
    virtual void Load();
    // Unbinds texture stages 0 to 7 and releases the texture.
    void ReleaseTexture();

    gfx::Ref<gfx::BaseTexture> m_Texture;
    gfx::ImageInfo m_Info;
    std::string m_Name;
    uint8_t m_Reducible;
    bool m_SayMissing;
};

// Says once a run that the texture file of that name is missing, and what named it when a
// TextureNamer is at work.
void SayMissingTexture(const std::string& name);

// While one lives, the textures named are named by what it describes (a compiled model file and
// the source it was made from). A compiled file keeps its texture names upper-cased and nothing
// of the spelling they had, so the missing-texture line names the file and its source too: the
// user finds the texture's name there. Scoped; an inner one stands for the outer until it ends.
class TextureNamer {
public:
    explicit TextureNamer(std::string namedBy);
    ~TextureNamer();
    TextureNamer(const TextureNamer&) = delete;
    TextureNamer& operator=(const TextureNamer&) = delete;
    // Empty when none is at work.
    static const std::string& Current();

private:
    std::string m_Outer;
};
