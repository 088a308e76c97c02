// Writing pack files from lists of compiled assets, and the report of the open packs.
#pragma once

#include <map>
#include <string>

#include "packages/CompiledAsset.h"
#include "packages/PackFile.h"

// Told the fraction of the work done, from 0 to 1, as a pack is written.
class PackProgressReceiver {
public:
    virtual ~PackProgressReceiver() = default;
    virtual void SetProgress(float fraction) = 0;
};

// Names below the pack's root, in entry order (ASCII case folding).
using PackNameIndex = std::map<std::string, CompiledAsset*, NoCaseLessThan>;

// Writes every non-empty pack of the set named by the base path (its extension is dropped);
// true when at least one pack was written successfully.
bool WritePackSet(const std::string& basePath, const std::string& root,
                  const CompiledAssetList& assets, PackProgressReceiver* progress,
                  AssetMessages* messages = nullptr);
// Writes one pack. False when an asset could not be indexed or its bytes could not be had
// (that asset is then left out), or the pack could not be written.
bool WritePackFile(const std::string& packPath, const std::string& root,
                   const CompiledAssetList& assets, PackProgressReceiver* progress,
                   AssetMessages* messages = nullptr);
bool BuildMetafileIndex(const std::string& packPath, const CompiledAssetList& assets,
                        const std::string& root, PackNameIndex& index, uint32_t& nameBlockSize,
                        AssetMessages* messages = nullptr);
// An XML report of the open packs, their entries and how much of their data is loaded.
void WritePackStatsXml(const std::string& path);
