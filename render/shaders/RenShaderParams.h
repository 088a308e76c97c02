// A block of per-instance shader parameters: one shader's settings for one model instance. The
// block registers itself with the instance it is attached to, under its shader, and leaves it
// again; the instance (render/models) keeps the blocks through the holder interface below.
// Around the instance's draw the block's values are exchanged with the shader's (Swap), so the
// shader holds its own values at every other time.
//
// One class per shader class that can be overridden (RenShaderParamsGlow, ...). The base holds
// no values: it exchanges nothing and takes any shader.
#pragma once

#include <cstdint>

class RenShader;
class RenShaderParams;

// What a block needs of the instance it is attached to.
class RenShaderParamsHolder {
public:
    // Files the block under its shader (replacing one filed there).
    virtual void AddShaderParams(RenShader* shader, RenShaderParams* params) = 0;
    // Erases the block filed under the shader, if any.
    virtual void RemoveShaderParams(RenShader* shader) = 0;

protected:
    ~RenShaderParamsHolder() = default;
};

class RenShaderParams {
public:
    // Files itself with the instance under the shader when both are given.
    explicit RenShaderParams(RenShader* shader, RenShaderParamsHolder* instance = nullptr);
    // A copy takes the shader (and, in the subclasses, the values) but is in no instance's map.
    RenShaderParams(const RenShaderParams& other);
    RenShaderParams& operator=(const RenShaderParams&) = delete;
    virtual ~RenShaderParams();

    // A shader being destroyed leaves every block made for it: each leaves its instance's map
    // and forgets the shader, so no stale key can match a later shader at the same address.
    static void ForgetShader(RenShader* shader);
    // An instance being destroyed: every block that names it as its instance forgets it,
    // those it holds and those a later block replaced in its map alike, so that none keeps a
    // pointer to it.
    static void ForgetHolder(RenShaderParamsHolder* instance);
    // Whether a live block names the shader. An instance files a block only under the block's own
    // shader, so without one no instance holds a block for it, and a draw need not ask.
    static bool AnyFor(const RenShader* shader);
    // A number that changes whenever a block comes, goes or names another shader: an answer of
    // AnyFor stays good while it is unchanged.
    static uint32_t Generation() { return s_Generation; }

    // Exchanges each stored value with the shader's: twice restores both.
    virtual void Swap() {}
    // Copies the shader's current values into the block (nothing without a typed shader).
    virtual void Capture() {}
    // Whether the shader is of the class the block is made for; if so the block keeps it as
    // its typed shader.
    virtual bool Accept(RenShader*) { return true; }
    // After each Swap around a draw, while the shader is current: sends the exchanged values to
    // the device. The base binds the shader's whole material again; a class whose block changes
    // only part of it sends that part, the rest being on the device from the shader's own bind.
    virtual void SendExchanged(RenShader& shader);

    // Re-targets the block: true and no change for its own shader; false and no change for a
    // shader it does not accept; else it moves, in its instance, from the old shader to the new.
    bool SetResource(RenShader* shader);
    // Leaves the previous instance (which forgets the block) and, when the new one is not null,
    // files itself there under its shader.
    void AttachTo(RenShaderParamsHolder* instance);
    RenShader* GetShader() const { return m_Shader; }
    RenShaderParamsHolder* GetInstance() const { return m_Instance; }

protected:
    // The shader died: drop the typed pointer.
    virtual void Forget() {}

private:
    // Counts the blocks naming each shader; every change moves the generation on.
    static void Name(const RenShader* shader, int delta);
    static uint32_t s_Generation;

    RenShader* m_Shader;
    RenShaderParamsHolder* m_Instance = nullptr;
};

// The exchange around one draw: the block's values in (and the shader's material sent again),
// and out again on every way out of the scope, an exception included. No block: nothing.
template <class Rebind>
class RenShaderParamsExchange {
public:
    RenShaderParamsExchange(RenShaderParams* params, Rebind rebind) : m_Params(params), m_Rebind(rebind) {
        if (!m_Params) return;
        m_Params->Swap();
        m_Rebind();
    }
    ~RenShaderParamsExchange() {
        if (!m_Params) return;
        m_Params->Swap();
        m_Rebind();
    }
    RenShaderParamsExchange(const RenShaderParamsExchange&) = delete;
    RenShaderParamsExchange& operator=(const RenShaderParamsExchange&) = delete;

private:
    RenShaderParams* m_Params;
    Rebind m_Rebind;
};
