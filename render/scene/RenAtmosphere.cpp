/*
 * Keeps one shared atmosphere, made on first request, and turns its scattering colours and
 * coefficients into eight stored floats that are uploaded to the vertex programs.
 */
#include "render/scene/RenAtmosphere.h"

#include "render/device/RenderDevice.h"

namespace {

RenAtmosphere*& Slot() {
    static RenAtmosphere* atmosphere = nullptr;
    return atmosphere;
}

}  // namespace

RenAtmosphere& RenAtmosphere::Instance() {
    if (!Slot()) Slot() = new RenAtmosphere;
    return *Slot();
}

RenAtmosphere* RenAtmosphere::Existing() { return Slot(); }

// The destructor empties the slot, so a later Instance call builds a fresh object with the
// defaults.
void RenAtmosphere::DestroyInstance() { delete Slot(); }

RenAtmosphere::RenAtmosphere() { UpdateScatteringConstants(true); }

RenAtmosphere::~RenAtmosphere() {
    if (Slot() == this) Slot() = nullptr;
}

void RenAtmosphere::UpdateScatteringConstants(bool on) {
    if (!on) {
        for (float& f : m_Scattering) f = 0.0f;
        return;
    }
    // With the default coefficients the sum is 0.000013, so the last value comes to about 76923.
    const float sum = m_RayleighCoefficient + m_MieCoefficient;
    const float values[8] = {m_RayleighColour.x * m_RayleighCoefficient,
                             m_RayleighColour.y * m_RayleighCoefficient,
                             m_RayleighColour.z * m_RayleighCoefficient,
                             m_MieFactor,
                             m_MieColour.x * m_MieCoefficient,
                             m_MieColour.y * m_MieCoefficient,
                             m_MieColour.z * m_MieCoefficient,
                             sum >= 1e-30f ? 1.0f / sum : 0.0f};
    for (int i = 0; i < 8; ++i) m_Scattering[i] = values[i];
}

// Sends the floats as last computed: a changed colour or coefficient shows only after
// UpdateScatteringConstants has run again. Without a device it does nothing.
void RenAtmosphere::SetFogConstants() const {
    RenderDevice* device = RenderDevice::Existing();
    if (gfx::Device* d = device ? device->GetDevice() : nullptr)
        d->SetVertexShaderConstantF(kScatteringRegister, m_Scattering, kScatteringRegisterCount);
}

void RenAtmosphere::ForgetLight(const RenLight* light) {
    if (m_MainLight == light) m_MainLight = nullptr;
    if (m_SecondLight == light) m_SecondLight = nullptr;
}
