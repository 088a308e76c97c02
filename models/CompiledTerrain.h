// CompiledTerrain: the level's terrain as cut at the last build, kept in a file with the
// signature of the source data it was cut from. When the signature still matches, the level
// loads the file instead of cutting the terrain again.
//
// This first slice stores the signature and the pieces' count; the source data is the set of
// terrain objects the session hands it (their names and boxes).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ProgramSingleton.h"

class ModelTerrain;

class CompiledTerrain : public ProgramSingleton<CompiledTerrain> {
public:
    CompiledTerrain(const CompiledTerrain&) = delete;
    CompiledTerrain& operator=(const CompiledTerrain&) = delete;

    // The compiled terrain file of the level being run (a data name).
    void SetFile(const std::string& path) { m_File = path; }
    const std::string& GetFile() const { return m_File; }
    // The level's terrain objects, from which the source signature is taken. Not owned.
    void SetSource(const std::vector<ModelTerrain*>& terrain);

    // True when the file's stored signature equals the source data's.
    bool IsSignatureCurrent() const;
    // Reads the file ("Loading compiled terrain..."): false when it is missing or unreadable.
    // On success deletes the source objects of class ModelTerrain itself, whose geometry the
    // compiled terrain now carries.
    bool Load();
    // A new build: takes the source signature.
    void BeginBuild();
    // Writes the file ("Creating compiled terrain...") with the signature of the build and the
    // number of pieces; false when it cannot be written.
    bool Write(uint32_t pieceCount);
    // Deletes the compiled file, so that the next level start cuts the terrain again (a
    // material of a terrain model changed). Nothing when there is no file.
    void DeleteCompiledFiles();
    unsigned GetDeleteCount() const { return m_Deletes; }

    uint32_t GetSourceSignature() const { return m_SourceSignature; }
    uint32_t GetLoadedPieceCount() const { return m_LoadedPieces; }

private:
    friend class ProgramSingleton<CompiledTerrain>;
    unsigned m_Deletes = 0;
    CompiledTerrain() = default;
    ~CompiledTerrain() = default;

    // The stored signature and piece count; false when the file is missing or damaged.
    bool ReadFile(uint32_t& signature, uint32_t& pieces) const;

    std::string m_File;
    std::vector<ModelTerrain*> m_Source;
    // What the last SetSource made of each source object's box, and its parts in source
    // order: the same parts give the same signature.
    struct BoxText {
        float corners[6];
        std::string text;
    };
    std::unordered_map<const ModelTerrain*, BoxText> m_BoxTexts;
    std::vector<std::string> m_SourceParts;
    bool m_HasSourceParts = false;
    uint32_t m_SourceSignature = 0;
    uint32_t m_BuildSignature = 0;
    uint32_t m_LoadedPieces = 0;
};
