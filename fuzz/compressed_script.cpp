// Compressed scripts: the header, the check and the zlib stream. Every way of reading one must
// agree with the in-memory check: refused means empty, accepted means exactly the full size of
// text. What is accepted is compressed again by the engine's writer and must read back the same.
#include <cstring>
#include <string>
#include <vector>

#include "core/ByteOrder.h"
#include "fuzz/FuzzSupport.h"
#include "packages/CompressedScript.h"

namespace {

std::vector<uint8_t> ReadBack(const std::string& path) {
    std::vector<uint8_t> out;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out.insert(out.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> text = {'s', 't', 'a', 'l', 'e'};
    const bool accepted = InflateCompressedScript(data, size, text);
    if (!accepted) {
        FUZZ_CHECK(text.empty());
    } else {
        FUZZ_CHECK(size >= CompressedScriptFormat::kHeaderSize);
        FUZZ_CHECK(text.size() == GetLE32(data + 8));
        FUZZ_CHECK(!text.empty());
    }

    const std::string path = fuzz::WriteScratchFile("input.cs", data, size);
    // As a held file, read from disk.
    {
        FileDataRef file = OpenCompressedScript(path);
        FUZZ_CHECK(bool(file) == accepted);
        if (file) {
            FUZZ_CHECK(!file->LoadFailed());
            FUZZ_CHECK(file->GetSize() == text.size());
            FUZZ_CHECK(std::memcmp(file->GetData(), text.data(), text.size()) == 0);
            for (int i = 0; i < 4; ++i) FUZZ_CHECK(file->GetData()[text.size() + i] == 0);
        }
    }
    // As a data block.
    {
        std::vector<uint8_t> block;
        FUZZ_CHECK(ReadCompressedScript(path, block) == accepted);
        if (accepted) {
            FUZZ_CHECK(block.size() == text.size() + 4);
            FUZZ_CHECK(std::memcmp(block.data(), text.data(), text.size()) == 0);
            for (int i = 0; i < 4; ++i) FUZZ_CHECK(block[text.size() + i] == 0);
        }
    }
    // Written out as text; a refused script writes nothing.
    const std::string textPath = fuzz::Scratch() + "/output.txt";
    std::remove(textPath.c_str());
    FUZZ_CHECK(DecompressScriptFile(path, textPath) == accepted);
    if (!accepted) {
        FUZZ_CHECK(std::fopen(textPath.c_str(), "rb") == nullptr);
        return 0;
    }
    FUZZ_CHECK(ReadBack(textPath) == text);

    // What the writer makes of the text reads back as the same text (compressed in place).
    FUZZ_CHECK(CompressScriptFile(textPath, textPath));
    const std::vector<uint8_t> again = ReadBack(textPath);
    std::vector<uint8_t> reread;
    FUZZ_CHECK(InflateCompressedScript(again.data(), again.size(), reread));
    FUZZ_CHECK(reread == text);
    return 0;
}
