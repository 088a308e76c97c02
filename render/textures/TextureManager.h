// TextureManager: the renderer's one cache of textures, made on first use. It owns one
// RenTextureResource per resolved path and keeps the count of the TextureHandles that hold each.
//
// Its purge switch: while it is on (the default), a texture whose last handle lets go is deleted
// at once; while it is off, released textures stay cached with a count of zero until PurgeUnused
// (a level being reloaded in place, or a bulk change of shaders, gets them back without reading
// their files again).
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/ProgramSingleton.h"

class RenTextureResource;

class TextureManager : public ProgramSingleton<TextureManager> {
public:
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;

    void SetPurgeUnreferenced(bool purge) { m_PurgeUnreferenced = purge; }
    bool IsPurgeUnreferenced() const { return m_PurgeUnreferenced; }

    // The resources by resolved path (owned here) and the handle counts by path.
    std::map<std::string, RenTextureResource*>& NameMap() { return m_Names; }
    std::map<std::string, int32_t>& CountMap() { return m_Counts; }

    // Deletes every cached resource no handle holds. Called at shut-down and after a bulk change.
    void PurgeUnused();
    // Makes every cached texture again, at the current "TextureQuality".
    void ReloadAll();

private:
    friend class ProgramSingleton<TextureManager>;
    // Takes over what a destroyed manager left held (see the destructor).
    TextureManager();
    // Deletes the resources no handle holds. Resources that handles still hold (the manager
    // destroyed before its handles) are handed, with their counts, to the next manager, so that
    // their last handle still deletes them once, whichever handle lets go last.
    ~TextureManager();

    std::map<std::string, RenTextureResource*> m_Names;
    std::map<std::string, int32_t> m_Counts;
    bool m_PurgeUnreferenced = true;
};
