/*
 * Ties the shared drawing logic of RenShaderImpCore to eight concrete classes, one for each
 * pairing of four material families with two shader models. A constructor hands the core its
 * family, model, program file and class state, and from then on the core drives the drawing. When
 * the core needs material values it calls ReadMaterial, which forwards to the reader of the
 * family, so both shader models see the same values. The class states are function-local statics,
 * one per class, shared by the objects of that class and readable through GetState.
 */
#include "render/shaders/RenShaderImps.h"

#include "render/shaders/RenShaderPerLight.h"

namespace {

// Takes the block by value and returns the changed copy. The readers pass {}, so a field they do
// not set afterwards keeps the default from ImpMaterial.
ImpMaterial FromColours(ImpMaterial m, const Vec4& ambient, const Vec4& diffuse, const Vec4& specular) {
    m.ambient = ambient;
    m.diffuse = diffuse;
    m.specular = specular;
    return m;
}
// Copies four floats, so the pointer must lead to at least four of them.
Vec4 Four(const float* v) { return {v[0], v[1], v[2], v[3]}; }

// The cast is unchecked: the shader must really be a RenShaderBumpAnisotropic. The same holds for
// the other readers and their own classes.
ImpMaterial ReadAnisotropic(RenShader* shader) {
    auto* s = static_cast<RenShaderBumpAnisotropic*>(shader);
    ImpMaterial m = FromColours({}, s->colours.ambient, s->colours.diffuse, s->colours.specular);
    // These are addresses of the shader's own members, so the block must not be used after the
    // shader is gone. A texture exchanged inside the handle shows without reading again, while the
    // colours and flags are copies.
    m.textures[0] = &s->diffuse;
    m.textures[1] = &s->normalMap;
    m.textures[2] = &s->anisotropicMap;
    m.uvScale = Four(s->uvScale);
    m.alphaTested = s->alphaTested;
    m.blended = s->blended;
    m.doubleFaced = s->doubleFaced;
    m.ignoreMipmaps = s->ignoreMipmaps;
    return m;
}

ImpMaterial ReadBumpSpecular(RenShader* shader) {
    auto* s = static_cast<RenShaderBumpSpecular*>(shader);
    // Colours and the alpha test come from the RenMaterial, but blending is asked of the shader
    // through IsBlended, not read from the material's alphaBlended.
    const RenMaterial& material = s->GetMaterial();
    ImpMaterial m = FromColours({}, material.ambient, material.diffuse, material.specular);
    m.textures[0] = &s->GetDiffuseTexture();
    m.textures[1] = &s->GetNormalMap();
    m.uvScale = Four(s->uvScale);
    m.uvOffset = Four(s->uvOffset);
    m.alphaTested = material.alphaTested;
    m.blended = s->IsBlended();
    m.doubleFaced = s->doubleFaced;
    m.ignoreMipmaps = s->ignoreMipmaps;
    return m;
}

ImpMaterial ReadOverlay(RenShader* shader) {
    auto* s = static_cast<RenShaderOverlay*>(shader);
    const RenMaterial& material = s->GetMaterial();
    ImpMaterial m = FromColours({}, material.ambient, material.diffuse, material.specular);
    m.textures[0] = &s->GetDiffuseTexture();
    m.textures[1] = &s->normalMap;
    m.uvScale = Four(s->uvScale);
    // The scroll is copied as it stands; reading the material does not advance it. AdvanceScroll
    // is the step that does, so ReadMaterial may be called several times for one draw.
    m.uvOffset = Four(s->scroll);
    m.alphaTested = material.alphaTested;
    m.blended = s->IsBlended();
    m.vertexAlpha = s->vertexAlpha;
    m.depthBias = s->depthBias;
    return m;
}

ImpMaterial ReadTexBlend2(RenShader* shader) {
    auto* s = static_cast<RenShaderBumpTexBlend2*>(shader);
    ImpMaterial m = FromColours({}, s->colours.ambient, s->colours.diffuse, s->colours.specular);
    m.textures[0] = &s->first;
    m.textures[1] = &s->second;
    // The normal map goes in slot 2 here, because slots 0 and 1 hold the two blended textures; in
    // the other families slot 1 is the normal map. The alpha test, blending and double-sided flags
    // are not set and stay false.
    m.textures[2] = &s->normalMap;
    m.uvScale = Four(s->textureScale);
    m.normalOnFirstOnly = s->normalOnFirstOnly;
    return m;
}

}  // namespace

namespace {
// The state is built on the first call and lives until the program exits. Being inside a function,
// it is ready even if an object is made during static initialisation elsewhere.
ImpClassState& RenShaderImpAnisotropicSM15State() {
    static ImpClassState state;
    return state;
}
}  // namespace

// The state function runs while the base's arguments are evaluated, so the state exists before the
// core binds its reference to it.
RenShaderImpAnisotropicSM15::RenShaderImpAnisotropicSM15()
    : RenShaderImpCore(ImpFamily::kAnisotropic, ImpModel::kSM15, "SM15\\Programs\\Anisotropic.hlsl", RenShaderImpAnisotropicSM15State()) {}
ImpMaterial RenShaderImpAnisotropicSM15::ReadMaterial(RenShader* shader) const { return ReadAnisotropic(shader); }
// Gives a read-only view. Calling it before an object of the class exists simply builds the state,
// with no users and no chosen set.
const ImpClassState& RenShaderImpAnisotropicSM15::GetState() { return RenShaderImpAnisotropicSM15State(); }

namespace {
// Must stay apart from the SM15 state: programs, sets and the current choice belong to one program
// file, and a shared state would mix the two models.
ImpClassState& RenShaderImpAnisotropicSM2State() {
    static ImpClassState state;
    return state;
}
}  // namespace

RenShaderImpAnisotropicSM2::RenShaderImpAnisotropicSM2()
    : RenShaderImpCore(ImpFamily::kAnisotropic, ImpModel::kSM2, "SM2\\Programs\\Anisotropic.hlsl", RenShaderImpAnisotropicSM2State()) {}
ImpMaterial RenShaderImpAnisotropicSM2::ReadMaterial(RenShader* shader) const { return ReadAnisotropic(shader); }
const ImpClassState& RenShaderImpAnisotropicSM2::GetState() { return RenShaderImpAnisotropicSM2State(); }

namespace {
ImpClassState& RenShaderImpBumpSpecularSM15State() {
    static ImpClassState state;
    return state;
}
}  // namespace

RenShaderImpBumpSpecularSM15::RenShaderImpBumpSpecularSM15()
    : RenShaderImpCore(ImpFamily::kBumpSpecular, ImpModel::kSM15, "SM15\\Programs\\BumpSpecular.hlsl", RenShaderImpBumpSpecularSM15State()) {}
ImpMaterial RenShaderImpBumpSpecularSM15::ReadMaterial(RenShader* shader) const { return ReadBumpSpecular(shader); }
const ImpClassState& RenShaderImpBumpSpecularSM15::GetState() { return RenShaderImpBumpSpecularSM15State(); }

namespace {
ImpClassState& RenShaderImpBumpSpecularSM2State() {
    static ImpClassState state;
    return state;
}
}  // namespace

RenShaderImpBumpSpecularSM2::RenShaderImpBumpSpecularSM2()
    : RenShaderImpCore(ImpFamily::kBumpSpecular, ImpModel::kSM2, "SM2\\Programs\\BumpSpecular.hlsl", RenShaderImpBumpSpecularSM2State()) {}
ImpMaterial RenShaderImpBumpSpecularSM2::ReadMaterial(RenShader* shader) const { return ReadBumpSpecular(shader); }
const ImpClassState& RenShaderImpBumpSpecularSM2::GetState() { return RenShaderImpBumpSpecularSM2State(); }

namespace {
ImpClassState& RenShaderImpOverlaySM15State() {
    static ImpClassState state;
    return state;
}
}  // namespace

RenShaderImpOverlaySM15::RenShaderImpOverlaySM15()
    : RenShaderImpCore(ImpFamily::kOverlay, ImpModel::kSM15, "SM15\\Programs\\Overlay.hlsl", RenShaderImpOverlaySM15State()) {}
ImpMaterial RenShaderImpOverlaySM15::ReadMaterial(RenShader* shader) const { return ReadOverlay(shader); }
const ImpClassState& RenShaderImpOverlaySM15::GetState() { return RenShaderImpOverlaySM15State(); }
// The method is const, but the shader it is given is not: UpdateScroll works on the shader, and
// the four values it returns become the offset.
Vec4 RenShaderImpOverlaySM15::AdvanceScroll(RenShader* shader) const {
    return Four(static_cast<RenShaderOverlay*>(shader)->UpdateScroll());
}

namespace {
ImpClassState& RenShaderImpOverlaySM2State() {
    static ImpClassState state;
    return state;
}
}  // namespace

RenShaderImpOverlaySM2::RenShaderImpOverlaySM2()
    : RenShaderImpCore(ImpFamily::kOverlay, ImpModel::kSM2, "SM2\\Programs\\Overlay.hlsl", RenShaderImpOverlaySM2State()) {}
ImpMaterial RenShaderImpOverlaySM2::ReadMaterial(RenShader* shader) const { return ReadOverlay(shader); }
const ImpClassState& RenShaderImpOverlaySM2::GetState() { return RenShaderImpOverlaySM2State(); }
Vec4 RenShaderImpOverlaySM2::AdvanceScroll(RenShader* shader) const {
    return Four(static_cast<RenShaderOverlay*>(shader)->UpdateScroll());
}

namespace {
// The blend classes do not override AdvanceScroll, so the core's version, which leaves the offset
// unchanged, serves them.
ImpClassState& RenShaderImpTexBlend2SM15State() {
    static ImpClassState state;
    return state;
}
}  // namespace

RenShaderImpTexBlend2SM15::RenShaderImpTexBlend2SM15()
    : RenShaderImpCore(ImpFamily::kTexBlend2, ImpModel::kSM15, "SM15\\Programs\\BumpTexBlend2.hlsl", RenShaderImpTexBlend2SM15State()) {}
ImpMaterial RenShaderImpTexBlend2SM15::ReadMaterial(RenShader* shader) const { return ReadTexBlend2(shader); }
const ImpClassState& RenShaderImpTexBlend2SM15::GetState() { return RenShaderImpTexBlend2SM15State(); }

namespace {
ImpClassState& RenShaderImpTexBlend2SM2State() {
    static ImpClassState state;
    return state;
}
}  // namespace

RenShaderImpTexBlend2SM2::RenShaderImpTexBlend2SM2()
    : RenShaderImpCore(ImpFamily::kTexBlend2, ImpModel::kSM2, "SM2\\Programs\\BumpTexBlend2.hlsl", RenShaderImpTexBlend2SM2State()) {}
ImpMaterial RenShaderImpTexBlend2SM2::ReadMaterial(RenShader* shader) const { return ReadTexBlend2(shader); }
const ImpClassState& RenShaderImpTexBlend2SM2::GetState() { return RenShaderImpTexBlend2SM2State(); }
