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

#include "core/InternedName.h"
#include "core/PQEnumTable.h"
#include "core/Serializable.h"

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
    ~RenShader() override = default;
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

private:
    InternedName m_Name;
    InternedName m_TypeName;
    uint32_t m_PassId = kDefaultPassId;
    eShaderRenderMode m_InstanceRenderMode = SHADERRENDERMODE_NORMAL;
    bool m_AlphaBlended = false;
};
