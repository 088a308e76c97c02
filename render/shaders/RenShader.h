// RenShader: the base of every material shader. One object per material (a shader resource's
// shader, a model's imported material, the shared shadow shader) knows its program setup by
// its type name, draws into the render pass its pass id names, and carries two render modes:
// its own (the instance render mode) and one shared by every shader of its class (the type
// render mode), which the shader classes keep and the shader resources show as properties.
//
// Its stored form is a record: the type name and the name, each ending in a zero byte, then
// the pass id (u32, little-endian); each shader class appends its own fields after it.
#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "core/InternedName.h"
#include "core/PQEnumTable.h"
#include "core/Serializable.h"
#include "platform/math/MathTypes.h"

class RenLight;
class RenModelComponent;
struct RenModelComponentRef;
class RenSceneInstance;
class RenShaderParams;
class RenShaderManager;
class RenShader;

// A shader class's drawing for the active frame pipeline: it takes over Begin, BindMaterial,
// EndMaterial and End of the shaders of that class (RenShader::BindImp) and draws their items.
class RenShaderImp {
public:
    virtual ~RenShaderImp() = default;
    // The item once for each instance of the list, in order.
    virtual void DrawItemList(const RenModelComponentRef& item, const std::vector<RenSceneInstance*>& instances) {
        for (RenSceneInstance* instance : instances) DrawItem(item, instance);
    }
    virtual void ReservedDraw(void*, void*, void*) {}
    // The item for one instance, or for none (the pre-lit pass).
    virtual void DrawItem(const RenModelComponentRef& item, RenSceneInstance* instance) = 0;
    virtual void Begin(RenShader* shader) = 0;
    virtual void BindMaterial(RenShader* shader) = 0;
    virtual void ReservedMaterial(void*, void*) {}
    virtual void EndMaterial(RenShader* shader) = 0;
    virtual void End(RenShader* shader) = 0;
    virtual bool Query() const { return true; }
};

// How a shader draws: not at all, as lines, or normally ("Type Render Mode",
// "Instance Render Mode", a model's "Render Mode").
enum eShaderRenderMode : int32_t {
    SHADERRENDERMODE_DISABLE = 0,
    SHADERRENDERMODE_LINES = 1,
    SHADERRENDERMODE_NORMAL = 2,
};
PQ_ENUM_TABLE(eShaderRenderMode);

class RenShader : public Serializable {
public:
    static constexpr uint32_t kDefaultPassId = 5;

    // Empty names, the default pass, drawn normally; filled by Read.
    RenShader();
    RenShader(const InternedName& typeName, const InternedName& name, uint32_t passId);
    // A shader that goes while current is forgotten without ending it. Every shader is in the
    // shader registry (RenShaderManager) from construction to destruction.
    ~RenShader() override;
    RenShader(const RenShader&) = delete;
    RenShader& operator=(const RenShader&) = delete;

    // The record above. A record that ends before its pass id keeps the pass id as it was and
    // answers false; the names stop at the end of the data.
    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    // The render mode of the shader's class. The base has none of its own: it answers "Normal"
    // and ignores a new mode; classes that keep one override both.
    virtual eShaderRenderMode GetTypeRenderMode() const { return SHADERRENDERMODE_NORMAL; }
    virtual void SetTypeRenderMode(eShaderRenderMode) {}

    eShaderRenderMode GetInstanceRenderMode() const { return m_InstanceRenderMode; }
    void SetInstanceRenderMode(eShaderRenderMode mode) { m_InstanceRenderMode = mode; }

    const InternedName& GetName() const { return m_Name; }
    void SetName(const InternedName& name) { m_Name = name; }
    const InternedName& GetTypeName() const { return m_TypeName; }
    uint32_t GetPassId() const { return m_PassId; }
    void SetPassId(uint32_t passId) { m_PassId = passId; }

    // Whether the shader blends its items over what is drawn ("Alpha Blended"): such items are
    // drawn after the opaque ones.
    bool IsAlphaBlended() const { return m_AlphaBlended; }
    void SetAlphaBlended(bool blended) { m_AlphaBlended = blended; }

    // The shader that draws this shader's items on the current device, or null when the device
    // cannot draw them. The base draws its own items.
    virtual RenShader* CheckPrograms() { return this; }
    // The index of the program set the shader uses on the current device; the base has one.
    virtual uint32_t GetProgramVariant() const { return 0; }
    virtual void SetProgramVariant(uint32_t) {}
    // The implementation of the shader's class for the active pipeline; null draws through the
    // shader's own operations.
    virtual RenShaderImp* GetImp() const { return nullptr; }

    // ---- Drawing. A shader's class-wide setup (Begin, End) runs when the type name changes, its
    // material (BindMaterial, EndMaterial) when the shader object changes, nothing between
    // consecutive items of one shader. The base sets nothing.
    virtual void Begin() {}
    virtual void BindMaterial() {}
    // Per-object constants for one instance (null in the pre-lit light pass, 4).
    virtual void SetObject(RenSceneInstance* instance) { (void)instance; }
    virtual void EndMaterial() {}
    virtual void End() {}

    // Draws the component for every visible instance of its model in the current scene, binding
    // this shader first. The shadow-volume pass (pass id 2) skips instances that cast no shadow
    // and those culled as too small unless they were drawn in this frame.
    void Render(RenModelComponent* component);
    // The same for one instance; a shadow-volume instance that is skipped ends it before binding.
    void RenderLit(RenModelComponent* component, RenSceneInstance* instance);
    // The component being drawn, for the classes' SetObject.
    static RenModelComponent* CurrentComponent();
    // The shader whose Begin and BindMaterial are in effect, or null.
    static RenShader* Current();
    // Ends the current shader (through its implementation when it has one, else its own
    // EndMaterial and End) and forgets it: the next draw binds again.
    static void EndCurrent();
    // Makes this shader current through its class's implementation; nothing without one. A
    // current shader of the same type name and program variant only changes the material; a
    // current shader drawn without implementation is not ended here.
    void BindImp();

    // The bone palette assembled for the vertex constants from c15 on: three registers per bone,
    // as many floats as the device has registers from c15 up (never fewer than none).
    static std::vector<float>& BoneConstants();
    // How many bones fit between c15 and the device's last vertex constant.
    static uint32_t MaxPaletteBones();

    // The extra light the point and spot lights of the list shed on the instance's box, for the
    // direct term of the per-light shaders: per light whose sphere (a spot's starts at its
    // offset) reaches the box, 0.5 x (1 - max(attenuation + 0.1, 1) x q^2) x its diffuse colour,
    // q the box's squared distance over the squared radius; a spot only when the box centre falls
    // in its cone within its range. Lights without reach add nothing; the sum's w is 0.
    static Vec4 AccumulateExtraLights(RenSceneInstance* instance, const std::vector<RenLight*>& lights);

    // The smallest projected size, in pixels, an instanced model's instance is drawn at: the
    // model detail threshold scaled by the display mode's width over 1024; the unscaled value
    // (0 or less: no size test) in `unscaled`.
    static float InstanceSizeThreshold(uint32_t modeWidth, int32_t* unscaled = nullptr);

private:
    friend class RenShaderManager;
    // Makes this shader current by the rules above, counting the changes.
    void Bind();
    // Whether an instanced model's instance is left out by the screen-size test (flagging it).
    bool CullsInstance(RenModelComponent& component, RenSceneInstance& instance, bool& prepared);
    // The instance's parameter block for this shader, or null (none at a coarser detail level).
    RenShaderParams* InstanceParams(RenSceneInstance& instance) const;
    void DrawInstance(RenModelComponent& component, RenSceneInstance& instance, RenSceneInstance* object);
    bool SkipsShadow(const RenSceneInstance& instance) const;

    InternedName m_Name;
    InternedName m_TypeName;
    uint32_t m_PassId = kDefaultPassId;
    eShaderRenderMode m_InstanceRenderMode = SHADERRENDERMODE_NORMAL;
    bool m_AlphaBlended = false;
    std::list<RenShader*>::iterator m_RegistryPosition;
    bool m_Registered = false;
};
