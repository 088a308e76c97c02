// The stand-ins the GL backend draws with when no program is set: program bodies written from
// the device's settings, under the same contract (and so the same prelude and epilogue) as
// program files. The backend's source files only.
#pragma once

#include <cstdint>
#include <string>

namespace gfx::gl {

// What the vertex stand-in depends on. Plain bytes, so that a key compares and hashes as its
// bytes.
struct FixedVertexKey {
    uint8_t pretransformed = 0;  // positions in pixels with rhw: no transform, no lighting
    uint8_t hasNormal = 0, hasColor0 = 0, hasColor1 = 0;
    uint8_t lighting = 0, specular = 0, localViewer = 0, normalize = 0;
    // Where each material colour comes from: 0 the material, 1 vertex colour 0, 2 vertex colour 1.
    uint8_t diffuseSource = 0, specularSource = 0, ambientSource = 0, emissiveSource = 0;
    uint8_t lightCount = 0;
    uint8_t lightType[8] = {};
    // Per stage: the coordinate set read (0-7), how coordinates are made (0 from the set, 1
    // camera-space normal, 2 camera-space position, 3 reflection vector, 4 sphere map), the
    // set's number of floats (1-4) and the texture transform (its count 0-4, 0x10 projected).
    uint8_t texSet[8] = {};
    uint8_t texGen[8] = {};
    uint8_t texDims[8] = {};
    uint8_t texTransform[8] = {};
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(this), sizeof *this); }
};

// What the pixel stand-in depends on: the texture stages up to the first disabled one.
struct FixedPixelKey {
    struct Stage {
        uint8_t colorOp = 0, colorArg0 = 0, colorArg1 = 0, colorArg2 = 0;
        uint8_t alphaOp = 0, alphaArg0 = 0, alphaArg1 = 0, alphaArg2 = 0;
        uint8_t resultArg = 0;
        uint8_t textureType = 0;  // 0 none, else kRTypeTexture, kRTypeCubeTexture or kRTypeVolumeTexture
    };
    Stage stages[8];
    uint8_t stageCount = 0;
    uint8_t specular = 0;
    std::string Bytes() const { return std::string(reinterpret_cast<const char*>(this), sizeof *this); }
};

// Uniforms of the stand-ins, set from the device's transforms, lights, material and stages.
enum FixedUniform {
    kUWorldViewProj,   // mat4
    kUWorldView,       // mat4
    kUNormalMatrix,    // mat3
    kUTexMatrix,       // mat4[8]
    kUViewport,        // vec4: x, y, width, height
    kULightDiffuse,    // vec4[8], and the other light arrays, in camera space
    kULightSpecular,
    kULightAmbient,
    kULightPosition,
    kULightDirection,
    kULightAttenuation,  // a0, a1, a2, range
    kULightSpot,         // cos(theta / 2), cos(phi / 2), falloff
    kUMatDiffuse,
    kUMatAmbient,
    kUMatSpecular,
    kUMatEmissive,
    kUMatPower,        // float
    kUGlobalAmbient,
    kUStageConstant,   // vec4[8]
    kFixedUniformCount
};
const char* FixedUniformName(FixedUniform uniform);

std::string FixedVertexBody(const FixedVertexKey& key);
std::string FixedPixelBody(const FixedPixelKey& key);

}  // namespace gfx::gl
