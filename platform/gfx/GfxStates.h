// The render, sampler and texture-stage states by number and by name, with the values a device
// starts with (and goes back to at every reset). Names are those of render-state scripts: the
// state's name in capitals without a prefix ("CULLMODE", "POINTSIZE_MIN", "ADDRESSU").
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace gfx {

struct StateInfo {
    uint32_t number;
    const char* name;
    uint32_t initial;  // for texture-stage states: the value of stage 0 (see TextureStageStateInitial)
};

// Every state of the kind, in number order.
std::span<const StateInfo> RenderStates();
std::span<const StateInfo> SamplerStates();
std::span<const StateInfo> TextureStageStates();

// Null for a number or name the kind does not have. Names are matched exactly (upper case).
const StateInfo* FindRenderState(uint32_t number);
const StateInfo* FindRenderState(std::string_view name);
const StateInfo* FindSamplerState(uint32_t number);
const StateInfo* FindSamplerState(std::string_view name);
const StateInfo* FindTextureStageState(uint32_t number);
const StateInfo* FindTextureStageState(std::string_view name);

inline bool IsRenderState(uint32_t number) { return FindRenderState(number) != nullptr; }
inline bool IsSamplerState(uint32_t number) { return FindSamplerState(number) != nullptr; }
inline bool IsTextureStageState(uint32_t number) { return FindTextureStageState(number) != nullptr; }

// The starting value of a render state; depth testing starts on when the device has an automatic
// depth buffer. 0 for a number that is no render state.
uint32_t RenderStateInitial(uint32_t state, bool autoDepthStencil);
// The starting value of a stage's state: stage 0 modulates its colour and selects its texture's
// alpha, the other stages are disabled; each stage reads the coordinate set of its own number.
uint32_t TextureStageStateInitial(uint32_t stage, uint32_t state);
uint32_t SamplerStateInitial(uint32_t state);

// Float-valued states carry the float's bit pattern.
inline uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
inline float BitsFloat(uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace gfx
