#include "packages/CompressedScript.h"

#include <sys/stat.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "core/ByteOrder.h"
#include "packages/InflateLimit.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/Os.h"

namespace {

using namespace CompressedScriptFormat;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Paths may be data names (backslashes, any letter case). Reads a whole file; false when it cannot
// be opened or read completely.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& out) {
    FilePtr file(std::fopen(plat::ResolvePath(path).c_str(), "rb"));
    if (!file) return false;
    // A folder opens too, and its end lies at the largest offset there is: only a regular
    // file has a length worth allocating for.
    struct stat st {};
    if (fstat(fileno(file.get()), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (std::fseek(file.get(), 0, SEEK_END) != 0) return false;
    long length = std::ftell(file.get());
    if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
    try {
        out.resize(size_t(length));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return out.empty() || std::fread(out.data(), 1, out.size(), file.get()) == out.size();
}

// Whole or not at all: a crash or a full disk leaves the old file as it was.
bool WriteWholeFile(const std::string& path, const uint8_t* first, size_t firstLength,
                    const uint8_t* second, size_t secondLength) {
    plat::AtomicFileWriter file(plat::ResolvePath(path));
    file.Write(first, firstLength);
    file.Write(second, secondLength);
    return file.Commit();
}

}  // namespace

uint32_t XorCheck(const void* block, size_t length) {
    const auto* bytes = static_cast<const uint8_t*>(block);
    uint32_t check = 0xFFFFFFFFu;
    for (size_t i = 0; i + 4 <= length; i += 4) check ^= GetLE32(bytes + i);
    return check;
}

bool CompressScriptFile(const std::string& sourcePath, const std::string& targetPath) {
    std::vector<uint8_t> text;
    if (!ReadWholeFile(sourcePath, text)) return false;
    return CompressScriptText(
        std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), targetPath);
}

bool CompressScriptText(std::string_view text, const std::string& targetPath) {
    if (text.empty() || text.size() > 0xFFFFFFFFu) return false;

    uLongf packedLength = compressBound(uLong(text.size()));
    std::vector<uint8_t> packed(packedLength);
    if (compress(packed.data(), &packedLength, reinterpret_cast<const Bytef*>(text.data()),
                 uLong(text.size())) != Z_OK) {
        return false;
    }

    uint8_t header[kHeaderSize];
    PutLE32(header + 0, kVersion);
    PutLE32(header + 4, kMagic);
    PutLE32(header + 8, uint32_t(text.size()));
    PutLE32(header + 12, uint32_t(packedLength));
    PutLE32(header + 16, XorCheck(packed.data(), packedLength));
    return WriteWholeFile(targetPath, header, kHeaderSize, packed.data(), packedLength);
}

namespace {

// A compressed script file whose header and check have passed: its text is fullSize bytes,
// inflated from packedSize bytes at packed (which point into the file's bytes).
struct CheckedScript {
    uint32_t fullSize = 0;
    uint32_t packedSize = 0;
    const uint8_t* packed = nullptr;
};

// Everything but the inflation itself: the header is complete and names version 1000 and the
// magic, both sizes are non-zero, the compressed bytes lie inside the file, the full size is
// one those bytes could give, and the check matches.
bool CheckCompressedScript(const uint8_t* file, size_t fileLength, CheckedScript& out) {
    if (file == nullptr || fileLength < kHeaderSize) return false;
    const uint32_t version = GetLE32(file + 0);
    const uint32_t magic = GetLE32(file + 4);
    const uint32_t fullSize = GetLE32(file + 8);
    const uint32_t packedSize = GetLE32(file + 12);
    const uint32_t check = GetLE32(file + 16);
    if (magic != kMagic || version != kVersion || fullSize == 0 || packedSize == 0) return false;
    // The compressed bytes must lie inside the file, and the full size must be one that many
    // compressed bytes can give.
    if (packedSize > fileLength - kHeaderSize) return false;
    if (!InflatedSizeIsPossible(packedSize, fullSize)) return false;
    if (XorCheck(file + kHeaderSize, packedSize) != check) return false;
    out = {fullSize, packedSize, file + kHeaderSize};
    return true;
}

// Inflates into dest (room for fullSize bytes). A stream that ends short of the full size is
// refused as firmly as one that runs over it.
bool InflateInto(uint8_t* dest, uint32_t fullSize, const uint8_t* packed, uint32_t packedSize) {
    uLongf inflated = fullSize;
    return uncompress(dest, &inflated, packed, packedSize) == Z_OK && inflated == fullSize;
}

}  // namespace

bool InflateCompressedScript(const uint8_t* file, size_t fileLength, std::vector<uint8_t>& text) {
    text.clear();
    CheckedScript script;
    if (!CheckCompressedScript(file, fileLength, script)) return false;
    try {
        text.reserve(size_t(script.fullSize) + 4);  // room for the data block's four zero bytes
        text.resize(script.fullSize);
    } catch (const std::bad_alloc&) {
        text.clear();
        return false;
    }
    if (!InflateInto(text.data(), script.fullSize, script.packed, script.packedSize)) {
        text.clear();
        return false;
    }
    return true;
}

bool ReadCompressedScript(const std::string& path, std::vector<uint8_t>& dataBlock) {
    dataBlock.clear();
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, file)) return false;
    if (!InflateCompressedScript(file.data(), file.size(), dataBlock)) return false;
    dataBlock.insert(dataBlock.end(), 4, uint8_t(0));
    return true;
}

bool DecompressScriptFile(const std::string& compressedPath, const std::string& targetPath) {
    std::vector<uint8_t> text;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(compressedPath, file)) return false;
    if (!InflateCompressedScript(file.data(), file.size(), text)) return false;
    return WriteWholeFile(targetPath, text.data(), text.size(), nullptr, 0);
}

// ---- The file object ------------------------------------------------------------------------

CompressedScript::CompressedScript(const std::string& name, uint32_t fullSize,
                                   std::vector<uint8_t> packed)
    : Brask::File(fullSize), m_Name(name), m_Packed(std::move(packed)) {}

uint8_t* CompressedScript::Load() {
    uint8_t* data = AllocateData();
    const bool ok = InflateInto(data, GetSize(), m_Packed.data(), uint32_t(m_Packed.size()));
    // Nobody loads this file a second time: the compressed bytes are not needed any more.
    std::vector<uint8_t>().swap(m_Packed);
    if (!ok) std::memset(data, 0, GetSize());
    SetLoadFailed(!ok);
    return data;
}

void CompressedScript::OnLastRelease() {
    delete this;
}

FileDataRef OpenCompressedScript(const std::string& path) {
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, file)) return {};
    CheckedScript checked;
    if (!CheckCompressedScript(file.data(), file.size(), checked)) return {};
    auto* script = new CompressedScript(
        path, checked.fullSize,
        std::vector<uint8_t>(checked.packed, checked.packed + checked.packedSize));
    FileDataRef ref;
    try {
        ref = FileDataRef(script);  // the first reference inflates the text
    } catch (const std::bad_alloc&) {
        delete script;  // the reference was never made, so nothing else will
        return {};
    }
    if (script->LoadFailed()) return {};  // dropping ref deletes it
    return ref;
}
