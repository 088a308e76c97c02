/*
 * Builds GLSL source text for draws that have no program of their own. A vertex key or a pixel key
 * is turned into the body of a main function by plain string appending; choices held in the key
 * are settled while the text is written, and values such as matrices, lights and colours are left
 * to uniforms. The two bodies meet in vD0, vD1 and vT0 to vT7, which the vertex body writes and
 * the pixel body reads. Attributes, samplers and some uniforms, such as tol_TextureFactor, are
 * used without being declared here, so the text needs a prelude in front of it. Nothing is kept
 * between calls.
 */
#include "platform/gfx/GlFixedFunction.h"

#include <string>

#include "platform/gfx/GfxTypes.h"

namespace gfx::gl {

namespace {

// Indexed by FixedUniform, so the order must follow the enum exactly. A name left out would still
// compile, shift those after it and leave a null at the end.
constexpr const char* kUniformNames[kFixedUniformCount] = {
    "tol_WorldViewProj", "tol_WorldView",    "tol_NormalMatrix", "tol_TexMatrix",     "tol_Viewport",
    "tol_LightDiffuse",  "tol_LightSpecular", "tol_LightAmbient", "tol_LightPosition", "tol_LightDirection",
    "tol_LightAttenuation", "tol_LightSpot",  "tol_MatDiffuse",   "tol_MatAmbient",    "tol_MatSpecular",
    "tol_MatEmissive",   "tol_MatPower",      "tol_GlobalAmbient", "tol_StageConstant",
};

std::string N(uint32_t i) { return std::to_string(i); }

// The expression of a material colour from its source.
std::string MaterialColour(uint8_t source, const char* material) {
    // Values other than 1 and 2 fall back to the material's uniform.
    if (source == 1) return "aColor0";
    if (source == 2) return "aColor1";
    return material;
}

// The stage's coordinates before any transform, as a four-float vector with 1 after the set's
// last float.
std::string StageCoordinates(const FixedVertexKey& k, uint32_t stage) {
    // A generated coordinate wins over the vertex's own set, so texSet and texDims don't matter in
    // cases 1 to 4. The sphere map moves the normal's x and y from -1..1 to 0..1: 0.5 becomes
    // 0.75.
    switch (k.texGen[stage]) {
        case 1: return "vec4(eyeNormal, 1.0)";
        case 2: return "vec4(eyePosition, 1.0)";
        case 3: return "vec4(reflect(normalize(eyePosition), eyeNormal), 1.0)";
        case 4: return "vec4(eyeNormal.xy * 0.5 + 0.5, 1.0, 1.0)";
        default: break;
    }
    // The mask keeps the name within aTexCoord0 to aTexCoord7; a set of 9 would read aTexCoord1.
    const std::string set = "aTexCoord" + N(k.texSet[stage] & 7);
    // The 1 after the last float lets a texture matrix move the coordinates: with two floats, (u,
    // v, 1, 0) picks up the matrix's third column as an offset.
    switch (k.texDims[stage]) {
        case 1: return "vec4(" + set + ".x, 1.0, 0.0, 0.0)";
        case 2: return "vec4(" + set + ".xy, 1.0, 0.0)";
        case 3: return "vec4(" + set + ".xyz, 1.0)";
        default: return set;
    }
}

// One texture-stage argument with its modifiers.
std::string Argument(uint8_t arg, uint32_t stage) {
    std::string source;
    // A selector not listed reads as zero in the four components.
    switch (arg & kTaSelectMask) {
        case kTaDiffuse: source = "vD0"; break;
        case kTaCurrent: source = "current"; break;
        case kTaTexture: source = "tex" + N(stage); break;
        case kTaTFactor: source = "tol_TextureFactor"; break;
        case kTaSpecular: source = "vD1"; break;
        case kTaTemp: source = "temp"; break;
        case kTaConstant: source = "tol_StageConstant[" + N(stage) + "]"; break;
        default: source = "vec4(0.0)"; break;
    }
    // The complement comes before the alpha replicate, and its brackets make .aaaa apply to the
    // whole difference. With both bits set, an alpha of 0.25 gives 0.75 in the four components.
    if (arg & kTaComplement) source = "(vec4(1.0) - " + source + ")";
    if (arg & kTaAlphaReplicate) source = source + ".aaaa";
    return source;
}

// The operation on arguments a0, a1, a2 (vec4); the caller keeps the components it needs.
std::string Operation(uint8_t op, uint32_t stage) {
    // The returned text relies on names that FixedPixelBody declares: a0, a1, a2, current and this
    // stage's tex. Results may leave 0..1 here, since the caller clamps them.
    const std::string t = "tex" + N(stage);
    switch (op) {
        case kTopSelectArg1: return "a1";
        case kTopSelectArg2: return "a2";
        case kTopModulate: return "a1 * a2";
        case kTopModulate2x: return "a1 * a2 * 2.0";
        case kTopModulate4x: return "a1 * a2 * 4.0";
        case kTopAdd: return "a1 + a2";
        // Treats 0.5 as zero, so an argument can darken as well as brighten: 0.5 and 0.75 give
        // 0.75, 0.5 and 0.25 give 0.25.
        case kTopAddSigned: return "a1 + a2 - 0.5";
        case kTopAddSigned2x: return "(a1 + a2 - 0.5) * 2.0";
        case kTopSubtract: return "a1 - a2";
        case kTopAddSmooth: return "a1 + a2 - a1 * a2";
        // In GLSL the third argument of mix is the weight of the second, so a factor of 1 gives a1
        // and 0 gives a2. The other blends and the lerp follow the same order.
        case kTopBlendDiffuseAlpha: return "mix(a2, a1, vD0.a)";
        case kTopBlendTextureAlpha: return "mix(a2, a1, " + t + ".a)";
        case kTopBlendFactorAlpha: return "mix(a2, a1, tol_TextureFactor.a)";
        case kTopBlendTextureAlphaPm: return "a1 + a2 * (1.0 - " + t + ".a)";
        case kTopBlendCurrentAlpha: return "mix(a2, a1, current.a)";
        case kTopPremodulate: return "a1";
        case kTopModulateAlphaAddColor: return "vec4(a1.rgb + a1.a * a2.rgb, a1.a)";
        case kTopModulateColorAddAlpha: return "vec4(a1.rgb * a2.rgb + a1.a, a1.a)";
        case kTopModulateInvAlphaAddColor: return "vec4((1.0 - a1.a) * a2.rgb + a1.rgb, a1.a)";
        case kTopModulateInvColorAddAlpha: return "vec4((vec3(1.0) - a1.rgb) * a2.rgb + a1.a, a1.a)";
        // Both arguments hold signed vectors packed into 0..1. Two reds of 1.0 with green and blue
        // at 0.5 give 4 * 0.5 * 0.5 = 1.
        case kTopDotProduct3: return "vec4(4.0 * dot(a1.rgb - 0.5, a2.rgb - 0.5))";
        case kTopMultiplyAdd: return "a0 + a1 * a2";
        case kTopLerp: return "mix(a2, a1, a0)";
        default: return "current";  // the bump operations leave the colour as it is
    }
}

}  // namespace

// There is no range check: kFixedUniformCount itself is not a valid argument.
const char* FixedUniformName(FixedUniform uniform) { return kUniformNames[uniform]; }

std::string FixedVertexBody(const FixedVertexKey& k) {
    std::string s;
    s += "uniform mat4 tol_WorldViewProj;\nuniform mat4 tol_WorldView;\nuniform mat3 tol_NormalMatrix;\n"
         "uniform mat4 tol_TexMatrix[8];\nuniform vec4 tol_Viewport;\n";
    // Only the lit path further down reads these, and it also requires positions that are not
    // pretransformed.
    if (k.lighting) {
        s += "uniform vec4 tol_LightDiffuse[8];\nuniform vec4 tol_LightSpecular[8];\nuniform vec4 tol_LightAmbient[8];\n"
             "uniform vec4 tol_LightPosition[8];\nuniform vec4 tol_LightDirection[8];\n"
             "uniform vec4 tol_LightAttenuation[8];\nuniform vec4 tol_LightSpot[8];\n"
             "uniform vec4 tol_MatDiffuse;\nuniform vec4 tol_MatAmbient;\nuniform vec4 tol_MatSpecular;\n"
             "uniform vec4 tol_MatEmissive;\nuniform float tol_MatPower;\nuniform vec4 tol_GlobalAmbient;\n";
    }
    s += "void main() {\n";
    // Undoes the viewport: in a 640 by 480 viewport at 0, 0, pixel (320, 240) becomes (0, 0) and
    // pixel (0, 0) becomes (-1, 1). Multiplying by w cancels the divide the GPU makes later, while
    // w still gives perspective-correct interpolation.
    if (k.pretransformed) {
        // Positions are pixels of the target; an rhw of 0 reads as 1.
        s += "    float rhw = aPositionT0.w == 0.0 ? 1.0 : aPositionT0.w;\n"
             "    float w = 1.0 / rhw;\n"
             "    vec2 ndc = vec2((aPositionT0.x - tol_Viewport.x) / tol_Viewport.z * 2.0 - 1.0,\n"
             "                    1.0 - (aPositionT0.y - tol_Viewport.y) / tol_Viewport.w * 2.0);\n"
             "    oPos = vec4(ndc * w, aPositionT0.z * w, w);\n"
             "    vec3 eyePosition = vec3(0.0);\n    vec3 eyeNormal = vec3(0.0, 0.0, -1.0);\n";
    } else {
        // The camera-space position is worked out apart from the clip position because lights and
        // generated coordinates are in camera space.
        s += "    vec4 position = vec4(aPosition0.xyz, 1.0);\n"
             "    oPos = tol_WorldViewProj * position;\n"
             "    vec3 eyePosition = (tol_WorldView * position).xyz;\n";
        // Without a normal the zero vector makes the diffuse and specular terms vanish, while
        // ambient light still counts. Normalising matters when the matrix scales, since a longer
        // normal would brighten the surface.
        if (k.hasNormal) {
            s += "    vec3 eyeNormal = tol_NormalMatrix * aNormal0.xyz;\n";
            if (k.normalize) s += "    eyeNormal = normalize(eyeNormal);\n";
        } else {
            s += "    vec3 eyeNormal = vec3(0.0);\n";
        }
    }
    // Used by the unlit path only: a vertex without colours is opaque white with no specular.
    const std::string vertexDiffuse = k.hasColor0 ? "aColor0" : "vec4(1.0)";
    const std::string vertexSpecular = k.hasColor1 ? "aColor1" : "vec4(0.0)";
    if (k.lighting && !k.pretransformed) {
        const std::string diffuse = MaterialColour(k.diffuseSource, "tol_MatDiffuse");
        const std::string ambient = MaterialColour(k.ambientSource, "tol_MatAmbient");
        const std::string specular = MaterialColour(k.specularSource, "tol_MatSpecular");
        const std::string emissive = MaterialColour(k.emissiveSource, "tol_MatEmissive");
        s += "    vec3 sumDiffuse = vec3(0.0), sumAmbient = vec3(0.0), sumSpecular = vec3(0.0);\n";
        // The camera sits at the origin of camera space and looks along +z. Without a local viewer
        // one fixed direction serves the whole scene.
        s += k.localViewer ? "    vec3 toViewer = -normalize(eyePosition);\n"
                           : "    vec3 toViewer = vec3(0.0, 0.0, -1.0);\n";
        // The bound of 8 matches the uniform arrays and lightType. The braces around a light's
        // text let L, att and the other names be declared again for the next light.
        for (uint32_t i = 0; i < k.lightCount && i < 8; ++i) {
            const std::string n = N(i);
            s += "    {\n";
            // A light's direction points away from it, hence the minus sign. Types other than
            // directional have a position, and a spot is such a light with a cone added.
            if (k.lightType[i] == kLightDirectional) {
                s += "        vec3 L = -tol_LightDirection[" + n + "].xyz;\n        float att = 1.0;\n";
            } else {
                // Attenuation is cut to 0 beyond the range in a.w. With factors 1, 0, 0.25 and d =
                // 2 it is 1 / (1 + 1) = 0.5. The 1e-6 floor avoids a division by zero, and a light
                // exactly at the vertex gets a fixed direction for the same reason.
                s += "        vec3 toLight = tol_LightPosition[" + n + "].xyz - eyePosition;\n"
                     "        float d = length(toLight);\n"
                     "        vec3 L = d > 0.0 ? toLight / d : vec3(0.0, 0.0, 1.0);\n"
                     "        vec4 a = tol_LightAttenuation[" + n + "];\n"
                     "        float att = d > a.w ? 0.0 : 1.0 / max(a.x + a.y * d + a.z * d * d, 1e-6);\n";
                // Cosines grow towards the cone's axis, so spot.x, the inner one, is the larger.
                // With x = 0.9, y = 0.7, a falloff of 1 and rho = 0.8, the light is scaled by 0.5.
                if (k.lightType[i] == kLightSpot) {
                    s += "        vec4 spot = tol_LightSpot[" + n + "];\n"
                         "        float rho = dot(-tol_LightDirection[" + n + "].xyz, L);\n"
                         "        if (rho <= spot.y) att = 0.0;\n"
                         "        else if (rho < spot.x) att *= pow(clamp((rho - spot.y) / max(spot.x - spot.y, 1e-6), 0.0, 1.0), spot.z);\n";
                }
            }
            // Ambient light is scaled by distance and cone but not by nl, so it also reaches faces
            // turned away from the light.
            s += "        float nl = max(dot(eyeNormal, L), 0.0);\n"
                 "        sumDiffuse += att * nl * tol_LightDiffuse[" + n + "].rgb;\n"
                 "        sumAmbient += att * tol_LightAmbient[" + n + "].rgb;\n";
            // The nl test stops highlights on faces turned away, and the nh test keeps pow from a
            // zero base, which GLSL leaves undefined for a power of 0.
            if (k.specular)
                s += "        vec3 H = normalize(L + toViewer);\n"
                     "        float nh = max(dot(eyeNormal, H), 0.0);\n"
                     "        if (nl > 0.0 && nh > 0.0) sumSpecular += att * pow(nh, tol_MatPower) * tol_LightSpecular[" + n + "].rgb;\n";
            s += "    }\n";
        }
        // The diffuse colour gets a variable because its alpha also becomes the vertex's alpha,
        // which lights do not change. The global ambient is added once, outside the light loop.
        s += "    vec4 md = " + diffuse + ";\n";
        s += "    vD0 = vec4(clamp(" + emissive + ".rgb + " + ambient + ".rgb * (tol_GlobalAmbient.rgb + sumAmbient)"
             " + md.rgb * sumDiffuse, 0.0, 1.0), md.a);\n";
        // Specular stays apart in vD1 so that the pixel body can add it after texturing.
        s += k.specular ? "    vD1 = vec4(clamp(" + specular + ".rgb * sumSpecular, 0.0, 1.0), " + specular + ".a);\n"
                        : "    vD1 = vec4(0.0);\n";
    } else {
        s += "    vD0 = " + vertexDiffuse + ";\n    vD1 = " + vertexSpecular + ";\n";
    }
    // The eight outputs are written whatever the pixel key uses, so a pixel body for any stage
    // finds its coordinates.
    for (uint32_t stage = 0; stage < 8; ++stage) {
        const std::string out = "vT" + N(stage);
        s += "    " + out + " = " + StageCoordinates(k, stage) + ";\n";
        // The low four bits are the count and 0x10 asks for projection: 0x13 means three floats,
        // divided by z, so (2, 4, 2) ends as (1, 2, 1). A divisor of 0 leaves the coordinates
        // undivided.
        const uint32_t count = k.texTransform[stage] & 0xF;
        if (count != 0 && !k.pretransformed) {
            s += "    " + out + " = tol_TexMatrix[" + N(stage) + "] * " + out + ";\n";
            if (k.texTransform[stage] & 0x10) {
                const char* last = count == 1 ? "x" : count == 2 ? "y" : count == 3 ? "z" : "w";
                s += "    if (" + out + "." + last + " != 0.0) " + out + " /= " + out + "." + last + ";\n";
            }
        }
    }
    s += "}\n";
    return s;
}

// Stages run in order and pass results on through current, temp, bump and luminance. With no
// stages, the vertex's diffuse colour is the output, plus specular if asked for.
std::string FixedPixelBody(const FixedPixelKey& k) {
    std::string s = "uniform vec4 tol_StageConstant[8];\nvoid main() {\n";
    s += "    vec4 current = vD0;\n    vec4 temp = vec4(0.0);\n    vec2 bump = vec2(0.0);\n"
         "    float luminance = 1.0;\n    vec4 a0, a1, a2;\n";
    for (uint32_t i = 0; i < k.stageCount && i < 8; ++i) {
        const FixedPixelKey::Stage& st = k.stages[i];
        const std::string n = N(i);
        // A bump stage before this one moves its coordinates.
        std::string coords = "vT" + n;
        // A stage without a texture reads white, which leaves a modulate unchanged.
        s += "    vec4 tex" + n + " = vec4(1.0);\n";
        switch (st.textureType) {
            case kRTypeTexture: s += "    tex" + n + " = texture(s" + n + ", " + coords + ".xy + bump);\n"; break;
            case kRTypeCubeTexture: s += "    tex" + n + " = texture(sCube" + n + ", " + coords + ".xyz);\n"; break;
            case kRTypeVolumeTexture: s += "    tex" + n + " = texture(sVolume" + n + ", " + coords + ".xyz);\n"; break;
            default: break;
        }
        // The offset and luminance are used up by the stage right after the bump stage, so they
        // are reset before this stage can set new ones.
        s += "    tex" + n + ".rgb *= luminance;\n    bump = vec2(0.0);\n    luminance = 1.0;\n";
        // A bump stage only prepares the next lookup and leaves current alone. The matrix is
        // packed as x, y, z, w with u taking x and z: red 0.5 and green 0.25 with (0.1, 0, 0, 0.1)
        // give (0.05, 0.025).
        if (st.colorOp == kTopBumpEnvMap || st.colorOp == kTopBumpEnvMapLuminance) {
            s += "    bump = vec2(dot(tex" + n + ".rg, tol_BumpEnvMat[" + n + "].xz), dot(tex" + n + ".rg, tol_BumpEnvMat[" +
                 n + "].yw));\n";
            if (st.colorOp == kTopBumpEnvMapLuminance)
                s += "    luminance = clamp(tex" + n + ".b * tol_BumpEnvLuminance[" + n + "].x + tol_BumpEnvLuminance[" + n +
                     "].y, 0.0, 1.0);\n";
            continue;
        }
        s += "    {\n";
        s += "        a0 = " + Argument(st.colorArg0, i) + ";\n        a1 = " + Argument(st.colorArg1, i) +
             ";\n        a2 = " + Argument(st.colorArg2, i) + ";\n";
        // The colour is kept aside and not yet written to current, because the alpha half reuses
        // a0 to a2 and must still see the previous stage's result.
        s += "        vec3 colour = clamp((" + Operation(st.colorOp, i) + ").rgb, 0.0, 1.0);\n";
        // A disabled alpha operation passes the earlier alpha through, even when the result goes
        // to temp.
        if (st.alphaOp == kTopDisable) {
            s += "        float alpha = current.a;\n";
        } else {
            s += "        a0 = " + Argument(st.alphaArg0, i) + ";\n        a1 = " + Argument(st.alphaArg1, i) +
                 ";\n        a2 = " + Argument(st.alphaArg2, i) + ";\n";
            s += "        float alpha = clamp((" + Operation(st.alphaOp, i) + ").a, 0.0, 1.0);\n";
        }
        // What goes to temp is seen only if a later stage names it as an argument; the output is
        // taken from current.
        s += (st.resultArg & kTaSelectMask) == kTaTemp ? "        temp = vec4(colour, alpha);\n"
                                                       : "        current = vec4(colour, alpha);\n";
        s += "    }\n";
    }
    // Added after the last stage, so textures don't tint the highlight; alpha stays as it was.
    if (k.specular) s += "    current.rgb = clamp(current.rgb + vD1.rgb, 0.0, 1.0);\n";
    s += "    oC0 = current;\n}\n";
    return s;
}

}  // namespace gfx::gl
