/*
 * Maps the named properties of each override kind onto the entries of its parameter block. A kind
 * describes its block as a table of name, type, address and first value, and the shared template
 * walks that table to clear, declare, read and write. Whatever does not fit the table goes through
 * DeclareMore, ReadMore and WriteMore, which run after it. The table's type must match the entry
 * it points to, since the addresses are untyped and cast by it.
 */
#include "models/ShaderParamsKinds.h"

#include "core/Builder.h"
#include "core/PQVariableTemplate.h"
#include "render/shaders/ResourceShaderLinks.h"
#include "render/shaders/ResourceShaderPhong.h"

// Built by name only as the kinds: the common base has no builder.
PQ_REGISTER_BUILDER(ShaderParamsAnisotropic);
PQ_REGISTER_BUILDER(ShaderParamsBumpSpec);
PQ_REGISTER_BUILDER(ShaderParamsGlow);
PQ_REGISTER_BUILDER(ShaderParamsTexBlend2);
PQ_REGISTER_BUILDER(ShaderParamsUnlit);

// ---- The shared part

template <class Block>
void ShaderParamsWith<Block>::ClearEntries() {
    // Sets zero and not the table's first value: a new block has a "DiffuseUScale" of 0, and only
    // a read of the declared property makes it 1.
    for (const ShaderParamsField& field : Fields()) {
        if (field.type == ShaderParamsField::kColour)
            *static_cast<Vec4*>(field.entry) = Vec4{0, 0, 0, 0};
        else
            *static_cast<float*>(field.entry) = 0.0f;
    }
}

template <class Block>
void ShaderParamsWith<Block>::DeclareVariables() {
    ShaderParams::DeclareVariables();
    PQVariableSet* set = GetVariableSet();
    // Table order is the order in which the properties are declared, with a kind's extra ones
    // last.
    for (const ShaderParamsField& field : Fields()) {
        if (field.type == ShaderParamsField::kColour) {
            // Named after it is made, with no value of its own.
            auto* colour = new PQVariableColour;
            colour->SetName(field.name);
            set->Add(colour);
        } else {
            // The first value counts when a script omits the property: a glow override read
            // without "GlowUScale" gets 1, even where the shader's own scale was captured just
            // before.
            set->Add(new PQVariableFloat(field.name, field.initial));
        }
    }
    DeclareMore(set);
}

template <class Block>
void ShaderParamsWith<Block>::ReadVariables() {
    // Goes first because it may bind the block and capture the shader's values, which would
    // otherwise wipe out what is read below.
    ShaderParams::ReadVariables();
    PQVariableSet* set = FindVariableSet();
    if (!set) return;
    for (const ShaderParamsField& field : Fields()) {
        if (field.type == ShaderParamsField::kColour) {
            if (auto* v = set->FindAs<PQVariableColour>(field.name))
                *static_cast<Vec4*>(field.entry) = ResourceShaderPhong::ColourToFloats(v->Get());
        } else if (auto* v = set->FindAs<PQVariableFloat>(field.name)) {
            *static_cast<float*>(field.entry) = v->Get();
        }
    }
    ReadMore(set);
    // Set only after the base's read, so a first binding made there still captures and block
    // members without a property start from the shader. A binding that comes later finds the flag
    // set and keeps the values read.
    m_HoldsValues = true;
}

template <class Block>
void ShaderParamsWith<Block>::WriteVariables() {
    ShaderParams::WriteVariables();
    PQVariableSet* set = GetVariableSet();
    for (const ShaderParamsField& field : Fields()) {
        // The property and the block hold a colour in different forms, so writing converts with
        // RoundedColour where reading uses ColourToFloats.
        if (field.type == ShaderParamsField::kColour) {
            if (auto* v = set->FindAs<PQVariableColour>(field.name))
                v->SetValue(shaderprops::RoundedColour(*static_cast<const Vec4*>(field.entry)));
        } else if (auto* v = set->FindAs<PQVariableFloat>(field.name)) {
            v->SetValue(*static_cast<const float*>(field.entry));
        }
    }
    WriteMore(set);
}

// The template's members are defined in this source file, so a block type can be used elsewhere
// only if it is instantiated here. A new kind needs a line here and a builder registration above.
template class ShaderParamsWith<RenShaderParamsAnisotropic>;
template class ShaderParamsWith<RenShaderParamsBumpSpec>;
template class ShaderParamsWith<RenShaderParamsGlow>;
template class ShaderParamsWith<RenShaderParamsTexBlend2>;
template class ShaderParamsWith<RenShaderParamsUnlit>;

// ---- The kinds

namespace {

// The material's three colours, first in each lit kind's properties.
template <class Block>
ShaderParamsFields Colours(Block& b) {
    // Colours give no first value, as DeclareVariables uses that of float fields alone.
    return {
        {"Ambient", ShaderParamsField::kColour, &b.ambient},
        {"Diffuse", ShaderParamsField::kColour, &b.diffuse},
        {"Specular", ShaderParamsField::kColour, &b.specular},
    };
}

// The three colours and the four UV scales of the bump-mapped kinds.
template <class Block>
ShaderParamsFields ColoursAndScales(Block& b) {
    // The table holds addresses inside the block passed in, so it is built afresh for each use and
    // must not outlive that block.
    ShaderParamsFields fields = Colours(b);
    fields.insert(fields.end(),
                  {
                      {"DiffuseUScale", ShaderParamsField::kFloat, &b.uvScale[0], 1.0f},
                      {"DiffuseVScale", ShaderParamsField::kFloat, &b.uvScale[1], 1.0f},
                      {"NormalUScale", ShaderParamsField::kFloat, &b.uvScale[2], 1.0f},
                      {"NormalVScale", ShaderParamsField::kFloat, &b.uvScale[3], 1.0f},
                  });
    return fields;
}

}  // namespace

// Clearing is left to each kind's constructor: during construction of the shared base, a call to
// Fields would not yet reach the kind's own table.
ShaderParamsAnisotropic::ShaderParamsAnisotropic() { ClearEntries(); }

ShaderParamsFields ShaderParamsAnisotropic::Fields() { return ColoursAndScales(*m_Block); }

ShaderParamsBumpSpec::ShaderParamsBumpSpec() { ClearEntries(); }

ShaderParamsFields ShaderParamsBumpSpec::Fields() {
    RenShaderParamsBumpSpec& b = *m_Block;
    ShaderParamsFields fields = ColoursAndScales(b);
    fields.insert(fields.end(),
                  {
                      {"DiffuseUOffset", ShaderParamsField::kFloat, &b.uvOffset[0], 0.0f},
                      {"DiffuseVOffset", ShaderParamsField::kFloat, &b.uvOffset[1], 0.0f},
                      {"NormalUOffset", ShaderParamsField::kFloat, &b.uvOffset[2], 0.0f},
                      {"NormalVOffset", ShaderParamsField::kFloat, &b.uvOffset[3], 0.0f},
                  });
    return fields;
}

ShaderParamsGlow::ShaderParamsGlow() {
    ClearEntries();
    // The scroll pair is not in the table, so ClearEntries does not reach it and it is zeroed by
    // hand.
    m_Block->m_ScrollU = m_Block->m_ScrollV = 0.0f;
}

ShaderParamsFields ShaderParamsGlow::Fields() {
    RenShaderParamsGlow& b = *m_Block;
    return {
        {"GlowUScale", ShaderParamsField::kFloat, &b.m_UScale, 1.0f},
        {"GlowVScale", ShaderParamsField::kFloat, &b.m_VScale, 1.0f},
        {"EmissiveFactor", ShaderParamsField::kFloat, &b.m_EmissiveFactor, 1.0f},
        {"GlowFactor", ShaderParamsField::kFloat, &b.m_GlowFactor, 1.0f},
    };
}

ShaderParamsTexBlend2::ShaderParamsTexBlend2() { ClearEntries(); }

ShaderParamsFields ShaderParamsTexBlend2::Fields() {
    RenShaderParamsTexBlend2& b = *m_Block;
    ShaderParamsFields fields = Colours(b);
    // The names are the keys scripts use, spaces included, and count from one while the array
    // counts from zero: "Texture 3 Scale" is textureScale[2].
    fields.insert(fields.end(),
                  {
                      {"Texture 1 Scale", ShaderParamsField::kFloat, &b.textureScale[0], 1.0f},
                      {"Texture 2 Scale", ShaderParamsField::kFloat, &b.textureScale[1], 1.0f},
                      {"Texture 3 Scale", ShaderParamsField::kFloat, &b.textureScale[2], 1.0f},
                  });
    return fields;
}

ShaderParamsUnlit::ShaderParamsUnlit() {
    ClearEntries();
    // Zeroed by hand for the same reason as the glow's scroll pair: the velocity lies outside the
    // table.
    m_Block->velocityU = m_Block->velocityV = 0.0f;
}

ShaderParamsFields ShaderParamsUnlit::Fields() {
    // Lists its colours itself instead of calling Colours, because this kind has no "Specular"
    // property.
    RenShaderParamsUnlit& b = *m_Block;
    return {
        {"Ambient", ShaderParamsField::kColour, &b.ambient},
        {"Diffuse", ShaderParamsField::kColour, &b.diffuse},
        {"PulseFrequency", ShaderParamsField::kFloat, &b.pulseFrequency, 0.0f},
    };
}

// The velocity's two components are handled together by the shaderprops helpers, so they go
// through these three hooks and not through two float fields. The hooks have to stay in step: a
// property read or written here must be the one declared here.
void ShaderParamsUnlit::DeclareMore(PQVariableSet* set) { shaderprops::DeclareVelocity(set); }

void ShaderParamsUnlit::ReadMore(PQVariableSet* set) {
    shaderprops::ReadVelocity(set, m_Block->velocityU, m_Block->velocityV);
}

void ShaderParamsUnlit::WriteMore(PQVariableSet* set) {
    shaderprops::WriteVelocity(set, m_Block->velocityU, m_Block->velocityV);
}
