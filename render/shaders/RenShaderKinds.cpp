#include "render/shaders/RenShaderKinds.h"

RenShaderShadow::RenShaderShadow(bool skinned)
    : RenShader(InternedName("RenShaderShadow"), InternedName(skinned ? "Shadow_Blended" : "Shadow"), kShadowPass),
      m_Skinned(skinned) {}

RenShaderBumpSpecular::RenShaderBumpSpecular()
    : RenShaderMaterial(InternedName("RenShaderBumpSpecular"), InternedName("BumpSpecular"), kDefaultPassId) {}
RenShaderBumpTexBlend2::RenShaderBumpTexBlend2()
    : RenShaderMaterial(InternedName("RenShaderBumpTexBlend2"), InternedName("BumpTexBlend2"), kDefaultPassId) {}
RenShaderBumpAnisotropic::RenShaderBumpAnisotropic()
    : RenShaderMaterial(InternedName("RenShaderBumpAnisotropic"), InternedName("BumpAnisotropic"), kDefaultPassId) {}
RenShaderOverlay::RenShaderOverlay()
    : RenShaderMaterial(InternedName("RenShaderOverlay"), InternedName("Overlay"), kDefaultPassId) {}
