#include "render/textures/RenTextureResource.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>

#include "packages/FileSystem.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/os/Os.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/textures/TextureHandle.h"

namespace {

// The largest divisor "TextureQuality" gives.
constexpr uint32_t kMaxTextureDivisor = 8;

std::string& CurrentNamer() {
    static std::string namedBy;
    return namedBy;
}

}  // namespace

TextureNamer::TextureNamer(std::string namedBy) : m_Outer(std::move(CurrentNamer())) {
    CurrentNamer() = std::move(namedBy);
}

TextureNamer::~TextureNamer() { CurrentNamer() = std::move(m_Outer); }

const std::string& TextureNamer::Current() { return CurrentNamer(); }

void SayMissingTexture(const std::string& name) {
    // Said once a run: a device reset loads every texture again. A texture of no name is none
    // missing.
    static std::set<std::string> said;
    if (name.empty() || !said.insert(name).second) return;
    const std::string& namedBy = TextureNamer::Current();
    if (namedBy.empty())
        std::fprintf(stderr, "Texture %s is missing; what uses it is drawn without it\n",
                     plat::ResolvePath(name).c_str());
    else
        std::fprintf(stderr, "Texture %s is missing (named by %s); what uses it is drawn without it\n",
                     plat::ResolvePath(name).c_str(), namedBy.c_str());
}

RenTextureResource::RenTextureResource(const std::string& name, uint8_t kind, bool sayMissing)
    : RenResource(0), m_Name(name), m_Reducible(kind), m_SayMissing(sayMissing) {
    CreateIfDeviceExists();
}

RenTextureResource::~RenTextureResource() { ReleaseTexture(); }

void RenTextureResource::RestoreDeviceObjects() { Load(); }

void RenTextureResource::InvalidateDeviceObjects() { ReleaseTexture(); }

void RenTextureResource::Load() {
    if (m_Texture) return;
    RenderDevice* renderDevice = RenderDevice::Existing();
    gfx::Device* device = renderDevice ? renderDevice->GetDevice() : nullptr;
    // A texture made while the resources are released for a reset would hold the reset back;
    // the reset's restore loads it.
    if (!device || !renderDevice->CanRestoreResourcesNow()) return;

    // An empty name (a shader's slot that names no texture) names no file: without this its
    // ".DDS" sibling would be looked for as a file of that bare name, a folder scan at every
    // load of a material, and a file of that name in the working folder taken for the picture.
    if (m_Name.empty()) {
        m_Info = {};
        if (m_SayMissing) SayMissingTexture(m_Name);
        return;
    }
    // A ".DDS" picture of the same base name takes the place of the one named, for good.
    const std::string dds = m_Name.substr(0, m_Name.find('.')) + ".DDS";
    if (dds != m_Name && FileSystem::HasFile(dds)) {
        m_Name = dds;
    } else if (TextureHandle::NamesMovie(m_Name)) {
        // A movie is no picture: its frames come from the movie renderer.
        m_Info = {};
        return;
    }
    FileDataRef file;
    file.Open(m_Name);
    if (!file) {
        m_Info = {};
        if (m_SayMissing) SayMissingTexture(m_Name);
        return;
    }
    gfx::ImageFile image;
    std::string error;
    if (file->LoadFailed() || !gfx::ReadImageFile(file->GetData(), file->GetSize(), image, error)) {
        m_Info = {};
        if (error.empty()) error = "the file could not be read";
        std::fprintf(stderr, "Texture %s is refused: %s\n", plat::ResolvePath(m_Name).c_str(),
                     error.c_str());
        return;
    }
    m_Info = image.info;

    // 0 takes the picture's own size.
    gfx::TextureLoad load;
    if (m_Reducible) {
        const int32_t quality = RenderSettings::TextureQuality();
        if (quality != 0) {
            const uint32_t divisor = std::min(static_cast<uint32_t>(quality), kMaxTextureDivisor);
            load.width = m_Info.width / divisor;
            load.height = m_Info.height / divisor;
        }
    }
    gfx::Ref<gfx::BaseTexture> texture;
    if (gfx::Failed(gfx::CreateTextureFromImage(*device, image, load, texture, &error)))
        std::fprintf(stderr, "Texture %s is refused: %s\n", plat::ResolvePath(m_Name).c_str(),
                     error.c_str());
    else
        m_Texture = texture;
}

void RenTextureResource::ReleaseTexture() {
    if (!m_Texture) return;
    RenderDevice* renderDevice = RenderDevice::Existing();
    if (gfx::Device* device = renderDevice ? renderDevice->GetDevice() : nullptr)
        for (uint32_t stage = 0; stage < gfx::kMaxTextureStages; ++stage) device->SetTexture(stage, nullptr);
    m_Texture = nullptr;
}

bool RenTextureResource::GetTextureReportEntry(std::string& path, gfx::ImageInfo& info) const {
    if (!m_Texture) return false;
    path = m_Name;
    info = m_Info;
    return true;
}

void RenTextureResource::Reload() {
    ReleaseTexture();
    CreateDeviceObjects();
}
