// ShaderImpSet: the implementations a programmable pipeline installs in the four
// implementation-based shader classes (bump-specular, two-texture blend, anisotropic and
// overlay). The pipeline makes its set on its first activation and installs it at every one; a
// shader class keeps no implementation of a set that goes.
#pragma once

#include <memory>

class RenShaderImp;

class ShaderImpSet {
public:
    ShaderImpSet();
    ~ShaderImpSet();
    ShaderImpSet(const ShaderImpSet&) = delete;
    ShaderImpSet& operator=(const ShaderImpSet&) = delete;

    // Makes the four implementations, in this order, unless they exist; true when this call
    // made them.
    template <class BumpSpecular, class TexBlend2, class Anisotropic, class Overlay>
    bool MakeOnce() {
        if (m_BumpSpecular) return false;
        m_BumpSpecular = std::make_unique<BumpSpecular>();
        m_TexBlend2 = std::make_unique<TexBlend2>();
        m_Anisotropic = std::make_unique<Anisotropic>();
        m_Overlay = std::make_unique<Overlay>();
        return true;
    }
    // Each shader class draws through the set's implementation.
    void Install() const;
    // Each shader class draws with its shaders' own programs again.
    static void InstallNone();

private:
    std::unique_ptr<RenShaderImp> m_BumpSpecular;
    std::unique_ptr<RenShaderImp> m_TexBlend2;
    std::unique_ptr<RenShaderImp> m_Anisotropic;
    std::unique_ptr<RenShaderImp> m_Overlay;
};
