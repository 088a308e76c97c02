// RenAtmosphere: the world's light scattering (fog), its main light (the sun) and second light
// (the player's torch), the soft-shadow blur, the indoor light colours and the viewing distance.
// The world's atmospherics object fills it; the pipelines and the shaders read it and upload its
// scattering constants to the vertex programs. Made on first use, lives until shut-down.
#pragma once

#include <cstdint>

#include "platform/math/MathTypes.h"

class RenLight;

class RenAtmosphere {
public:
    // The vertex constant registers of the scattering constants.
    static constexpr uint32_t kScatteringRegister = 11;
    static constexpr uint32_t kScatteringRegisterCount = 2;

    // Made with the defaults, its scattering constants computed.
    static RenAtmosphere& Instance();
    // The atmosphere when it has been made, else null; never makes it.
    static RenAtmosphere* Existing();
    static void DestroyInstance();

    virtual ~RenAtmosphere();
    RenAtmosphere(const RenAtmosphere&) = delete;
    RenAtmosphere& operator=(const RenAtmosphere&) = delete;

    // With true, the two registers from the colours and coefficients: (Rayleigh colour x its
    // coefficient, Mie factor) and (Mie colour x its coefficient, 1 / (sum of the coefficients),
    // 0 when that sum is below 1e-30); with false, zeros. The colours' alphas are not used.
    void UpdateScatteringConstants(bool on);
    // Uploads the two registers to vertex constants 11 and 12.
    void SetFogConstants() const;
    const float* GetScatteringConstants() const { return m_Scattering; }

    // The lights it names leave it when they are destroyed.
    void ForgetLight(const RenLight* light);

    Vec4 m_RayleighColour{0.24f, 0.56f, 1.0f, 1.0f};
    float m_RayleighCoefficient = 0.00001f;
    Vec4 m_MieColour{1.0f, 1.0f, 1.0f, 1.0f};
    float m_MieFactor = -0.2f;
    float m_MieCoefficient = 0.000003f;
    float m_InScatteringModifier = 1.0f;
    RenLight* m_MainLight = nullptr;
    RenLight* m_SecondLight = nullptr;
    int32_t m_BlurIterations = 4;
    float m_CentreWeight = 0.54f;
    float m_SideWeight = 0.25f;
    float m_TexelOffset = 1.5f;
    Vec4 m_IndoorAmbient;
    Vec4 m_IndoorDiffuse;
    Vec4 m_IndoorSpecular;
    float m_ViewingDistance = 15000.0f;

private:
    RenAtmosphere();

    float m_Scattering[8] = {};
};
