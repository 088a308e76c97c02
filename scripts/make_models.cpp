// Writes the sample installation's model files below the data folder given: a skinned two-bone
// hinged arm with two materials and a rigid lantern post with vertex colours, each in the text
// form and in the binary form, the sample level's ground (a ridge of rock and ash), the arm's
// bending and shaking clips ("HingeArm_Bend.x", "HingeArm_Shake.x"), the scripted camera's speck of a model ("CameraEye.x"), the
// land mine's grenade ("HandGrenade_3rd.x"), with their textures and the two stand-in textures a
// model falls back on ("NoTexture.tga", "FlatNormals_N.tga"); and the sample level's own models:
// its gate with its swing, crates, rubble, powder kegs, weathervane with its turning clip, slag
// cart and the shaft's cage with its descent; the lever every switch shows, with its clip; and
// the flying craft (three dropships, the bomber and its bomb) with the dropships' gear clips.
// Everything is computed here, the same on every run. Built and run by scripts/make_models.sh.
//
// The models carry the exporter's header (version 2.1) and, inside their materials, the
// exporter's material records, one template per shader kind, so that the sample shows every
// kind: the gate's timber is bump-specular with a moss overlay, the crate blends two board
// textures, the lantern's glass is unlit with a glow, the arm's sleeve anisotropic and its
// brass bump-specular with a heat shimmer (tint-distort).
#include <array>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/xfile/XFile.h"

namespace {

namespace fs = std::filesystem;

struct Vec {
    float x, y, z;
};

// A box from `lo` to `hi` as 6 sides of 4 corners (each side its own normal and mapping).
struct Box {
    std::vector<Vec> positions, normals;
    std::vector<std::pair<float, float>> uvs;
    std::vector<uint32_t> quads;  // 4 corners per side
};

void AddBox(Box& b, Vec lo, Vec hi) {
    const Vec n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec& s : n) {
        // Corners of the side, wound so that they face out (seen from outside: clockwise).
        std::vector<Vec> c;
        auto pick = [&](float u, float v) {
            Vec p;
            if (s.x != 0) p = {s.x > 0 ? hi.x : lo.x, u ? hi.y : lo.y, v ? hi.z : lo.z};
            else if (s.y != 0) p = {v ? hi.x : lo.x, s.y > 0 ? hi.y : lo.y, u ? hi.z : lo.z};
            else p = {u ? hi.x : lo.x, v ? hi.y : lo.y, s.z > 0 ? hi.z : lo.z};
            return p;
        };
        const float order[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        const bool flip = (s.x + s.y + s.z) < 0;
        const uint32_t base = uint32_t(b.positions.size());
        for (int k = 0; k < 4; ++k) {
            const int i = flip ? 3 - k : k;
            b.positions.push_back(pick(order[i][0], order[i][1]));
            b.normals.push_back(s);
            b.uvs.push_back({order[i][0], order[i][1]});
            b.quads.push_back(base + uint32_t(k));
        }
    }
}

std::string F(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", double(v));
    return buf;
}

// ---- The exporter's header and material records.

constexpr float kExporterVersion = 2.1f;

const char* const kExporterTemplates =
    "template ExporterHeader {\n <DF5D5095-30DD-412A-B9E6-4E6EFD24A010>\n FLOAT version;\n}\n"
    "template MaterialShaderPhong {\n <F212A062-6B08-4AC9-B798-66D9B327235D>\n DWORD nBytes;\n array UCHAR bytes[nBytes];\n}\n"
    "template MaterialShaderBlend2 {\n <863558F0-B636-4BC2-8C25-D8DCFA398321>\n DWORD nBytes;\n array UCHAR bytes[nBytes];\n}\n"
    "template MaterialShaderAnisotropic {\n <F01F748B-8B44-4B80-825C-BEF6BD5568A7>\n DWORD nBytes;\n array UCHAR bytes[nBytes];\n}\n"
    "template MaterialShaderUnlit {\n <9E58ADAC-C7EE-41F5-B11A-481B7367DC76>\n DWORD nBytes;\n array UCHAR bytes[nBytes];\n}\n"
    "template MaterialShaderGlow {\n <1EF695AE-63B8-44DE-A236-03EA197CF767>\n DWORD nBytes;\n array UCHAR bytes[nBytes];\n}\n"
    "template MaterialShaderTint {\n <ED2F4A63-E6BB-45B5-A316-2B27BFD504B7>\n DWORD nBytes;\n array UCHAR bytes[nBytes];\n}\n"
    "template MaterialShaderOverlay {\n <335A9C0E-ED36-4BDA-BB26-537F520D381B>\n DWORD nBytes;\n array UCHAR bytes[nBytes];\n}\n";

std::string ExporterHeader() {
    char version[32];
    std::snprintf(version, sizeof version, "%.1f", double(kExporterVersion));
    return std::string(kExporterTemplates) + "ExporterHeader {\n " + version + ";\n}\n";
}

// A material record as the exporter packs it: names ending in a zero byte, then the fields,
// little-endian, floats 32-bit, flags a byte each.
struct Record {
    std::vector<uint8_t> bytes;
    Record& Name(const std::string& name) {
        bytes.insert(bytes.end(), name.begin(), name.end());
        bytes.push_back(0);
        return *this;
    }
    Record& Float(float value) {
        uint32_t raw = 0;
        std::memcpy(&raw, &value, 4);
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(raw >> (8 * i)));
        return *this;
    }
    Record& Floats(std::initializer_list<float> values) {
        for (float v : values) Float(v);
        return *this;
    }
    Record& Byte(uint8_t value) {
        bytes.push_back(value);
        return *this;
    }
    // Ambient, diffuse, specular and the fourth colour (r, g, b; alpha 1), then the power.
    Record& Block(Vec ambient, Vec diffuse, Vec specular, float power) {
        for (const Vec& c : {ambient, diffuse, specular, Vec{0, 0, 0}}) Floats({c.x, c.y, c.z, 1.0f});
        return Float(power);
    }
};

// The record as a data object of its template, with `inner` (child records) inside it.
std::string MaterialObject(const char* templateName, const Record& record, const std::string& inner = "") {
    std::ostringstream out;
    out << "   " << templateName << " {\n    " << record.bytes.size() << ";\n    ";
    for (size_t i = 0; i < record.bytes.size(); ++i) {
        out << int(record.bytes[i]) << (i + 1 == record.bytes.size() ? ";" : ",");
        if (i % 24 == 23 && i + 1 < record.bytes.size()) out << "\n    ";
    }
    if (record.bytes.empty()) out << ";";
    out << "\n" << inner << "   }\n";
    return out.str();
}

std::string Identity() { return "1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;"; }
// A held gun is placed at the eye: its frame holds it down, right and ahead of the eye, where a
// hand holds it, so that the eye is never inside its boxes nor its boxes before the near plane.
// `ahead` brings the gun's rearmost point a tenth of a unit in front of the eye.
std::string HeldAtTheEye(float ahead = 0.45f) {
    return "1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.12,-0.14," + F(ahead) + ",1.0;;";
}

std::string Translate(float x, float y, float z) {
    return "1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0," + F(x) + "," + F(y) + "," + F(z) + ",1.0;;";
}

const char* const kHeader =
    "xof 0303txt 0032\n"
    "template XSkinMeshHeader {\n <7E1A0C61-3B52-4D9E-9F0A-5C1D2E3F4A01>\n WORD nMaxSkinWeightsPerVertex;\n"
    " WORD nMaxSkinWeightsPerFace;\n WORD nBones;\n}\n"
    "template SkinWeights {\n <7E1A0C61-3B52-4D9E-9F0A-5C1D2E3F4A02>\n STRING transformNodeName;\n DWORD nWeights;\n"
    " array DWORD vertexIndices[nWeights];\n array FLOAT weights[nWeights];\n Matrix4x4 matrixOffset;\n}\n\n";

// The mesh body: positions, quads as faces, normals per side, coordinates, materials per face.
void WriteMesh(std::ostringstream& out, const std::string& name, const Box& b, const std::vector<uint32_t>& faceMaterial) {
    out << "Mesh " << name << " {\n " << b.positions.size() << ";\n";
    for (size_t i = 0; i < b.positions.size(); ++i)
        out << " " << F(b.positions[i].x) << ";" << F(b.positions[i].y) << ";" << F(b.positions[i].z)
            << (i + 1 == b.positions.size() ? ";;\n" : ";,\n");
    const size_t faces = b.quads.size() / 4;
    out << " " << faces << ";\n";
    for (size_t f = 0; f < faces; ++f)
        out << " 4;" << b.quads[f * 4] << "," << b.quads[f * 4 + 1] << "," << b.quads[f * 4 + 2] << ","
            << b.quads[f * 4 + 3] << (f + 1 == faces ? ";;\n" : ";,\n");
    out << " MeshNormals {\n  " << b.normals.size() << ";\n";
    for (size_t i = 0; i < b.normals.size(); ++i)
        out << "  " << F(b.normals[i].x) << ";" << F(b.normals[i].y) << ";" << F(b.normals[i].z)
            << (i + 1 == b.normals.size() ? ";;\n" : ";,\n");
    out << "  " << faces << ";\n";
    for (size_t f = 0; f < faces; ++f)
        out << "  4;" << b.quads[f * 4] << "," << b.quads[f * 4 + 1] << "," << b.quads[f * 4 + 2] << ","
            << b.quads[f * 4 + 3] << (f + 1 == faces ? ";;\n" : ";,\n");
    out << " }\n MeshTextureCoords {\n  " << b.uvs.size() << ";\n";
    for (size_t i = 0; i < b.uvs.size(); ++i)
        out << "  " << F(b.uvs[i].first) << ";" << F(b.uvs[i].second) << (i + 1 == b.uvs.size() ? ";;\n" : ";,\n");
    out << " }\n";
    (void)faceMaterial;
}

void WriteMaterialList(std::ostringstream& out, const std::vector<uint32_t>& faceMaterial, const std::string& materials,
                       size_t count) {
    out << " MeshMaterialList {\n  " << count << ";\n  " << faceMaterial.size() << ";\n  ";
    for (size_t f = 0; f < faceMaterial.size(); ++f) out << faceMaterial[f] << (f + 1 == faceMaterial.size() ? ";;\n" : ",");
    out << materials << " }\n";
}

std::string HingeArm() {
    Box b;
    AddBox(b, {-0.2f, 0.0f, -0.2f}, {0.2f, 1.0f, 0.2f});   // upper arm
    AddBox(b, {-0.15f, 1.0f, -0.15f}, {0.15f, 2.0f, 0.15f});  // forearm
    std::vector<uint32_t> faceMaterial(12);
    for (size_t f = 6; f < 12; ++f) faceMaterial[f] = 1;
    std::ostringstream out;
    out << kHeader << ExporterHeader();
    out << "Frame Arm_Root {\n FrameTransformMatrix { " << Identity() << " }\n"
        << " Frame Arm_Upper {\n  FrameTransformMatrix { " << Identity() << " }\n"
        << "  Frame Arm_Lower {\n   FrameTransformMatrix { " << Translate(0, 1, 0) << " }\n  }\n";
    WriteMesh(out, "ArmMesh", b, faceMaterial);
    // The sleeve's cloth shines along its weave; the brass joint shimmers with heat.
    const Record sleeve = Record()
                              .Name("ArmSleeve.tga").Name("").Name("ArmSleeve.tga")
                              .Block({0.8f, 0.8f, 0.8f}, {0.8f, 0.8f, 0.8f}, {0.4f, 0.35f, 0.3f}, 12.0f)
                              .Floats({1, 1, 1, 1}).Byte(0).Byte(0).Byte(0).Byte(0);
    const Record brass = Record()
                             .Name("ArmBrass.tga").Name("")
                             .Block({0.9f, 0.7f, 0.3f}, {0.9f, 0.7f, 0.3f}, {1.0f, 0.9f, 0.6f}, 40.0f)
                             .Floats({1, 1, 1, 1}).Floats({0, 0, 0, 0}).Byte(0).Byte(1).Byte(0).Byte(0).Byte(0).Byte(0);
    const Record shimmer = Record().Name("HeatRipple.tga").Name("HeatRipple.tga").Floats({1.0f, 0.95f, 0.85f, 1.0f}).Floats({0.05f, 0.1f});
    WriteMaterialList(out, faceMaterial,
                      "  Material ArmSleeve { 0.8;0.8;0.8;1.0;; 12.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;;\n"
                      "   TextureFilename { \"ArmSleeve.tga\"; }\n" +
                          MaterialObject("MaterialShaderAnisotropic", sleeve) +
                          "  }\n"
                          "  Material ArmBrass { 0.9;0.7;0.3;1.0;; 40.0; 1.0;0.9;0.6;; 0.0;0.0;0.0;;\n"
                          "   TextureFilename { \"maps\\ArmBrass.tga\"; }\n" +
                          MaterialObject("MaterialShaderPhong", brass, MaterialObject("MaterialShaderTint", shimmer)) +
                          "  }\n",
                      2);
    // The brass names a folder the exporter had; the texture sits beside the model, where the
    // import looks first.
    // The upper bone holds the upper box and half of the joint; the lower bone the rest.
    std::vector<uint32_t> upper, lower;
    std::vector<float> upperW, lowerW;
    for (uint32_t v = 0; v < b.positions.size(); ++v) {
        const float y = b.positions[v].y;
        if (v < 24 && y < 0.5f) {
            upper.push_back(v);
            upperW.push_back(1.0f);
        } else if (v >= 24 && y > 1.5f) {
            lower.push_back(v);
            lowerW.push_back(1.0f);
        } else {
            upper.push_back(v);
            upperW.push_back(0.5f);
            lower.push_back(v);
            lowerW.push_back(0.5f);
        }
    }
    out << " XSkinMeshHeader { 2; 4; 2; }\n";
    auto weights = [&](const char* bone, const std::vector<uint32_t>& vs, const std::vector<float>& ws, float offsetY) {
        out << " SkinWeights {\n  \"" << bone << "\";\n  " << vs.size() << ";\n  ";
        for (size_t i = 0; i < vs.size(); ++i) out << vs[i] << (i + 1 == vs.size() ? ";\n  " : ",");
        for (size_t i = 0; i < ws.size(); ++i) out << F(ws[i]) << (i + 1 == ws.size() ? ";\n  " : ",");
        out << Translate(0, offsetY, 0) << "\n }\n";
    };
    weights("Arm_Upper", upper, upperW, 0.0f);
    weights("Arm_Lower", lower, lowerW, -1.0f);
    out << "}\n }\n}\n";
    return out.str();
}

// The arm's bending clip: over two seconds (9600 ticks at 4800 to the second) the forearm folds a
// quarter turn about z and opens again, the upper arm leaning a little the other way. Rotation
// keys are w, x, y, z; 9 keys each. Each bone also keeps its place (position keys at its frame's
// offset, as an exporter writes them): a clip's keys replace a bone's whole transform, and a
// forearm without them would fall back onto the upper arm's origin. The file carries the arm's
// frames, which its animations name.
// `cycles` swings of the turn over the clip's 9 keys, `step` ticks apart; the shake is the
// bend's quick cousin.
std::string HingeArmClip(const char* set, int cycles, int step, float lowerTurn, float upperTurn) {
    std::ostringstream out;
    out << "xof 0303txt 0032\nFrame Arm_Root {\n Frame Arm_Upper {\n  Frame Arm_Lower {\n  }\n }\n}\n";
    out << "AnimationSet " << set << " {\n";
    auto bone = [&](const char* name, float turn, float offsetY) {
        out << " Animation {\n  { " << name << " }\n  AnimationKey {\n   0;\n   9;\n";
        for (int k = 0; k < 9; ++k) {
            // 0 .. 1 .. 0 over each swing, eased at both ends.
            const float t = float(k) / 8.0f;
            const float amount = 0.5f - 0.5f * std::cos(t * float(cycles) * 2.0f * 3.14159265f);
            const float half = 0.5f * turn * amount;
            out << "   " << k * step << ";4;" << F(std::cos(half)) << ",0.000000,0.000000," << F(std::sin(half))
                << ";;" << (k + 1 < 9 ? "," : ";") << "\n";
        }
        out << "  }\n  AnimationKey {\n   2;\n   9;\n";
        for (int k = 0; k < 9; ++k)
            out << "   " << k * step << ";3;0.000000," << F(offsetY) << ",0.000000;;" << (k + 1 < 9 ? "," : ";") << "\n";
        out << "  }\n }\n";
    };
    bone("Arm_Lower", lowerTurn, 1.0f);
    bone("Arm_Upper", upperTurn, 0.0f);
    out << "}\n";
    return out.str();
}

std::string HingeArmBend() {
    return HingeArmClip("HingeArmBend", 1, 1200, 1.5707963f, -0.25f);
}

// The arm's shake as the brood comes up the shaft: over one second (4800 ticks) the forearm
// jerks a small turn four times, the upper arm barely with it.
std::string HingeArmShake() {
    return HingeArmClip("HingeArmShake", 4, 600, 0.35f, -0.05f);
}

std::string LanternPost() {
    Box b;
    AddBox(b, {-0.1f, 0.0f, -0.1f}, {0.1f, 2.5f, 0.1f});
    std::vector<uint32_t> faceMaterial(6, 0);
    std::ostringstream out;
    out << "xof 0303txt 0032\n" << ExporterHeader();
    out << "Frame LanternPost {\n FrameTransformMatrix { " << Identity() << " }\n";
    WriteMesh(out, "PostMesh", b, faceMaterial);
    // Soot darkens the post towards its top.
    out << " MeshVertexColors {\n  " << b.positions.size() << ";\n";
    for (size_t i = 0; i < b.positions.size(); ++i) {
        const float shade = 1.0f - 0.25f * b.positions[i].y;
        out << "  " << i << ";" << F(shade) << ";" << F(shade * 0.9f) << ";" << F(shade * 0.8f) << ";1.000000"
            << (i + 1 == b.positions.size() ? ";;\n" : ";,\n");
    }
    out << " }\n";
    // The lantern's glass lights itself, adds its flame over what lies behind, pulses slowly and
    // glows.
    const Record glass = Record()
                             .Name("LanternFlame.tga")
                             .Block({1.0f, 0.9f, 0.7f}, {1.0f, 0.9f, 0.7f}, {0, 0, 0}, 8.0f)
                             .Byte(0).Byte(0).Byte(0).Byte(1).Floats({1.0f, 1.0f}).Byte(5).Byte(2)
                             .Floats({0.5f, 0.0f, 0.0f}).Byte(1);
    const Record glow = Record().Name("LanternFlame.tga").Floats({1, 1, 1, 2, 0, 0, 1});
    WriteMaterialList(out, faceMaterial,
                      "  Material LanternGlass { 1.0;1.0;1.0;1.0;; 8.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
                      "   TextureFilename { \"LanternFlame.tga\"; }\n" +
                          MaterialObject("MaterialShaderUnlit", glass, MaterialObject("MaterialShaderGlow", glow)) + "  }\n",
                      1);
    out << "}\n}\n";
    return out.str();
}

// The ember works: eight blocks in a row, each drawn by one kind of shader defined in text
// (Global_Shaders.resources). The file has no exporter header, so the importer names each
// material after its texture file and takes the shader of the name "Shader_Emberworks_" and
// the material's; the texture files themselves are never read (the shaders name their own).
std::string Emberworks() {
    static const char* const kMaterials[] = {"Slag", "Cinderfloor", "Ladle",       "Spoilheap",
                                             "Soot", "Furnacemouth", "Heatshimmer", "Sparkrain"};
    constexpr size_t kBlocks = std::size(kMaterials);
    Box b;
    std::vector<uint32_t> faceMaterial;
    for (size_t i = 0; i < kBlocks; ++i) {
        const float x = -7.0f + 2.0f * float(i);
        AddBox(b, {x - 0.7f, 0.0f, -0.7f}, {x + 0.7f, 2.0f, 0.7f});
        faceMaterial.insert(faceMaterial.end(), 6, uint32_t(i));
    }
    std::ostringstream out;
    out << "xof 0303txt 0032\n";
    out << "Frame Emberworks {\n FrameTransformMatrix { " << Identity() << " }\n";
    WriteMesh(out, "EmberworksMesh", b, faceMaterial);
    std::string materials;
    for (const char* name : kMaterials)
        materials += std::string("  Material ") + name +
                     " { 1.0;1.0;1.0;1.0;; 8.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n   TextureFilename { \"" + name +
                     ".tga\"; }\n  }\n";
    WriteMaterialList(out, faceMaterial, materials, kBlocks);
    out << "}\n}\n";
    return out.str();
}

// A rigid model of boxes under one frame, one material.
std::string Boxes(const std::string& frame, const std::vector<std::pair<Vec, Vec>>& boxes, const std::string& material) {
    Box b;
    for (const auto& [lo, hi] : boxes) AddBox(b, lo, hi);
    std::vector<uint32_t> faceMaterial(b.quads.size() / 4, 0);
    std::ostringstream out;
    out << "xof 0303txt 0032\n" << ExporterHeader();
    out << "Frame " << frame << " {\n FrameTransformMatrix { " << Identity() << " }\n";
    WriteMesh(out, frame + "Mesh", b, faceMaterial);
    WriteMaterialList(out, faceMaterial, material, 1);
    out << "}\n}\n";
    return out.str();
}

// The town's ground over the square, the ridge behind it and the trench down into the mine
// shaft: a height field of 128 x 128 cells of 1.25 units from (-60, -60), two triangles a cell
// (about 33,000), one vertex per grid point. The ground is lit at its vertices (the level's
// static lights are baked into them), so the cells are small: on cells of 5 units the
// lantern's light and the posts' shadows showed as blocks. The square is flat at 0; behind it,
// from z = 40, the ridge rises to 20 by z = 60, but for the trench between x = 60 and 80, which
// falls to -30 by z = 70 and runs on at that depth under the ridge: the shaft's floor. Flat
// cells are ash, the rest rock.
float RidgeHeight(float x, float z) {
    const bool trench = x >= 60.0f && x <= 80.0f;
    if (z <= 40.0f) return 0.0f;
    if (trench) return z >= 70.0f ? -30.0f : -30.0f * (z - 40.0f) / 30.0f;
    return z >= 60.0f ? 20.0f : 20.0f * (z - 40.0f) / 20.0f;
}

// The trench's sides are no slope of their own: the ridge ends at one line and the trench
// starts at the next, so a side is as steep as the cells are narrow. The level was laid out on
// cells of 5 units (its posts, its walks, the player's places by the shaft's mouth stand on
// those sides), so the finer cells keep that surface: each of their points lies on the
// triangle of 5-unit cells beneath it (cut from each cell's (x, z + 5) corner to its (x + 5, z)
// corner, as the finer cells are), and the ground's shape is the same at every cell size.
float GroundHeight(float x, float z) {
    constexpr float kCoarse = 5.0f, kOrigin = -60.0f;
    const float ci = std::floor((x - kOrigin) / kCoarse), cj = std::floor((z - kOrigin) / kCoarse);
    const float x0 = kOrigin + ci * kCoarse, z0 = kOrigin + cj * kCoarse;
    const float u = (x - x0) / kCoarse, v = (z - z0) / kCoarse;
    const float h00 = RidgeHeight(x0, z0), h10 = RidgeHeight(x0 + kCoarse, z0);
    const float h01 = RidgeHeight(x0, z0 + kCoarse), h11 = RidgeHeight(x0 + kCoarse, z0 + kCoarse);
    if (u + v <= 1.0f) return h00 + u * (h10 - h00) + v * (h01 - h00);
    return h11 + (1.0f - u) * (h01 - h11) + (1.0f - v) * (h10 - h11);
}

std::string Ridge() {
    constexpr int kCells = 128;
    constexpr float kSize = 1.25f, kOrigin = -60.0f;
    auto at = [&](int i, int j) {
        const float x = kOrigin + float(i) * kSize, z = kOrigin + float(j) * kSize;
        return Vec{x, GroundHeight(x, z), z};
    };
    auto index = [&](int i, int j) { return uint32_t(i * (kCells + 1) + j); };
    std::vector<Vec> positions, normals;
    for (int i = 0; i <= kCells; ++i)
        for (int j = 0; j <= kCells; ++j) {
            positions.push_back(at(i, j));
            // The slope from the neighbours (one-sided at the field's edges).
            const Vec l = at(i > 0 ? i - 1 : i, j), r = at(i < kCells ? i + 1 : i, j);
            const Vec d = at(i, j > 0 ? j - 1 : j), u = at(i, j < kCells ? j + 1 : j);
            const float dx = (r.y - l.y) / (r.x - l.x), dz = (u.y - d.y) / (u.z - d.z);
            const float length = std::sqrt(dx * dx + 1.0f + dz * dz);
            normals.push_back({-dx / length, 1.0f / length, -dz / length});
        }
    std::vector<std::array<uint32_t, 3>> faces;
    std::vector<uint32_t> faceMaterial;
    for (int i = 0; i < kCells; ++i)
        for (int j = 0; j < kCells; ++j) {
            // Clockwise seen from above, as the models' faces are.
            const std::array<uint32_t, 3> first{index(i, j), index(i, j + 1), index(i + 1, j)};
            const std::array<uint32_t, 3> second{index(i + 1, j), index(i, j + 1), index(i + 1, j + 1)};
            for (const auto& face : {first, second}) {
                bool flat = true;
                for (uint32_t v : face) flat = flat && positions[v].y == 0.0f;
                faces.push_back(face);
                faceMaterial.push_back(flat ? 1 : 0);
            }
        }
    std::ostringstream out;
    out << "xof 0303txt 0032\n" << ExporterHeader();
    out << "Frame Ridge {\n FrameTransformMatrix { " << Identity() << " }\n";
    out << "Mesh RidgeMesh {\n " << positions.size() << ";\n";
    for (size_t i = 0; i < positions.size(); ++i)
        out << " " << F(positions[i].x) << ";" << F(positions[i].y) << ";" << F(positions[i].z)
            << (i + 1 == positions.size() ? ";;\n" : ";,\n");
    out << " " << faces.size() << ";\n";
    for (size_t f = 0; f < faces.size(); ++f)
        out << " 3;" << faces[f][0] << "," << faces[f][1] << "," << faces[f][2] << (f + 1 == faces.size() ? ";;\n" : ";,\n");
    out << " MeshNormals {\n  " << normals.size() << ";\n";
    for (size_t i = 0; i < normals.size(); ++i)
        out << "  " << F(normals[i].x) << ";" << F(normals[i].y) << ";" << F(normals[i].z)
            << (i + 1 == normals.size() ? ";;\n" : ";,\n");
    out << "  " << faces.size() << ";\n";
    for (size_t f = 0; f < faces.size(); ++f)
        out << "  3;" << faces[f][0] << "," << faces[f][1] << "," << faces[f][2] << (f + 1 == faces.size() ? ";;\n" : ";,\n");
    out << " }\n MeshTextureCoords {\n  " << positions.size() << ";\n";
    for (size_t i = 0; i < positions.size(); ++i)
        out << "  " << F(positions[i].x / 10.0f) << ";" << F(positions[i].z / 10.0f)
            << (i + 1 == positions.size() ? ";;\n" : ";,\n");
    out << " }\n";
    auto material = [](const char* name, const char* texture, Vec colour) {
        const Record record = Record()
                                  .Name(texture).Name("")
                                  .Block(colour, colour, {0.05f, 0.05f, 0.05f}, 4.0f)
                                  .Floats({1, 1, 1, 1}).Floats({0, 0, 0, 0}).Byte(0).Byte(1).Byte(0).Byte(0).Byte(0).Byte(0);
        return std::string("  Material ") + name + " { " + F(colour.x) + ";" + F(colour.y) + ";" + F(colour.z) +
               ";1.0;; 4.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n   TextureFilename { \"" + texture + "\"; }\n" +
               MaterialObject("MaterialShaderPhong", record) + "  }\n";
    };
    WriteMaterialList(out, faceMaterial,
                      material("Rock", "RidgeRock.tga", {0.55f, 0.5f, 0.45f}) +
                          material("Ash", "RidgeAsh.tga", {0.4f, 0.38f, 0.36f}),
                      2);
    out << "}\n}\n";
    return out.str();
}

// A rigid model of parts: each part a frame of its own at an offset from the root, holding its
// boxes, so that each becomes a component of the model (and a bone of a rag doll).
struct Part {
    std::string frame;
    Vec offset;
    std::vector<std::pair<Vec, Vec>> boxes;
    std::vector<Part> children;
};

// Parts drawn with a material of their own: (frame, material), the rest with the model's one.
using OwnMaterials = std::vector<std::pair<std::string, std::string>>;

void WritePart(std::ostringstream& out, const Part& part, const std::string& material,
               const OwnMaterials* own = nullptr);

// The import puts each frame after its parent's first child (frames read as A, B, C come out
// A, C, B), and the bone slots follow that order. The first child is written first and the
// others from the last back, so that the slots come out in the order the parts are listed,
// which is the order the code that names components by number relies on.
void WriteChildren(std::ostringstream& out, const std::vector<Part>& children, const std::string& material,
                   const OwnMaterials* own = nullptr) {
    if (children.empty()) return;
    WritePart(out, children.front(), material, own);
    for (size_t i = children.size() - 1; i >= 1; --i) WritePart(out, children[i], material, own);
}

void WritePart(std::ostringstream& out, const Part& part, const std::string& material, const OwnMaterials* own) {
    const std::string* drawn = &material;
    if (own)
        for (const auto& [frame, text] : *own)
            if (frame == part.frame) drawn = &text;
    Box b;
    for (const auto& [lo, hi] : part.boxes) AddBox(b, lo, hi);
    std::vector<uint32_t> faceMaterial(b.quads.size() / 4, 0);
    out << "Frame " << part.frame << " {\n FrameTransformMatrix { " << Translate(part.offset.x, part.offset.y, part.offset.z)
        << " }\n";
    if (!b.positions.empty()) {
        WriteMesh(out, part.frame + "Mesh", b, faceMaterial);
        WriteMaterialList(out, faceMaterial, *drawn, 1);
        out << "}\n";
    }
    WriteChildren(out, part.children, material, own);
    out << "}\n";
}

std::string Parts(const std::string& root, const std::vector<Part>& parts, const std::string& material,
                  const OwnMaterials* own = nullptr, const std::string& rootTransform = Identity()) {
    std::ostringstream out;
    out << "xof 0303txt 0032\n" << ExporterHeader();
    out << "Frame " << root << " {\n FrameTransformMatrix { " << rootTransform << " }\n";
    WriteChildren(out, parts, material, own);
    out << "}\n";
    return out.str();
}

// The weathervane's turn: over two seconds (9600 ticks) the arrow swings round the post once,
// as gusts take it: a rotation key about y every 800 ticks, the arrow kept at the top of the
// post. Rotation keys are w, x, y, z.
std::string WeathervaneTurn() {
    std::ostringstream out;
    out << "xof 0303txt 0032\nFrame Vane_Root {\n Frame Vane_Post {\n  Frame Vane_Arrow {\n  }\n }\n}\n";
    out << "AnimationSet WeathervaneTurn {\n Animation {\n  { Vane_Arrow }\n  AnimationKey {\n   0;\n   13;\n";
    for (int k = 0; k <= 12; ++k) {
        const float half = 0.5f * 2.0f * 3.14159265f * float(k) / 12.0f;
        out << "   " << k * 800 << ";4;" << F(std::cos(half)) << ",0.000000," << F(std::sin(half)) << ",0.000000;;"
            << (k < 12 ? "," : ";") << "\n";
    }
    out << "  }\n  AnimationKey {\n   2;\n   2;\n   0;3;0.000000,2.400000,0.000000;;,\n"
           "   9600;3;0.000000,2.400000,0.000000;;;\n  }\n }\n}\n";
    return out.str();
}

// A held weapon's handling: the body bobs a little and comes back, keyed over 4800 ticks (a
// rotation key about x, and the body's place below the root). Every clip of a weapon reads its
// one file, each stretched to its own length.
std::string Handling(const std::string& root, const std::string& body, const std::string& set) {
    std::ostringstream out;
    out << "xof 0303txt 0032\nFrame " << root << " {\n Frame " << body << " {\n }\n}\n";
    out << "AnimationSet " << set << " {\n Animation {\n  { " << body << " }\n  AnimationKey {\n   0;\n   3;\n";
    const float tilt[3] = {0.0f, 0.06f, 0.0f};
    for (int k = 0; k < 3; ++k)
        out << "   " << k * 2400 << ";4;" << F(std::cos(tilt[k])) << "," << F(std::sin(tilt[k])) << ",0.000000,0.000000;;"
            << (k < 2 ? "," : ";") << "\n";
    out << "  }\n  AnimationKey {\n   2;\n   2;\n   0;3;0.000000,0.000000,0.000000;;,\n"
           "   4800;3;0.000000,0.000000,0.000000;;;\n  }\n }\n}\n";
    return out.str();
}

// The player's hand grenade before the camera: a body under a frame of its own (which the
// handling clips move), a strip of five digits on its face and a mouth strip below it, each a
// glow material whose texture offset shows one frame of its strip.
std::string HandGrenadeFirstPerson() {
    Box body, digits, mouth;
    AddBox(body, {-0.04f, -0.05f, -0.04f}, {0.04f, 0.05f, 0.04f});
    AddBox(digits, {-0.03f, 0.01f, -0.042f}, {0.03f, 0.035f, -0.04f});
    AddBox(mouth, {-0.025f, -0.03f, -0.042f}, {0.025f, -0.01f, -0.04f});
    Box b = body;
    std::vector<uint32_t> faceMaterial(6, 0);
    for (const Box* strip : {&digits, &mouth}) {
        const uint32_t base = uint32_t(b.positions.size());
        b.positions.insert(b.positions.end(), strip->positions.begin(), strip->positions.end());
        b.normals.insert(b.normals.end(), strip->normals.begin(), strip->normals.end());
        // A strip's texture holds five frames side by side: one fifth of it at a time.
        for (const auto& [u, v] : strip->uvs) b.uvs.push_back({u * 0.2f, v});
        for (uint32_t q : strip->quads) b.quads.push_back(base + q);
        faceMaterial.insert(faceMaterial.end(), 6, strip == &digits ? 1 : 2);
    }
    std::ostringstream out;
    out << "xof 0303txt 0032\n" << ExporterHeader();
    out << "Frame HandGrenade1st_Root {\n FrameTransformMatrix { " << Identity() << " }\n"
        << " Frame HandGrenade1st_Body {\n  FrameTransformMatrix { " << Identity() << " }\n";
    WriteMesh(out, "HandGrenade1stMesh", b, faceMaterial);
    auto glow = [](const char* name, const char* texture) {
        const Record record = Record().Name(texture).Floats({1, 1, 0.25f, 1, 0, 0, 1});
        return std::string("  Material ") + name + " { 1.0;1.0;1.0;1.0;; 4.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n   TextureFilename { \"" +
               texture + "\"; }\n" + MaterialObject("MaterialShaderGlow", record) + "  }\n";
    };
    WriteMaterialList(out, faceMaterial,
                      "  Material GrenadeShell { 0.25;0.3;0.2;1.0;; 8.0; 0.2;0.2;0.2;; 0.0;0.0;0.0;;\n  }\n" +
                          glow("GrenadeDigits", "GrenadeDigits.tga") + glow("GrenadeMouth", "GrenadeMouth.tga"),
                      3);
    out << "}\n }\n}\n";
    return out.str();
}

// One part's clip: over `ticks` (4800 a second) the part turns about an axis from 0 to `turn`
// radians, a key every 800 ticks, and moves in a straight line from `from` to `to`. Rotation keys
// are w, x, y, z; the root frame and the part's chain are given so that the clip names the
// model's frames.
std::string PartClip(const std::string& frames, const std::string& set, const std::string& part, int ticks,
                     Vec axis, float turn, Vec from, Vec to) {
    std::ostringstream out;
    out << "xof 0303txt 0032\n" << frames;
    const int keys = ticks / 800 + 1;
    out << "AnimationSet " << set << " {\n Animation {\n  { " << part << " }\n  AnimationKey {\n   0;\n   " << keys << ";\n";
    for (int k = 0; k < keys; ++k) {
        const float half = 0.5f * turn * float(k) / float(keys - 1);
        out << "   " << k * 800 << ";4;" << F(std::cos(half)) << "," << F(axis.x * std::sin(half)) << ","
            << F(axis.y * std::sin(half)) << "," << F(axis.z * std::sin(half)) << ";;" << (k + 1 < keys ? "," : ";") << "\n";
    }
    out << "  }\n  AnimationKey {\n   2;\n   " << keys << ";\n";
    for (int k = 0; k < keys; ++k) {
        const float f = float(k) / float(keys - 1);
        out << "   " << k * 800 << ";3;" << F(from.x + (to.x - from.x) * f) << "," << F(from.y + (to.y - from.y) * f) << ","
            << F(from.z + (to.z - from.z) * f) << ";;" << (k + 1 < keys ? "," : ";") << "\n";
    }
    out << "  }\n }\n}\n";
    return out.str();
}

bool WriteFile(const fs::path& path, const void* data, size_t size) {
    std::ofstream f(path, std::ios::binary);
    f.write(static_cast<const char*>(data), std::streamsize(size));
    return bool(f);
}

// An uncompressed 24-bit TGA of `w` x `h` filled by `texel`.
template <class Texel>
bool WriteTga(const fs::path& path, int w, int h, Texel texel) {
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = uint8_t(w);
    bytes[13] = uint8_t(w >> 8);
    bytes[14] = uint8_t(h);
    bytes[15] = uint8_t(h >> 8);
    bytes[16] = 24;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t r, g, b;
            texel(x, y, r, g, b);
            bytes.insert(bytes.end(), {b, g, r});
        }
    return WriteFile(path, bytes.data(), bytes.size());
}

// A normal map of normals straight out of the surface, for a texture whose surface is flat: a
// model asks for its diffuse texture's "_n" map and takes the flat stand-in only when that is
// missing, so each textured model's map is in the installation.
bool WriteFlatNormals(const fs::path& path) {
    return WriteTga(path, 4, 4, [](int, int, uint8_t& r, uint8_t& g, uint8_t& b) {
        r = 128;
        g = 128;
        b = 255;
    });
}

bool WriteModel(const fs::path& folder, const std::string& name, const std::string& text) {
    const auto binary = xfile::TextToBinary(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (binary.empty()) {
        std::fprintf(stderr, "make_models: %s does not convert to the binary form\n", name.c_str());
        return false;
    }
    return WriteFile(folder / (name + ".x"), text.data(), text.size()) &&
           WriteFile(folder / (name + "_Bin.x"), binary.data(), binary.size());
}

}  // namespace

// The warden: a low skinned soldier of our own, five boxes on four bones: the legs on the root,
// the body and the head on the spine, a fist on the left hand (one skinned mesh, "Grunt_skin")
// and the carbine's grip on the gun bone (a second one, "mortia_gun"). The compiler names a
// skin's bones after its mesh's frame and the bone's frame, so the compiled bones carry the
// names the soldiers' code looks for: "Grunt_skin_Child_Bip01_Spine",
// "Grunt_skin_Child_Bip01_L_Hand" and "mortia_gun_Child".
struct WardenBone {
    const char* name;
    Vec at;  // the bone's place in the model (its frames are nested: root > spine > hand, gun)
};
const WardenBone kWardenBones[] = {
    {"Warden_Root", {0.0f, 0.0f, 0.0f}},
    {"Child_Bip01_Spine", {0.0f, 1.0f, 0.0f}},
    {"Child_Bip01_L_Hand", {-0.35f, 1.3f, 0.3f}},
    {"Child", {0.3f, 1.3f, 0.35f}},
};

// The gun bone is turned as the soldiers' grip expects of a hand: its x axis points back, its y
// axis to the left and its z axis up (a lean of -90 degrees about x, then a turn of 90 about y),
// so that the weapon placed on it points where the soldier faces.
std::string GunBoneMatrix(Vec at) {
    return "0.0,0.0,-1.0,0.0,-1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0," + F(at.x) + "," + F(at.y) + "," + F(at.z) +
           ",1.0;;";
}
// The inverse of the gun bone's place in the model at rest (turned, at the point).
std::string GunBoneOffset(Vec at) {
    return "0.0,-1.0,0.0,0.0,0.0,0.0,1.0,0.0,-1.0,0.0,0.0,0.0," + F(at.z) + "," + F(at.x) + "," + F(-at.y) +
           ",1.0;;";
}
constexpr float kGunLean = -1.5707964f;
constexpr float kGunTurn = 1.5707964f;

// The warden at a mounted gun (his model's first component set): the same bones and skins, his
// carbine slung across his back instead of held. The box still hangs from the gun bone, which a
// soldier at a gun holds at rest, so it stays on his back.
std::string Warden(bool slung = false) {
    struct Piece {
        int bone;
        Vec lo, hi;
    };
    const Piece body[] = {
        {0, {-0.25f, 0.0f, -0.15f}, {0.25f, 1.0f, 0.15f}},    // legs
        {1, {-0.3f, 1.0f, -0.18f}, {0.3f, 1.6f, 0.18f}},      // body
        {1, {-0.12f, 1.6f, -0.12f}, {0.12f, 1.88f, 0.12f}},   // head
        {2, {-0.42f, 1.22f, 0.22f}, {-0.28f, 1.36f, 0.38f}},  // left fist
    };
    const Piece held[] = {
        {3, {0.25f, 1.2f, 0.1f}, {0.35f, 1.4f, 0.9f}},  // carbine grip and barrel
    };
    const Piece onBack[] = {
        {3, {-0.35f, 1.15f, -0.3f}, {0.35f, 1.25f, -0.2f}},  // carbine slung across the back
    };
    const Piece* gun = slung ? onBack : held;
    std::ostringstream out;
    out << kHeader << ExporterHeader();
    const Vec spine = kWardenBones[1].at;
    auto local = [&](int bone) {
        const Vec at = kWardenBones[bone].at;
        return bone >= 2 ? Vec{at.x - spine.x, at.y - spine.y, at.z - spine.z} : (bone == 1 ? spine : at);
    };
    // One skinned mesh in a frame of its own: the pieces, each box on its bone.
    auto skin = [&](const char* frame, const char* mesh, const Piece* pieces, size_t count) {
        Box b;
        for (size_t p = 0; p < count; ++p) AddBox(b, pieces[p].lo, pieces[p].hi);
        std::vector<uint32_t> faceMaterial(b.quads.size() / 4, 0);
        std::vector<int> bones;
        for (size_t p = 0; p < count; ++p)
            if (std::find(bones.begin(), bones.end(), pieces[p].bone) == bones.end()) bones.push_back(pieces[p].bone);
        out << " Frame " << frame << " {\n  FrameTransformMatrix { " << Identity() << " }\n";
        WriteMesh(out, mesh, b, faceMaterial);
        WriteMaterialList(out, faceMaterial,
                          "  Material WardenCloth { 0.35;0.38;0.3;1.0;; 8.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;;\n"
                          "   TextureFilename { \"ArmSleeve.tga\"; }\n  }\n",
                          1);
        out << " XSkinMeshHeader { 1; 1; " << bones.size() << "; }\n";
        for (int bone : bones) {
            std::vector<uint32_t> vs;
            for (size_t p = 0; p < count; ++p)
                if (pieces[p].bone == bone)
                    for (uint32_t v = 0; v < 24; ++v) vs.push_back(uint32_t(p * 24 + v));
            const Vec at = kWardenBones[bone].at;
            out << " SkinWeights {\n  \"" << kWardenBones[bone].name << "\";\n  " << vs.size() << ";\n  ";
            for (size_t i = 0; i < vs.size(); ++i) out << vs[i] << (i + 1 == vs.size() ? ";\n  " : ",");
            for (size_t i = 0; i < vs.size(); ++i) out << "1.000000" << (i + 1 == vs.size() ? ";\n  " : ",");
            out << (bone == 3 ? GunBoneOffset(at) : Translate(-at.x, -at.y, -at.z)) << "\n }\n";
        }
        out << "}\n }\n";
    };
    out << "Frame Warden_Root {\n FrameTransformMatrix { " << Identity() << " }\n";
    out << " Frame " << kWardenBones[1].name << " {\n  FrameTransformMatrix { "
        << Translate(local(1).x, local(1).y, local(1).z) << " }\n";
    out << "  Frame " << kWardenBones[2].name << " {\n   FrameTransformMatrix { "
        << Translate(local(2).x, local(2).y, local(2).z) << " }\n  }\n";
    out << "  Frame " << kWardenBones[3].name << " {\n   FrameTransformMatrix { " << GunBoneMatrix(local(3))
        << " }\n  }\n";
    out << " }\n";
    skin("Grunt_skin", "WardenMesh", body, std::size(body));
    skin("mortia_gun", "WardenGunMesh", gun, 1);
    out << "}\n";
    return out.str();
}

// One clip of the warden over its length (4800 ticks to the second), nine keys per bone: the
// root bobs and sways (a walk), falls back (a death), the spine turns and leans (turns, aiming
// up and down, a salute's bow), the fist rises. Every bone keeps its place through position keys.
struct WardenMove {
    const char* name;
    float seconds;
    float bob;      // the root's rise and fall, twice per clip
    float fall;     // the root's fall backwards, radians at the end
    float turn;     // the spine's turn about the vertical, radians at the middle
    float lean;     // the spine's lean forward (negative: back), radians at the middle
    float fist;     // the fist's rise at the middle
    bool hold;      // held at the end (a death) rather than coming back
    bool steady = false;  // the pose held from start to end (an aim the fire blend weighs)
};

std::string WardenClip(const WardenMove& m) {
    std::ostringstream out;
    out << "xof 0303txt 0032\nFrame Warden_Root {\n Frame " << kWardenBones[1].name << " {\n  Frame "
        << kWardenBones[2].name << " {\n  }\n  Frame " << kWardenBones[3].name << " {\n  }\n }\n}\n";
    out << "AnimationSet Warden_" << m.name << " {\n";
    const int ticks = int(m.seconds * 4800.0f + 0.5f);
    const Vec spine = kWardenBones[1].at;
    auto bone = [&](int index, auto rotation, auto position) {
        out << " Animation {\n  { " << kWardenBones[index].name << " }\n  AnimationKey {\n   0;\n   9;\n";
        for (int k = 0; k < 9; ++k) {
            const float t = float(k) / 8.0f;
            const Vec axis = rotation(t);  // x: angle about x, y: angle about y
            const float cx = std::cos(axis.x * 0.5f), sx = std::sin(axis.x * 0.5f);
            const float cy = std::cos(axis.y * 0.5f), sy = std::sin(axis.y * 0.5f);
            // The turn about y after the lean about x.
            out << "   " << k * ticks / 8 << ";4;" << F(cy * cx) << "," << F(cy * sx) << "," << F(sy * cx) << ","
                << F(-sy * sx) << ";;" << (k + 1 < 9 ? "," : ";") << "\n";
        }
        out << "  }\n  AnimationKey {\n   2;\n   9;\n";
        for (int k = 0; k < 9; ++k) {
            const Vec p = position(float(k) / 8.0f);
            out << "   " << k * ticks / 8 << ";3;" << F(p.x) << "," << F(p.y) << "," << F(p.z) << ";;"
                << (k + 1 < 9 ? "," : ";") << "\n";
        }
        out << "  }\n }\n";
    };
    // 0 .. 1 .. 0 over the clip, eased; a held move stays at 1 from the middle on.
    auto swell = [&](float t) {
        if (m.steady) return 1.0f;
        const float u = m.hold ? std::min(1.0f, 2.0f * t) : t;
        return m.hold ? 0.5f - 0.5f * std::cos(u * 3.14159265f) : 0.5f - 0.5f * std::cos(u * 2.0f * 3.14159265f);
    };
    bone(0, [&](float t) { return Vec{-m.fall * swell(t), 0.0f, 0.0f}; },
         [&](float t) { return Vec{0.0f, m.bob * std::fabs(std::sin(t * 2.0f * 3.14159265f)), 0.0f}; });
    bone(1, [&](float t) { return Vec{m.lean * swell(t), m.turn * swell(t), 0.0f}; }, [&](float) { return spine; });
    bone(2, [&](float) { return Vec{0.0f, 0.0f, 0.0f}; }, [&](float t) {
        const Vec at = kWardenBones[2].at;
        return Vec{at.x - spine.x, at.y - spine.y + m.fist * swell(t), at.z - spine.z};
    });
    bone(3, [&](float) { return Vec{kGunLean, kGunTurn, 0.0f}; }, [&](float) {
        const Vec at = kWardenBones[3].at;
        return Vec{at.x - spine.x, at.y - spine.y, at.z - spine.z};
    });
    out << "}\n";
    return out.str();
}

// The clips the sample level's soldiers play, one file each.
const WardenMove kWardenMoves[] = {
    {"Idle", 3.0f, 0.0f, 0.0f, 0.0f, 0.03f, 0.0f, false},
    {"Attract", 2.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.1f, false},
    {"TurnLeft", 1.0f, 0.0f, 0.0f, 0.8f, 0.0f, 0.0f, false},
    {"TurnRight", 1.0f, 0.0f, 0.0f, -0.8f, 0.0f, 0.0f, false},
    {"Alert", 2.0f, 0.0f, 0.0f, 0.0f, 0.15f, 0.05f, false},
    // The aims: held turns and leans of 45 degrees at full weight, as far as the fire blend
    // weighs a target off to the side, above or below.
    {"FireMid", 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, true},
    {"FireLeft", 0.5f, 0.0f, 0.0f, 0.7853982f, 0.0f, 0.0f, false, true},
    {"FireRight", 0.5f, 0.0f, 0.0f, -0.7853982f, 0.0f, 0.0f, false, true},
    {"FireUp", 0.5f, 0.0f, 0.0f, 0.0f, 0.7853982f, 0.0f, false, true},
    {"FireDown", 0.5f, 0.0f, 0.0f, 0.0f, -0.7853982f, 0.0f, false, true},
    {"Walk", 1.0f, 0.06f, 0.0f, 0.0f, 0.05f, 0.0f, false},
    {"Run", 0.6f, 0.12f, 0.0f, 0.0f, 0.2f, 0.0f, false},
    {"Die", 1.5f, 0.0f, 1.5f, 0.0f, -0.3f, 0.0f, true},
    {"Hurt", 0.6f, 0.0f, 0.0f, 0.2f, -0.3f, 0.0f, false},
    {"Salute", 1.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.45f, false},
    {"Dropship", 1.5f, 0.2f, 0.0f, 0.3f, 0.2f, 0.0f, false},
};

// The baby plasma bug: 33 parts on the root, each a component of its own in this order, so that
// the bones its code names fall where it looks for them: the six legs at 1, 4, 8, 11, 17 and 20
// (front 11 and 1, middle 17 and 8, rear 20 and 4), the tentacles at 14 and 15, the abdomen at
// 24 and the head at 33; the rest is the body's plates along its length. The abdomen is the
// plasma sac: lit as the chitin is, paler, and glowing with the sac's green. The import knows a
// material by its texture's name, so the sac has a texture of its own: on the stand-in texture it
// would be the chitin's material (the first one met of that name), glow and all dropped.
std::string BabyPlasma() {
    const std::string chitin = "  Material BabyPlasmaChitin { 0.35;0.42;0.28;1.0;; 10.0; 0.2;0.2;0.2;; 0.0;0.0;0.0;;\n  }\n";
    const Record sacSkin = Record()
                               .Name("BabyPlasmaSac.tga").Name("")
                               .Floats({0.45f, 0.6f, 0.35f, 1.0f, 0.45f, 0.6f, 0.35f, 1.0f, 0.3f, 0.4f, 0.3f, 1.0f,
                                        0.15f, 0.25f, 0.1f, 1.0f})
                               .Float(16.0f)
                               .Floats({1, 1, 1, 1}).Floats({0, 0, 0, 0}).Byte(0).Byte(1).Byte(0).Byte(0).Byte(0).Byte(0);
    const Record sacGlow = Record().Name("BabyPlasmaSac.tga").Floats({1, 1, 0.15f, 0.15f, 0, 0, 1});
    const std::string sac = "  Material BabyPlasmaSac { 0.45;0.6;0.35;1.0;; 16.0; 0.3;0.4;0.3;; 0.0;0.0;0.0;;\n"
                            "   TextureFilename { \"BabyPlasmaSac.tga\"; }\n" +
                            MaterialObject("MaterialShaderPhong", sacSkin, MaterialObject("MaterialShaderGlow", sacGlow)) +
                            "  }\n";
    struct Named {
        int index;
        const char* frame;
        Vec at;
        Vec half;
    };
    const Named named[] = {
        {1, "FLLeg2_A_Child", {-4.0f, 1.0f, 3.0f}, {0.4f, 1.0f, 0.4f}},
        {4, "RLLeg2_A_Child", {-4.0f, 1.0f, -3.0f}, {0.4f, 1.0f, 0.4f}},
        {8, "MLLeg2_A_Child", {-4.5f, 1.0f, 0.0f}, {0.4f, 1.0f, 0.4f}},
        {11, "FRLeg2_A_Child", {4.0f, 1.0f, 3.0f}, {0.4f, 1.0f, 0.4f}},
        {14, "LTentacle3_A_Child", {-1.5f, 2.0f, 5.5f}, {0.2f, 0.2f, 0.6f}},
        {15, "RTentacle3_A_Child", {1.5f, 2.0f, 5.5f}, {0.2f, 0.2f, 0.6f}},
        {17, "MRLeg2_A_Child", {4.5f, 1.0f, 0.0f}, {0.4f, 1.0f, 0.4f}},
        {20, "RRLeg2_A_Child", {4.0f, 1.0f, -3.0f}, {0.4f, 1.0f, 0.4f}},
        {24, "ExpandableAss_A_Child", {0.0f, 3.0f, -4.0f}, {2.0f, 1.8f, 2.0f}},
        {33, "Head_A_Child", {0.0f, 2.5f, 4.5f}, {1.4f, 1.2f, 1.2f}},
    };
    std::vector<Part> parts;
    for (int i = 1; i <= 33; ++i) {
        Part part{"BabyPlasma_Plate" + std::to_string(i), {0.0f, 2.2f, -3.0f + 6.0f * float(i) / 33.0f},
                  {{{-1.6f, -0.4f, -0.15f}, {1.6f, 0.4f, 0.15f}}}, {}};
        for (const Named& n : named)
            if (n.index == i)
                part = {n.frame, n.at, {{{-n.half.x, -n.half.y, -n.half.z}, {n.half.x, n.half.y, n.half.z}}}, {}};
        parts.push_back(part);
    }
    const OwnMaterials own = {{"ExpandableAss_A_Child", sac}};
    return Parts("BabyPlasma_Root", parts, chitin, &own);
}

// The dead bug: the body slumped flat, its abdomen burst open beside it.
std::string BabyPlasmaDead() {
    const std::string chitin = "  Material BabyPlasmaChitin { 0.3;0.34;0.24;1.0;; 10.0; 0.2;0.2;0.2;; 0.0;0.0;0.0;;\n  }\n";
    return Parts("BabyPlasmaDead_Root",
                 {{"Body_A_Child", {0.0f, 0.8f, 0.0f}, {{{-3.5f, -0.8f, -5.0f}, {3.5f, 0.8f, 5.0f}}}, {}},
                  {"BabyPlasmaDead_Shell", {1.5f, 0.5f, -5.5f}, {{{-1.5f, -0.5f, -1.2f}, {1.5f, 0.5f, 1.2f}}}, {}}},
                 chitin);
}

// What every clip of the bug reads, stretched to its own length: the head bobs and comes back,
// keyed over 4800 ticks (its place below the root).
std::string BabyPlasmaSway() {
    std::ostringstream out;
    out << "xof 0303txt 0032\nFrame BabyPlasma_Root {\n Frame Head_A_Child {\n }\n}\n";
    out << "AnimationSet BabyPlasmaSway {\n Animation {\n  { Head_A_Child }\n  AnimationKey {\n   2;\n   3;\n";
    const float rise[3] = {2.5f, 2.8f, 2.5f};
    for (int k = 0; k < 3; ++k)
        out << "   " << k * 2400 << ";3;0.000000," << F(rise[k]) << ",4.500000;;" << (k < 2 ? "," : ";") << "\n";
    out << "  }\n }\n}\n";
    return out.str();
}

// The bug's walk, keyed over 4800 ticks and stretched to each walking clip's length: the legs
// step in two tripods (front right, middle left and rear right; then the other three), each leg
// planted for a fifth of the clip, lifted, swung and set down again, and the head bobs as in the
// sway. A leg's footfall is the point its bone carries for the bug's surface effects (the same
// offsets the bug gives its footfall emitters): planted, that point presses a little below the
// bug's ground plane; lifted, it stands above it. So each leg's point passes down through the
// plane once a clip, where the foot is set down, and never at the clip's start or end, where
// every point stands above the plane: a walk begun or ended from the standing pose (every point
// well above) strikes only at its footfalls. A leg rocks about its own forward axis to put its
// point there, so that the point stands beside the body, outwards; the left legs mirror the
// right ones (a half turn about the vertical after the rock), as their points are the same.
struct PlasmaLeg {
    const char* frame;
    Vec at;        // the leg's place below the root, as the model has it
    Vec footfall;  // the footfall point in the leg's own frame
    float plant;   // the clip's fraction at which the leg is planted
};
const PlasmaLeg kPlasmaLegs[] = {
    {"FRLeg2_A_Child", {4.0f, 1.0f, 3.0f}, {5.25f, 2.0f, 0.0f}, 0.25f},
    {"MLLeg2_A_Child", {-4.5f, 1.0f, 0.0f}, {1.75f, 4.75f, -0.125f}, 0.25f},
    {"RRLeg2_A_Child", {4.0f, 1.0f, -3.0f}, {-4.5f, 2.375f, -0.125f}, 0.25f},
    {"FLLeg2_A_Child", {-4.0f, 1.0f, 3.0f}, {5.25f, 2.0f, 0.0f}, 0.75f},
    {"MRLeg2_A_Child", {4.5f, 1.0f, 0.0f}, {1.75f, 4.75f, -0.125f}, 0.75f},
    {"RLLeg2_A_Child", {-4.0f, 1.0f, -3.0f}, {-4.5f, 2.375f, 0.125f}, 0.75f},
};

// How far a leg is raised, 0 planted to 1 swung, at fraction u of its cycle from its planting:
// planted to 0.2, lifted by 0.3, swung to 0.85, set down by 1.0.
float PlasmaLegRaise(float u) {
    if (u < 0.2f) return 0.0f;
    if (u < 0.3f) return (u - 0.2f) / 0.1f;
    if (u < 0.85f) return 1.0f;
    return (1.0f - u) / 0.15f;
}

std::string BabyPlasmaWalk() {
    constexpr int kKeys = 17;  // every sixteenth of the clip, the first and last alike
    std::ostringstream out;
    out << "xof 0303txt 0032\nFrame BabyPlasma_Root {\n";
    for (const PlasmaLeg& leg : kPlasmaLegs) out << " Frame " << leg.frame << " {\n }\n";
    out << " Frame Head_A_Child {\n }\n}\n";
    out << "AnimationSet BabyPlasmaWalk {\n";
    for (const PlasmaLeg& leg : kPlasmaLegs) {
        const bool left = leg.at.x < 0.0f;
        const float reach = std::sqrt(leg.footfall.x * leg.footfall.x + leg.footfall.y * leg.footfall.y);
        const float rest = std::atan2(leg.footfall.y, leg.footfall.x);
        std::ostringstream rotations, positions;
        for (int k = 0; k < kKeys; ++k) {
            const float t = float(k) / float(kKeys - 1);
            float u = t - leg.plant;
            u -= std::floor(u);
            const float raise = PlasmaLegRaise(u);
            const float lift = 0.3f * raise;            // the leg's own rise
            const float height = -0.3f + 1.1f * raise;  // its point's height over the plane
            // The rock about the leg's forward axis that sets the point at that height, the
            // point on the outer side: y = reach sin(rest + rock) + the leg's height.
            const float rock =
                std::asin(std::clamp((height - leg.at.y - lift) / reach, -1.0f, 1.0f)) - rest;
            // The file's keys are w, x, y, z, and the import turns them the other way round: a
            // rock of `rock` (x' = x cos - y sin as a row vector) is written with -sin. A left
            // leg turns half round the vertical after it.
            const float c = std::cos(0.5f * rock), s = std::sin(0.5f * rock);
            const float q[4] = {left ? 0.0f : c, left ? s : 0.0f, left ? c : 0.0f, left ? 0.0f : -s};
            const char* end = k + 1 < kKeys ? "," : ";";
            rotations << "   " << k * 300 << ";4;" << F(q[0]) << "," << F(q[1]) << "," << F(q[2]) << "," << F(q[3])
                      << ";;" << end << "\n";
            positions << "   " << k * 300 << ";3;" << F(leg.at.x) << "," << F(leg.at.y + lift) << ","
                      << F(leg.at.z) << ";;" << end << "\n";
        }
        out << " Animation {\n  { " << leg.frame << " }\n  AnimationKey {\n   0;\n   " << kKeys << ";\n"
            << rotations.str() << "  }\n  AnimationKey {\n   2;\n   " << kKeys << ";\n" << positions.str()
            << "  }\n }\n";
    }
    out << " Animation {\n  { Head_A_Child }\n  AnimationKey {\n   2;\n   3;\n";
    const float rise[3] = {2.5f, 2.8f, 2.5f};
    for (int k = 0; k < 3; ++k)
        out << "   " << k * 2400 << ";3;0.000000," << F(rise[k]) << ",4.500000;;" << (k < 2 ? "," : ";") << "\n";
    out << "  }\n }\n}\n";
    return out.str();
}

// A clip every set of a ground bug reads, stretched to its own length: the named part rises by
// `lift` and comes back, keyed over 4800 ticks (its place below the root, at `at`).
std::string Bob(const std::string& root, const std::string& part, Vec at, float lift) {
    std::ostringstream out;
    out << "xof 0303txt 0032\nFrame " << root << " {\n Frame " << part << " {\n }\n}\n";
    out << "AnimationSet " << root << "Bob {\n Animation {\n  { " << part << " }\n  AnimationKey {\n   2;\n   3;\n";
    const float rise[3] = {at.y, at.y + lift, at.y};
    for (int k = 0; k < 3; ++k)
        out << "   " << k * 2400 << ";3;" << F(at.x) << "," << F(rise[k]) << "," << F(at.z) << ";;"
            << (k < 2 ? "," : ";") << "\n";
    out << "  }\n }\n}\n";
    return out.str();
}

Part Piece(const char* frame, Vec at, Vec half) {
    return {frame, at, {{{-half.x, -half.y, -half.z}, {half.x, half.y, half.z}}}, {}};
}

// The blaster, a knee-high hopper: seven parts on the root in this order, so that the mouth
// (1), the two striking forelegs (2, 3) and the body (6) are the components its code names.
const Vec kBlasterBody{0.0f, 0.4f, 0.0f};
std::string Blaster() {
    const std::string shell = "  Material BlasterShell { 0.55;0.3;0.2;1.0;; 12.0; 0.3;0.3;0.3;; 0.0;0.0;0.0;;\n  }\n";
    return Parts("Blaster_Root",
                 {Piece("Object13_Child", {0.0f, 0.45f, 0.45f}, {0.1f, 0.08f, 0.08f}),
                  Piece("Object17_Child", {-0.3f, 0.15f, 0.35f}, {0.06f, 0.15f, 0.06f}),
                  Piece("Object21_Child", {0.3f, 0.15f, 0.35f}, {0.06f, 0.15f, 0.06f}),
                  Piece("Blaster_HindLegL", {-0.3f, 0.15f, -0.3f}, {0.06f, 0.15f, 0.06f}),
                  Piece("Blaster_HindLegR", {0.3f, 0.15f, -0.3f}, {0.06f, 0.15f, 0.06f}),
                  Piece("Blaster_Body", kBlasterBody, {0.35f, 0.25f, 0.4f}),
                  Piece("Blaster_Sac", {0.0f, 0.55f, -0.35f}, {0.2f, 0.15f, 0.15f})},
                 shell);
}

std::string BlasterDead() {
    const std::string shell = "  Material BlasterShell { 0.4;0.25;0.18;1.0;; 12.0; 0.2;0.2;0.2;; 0.0;0.0;0.0;;\n  }\n";
    return Parts("BlasterDead_Root",
                 {Piece("BlasterDead_Body", {0.0f, 0.15f, 0.0f}, {0.4f, 0.15f, 0.45f}),
                  Piece("BlasterDead_Sac", {0.3f, 0.1f, -0.5f}, {0.2f, 0.1f, 0.15f})},
                 shell);
}

// The flying craft, plain hulls of our own: the troop dropship (a hull, a cockpit, two stub wings
// with their engines and the landing gear below), the cargo hauler (longer and wider, no gear
// that moves), the marauder's carrier (a hull with a walk-off ramp at its tail), the bomber (a
// long fuselage, swept wings and a tail) and its bomb. Each part is a component; the gear (or the
// ramp) is the part the dropships' clips lower and raise.
std::string Craft(const std::string& root, const std::vector<Part>& parts, const char* material, float r, float g, float b) {
    const std::string plates = "  Material " + std::string(material) + " { " + F(r) + ";" + F(g) + ";" + F(b) +
                               ";1.0;; 10.0; 0.3;0.3;0.3;; 0.0;0.0;0.0;;\n  }\n";
    return Parts(root, parts, plates);
}
std::string Dropship() {
    return Craft("Dropship_Root",
                 {Piece("Dropship_Hull", {0.0f, 1.6f, 0.0f}, {1.6f, 1.0f, 4.0f}),
                  Piece("Dropship_Cockpit", {0.0f, 2.4f, 3.6f}, {0.9f, 0.6f, 1.0f}),
                  Piece("Dropship_WingL", {-3.2f, 1.8f, -0.5f}, {1.6f, 0.15f, 1.2f}),
                  Piece("Dropship_WingR", {3.2f, 1.8f, -0.5f}, {1.6f, 0.15f, 1.2f}),
                  Piece("Dropship_EngineL", {-4.7f, 1.6f, -1.0f}, {0.5f, 0.5f, 1.4f}),
                  Piece("Dropship_EngineR", {4.7f, 1.6f, -1.0f}, {0.5f, 0.5f, 1.4f}),
                  Piece("Dropship_Gear", {0.0f, 0.3f, 0.0f}, {1.2f, 0.3f, 2.5f})},
                 "DropshipPlates", 0.35f, 0.38f, 0.3f);
}
std::string DropshipCargo() {
    return Craft("DropshipCargo_Root",
                 {Piece("DropshipCargo_Hull", {0.0f, 3.0f, 0.0f}, {3.5f, 2.5f, 8.0f}),
                  Piece("DropshipCargo_Cockpit", {0.0f, 5.0f, 7.5f}, {1.5f, 1.0f, 1.5f}),
                  Piece("DropshipCargo_WingL", {-8.0f, 5.0f, -4.0f}, {4.5f, 0.3f, 2.0f}),
                  Piece("DropshipCargo_WingR", {8.0f, 5.0f, -4.0f}, {4.5f, 0.3f, 2.0f}),
                  Piece("DropshipCargo_Fin", {0.0f, 9.0f, -7.0f}, {0.3f, 3.0f, 1.5f})},
                 "CargoPlates", 0.42f, 0.4f, 0.34f);
}
// The marauder carries its rider in a cabin open at the back: a floor whose top is at 0.2 (the
// rider's seat stands on it), walls, a roof and the cockpit's bulkhead, and the ramp, level with
// the floor, running on behind it to z = -11, where the rider steps off.
const Vec kMarauderRamp{0.0f, 0.1f, -9.5f};
std::string DropshipMarauder() {
    return Craft("DropshipMarauder_Root",
                 {Piece("DropshipMarauder_Floor", {0.0f, 0.1f, -2.0f}, {2.0f, 0.1f, 6.0f}),
                  Piece("DropshipMarauder_Roof", {0.0f, 3.5f, -2.0f}, {2.2f, 0.1f, 6.0f}),
                  Piece("DropshipMarauder_WallL", {-2.1f, 1.8f, -2.0f}, {0.1f, 1.6f, 6.0f}),
                  Piece("DropshipMarauder_WallR", {2.1f, 1.8f, -2.0f}, {0.1f, 1.6f, 6.0f}),
                  Piece("DropshipMarauder_Bulkhead", {0.0f, 1.8f, 3.9f}, {2.0f, 1.6f, 0.1f}),
                  Piece("DropshipMarauder_Cockpit", {0.0f, 3.2f, 4.8f}, {1.0f, 0.7f, 0.8f}),
                  Piece("DropshipMarauder_WingL", {-3.6f, 3.0f, -1.0f}, {1.4f, 0.2f, 1.4f}),
                  Piece("DropshipMarauder_WingR", {3.6f, 3.0f, -1.0f}, {1.4f, 0.2f, 1.4f}),
                  Piece("DropshipMarauder_Ramp", kMarauderRamp, {1.4f, 0.1f, 1.5f})},
                 "MarauderPlates", 0.3f, 0.32f, 0.36f);
}
std::string Bomber() {
    return Craft("Bomber_Root",
                 {Piece("Bomber_Fuselage", {0.0f, 0.0f, 0.0f}, {0.9f, 0.8f, 6.0f}),
                  Piece("Bomber_WingL", {-3.2f, -0.5f, 0.5f}, {2.4f, 0.15f, 1.6f}),
                  Piece("Bomber_WingR", {3.2f, -0.5f, 0.5f}, {2.4f, 0.15f, 1.6f}),
                  Piece("Bomber_Tail", {0.0f, 1.2f, -5.4f}, {0.2f, 1.0f, 0.8f})},
                 "BomberPlates", 0.25f, 0.27f, 0.25f);
}
std::string Bomb() {
    return Craft("Bomb_Root",
                 {Piece("Bomb_Body", {0.0f, 0.0f, 0.0f}, {0.25f, 0.25f, 0.8f}),
                  Piece("Bomb_Fins", {0.0f, 0.0f, -0.8f}, {0.4f, 0.4f, 0.1f})},
                 "BombCasing", 0.2f, 0.2f, 0.18f);
}

// The chariot, a low six-legged runner: its body (1) is the part its bounds follow.
std::string Chariot() {
    const std::string plates = "  Material ChariotPlates { 0.3;0.32;0.36;1.0;; 8.0; 0.2;0.2;0.2;; 0.0;0.0;0.0;;\n  }\n";
    std::vector<Part> parts{Piece("Chariot_Body_Child", {0.0f, 0.3f, -0.1f}, {0.5f, 0.18f, 0.7f})};
    const char* legs[] = {"Chariot_LegFL", "Chariot_LegFR", "Chariot_LegML", "Chariot_LegMR", "Chariot_LegRL", "Chariot_LegRR"};
    for (int i = 0; i < 6; ++i)
        parts.push_back(Piece(legs[i], {i % 2 ? 0.55f : -0.55f, 0.12f, 0.45f - 0.5f * float(i / 2)}, {0.05f, 0.12f, 0.05f}));
    return Parts("Chariot_Root", parts, plates);
}

std::string ChariotDead() {
    const std::string plates = "  Material ChariotPlates { 0.25;0.26;0.3;1.0;; 8.0; 0.2;0.2;0.2;; 0.0;0.0;0.0;;\n  }\n";
    return Parts("ChariotDead_Root", {Piece("ChariotDead_Body", {0.0f, 0.15f, -0.1f}, {0.55f, 0.15f, 0.75f})}, plates);
}

// The cliff mite, a squat spitter as tall as a man: its jaw (1) and its back (2), which the
// bounds follow, then its claws.
const Vec kMiteBack{0.0f, 1.4f, 0.25f};
std::string CliffMite() {
    const std::string hide = "  Material CliffMiteHide { 0.45;0.42;0.38;1.0;; 6.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;;\n  }\n";
    return Parts("CliffMite_Root",
                 {Piece("Cliff_TJaw_Child", {0.0f, 1.2f, 1.2f}, {0.3f, 0.15f, 0.3f}),
                  Piece("Cliff_Back_Child", kMiteBack, {1.0f, 0.5f, 0.8f}),
                  Piece("CliffMite_ClawL", {-1.0f, 0.4f, 0.6f}, {0.15f, 0.4f, 0.15f}),
                  Piece("CliffMite_ClawR", {1.0f, 0.4f, 0.6f}, {0.15f, 0.4f, 0.15f})},
                 hide);
}

std::string CliffMiteDead() {
    const std::string hide = "  Material CliffMiteHide { 0.35;0.33;0.3;1.0;; 6.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;;\n  }\n";
    return Parts("CliffMiteDead_Root", {Piece("CliffMiteDead_Body", {0.0f, 0.5f, 0.2f}, {1.1f, 0.5f, 0.9f})}, hide);
}

// The hopper, a flying bug as long as a man is tall: its part rows in their order (the body,
// the head, the jaw, then six abdomen segments), and two wings on either side.
const Vec kHopperBody{0.0f, 0.0f, 0.0f};
std::string Hopper() {
    const std::string wing = "  Material HopperWing { 0.4;0.45;0.35;1.0;; 14.0; 0.3;0.3;0.3;; 0.0;0.0;0.0;;\n  }\n";
    std::vector<Part> parts{Piece("Object24_Child", kHopperBody, {0.5f, 0.4f, 0.8f}),
                            Piece("Object01_Child", {0.0f, 0.1f, 1.0f}, {0.3f, 0.3f, 0.3f}),
                            Piece("Object02_Child", {0.0f, -0.15f, 1.3f}, {0.2f, 0.1f, 0.15f})};
    for (int i = 0; i < 6; ++i) {
        const std::string name = "Object03_Child_Bone" + std::to_string(23 + i);
        parts.push_back({name, {0.0f, 0.0f, -0.9f - 0.3f * float(i)}, {{{-0.3f, -0.25f, -0.15f}, {0.3f, 0.25f, 0.15f}}}, {}});
    }
    parts.push_back(Piece("Hopper_WingL", {-1.8f, 0.3f, 0.0f}, {1.3f, 0.05f, 0.5f}));
    parts.push_back(Piece("Hopper_WingR", {1.8f, 0.3f, 0.0f}, {1.3f, 0.05f, 0.5f}));
    return Parts("Hopper_Root", parts, wing);
}

std::string HopperDead() {
    const std::string wing = "  Material HopperWing { 0.3;0.32;0.28;1.0;; 14.0; 0.2;0.2;0.2;; 0.0;0.0;0.0;;\n  }\n";
    return Parts("HopperDead_Root",
                 {Piece("HopperDead_Body", {0.0f, 0.3f, 0.0f}, {0.6f, 0.3f, 1.2f}),
                  Piece("HopperDead_Wing", {1.2f, 0.05f, 0.2f}, {1.2f, 0.05f, 0.5f})},
                 wing);
}

// The firefly: the hopper's build with a glowing abdomen, its rows named as its code asks.
std::string Firefly() {
    const std::string glow = "  Material FireflyGlow { 0.9;0.5;0.1;1.0;; 20.0; 0.5;0.4;0.2;; 0.6;0.3;0.0;;\n  }\n";
    std::vector<Part> parts{Piece("Body_A_Child", kHopperBody, {0.5f, 0.4f, 0.8f}),
                            Piece("Head_A_Child", {0.0f, 0.1f, 1.0f}, {0.3f, 0.3f, 0.3f}),
                            Piece("BJaw_A_Child", {0.0f, -0.15f, 1.3f}, {0.2f, 0.1f, 0.15f})};
    for (int i = 0; i < 6; ++i) {
        const std::string name = "Ass_A_Child_Bone" + std::to_string(23 + i);
        parts.push_back({name, {0.0f, -0.1f, -0.9f - 0.35f * float(i)}, {{{-0.35f, -0.3f, -0.18f}, {0.35f, 0.3f, 0.18f}}}, {}});
    }
    parts.push_back(Piece("Firefly_WingL", {-1.6f, 0.3f, 0.0f}, {1.1f, 0.05f, 0.45f}));
    parts.push_back(Piece("Firefly_WingR", {1.6f, 0.3f, 0.0f}, {1.1f, 0.05f, 0.45f}));
    return Parts("Firefly_Root", parts, glow);
}

std::string FireflyDead() {
    const std::string ash = "  Material FireflyAsh { 0.25;0.2;0.15;1.0;; 8.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;;\n  }\n";
    std::vector<Part> parts{Piece("Body_A_Child", {0.0f, 0.3f, 0.0f}, {0.5f, 0.3f, 0.8f}),
                            Piece("Object01_Child", {0.0f, 0.3f, 1.0f}, {0.3f, 0.25f, 0.3f}),
                            Piece("Object02_Child", {0.0f, 0.1f, 1.3f}, {0.2f, 0.1f, 0.15f}),
                            Piece("Object24_Child", {0.0f, 0.3f, 0.0f}, {0.45f, 0.25f, 0.7f})};
    for (int i = 0; i < 6; ++i) {
        const std::string name = "Object03_Child_Bone" + std::to_string(23 + i);
        parts.push_back({name, {0.0f, 0.2f, -0.9f - 0.35f * float(i)}, {{{-0.35f, -0.2f, -0.18f}, {0.35f, 0.2f, 0.18f}}}, {}});
    }
    return Parts("FireflyDead_Root", parts, ash);
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_models <data folder>\n");
        return 2;
    }
    const fs::path models = fs::path(argv[1]) / "ArtAssets" / "Globals" / "Models";
    // The stand-in textures are named without a folder, so they sit at the data root.
    const fs::path textures = fs::path(argv[1]);
    fs::create_directories(models);
    bool ok = WriteModel(models, "HingeArm", HingeArm()) && WriteModel(models, "LanternPost", LanternPost());
    const std::string emberworks = Emberworks();
    ok = ok && WriteFile(models / "Emberworks.x", emberworks.data(), emberworks.size());
    const std::string bend = HingeArmBend();
    ok = ok && WriteFile(models / "HingeArm_Bend.x", bend.data(), bend.size());
    const std::string shake = HingeArmShake();
    ok = ok && WriteFile(models / "HingeArm_Shake.x", shake.data(), shake.size());
    // The town watch's soldier and the clips its soldiers play.
    const std::string warden = Warden();
    ok = ok && WriteFile(models / "Warden.x", warden.data(), warden.size());
    const std::string wardenAtGun = Warden(true);
    ok = ok && WriteFile(models / "WardenAtGun.x", wardenAtGun.data(), wardenAtGun.size());
    // The same rig for what a blast leaves of a soldier, in a file of its own: a model's shaders
    // are named after its file, and the soldiers' overrides name the live soldiers' cloth.
    ok = ok && WriteFile(models / "WardenRemains.x", warden.data(), warden.size());
    for (const WardenMove& move : kWardenMoves) {
        const std::string clip = WardenClip(move);
        ok = ok && WriteFile(models / (std::string("Warden_") + move.name + ".x"), clip.data(), clip.size());
    }
    // The sample level's gate (two posts and a lintel), supply crate and rubble heap, text only.
    const fs::path level = fs::path(argv[1]) / "OV" / "Level_Cinderholt" / "Models";
    fs::create_directories(level);
    // The gate's timber with moss laid over it; the crate's boards blend two grains.
    const Record timber = Record()
                              .Name("GateTimber.tga").Name("")
                              .Block({0.45f, 0.32f, 0.2f}, {0.45f, 0.32f, 0.2f}, {0.1f, 0.1f, 0.1f}, 6.0f)
                              .Floats({2, 2, 2, 2}).Floats({0, 0, 0, 0}).Byte(0).Byte(1).Byte(0).Byte(0).Byte(0).Byte(0);
    const Record moss = Record()
                            .Name("GateMoss.tga").Name("")
                            .Block({0.5f, 0.6f, 0.4f}, {0.5f, 0.6f, 0.4f}, {0, 0, 0}, 4.0f)
                            .Floats({1, 1, 1, 1}).Floats({0, 0, 0, 0}).Byte(1).Floats({0, 0}).Byte(0);
    const Record boards = Record()
                              .Name("CrateBoardsA.tga").Name("CrateBoardsB.tga").Name("")
                              .Block({0.6f, 0.5f, 0.35f}, {0.6f, 0.5f, 0.35f}, {0.1f, 0.1f, 0.1f}, 6.0f)
                              .Floats({1, 2, 1}).Byte(0);
    // The gate: two posts and a lintel, and between them a leaf hung on the left post, a part of
    // its own that the gate's swing turns open.
    const std::string gateMaterial = "  Material GateTimber { 0.45;0.32;0.2;1.0;; 6.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
                                     "   TextureFilename { \"GateTimber.tga\"; }\n" +
                                     MaterialObject("MaterialShaderPhong", timber,
                                                    MaterialObject("MaterialShaderOverlay", moss)) +
                                     "  }\n";
    const std::string gate = Parts("Gate",
                                   {{"Gate_Frame", {0, 0, 0},
                                     {{{-1.7f, 0.0f, -0.15f}, {-1.3f, 3.0f, 0.15f}},
                                      {{1.3f, 0.0f, -0.15f}, {1.7f, 3.0f, 0.15f}},
                                      {{-1.9f, 3.0f, -0.2f}, {1.9f, 3.4f, 0.2f}}},
                                     {}},
                                    {"Gate_Leaf", {-1.3f, 0, 0}, {{{0.0f, 0.1f, -0.06f}, {2.6f, 2.8f, 0.06f}}}, {}}},
                                   gateMaterial);
    // The swing: the leaf turns a quarter round its hinge in two seconds.
    const std::string gateSwing = PartClip("Frame Gate {\n Frame Gate_Frame {\n }\n Frame Gate_Leaf {\n }\n}\n",
                                           "GateSwing", "Gate_Leaf", 9600, {0, 1, 0}, -0.5f * 3.14159265f,
                                           {-1.3f, 0, 0}, {-1.3f, 0, 0});
    // The shaft's cage: a floor with rails and a roof, lowered 20 units down the shaft in six
    // seconds. The rails and the roof are parts of their own on the floor's frame, so that each
    // collides as itself: as one part, the cage would collide as one solid block and a rider
    // would ride its roof.
    const std::string cage = Parts("ShaftCage",
                                   {{"ShaftCage_Car", {0, 0, 0},
                                     {{{-1.5f, 0.0f, -1.5f}, {1.5f, 0.2f, 1.5f}}},
                                     {{"ShaftCage_RailWest", {0, 0, 0}, {{{-1.5f, 0.2f, -1.5f}, {-1.4f, 2.4f, 1.5f}}}, {}},
                                      {"ShaftCage_RailEast", {0, 0, 0}, {{{1.4f, 0.2f, -1.5f}, {1.5f, 2.4f, 1.5f}}}, {}},
                                      {"ShaftCage_Roof", {0, 0, 0}, {{{-1.5f, 2.4f, -1.5f}, {1.5f, 2.5f, 1.5f}}}, {}}}}},
                                   "  Material CageIron { 0.3;0.28;0.26;1.0;; 10.0; 0.2;0.2;0.2;; 0.0;0.0;0.0;;\n  }\n");
    const std::string cageDescent = PartClip("Frame ShaftCage {\n Frame ShaftCage_Car {\n }\n}\n", "ShaftCageDescent",
                                             "ShaftCage_Car", 28800, {0, 1, 0}, 0.0f, {0, 0, 0}, {0, -20.0f, 0});
    // The supply crate: low enough that a player standing against it is within its reach (a
    // unit from its centre).
    const std::string crate = Boxes("SupplyCrate", {{{-0.5f, 0.0f, -0.5f}, {0.5f, 0.6f, 0.5f}}},
                                    "  Material CrateBoards { 0.6;0.5;0.35;1.0;; 6.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
                                    "   TextureFilename { \"CrateBoardsA.tga\"; }\n" +
                                        MaterialObject("MaterialShaderBlend2", boards) + "  }\n");
    const std::string ridge = Ridge();
    // A heap of rubble in the square, which a level script clears: broken blocks of ash-grey stone.
    const std::string rubble = Boxes("RubbleHeap",
                                     {{{-1.2f, 0.0f, -0.9f}, {0.3f, 0.5f, 0.4f}},
                                      {{-0.2f, 0.0f, -0.6f}, {1.1f, 0.7f, 0.8f}},
                                      {{-0.6f, 0.5f, -0.4f}, {0.5f, 1.0f, 0.3f}},
                                      {{0.6f, 0.0f, 0.5f}, {1.4f, 0.35f, 1.2f}}},
                                     "  Material RubbleStone { 0.42;0.4;0.37;1.0;; 4.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
                                     "   TextureFilename { \"AshSmudge.tga\"; }\n  }\n");
    ok = ok && WriteFile(level / "gate.x", gate.data(), gate.size()) &&
         WriteFile(level / "gate_swing.x", gateSwing.data(), gateSwing.size()) &&
         WriteFile(level / "shaft_cage.x", cage.data(), cage.size()) &&
         WriteFile(level / "shaft_cage_descent.x", cageDescent.data(), cageDescent.size()) &&
         WriteFile(level / "supply_crate.x", crate.data(), crate.size()) &&
         WriteFile(level / "rubble_heap.x", rubble.data(), rubble.size()) &&
         WriteFile(level / "ridge.x", ridge.data(), ridge.size());
    // What a scripted camera shows of itself: a speck 4 cm across round its eye, inside the
    // near plane of the view through it, so that it never hides what the camera looks at.
    const std::string eye = Boxes("CameraEye", {{{-0.02f, -0.02f, -0.02f}, {0.02f, 0.02f, 0.02f}}},
                                  "  Material CameraShell { 0.25;0.25;0.3;1.0;; 4.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n  }\n");
    ok = ok && WriteFile(models / "CameraEye.x", eye.data(), eye.size());
    // The lever every switch shows unless its level names another: a plate on the wall and a
    // handle on a pivot. Its clip switches it off: the upright handle (on) tips back over half a
    // second (off).
    const std::string lever = Parts("Switch",
                                    {{"Switch_Plate", {0, 0, 0}, {{{-0.2f, 0.0f, -0.05f}, {0.2f, 0.5f, 0.05f}}}, {}},
                                     {"Switch_Handle", {0, 0.25f, -0.05f},
                                      {{{-0.03f, 0.0f, -0.03f}, {0.03f, 0.35f, 0.03f}}, {{-0.06f, 0.3f, -0.06f}, {0.06f, 0.4f, 0.06f}}},
                                      {}}},
                                    "  Material SwitchBrass { 0.6;0.45;0.2;1.0;; 12.0; 0.3;0.3;0.2;; 0.0;0.0;0.0;;\n  }\n");
    const std::string leverOff = PartClip("Frame Switch {\n Frame Switch_Plate {\n }\n Frame Switch_Handle {\n }\n}\n",
                                          "SwitchOff", "Switch_Handle", 2400, {1, 0, 0}, -1.0f, {0, 0.25f, -0.05f},
                                          {0, 0.25f, -0.05f});
    ok = ok && WriteFile(models / "switch.x", lever.data(), lever.size()) &&
         WriteFile(models / "switch_off.x", leverOff.data(), leverOff.size());
    // The electric fence's post: an iron pole with a coil on it. Its clip, the first of its
    // "Default" set, raises the coil from half way up to the top in a second (switching on);
    // played backwards it lowers it (switching off).
    const std::string fencePost = Parts("FencePost",
                                        {{"FencePost_Pole", {0, 0, 0}, {{{-0.1f, 0.0f, -0.1f}, {0.1f, 6.5f, 0.1f}}}, {}},
                                         {"FencePost_Coil", {0, 3.2f, 0}, {{{-0.25f, 0.0f, -0.25f}, {0.25f, 0.6f, 0.25f}}}, {}}},
                                        "  Material FenceIron { 0.3;0.3;0.34;1.0;; 14.0; 0.4;0.4;0.5;; 0.0;0.0;0.0;;\n  }\n");
    const std::string fencePostRaise =
        PartClip("Frame FencePost {\n Frame FencePost_Pole {\n }\n Frame FencePost_Coil {\n }\n}\n", "FencePostRaise",
                 "FencePost_Coil", 4800, {0, 1, 0}, 0.0f, {0, 3.2f, 0}, {0, 5.8f, 0});
    ok = ok && WriteFile(models / "electric_fence_post.x", fencePost.data(), fencePost.size()) &&
         WriteFile(models / "electric_fence_post_raise.x", fencePostRaise.data(), fencePostRaise.size());
    // The grenade a land mine is made of: a dark casing with a lever on its top, a hand's size.
    const std::string grenade = Boxes("HandGrenade_3rd",
                                      {{{-0.04f, 0.0f, -0.04f}, {0.04f, 0.1f, 0.04f}},
                                       {{-0.01f, 0.1f, -0.015f}, {0.01f, 0.13f, 0.015f}}},
                                      "  Material GrenadeCasing { 0.2;0.22;0.18;1.0;; 8.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;;\n  }\n");
    ok = ok && WriteFile(models / "HandGrenade_3rd.x", grenade.data(), grenade.size());
    // The drop pod the player rides into a level: a capsule of eight panels round the player
    // (four walls and four corner ribs), each a part of its own, so that the burst throws them
    // apart as the bones of a rag doll.
    const float podHalf = 0.9f, podHeight = 2.4f, podWall = 0.08f;
    std::vector<Part> podPanels;
    for (int side = 0; side < 4; ++side) {
        // Walls at +x, -x, +z, -z, a part's offset at its middle.
        const bool alongX = side < 2;
        const float sign = side % 2 == 0 ? 1.0f : -1.0f;
        const Vec offset = alongX ? Vec{sign * podHalf, podHeight * 0.5f, 0.0f} : Vec{0.0f, podHeight * 0.5f, sign * podHalf};
        const Vec half = alongX ? Vec{podWall, podHeight * 0.5f, podHalf - 0.15f} : Vec{podHalf - 0.15f, podHeight * 0.5f, podWall};
        podPanels.push_back({"DropPod_Wall" + std::to_string(side), offset,
                             {{{-half.x, -half.y, -half.z}, {half.x, half.y, half.z}}}, {}});
    }
    for (int corner = 0; corner < 4; ++corner) {
        const float x = corner % 2 == 0 ? podHalf : -podHalf;
        const float z = corner < 2 ? podHalf : -podHalf;
        podPanels.push_back({"DropPod_Rib" + std::to_string(corner), {x, podHeight * 0.5f, z},
                             {{{-0.15f, -podHeight * 0.5f - 0.1f, -0.15f}, {0.15f, podHeight * 0.5f + 0.1f, 0.15f}}}, {}});
    }
    const std::string dropPod =
        Parts("DropPod", podPanels, "  Material PodHull { 0.3;0.32;0.3;1.0;; 10.0; 0.2;0.2;0.2;; 0.0;0.0;0.0;;\n  }\n");
    ok = ok && WriteFile(models / "drop_pod.x", dropPod.data(), dropPod.size());
    // The square's breakables and movers: powder kegs, an ore crate (whole, broken down, and the
    // boards it flies apart into), a weathervane whose arrow turns on its post, and a slag cart.
    const std::string boardMaterial =
        "  Material CrateBoards { 0.6;0.5;0.35;1.0;; 6.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
        "   TextureFilename { \"CrateBoardsA.tga\"; }\n" +
        MaterialObject("MaterialShaderBlend2", boards) + "  }\n";
    const std::string timberMaterial =
        "  Material GateTimber { 0.45;0.32;0.2;1.0;; 6.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
        "   TextureFilename { \"GateTimber.tga\"; }\n" +
        MaterialObject("MaterialShaderPhong", timber) + "  }\n";
    const std::string keg = Boxes("PowderKeg", {{{-0.3f, 0.0f, -0.3f}, {0.3f, 0.8f, 0.3f}},
                                                {{-0.33f, 0.15f, -0.33f}, {0.33f, 0.25f, 0.33f}},
                                                {{-0.33f, 0.55f, -0.33f}, {0.33f, 0.65f, 0.33f}}},
                                  timberMaterial);
    const std::string oreCrate = Boxes("OreCrate", {{{-0.6f, 0.0f, -0.6f}, {0.6f, 1.0f, 0.6f}}}, boardMaterial);
    const std::string oreCrateDead =
        Boxes("OreCrateDead", {{{-0.7f, 0.0f, -0.5f}, {0.5f, 0.25f, 0.7f}}, {{-0.4f, 0.25f, -0.3f}, {0.3f, 0.4f, 0.2f}}},
              boardMaterial);
    std::vector<Part> boardsFlying;
    for (int i = 0; i < 4; ++i) {
        const float x = -0.45f + 0.3f * float(i);
        boardsFlying.push_back({"OreCrate_Board" + std::to_string(i), {x, 0.5f, 0.0f},
                                {{{-0.12f, -0.5f, -0.6f}, {0.12f, 0.5f, 0.6f}}}, {}});
    }
    const std::string orePieces = Parts("OreCratePieces", boardsFlying, boardMaterial);
    const std::string vane =
        Parts("Vane_Root",
              {{"Vane_Post", {0, 0, 0}, {{{-0.06f, 0.0f, -0.06f}, {0.06f, 2.4f, 0.06f}}},
                {{"Vane_Arrow", {0, 2.4f, 0}, {{{-0.05f, 0.0f, -0.6f}, {0.05f, 0.1f, 0.6f}}, {{-0.2f, 0.0f, 0.4f}, {0.2f, 0.1f, 0.6f}}}, {}}}}},
              timberMaterial);
    const std::string vaneTurn = WeathervaneTurn();
    const std::string cart = Parts("SlagCart", {{"SlagCart_Tub", {0, 0.5f, 0}, {{{-0.8f, -0.2f, -0.5f}, {0.8f, 0.5f, 0.5f}}}, {}},
                                                 {"SlagCart_Axle", {0, 0.2f, 0}, {{{-0.9f, -0.1f, -0.05f}, {0.9f, 0.1f, 0.05f}}}, {}}},
                                   timberMaterial);
    ok = ok && WriteFile(level / "powder_keg.x", keg.data(), keg.size()) &&
         WriteFile(level / "ore_crate.x", oreCrate.data(), oreCrate.size()) &&
         WriteFile(level / "ore_crate_dead.x", oreCrateDead.data(), oreCrateDead.size()) &&
         WriteFile(level / "ore_crate_pieces.x", orePieces.data(), orePieces.size()) &&
         WriteFile(level / "weathervane.x", vane.data(), vane.size()) &&
         WriteFile(level / "weathervane_turn.x", vaneTurn.data(), vaneTurn.size()) &&
         WriteFile(level / "slag_cart.x", cart.data(), cart.size());
    // The Mk2 carbine: the held gun (its body a frame of its own, which the handling clips move)
    // and the gun as it lies in the world or hangs on a soldier, of the same boxes.
    const std::string gunMetal = "  Material GunMetal { 0.22;0.23;0.25;1.0;; 12.0; 0.3;0.3;0.3;; 0.0;0.0;0.0;;\n  }\n";
    const std::vector<std::pair<Vec, Vec>> carbineBoxes = {{{-0.03f, -0.05f, -0.35f}, {0.03f, 0.04f, 0.15f}},
                                                           {{-0.02f, -0.02f, 0.15f}, {0.02f, 0.02f, 0.55f}},
                                                           {{-0.025f, -0.2f, -0.05f}, {0.025f, -0.05f, 0.05f}},
                                                           {{-0.025f, -0.12f, -0.35f}, {0.025f, -0.05f, -0.25f}}};
    const std::string carbine = Parts("Mk2Carbine_Root", {{"Mk2Carbine_Body", {0, 0, 0}, carbineBoxes, {}}}, gunMetal, nullptr, HeldAtTheEye());
    const std::string carbine3rd = Boxes("Mk2Carbine3rd", carbineBoxes, gunMetal);
    const std::string handling = Handling("Mk2Carbine_Root", "Mk2Carbine_Body", "CarbineHandling");
    ok = ok && WriteFile(models / "moritia_mk2_carbine.x", carbine.data(), carbine.size()) &&
         WriteFile(models / "moritia_mk2_carbine_3rd.x", carbine3rd.data(), carbine3rd.size()) &&
         WriteFile(models / "moritia_mk2_carbine_handling.x", handling.data(), handling.size());
    // The Mk2 rifle with its grenade launcher: the carbine's boxes and a launcher tube below the
    // barrel, held and lying; and the grenade it lobs, a small shell.
    std::vector<std::pair<Vec, Vec>> launcherBoxes = carbineBoxes;
    launcherBoxes.push_back({{-0.03f, -0.09f, 0.1f}, {0.03f, -0.04f, 0.45f}});
    const std::string launcher = Parts("Mk2Grenade_Root", {{"Mk2Grenade_Body", {0, 0, 0}, launcherBoxes, {}}}, gunMetal, nullptr, HeldAtTheEye());
    const std::string launcher3rd = Boxes("Mk2Grenade3rd", launcherBoxes, gunMetal);
    const std::string launcherHandling = Handling("Mk2Grenade_Root", "Mk2Grenade_Body", "LauncherHandling");
    const std::string rifleGrenade = Boxes("GrenadeMk2", {{{-0.02f, -0.02f, -0.04f}, {0.02f, 0.02f, 0.04f}}}, gunMetal);
    ok = ok && WriteFile(models / "moritia_mk2_grenade.x", launcher.data(), launcher.size()) &&
         WriteFile(models / "moritia_mk2_grenade_3rd.x", launcher3rd.data(), launcher3rd.size()) &&
         WriteFile(models / "moritia_mk2_grenade_handling.x", launcherHandling.data(), launcherHandling.size()) &&
         WriteFile(models / "grenade_moritia_mk2.x", rifleGrenade.data(), rifleGrenade.size());
    // The Mk2 rifle with its shotgun: the carbine's boxes and a shorter, wider tube below the
    // barrel; and with its magnifying sight: the carbine's boxes and a sight on top, its lens
    // towards the eye. Each held (the body a frame of its own) and lying.
    std::vector<std::pair<Vec, Vec>> mk2ShotgunBoxes = carbineBoxes;
    mk2ShotgunBoxes.push_back({{-0.035f, -0.1f, 0.05f}, {0.035f, -0.04f, 0.4f}});
    const std::string mk2Shotgun = Parts("Mk2Shotgun_Root", {{"Mk2Shotgun_Body", {0, 0, 0}, mk2ShotgunBoxes, {}}}, gunMetal, nullptr, HeldAtTheEye());
    const std::string mk2Shotgun3rd = Boxes("Mk2Shotgun3rd", mk2ShotgunBoxes, gunMetal);
    const std::string mk2ShotgunHandling = Handling("Mk2Shotgun_Root", "Mk2Shotgun_Body", "Mk2ShotgunHandling");
    std::vector<std::pair<Vec, Vec>> zoomBoxes = carbineBoxes;
    zoomBoxes.push_back({{-0.02f, 0.04f, -0.15f}, {0.02f, 0.08f, 0.12f}});
    zoomBoxes.push_back({{-0.025f, 0.035f, -0.17f}, {0.025f, 0.085f, -0.15f}});
    const std::string zoom = Parts("Mk2Zoom_Root", {{"Mk2Zoom_Body", {0, 0, 0}, zoomBoxes, {}}}, gunMetal, nullptr, HeldAtTheEye());
    const std::string zoom3rd = Boxes("Mk2Zoom3rd", zoomBoxes, gunMetal);
    const std::string zoomHandling = Handling("Mk2Zoom_Root", "Mk2Zoom_Body", "Mk2ZoomHandling");
    // The heavy shotgun: a thick stock, a long double tube and the pump under it; the barrel's
    // end a frame of its own ("Object02_Child", a sliver at the muzzle) that the flash hangs on.
    const std::vector<std::pair<Vec, Vec>> shotgunBoxes = {{{-0.04f, -0.06f, -0.4f}, {0.04f, 0.04f, 0.0f}},
                                                           {{-0.035f, -0.02f, 0.0f}, {0.035f, 0.03f, 0.6f}},
                                                           {{-0.04f, -0.07f, 0.15f}, {0.04f, -0.02f, 0.35f}},
                                                           {{-0.025f, -0.2f, -0.1f}, {0.025f, -0.06f, -0.02f}}};
    const std::string shotgun =
        Parts("Shotgun_Root",
              {{"Shotgun_Body", {0, 0, 0}, shotgunBoxes,
                {{"Object02_Child", {0, 0.005f, 0.6f}, {{{-0.03f, -0.02f, 0.0f}, {0.03f, 0.02f, 0.01f}}}, {}}}}},
              gunMetal, nullptr, HeldAtTheEye(0.5f));
    const std::string shotgun3rd = Boxes("Shotgun3rd", shotgunBoxes, gunMetal);
    const std::string shotgunHandling = Handling("Shotgun_Root", "Shotgun_Body", "ShotgunHandling");
    ok = ok && WriteFile(models / "moritia_mk2_shotgun.x", mk2Shotgun.data(), mk2Shotgun.size()) &&
         WriteFile(models / "moritia_mk2_shotgun_3rd.x", mk2Shotgun3rd.data(), mk2Shotgun3rd.size()) &&
         WriteFile(models / "moritia_mk2_shotgun_handling.x", mk2ShotgunHandling.data(), mk2ShotgunHandling.size()) &&
         WriteFile(models / "moritia_mk2_zoom.x", zoom.data(), zoom.size()) &&
         WriteFile(models / "moritia_mk2_zoom_3rd.x", zoom3rd.data(), zoom3rd.size()) &&
         WriteFile(models / "moritia_mk2_zoom_handling.x", zoomHandling.data(), zoomHandling.size()) &&
         WriteFile(models / "heavy_shotgun.x", shotgun.data(), shotgun.size()) &&
         WriteFile(models / "heavy_shotgun_3rd.x", shotgun3rd.data(), shotgun3rd.size()) &&
         WriteFile(models / "heavy_shotgun_handling.x", shotgunHandling.data(), shotgunHandling.size());
    // The shoulder missile launcher: a long tube with a grip and a sight box on its left; the
    // rocket launcher: a square block of tubes with a grip below; each held and lying. Their
    // missile (a slim body with four fins) and rocket (a short body).
    const std::vector<std::pair<Vec, Vec>> missileLauncherBoxes = {{{0.17f, -0.04f, -0.5f}, {0.33f, 0.12f, 0.6f}},
                                                                   {{0.22f, -0.2f, -0.05f}, {0.28f, -0.04f, 0.05f}},
                                                                   {{0.1f, 0.04f, 0.0f}, {0.17f, 0.1f, 0.2f}}};
    const std::vector<std::pair<Vec, Vec>> rocketLauncherBoxes = {{{0.12f, -0.11f, -0.3f}, {0.31f, 0.08f, 0.45f}},
                                                                  {{0.19f, -0.25f, 0.0f}, {0.24f, -0.11f, 0.08f}}};
    const std::string missileLauncher =
        Parts("MissileLauncher_Root", {{"MissileLauncher_Body", {0, 0, 0}, missileLauncherBoxes, {}}}, gunMetal, nullptr,
              HeldAtTheEye(0.6f));
    const std::string missileLauncher3rd = Boxes("MissileLauncher3rd", missileLauncherBoxes, gunMetal);
    const std::string missileLauncherHandling =
        Handling("MissileLauncher_Root", "MissileLauncher_Body", "MissileLauncherHandling");
    const std::string rocketLauncher =
        Parts("RocketLauncher_Root", {{"RocketLauncher_Body", {0, 0, 0}, rocketLauncherBoxes, {}}}, gunMetal, nullptr,
              HeldAtTheEye(0.4f));
    const std::string rocketLauncher3rd = Boxes("RocketLauncher3rd", rocketLauncherBoxes, gunMetal);
    const std::string rocketLauncherHandling =
        Handling("RocketLauncher_Root", "RocketLauncher_Body", "RocketLauncherHandling");
    const std::string missile = Boxes("MissileBody", {{{-0.06f, -0.06f, -0.45f}, {0.06f, 0.06f, 0.45f}},
                                                      {{-0.15f, -0.01f, -0.45f}, {0.15f, 0.01f, -0.3f}},
                                                      {{-0.01f, -0.15f, -0.45f}, {0.01f, 0.15f, -0.3f}}},
                                      gunMetal);
    const std::string rocket = Boxes("RocketBody", {{{-0.02f, -0.02f, -0.15f}, {0.02f, 0.02f, 0.15f}}}, gunMetal);
    ok = ok && WriteFile(models / "missile_launcher.x", missileLauncher.data(), missileLauncher.size()) &&
         WriteFile(models / "missile_launcher_3rd.x", missileLauncher3rd.data(), missileLauncher3rd.size()) &&
         WriteFile(models / "missile_launcher_handling.x", missileLauncherHandling.data(),
                   missileLauncherHandling.size()) &&
         WriteFile(models / "rocket_launcher.x", rocketLauncher.data(), rocketLauncher.size()) &&
         WriteFile(models / "rocket_launcher_3rd.x", rocketLauncher3rd.data(), rocketLauncher3rd.size()) &&
         WriteFile(models / "rocket_launcher_handling.x", rocketLauncherHandling.data(), rocketLauncherHandling.size()) &&
         WriteFile(models / "missile_missile.x", missile.data(), missile.size()) &&
         WriteFile(models / "rocket_missile.x", rocket.data(), rocket.size());
    // The burning flare (a short stick with a cap), the falling warhead (a blunt body with four
    // fins) and the projectile flare's glowing bolt (a small cube).
    const std::string flare = Boxes("FlareBody", {{{-0.02f, -0.1f, -0.02f}, {0.02f, 0.1f, 0.02f}},
                                                  {{-0.03f, 0.1f, -0.03f}, {0.03f, 0.14f, 0.03f}}},
                                    gunMetal);
    const std::string warhead = Boxes("WarheadBody", {{{-0.15f, -0.15f, -0.5f}, {0.15f, 0.15f, 0.5f}},
                                                      {{-0.3f, -0.01f, -0.5f}, {0.3f, 0.01f, -0.25f}},
                                                      {{-0.01f, -0.3f, -0.5f}, {0.01f, 0.3f, -0.25f}}},
                                      gunMetal);
    const std::string bolt = Boxes("PlasmaBoltBody", {{{-0.08f, -0.08f, -0.08f}, {0.08f, 0.08f, 0.08f}}}, gunMetal);
    ok = ok && WriteFile(models / "flare.x", flare.data(), flare.size()) &&
         WriteFile(models / "missile_warhead.x", warhead.data(), warhead.size()) &&
         WriteFile(models / "baby_plasma_bolt.x", bolt.data(), bolt.size());
    // The Mk4 rifle: a long heavy body (the frame "MK4moritia_Child" the vents hang on), a
    // thick barrel and the sticky-grenade tube below it, held and lying; its grenade, a squat
    // shell. The railgun: a boxy receiver, two rails and the driver at the muzzle (the frame
    // "raildriver_Child" its flash hangs on), held and lying.
    const std::vector<std::pair<Vec, Vec>> mk4Boxes = {{{-0.04f, -0.06f, -0.4f}, {0.04f, 0.05f, 0.2f}},
                                                       {{-0.025f, -0.025f, 0.2f}, {0.025f, 0.025f, 0.6f}},
                                                       {{-0.035f, -0.11f, 0.05f}, {0.035f, -0.06f, 0.5f}},
                                                       {{-0.025f, -0.22f, -0.08f}, {0.025f, -0.06f, 0.02f}}};
    const std::string mk4 = Parts("Mk4_Root", {{"MK4moritia_Child", {0, 0, 0}, mk4Boxes, {}}}, gunMetal, nullptr, HeldAtTheEye(0.5f));
    const std::string mk43rd = Boxes("Mk4_3rd", mk4Boxes, gunMetal);
    const std::string mk4Handling = Handling("Mk4_Root", "MK4moritia_Child", "Mk4Handling");
    const std::string stickyGrenade = Boxes("MoritiaGrenade", {{{-0.03f, -0.03f, -0.03f}, {0.03f, 0.03f, 0.03f}}}, gunMetal);
    const std::vector<std::pair<Vec, Vec>> railBoxes = {{{-0.05f, -0.07f, -0.35f}, {0.05f, 0.05f, 0.25f}},
                                                        {{-0.04f, 0.0f, 0.25f}, {-0.02f, 0.02f, 1.0f}},
                                                        {{0.02f, 0.0f, 0.25f}, {0.04f, 0.02f, 1.0f}},
                                                        {{-0.025f, -0.22f, -0.1f}, {0.025f, -0.07f, 0.0f}}};
    const std::string railgun =
        Parts("Railgun_Root",
              {{"Railgun_Body", {0, 0, 0}, railBoxes,
                {{"raildriver_Child", {0, 0.01f, 1.0f}, {{{-0.05f, -0.03f, 0.0f}, {0.05f, 0.03f, 0.05f}}}, {}}}}},
              gunMetal, nullptr, HeldAtTheEye(0.45f));
    const std::string railgun3rd = Boxes("Railgun3rd", railBoxes, gunMetal);
    const std::string railHandling = Handling("Railgun_Root", "Railgun_Body", "RailgunHandling");
    ok = ok && WriteFile(models / "moritia_mk4.x", mk4.data(), mk4.size()) &&
         WriteFile(models / "moritia_mk4_3rd.x", mk43rd.data(), mk43rd.size()) &&
         WriteFile(models / "moritia_mk4_handling.x", mk4Handling.data(), mk4Handling.size()) &&
         WriteFile(models / "moritia_grenade.x", stickyGrenade.data(), stickyGrenade.size()) &&
         WriteFile(models / "railgun.x", railgun.data(), railgun.size()) &&
         WriteFile(models / "railgun_3rd.x", railgun3rd.data(), railgun3rd.size()) &&
         WriteFile(models / "railgun_handling.x", railHandling.data(), railHandling.size());
    // The player's hand grenade before the camera, its handling, and its two strips: five lit
    // digits (4 to 0 as the fuse burns) and five mouth shapes.
    const std::string grenade1st = HandGrenadeFirstPerson();
    const std::string grenadeHandling = Handling("HandGrenade1st_Root", "HandGrenade1st_Body", "HandGrenadeHandling");
    ok = ok && WriteFile(models / "hand_grenade_1st.x", grenade1st.data(), grenade1st.size()) &&
         WriteFile(models / "hand_grenade_1st_handling.x", grenadeHandling.data(), grenadeHandling.size());
    ok = ok && WriteTga(models / "GrenadeDigits.tga", 40, 8, [](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
             // Frame k lights 4 - k bars.
             const int frame = x / 8, bar = (x % 8) / 2;
             const bool lit = bar < 4 - frame && y > 1 && y < 6;
             r = lit ? 255 : 30;
             g = lit ? 80 : 10;
             b = 20;
         });
    ok = ok && WriteTga(models / "GrenadeMouth.tga", 40, 8, [](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
             // Frame k opens the mouth k rows.
             const int frame = x / 8;
             const bool open = std::abs(y - 4) <= frame / 2 && (x % 8) > 1 && (x % 8) < 6;
             r = open ? 40 : 200;
             g = open ? 200 : 180;
             b = open ? 255 : 60;
         });
    // The baby plasma bug, alive and dead, and its clips' one file.
    const std::string plasma = BabyPlasma();
    const std::string plasmaDead = BabyPlasmaDead();
    const std::string plasmaSway = BabyPlasmaSway();
    const std::string plasmaWalk = BabyPlasmaWalk();
    ok = ok && WriteTga(models / "BabyPlasmaSac.tga", 8, 8, [](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
             // The sac's pale green, brighter towards its middle.
             const int edge = std::min({x, y, 7 - x, 7 - y});
             r = uint8_t(90 + 20 * edge);
             g = uint8_t(170 + 20 * edge);
             b = uint8_t(60 + 15 * edge);
         });
    ok = ok && WriteFile(models / "baby_plasma.x", plasma.data(), plasma.size()) &&
         WriteFile(models / "baby_plasma_dead.x", plasmaDead.data(), plasmaDead.size()) &&
         WriteFile(models / "baby_plasma_sway.x", plasmaSway.data(), plasmaSway.size()) &&
         WriteFile(models / "baby_plasma_walk.x", plasmaWalk.data(), plasmaWalk.size());
    // The ground bugs of the ridge and the square, alive and dead, and each one's clip file.
    const struct {
        const char* file;
        std::string text;
    } groundBugs[] = {
        {"blaster.x", Blaster()},
        {"blaster_dead.x", BlasterDead()},
        {"blaster_bob.x", Bob("Blaster_Root", "Blaster_Body", kBlasterBody, 0.1f)},
        {"chariot.x", Chariot()},
        {"chariot_dead.x", ChariotDead()},
        {"chariot_bob.x", Bob("Chariot_Root", "Chariot_Body_Child", {0.0f, 0.3f, -0.1f}, 0.05f)},
        {"cliff_mite.x", CliffMite()},
        {"cliff_mite_dead.x", CliffMiteDead()},
        {"cliff_mite_bob.x", Bob("CliffMite_Root", "Cliff_Back_Child", kMiteBack, 0.15f)},
        // The flying bugs of the square's skies and the ridge: every set reads one wing beat.
        {"hopper.x", Hopper()},
        {"hopper_dead.x", HopperDead()},
        {"hopper_beat.x", Bob("Hopper_Root", "Hopper_WingL", {-1.8f, 0.3f, 0.0f}, 0.4f)},
        {"hopper_dead_shape.x", Bob("HopperDead_Root", "HopperDead_Body", {0.0f, 0.3f, 0.0f}, 0.0f)},
        {"firefly.x", Firefly()},
        {"firefly_dead.x", FireflyDead()},
        {"firefly_beat.x", Bob("Firefly_Root", "Firefly_WingL", {-1.6f, 0.3f, 0.0f}, 0.4f)},
    };
    for (const auto& bug : groundBugs) ok = ok && WriteFile(models / bug.file, bug.text.data(), bug.text.size());
    // The flying craft and the dropships' gear clips (one file each, read by all four sets).
    const struct {
        const char* file;
        std::string text;
    } craft[] = {
        {"dropship.x", Dropship()},
        {"dropship_gear.x", Bob("Dropship_Root", "Dropship_Gear", {0.0f, 0.3f, 0.0f}, -0.6f)},
        {"dropship_cargo.x", DropshipCargo()},
        {"dropship_marauder.x", DropshipMarauder()},
        {"dropship_marauder_gear.x", Bob("DropshipMarauder_Root", "DropshipMarauder_Ramp", kMarauderRamp, -0.1f)},
        {"bomber.x", Bomber()},
        {"bomb.x", Bomb()},
    };
    for (const auto& model : craft) ok = ok && WriteFile(models / model.file, model.text.data(), model.text.size());
    ok = ok && WriteTga(models / "ArmSleeve.tga", 16, 16, [](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
             const bool stripe = ((x + y) / 4) % 2 == 0;
             r = stripe ? 150 : 110;
             g = stripe ? 60 : 40;
             b = stripe ? 40 : 30;
         });
    ok = ok && WriteFlatNormals(models / "ArmSleeve_N.tga");
    ok = ok && WriteTga(models / "ArmBrass.tga", 16, 16, [](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
             const int shine = 40 * ((x * 3 + y) % 4);
             r = uint8_t(150 + shine / 2);
             g = uint8_t(110 + shine / 3);
             b = 40;
         });
    // The material records' own textures: timber grain, moss, two board grains (beside the level's
    // models), a flame and a heat ripple (beside the arm and the post).
    auto grain = [](uint8_t r0, uint8_t g0, uint8_t b0, int period) {
        return [=](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
            const int shade = 20 * (((x + (y / period)) % 3));
            r = uint8_t(r0 + shade);
            g = uint8_t(g0 + shade * 3 / 4);
            b = uint8_t(b0 + shade / 2);
        };
    };
    ok = ok && WriteTga(level / "GateTimber.tga", 16, 16, grain(90, 60, 35, 4));
    ok = ok && WriteTga(level / "GateMoss.tga", 16, 16, [](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
             const bool tuft = ((x * 7 + y * 5) % 11) < 4;
             r = tuft ? 60 : 30;
             g = tuft ? 110 : 70;
             b = tuft ? 40 : 25;
         });
    // The ridge's rock, cracked and grey, and the ash over the square, speckled.
    ok = ok && WriteTga(level / "RidgeRock.tga", 16, 16, [](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
             const int crack = ((x * 5 + y * 3) % 13) == 0 ? -40 : 0;
             const int shade = 10 * ((x / 3 + y / 5) % 3);
             r = uint8_t(120 + shade + crack);
             g = uint8_t(112 + shade + crack);
             b = uint8_t(100 + shade + crack);
         });
    ok = ok && WriteTga(level / "RidgeAsh.tga", 16, 16, [](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
             const bool speck = ((x * 7 + y * 11) % 9) == 0;
             r = speck ? 60 : 95;
             g = speck ? 58 : 90;
             b = speck ? 55 : 86;
         });
    ok = ok && WriteTga(level / "CrateBoardsA.tga", 16, 16, grain(130, 100, 60, 2));
    ok = ok && WriteTga(level / "CrateBoardsB.tga", 16, 16, grain(100, 80, 50, 8));
    ok = ok && WriteTga(models / "LanternFlame.tga", 8, 8, [](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
             const int d = std::abs(x - 4) + std::abs(y - 4);
             r = uint8_t(255 - d * 10);
             g = uint8_t(200 - d * 18);
             b = uint8_t(90 - d * 10);
         });
    ok = ok && WriteTga(models / "HeatRipple.tga", 16, 16, [](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
             const float wave = std::sin(float(x) * 0.8f + float(y) * 0.4f);
             r = uint8_t(128 + 60 * wave);
             g = uint8_t(128 + 60 * std::cos(float(y) * 0.8f));
             b = 255;
         });
    // The mounted double gun: a post on a foot, the cradle on top and its two barrels; the same
    // shape before the player's eye; the wreck, its barrels bent down and the cradle split; one
    // clip file whose set every aim clip reads. The nuke launcher on its sledge with the rail
    // and the missile on it, and the missile itself (a long body, four fins); the hive mound in
    // the town, a heap of waxy lumps.
    const std::string gunParts = "  Material GunMetal { 0.22;0.23;0.25;1.0;; 12.0; 0.3;0.3;0.3;; 0.0;0.0;0.0;;\n  }\n";
    const std::vector<std::pair<Vec, Vec>> doubleGunBoxes = {{{-0.3f, 0.0f, -0.3f}, {0.3f, 0.1f, 0.3f}},
                                                             {{-0.06f, 0.1f, -0.06f}, {0.06f, 1.05f, 0.06f}},
                                                             {{-0.25f, 1.05f, -0.35f}, {0.25f, 1.3f, 0.3f}},
                                                             {{-0.19f, 1.25f, 0.3f}, {-0.11f, 1.33f, 1.2f}},
                                                             {{0.11f, 1.25f, 0.3f}, {0.19f, 1.33f, 1.2f}}};
    const std::string doubleGun =
        Parts("StaticGunDouble_Root", {{"StaticGunDouble_Body", {0, 0, 0}, doubleGunBoxes, {}}}, gunParts);
    const std::string doubleGun1st =
        Parts("StaticGunDouble_Root", {{"StaticGunDouble_Body", {0, 0, 0}, doubleGunBoxes, {}}}, gunParts);
    const std::string doubleGunDead = Boxes("StaticGunDoubleDead",
                                            {{{-0.3f, 0.0f, -0.3f}, {0.3f, 0.1f, 0.3f}},
                                             {{-0.06f, 0.1f, -0.06f}, {0.06f, 0.8f, 0.06f}},
                                             {{-0.25f, 0.6f, -0.35f}, {0.05f, 0.85f, 0.3f}},
                                             {{-0.19f, 0.2f, 0.3f}, {-0.11f, 0.7f, 0.45f}}},
                                            gunParts);
    const std::string doubleGunAim = Handling("StaticGunDouble_Root", "StaticGunDouble_Body", "StaticGunDoubleAim");
    const std::string nukeLauncher = Boxes("StaticNukeLauncher",
                                           {{{-0.8f, 0.0f, -1.2f}, {0.8f, 0.3f, 1.2f}},
                                            {{0.1f, 0.3f, -1.0f}, {0.4f, 1.4f, 1.0f}},
                                            {{-0.5f, 0.3f, -0.9f}, {-0.1f, 1.2f, -0.5f}}},
                                           gunParts);
    const std::string nukeMissile = Boxes("NukeMissileBody",
                                          {{{-0.15f, -0.15f, -0.9f}, {0.15f, 0.15f, 0.9f}},
                                           {{-0.4f, -0.02f, -0.9f}, {0.4f, 0.02f, -0.6f}},
                                           {{-0.02f, -0.4f, -0.9f}, {0.02f, 0.4f, -0.6f}}},
                                          gunParts);
    const std::string hiveMound = Boxes("HiveMound",
                                        {{{-3.0f, 0.0f, -2.5f}, {3.0f, 1.5f, 2.5f}},
                                         {{-2.0f, 1.5f, -1.5f}, {1.5f, 2.8f, 1.8f}},
                                         {{-0.8f, 2.8f, -0.6f}, {0.9f, 3.6f, 0.7f}}},
                                        "  Material HiveWax { 0.55;0.45;0.25;1.0;; 6.0; 0.1;0.1;0.05;; 0.0;0.0;0.0;;\n  }\n");
    ok = ok && WriteFile(models / "static_gun_double.x", doubleGun.data(), doubleGun.size()) &&
         WriteFile(models / "static_gun_double_1st.x", doubleGun1st.data(), doubleGun1st.size()) &&
         WriteFile(models / "static_gun_double_dead.x", doubleGunDead.data(), doubleGunDead.size()) &&
         WriteFile(models / "static_gun_double_aim.x", doubleGunAim.data(), doubleGunAim.size()) &&
         WriteFile(models / "static_nuke_launcher.x", nukeLauncher.data(), nukeLauncher.size()) &&
         WriteFile(models / "nuke_missile.x", nukeMissile.data(), nukeMissile.size()) &&
         WriteFile(level / "hive_mound.x", hiveMound.data(), hiveMound.size());
    // The command ship's deck: the floor of the briefing room, the passage aft and the drop pod
    // bay in one run of sheet metal along +x, with the hull's walls either side and its bulkheads
    // at both ends; the plates' seams every two units.
    const fs::path ship = fs::path(argv[1]) / "OV" / "Level_CommandShip" / "Models";
    fs::create_directories(ship);
    const std::string deck = Boxes("Deck",
                                   {{{-6.0f, -0.5f, -4.0f}, {26.0f, 0.0f, 4.0f}},
                                    {{-6.0f, 0.0f, -4.4f}, {26.0f, 3.5f, -4.0f}},
                                    {{-6.0f, 0.0f, 4.0f}, {26.0f, 3.5f, 4.4f}},
                                    {{-6.4f, 0.0f, -4.4f}, {-6.0f, 3.5f, 4.4f}},
                                    {{26.0f, 0.0f, -4.4f}, {26.4f, 3.5f, 4.4f}}},
                                   "  Material SheetMetal { 0.5;0.52;0.56;1.0;; 20.0; 0.3;0.3;0.3;; 0.0;0.0;0.0;;\n"
                                   "   TextureFilename { \"DeckPlate.tga\"; }\n  }\n");
    ok = ok && WriteFile(ship / "deck.x", deck.data(), deck.size());
    ok = ok && WriteTga(ship / "DeckPlate.tga", 16, 16, [](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
             const bool seam = x == 0 || y == 0;
             const bool rivet = (x == 3 || x == 12) && (y == 3 || y == 12);
             r = seam ? 70 : rivet ? 150 : 118;
             g = seam ? 72 : rivet ? 152 : 122;
             b = seam ? 78 : rivet ? 160 : 130;
         });
    ok = ok && WriteFlatNormals(ship / "DeckPlate_N.tga");
    // The ammunition pickups, small and told apart at a glance: a hundred rounds are a green tin
    // with a lid and a carrying handle; a hand grenade is a grey casing with its lever, on a low
    // board so that it shows on rough ground.
    const std::string bulletPickup =
        Boxes("AmmoPickup_Bullet",
              {{{-0.2f, 0.0f, -0.12f}, {0.2f, 0.22f, 0.12f}},
               {{-0.21f, 0.22f, -0.13f}, {0.21f, 0.26f, 0.13f}},
               {{-0.06f, 0.26f, -0.015f}, {-0.045f, 0.31f, 0.015f}},
               {{0.045f, 0.26f, -0.015f}, {0.06f, 0.31f, 0.015f}},
               {{-0.06f, 0.31f, -0.015f}, {0.06f, 0.325f, 0.015f}}},
              "  Material AmmoTin { 0.28;0.34;0.2;1.0;; 10.0; 0.2;0.2;0.15;; 0.0;0.0;0.0;;\n  }\n");
    const std::string grenadePickup =
        Boxes("AmmoPickup_HandGrenade",
              {{{-0.14f, 0.0f, -0.14f}, {0.14f, 0.03f, 0.14f}},
               {{-0.045f, 0.03f, -0.045f}, {0.045f, 0.14f, 0.045f}},
               {{-0.012f, 0.14f, -0.02f}, {0.012f, 0.175f, 0.02f}},
               {{0.012f, 0.12f, -0.01f}, {0.06f, 0.165f, 0.01f}}},
              "  Material GrenadeCasing { 0.2;0.22;0.18;1.0;; 8.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;;\n  }\n");
    ok = ok && WriteFile(models / "ammo_pickup_bullet.x", bulletPickup.data(), bulletPickup.size()) &&
         WriteFile(models / "ammo_pickup_hand_grenade.x", grenadePickup.data(), grenadePickup.size());
    // The ladder down the shaft's mouth at the cage's edge: two iron rails from the shaft floor up
    // into the cage's floor, a rung every 0.35 from 0.3 up.
    {
        constexpr float kLadderHeight = 20.1f, kHalfWidth = 0.45f;
        std::vector<std::pair<Vec, Vec>> ladder = {{{-kHalfWidth - 0.04f, 0.0f, -0.04f}, {-kHalfWidth, kLadderHeight, 0.04f}},
                                                   {{kHalfWidth, 0.0f, -0.04f}, {kHalfWidth + 0.04f, kLadderHeight, 0.04f}}};
        for (float y = 0.3f; y < kLadderHeight - 0.1f; y += 0.35f)
            ladder.push_back({{-kHalfWidth, y, -0.015f}, {kHalfWidth, y + 0.03f, 0.015f}});
        const std::string rungs =
            Boxes("ShaftLadder", ladder,
                  "  Material LadderIron { 0.32;0.3;0.28;1.0;; 12.0; 0.25;0.25;0.25;; 0.0;0.0;0.0;;\n  }\n");
        ok = ok && WriteFile(level / "shaft_ladder.x", rungs.data(), rungs.size());
    }
    // The marauder's drop field: one flat slab of ash over the whole flight, under a grey-brown
    // ash texture with darker drifts.
    const fs::path field = fs::path(argv[1]) / "OV" / "Level_Velloran" / "Models";
    fs::create_directories(field);
    const std::string ground = Boxes("Field", {{{-160.0f, -1.0f, -260.0f}, {160.0f, 0.0f, 60.0f}}},
                                     "  Material Ash { 0.62;0.58;0.52;1.0;; 4.0; 0.1;0.1;0.1;; 0.0;0.0;0.0;;\n"
                                     "   TextureFilename { \"FieldAsh.tga\"; }\n  }\n");
    ok = ok && WriteFile(field / "field.x", ground.data(), ground.size());
    ok = ok && WriteTga(field / "FieldAsh.tga", 16, 16, [](int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) {
             const bool drift = (x + 2 * y) % 7 == 0;
             r = drift ? 92 : 128;
             g = drift ? 86 : 120;
             b = drift ? 80 : 108;
         });
    // What a material without a texture shows: white, so that the material's own colours (the
    // weapons', the craft's and the creatures' models name no texture) are what is seen. The
    // stand-ins are named bare, and a bare texture name lies in the texture folder: there they are
    // found whatever folder the game was started in.
    const fs::path standIns = textures / "Textures";
    ok = ok && WriteTga(standIns / "NoTexture.tga", 8, 8, [](int, int, uint8_t& r, uint8_t& g, uint8_t& b) {
             r = g = b = 255;
         });
    ok = ok && WriteFlatNormals(standIns / "NoTexture_N.tga");
    ok = ok && WriteFlatNormals(standIns / "FlatNormals_N.tga");
    return ok ? 0 : 1;
}
