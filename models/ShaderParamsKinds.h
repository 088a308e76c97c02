// The five shader parameter overrides, one per shader family a model instance may override:
// each owns a block of its family's class and declares, under the names of the overridden
// shader resource's properties and in its order, the values that fill the block. Colours read
// as bytes over 255 and write back rounding; floats pass unchanged.
#pragma once

#include <memory>
#include <vector>

#include "models/ShaderParams.h"
#include "render/shaders/RenShaderParamsGlow.h"
#include "render/shaders/RenShaderParamsPerLight.h"

// One property of a kind and the block entry it fills.
struct ShaderParamsField {
    enum Type { kColour, kFloat };
    const char* name;
    Type type;
    void* entry;  // Vec4 for a colour, float otherwise
    float initial = 0.0f;
};
using ShaderParamsFields = std::vector<ShaderParamsField>;

// The part the five share: the owned block and the properties as a table of fields.
template <class Block>
class ShaderParamsWith : public ShaderParams {
public:
    // A new block, bound to nothing and filed nowhere; its values are 0 until it is bound (it
    // then starts from the shader's values) or read.
    ShaderParamsWith() : m_Block(std::make_unique<Block>()) {}
    // The source's values and binding, filed nowhere (SetOwner files it).
    ShaderParamsWith(const ShaderParamsWith& other)
        : ShaderParams(other), m_Block(other.m_Block ? std::make_unique<Block>(*other.m_Block) : std::make_unique<Block>()) {}
    // The block goes first: it leaves its render instance before the override leaves the
    // registry.
    ~ShaderParamsWith() override { m_Block.reset(); }

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;
    RenShaderParams* GetRenderParams() override { return m_Block.get(); }
    Block& GetBlock() { return *m_Block; }

protected:
    virtual ShaderParamsFields Fields() = 0;
    // Properties beyond the table (the unlit kind's velocity).
    virtual void DeclareMore(PQVariableSet*) {}
    virtual void ReadMore(PQVariableSet*) {}
    virtual void WriteMore(PQVariableSet*) {}
    // Every entry of the table to 0.
    void ClearEntries();

    std::unique_ptr<Block> m_Block;
};

class ShaderParamsAnisotropic : public ShaderParamsWith<RenShaderParamsAnisotropic> {
    PQ_DECLARE_CLASS(ShaderParamsAnisotropic)
public:
    ShaderParamsAnisotropic();
    ShaderParamsAnisotropic(const ShaderParamsAnisotropic& other) = default;
    ShaderParams* Clone() const override { return new ShaderParamsAnisotropic(*this); }

protected:
    ShaderParamsFields Fields() override;
};

class ShaderParamsBumpSpec : public ShaderParamsWith<RenShaderParamsBumpSpec> {
    PQ_DECLARE_CLASS(ShaderParamsBumpSpec)
public:
    ShaderParamsBumpSpec();
    ShaderParamsBumpSpec(const ShaderParamsBumpSpec& other) = default;
    ShaderParams* Clone() const override { return new ShaderParamsBumpSpec(*this); }

protected:
    ShaderParamsFields Fields() override;
};

// The two scroll offsets have no property: they are exchanged with the shader's like the
// rest, so what the shader advanced while the block was in it stays with the override.
class ShaderParamsGlow : public ShaderParamsWith<RenShaderParamsGlow> {
    PQ_DECLARE_CLASS(ShaderParamsGlow)
public:
    ShaderParamsGlow();
    ShaderParamsGlow(const ShaderParamsGlow& other) = default;
    ShaderParams* Clone() const override { return new ShaderParamsGlow(*this); }

protected:
    ShaderParamsFields Fields() override;
};

class ShaderParamsTexBlend2 : public ShaderParamsWith<RenShaderParamsTexBlend2> {
    PQ_DECLARE_CLASS(ShaderParamsTexBlend2)
public:
    ShaderParamsTexBlend2();
    ShaderParamsTexBlend2(const ShaderParamsTexBlend2& other) = default;
    ShaderParams* Clone() const override { return new ShaderParamsTexBlend2(*this); }

protected:
    ShaderParamsFields Fields() override;
};

// The velocities are handed to the shader through its velocity setter at the exchange: a
// velocity of (0, 0) on either side puts the shader's scroll offsets back to 0.
class ShaderParamsUnlit : public ShaderParamsWith<RenShaderParamsUnlit> {
    PQ_DECLARE_CLASS(ShaderParamsUnlit)
public:
    ShaderParamsUnlit();
    ShaderParamsUnlit(const ShaderParamsUnlit& other) = default;
    ShaderParams* Clone() const override { return new ShaderParamsUnlit(*this); }

protected:
    ShaderParamsFields Fields() override;
    void DeclareMore(PQVariableSet* set) override;
    void ReadMore(PQVariableSet* set) override;
    void WriteMore(PQVariableSet* set) override;
};
