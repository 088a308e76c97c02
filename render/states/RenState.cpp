#include "render/states/RenState.h"

#include "render/device/RenderDevice.h"
#include "render/states/RenStateScript.h"

namespace {
gfx::Device* StateDevice() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}
}  // namespace

void RenStateRender::Apply() {
    if (gfx::Device* device = StateDevice()) device->SetRenderState(m_State, m_Value);
}

void RenStateSampler::Apply() {
    if (gfx::Device* device = StateDevice()) device->SetSamplerState(m_Sampler, m_State, m_Value);
}

void RenStateTextureStage::Apply() {
    if (gfx::Device* device = StateDevice()) device->SetTextureStageState(m_Stage, m_State, m_Value);
}

RenStateBlock::RenStateBlock() = default;

RenStateBlock::RenStateBlock(RenState* const* settings) {
    if (!settings) return;
    for (; *settings; ++settings) m_Settings.emplace_back(*settings);
}

RenStateBlock::RenStateBlock(const std::string& scriptName, std::vector<RenState*>* parsed) {
    ParseStateInformation(scriptName, parsed, this, true);
}

// The device's shut-down has given the device block back before the fixed blocks go; one
// destroyed earlier gives it back here. A scripted block leaves the reload registry, which would
// otherwise fill a block that is gone.
RenStateBlock::~RenStateBlock() { ForgetStateScript(this); }

void RenStateBlock::Add(std::unique_ptr<RenState> state) {
    if (state) m_Settings.push_back(std::move(state));
}

void RenStateBlock::Clear() { m_Settings.clear(); }

void RenStateBlock::CreateDeviceBlock() {
    if (m_DeviceBlock) return;
    gfx::Device* device = StateDevice();
    if (!device || device->BeginStateBlock() != gfx::kOk) return;
    for (const auto& state : m_Settings) state->Apply();
    device->EndStateBlock(m_DeviceBlock);
}

void RenStateBlock::Apply() {
    if (m_DeviceBlock) m_DeviceBlock->Apply();
}
