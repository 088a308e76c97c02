/*
 * Draws items of four shader families one light at a time, through a shared table of vertex and
 * pixel program pairs. Programs, pairs and the state block live in an ImpClassState, filled by the
 * first RenShaderImpCore that uses it and emptied when the last one goes. Begin picks a pair from
 * the current light, pass and skinning and sends what holds for the whole pass; BindMaterial sends
 * the material through that pair; DrawItem and DrawItemList send matrices and instance changes,
 * then draw. EndMaterial and End put device states back. The order matters, because later steps
 * read m_Class.current and m_Terms as the earlier ones left them.
 */
#include "render/shaders/RenShaderImpCommon.h"

#include <algorithm>
#include <cstdio>

#include "platform/gfx/ProgramConstants.h"
#include "render/device/RenderDevice.h"
#include "render/device/RenderSettings.h"
#include "render/device/ShaderPrograms.h"
#include "render/pipelines/RenPipelineManager.h"
#include "render/scene/RenAtmosphere.h"
#include "render/scene/RenCamera.h"
#include "render/scene/RenItemDrawing.h"
#include "render/scene/RenLight.h"
#include "render/scene/RenLightTexLookups.h"
#include "render/scene/RenModelComponentRef.h"
#include "render/scene/RenSceneInstance.h"
#include "render/scene/RenderManager.h"
#include "render/scene/RenderScene.h"
#include "render/shaders/RenShaderCommon.h"
#include "render/shaders/RenShaderParams.h"
#include "render/shaders/RenShaderPerLight.h"
#include "render/states/FixedRenderObjects.h"
#include "render/states/RenState.h"
#include "render/textures/TextureHandle.h"

using ShaderCommon::PixelConstant;

// The order is fixed: ChooseSet returns an entry's position plus one, so 7 is "RigidVS_Spot" and
// 12 is "IndexedVS_Spot". The seven rigid programs come first because the two-texture blend builds
// just those.
const char* const kImpVertexEntryPoints[12] = {
    "RigidVS_Directional",   "RigidVS_DirectionalAveraged",   "RigidVS_DirectionalPreLit",
    "RigidVS_DirectionalPreLitAveraged", "RigidVS_Averaged", "RigidVS_Point",
    "RigidVS_Spot",          "IndexedVS_Directional",         "IndexedVS_DirectionalAveraged",
    "IndexedVS_Averaged",    "IndexedVS_Point",               "IndexedVS_Spot"};
// Several sets share a pixel program through kSetPixel. Set 9, for example, pairs
// "IndexedVS_DirectionalAveraged" with kSetPixel[8] = 1, which is "MainPS_DirectionalPreLit".
const char* const kImpPixelEntryPoints[5] = {"MainPS_Directional", "MainPS_DirectionalPreLit", "MainPS_Averaged",
                                             "MainPS_Point", "MainPS_Spot"};

namespace {

// The pixel program of each set (0-based into kImpPixelEntryPoints); the vertex program is the
// set's own number.
constexpr size_t kSetPixel[ImpClassState::kSetCount] = {0, 1, 1, 1, 2, 3, 4, 0, 1, 2, 3, 4};
// Sizes the arrays of vertex lights; VertexLightCount cuts longer lists to it, so raising it needs
// programs whose arrays are as long.
constexpr uint32_t kCommonMaxVertexLights = 5;
constexpr uint32_t kPaletteLimit = gfx::kMaxVertexConstants;

// Null while there is no render device; the helpers below then do nothing, and callers that use
// the device directly must test for null.
gfx::Device* CommonDevice() {
    RenderDevice* device = RenderDevice::Existing();
    return device ? device->GetDevice() : nullptr;
}

void SetRenderState(uint32_t state, uint32_t value) {
    if (gfx::Device* d = CommonDevice()) d->SetRenderState(state, value);
}
void SetSamplerState(uint32_t sampler, uint32_t state, uint32_t value) {
    if (gfx::Device* d = CommonDevice()) d->SetSamplerState(sampler, state, value);
}
void BindNormalisationCube(uint32_t stage) {
    if (gfx::Device* d = CommonDevice()) d->SetTexture(stage, RenLightTexLookups::Instance().GetNormalisationCube());
}
// A null handle leaves the stage with the texture it had.
void Bind(uint32_t stage, const TextureHandle* texture) {
    if (texture) ShaderCommon::SetTexture(stage, *texture);
}

// Whether the shader's items carry a bone palette: the "blended" of the family's ReadMaterial,
// read alone, since every item and every begin asks for it and rarely for the rest of the
// material (the two-texture blend has none).
bool MaterialBlended(ImpFamily family, RenShader* shader) {
    // The casts are unchecked, so the family must match the shader's real class.
    switch (family) {
        case ImpFamily::kAnisotropic: return static_cast<RenShaderBumpAnisotropic*>(shader)->blended;
        case ImpFamily::kBumpSpecular: return static_cast<RenShaderBumpSpecular*>(shader)->IsBlended();
        case ImpFamily::kOverlay: return static_cast<RenShaderOverlay*>(shader)->IsBlended();
        case ImpFamily::kTexBlend2: return false;
    }
    return false;
}

// Compares pointers with the atmosphere's light. Without an atmosphere no light counts as the main
// one, and the steps reserved for it are skipped.
bool IsMainLight(const RenLight* light) {
    const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
    return light && atmosphere && atmosphere->m_MainLight == light;
}
bool ShadowsDarkenInstances() {
    const int32_t shadows = RenderSettings::Shadows();
    return shadows == 1 || shadows == 4;
}
// The number of lights sent to the vertex program: 0 when the dynamic-lights setting is off, else
// the list's length cut to five, so eight lights give 5.
uint32_t VertexLightCount(const std::vector<RenLight*>& lights) {
    if (RenderSettings::GraphicsDynamicLights() == 0) return 0;
    return static_cast<uint32_t>(std::min<size_t>(lights.size(), kCommonMaxVertexLights));
}
Vec4 Scale(const Vec4& v, float k) { return {v.x * k, v.y * k, v.z * k, v.w * k}; }

// Collects the fixed states Begin applies at the start of a pass. The sampler units here must
// agree with the stages that Begin, BindMaterial and SetLightConstants fill: a unit set up as a
// cube lookup receives the normalisation cube, and the flat lookup receives a spot light's
// texture.
std::unique_ptr<RenStateBlock> MakeStates(ImpFamily family, ImpModel model) {
    std::vector<RenState*> settings;
    auto render = [&](uint32_t state, uint32_t value) { settings.push_back(new RenStateRender(state, value)); };
    auto sampler = [&](uint32_t unit, uint32_t state, uint32_t value) {
        settings.push_back(new RenStateSampler(unit, state, value));
    };
    auto wrap = [&](uint32_t unit) {
        sampler(unit, gfx::kSampAddressU, gfx::kTAddressWrap);
        sampler(unit, gfx::kSampAddressV, gfx::kTAddressWrap);
    };
    auto clamp = [&](uint32_t unit, bool w) {
        sampler(unit, gfx::kSampAddressU, gfx::kTAddressClamp);
        sampler(unit, gfx::kSampAddressV, gfx::kTAddressClamp);
        if (w) sampler(unit, gfx::kSampAddressW, gfx::kTAddressClamp);
    };
    auto filters = [&](uint32_t unit, uint32_t mag, uint32_t min, uint32_t mip) {
        sampler(unit, gfx::kSampMagFilter, mag);
        sampler(unit, gfx::kSampMinFilter, min);
        sampler(unit, gfx::kSampMipFilter, mip);
    };
    // A lookup: clamped, linear, with point mips (cube and volume) or none.
    auto lookup = [&](uint32_t unit, bool cube) {
        // The third address is clamped for cube and volume lookups alone, since a flat texture has
        // no W coordinate.
        clamp(unit, cube);
        filters(unit, gfx::kTexFLinear, gfx::kTexFLinear, cube ? gfx::kTexFPoint : gfx::kTexFNone);
    };
    auto anisotropic = [&](uint32_t unit, uint32_t min) {
        wrap(unit);
        filters(unit, gfx::kTexFLinear, min, gfx::kTexFLinear);
        sampler(unit, gfx::kSampMaxAnisotropy, 4);
    };
    render(gfx::kRsCullMode, gfx::kCullCcw);
    render(gfx::kRsLighting, 0);
    wrap(0);
    filters(0, gfx::kTexFLinear, gfx::kTexFLinear, gfx::kTexFLinear);
    if (family == ImpFamily::kTexBlend2) {
        wrap(1);
        filters(1, gfx::kTexFLinear, gfx::kTexFLinear, gfx::kTexFLinear);
        anisotropic(2, gfx::kTexFAnisotropic);
        lookup(3, true);
        lookup(4, false);
        lookup(5, true);
    } else {
        // One combination, the overlay under kSM2, minifies unit 1 linearly; the others use
        // anisotropic filtering there.
        const bool linearNormals = family == ImpFamily::kOverlay && model == ImpModel::kSM2;
        anisotropic(1, linearNormals ? gfx::kTexFLinear : gfx::kTexFAnisotropic);
        lookup(2, true);
        if (family == ImpFamily::kAnisotropic) {
            lookup(3, true);
            lookup(4, false);
            lookup(5, true);
        } else {
            lookup(3, false);
            lookup(4, true);
            lookup(5, false);
        }
    }
    // The block receives a bare pointer with no count, so this null marks the end of the list and
    // must stay last.
    settings.push_back(nullptr);
    auto block = std::make_unique<RenStateBlock>(settings.data());
    block->CreateDeviceBlock();
    return block;
}

}  // namespace

ImpClassState::ImpClassState() = default;
ImpClassState::~ImpClassState() = default;

// Counts itself as a user of the shared state and builds the programs just once: the first object
// does the work and later ones return at once. The sets are built last because they point at the
// programs and their constants.
RenShaderImpCore::RenShaderImpCore(ImpFamily family, ImpModel model, const char* programFile, ImpClassState& state)
    : m_Family(family), m_Model(model), m_ProgramFile(programFile), m_Class(state) {
    if (m_Class.users++ > 0) return;
    const std::string vertexProfile = RenPipelineManager::GetVertexProfile();
    const std::string pixelProfile = model == ImpModel::kSM15 ? std::string("ps_2_0") : RenPipelineManager::GetPixelProfile();
    // The two-texture blend has no skinned programs: its seven rigid ones only.
    const size_t vertexCount = family == ImpFamily::kTexBlend2 ? 7 : 12;
    for (size_t i = 0; i < vertexCount; ++i)
        m_Class.vertexPrograms.push_back(
            std::make_unique<RenVertexShader>(m_ProgramFile, kImpVertexEntryPoints[i], vertexProfile));
    for (const char* entry : kImpPixelEntryPoints)
        m_Class.pixelPrograms.push_back(std::make_unique<RenPixelShader>(m_ProgramFile, entry, pixelProfile));
    m_Class.states = MakeStates(family, model);
    BuildSets();
}

// The last user empties the shared state. The sets hold plain pointers to the programs, so they
// are cleared before the programs are destroyed, and currentIndex goes to 0 so that a later
// BuildSets does not restore a pair from the old ones.
RenShaderImpCore::~RenShaderImpCore() {
    if (--m_Class.users > 0) return;
    m_Class.sets = {};
    m_Class.current = {};
    m_Class.currentIndex = 0;
    m_Class.tables.clear();
    m_Class.vertexPrograms.clear();
    m_Class.pixelPrograms.clear();
    m_Class.states.reset();
    m_Class.paletteReported = false;
    m_Class.itemDevice = nullptr;
    m_Class.itemTable = nullptr;
}

bool RenShaderImpCore::Query() const {
    return m_Family == ImpFamily::kAnisotropic || m_Family == ImpFamily::kTexBlend2;
}

// BindMaterial takes the overlay's offset from here in place of the one it has already read; this
// form returns ReadMaterial's offset as it is.
Vec4 RenShaderImpCore::AdvanceScroll(RenShader* shader) const { return ReadMaterial(shader).uvOffset; }

// The pass number that CurrentPassId is compared with. A match selects the extended declaration
// for rigid parts, the pre-lit programs under a directional light, and PassLightsA instead of
// PassLightsB.
int32_t RenShaderImpCore::PreLitPass() const {
    return m_Family == ImpFamily::kOverlay ? int32_t(RenShaderOverlay::kPreLitPass) : RenderScene::kPrelitLightPass;
}

// Pairs each vertex program with its pixel program and looks the constants up by name once, so
// that drawing needs no name search. The handles belong to the programs' present constant tables,
// so this must run again when a table changes; RefreshSets sees to that.
void RenShaderImpCore::BuildSets() {
    m_Class.itemTable = nullptr;
    m_Class.tables.clear();
    m_Class.setCount = m_Class.vertexPrograms.size();
    // Constants that a family does not look up keep null handles in its sets.
    const bool hasUvOffset = m_Family == ImpFamily::kBumpSpecular || m_Family == ImpFamily::kOverlay;
    for (size_t i = 0; i < m_Class.setCount; ++i) {
        RenProgramSet set;
        RenVertexShader* vertex = m_Class.vertexPrograms[i].get();
        RenPixelShader* pixel = m_Class.pixelPrograms[kSetPixel[i]].get();
        auto v = [&](const char* name) { return vertex->GetConstant(name); };
        set.viewProjMat = v("g_ViewProjMat");
        set.worldMat = v("g_WorldMat");
        set.boneMat = v("g_BoneMat");
        set.viewPos = v("g_ViewPos");
        set.viewDir = v("g_ViewDir");
        set.uvScale = v("g_UVScale");
        if (hasUvOffset) set.uvOffset = v("g_UVOffset");
        if (m_Family != ImpFamily::kOverlay) set.alphaTestFaceFactors = v("g_AlphaTestFaceFactors");
        set.rayleighDensity = v("g_RayleighDensity");
        set.mieDensity = v("g_MieDensity");
        set.fogColor = v("g_FogColor");
        set.vertexLightCount = v("g_VertexLightCount");
        set.vertexLightDirPos = v("g_VertexLightDirPos");
        set.vertexLightAmbient = v("g_VertexLightAmbient");
        set.vertexLightDiffuse = v("g_VertexLightDiffuse");
        // The next few names are looked up in the vertex program here and some again in the pixel
        // program below, because both stages may use the same light value, each with a handle of
        // its own.
        set.pixelLightDirPos = v("g_PixelLightDirPos");
        set.spotDirAngleVertex = v("g_PixelSpotDirAngle");
        set.distanceFactorsVertex = v("g_PixelLightDistanceFactors");
        set.spotViewProj = v("g_PixelSpotViewProj");
        // An embedded or unbuilt pixel program has no table: its handles stay null.
        set.pixelTable = pixel->IsHLSL() && pixel->GetConstantTable();
        // Without a table Upload falls back to fixed register numbers.
        if (set.pixelTable) {
            auto p = [&](const char* name) { return pixel->GetConstant(name); };
            set.spotDirAnglePixel = p("g_PixelSpotDirAngle");
            set.pixelLightAmbient = p("g_PixelLightAmbient");
            set.pixelLightDiffuse = p("g_PixelLightDiffuse");
            set.pixelLightSpecular = p("g_PixelLightSpecular");
            set.distanceFactorsPixel = p("g_PixelLightDistanceFactors");
            if (m_Family == ImpFamily::kTexBlend2) set.blendNormalsFactor = p("g_BlendNormalsFactor");
        }
        set.vertex = vertex;
        set.pixel = pixel;
        m_Class.sets[i] = set;
    }
    // Keeps the table each program has now, null for one that did not compile. Vertex programs go
    // first, so tables[i] belongs to vertexPrograms[i]; Begin indexes it that way and RefreshSets
    // walks it in the same order.
    auto keep = [&](const RenShaderProgram& program) {
        const CompiledProgram* compiled = program.GetCompileResult();
        m_Class.tables.push_back(compiled ? compiled->constants : nullptr);
    };
    for (const auto& program : m_Class.vertexPrograms) keep(*program);
    for (const auto& program : m_Class.pixelPrograms) keep(*program);
    // The current set is a copy, so it is taken again here, or it would go on using handles of the
    // old tables. Index 0 means that no set has been chosen yet.
    if (m_Class.currentIndex > 0) m_Class.current = m_Class.sets[m_Class.currentIndex - 1];
}

// Rebuilds the sets when a program has another constant table than the one kept, found by
// comparing addresses. Twelve vertex and five pixel programs give 17 kept tables (12 for the
// two-texture blend); a different count, as before the first build, also means a rebuild.
void RenShaderImpCore::RefreshSets() {
    size_t i = 0;
    bool changed = m_Class.tables.size() != m_Class.vertexPrograms.size() + m_Class.pixelPrograms.size();
    auto same = [&](const RenShaderProgram& program) {
        if (changed) return;
        const gfx::ConstantTable* table = program.GetConstantTable();
        if (table != m_Class.tables[i++].get()) changed = true;
    };
    for (const auto& program : m_Class.vertexPrograms) same(*program);
    for (const auto& program : m_Class.pixelPrograms) same(*program);
    if (changed) BuildSets();
}

// Gives 1 for the skinned vertex layout, 2 for the extended one in the pre-lit pass and 0 for the
// plain one, the numbers Begin switches on. Skinning goes before the pre-lit pass, and the
// two-texture blend ignores it.
uint32_t RenShaderImpCore::ChooseDeclaration(bool blended) const {
    if (m_Family == ImpFamily::kTexBlend2) return CurrentPassId == PreLitPass() ? 2 : 0;
    if (blended) return 1;
    return CurrentPassId == PreLitPass() ? 2 : 0;
}

// Returns a set number counted from 1, or 0 when no light or an unhandled type gives no choice. A
// spot light gives 7 for a rigid part and 12 for a skinned one; a directional light outside the
// pre-lit pass with lights in PassLightsB gives 2 or 9, and with none 1 or 8.
uint32_t RenShaderImpCore::ChooseSet(bool blended) const {
    const RenLight* light = CurrentLight;
    if (!light) return 0;
    if (m_Family == ImpFamily::kTexBlend2) blended = false;
    switch (light->GetType()) {
        case RenLight::kPoint: return blended ? 11 : 6;
        case RenLight::kSpot: return blended ? 12 : 7;
        case RenLight::kDirectional:
            // Tested before the pass and the light lists, so this mode gives set 5 under a
            // directional light whatever they hold.
            if (LightPassTerms == 3) return 5;
            if (CurrentPassId == PreLitPass()) return PassLightsA.empty() ? 3 : 4;
            if (PassLightsB.empty()) return blended ? 8 : 1;
            return blended ? 9 : 2;
        default: return 0;
    }
}

// Sends a pixel constant by its handle when the SM15 model has a constant table, else to a fixed
// register. The two arguments name the same value, so a handle and its register must be changed
// together.
void RenShaderImpCore::Upload(const Vec4& value, RenProgramSet::Handle handle, uint32_t reg) const {
    const RenProgramSet& set = m_Class.current;
    if (m_Model == ImpModel::kSM15 && set.pixelTable) {
        if (set.pixel) set.pixel->SetVector(handle, value);
    } else {
        PixelConstant(reg, value);
    }
}

// Ambient goes to register 0, diffuse to 1 and specular to 2 on the numbered route.
void RenShaderImpCore::UploadTerms() const {
    const RenProgramSet& set = m_Class.current;
    Upload(m_Terms[0], set.pixelLightAmbient, 0);
    Upload(m_Terms[1], set.pixelLightDiffuse, 1);
    Upload(m_Terms[2], set.pixelLightSpecular, 2);
}

// ---- Begin, materials, End -----------------------------------------------------------------------

void RenShaderImpCore::Begin(RenShader* shader) {
    // Comes before the choice of set: a program rebuilt since the last begin has new handles, and
    // the copy taken below must hold those.
    RefreshSets();
    const bool blended = MaterialBlended(m_Family, shader);
    switch (ChooseDeclaration(blended)) {
        case 1: SkinnedModelVertexDecl().Set(); break;
        case 2: ExtendedModelVertexDecl().Set(); break;
        default: ModelVertexDecl().Set(); break;
    }
    const uint32_t chosen = ChooseSet(blended);
    // When nothing suits, the set from the previous begin stays in use. The upper bound matters
    // for the two-texture blend, which has 7 sets.
    if (chosen > 0 && chosen <= m_Class.setCount) {
        m_Class.current = m_Class.sets[chosen - 1];
        m_Class.currentIndex = chosen;
    }
    if (m_Class.states) m_Class.states->Apply();
    // The setting holds for the items until the next begin, which every pass makes: it is read
    // here rather than at each item.
    m_DarkenInstances = ShadowsDarkenInstances();
    const RenProgramSet& set = m_Class.current;
    // The items' matrices go to the device found here while the current set's vertex program
    // keeps the table it has now, which a change of device would have released: each item then
    // needs no call to find the device.
    m_Class.itemDevice = gfx::Ref<gfx::Device>(CommonDevice());
    m_Class.itemTable = nullptr;
    // With no set chosen the subtraction wraps to a huge index; the currentIndex test that comes
    // first in the condition keeps it from being used.
    const size_t vertexIndex = m_Class.currentIndex - 1;
    if (m_Class.currentIndex > 0 && vertexIndex < m_Class.tables.size() && set.vertex &&
        m_Class.tables[vertexIndex].get() == set.vertex->GetConstantTable())
        m_Class.itemTable = m_Class.tables[vertexIndex].get();
    RenVertexShader::SetCached(set.vertex);
    SetPixelShaderCached(set.pixel);

    RenLight* light = CurrentLight;
    const bool main = IsMainLight(light);
    // The stages follow the cube units of MakeStates. The anisotropic and two-texture families
    // take a cube on stage 5 for lights other than the main one, and its mip filter is set again
    // with it.
    switch (m_Family) {
        case ImpFamily::kBumpSpecular:
        case ImpFamily::kOverlay:
            BindNormalisationCube(2);
            BindNormalisationCube(4);
            break;
        case ImpFamily::kAnisotropic:
            BindNormalisationCube(2);
            if (!main) {
                BindNormalisationCube(5);
                SetSamplerState(5, gfx::kSampMipFilter, gfx::kTexFPoint);
            }
            break;
        case ImpFamily::kTexBlend2:
            BindNormalisationCube(3);
            if (!main) {
                BindNormalisationCube(5);
                SetSamplerState(5, gfx::kSampMipFilter, gfx::kTexFPoint);
            }
            break;
    }

    RenVertexShader* vertex = set.vertex;
    if (vertex) {
        vertex->SetMatrix(set.viewProjMat, FrameViewProjection);
        const Vec3 eye = ShaderCommon::CameraPosition();
        vertex->SetVector(set.viewPos, {eye.x, eye.y, eye.z, 0.0f});
        // The third column of the view matrix is the camera's depth axis in world space. Without a
        // camera the direction is +Z.
        Vec4 look{0.0f, 0.0f, 1.0f, 0.0f};
        if (const RenCamera* camera = RenCamera::Current()) {
            const Matrix44& v = camera->GetView();
            look = {v.m[0][2], v.m[1][2], v.m[2][2], 0.0f};
        }
        vertex->SetVector(set.viewDir, look);
        const RenAtmosphere* atmosphere = RenAtmosphere::Existing();
        if (atmosphere) {
            const float* s = atmosphere->GetScatteringConstants();
            vertex->SetVector(set.rayleighDensity, {s[0], s[1], s[2], s[3]});
            vertex->SetVector(set.mieDensity, {s[4], s[5], s[6], s[7]});
        }
        if (light) {
            const float scale = atmosphere ? atmosphere->m_InScatteringModifier : 1.0f;
            // The in-scattered colour goes with the diffuse and specular half of the lighting: it
            // is zero when LightPassTerms is 0, the mode in which ComputeTerms keeps ambient
            // alone. Otherwise a multiplier of 2 and a modifier of 0.5 give f = 1 and the light's
            // diffuse colour unscaled.
            const float f = light->GetMultiplier() * scale * (LightPassTerms == 0 ? 0.0f : 1.0f);
            const Vec4& d = light->GetDiffuse();
            vertex->SetVector(set.fogColor, {f * d.x, f * d.y, f * d.z, 0.0f});
        }
    }
    SetLightConstants(light);
    // Positions do not depend on the material, so they are sent once per begin; the colours do,
    // and follow in BindMaterial.
    if (main) SetVertexLightPositions(CurrentPassId == PreLitPass() ? PassLightsA : PassLightsB);
}

// Works through the set Begin chose, so it must follow Begin. It sends textures, placement, light
// terms and the states that depend on the material, and leaves in m_Terms the terms that instances
// start from.
void RenShaderImpCore::BindMaterial(RenShader* shader) {
    ImpMaterial material = ReadMaterial(shader);
    const RenProgramSet& set = m_Class.current;
    RenLight* light = CurrentLight;
    const bool main = IsMainLight(light);
    Bind(0, material.textures[0]);
    Bind(1, material.textures[1]);
    // The third texture goes to stage 3 and, under the main light, to stage 2 as well; under other
    // lights stage 2 holds the normalisation cube.
    if (m_Family == ImpFamily::kAnisotropic) {
        Bind(3, material.textures[2]);
        if (main)
            Bind(2, material.textures[2]);
        else
            BindNormalisationCube(2);
    } else if (m_Family == ImpFamily::kTexBlend2) {
        Bind(2, material.textures[2]);
    }
    // Replaces the offset before it is sent just below; moved after the upload, it would have no
    // effect on this bind.
    if (m_Family == ImpFamily::kOverlay) material.uvOffset = AdvanceScroll(shader);
    if (set.vertex) {
        set.vertex->SetVector(set.uvScale, material.uvScale);
        if (m_Family == ImpFamily::kBumpSpecular || m_Family == ImpFamily::kOverlay)
            set.vertex->SetVector(set.uvOffset, material.uvOffset);
    }
    // Both faces are drawn just when the material is alpha-tested as well as double-faced; the
    // double-faced flag by itself leaves back-face culling on.
    const bool faces = material.alphaTested && material.doubleFaced;
    if (m_Family == ImpFamily::kAnisotropic || m_Family == ImpFamily::kBumpSpecular) {
        if (set.vertex)
            set.vertex->SetVector(set.alphaTestFaceFactors, faces ? Vec4{1, 0, 0, 0} : Vec4{0, 1, 0, 0});
    } else if (m_Family == ImpFamily::kTexBlend2) {
        // This family is drawn opaque and culled whatever its material says, so End has no state
        // of its own to restore.
        if (set.vertex) set.vertex->SetVector(set.alphaTestFaceFactors, {0, 1, 0, 0});
        SetRenderState(gfx::kRsAlphaTestEnable, 0);
        SetRenderState(gfx::kRsCullMode, gfx::kCullCcw);
    }
    SetLightTerms(shader, material);
    const std::vector<RenLight*>& list = CurrentPassId == PreLitPass() ? PassLightsA : PassLightsB;
    const bool directional = light && light->GetType() == RenLight::kDirectional;
    // Reads as (bump-specular or overlay) ? main : directional, since the conditional binds more
    // loosely than the "or". The first two families send these colours for the main light alone,
    // the others for a directional light.
    const bool colours = m_Family == ImpFamily::kBumpSpecular || m_Family == ImpFamily::kOverlay ? main : directional;
    if (colours) SetVertexLightColours(list, material);
    if (m_Family == ImpFamily::kOverlay) {
        // The bias's bits go to the device unchanged.
        SetRenderState(gfx::kRsDepthBias, static_cast<uint32_t>(material.depthBias));
        return;
    }
    if (m_Family == ImpFamily::kTexBlend2) return;
    SetRenderState(gfx::kRsAlphaTestEnable, material.alphaTested ? 1 : 0);
    SetRenderState(gfx::kRsCullMode, faces ? gfx::kCullNone : gfx::kCullCcw);
    // The state block is applied in Begin and not per material, so EndMaterial has to undo this or
    // the next material would be drawn without mipmaps.
    if (material.alphaTested && material.ignoreMipmaps) SetSamplerState(0, gfx::kSampMipFilter, gfx::kTexFNone);
}

// Undoes the mip filter of BindMaterial. It reads the material again, so the alpha-test and mipmap
// flags must not change between the two calls. The two families that return here never reach the
// filter change in BindMaterial.
void RenShaderImpCore::EndMaterial(RenShader* shader) {
    if (m_Family == ImpFamily::kOverlay || m_Family == ImpFamily::kTexBlend2) return;
    const ImpMaterial material = ReadMaterial(shader);
    if (material.alphaTested && material.ignoreMipmaps) SetSamplerState(0, gfx::kSampMipFilter, gfx::kTexFLinear);
}

void RenShaderImpCore::End(RenShader*) {
    // Lets go of the device reference; SetBoneMatrices then looks the device up for itself until
    // the next Begin.
    m_Class.itemDevice = nullptr;
    m_Class.itemTable = nullptr;
    if (m_Family == ImpFamily::kTexBlend2) return;
    // The overlay changes the depth bias and the remaining two families alpha test and culling, so
    // each puts back what its BindMaterial set.
    if (m_Family == ImpFamily::kOverlay) {
        SetRenderState(gfx::kRsDepthBias, 0);
        return;
    }
    SetRenderState(gfx::kRsAlphaTestEnable, 0);
    SetRenderState(gfx::kRsCullMode, gfx::kCullCcw);
}

// ---- Light, instance and matrix constants --------------------------------------------------------

void RenShaderImpCore::SetLightTerms(RenShader*, const ImpMaterial& material) {
    if (!CurrentLight) return;
    const bool main = ComputeTerms(material);
    UploadTerms();
    // Register 3 receives the material's own specular colour, without the light's, in addition to
    // the product in the third term.
    if ((m_Family == ImpFamily::kBumpSpecular || m_Family == ImpFamily::kOverlay) && main)
        PixelConstant(3, material.specular);
    if (m_Family == ImpFamily::kTexBlend2)
        Upload({material.normalOnFirstOnly ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f}, m_Class.current.blendNormalsFactor, 5);
}

// Multiplies light by material into m_Terms without sending, so that an instance can change the
// terms first; returns whether the light is the main one. Mode 0 keeps ambient alone, mode 1 drops
// ambient, other modes keep both halves. A light ambient of 0.5 with k = 2 and a material ambient
// of 0.4 gives 0.4, or 0 in mode 1.
bool RenShaderImpCore::ComputeTerms(const ImpMaterial& material) {
    const PerLightShading::LightColours c = PerLightShading::CurrentLightColours();
    const int32_t mode = LightPassTerms;
    const float g1 = mode == 1 ? 0.0f : 1.0f, g0 = mode == 0 ? 0.0f : 1.0f;
    Vec4 a = Scale(c.ambient, c.k), d = Scale(c.diffuse, c.k), s = Scale(c.specular, c.k);
    a = {a.x * material.ambient.x * g1, a.y * material.ambient.y * g1, a.z * material.ambient.z * g1, 0.0f};
    d = {d.x * material.diffuse.x * g0, d.y * material.diffuse.y * g0, d.z * material.diffuse.z * g0, 0.0f};
    s = {s.x * material.specular.x * g0, s.y * material.specular.y * g0, s.z * material.specular.z * g0, 1.0f};
    // The w components carry switches, not light. An alpha-tested material gives 0 in the ambient
    // term and 0.01 in the diffuse one, others 1 and 0; the overlay also uses the specular w for
    // vertex alpha. The two-texture blend keeps 0, 0 and 1.
    switch (m_Family) {
        case ImpFamily::kTexBlend2: break;
        case ImpFamily::kOverlay:
            a.w = material.alphaTested ? 0.0f : 1.0f;
            d.w = material.alphaTested ? 0.01f : 0.0f;
            s.w = material.vertexAlpha ? 0.0f : 1.0f;
            break;
        default:
            a.w = material.alphaTested ? 0.0f : 1.0f;
            d.w = material.alphaTested ? 0.01f : 0.0f;
            break;
    }
    m_Terms[0] = a;
    m_Terms[1] = d;
    m_Terms[2] = s;
    return c.mainLight;
}

// Sends the light terms as one instance changes them: by its fade, its terrain shadow and the
// extra lights that reach it. The two-texture blend starts from the terms of the material's bind
// and restores them at the end; the other families compute them afresh, so one instance's changes
// do not pile up on the next.
void RenShaderImpCore::SetInstanceLightTerms(RenSceneInstance* instance, const ImpMaterial& material) {
    RenLight* light = CurrentLight;
    if (!instance || !light) return;
    const Vec4 saved[3] = {m_Terms[0], m_Terms[1], m_Terms[2]};
    if (m_Family != ImpFamily::kTexBlend2) {
        ComputeTerms(material);
        // With the fade flag set, the fade travels in the w components: a fraction of 0.3 becomes
        // -0.3 in the ambient term. Without the flag, BeginFade puts it in the alpha reference
        // instead.
        if (instance->IsFadeActive() && instance->GetFadeFlag()) {
            m_Terms[0].w = -instance->GetFadeFraction();
            m_Terms[1].w = 0.01f;
        }
    }
    bool changed = m_Family != ImpFamily::kTexBlend2;
    if (light->GetType() == RenLight::kDirectional && m_DarkenInstances) {
        // The shadow darkens diffuse and specular but not ambient: r = 0.25 turns a diffuse of 0.8
        // into 0.6, and r = 1 removes both.
        const float r = instance->GetTerrainShadow();
        if (r > 0.0f) {
            for (int i = 1; i <= 2; ++i) {
                m_Terms[i].x *= 1.0f - r;
                m_Terms[i].y *= 1.0f - r;
                m_Terms[i].z *= 1.0f - r;
            }
        }
        // Set even when r is 0: the device may still hold the terms of a shadowed instance drawn
        // before, and this one must write its own over them.
        changed = true;
    }
    // Lights from PassLightsC are summed on the CPU into the diffuse term. Outside the two-texture
    // blend this happens under the main light alone, so passes for other lights do not add them
    // again.
    const bool extraPass = (CurrentPassId == 5 || CurrentPassId == 6) && !PassLightsC.empty();
    const bool extra = m_Family == ImpFamily::kTexBlend2 ? extraPass : extraPass && IsMainLight(light);
    if (extra) {
        const Vec4 sum = RenShader::AccumulateExtraLights(instance, PassLightsC);
        m_Terms[1] = {m_Terms[1].x + sum.x, m_Terms[1].y + sum.y, m_Terms[1].z + sum.z, m_Terms[1].w + sum.w};
        changed = true;
    }
    if (m_Family == ImpFamily::kTexBlend2) {
        // Only the diffuse and specular terms go out; the object keeps its own.
        if (changed) {
            Upload(m_Terms[1], m_Class.current.pixelLightDiffuse, 1);
            Upload(m_Terms[2], m_Class.current.pixelLightSpecular, 2);
        }
        m_Terms[0] = saved[0];
        m_Terms[1] = saved[1];
        m_Terms[2] = saved[2];
        return;
    }
    UploadTerms();
    // This family receives the three terms a second time, as one block in pixel registers 5 to 7.
    if (m_Family == ImpFamily::kBumpSpecular) {
        const float v[12] = {m_Terms[0].x, m_Terms[0].y, m_Terms[0].z, m_Terms[0].w, m_Terms[1].x, m_Terms[1].y,
                             m_Terms[1].z, m_Terms[1].w, m_Terms[2].x, m_Terms[2].y, m_Terms[2].z, m_Terms[2].w};
        if (gfx::Device* d = CommonDevice()) d->SetPixelShaderConstantF(5, v, 3);
    }
}

// Sends the light's geometry, which no material changes, so Begin does it once. The
// direction-or-position constant holds the direction of a directional light, the projection origin
// of a spot and the position of a point light.
void RenShaderImpCore::SetLightConstants(RenLight* light) {
    const RenProgramSet& set = m_Class.current;
    RenVertexShader* vertex = set.vertex;
    const bool anisotropicForm = m_Family == ImpFamily::kAnisotropic || m_Family == ImpFamily::kTexBlend2;
    if (!light) {
        // With no light the anisotropic and two-texture families still receive a direction,
        // straight up the Y axis; the others keep what they had.
        if (anisotropicForm && vertex) vertex->SetVector(set.pixelLightDirPos, {0.0f, 1.0f, 0.0f, 0.0f});
        return;
    }
    const int32_t type = light->GetType();
    Vec3 p = light->GetPosition();
    if (type == RenLight::kDirectional) p = light->GetDirection();
    if (type == RenLight::kSpot) p = light->GetProjectionOrigin();
    if (vertex) vertex->SetVector(set.pixelLightDirPos, {p.x, p.y, p.z, 0.0f});
    if (type == RenLight::kSpot) {
        // The matrix is brought up to date only if the program has a constant for it, and before
        // it is read.
        if (set.spotViewProj) {
            if (!light->IsSpotMatrixValid()) light->UpdateSpotMatrix();
            if (vertex) vertex->SetMatrix(set.spotViewProj, light->GetSpotMatrix());
        }
        // The stage is the flat lookup unit of each family in MakeStates: 3 or 4. The anisotropic
        // and two-texture families keep the texture already bound when the light has none.
        TextureHandle& spot = light->GetSpotTexture();
        if (!anisotropicForm)
            ShaderCommon::SetTexture(3, spot);
        else if (spot.GetTexture())
            ShaderCommon::SetTexture(4, spot);
    }
    if (type == RenLight::kDirectional) return;
    // For a spot, y is the length left beyond the offset: an offset of 2 and a range of 10 give x
    // = 2 and y = 8. A point light puts its full range in y, and x depends on the family.
    Vec4 factors;
    if (type == RenLight::kSpot)
        factors = {light->GetSpotOffset(), light->GetRange() - light->GetSpotOffset(), light->GetAttenuation(), 0.0f};
    else
        factors = {anisotropicForm ? 1.0f : 0.0f, light->GetRange(), light->GetAttenuation(), 0.0f};
    if (vertex) vertex->SetVector(set.distanceFactorsVertex, factors);
    Upload(factors, set.distanceFactorsPixel, 4);
}

// Sends the count and the positions with ranges. An empty list sends nothing, not even a count; a
// filled list with dynamic lights turned off sends a count of 0.
void RenShaderImpCore::SetVertexLightPositions(const std::vector<RenLight*>& lights) {
    if (lights.empty()) return;
    const RenProgramSet& set = m_Class.current;
    if (!set.vertex) return;
    const uint32_t n = VertexLightCount(lights);
    set.vertex->SetInt(set.vertexLightCount, static_cast<int32_t>(n));
    if (!set.vertexLightDirPos) return;
    Vec4 entries[kCommonMaxVertexLights];
    for (uint32_t i = 0; i < kCommonMaxVertexLights; ++i) {
        if (i < n && lights[i]) {
            const Vec3& p = lights[i]->GetPosition();
            entries[i] = {p.x, p.y, p.z, lights[i]->GetRange()};
        } else {
            // The array is sent whole, so unused places and null lights get a light at y = -10000
            // with a range of 0.01, out of reach of ordinary geometry. With two lights, places 2
            // to 4 are filled this way.
            entries[i] = {0.0f, -10000.0f, 0.0f, 0.01f};
        }
    }
    set.vertex->SetVectorArray(set.vertexLightDirPos, entries, kCommonMaxVertexLights);
}

// Sends n colours in the order of the positions, so both calls must be given the same list.
void RenShaderImpCore::SetVertexLightColours(const std::vector<RenLight*>& lights, const ImpMaterial& material) {
    if (lights.empty()) return;
    const RenProgramSet& set = m_Class.current;
    const uint32_t n = VertexLightCount(lights);
    if (!set.vertex || !set.vertexLightDiffuse || n == 0) return;
    Vec4 entries[kCommonMaxVertexLights];
    for (uint32_t i = 0; i < n; ++i) {
        const RenLight* l = lights[i];
        if (!l) continue;
        // Half the multiplier scales the colour: a multiplier of 2 gives k = 1. The specular w is
        // scaled by k but not by the material.
        const float k = 0.5f * l->GetMultiplier();
        const Vec4& d = l->GetDiffuse();
        entries[i] = {k * d.x * material.diffuse.x, k * d.y * material.diffuse.y, k * d.z * material.diffuse.z,
                      k * l->GetSpecular().w};
    }
    set.vertex->SetVectorArray(set.vertexLightDiffuse, entries, n);
}

namespace {

// Writes the matrices transposed, as the program's table writes a matrix array, in one call.
void SendPalette(gfx::Device& device, uint32_t reg, const Matrix44* matrices, uint32_t count) {
    // Room for the whole constant bank, four floats per register. Nothing here checks count;
    // SetBoneMatrices has already refused a palette that would pass the bank's end.
    alignas(16) float data[kPaletteLimit * 4];
    for (uint32_t i = 0; i < count; ++i) {
        const Matrix44& m = matrices[i];
        // One matrix takes 16 floats, or four registers. Transposing moves m[3][0], for example,
        // to out[3], the w of the first register.
        float* out = data + i * 16;
        for (uint32_t r = 0; r < 4; ++r)
            for (uint32_t k = 0; k < 4; ++k) out[r * 4 + k] = m.m[k][r];
    }
    device.SetVertexShaderConstantF(reg, data, count * 4);
}

}  // namespace

[[gnu::always_inline]] inline bool RenShaderImpCore::SetBoneMatrices(RenItemModels* models, RenSceneInstance* instance,
                                       const RenModelComponentRef& item, bool blended) {
    // Returns false just when the part has more matrices than the constant or the register bank
    // can hold, and DrawOne then skips the item. True also covers a program without the constant,
    // where there is nothing to send.
    const RenProgramSet& set = m_Class.current;
    if (!set.boneMat || !set.vertex) return true;
    static constexpr Matrix44 identity{};
    const Matrix44* matrices = &identity;
    uint32_t count = 1;
    if (instance && models && item.component) {
        uint32_t available = 0;
        const Matrix44* first = models->GetObjectMatrices(*item.component, *instance, available);
        if (first && available > 0) {
            matrices = first;
            // A rigid part uses its first matrix even when more are available. With no instance,
            // component or matrices, the default matrix above is sent, so the previous item's does
            // not remain.
            count = blended ? available : 1;
        }
    }
    const uint64_t registers = uint64_t(count) * 4;
    // Computed in 64 bits so that a huge count cannot wrap round and pass the test. For a constant
    // of 200 registers, 50 matrices fit exactly and 51 need 204 and are refused.
    if (registers > set.boneMat->count || set.boneMat->reg + registers > kPaletteLimit) {
        // Reported once for the shared state, since the same part would otherwise print a line at
        // each draw.
        if (!m_Class.paletteReported) {
            m_Class.paletteReported = true;
            std::fprintf(stderr, "Shaders: %s: a part of %u matrices passes \"g_BoneMat\"; it is not drawn\n",
                         m_ProgramFile.c_str(), count);
        }
        return false;
    }
    // The palette goes straight to the device, transposed as the program's table writes a matrix
    // array (whole matrices only: the test above keeps it inside the constant), and, as the
    // table's writes, not at all while the program has no table or there is no device. A rigid
    // part's one matrix, the common case, is built in a small buffer of its own.
    const gfx::ConstantTable* table = set.vertex->GetConstantTable();
    if (!table) return true;
    gfx::Device* device = nullptr;
    // The device found in Begin serves only while the program still has the table seen there;
    // otherwise it is looked up again.
    if (table == m_Class.itemTable) [[likely]]
        device = m_Class.itemDevice.Get();
    else
        device = CommonDevice();
    if (!device) return true;
    if (count > 1) {
        SendPalette(*device, set.boneMat->reg, matrices, count);
        return true;
    }
    alignas(16) float data[16];
    const Matrix44& m = *matrices;
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t k = 0; k < 4; ++k) data[r * 4 + k] = m.m[k][r];
    device->SetVertexShaderConstantF(set.boneMat->reg, data, 4);
    return true;
}

// Turns on alpha testing and draws both faces for one fading instance; EndFade must follow its
// draw. Without the fade flag the alpha reference is the squared fraction in 255ths: 0.5 gives
// 63.75, cut to 63.
void RenShaderImpCore::BeginFade(RenSceneInstance* instance) {
    SetRenderState(gfx::kRsAlphaTestEnable, 1);
    if (!instance->GetFadeFlag()) {
        const float f = instance->GetFadeFraction();
        SetRenderState(gfx::kRsAlphaRef, static_cast<uint32_t>(f * f * 255.0f));
    }
    SetRenderState(gfx::kRsCullMode, gfx::kCullNone);
    const RenProgramSet& set = m_Class.current;
    if (set.vertex) set.vertex->SetVector(set.alphaTestFaceFactors, {1, 0, 0, 0});
}

// Returns to the alpha test, culling and face factors BindMaterial chose for this material. The
// reference goes back to 0, and the light terms are left to the caller.
void RenShaderImpCore::EndFade(const ImpMaterial& material) {
    const bool faces = material.alphaTested && material.doubleFaced;
    SetRenderState(gfx::kRsAlphaTestEnable, material.alphaTested ? 1 : 0);
    SetRenderState(gfx::kRsAlphaRef, 0);
    SetRenderState(gfx::kRsCullMode, faces ? gfx::kCullNone : gfx::kCullCcw);
    const RenProgramSet& set = m_Class.current;
    if (set.vertex) set.vertex->SetVector(set.alphaTestFaceFactors, faces ? Vec4{1, 0, 0, 0} : Vec4{0, 1, 0, 0});
}

// Sends again the numbers a parameter block may exchange: placement, light terms and vertex light
// colours. Textures and render states are not touched and stay as BindMaterial left them.
void RenShaderImpCore::ResendMaterial(RenShader* shader) {
    const ImpMaterial material = ReadMaterial(shader);
    const RenProgramSet& set = m_Class.current;
    if (set.vertex) {
        set.vertex->SetVector(set.uvScale, material.uvScale);
        if (m_Family == ImpFamily::kBumpSpecular || m_Family == ImpFamily::kOverlay)
            set.vertex->SetVector(set.uvOffset, material.uvOffset);
    }
    SetLightTerms(shader, material);
    if (CurrentLight && CurrentLight->GetType() == RenLight::kDirectional)
        SetVertexLightColours(CurrentPassId == PreLitPass() ? PassLightsA : PassLightsB, material);
}

// ---- Drawing -------------------------------------------------------------------------------------

[[gnu::always_inline]] inline RenShaderParams* RenShaderImpCore::FindParams(RenSceneInstance* instance,
                                                                           RenShader* shader, bool testSuppress) {
    // Returns the instance's block for this shader, or null when it has none or, if testSuppress
    // is set, when it suppresses its blocks.
    if (!instance) return nullptr;
    // Most shaders are named by no block at all: their items' instances are not asked. The answer
    // is kept for the shader until a block comes, goes or names another shader.
    const uint32_t generation = RenShaderParams::Generation();
    // The answer is kept for one shader at a time, so a run of items with the same shader asks
    // once. A new generation number makes a kept answer stale even for the same shader.
    if (shader != m_BlocksShader || generation != m_BlocksGeneration) {
        m_BlocksShader = shader;
        m_BlocksGeneration = generation;
        m_ShaderHasBlocks = RenShaderParams::AnyFor(shader);
    }
    if (!m_ShaderHasBlocks) return nullptr;
    RenShaderParams* params = instance->FindShaderParams(shader);
    // Whether the instance suppresses its blocks is asked only of one that holds one.
    if (params && testSuppress && instance->SuppressesShaderParams()) return nullptr;
    return params;
}

void RenShaderImpCore::SetWorldMatrix(RenItemModels* models, const RenModelComponentRef& item,
                                      RenSceneInstance* instance) {
    const RenProgramSet& set = m_Class.current;
    if (!set.vertex || !set.worldMat) return;
    // An instance that has an owner or attachments takes its first object matrix; others send the
    // default matrix. It is written in both cases, so the previous item's does not carry over.
    const bool own = instance && (instance->GetOwnerInstance() || instance->GetAttachedInstances());
    Matrix44 world{};
    uint32_t count = 0;
    const Matrix44* first =
        own && models && item.component ? models->GetObjectMatrices(*item.component, *instance, count) : nullptr;
    if (first && count > 0) world = *first;
    set.vertex->SetMatrix(set.worldMat, world);
}

void RenShaderImpCore::DrawInstance(RenItemModels* models, const RenModelComponentRef& item, RenSceneInstance* c,
                                    RenShaderParams* params) {
    RenShader* shader = item.shader;
    const auto resend = [this, shader] { ResendMaterial(shader); };
    // Must come before the material is read below, so that the read sees the block's values, and
    // it is a named local so that it lasts until after the draw.
    const RenShaderParamsExchange exchange(params, resend);
    const auto draw = [models, &item, c] {
        if (c) c->SetLastDrawnFrame(RenderManager::Instance().GetFrameNumber());
        if (models && item.component) models->DrawPrimitives(*item.component);
    };
    // The material as drawn (the instance's block in it) is read only on the ways that use it:
    // most instances keep the terms their material's bind sent.
    if (m_Family == ImpFamily::kTexBlend2) {
        SetInstanceLightTerms(c, ReadMaterial(shader));
    } else if (m_Family != ImpFamily::kOverlay && c) {
        const bool fading = c->IsFadeActive();
        const bool darken = m_DarkenInstances;
        const bool extra = (CurrentPassId == 5 || CurrentPassId == 6) && !PassLightsC.empty();
        // Reached for the anisotropic and bump-specular families. The fade states and the
        // instance's terms must both be on the device before the draw.
        if (fading || darken || extra) {
            const ImpMaterial drawn = ReadMaterial(shader);
            if (fading) BeginFade(c);
            SetInstanceLightTerms(c, drawn);
            draw();
            if (fading) {
                EndFade(drawn);
                // After a fade the material's own terms go back, since a later instance may draw
                // without sending any. With darkening on this is not needed: each later instance
                // sends its own.
                if (!darken) SetLightTerms(shader, drawn);
            }
            return;
        }
    }
    draw();
}

void RenShaderImpCore::DrawAttached(RenItemModels* models, const RenModelComponentRef& item,
                                    RenSceneInstance* instance, bool testSuppress) {
    // Draws the owner first and then its attachments, null entries skipped. The bone matrices
    // DrawOne sent for the owner serve them all, while blocks and light terms are looked up per
    // instance. The instance must not be null.
    DrawInstance(models, item, instance, FindParams(instance, item.shader, testSuppress));
    if (const std::vector<RenSceneInstance*>* attached = instance->GetAttachedInstances())
        for (RenSceneInstance* c : *attached)
            if (c) DrawInstance(models, item, c, FindParams(c, item.shader, testSuppress));
}

// Every item passes here: the ways an item rarely takes (an instance's block, a fade, terms an
// instance changes, attached instances, the two-texture blend's world matrix) leave for their own
// steps, so that the common draw is the part's matrices, the instance's stamp and the draw.
[[gnu::always_inline]] inline void RenShaderImpCore::DrawOne(const RenModelComponentRef& item, RenSceneInstance* instance,
                                                             bool testSuppress) {
    RenShader* shader = item.shader;
    if (!shader) return;
    const bool blended = MaterialBlended(m_Family, shader);
    // An attached instance is drawn in its owner's call, with its owner's matrices.
    const bool attachments = m_Family == ImpFamily::kBumpSpecular && blended && instance;
    // Such an instance may also come up as an item or list entry of its own; returning here keeps
    // it from being drawn twice.
    if (attachments && instance->GetOwnerInstance()) return;
    RenItemModels* models = RenItemModels::Get();
    if (m_Family == ImpFamily::kTexBlend2 && m_Model == ImpModel::kSM2) SetWorldMatrix(models, item, instance);
    if (!SetBoneMatrices(models, instance, item, blended)) return;
    if (attachments) {
        DrawAttached(models, item, instance, testSuppress);
        return;
    }
    if (instance) {
        RenShaderParams* params = FindParams(instance, shader, testSuppress);
        // Must cover each case in which DrawInstance changes the terms; a case left out here would
        // take the short way and draw with the material's terms.
        const bool instanceTerms =
            m_Family == ImpFamily::kTexBlend2 ||
            (m_Family != ImpFamily::kOverlay &&
             (instance->IsFadeActive() || m_DarkenInstances ||
              ((CurrentPassId == 5 || CurrentPassId == 6) && !PassLightsC.empty())));
        if (params || instanceTerms) {
            DrawInstance(models, item, instance, params);
            return;
        }
        // The short way does not pass DrawInstance, so the frame stamp is made here too.
        instance->SetLastDrawnFrame(RenderManager::Instance().GetFrameNumber());
    }
    if (models && item.component) models->DrawPrimitives(*item.component);
}

void RenShaderImpCore::DrawItem(const RenModelComponentRef& item, RenSceneInstance* instance) {
    DrawOne(item, instance, true);
}

void RenShaderImpCore::DrawItemList(const RenModelComponentRef& item, const std::vector<RenSceneInstance*>& instances) {
    // The overlay and two-texture-blend lists use an instance's blocks whatever its suppressing value.
    const bool testSuppress = m_Family == ImpFamily::kBumpSpecular || m_Family == ImpFamily::kAnisotropic;
    for (RenSceneInstance* instance : instances) DrawOne(item, instance, testSuppress);
}
