// CompiledTerrain: the one object that owns the compiled terrain of the running level: the shader
// resources and materials its compiled models use, the compiled objects read from the compiled
// terrain file, and the signature of the source data they were made from.
//
// Each level has two files in "CompiledAssets\" of its folder, named after the base name (the
// level name and "_CompiledTerrain"): the compiled terrain (".qmt") and the signature
// ("_Signature.qmt"). Both are little-endian, without padding; strings end in a zero byte.
//
// Compiled terrain: header "QMT" 1.11; the resource-reference map (keys
// "CompiledTerrainMaterial_<n>", resources named "QMTMat_" and their own name); the material
// map: count (u32), then per entry in key order the key, the material's name, the shader count
// (u32) and the shaders' instance names; the object count (u32) and the objects' records
// (ModelTerrainCompiled.h).
//
// Signature: header "QMT_SIGN" 1.2; the model files (count, names); the placements (count, then
// object name and 64-byte matrix, in name order); the zones (count, then name, box (24 bytes) and
// "TerrainShadow" (u8), in name order); the vertex-lit lights (count, then name and hash, in name
// order); the main light's direction (3 floats).
//
// Every count of both files is checked against the bytes that remain before anything is made.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Serializable.h"
#include "game/objects/GameObject.h"
#include "models/ModelTerrainCompiled.h"
#include "platform/math/MathTypes.h"
#include "render/shaders/ResourceShader.h"
#include "world/AABoundingBox.h"

class FileReader;
class ResourceMaterial;
class FileWriter;

class CompiledTerrain : public GameObject, public Serializable {
    PQ_DECLARE_CLASS(CompiledTerrain)
public:
    using MaterialMap = ModelTerrainCompiled::MaterialMap;

    static constexpr const char* kTag = "QMT";
    static constexpr uint8_t kMajor = 1, kMinor = 11;
    static constexpr const char* kSignatureTag = "QMT_SIGN";
    static constexpr uint8_t kSignatureMajor = 1, kSignatureMinor = 2;

    // A zone as the signature records it: its box and its "TerrainShadow".
    struct ZoneSignatureData : Serializable {
        AABoundingBox box;
        uint8_t terrainShadow = 0;
        bool Read(FileReader& reader) override;
        bool Write(FileWriter& writer) override;
    };
    // What a compiled terrain was made from.
    struct SourceDataSignature : Serializable {
        std::vector<std::string> modelFiles;
        std::map<std::string, Matrix44> placements;
        std::map<std::string, ZoneSignatureData> zones;
        std::map<std::string, uint32_t> vertexLights;
        Vec3 mainLightDirection{10.0f, 10.0f, 10.0f};
        // False (and the fields empty) for another tag or version, or a count past the end; a
        // repeated key keeps its last value.
        bool Read(FileReader& reader) override;
        bool Write(FileWriter& writer) override;
    };

    // The object, made on first use; a script that makes a CompiledTerrain gets it too.
    static CompiledTerrain& Instance();
    static CompiledTerrain* FindInstance();
    static void DestroyInstance();

    // The level whose terrain this is: its name and the full path of its folder (the session
    // says it before its terrain step).
    static void SetLevel(const std::string& levelName, const std::string& levelFolder);
    static const std::string& GetLevelName();
    // The level name and "_CompiledTerrain"; the package of the compiled objects.
    static std::string GetBaseName();
    static std::string GetFilePath();
    static std::string GetSignaturePath();

    void DeclareVariables() override { GameObject::DeclareVariables(); }
    void ReadVariables() override { GameObject::ReadVariables(); }
    void WriteVariables() override { GameObject::WriteVariables(); }

    // ---- The level's terrain step ---------------------------------------------------------
    // True when the signature file says the compiled terrain was made from the level as it is.
    bool IsSignatureCurrent();
    // Records the level as it is now, fills the maps for the compile and writes the signature.
    void BuildSignature();
    // Reads the compiled terrain file and puts the compiled terrain in place of the source
    // terrain: the terrain models go and the lights baked into it are switched off. False
    // (nothing changed) when the file is missing or refused.
    bool Load();
    // The same from the bytes the last Save made, when they could not be written.
    bool LoadWritten();
    // Writes the compiled terrain file from the level's compiled objects: false (said once)
    // when it cannot be written; the bytes are kept for LoadWritten either way.
    bool Save();
    // Deletes both files, so that the next level start cuts the terrain again (a material of a
    // terrain model changed).
    void DeleteFiles();
    // Empties the maps, the list and the signature.
    void Clear();

    // ---- The file -------------------------------------------------------------------------
    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;
    bool ReadMaterialMap(FileReader& reader);
    // Whether the map names every shader the objects and materials read draw with.
    bool NamesEveryShaderRead() const;
    bool WriteMaterialMap(FileWriter& writer);
    // Objects read afterwards keep their source data, so that they can be written again (tools
    // and checks that write a file back).
    void SetKeepSourceData(bool keep) { m_KeepSourceData = keep; }

    // ---- State ----------------------------------------------------------------------------
    ResourceShaderMap& GetReferenceMap() { return m_References; }
    MaterialMap& GetMaterialMap() { return m_Materials; }
    const std::vector<ModelTerrainCompiled*>& GetCompiledObjects() const { return m_Objects; }
    const SourceDataSignature* GetSignature() const { return m_Signature.get(); }
    unsigned GetDeleteCount() const { return m_Deletes; }
    // Whether this level's terrain was cut and compiled (a signature built) rather than read.
    bool WasCut() const { return m_Cut; }
    const std::vector<uint8_t>& GetWrittenBytes() const { return m_Written; }

private:
    CompiledTerrain();
    ~CompiledTerrain() override;
    friend class CompiledTerrainBuilder;

    // Read on a whole file's bytes, then the terrain models go and the baked lights are off.
    bool LoadFrom(FileReader& reader);
    // Deletes the compiled objects read so far and empties everything.
    void DropRead();

    ResourceShaderMap m_References;
    MaterialMap m_Materials;
    // What ReadMaterialMap gave the materials, in its order.
    std::vector<std::pair<const ResourceMaterial*, const RenShader*>> m_ReadShaders;
    std::vector<ModelTerrainCompiled*> m_Objects;
    std::unique_ptr<SourceDataSignature> m_Signature;
    std::vector<uint8_t> m_Written;
    bool m_KeepSourceData = false;
    bool m_Cut = false;
    unsigned m_Deletes = 0;
};
