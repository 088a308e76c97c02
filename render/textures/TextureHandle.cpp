#include "render/textures/TextureHandle.h"

#include "core/DirectoryNode.h"
#include "core/Paths.h"
#include "packages/FileSystem.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderGlobals.h"
#include "render/textures/RenTextureResource.h"
#include "render/textures/RenTextureVideoResource.h"
#include "render/textures/TextureManager.h"

namespace {

std::string UpperCase(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

}  // namespace

bool TextureHandle::NamesMovie(const std::string& path) {
    const std::string upper = UpperCase(path);
    return upper.find(".AVI") != std::string::npos || upper.find(".MPG") != std::string::npos;
}

TextureHandle::TextureHandle(const std::string& name, uint8_t kind) : m_Kind(kind) { SetName(name); }

TextureHandle::TextureHandle(const TextureHandle& other)
    : m_Kind(other.m_Kind), m_Path(other.m_Path), m_Name(other.m_Name), m_Texture(other.m_Texture) {
    if (m_Texture) ++TextureManager::Instance().CountMap()[m_Path];
}

TextureHandle& TextureHandle::operator=(const TextureHandle& other) {
    if (this == &other) return *this;
    Release();
    m_Kind = other.m_Kind;
    m_Path = other.m_Path;
    m_Name = other.m_Name;
    m_Texture = other.m_Texture;
    if (m_Texture) ++TextureManager::Instance().CountMap()[m_Path];
    return *this;
}

void TextureHandle::Reset(uint8_t kind) {
    Release();
    m_Kind = kind;
    m_Path.clear();
    m_Name.clear();
}

gfx::BaseTexture* TextureHandle::GetDeviceTexture() const { return m_Texture ? m_Texture->GetTexture() : nullptr; }

bool TextureHandle::SetName(const std::string& name) {
    std::string upper = UpperCase(name);
    CollapseDoubleBackslashes(upper);
    if (upper == m_Name && m_Texture) return HasDeviceTexture();

    Release();
    m_Name = m_Path = upper;
    if (!FindLoaded()) {
        // The name as it was given, in its own letter case, is what a message shows.
        std::string shown = name;
        CollapseDoubleBackslashes(shown);
        // A name that already starts with the data root is a full path: the root is not put
        // before it twice. A shader that names no texture has none: its empty name is no path
        // into the texture folder (which would be read as a file and said missing).
        const std::string root = DataRootNode().GetFullPath();
        const bool full = root.size() > 1 && m_Path.rfind(UpperCase(root), 0) == 0;
        if (!m_Path.empty() && m_Path.find(':') == std::string::npos && !full) {
            const bool bare = m_Path.find_first_of("\\/") == std::string::npos;
            const std::string folder = (bare ? TextureFolderNode : DataRootNode()).GetFullPath();
            m_Path = folder + m_Path;
            shown = folder + shown;
        }
        if (!FindLoaded()) {
            // Neither try says its file is missing: the handle says it once for both.
            CreateResource(false);
            if (m_Texture && !m_Texture->HasTexture()) {
                const std::string first = m_Texture->GetName();
                if (m_Path != upper) {
                    // Once more under the name as given; what that gives stays cached, so the
                    // file system is not asked again for this name.
                    m_Path = upper;
                    delete m_Texture;
                    m_Texture = nullptr;
                    CreateResource(false);
                }
                if (m_Texture && !m_Texture->HasTexture() && !m_Path.empty() && RenderDevice::Existing() &&
                    RenderDevice::Existing()->GetDevice() && !FileSystem::HasFile(first) &&
                    !FileSystem::HasFile(m_Texture->GetName()) && !NamesMovie(first))
                    SayMissingTexture(shown);
            }
            if (m_Texture) TextureManager::Instance().NameMap()[m_Path] = m_Texture;
        }
    }
    if (!m_Texture) return false;
    ++TextureManager::Instance().CountMap()[m_Path];
    return HasDeviceTexture();
}

bool TextureHandle::FindLoaded() {
    const auto& names = TextureManager::Instance().NameMap();
    if (auto it = names.find(m_Path); it != names.end()) {
        m_Texture = it->second;
        return true;
    }
    // A picture stands in for a picture of the other kind, never for a movie: an outcome's movie
    // is named like its picture, and would be shown as that still picture.
    if (NamesMovie(m_Path)) return false;
    const std::string base = m_Path.substr(0, m_Path.find('.'));
    for (const char* extension : {".DDS", ".TGA"}) {
        const std::string variant = base + extension;
        if (auto it = names.find(variant); it != names.end()) {
            m_Path = variant;
            m_Texture = it->second;
            return true;
        }
    }
    return false;
}

void TextureHandle::CreateResource(bool sayMissing) {
    // A movie's frames come from the movie renderer.
    if (NamesMovie(m_Path)) m_Texture = new RenTextureVideoResource(m_Path, m_Kind);
    else m_Texture = new RenTextureResource(m_Path, m_Kind, sayMissing);
}

void TextureHandle::Release() {
    if (!m_Texture) return;
    // The handle forgets the resource whatever happens to it, so that a second Release (or the
    // destructor after a direct Release) cannot count it down twice.
    RenTextureResource* texture = m_Texture;
    m_Texture = nullptr;
    auto& counts = TextureManager::Instance().CountMap();
    auto count = counts.find(m_Path);
    if (count != counts.end() && count->second > 0 && --count->second > 0) return;
    if (!TextureManager::Instance().IsPurgeUnreferenced()) return;  // cached with a count of zero
    if (count != counts.end()) counts.erase(count);
    auto& names = TextureManager::Instance().NameMap();
    if (auto it = names.find(m_Path); it != names.end() && it->second == texture) names.erase(it);
    delete texture;
}
