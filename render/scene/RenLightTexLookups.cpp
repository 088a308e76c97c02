/*
 * Builds three lookup textures, two computed texel by texel and one read from a file, and holds
 * them in a single shared object. Instance makes the object on demand; its constructor asks for
 * the textures if a device exists, and otherwise they wait for InitDeviceObjects. The destructor
 * empties the shared slot, so a later Instance call starts afresh.
 */
#include "render/scene/RenLightTexLookups.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/RandomR250.h"
#include "packages/File.h"
#include "platform/gfx/TextureFile.h"
#include "platform/gfx/TextureLoader.h"
#include "platform/math/Math.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderGlobals.h"

namespace {

// Hands out the pointer by reference, so that Instance can set it and the destructor clear it.
RenLightTexLookups*& LightTexLookupsSlot() {
    static RenLightTexLookups* lookups = nullptr;
    return lookups;
}

constexpr uint32_t kStageCount = 8;

// The spot cube from its file, with the levels the file holds; null when the file is missing or
// is no cube map.
gfx::Ref<gfx::CubeTexture> LoadSpotCube(gfx::Device& device) {
    const std::string path = TextureFolderNode.GetFullPath() + RenLightTexLookups::kSpotLightFile;
    FileDataRef file;
    file.Open(path);
    if (!file || file->LoadFailed()) return {};
    gfx::TextureLoad load;
    load.pool = gfx::kPoolManaged;
    gfx::Ref<gfx::BaseTexture> texture;
    std::string error;
    if (gfx::Failed(gfx::CreateTextureFromFileInMemory(device, file->GetData(), file->GetSize(), load, texture,
                                                       nullptr, &error))) {
        std::fprintf(stderr, "%s is refused: %s\n", path.c_str(), error.c_str());
        return {};
    }
    if (texture->GetType() != gfx::kRTypeCubeTexture) {
        std::fprintf(stderr, "%s is refused: it holds no cube map\n", path.c_str());
        return {};
    }
    // The type test above is what makes this downcast valid.
    return gfx::Ref<gfx::CubeTexture>(static_cast<gfx::CubeTexture*>(texture.Get()));
}

}  // namespace

gfx::Colour4 FillAttenuationTexel(const Vec3& coord) {
    // Texture space 0 to 1 becomes -1 to 1 about the centre: coordinate (0.75, 0.5, 0.5) gives v
    // (0.5, 0, 0), f 0.25, colour (1, 0.5, 0.5) and alpha 0.75. From distance 1 outwards alpha is
    // 0.
    const Vec3 v = (coord - Vec3{0.5f, 0.5f, 0.5f}) * 2.0f;
    const float f = Vec3LengthSq(v);
    const Vec3 direction = f == 0.0f ? Vec3{0.0f, 0.0f, 1.0f} : v / std::sqrt(f);
    return {direction.x * 0.5f + 0.5f, direction.y * 0.5f + 0.5f, direction.z * 0.5f + 0.5f,
            1.0f - std::min(f, 1.0f)};
}

gfx::Colour4 FillNormalisationTexel(const Vec3& v) {
    const float f = Vec3LengthSq(v);
    const Vec3 direction = f == 0.0f ? Vec3{0.578f, 0.578f, 0.578f} : v / std::sqrt(f);
    // The shift lies within 0.005 either way, a little over one step of an 8-bit channel. Each
    // texel advances the shared generator by three draws.
    auto jitter = [] { return (static_cast<float>(RandomR250()) * 2.3283064e-10f - 0.5f) * 0.01f; };
    const float r = direction.x * 0.5f + 0.5f + jitter();
    const float g = direction.y * 0.5f + 0.5f + jitter();
    const float b = direction.z * 0.5f + 0.5f + jitter();
    return {r, g, b, 0.0f};
}

RenLightTexLookups& RenLightTexLookups::Instance() {
    if (!LightTexLookupsSlot()) LightTexLookupsSlot() = new RenLightTexLookups;
    return *LightTexLookupsSlot();
}

RenLightTexLookups* RenLightTexLookups::Existing() { return LightTexLookupsSlot(); }

void RenLightTexLookups::DestroyInstance() { delete LightTexLookupsSlot(); }

RenLightTexLookups::RenLightTexLookups() { CreateIfDeviceExists(); }

RenLightTexLookups::~RenLightTexLookups() {
    if (LightTexLookupsSlot() == this) LightTexLookupsSlot() = nullptr;
    DeleteDeviceObjects();
}

// Each texture has its own test, so a repeated call leaves those already made alone and tries
// again for the missing ones. Without a device nothing happens.
void RenLightTexLookups::InitDeviceObjects() {
    RenderDevice* renderDevice = RenderDevice::Existing();
    gfx::Device* device = renderDevice ? renderDevice->GetDevice() : nullptr;
    if (!device) return;
    if (!m_Attenuation &&
        !gfx::Failed(device->CreateVolumeTexture(kAttenuationSize, kAttenuationSize, kAttenuationSize, 1, 0,
                                                   gfx::kFmtA8R8G8B8, gfx::kPoolManaged, m_Attenuation)))
        gfx::FillVolumeTexture(*m_Attenuation, [](const Vec3& coord, const Vec3&) { return FillAttenuationTexel(coord); });
    if (!m_SpotCube) m_SpotCube = LoadSpotCube(*device);
    if (!m_Normalisation) {
        // Three levels are 64, 32 and 16 texels wide; 0 asks for the chain down to 1.
        const uint32_t levels = (renderDevice->GetCaps().textureCaps & gfx::kTextureCapsMipCubeMap) ? 3 : 0;
        if (!gfx::Failed(device->CreateCubeTexture(kNormalisationSize, levels, 0, gfx::kFmtA8R8G8B8,
                                                     gfx::kPoolManaged, m_Normalisation)))
            gfx::FillCubeTexture(*m_Normalisation,
                                 [](const Vec3& direction, const Vec3&) { return FillNormalisationTexel(direction); });
    }
}

void RenLightTexLookups::DeleteDeviceObjects() {
    RenderDevice* renderDevice = RenderDevice::Existing();
    // Unbinding comes first, so that none of these stages still refers to a texture when its
    // reference is dropped below.
    if (gfx::Device* device = renderDevice ? renderDevice->GetDevice() : nullptr)
        for (uint32_t stage = 0; stage < kStageCount; ++stage) device->SetTexture(stage, nullptr);
    m_Attenuation = nullptr;
    m_SpotCube = nullptr;
    m_Normalisation = nullptr;
}
