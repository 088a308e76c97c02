/*
 * Points the four shader classes at a set's implementations or at none, and on destruction clears
 * only those pointers that still lead into the dying set.
 */
#include "render/pipelines/frame/ShaderImpSet.h"

#include "render/shaders/RenShader.h"
#include "render/shaders/RenShaderPerLight.h"

namespace {

template <class Shader>
void Uninstall(RenShaderImp* imp) {
    // Another set may have been installed since; comparing first leaves that one in place. A null
    // imp means that MakeOnce never ran.
    if (imp && Shader::GetClassImp() == imp) Shader::SetImp(nullptr);
}

}  // namespace

ShaderImpSet::ShaderImpSet() = default;

ShaderImpSet::~ShaderImpSet() {
    Uninstall<RenShaderBumpSpecular>(m_BumpSpecular.get());
    Uninstall<RenShaderBumpTexBlend2>(m_TexBlend2.get());
    Uninstall<RenShaderBumpAnisotropic>(m_Anisotropic.get());
    Uninstall<RenShaderOverlay>(m_Overlay.get());
}

void ShaderImpSet::Install() const {
    RenShaderBumpSpecular::SetImp(m_BumpSpecular.get());
    RenShaderBumpTexBlend2::SetImp(m_TexBlend2.get());
    RenShaderBumpAnisotropic::SetImp(m_Anisotropic.get());
    RenShaderOverlay::SetImp(m_Overlay.get());
}

void ShaderImpSet::InstallNone() {
    RenShaderBumpSpecular::SetImp(nullptr);
    RenShaderBumpTexBlend2::SetImp(nullptr);
    RenShaderBumpAnisotropic::SetImp(nullptr);
    RenShaderOverlay::SetImp(nullptr);
}
