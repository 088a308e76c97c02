// Render-state scripts: arbitrary text into a block. The reader stays inside the text (the text
// lies in a block of exactly its size), ends, gives the same settings twice, and every setting
// is in range: a state of its kind, a sampler or stage the device has, a finite float for a
// float state.
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "platform/gfx/GfxStates.h"
#include "platform/gfx/GfxTypes.h"
#include "render/states/RenState.h"
#include "render/states/RenStateScript.h"

namespace {

bool IsFloatRenderState(uint32_t state) {
    using namespace gfx;
    switch (state) {
    case kRsFogStart: case kRsFogEnd: case kRsFogDensity: case kRsPointSize: case kRsPointSizeMin:
    case kRsPointSizeMax: case kRsPointScaleA: case kRsPointScaleB: case kRsPointScaleC: case kRsTweenFactor:
    case kRsSlopeScaleDepthBias: case kRsDepthBias: case kRsMinTessellationLevel: case kRsMaxTessellationLevel:
    case kRsAdaptiveTessX: case kRsAdaptiveTessY: case kRsAdaptiveTessZ: case kRsAdaptiveTessW:
        return true;
    default: return false;
    }
}

std::string Describe(const RenState& setting) {
    if (auto* r = dynamic_cast<const RenStateRender*>(&setting)) {
        FUZZ_CHECK(gfx::IsRenderState(r->GetState()));
        FUZZ_CHECK(r->GetState() != gfx::kRsFogColor && r->GetState() != gfx::kRsTextureFactor &&
                   r->GetState() != gfx::kRsAmbient && r->GetState() != gfx::kRsBlendFactor);
        if (IsFloatRenderState(r->GetState())) FUZZ_CHECK(std::isfinite(gfx::BitsFloat(r->GetValue())));
        return "R" + std::to_string(r->GetState()) + "=" + std::to_string(r->GetValue());
    }
    if (auto* s = dynamic_cast<const RenStateSampler*>(&setting)) {
        FUZZ_CHECK(gfx::IsSamplerState(s->GetState()) && s->GetState() != gfx::kSampBorderColor);
        FUZZ_CHECK(s->GetSampler() < gfx::kMaxSamplers);
        if (s->GetState() == gfx::kSampMipMapLodBias) FUZZ_CHECK(std::isfinite(gfx::BitsFloat(s->GetValue())));
        return "S" + std::to_string(s->GetSampler()) + "." + std::to_string(s->GetState()) + "=" +
               std::to_string(s->GetValue());
    }
    auto* t = dynamic_cast<const RenStateTextureStage*>(&setting);
    FUZZ_CHECK(t != nullptr);
    FUZZ_CHECK(gfx::IsTextureStageState(t->GetState()) && t->GetState() != gfx::kTssConstant);
    FUZZ_CHECK(t->GetStage() < gfx::kMaxTextureStages);
    return "T" + std::to_string(t->GetStage()) + "." + std::to_string(t->GetState()) + "=" +
           std::to_string(t->GetValue());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
    if (size) std::memcpy(bytes.get(), data, size);
    const std::string_view text(bytes.get(), size);
    const auto first = ParseStateInformation::ParseText(text);
    const auto second = ParseStateInformation::ParseText(text);
    FUZZ_CHECK(first.size() == second.size());
    for (size_t i = 0; i < first.size(); ++i) FUZZ_CHECK(Describe(*first[i]) == Describe(*second[i]));
    // Each setting comes from one line of its own: never more settings than line ends plus one.
    size_t lines = 1;
    for (char c : text.substr(0, text.find('\0')))
        if (c == '\r') ++lines;
    FUZZ_CHECK(first.size() <= lines);
    return 0;
}
