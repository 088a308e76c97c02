// The shader implementations of the programmable pipelines, one class per material shader class
// and shader model: each compiles its programs from "<model>\\Programs\\<class>.hlsl" and draws
// the items of its shader class through the steps of RenShaderImpCommon. A pipeline's Activate
// makes one object of each of its classes and installs them (the shader classes' SetImp).
#pragma once

#include "render/shaders/RenShaderImpCommon.h"

// Draws RenShaderBumpAnisotropic's items in the SM15 pipeline.
class RenShaderImpAnisotropicSM15 final : public RenShaderImpCore {
public:
    RenShaderImpAnisotropicSM15();
    ImpMaterial ReadMaterial(RenShader* shader) const override;
    static const ImpClassState& GetState();
};

// Draws RenShaderBumpAnisotropic's items in the SM2 pipeline.
class RenShaderImpAnisotropicSM2 final : public RenShaderImpCore {
public:
    RenShaderImpAnisotropicSM2();
    ImpMaterial ReadMaterial(RenShader* shader) const override;
    static const ImpClassState& GetState();
};

// Draws RenShaderBumpSpecular's items in the SM15 pipeline.
class RenShaderImpBumpSpecularSM15 final : public RenShaderImpCore {
public:
    RenShaderImpBumpSpecularSM15();
    ImpMaterial ReadMaterial(RenShader* shader) const override;
    static const ImpClassState& GetState();
};

// Draws RenShaderBumpSpecular's items in the SM2 pipeline.
class RenShaderImpBumpSpecularSM2 final : public RenShaderImpCore {
public:
    RenShaderImpBumpSpecularSM2();
    ImpMaterial ReadMaterial(RenShader* shader) const override;
    static const ImpClassState& GetState();
};

// Draws RenShaderOverlay's items in the SM15 pipeline.
class RenShaderImpOverlaySM15 final : public RenShaderImpCore {
public:
    RenShaderImpOverlaySM15();
    ImpMaterial ReadMaterial(RenShader* shader) const override;
    Vec4 AdvanceScroll(RenShader* shader) const override;
    static const ImpClassState& GetState();
};

// Draws RenShaderOverlay's items in the SM2 pipeline.
class RenShaderImpOverlaySM2 final : public RenShaderImpCore {
public:
    RenShaderImpOverlaySM2();
    ImpMaterial ReadMaterial(RenShader* shader) const override;
    Vec4 AdvanceScroll(RenShader* shader) const override;
    static const ImpClassState& GetState();
};

// Draws RenShaderBumpTexBlend2's items in the SM15 pipeline.
class RenShaderImpTexBlend2SM15 final : public RenShaderImpCore {
public:
    RenShaderImpTexBlend2SM15();
    ImpMaterial ReadMaterial(RenShader* shader) const override;
    static const ImpClassState& GetState();
};

// Draws RenShaderBumpTexBlend2's items in the SM2 pipeline.
class RenShaderImpTexBlend2SM2 final : public RenShaderImpCore {
public:
    RenShaderImpTexBlend2SM2();
    ImpMaterial ReadMaterial(RenShader* shader) const override;
    static const ImpClassState& GetState();
};
