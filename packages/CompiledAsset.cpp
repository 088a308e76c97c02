/*
 * Collects source files into the list of assets a pack is built from, and reads TGA images cut
 * down to a size limit. WriteCompiledAssets walks a folder and hands its files to CompileAsset,
 * which splits a localised path into one asset per language and appends what
 * CreateCompiledAssetFile makes. Collecting records a file's size and time but keeps none of its
 * bytes; CopyData opens the source again, so it must still be there then. The TGA half stands
 * apart: ReadTgaToFit lets FitTgaSize choose the size, checks the sampling's reach, and has
 * DecimateTgaPixels fill the new block.
 */
#include "packages/CompiledAsset.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/ByteOrder.h"
#include "core/DirectoryNode.h"
#include "core/Language.h"
#include "core/Paths.h"
#include "core/StringUtil.h"
#include "packages/File.h"
#include "packages/FileSystem.h"
#include "platform/gfx/TextureFile.h"
#include "platform/os/Os.h"

namespace {

// A null list drops the text, so callers report without testing for one first.
void Say(AssetMessages* messages, std::string text) {
    if (messages) messages->push_back(std::move(text));
}

// Hidden files of Linux: a leading dot.
bool IsHidden(const std::string& name) {
    return !name.empty() && name[0] == '.';
}

}  // namespace

// The root and a relative path are joined as they stand: no separator is put between them.
CompiledAsset::CompiledAsset(const std::string& path, uint64_t size, uint64_t time, int32_t kind,
                             int32_t packKind)
    : m_Size(size),
      m_FileTime(time),
      m_Path(IsAbsolutePath(path) ? path : DataRootNode().GetFullPath() + path),
      m_Kind(kind),
      m_PackKind(packKind) {}

CompiledAssetFile::CompiledAssetFile(const std::string& path, const std::string& sourcePath,
                                     uint64_t size, uint64_t time, int32_t kind, int32_t packKind)
    : CompiledAsset(path, size, time, kind, packKind), m_SourcePath(sourcePath) {}

// Reads the size recorded at collection, not the size the file has now. With 1000 bytes recorded
// and 900 left in the file, fread gives 900 and the result is false, with dest partly overwritten;
// a file that has grown is cut at 1000. An empty asset reads nothing, but its source must still
// open.
bool CompiledAssetFile::CopyData(uint8_t* dest) const {
    std::FILE* f = std::fopen(plat::ResolvePath(m_SourcePath).c_str(), "rb");
    if (!f) return false;
    const size_t size = size_t(GetSize());
    const bool ok = size == 0 || std::fread(dest, 1, size, f) == size;
    std::fclose(f);
    return ok;
}

CompiledAssetMemory::CompiledAssetMemory(const std::string& path, uint8_t*& data, uint32_t size,
                                         uint64_t time, int32_t kind, int32_t packKind)
    : CompiledAsset(path, size, time, kind, packKind), m_Data(data) {
    // The destructor frees the block, so the giver must not keep a pointer it could delete as
    // well.
    data = nullptr;
}

bool CompiledAssetMemory::CopyData(uint8_t* dest) const {
    // Tested before the pointer, so an empty asset succeeds even with a null block.
    if (GetSize() == 0) return true;
    if (!m_Data) return false;
    std::memcpy(dest, m_Data, size_t(GetSize()));
    return true;
}

// Name, size and time are taken from the file once, here. The file must not be null, and its time
// pointer is dereferenced without a test.
CompiledAssetBraskfile::CompiledAssetBraskfile(Brask::File* file, const std::string& prefix,
                                               int32_t kind, int32_t packKind)
    : CompiledAsset(prefix + file->GetName(), file->GetSize(), *file->GetFileTime(), kind,
                    packKind),
      m_File(file) {}

// The caller owns the result. An empty source path gives null without a message; the other
// failures add one.
CompiledAssetFile* CreateCompiledAssetFile(const std::string& sourcePath,
                                           const std::string& packPath, int32_t kind,
                                           int32_t packKind, AssetMessages* messages) {
    if (sourcePath.empty()) return nullptr;
    const std::string disk = plat::ResolvePath(sourcePath);
    // Opening a pipe for reading would wait for a writer: only a regular file is opened.
    struct stat st {};
    // A path that stat cannot find passes on purpose: fopen then fails and gives the load message.
    // A folder passes too and is turned away by the regular-file test after opening.
    if (stat(disk.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) {
        Say(messages, "Failed to get details for \"" + sourcePath + "\"\n");
        return nullptr;
    }
    std::FILE* f = std::fopen(disk.c_str(), "rb");
    if (!f) {
        Say(messages, "Error: failed to load file \"" + sourcePath + "\" for use in .brsk file.\n");
        return nullptr;
    }
    // Asks the open file, not the path, so the size and time kept below belong to the file that
    // was really opened, even if the path was replaced in between.
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        Say(messages, "Failed to get details for \"" + sourcePath + "\"\n");
        std::fclose(f);
        return nullptr;
    }
    std::fclose(f);
    return new CompiledAssetFile(packPath, sourcePath, uint64_t(st.st_size),
                                 plat::ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec), kind, packKind);
}

bool CompileAsset(const std::string& sourcePath, const std::string& packPath, int32_t kind,
                  int32_t packKind, CompiledAssetList& list, AssetMessages* messages) {
    // Only pack kind 0 is split by language. The lowercase copy serves the search alone; it has
    // the same length, so the position also fits the original path.
    const size_t d = packKind == 0 ? LowercaseAscii(sourcePath).find("\\lang_") : std::string::npos;
    if (d != std::string::npos) {
        // A localised file: one asset per language pack, each under the English path.
        const std::string head = sourcePath.substr(0, d + 1);
        // The language name replaces the whole folder name, "lang_" included. For
        // "data\lang_x\a.txt", d is 4, the head is "data\" and the tail is "\a.txt"; a path that
        // ends in the language folder has an empty tail.
        const size_t next = sourcePath.find('\\', d + 1);
        const std::string tail =
            next == std::string::npos ? std::string() : sourcePath.substr(next);
        bool any = false;
        // Pack kinds 4 to 8 stand for language indices 0 to 4. The inner call passes a kind other
        // than 0, so it does not split again. One language found is enough for true; the missing
        // ones still leave their messages.
        for (int32_t k = 4; k <= 8; ++k) {
            const std::string language = Language::GetNameAt(k - 4);
            if (CompileAsset(head + language + tail, head + Language::GetDefaultName() + tail, kind,
                             k, list, messages))
                any = true;
        }
        return any;
    }
    if (CompiledAssetFile* asset =
            CreateCompiledAssetFile(sourcePath, packPath, kind, packKind, messages)) {
        list.push_back(asset);
        return true;
    }
    // Follows the more exact message of CreateCompiledAssetFile, and is the one message for an
    // empty path.
    Say(messages, "Failed to find asset \"" + sourcePath + "\" for compilation.\n");
    return false;
}

bool CompileAssetFile(const std::string& path, int32_t kind, int32_t packKind,
                      CompiledAssetList& list, AssetMessages* messages) {
    return CompileAsset(path, path, kind, packKind, list, messages);
}

bool WriteCompiledAssets(const std::string& sourceFolder, const std::string& pattern,
                         int noRecursion, CompiledAssetList& list, int32_t kind, int32_t packKind,
                         const std::string& targetFolder, AssetMessages* messages) {
    // Each call adds one missing backslash and starts again, so the joins below can append names
    // directly. An empty folder name stays empty instead of becoming "\".
    if (!sourceFolder.empty() && sourceFolder.back() != '\\')
        return WriteCompiledAssets(sourceFolder + "\\", pattern, noRecursion, list, kind, packKind,
                                   targetFolder, messages);
    if (!targetFolder.empty() && targetFolder.back() != '\\')
        return WriteCompiledAssets(sourceFolder, pattern, noRecursion, list, kind, packKind,
                                   targetFolder + "\\", messages);
    bool result = true;
    for (const plat::FoundFile& found : plat::FindFiles(sourceFolder + pattern)) {
        // Devices, pipes and sockets stand for the system files the collection skips.
        if (found.isFolder || found.isSystem || IsHidden(found.name)) continue;
        // A file that fails makes the result false, but the walk goes on and the list keeps what
        // was collected.
        if (!CompileAsset(sourceFolder + found.name, targetFolder + found.name, kind, packKind,
                          list, messages)) {
            Say(messages, "Couldn't make output file " + found.name + "\n");
            result = false;
        }
    }
    if (noRecursion == 0) {
        // Folders are looked up with their own pattern, so that one such as "*.tga" limits the
        // files and not the folders entered.
        for (const plat::FoundFile& found : plat::FindFiles(sourceFolder + "*.*")) {
            if (!found.isFolder || IsHidden(found.name)) continue;
            if (!WriteCompiledAssets(sourceFolder + found.name + "\\", pattern, 0, list, kind,
                                     packKind, targetFolder + found.name + "\\", messages))
                result = false;
        }
    }
    return result;
}

bool RegisterAssetDependency(const std::string&, int32_t, CompiledAssetList&) {
    return false;
}

// ---- TGA images ----------------------------------------------------------------------------

namespace {

constexpr size_t kTgaHeaderSize = gfx::tga::kHeaderSize;

// The pixel furthest into the source that DecimateTgaPixels reads, plus one.
uint64_t DecimateSourceEnd(uint64_t oldWidth, uint64_t oldHeight, uint64_t newWidth,
                           uint64_t newHeight) {
    if (newWidth == 0 || newHeight == 0) return 0;
    // Follows the pointer steps of DecimateTgaPixels and must change with them. For 8x8 to 4x4, f
    // is 2 and a row moves on 2 * 4 + 1 * 8 = 16 pixels, so the end is 3 * 16 + 3 * 2 + 1 = 55,
    // within the 64 pixels there are.
    const uint64_t f = oldHeight / newHeight;
    const uint64_t perRow = newWidth * f + (f ? f - 1 : 0) * oldWidth;
    return (newHeight - 1) * perRow + (newWidth - 1) * f + 1;
}

}  // namespace

bool FitTgaSize(uint16_t widthLimit, uint16_t heightLimit, uint16_t& width, uint16_t& height,
                uint8_t depth) {
    if (depth != 24 && depth != 32) return false;
    // Stops as soon as one side fits: 2048x1024 with limits of 512 becomes 1024x512, still wider
    // than its limit. A limit of 0 can bring a side down to 0, which the caller must test for.
    while (width > widthLimit && height > heightLimit) {
        width /= 2;
        height /= 2;
    }
    return true;
}

bool DecimateTgaPixels(uint16_t oldWidth, uint16_t oldHeight, uint16_t newWidth, uint16_t newHeight,
                       uint8_t depth, const uint8_t* source, uint8_t* destination) {
    if (newHeight == 0) return true;
    // The height's ratio is the step for both axes. It is 0 when the new height is the larger one,
    // and the first pixel is then repeated.
    const size_t f = oldHeight / newHeight;
    const size_t b = depth / 8;
    const uint8_t* from = source;
    uint8_t* to = destination;
    for (uint16_t y = 0; y < newHeight; ++y) {
        for (uint16_t x = 0; x < newWidth; ++x) {
            std::memcpy(to, from, b);
            to += b;
            from += f * b;
        }
        // The row loop has already crossed one source row when the widths share the ratio; this
        // skips the other f - 1. For 8x8 to 4x4, it goes from pixel 8 to 16, the start of source
        // row 2. The test keeps the unsigned f - 1 from wrapping.
        if (f > 0) from += (f - 1) * oldWidth * b;
    }
    return true;
}

uint32_t ReadTgaToFit(const std::string& path, uint16_t widthLimit, uint16_t heightLimit,
                      uint8_t*& block) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
        std::fopen(plat::ResolvePath(path).c_str(), "rb"), &std::fclose);
    if (!file) return 0;
    struct stat st {};
    if (fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    uint8_t header[kTgaHeaderSize];
    if (std::fread(header, 1, sizeof header, file.get()) != sizeof header) return 0;
    // The same header the texture loader reads; here only plain true-colour and grey pictures
    // without an identification field or colour map are taken.
    gfx::tga::Header tga;
    gfx::tga::ReadHeader(header, sizeof header, tga);
    const uint16_t width = tga.width;
    const uint16_t height = tga.height;
    if (tga.idLength != 0 || tga.colourMapType != 0 || (tga.imageType != 2 && tga.imageType != 3) || width == 0 ||
        height == 0)
        return 0;
    const uint8_t depth = tga.pixelBits;
    const uint64_t b = depth / 8;
    // Computed in 64 bits, as two 16-bit sides times the pixel bytes can exceed 32. A depth below
    // 8 bits gives 0 and is refused.
    const uint64_t pixelBytes = uint64_t(width) * height * b;
    // The pixels must be in the file before a block is made for them.
    if (pixelBytes == 0 || pixelBytes > uint64_t(st.st_size) - kTgaHeaderSize) return 0;
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[pixelBytes]);
    if (std::fread(pixels.get(), 1, pixelBytes, file.get()) != pixelBytes) return 0;

    uint16_t newWidth = width;
    uint16_t newHeight = height;
    // The result is not needed: at other depths, such as 8-bit grey, the size stays as it is and
    // the picture is copied whole.
    FitTgaSize(widthLimit, heightLimit, newWidth, newHeight, depth);
    // The zero tests come first because the remainders divide by these sides. An odd side often
    // fails here: 1023 halves to 511, which leaves a remainder of 1.
    if (newWidth == 0 || newHeight == 0 || width % newWidth != 0 || height % newHeight != 0)
        return 0;
    // The sampling steps by the height's ratio; the widths may halve to another ratio, so the
    // last pixel it reaches is checked against the pixels read.
    if (DecimateSourceEnd(width, height, newWidth, newHeight) > uint64_t(width) * height) return 0;
    const uint64_t size = kTgaHeaderSize + uint64_t(newWidth) * newHeight * b;
    if (size > UINT32_MAX) return 0;

    uint8_t* out = new uint8_t[size];
    // The header is kept apart from width and height, stored little-endian at offsets 12 and 14,
    // so the other fields still describe the pixels.
    std::memcpy(out, header, kTgaHeaderSize);
    PutLE16(out + 12, newWidth);
    PutLE16(out + 14, newHeight);
    DecimateTgaPixels(width, height, newWidth, newHeight, depth, pixels.get(),
                      out + kTgaHeaderSize);
    block = out;
    return uint32_t(size);
}
