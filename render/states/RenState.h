// Fixed device settings as objects: one render, sampler or texture-stage state with its value,
// and blocks of them. A block is recorded into a device state block when the device objects are
// made and again after every reset, and applied with one call before the drawing that needs it.
// A block only sets: it neither remembers nor restores earlier values, and the states it does not
// list keep what the previous drawing left.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/Gfx.h"
#include "render/device/RenResource.h"

class RenState {
public:
    virtual ~RenState() = default;
    // Issues the setting to the render device (nothing without one; the device refuses numbers it
    // does not know).
    virtual void Apply() = 0;
};

// The value is the raw 32-bit word the device takes: an enumeration value, 0 or 1, a mask, or a
// float's bit pattern.
class RenStateRender : public RenState {
public:
    RenStateRender(uint32_t state, uint32_t value) : m_State(state), m_Value(value) {}
    void Apply() override;
    uint32_t GetState() const { return m_State; }
    uint32_t GetValue() const { return m_Value; }

private:
    uint32_t m_State;
    uint32_t m_Value;
};

class RenStateSampler : public RenState {
public:
    RenStateSampler(uint32_t sampler, uint32_t state, uint32_t value)
        : m_Sampler(sampler), m_State(state), m_Value(value) {}
    void Apply() override;
    uint32_t GetSampler() const { return m_Sampler; }
    uint32_t GetState() const { return m_State; }
    uint32_t GetValue() const { return m_Value; }

private:
    uint32_t m_Sampler;
    uint32_t m_State;
    uint32_t m_Value;
};

class RenStateTextureStage : public RenState {
public:
    RenStateTextureStage(uint32_t stage, uint32_t state, uint32_t value)
        : m_Stage(stage), m_State(state), m_Value(value) {}
    void Apply() override;
    uint32_t GetStage() const { return m_Stage; }
    uint32_t GetState() const { return m_State; }
    uint32_t GetValue() const { return m_Value; }

private:
    uint32_t m_Stage;
    uint32_t m_State;
    uint32_t m_Value;
};

// The device block is treated like a default-pool object: given back before every reset and
// recorded again after it, from the list as it is then. A block whose list changes after it was
// recorded (Add, Clear) keeps applying the recorded settings until that happens.
class RenStateBlock : public RenState, public RenResource {
public:
    // An empty block, registered with the render device.
    RenStateBlock();
    // The block takes the states of a list ending with a null pointer, in its order; the array
    // itself is not kept.
    explicit RenStateBlock(RenState* const* settings);
    // A block read from a render-state script in the shader programs folder (RenStateScript.h),
    // entered in the registry that ReloadStateScripts reads again. `parsed` (caller-owned, may be
    // null) holds the same pointers as the block after each reading; it must live as long as
    // the block.
    RenStateBlock(const std::string& scriptName, std::vector<RenState*>* parsed);
    ~RenStateBlock() override;

    // Appends a setting (the block takes it); the recorded block does not change.
    void Add(std::unique_ptr<RenState> state);
    // Deletes every setting; the recorded block does not change.
    void Clear();
    // Records the settings, first to last, into a device block, unless one is recorded already.
    void CreateDeviceBlock();
    // Applies the recorded block; nothing when none is recorded.
    void Apply() override;

    gfx::StateBlock* GetDeviceBlock() const { return m_DeviceBlock.Get(); }
    const std::vector<std::unique_ptr<RenState>>& GetSettings() const { return m_Settings; }

    void RestoreDeviceObjects() override { CreateDeviceBlock(); }
    void InvalidateDeviceObjects() override { m_DeviceBlock = nullptr; }

private:
    gfx::Ref<gfx::StateBlock> m_DeviceBlock;
    std::vector<std::unique_ptr<RenState>> m_Settings;
};
