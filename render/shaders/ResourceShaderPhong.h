// ResourceShaderPhong: the shader resource of the bump-mapped, specular-lit material, the kind a
// plain model import makes for every material of its file. It owns a RenShaderBumpSpecular and
// shows its textures, colours, texture scales and offsets and flags as properties; "Blended"
// (the skinned variant) is read only when the shader is made and locked from then on.
//
// Its record inside a compiled model file is the shader's record alone.
#pragma once

#include <string>

#include "core/PQVariableTemplate.h"
#include "platform/math/MathTypes.h"
#include "render/shaders/ResourceShader.h"

class RenShaderBumpSpecular;

class ResourceShaderPhong : public ResourceShader {
    PQ_DECLARE_CLASS(ResourceShaderPhong)
public:
    ResourceShaderPhong();
    // Owns the shader; the texture names are taken from its textures.
    explicit ResourceShaderPhong(RenShaderBumpSpecular* shader);

    void DeclareVariables() override;
    void ReadVariables() override;
    void WriteVariables() override;

    // The shader from two empty textures, a white material and the name object name +
    // "_ActualShader", in pass 5.
    void CreateRenderShader(bool blended) override;
    void LoadTextures() override;

    // A new shader read from the record; false (keeping none) when its record fails.
    bool Read(FileReader& reader) override;
    // False without a shader.
    bool Write(FileWriter& writer) override;

    RenShaderBumpSpecular* GetBumpShader() const;
    const std::string& GetDiffuseName() const { return m_TexDiffuse; }
    const std::string& GetNormalName() const { return m_TexNormal; }

    // Colour conversions of the properties: 0xAARRGGBB to four floats, and back by rounding
    // (a value not below 1 gives 255, not above 0 gives 0).
    static Vec4 ColourToFloats(PQColour colour);
    static PQColour FloatsToColour(const Vec4& colour);

private:
    void TakeTextureNames();

    std::string m_TexDiffuse;
    std::string m_TexNormal;
};
