// TextureHandle: how every part of the game names a texture. A handle holds a name and one
// counted reference to the RenTextureResource loaded for it; every handle of the same resolved
// path shares that one resource and its one device texture.
//
// Names are upper-cased and resolved once: a name with a ':' stays as it is, one with a '\' or
// '/' lies under the data root, a bare file name under the "Textures" folder (TextureFolderNode).
// A ".TGA" (or any) name finds a cached ".DDS" or ".TGA" picture of the same base name first.
#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/Gfx.h"

class RenTextureResource;

class TextureHandle {
public:
    // Kinds: 1 lets "TextureQuality" reduce the picture (model, material, shader, particle and
    // object textures), 0 always loads it at full size (interface pictures, fonts, decals,
    // overlays, post-processing).
    static constexpr uint8_t kFullSize = 0;
    static constexpr uint8_t kReducible = 1;

    // An empty handle of the kind.
    explicit TextureHandle(uint8_t kind = kFullSize) : m_Kind(kind) {}
    TextureHandle(const std::string& name, uint8_t kind);
    TextureHandle(const TextureHandle& other);
    TextureHandle& operator=(const TextureHandle& other);
    ~TextureHandle() { Release(); }

    // Names the texture. True when the handle now holds a resource with a device texture.
    // Naming the same name again (in any letter case) changes nothing.
    bool SetName(const std::string& name);
    // Lets go of the resource (deleting it when this was the last handle and releases are
    // immediate).
    void Release();
    // Makes the handle empty, of the kind, letting go of what it held.
    void Reset(uint8_t kind);

    uint8_t GetKind() const { return m_Kind; }
    // The resolved key of the texture in the cache, upper case.
    const std::string& GetPath() const { return m_Path; }
    // The name last given, upper case, doubled backslashes collapsed.
    const std::string& GetName() const { return m_Name; }
    // The shared resource, or null.
    RenTextureResource* GetTexture() const { return m_Texture; }
    // The device texture to bind: null while nothing is loaded.
    gfx::BaseTexture* GetDeviceTexture() const;
    bool HasDeviceTexture() const { return GetDeviceTexture() != nullptr; }

    // Whether a path names a movie (".AVI" or ".MPG" anywhere in it).
    static bool NamesMovie(const std::string& path);

private:
    // Looks the path up in the cache, then its ".DDS" and ".TGA" variants (the path cut at its
    // first '.'); on success the handle takes the resource and the key it was found under.
    bool FindLoaded();
    // Makes a new resource for the path; `sayMissing` as the resource's.
    void CreateResource(bool sayMissing = true);

    uint8_t m_Kind = kFullSize;
    std::string m_Path;
    std::string m_Name;
    RenTextureResource* m_Texture = nullptr;
};
