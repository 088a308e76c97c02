// A block of per-instance shader parameters: one shader's settings for one model instance. The
// block registers itself with the instance it is attached to, under its shader, and leaves it
// again; the instance (render/models) keeps the blocks through the holder interface below.
#pragma once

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
    explicit RenShaderParams(RenShader* shader) : m_Shader(shader) {}
    virtual ~RenShaderParams() { AttachTo(nullptr); }
    RenShaderParams(const RenShaderParams&) = delete;
    RenShaderParams& operator=(const RenShaderParams&) = delete;

    // Leaves the previous instance (which forgets the block) and, when the new one is not null,
    // files itself there under its shader.
    void AttachTo(RenShaderParamsHolder* instance);
    RenShader* GetShader() const { return m_Shader; }
    // Exchanges the block's values with its shader's own, so that the shader draws one instance
    // with the block's; a second call gives the shader its own back. The base block holds none.
    virtual void Swap() {}
    RenShaderParamsHolder* GetInstance() const { return m_Instance; }

private:
    RenShader* m_Shader;
    RenShaderParamsHolder* m_Instance = nullptr;
};
