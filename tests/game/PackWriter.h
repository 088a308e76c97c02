// Writes small pack files for tests of the code that opens sets of them.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "packages/CompiledAsset.h"
#include "packages/PackBuilder.h"
#include "platform/os/Os.h"

namespace packwriter {

// A pack at the data path packPath whose entries (name below root, text) lie under root
// (a data path ending in a backslash). The pack's folders are made first.
inline void WritePack(const std::string& packPath, const std::string& root,
                      const std::vector<std::pair<std::string, std::string>>& entries) {
    CompiledAssetList assets;
    for (const auto& [name, text] : entries) {
        uint8_t* block = new uint8_t[text.size() + 1];
        std::memcpy(block, text.data(), text.size());
        assets.push_back(
            new CompiledAssetMemory(root + name, block, uint32_t(text.size()), 0, 0, 0));
    }
    const std::string disk = plat::ResolvePath(packPath);
    plat::CreateFolderTree(disk.substr(0, disk.rfind('/')));
    EXPECT_TRUE(WritePackFile(packPath, root, assets, nullptr)) << packPath;
    for (CompiledAsset* asset : assets) delete asset;
}

// A file that is named like a pack but is refused by the reader.
inline void WriteBrokenPack(const std::string& packPath) {
    const std::string disk = plat::ResolvePath(packPath);
    plat::CreateFolderTree(disk.substr(0, disk.rfind('/')));
    if (std::FILE* f = std::fopen(disk.c_str(), "wb")) {
        std::fputs("not a pack", f);
        std::fclose(f);
    }
}

}  // namespace packwriter
