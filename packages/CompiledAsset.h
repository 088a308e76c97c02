// A file on its way into a pack: where its bytes come from, the name it will have, its size
// and time, the entry kind it is stored with and the pack of the set it goes into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Brask {
class File;
}

class CompiledAsset {
public:
    // A path that is not absolute is taken below the data root.
    CompiledAsset(const std::string& path, uint64_t size, uint64_t time, int32_t kind,
                  int32_t packKind);
    virtual ~CompiledAsset() = default;
    CompiledAsset(const CompiledAsset&) = delete;
    CompiledAsset& operator=(const CompiledAsset&) = delete;

    // Copies the asset's size of bytes into dest (made large enough by the caller). False
    // when the bytes cannot be had: the builder must then not write dest.
    virtual bool CopyData(uint8_t* dest) const = 0;

    uint64_t GetSize() const { return m_Size; }
    uint64_t GetFileTime() const { return m_FileTime; }
    const std::string& GetPath() const { return m_Path; }
    int32_t GetKind() const { return m_Kind; }
    int32_t GetPackKind() const { return m_PackKind; }

private:
    uint64_t m_Size;
    uint64_t m_FileTime;
    std::string m_Path;
    int32_t m_Kind;
    int32_t m_PackKind;
};

// The asset list: in the order the assets were added; its owner deletes them.
using CompiledAssetList = std::vector<CompiledAsset*>;

class CompiledAssetFile : public CompiledAsset {
public:
    CompiledAssetFile(const std::string& path, const std::string& sourcePath, uint64_t size,
                      uint64_t time, int32_t kind, int32_t packKind);
    bool CopyData(uint8_t* dest) const override;
    const std::string& GetSourcePath() const { return m_SourcePath; }

private:
    std::string m_SourcePath;
};

class CompiledAssetMemory : public CompiledAsset {
public:
    // Takes ownership of the block (allocated with new[]) and clears the giver's pointer.
    CompiledAssetMemory(const std::string& path, uint8_t*& data, uint32_t size, uint64_t time,
                        int32_t kind, int32_t packKind);
    ~CompiledAssetMemory() override { delete[] m_Data; }
    bool CopyData(uint8_t* dest) const override;

private:
    uint8_t* m_Data;
};

// A file already in the file system. It has no way to copy its bytes yet.
class CompiledAssetBraskfile : public CompiledAsset {
public:
    CompiledAssetBraskfile(Brask::File* file, const std::string& prefix, int32_t kind,
                           int32_t packKind);
    bool CopyData(uint8_t*) const override { return false; }

private:
    Brask::File* m_File;
};

// A texture made by the renderer. It has no way to copy its bytes yet.
class CompiledAssetTexture : public CompiledAsset {
public:
    CompiledAssetTexture(const std::string& path, uint32_t size, uint64_t time, int32_t kind,
                         int32_t packKind)
        : CompiledAsset(path, size, time, kind, packKind) {}
    bool CopyData(uint8_t*) const override { return false; }
};

// Diagnostics of the collecting operations go to this list when one is given.
using AssetMessages = std::vector<std::string>;

CompiledAssetFile* CreateCompiledAssetFile(const std::string& sourcePath,
                                           const std::string& packPath, int32_t kind,
                                           int32_t packKind, AssetMessages* messages = nullptr);
bool CompileAsset(const std::string& sourcePath, const std::string& packPath, int32_t kind,
                  int32_t packKind, CompiledAssetList& list, AssetMessages* messages = nullptr);
bool CompileAssetFile(const std::string& path, int32_t kind, int32_t packKind,
                      CompiledAssetList& list, AssetMessages* messages = nullptr);
// Collects every file of the folder that matches the pattern, and with noRecursion 0 those
// of its sub-folders too, under the target folder.
bool WriteCompiledAssets(const std::string& sourceFolder, const std::string& pattern,
                         int noRecursion, CompiledAssetList& list, int32_t kind, int32_t packKind,
                         const std::string& targetFolder, AssetMessages* messages = nullptr);
bool RegisterAssetDependency(const std::string& path, int32_t packKind, CompiledAssetList& list);

// Reads an uncompressed TGA image (true-colour or grey-scale, no image ID, no colour map) and
// gives it back whole as one block: the 18 header bytes, then the pixels. A 24- or 32-bit image
// larger than both limits is reduced by halving both sides until it is not, taking every
// n-th pixel. The caller owns the block (delete[]). Returns its size, or 0 (block untouched)
// when the file cannot be read, is not such an image, or does not divide into the new size.
uint32_t ReadTgaToFit(const std::string& path, uint16_t widthLimit, uint16_t heightLimit,
                      uint8_t*& block);
// Halves width and height together while both exceed their limits. False, changing nothing,
// unless the depth is 24 or 32 bits.
bool FitTgaSize(uint16_t widthLimit, uint16_t heightLimit, uint16_t& width, uint16_t& height,
                uint8_t depth);
// Point sampling: with f = oldHeight / newHeight, destination pixel (x, y) takes source pixel
// (x * f, y * f) when the old width is f times the new one. The source must hold the pixels
// those steps reach.
bool DecimateTgaPixels(uint16_t oldWidth, uint16_t oldHeight, uint16_t newWidth, uint16_t newHeight,
                       uint8_t depth, const uint8_t* source, uint8_t* destination);
