/*
 * Plays queued pulses one after another by writing two interpolated factors into the controller's
 * own parameter block. StartPulse appends a key, and Process works only on the front key, whose
 * values the two ramps hold. Keys run in the order they were queued and are not sorted by start
 * time.
 */
#include "world/GlowShaderController.h"

#include "game/objects/GameTime.h"
#include "render/models/RenModelInstance.h"
#include "render/shaders/RenShaderGlow.h"
#include "render/shaders/RenShaderParamsGlow.h"

float GlowShaderController::Ramp::ValueAt(double now) const {
    if (now < start) return from;
    if (now > end) return to;
    // A ramp whose start is its end has reached it (now equals both here).
    if (!(end > start)) return to;
    // With from 2, to 6, start 10 and end 14, a time of 11 gives 2 + 0.25 * 4 = 3.
    return static_cast<float>(from + (now - start) / (end - start) * (to - from));
}

GlowShaderController::GlowShaderController(RenShaderGlow* shader, RenModelInstance* instance)
    : m_Shader(shader), m_Parameters(std::make_unique<RenShaderParamsGlow>()) {
    m_Parameters->SetResource(shader);
    m_Parameters->AttachTo(instance);
    // Capture follows SetResource because the values it takes are those of the bound shader.
    m_Parameters->Capture();
    SetActive(false);
}

GlowShaderController::~GlowShaderController() = default;

void GlowShaderController::LoadRamps(const Key& key) {
    m_Emissive = {key.emissiveFrom, key.emissiveTo, key.start, key.end};
    m_Glow = {key.glowFrom, key.glowTo, key.start, key.end};
}

void GlowShaderController::StartPulse(double start, double end, float emissiveFrom, float emissiveTo,
                                      float glowFrom, float glowTo, int mode) {
    SetActive(true);
    const Key key{emissiveFrom, emissiveTo, glowFrom, glowTo, start, end, mode};
    // Loading the ramps while another key is in front would change the pulse being played, so a
    // later key waits until Process brings it forward.
    if (m_Keys.empty()) LoadRamps(key);
    m_Keys.push_back(key);
}

void GlowShaderController::SetEmissiveFactor(float value) {
    m_Parameters->m_EmissiveFactor = value;
}

void GlowShaderController::SetGlowFactor(float value) {
    m_Parameters->m_GlowFactor = value;
}

void GlowShaderController::Process() {
    if (m_Keys.empty()) {
        SetActive(false);
        return;
    }
    const double now = GameTime::GetSessionGameTime();
    const Key& key = m_Keys.front();
    // Until the front key starts, the block keeps whatever was last written to it.
    if (now < key.start) return;
    const float emissive = m_Emissive.ValueAt(now);
    const float glow = m_Glow.ValueAt(now);
    // An inverted pulse ends at 0: from 0.2 to 1.0 the factor falls from 0.8 to 0.
    if (key.mode == kInverted) {
        m_Parameters->m_EmissiveFactor = key.emissiveTo - emissive;
        m_Parameters->m_GlowFactor = key.glowTo - glow;
    } else {
        m_Parameters->m_EmissiveFactor = emissive;
        m_Parameters->m_GlowFactor = glow;
    }
    // The first frame past the end has already written the final values above, so a pulse finishes
    // exactly even when frames skip its end time. The key reference is dead after the erase.
    if (!(now > key.end)) return;
    m_Keys.erase(m_Keys.begin());
    if (m_Keys.empty())
        SetActive(false);
    else
        LoadRamps(m_Keys.front());
}
