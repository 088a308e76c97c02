// GlowShaderController: pulses the emissive and glow factors of one glow shader on one model
// instance, through a queue of timed keys. It overrides the shader's values with a parameter
// block of its own attached to the instance, so other models that share the shader keep theirs.
// Not a level object: the creatures that glow make one per glow material of their model and
// start its pulses. Inactive until the first pulse; it stops itself after its last key.
#pragma once

#include <memory>
#include <vector>

#include "game/objects/Processable.h"

class RenModelInstance;
class RenShaderGlow;
class RenShaderParamsGlow;

class GlowShaderController : public Processable {
public:
    // One pulse: both factors ramp from their "from" to their "to" value between the two game
    // times. Mode 1 inverts the ramps (each factor is its "to" value minus the ramp).
    struct Key {
        float emissiveFrom = 0.0f;
        float emissiveTo = 1.0f;
        float glowFrom = 0.0f;
        float glowTo = 1.0f;
        double start = 0.0;
        double end = 0.0;
        int mode = 0;
    };
    static constexpr int kInverted = 1;

    // A block bound to the shader, attached to the instance and filled with the shader's own
    // values; inactive.
    GlowShaderController(RenShaderGlow* shader, RenModelInstance* instance);
    // The block leaves the instance with itself.
    ~GlowShaderController() override;
    GlowShaderController(const GlowShaderController&) = delete;
    GlowShaderController& operator=(const GlowShaderController&) = delete;

    // Activates the controller and queues the pulse; the first pulse of an empty queue loads the
    // ramps at once.
    void StartPulse(double start, double end, float emissiveFrom, float emissiveTo, float glowFrom,
                    float glowTo, int mode);
    // Written straight into the block; the next frame of an active controller overwrites them.
    void SetEmissiveFactor(float value);
    void SetGlowFactor(float value);

    void Process() override;

    RenShaderGlow* GetShader() const { return m_Shader; }
    RenShaderParamsGlow& GetParameters() { return *m_Parameters; }
    const std::vector<Key>& GetKeys() const { return m_Keys; }

private:
    struct Ramp {
        float from = 0.0f;
        float to = 1.0f;
        double start = 0.0;
        double end = 0.0;
        // from before the start, to after the end, a straight line between; a ramp with no
        // length takes its end value.
        float ValueAt(double now) const;
    };
    void LoadRamps(const Key& key);

    RenShaderGlow* m_Shader;  // not owned; only the block's binding refers to it
    std::unique_ptr<RenShaderParamsGlow> m_Parameters;
    Ramp m_Emissive;
    Ramp m_Glow;
    std::vector<Key> m_Keys;
};
