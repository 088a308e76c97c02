// Compressed scripts: a text object file stored as one zlib stream behind a 20-byte header.
//
// Layout (every field unsigned 32-bit little-endian):
//   0 version (1000), 4 magic (0x14E53E84), 8 full size, 12 compressed size,
//   16 check (XorCheck of the compressed bytes), 20 the compressed bytes.
// The quick save writes its objects file as text and compresses it in place; the quick load reads
// it back as a file whose data block holds the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "packages/File.h"

namespace CompressedScriptFormat {
constexpr uint32_t kVersion = 1000;
constexpr uint32_t kMagic = 0x14E53E84u;
constexpr size_t kHeaderSize = 20;
}  // namespace CompressedScriptFormat

// 0xFFFFFFFF exclusive-or every whole little-endian 32-bit word of the block; the last 0 to 3
// bytes take no part.
uint32_t XorCheck(const void* block, size_t length);

// Compresses the source file into a compressed script at the target path (which may be the
// source itself: the source is read whole before the target is opened). An empty or unreadable
// source gives false. The target is written whole or not at all.
bool CompressScriptFile(const std::string& sourcePath, const std::string& targetPath);
// The same for a text held in memory.
bool CompressScriptText(std::string_view text, const std::string& targetPath);

// Writes the text of a compressed script to the target path; false when the script is refused
// or the text cannot be written.
bool DecompressScriptFile(const std::string& compressedPath, const std::string& targetPath);

// Turns the bytes of a whole compressed script file into its text. Refused (false, text left
// empty) unless the header is complete and names version 1000 and the magic, both sizes are
// non-zero, the compressed bytes lie inside the given block, the full size is one zlib could
// have made from them, the check matches, and the stream inflates to exactly the full size.
bool InflateCompressedScript(const uint8_t* file, size_t fileLength, std::vector<uint8_t>& text);

// Reads a compressed script from disk and gives its text followed by four zero bytes (the form
// of a file's data block), so the text object reader can take it as a zero-terminated text.
bool ReadCompressedScript(const std::string& path, std::vector<uint8_t>& dataBlock);

// A compressed script read back: a file whose data block holds the text followed by four zero
// bytes, named by the path it was read from, with the time 0. Made by OpenCompressedScript
// only; it belongs to its references and deletes itself on the last release.
class CompressedScript : public Brask::File {
public:
    int32_t GetKind() const override { return FILEKIND_DISK; }
    const char* GetName() const override { return m_Name.c_str(); }
    const uint64_t* GetFileTime() const override { return &m_Time; }

protected:
    // Inflates the compressed bytes into the data block; a stream that does not inflate to the
    // full size marks the load failed.
    uint8_t* Load() override;
    void OnLastRelease() override;

private:
    friend FileDataRef OpenCompressedScript(const std::string& path);
    CompressedScript(const std::string& name, uint32_t fullSize, std::vector<uint8_t> packed);
    ~CompressedScript() override = default;

    std::string m_Name;
    uint64_t m_Time = 0;
    std::vector<uint8_t> m_Packed;  // until the data block is filled
};

// Reads and checks a compressed script from disk (the packs and the source mode play no part)
// and gives its text as a held file. Empty when the file is missing or refused, on the same
// grounds as InflateCompressedScript.
FileDataRef OpenCompressedScript(const std::string& path);
