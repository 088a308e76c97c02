/*
 * Prepares the device for stencil shadow volumes, shadow atlas casters, fixed-function surfaces
 * and raw geometry with its normals and depth views, and reads and writes material records. In the
 * three kinds that use programs, the constructor acquires a program set shared by the objects of
 * the class and the destructor releases it. Begin sends what holds for a whole pass, BindMaterial
 * what belongs to a material and SetObject what belongs to an instance, so they run in that order.
 * Begin works from the current light, camera or view, which must therefore be set before it. The
 * material writers keep the field order of the readers.
 */
#include "render/shaders/RenShaderKinds.h"

#include <cctype>
#include <cmath>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "core/DirectoryNode.h"
#include "render/scene/RenItemDrawing.h"
#include "render/device/RenderDevice.h"
#include "render/device/ShaderPrograms.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenLight.h"
#include "render/scene/View.h"
#include "render/shaders/RenShaderCommon.h"
#include "render/shaders/RenShaderManager.h"
#include "render/states/FixedRenderObjects.h"

using namespace ShaderCommon;

namespace {

// Null when there is no render device yet or it holds no device; the fixed-function methods test
// for that before they use it.
gfx::Device* KindsDevice() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

// ---- Stencil volumes
enum ShadowPrograms : size_t {
    // The enumerators are indices into the program list given to Acquire in the RenShaderShadow
    // constructor, so both must keep the same order.
    kShadowPixel,
    kShadowDirectional,
    kShadowPoint,
    kShadowSpot,
    kShadowDirectionalBlended,
    kShadowPointBlended,
    kShadowSpotBlended
};
// The function has the same name as the enum above, which C++ allows. The plain name then means
// the function; the type would have to be written "enum ShadowPrograms".
ShaderProgramSet& ShadowPrograms() {
    // Never destroyed: the programs may outlive the program lists at exit.
    static ShaderProgramSet* set = new ShaderProgramSet;
    return *set;
}

// ---- Raw geometry
enum RawPrograms : size_t {
    kRawPixel,
    kRawVertex,
    kRawVertexBlended,
    kNormalsPixel,
    kNormalsVertex,
    kNormalsVertexBlended,
    kDepthPixel,
    kDepthVertex,
    kDepthVertexBlended
};
ShaderProgramSet& RawPrograms() {
    // Never destroyed: the programs may outlive the program lists at exit.
    static ShaderProgramSet* set = new ShaderProgramSet;
    return *set;
}
// One colour for both the rigid and the skinned raw shader. It is kept here so that Begin can send
// it again after other shaders have used pixel constant 0.
Vec4 g_RawColour{0.0f, 0.0f, 0.0f, 0.0f};

// ---- Atlas casters
enum AtlasPrograms : size_t { kAtlasVertex, kAtlasPixel };
ShaderProgramSet& AtlasPrograms() {
    // Never destroyed: the programs may outlive the program lists at exit.
    static ShaderProgramSet* set = new ShaderProgramSet;
    return *set;
}

// Without a camera this answers a static default matrix, so the returned reference stays valid in
// that case too. With one, it refers to the camera's own matrix.
const Matrix44& ViewMatrix() {
    static const Matrix44 identity;
    const RenCamera* camera = RenCamera::Current();
    return camera ? camera->GetView() : identity;
}

const Matrix44& ProjectionMatrix() {
    static const Matrix44 identity;
    const RenCamera* camera = RenCamera::Current();
    return camera ? camera->GetProjection() : identity;
}

// Returns by value, unlike the two functions above, since the biased matrix depends on the
// argument.
Matrix44 BiasedProjection(float bias) {
    const RenCamera* camera = RenCamera::Current();
    return camera ? camera->GetBiasedProjection(bias) : Matrix44{};
}

}  // namespace

// ---- Stencil volumes ----------------------------------------------------------------------------

float RenShaderShadow::SpotConeTangent(float fieldOfView) {
    // The angle is in radians. An angle of 0.5 gives about 0.546; 0.03 is under the limit and
    // gives 0.05, as does a negative angle. NaN fails the comparison and gives 0.05 as well, so it
    // does not reach the program constants.
    const float t = std::isfinite(fieldOfView) ? std::tan(fieldOfView) : 0.0f;
    return fieldOfView > 0.05f && std::isfinite(t) ? t : 0.05f;
}

RenShader* RenShaderShadow::CheckPrograms() {
    // Answers for the pixel program and the three rigid vertex programs, whichever kind this
    // object is. The blended programs are not part of the test.
    return ShadowPrograms().Built({kShadowPixel, kShadowDirectional, kShadowPoint, kShadowSpot}) ? this : nullptr;
}

void RenShaderShadow::Begin() {
    (m_Skinned ? SkinnedShadowVolumeVertexDecl() : ShadowVolumeVertexDecl()).Set();
    ShadowPrograms().ApplyStates();
    ShadowPrograms().SetPixel(kShadowPixel);
    const RenLight* light = CurrentLight;
    // With no current light the directional branch below is taken, as it is for a light that is
    // neither point nor spot.
    const int32_t type = light ? light->GetType() : RenLight::kDirectional;
    if (light && type == RenLight::kPoint) {
        ShadowPrograms().SetVertex(m_Skinned ? kShadowPointBlended : kShadowPoint);
        const Vec3& p = light->GetPosition();
        const float range = light->GetRange();
        // The fourth component is the inverse range, so a range of 20 sends 0.05. A range of 0
        // would divide by zero and sends 100000 instead.
        VertexConstant(kLightColourRegister, {p.x, p.y, p.z, range != 0.0f ? 1.0f / range : 100000.0f});
    } else if (light && type == RenLight::kSpot) {
        ShadowPrograms().SetVertex(m_Skinned ? kShadowSpotBlended : kShadowSpot);
        const Vec3& p = light->GetPosition();
        const Vec3& d = light->GetDirection();
        const float range = light->GetRange();
        const float offset = light->GetSpotOffset();
        VertexConstant(kLightColourRegister, {p.x, p.y, p.z, range != 0.0f ? 1.0f / range : 100000.0f});
        // A light whose range equals its offset gives the same guard as the other spot constants.
        const float span = range - offset;
        // The point lies the spot offset along the light's direction, and the fourth component is
        // the inverse of the distance left from there to the range. With position (0, 10, 0),
        // direction (0, -1, 0), offset 5 and range 20 this sends (0, 5, 0, 1/15).
        VertexConstant(6, {p.x + d.x * offset, p.y + d.y * offset, p.z + d.z * offset,
                           span != 0.0f ? 1.0f / span : 100000.0f});
        // The direction is negated to point back towards the light, here and in the directional
        // branch; the fourth component carries the cone tangent, which the directional branch
        // leaves at 0.
        VertexConstant(kLightDirRegister, {-d.x, -d.y, -d.z, SpotConeTangent(light->GetConeAngle())});
    } else {
        ShadowPrograms().SetVertex(m_Skinned ? kShadowDirectionalBlended : kShadowDirectional);
        // The fallback direction is (0, 0, 1), so the constant becomes (0, 0, -1, 0).
        const Vec3 d = light ? light->GetDirection() : Vec3{0, 0, 1};
        VertexConstant(kLightDirRegister, {-d.x, -d.y, -d.z, 0.0f});
    }
    if (m_Skinned) SetSkinConstant();
    // The bias has the opposite sign to the one the atlas casters use, so the two must not be
    // merged into one shared matrix.
    SetMatrixConstant(kFrameRegister, ViewMatrix() * BiasedProjection(-0.001f));
    const Vec3 eye = CameraPosition();
    VertexConstant(kCameraRegister, {eye.x, eye.y, eye.z, 0.0f});
    VertexConstant(kRampRegister, {0.0f, 0.5f, -0.00001f, 500.0f});
}

void RenShaderShadow::SetObject(RenSceneInstance* instance) { SetObjectConstants(instance, m_Skinned); }

// Pairs with the Acquire in the constructor. The objects made by Shared are not deleted, so they
// keep their hold on the set.
RenShaderShadow::~RenShaderShadow() { ShadowPrograms().Release(); }

RenShader* RenShaderShadow::Shared(bool skinned) {
    // One per kind for the whole program: models only point at it, so none of them may own it
    // (a model that went would take it from the others).
    static RenShaderShadow* made[2] = {nullptr, nullptr};
    // Slot 0 is the rigid shader and slot 1 the skinned one. The reference lets the assignment
    // below fill the array, so later calls return the same object.
    RenShaderShadow*& slot = made[skinned ? 1 : 0];
    if (!slot) slot = new RenShaderShadow(skinned);
    return slot;
}

// ---- Atlas casters ------------------------------------------------------------------------------

RenShaderShadowAtlas::RenShaderShadowAtlas() : RenShader(InternedName("ShadowAtlas"), InternedName(), kAtlasPass) {
    using S = ShaderProgramSet::State;
    // The flag is true for a pixel program and false for a vertex program. The vertex program
    // comes first here, matching kAtlasVertex = 0; in the other two sets the pixel program is
    // first.
    AtlasPrograms().Acquire({{false, "Programs\\ShadowAtlas.vsh"}, {true, "Programs\\ShadowAtlas.psh"}},
                            {{S::kRender, 0, gfx::kRsCullMode, gfx::kCullCcw},
                             {S::kRender, 0, gfx::kRsLighting, 0},
                             {S::kSampler, 0, gfx::kSampAddressU, gfx::kTAddressClamp},
                             {S::kSampler, 0, gfx::kSampAddressV, gfx::kTAddressClamp},
                             {S::kSampler, 0, gfx::kSampMagFilter, gfx::kTexFLinear},
                             {S::kSampler, 0, gfx::kSampMinFilter, gfx::kTexFLinear},
                             {S::kSampler, 0, gfx::kSampMipFilter, gfx::kTexFLinear}});
}

RenShaderShadowAtlas::~RenShaderShadowAtlas() { AtlasPrograms().Release(); }

RenShader* RenShaderShadowAtlas::CheckPrograms() {
    return AtlasPrograms().Built({kAtlasVertex, kAtlasPixel}) ? this : nullptr;
}

void RenShaderShadowAtlas::Begin() {
    ShadowAtlasVertexDecl().Set();
    AtlasPrograms().ApplyStates();
    AtlasPrograms().SetVertex(kAtlasVertex);
    AtlasPrograms().SetPixel(kAtlasPixel);
    SetMatrixConstant(kFrameRegister, ViewMatrix() * BiasedProjection(0.001f));
    SetRampConstant();
}

void RenShaderShadowAtlas::BindMaterial() {
    // The texture and colour differ from caster to caster within the pass, so they are sent here
    // and not in Begin.
    SetTexture(0, m_Texture);
    PixelConstant(0, colour);
}

bool RenShaderShadowAtlas::Read(FileReader& reader) {
    if (!RenShader::Read(reader)) return false;
    std::string texture;
    reader.ReadString(texture);
    m_Texture.SetName(texture);
    // The colour takes four 32-bit values, 16 bytes. When fewer remain after the texture name, it
    // is left as it was and the read still succeeds.
    if (reader.Size() - reader.Tell() >= 16) reader.ReadU32(colour.x).ReadU32(colour.y).ReadU32(colour.z).ReadU32(colour.w);
    return true;
}

bool RenShaderShadowAtlas::Write(FileWriter& writer) {
    RenShader::Write(writer);
    // Texture names are kept in capitals: the root is compared without regard to case.
    const std::string root = DataRootNode().GetFullPath();
    const std::string& name = m_Texture.GetName();
    // A name shorter than the root cannot lie under it; testing this first also keeps name[i] in
    // range in the loop. For example, with root "D:\Data\" the name "D:\DATA\WALL.TGA" is written
    // as "WALL.TGA", while a name outside the root is written whole.
    bool under = name.size() >= root.size();
    // The casts matter: std::toupper is undefined for negative values, which a plain char above
    // 127 can have.
    for (size_t i = 0; under && i < root.size(); ++i)
        under = std::toupper(static_cast<unsigned char>(name[i])) == std::toupper(static_cast<unsigned char>(root[i]));
    writer.WriteString(under ? name.substr(root.size()) : name);
    writer.WriteU32(colour.x);
    writer.WriteU32(colour.y);
    writer.WriteU32(colour.z);
    writer.WriteU32(colour.w);
    return true;
}

// ---- Fixed function -----------------------------------------------------------------------------

RenShaderFixedFunction::RenShaderFixedFunction(const TextureHandle& texture, const gfx::Material& material,
                                               const InternedName& name)
    : RenShader(InternedName("FixedFunction"), name, kDefaultPassId), texture(texture), material(material) {}

void RenShaderFixedFunction::Begin() {
    gfx::Device* device = KindsDevice();
    if (!device) return;
    // Without a current light this structure goes to the device as constructed, so light 0 does
    // not keep the values of an earlier pass.
    gfx::Light light;
    if (const RenLight* l = CurrentLight) {
        light.type = l->GetType() == RenLight::kPoint  ? gfx::kLightPoint
                     : l->GetType() == RenLight::kSpot ? gfx::kLightSpot
                                                       : gfx::kLightDirectional;
        const auto colour = [](const Vec4& c) { return gfx::ColorValue{c.x, c.y, c.z, c.w}; };
        light.diffuse = colour(l->GetDiffuse());
        light.specular = colour(l->GetSpecular());
        light.ambient = colour(l->GetAmbient());
        const Vec3& p = l->GetPosition();
        const Vec3& d = l->GetDirection();
        light.position[0] = p.x, light.position[1] = p.y, light.position[2] = p.z;
        light.direction[0] = d.x, light.direction[1] = d.y, light.direction[2] = d.z;
        light.range = l->GetRange();
    }
    // Stage 0 multiplies the texture by the lit diffuse colour, for colour and for alpha alike.
    device->SetTextureStageState(0, gfx::kTssColorOp, gfx::kTopModulate);
    device->SetTextureStageState(0, gfx::kTssColorArg1, gfx::kTaTexture);
    device->SetTextureStageState(0, gfx::kTssColorArg2, gfx::kTaDiffuse);
    device->SetTextureStageState(0, gfx::kTssAlphaOp, gfx::kTopModulate);
    device->SetTextureStageState(0, gfx::kTssAlphaArg1, gfx::kTaTexture);
    device->SetTextureStageState(0, gfx::kTssAlphaArg2, gfx::kTaDiffuse);
    // Takes the four surface colours from the material set in BindMaterial. Otherwise the device
    // could take them from vertex colours and the material would have no effect on them.
    for (uint32_t state : {gfx::kRsDiffuseMaterialSource, gfx::kRsSpecularMaterialSource,
                           gfx::kRsAmbientMaterialSource, gfx::kRsEmissiveMaterialSource})
        device->SetRenderState(state, gfx::kMcsMaterial);
    // A world matrix that scales also changes the length of the normals, and with it the
    // brightness; the device rescales them to unit length before lighting.
    device->SetRenderState(gfx::kRsNormalizeNormals, 1);
    device->SetRenderState(gfx::kRsLighting, 1);
    device->SetLight(0, light);
    // Set alone, the light would stay off and the surface unlit.
    device->LightEnable(0, true);
    // Null programs switch the device to its fixed pipeline. With a vertex program still bound,
    // the transforms, the light and the material set here would be ignored.
    device->SetPixelShader(nullptr);
    device->SetVertexShader(nullptr);
    // The device holds no programs now: the caches must not claim otherwise.
    RenVertexShader::ForgetCurrent();
    RenPixelShader::ForgetCurrent();
    // In Direct3D 9 a vertex format code replaces the bound vertex declaration, so this does the
    // job that the declaration's Set does in the other kinds.
    device->SetFVF(kFvf);
    // The fixed pipeline takes its matrices as transforms and not as program constants, so view
    // and projection are sent separately and unmultiplied.
    device->SetTransform(gfx::kTransformProjection, ProjectionMatrix());
    device->SetTransform(gfx::kTransformView, ViewMatrix());
}

void RenShaderFixedFunction::BindMaterial() {
    if (gfx::Device* device = KindsDevice()) device->SetMaterial(material);
    SetTexture(0, texture);
}

void RenShaderFixedFunction::SetObject(RenSceneInstance* instance) {
    RenItemModels* models = RenItemModels::Get();
    RenModelComponent* component = RenShader::CurrentComponent();
    gfx::Device* device = KindsDevice();
    if (!instance || !models || !component || !device) return;
    uint32_t count = 0;
    // One world transform is set, from the first matrix, so the part is drawn rigidly even if it
    // has several. When there are no matrices, the previous world transform stays in place.
    if (const Matrix44* m = models->GetObjectMatrices(*component, *instance, count))
        device->SetTransform(gfx::kTransformWorld, m[0]);
}

// ---- Raw geometry -------------------------------------------------------------------------------

RenShaderShadow::RenShaderShadow(bool skinned)
    : RenShader(InternedName(skinned ? "Shadow_Blended" : "Shadow"), InternedName(skinned ? "Shadow_Blended" : "Shadow"),
                kShadowPass),
      m_Skinned(skinned) {
    using S = ShaderProgramSet::State;
    ShadowPrograms().Acquire({{true, "Programs\\Shadow.psh"},
                              {false, "Programs\\Shadow_Directional.vsh"},
                              {false, "Programs\\Shadow_Point.vsh"},
                              {false, "Programs\\Shadow_Spot.vsh"},
                              {false, "Programs\\Shadow_Directional_Blended.vsh"},
                              {false, "Programs\\Shadow_Point_Blended.vsh"},
                              {false, "Programs\\Shadow_Spot_Blended.vsh"}},
                             {{S::kRender, 0, gfx::kRsLighting, 0}});
}

RenShaderRawGeometry::RenShaderRawGeometry(bool skinned)
    : RenShader(InternedName(skinned ? "RawGeometry_Blended" : "RawGeometry"),
                InternedName(skinned ? "RawGeometry_Blended" : "RawGeometry"), kRawPass),
      m_Skinned(skinned) {
    using S = ShaderProgramSet::State;
    // The order must match the enumerators: each group of three holds the pixel, the rigid and the
    // blended program, so kDepthVertexBlended = 8 is the ninth entry.
    RawPrograms().Acquire({{true, "Programs\\RawGeometry.psh"},
                           {false, "Programs\\RawGeometry.vsh"},
                           {false, "Programs\\RawGeometryBlended.vsh"},
                           {true, "Programs\\RenderNormals.psh"},
                           {false, "Programs\\RenderNormals.vsh"},
                           {false, "Programs\\RenderNormalsBlended.vsh"},
                           {true, "Programs\\RenderDepth.psh"},
                           {false, "Programs\\RenderDepth.vsh"},
                           {false, "Programs\\RenderDepthBlended.vsh"}},
                          {{S::kRender, 0, gfx::kRsLighting, 0}});
}

RenShaderRawGeometry::~RenShaderRawGeometry() { RawPrograms().Release(); }

RenShader* RenShaderRawGeometry::CheckPrograms() { return RawPrograms().Built({kRawPixel, kRawVertex}) ? this : nullptr; }

void RenShaderRawGeometry::Begin() {
    SetDeclaration(m_Skinned);
    if (m_Skinned) SetSkinConstant();
    const View* view = View::Current();
    // Without a current view the raw colour programs are used, as they are for modes other than
    // normals and depth.
    const int mode = view ? view->GetDebugViewMode() : View::kStandard;
    if (mode == View::kNormals || mode == View::kDepth) {
        const bool normals = mode == View::kNormals;
        RawPrograms().SetPixel(normals ? kNormalsPixel : kDepthPixel);
        RawPrograms().SetVertex(normals ? (m_Skinned ? kNormalsVertexBlended : kNormalsVertex)
                                        : (m_Skinned ? kDepthVertexBlended : kDepthVertex));
        VertexConstant(kRampRegister, {0.0f, 0.5f, 1.0f, 0.5f});
    } else {
        RawPrograms().SetPixel(kRawPixel);
        RawPrograms().SetVertex(m_Skinned ? kRawVertexBlended : kRawVertex);
    }
    SetMatrixConstant(kFrameRegister, ViewMatrix() * ProjectionMatrix());
    // Sent at each Begin because the register is shared with other shaders, for example the atlas
    // casters' colour.
    PixelConstant(0, g_RawColour);
    RawPrograms().ApplyStates();
}

void RenShaderRawGeometry::BindMaterial() {
    const View* view = View::Current();
    // Outside the depth view the texture register is left alone.
    if (!view || view->GetDebugViewMode() != View::kDepth) return;
    float k = 1.0f;
    // In a perspective matrix for row vectors this element is 1, which copies view depth into w;
    // in an orthographic one it is 0. So the scale stays 1 for an orthographic camera, and for a
    // perspective one it becomes the inverse viewing distance: 2000 gives 0.0005.
    if (ProjectionMatrix().m[2][3] >= 0.999f) {
        const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
        const float far = atmosphere ? atmosphere->m_ViewingDistance : 0.0f;
        // A far distance of 0 (or not finite) would give no depth at all.
        if (far > 0.0f && std::isfinite(far)) k = 1.0f / far;
    }
    VertexConstant(kTextureRegister, {0.0f, 0.0f, k, 0.0f});
}

void RenShaderRawGeometry::SetObject(RenSceneInstance* instance) { SetObjectConstants(instance, m_Skinned); }

void RenShaderRawGeometry::SetColour(float red, float green, float blue, float alpha) {
    g_RawColour = Vec4{red, green, blue, alpha};
    // Sent at once as well as stored, so a change between two draws of a running pass takes effect
    // without another Begin.
    PixelConstant(0, g_RawColour);
}

const Vec4& RenShaderRawGeometry::GetColour() { return g_RawColour; }

RenShader* RenShaderRawGeometry::Shared(bool skinned) {
    // Shared by every model of the program and never taken down: a model only points at it.
    static RenShaderRawGeometry* made[2] = {nullptr, nullptr};
    RenShaderRawGeometry*& slot = made[skinned ? 1 : 0];
    if (!slot) slot = new RenShaderRawGeometry(skinned);
    return slot;
}

namespace {

void ReadVec4(FileReader& reader, Vec4& out) {
    // With fewer than 16 bytes left nothing is consumed and the vector keeps its value, so it is
    // not left half read.
    if (reader.Size() - reader.Tell() < 16) return;
    reader.ReadU32(out.x).ReadU32(out.y).ReadU32(out.z).ReadU32(out.w);
}

void WriteVec4(FileWriter& writer, const Vec4& v) {
    writer.WriteU32(v.x);
    writer.WriteU32(v.y);
    writer.WriteU32(v.z);
    writer.WriteU32(v.w);
}

void KindsReadFlag(FileReader& reader, bool& out) {
    // Starts from the present value, so the flag holds if the read leaves the byte untouched. Any
    // non-zero byte counts as true, although the writer stores 1.
    uint8_t byte = out ? 1 : 0;
    reader.ReadU8(byte);
    out = byte != 0;
}

}  // namespace

// The record is 79 bytes: four vectors of 16, the power in 4, three flags of one byte and two
// blend factors of 4. Diffuse comes before ambient. Write must change together with this, since
// there are no tags or sizes by which a reader could find its place again.
bool RenMaterial::Read(FileReader& reader) {
    ReadVec4(reader, diffuse);
    ReadVec4(reader, ambient);
    ReadVec4(reader, specular);
    ReadVec4(reader, emissive);
    reader.ReadU32(power);
    KindsReadFlag(reader, generateShadows);
    KindsReadFlag(reader, alphaBlended);
    KindsReadFlag(reader, alphaTested);
    reader.ReadU32(srcBlend);
    reader.ReadU32(destBlend);
    return true;
}

void RenMaterial::Write(FileWriter& writer) const {
    WriteVec4(writer, diffuse);
    WriteVec4(writer, ambient);
    WriteVec4(writer, specular);
    WriteVec4(writer, emissive);
    writer.WriteU32(power);
    writer.WriteU8(generateShadows ? 1 : 0);
    writer.WriteU8(alphaBlended ? 1 : 0);
    writer.WriteU8(alphaTested ? 1 : 0);
    writer.WriteU32(srcBlend);
    writer.WriteU32(destBlend);
}

bool RenShaderMaterial::Read(FileReader& reader) {
    // The base class's fields come first in the stream. If they cannot be read the position is
    // unknown, so the material is not attempted and keeps its values.
    if (!RenShader::Read(reader)) return false;
    return m_Material.Read(reader);
}

bool RenShaderMaterial::Write(FileWriter& writer) {
    RenShader::Write(writer);
    m_Material.Write(writer);
    return true;
}

