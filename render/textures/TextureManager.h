// TextureManager: the renderer's cache of textures, made on first use. This first slice keeps
// its purge switch: while it is on, a texture whose last reference is released is deleted at
// once; while it is off, released textures stay cached (a level being reloaded in place gets
// them back without reading their files again).
#pragma once

#include "core/ProgramSingleton.h"

class TextureManager : public ProgramSingleton<TextureManager> {
public:
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    void SetPurgeUnreferenced(bool purge) { m_PurgeUnreferenced = purge; }
    bool IsPurgeUnreferenced() const { return m_PurgeUnreferenced; }

private:
    friend class ProgramSingleton<TextureManager>;
    TextureManager() = default;
    ~TextureManager() = default;

    bool m_PurgeUnreferenced = true;
};
