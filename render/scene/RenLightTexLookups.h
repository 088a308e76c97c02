// RenLightTexLookups: the three lookup textures the light shaders sample. The attenuation volume
// holds, for every point of a light's unit sphere, the direction from the centre packed into the
// colour and a fall-off 1 - d^2 in the alpha; the spot cube is the picture "SpotLight.dds" of the
// "Textures" folder; the normalisation cube turns any direction into its unit vector, packed.
// They live in the managed pool: made with the device, kept over resets. A missing or unreadable
// "SpotLight.dds" leaves only the spot cube empty.
#pragma once

#include "platform/gfx/Gfx.h"
#include "platform/gfx/TexelCodec.h"
#include "platform/math/MathTypes.h"
#include "render/device/RenResource.h"

class RenLightTexLookups : public RenResource {
public:
    static constexpr uint32_t kAttenuationSize = 64;
    static constexpr uint32_t kNormalisationSize = 64;
    static constexpr const char* kSpotLightFile = "SpotLight.dds";

    // The one instance, made at start-up with the renderer's fixed objects (made on first use
    // otherwise); it makes its textures with the device, or at once when the device exists.
    static RenLightTexLookups& Instance();
    static RenLightTexLookups* Existing();
    static void DestroyInstance();

    ~RenLightTexLookups() override;

    // Makes each texture that is still missing: the attenuation volume, the spot cube, the
    // normalisation cube (3 levels when the adapter filters cube maps' levels, else the whole
    // chain).
    void InitDeviceObjects() override;
    // Unbinds texture stages 0 to 7 and releases the three textures.
    void DeleteDeviceObjects() override;

    gfx::VolumeTexture* GetAttenuationVolume() const { return m_Attenuation.Get(); }
    gfx::CubeTexture* GetSpotLightCube() const { return m_SpotCube.Get(); }
    gfx::CubeTexture* GetNormalisationCube() const { return m_Normalisation.Get(); }

private:
    RenLightTexLookups();

    gfx::Ref<gfx::VolumeTexture> m_Attenuation;
    gfx::Ref<gfx::CubeTexture> m_SpotCube;
    gfx::Ref<gfx::CubeTexture> m_Normalisation;
};

// The attenuation texel at texture coordinate t (0 to 1 on each axis, a texel's centre):
// v = (t - 0.5) x 2; colour = the direction of v (0, 0, 1 at the centre) x 0.5 + 0.5, alpha =
// 1 - min(|v|^2, 1).
gfx::Colour4 FillAttenuationTexel(const Vec3& coord);
// The normalisation texel of a cube direction: its unit vector (0.578 on each axis for a zero
// one) x 0.5 + 0.5, each of red, green and blue then moved by (R / 2^32 - 0.5) x 0.01 with R the
// next value of the game's R250 generator, drawn in that order; alpha 0.
gfx::Colour4 FillNormalisationTexel(const Vec3& direction);
