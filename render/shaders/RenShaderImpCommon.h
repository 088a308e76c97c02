// What the shader implementations of the two programmable pipelines share: the program sets of a
// class (a vertex and a pixel program of the class's program file with the handles of their named
// constants), the class-wide state every object of a class uses, and the steps that turn the
// current light, the bound material and the drawn instance into program constants.
//
// Four families draw the items of four material shader classes (bump-specular, anisotropic,
// overlay, two-texture blend); each family has a member per shader model (SM15, SM2). The members
// of a family run the same logic; an SM2 member writes the pixel light constants straight into the
// pixel registers, an SM15 member by name while its pixel program has a constant table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/MathTypes.h"
#include "platform/os/RefCounted.h"
#include "render/shaders/RenShader.h"

class RenItemModels;
class RenLight;
class RenPixelShader;
class RenShaderParams;
class RenStateBlock;
class RenVertexShader;
class TextureHandle;
namespace gfx {
class ConstantTable;
class Device;
struct ProgramConstant;
}  // namespace gfx

// One vertex and one pixel program and the handles of their named constants. A handle is null
// when the program has no table or lacks the name; a null handle's constant is never set.
struct RenProgramSet {
    using Handle = const gfx::ProgramConstant*;
    Handle viewProjMat = nullptr, worldMat = nullptr, boneMat = nullptr, viewPos = nullptr, viewDir = nullptr,
           uvScale = nullptr, uvOffset = nullptr, alphaTestFaceFactors = nullptr, rayleighDensity = nullptr,
           mieDensity = nullptr, fogColor = nullptr, vertexLightCount = nullptr, vertexLightDirPos = nullptr,
           vertexLightAmbient = nullptr, vertexLightDiffuse = nullptr, pixelLightDirPos = nullptr,
           spotDirAngleVertex = nullptr, spotDirAnglePixel = nullptr, pixelLightAmbient = nullptr,
           pixelLightDiffuse = nullptr, pixelLightSpecular = nullptr, distanceFactorsVertex = nullptr,
           distanceFactorsPixel = nullptr, spotViewProj = nullptr, blendNormalsFactor = nullptr;
    RenVertexShader* vertex = nullptr;
    RenPixelShader* pixel = nullptr;
    // Whether the pixel program had a constant table when the set was built.
    bool pixelTable = false;
};

// The families and the shader models of the implementations.
enum class ImpFamily : uint8_t { kAnisotropic, kBumpSpecular, kOverlay, kTexBlend2 };
enum class ImpModel : uint8_t { kSM15, kSM2 };

// What an implementation reads of the bound shader, read afresh at each use so that a parameter
// block swapped into the shader shows.
struct ImpMaterial {
    const TextureHandle* textures[3] = {};  // stages 0 and 1, then the anisotropic map (anisotropic)
                                            // or the normal map (two-texture blend, stage 2)
    Vec4 uvScale{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 uvOffset;  // bump-specular: its offsets; overlay: its current scroll values
    Vec4 ambient{1.0f, 1.0f, 1.0f, 1.0f}, diffuse{1.0f, 1.0f, 1.0f, 1.0f}, specular{1.0f, 1.0f, 1.0f, 1.0f};
    bool alphaTested = false, blended = false, doubleFaced = false, ignoreMipmaps = false;
    bool vertexAlpha = false;       // overlay
    bool normalOnFirstOnly = false;  // two-texture blend
    int32_t depthBias = 0;           // overlay
};

// The class-wide part of an implementation class: its programs, its sets, the set the last Begin
// chose and its state block. Made by the class's first object, given back by its last.
struct ImpClassState {
    static constexpr size_t kSetCount = 12;
    ImpClassState();
    ~ImpClassState();
    int32_t users = 0;
    std::vector<std::unique_ptr<RenVertexShader>> vertexPrograms;  // by vertex entry point order
    std::vector<std::unique_ptr<RenPixelShader>> pixelPrograms;
    std::array<RenProgramSet, kSetCount> sets{};
    size_t setCount = 0;
    RenProgramSet current{};
    // The set Begin chose last (1-based, 0 none yet), for tests and the benchmark.
    uint32_t currentIndex = 0;
    std::unique_ptr<RenStateBlock> states;
    // The tables the handles point into; held so that a rebuilt program (a device reset) shows as
    // a different table and the sets are built again before the next Begin.
    std::vector<std::shared_ptr<const gfx::ConstantTable>> tables;
    // A part with more matrices than "g_BoneMat" or the register file holds is reported once.
    bool paletteReported = false;
    // The device the last Begin found, for the items' matrices until the End, and the table the
    // current set's vertex program had then (one of `tables`, so no later table can take its
    // address). Every change of device releases the programs' tables first: while the vertex
    // program still has that table, the device is the one found. The reference keeps the device
    // object alive should the render device go while a shader is current.
    plat::Ref<gfx::Device> itemDevice;
    const gfx::ConstantTable* itemTable = nullptr;
};

// The names of the programs, in the order they are made, and the pairs of the sets (1-based).
extern const char* const kImpVertexEntryPoints[12];
extern const char* const kImpPixelEntryPoints[5];

// The generic implementation; each concrete class fixes its family, shader model, program file and
// class state.
class RenShaderImpCore : public RenShaderImp {
public:
    ~RenShaderImpCore() override;

    void DrawItemList(const RenModelComponentRef& item, const std::vector<RenSceneInstance*>& instances) override;
    void DrawItem(const RenModelComponentRef& item, RenSceneInstance* instance) override;
    void Begin(RenShader* shader) override;
    void BindMaterial(RenShader* shader) override;
    void EndMaterial(RenShader* shader) override;
    void End(RenShader* shader) override;
    bool Query() const override;

    ImpFamily GetFamily() const { return m_Family; }
    ImpModel GetModel() const { return m_Model; }
    const ImpClassState& GetClassState() const { return m_Class; }
    // The light terms the object holds (ambient, diffuse, specular).
    const Vec4* GetLightTerms() const { return m_Terms; }
    // The 1-based number of the set a Begin would choose now for the shader's class, 0 when the
    // current light's type keeps the set; and the vertex declaration it would take (0 rigid,
    // 1 blended, 2 pre-lit).
    uint32_t ChooseSet(bool blended) const;
    uint32_t ChooseDeclaration(bool blended) const;

    // What the implementation reads of a shader of its class.
    virtual ImpMaterial ReadMaterial(RenShader* shader) const = 0;
    // The overlay's scroll advance (the other families answer their offsets unchanged).
    virtual Vec4 AdvanceScroll(RenShader* shader) const;

protected:
    RenShaderImpCore(ImpFamily family, ImpModel model, const char* programFile, ImpClassState& state);

private:
    // The pass whose items are pre-lit: 9 for the overlay, else 4.
    int32_t PreLitPass() const;
    // Builds the sets from the programs' current constant tables.
    void BuildSets();
    // Rebuilds the sets when a program was built again since.
    void RefreshSets();
    void Upload(const Vec4& value, RenProgramSet::Handle handle, uint32_t reg) const;
    void UploadTerms() const;
    // Steps of the light terms without sending them; true for the atmosphere's main light.
    bool ComputeTerms(const ImpMaterial& material);
    void SetLightTerms(RenShader* shader, const ImpMaterial& material);
    void SetInstanceLightTerms(RenSceneInstance* instance, const ImpMaterial& material);
    void SetLightConstants(RenLight* light);
    void SetVertexLightPositions(const std::vector<RenLight*>& lights);
    void SetVertexLightColours(const std::vector<RenLight*>& lights, const ImpMaterial& material);
    // False when the part cannot be drawn (its palette does not fit).
    bool SetBoneMatrices(RenItemModels* models, RenSceneInstance* instance, const RenModelComponentRef& item,
                         bool blended);
    void BeginFade(RenSceneInstance* instance);
    void EndFade(const ImpMaterial& material);
    // The constants a parameter-block swap changes, sent again from the shader's values.
    void ResendMaterial(RenShader* shader);
    // The instance's block for the shader, null when it holds none or its blocks are suppressed.
    RenShaderParams* FindParams(RenSceneInstance* instance, RenShader* shader, bool testSuppress);
    // The two-texture blend's SM2 programs take the world matrix of an attached instance's part.
    void SetWorldMatrix(RenItemModels* models, const RenModelComponentRef& item, RenSceneInstance* instance);
    // One instance's draw of the item, its matrices sent: `params` exchanged around it and the
    // light terms the instance changes sent before it.
    void DrawInstance(RenItemModels* models, const RenModelComponentRef& item, RenSceneInstance* c,
                      RenShaderParams* params);
    // The owner's draw and then its attached instances', with the owner's matrices.
    void DrawAttached(RenItemModels* models, const RenModelComponentRef& item, RenSceneInstance* instance,
                      bool testSuppress);
    void DrawOne(const RenModelComponentRef& item, RenSceneInstance* instance, bool testSuppress);

    ImpFamily m_Family;
    ImpModel m_Model;
    std::string m_ProgramFile;
    ImpClassState& m_Class;
    Vec4 m_Terms[3];
    // Whether the shadows setting darkens instances in the terrain's shadow, as of the last Begin.
    bool m_DarkenInstances = false;
    // Whether a block names the shader last asked about, as of the blocks' generation then.
    const RenShader* m_BlocksShader = nullptr;
    uint32_t m_BlocksGeneration = 0;
    bool m_ShaderHasBlocks = false;
};
