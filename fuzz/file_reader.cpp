// The binary file reader: values read off a file's data block with a cursor. The input is
// split into the block and a list of reads; each read is checked against what the block holds.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/FileReader.h"
#include "fuzz/FuzzSupport.h"
#include "packages/FileSystem.h"
#include "packages/FileSystemSource.h"

namespace {

// Lowest address is the least significant byte: 78 56 34 12 reads as 0x12345678. There is no
// bounds check, so callers first make sure that four bytes remain from at.
uint32_t LE32(const std::vector<uint8_t>& block, uint32_t at) {
    return uint32_t(block[at]) | uint32_t(block[at + 1]) << 8 | uint32_t(block[at + 2]) << 16 |
           uint32_t(block[at + 3]) << 24;
}

// Runs the reads on the reader and on a plain model of the cursor side by side.
void RunReads(FileReader& reader, const std::vector<uint8_t>& block, FuzzedDataProvider& ops) {
    const uint32_t size = uint32_t(block.size());
    FUZZ_CHECK(reader.Size() == size);
    // The model's cursor stays within 0..size in every case below, so size - at never wraps and
    // can be used as the count of bytes left.
    uint32_t at = 0;
    // Stops when the op bytes run out, because a drained provider only repeats the low end of each
    // range, which here is a seek to 0.
    for (int step = 0; step < 64 && ops.remaining_bytes() > 0; ++step) {
        FUZZ_CHECK(reader.Tell() == at);
        FUZZ_CHECK(reader.HasMore() == (at < size));
        FUZZ_CHECK(reader.AtEnd() == (at == size));
        switch (ops.ConsumeIntegralInRange<int>(0, 7)) {
            case 0: {
                const uint32_t offset = ops.ConsumeIntegral<uint32_t>();
                // An offset past the end lands on the end: 500 in a 10-byte block gives 10.
                reader.Seek(offset);
                at = offset < size ? offset : size;
                break;
            }
            case 1: {
                const int32_t count = ops.ConsumeIntegral<int32_t>();
                reader.Skip(count);
                // Summed in 64 bits so that a large count cannot wrap before the clamp. From 3, a
                // skip of -5 gives -2, which becomes 0.
                const int64_t target = int64_t(at) + count;
                at = uint32_t(target < 0 ? 0 : target > size ? size : target);
                break;
            }
            case 2: {
                // The old text must be replaced even when the cursor is at the end, where the
                // expected string is empty.
                std::string text = "stale";
                reader.ReadString(text);
                // A string ends at a zero byte or at the end of the block, so an unterminated "ab"
                // is still read and leaves the cursor at size.
                std::string expected;
                while (at < size && block[at] != 0) expected.push_back(char(block[at++]));
                if (at < size) ++at;  // the zero byte is taken
                FUZZ_CHECK(text == expected);
                break;
            }
            case 3: {
                uint32_t value = 0xA5A5A5A5u;
                reader.ReadU32(value);
                if (size - at >= 4) {
                    FUZZ_CHECK(value == LE32(block, at));
                    at += 4;
                } else {
                    // The cursor stays put too: with 3 bytes left at does not move, which the next
                    // Tell check confirms.
                    FUZZ_CHECK(value == 0xA5A5A5A5u);  // a short read changes nothing
                }
                break;
            }
            case 4: {
                float value = 1.5f;
                reader.ReadU32(value);
                // Compared as bits, since the block may hold a NaN and a NaN never equals itself.
                uint32_t bits;
                std::memcpy(&bits, &value, 4);
                if (size - at >= 4) {
                    FUZZ_CHECK(bits == LE32(block, at));
                    at += 4;
                } else {
                    FUZZ_CHECK(value == 1.5f);
                }
                break;
            }
            case 5: {
                uint8_t value = 0x5A;
                reader.ReadU8(value);
                if (at < size) {
                    FUZZ_CHECK(value == block[at]);
                    ++at;
                } else {
                    FUZZ_CHECK(value == 0x5A);
                }
                break;
            }
            case 6: {
                const uint32_t count = ops.ConsumeIntegralInRange<uint32_t>(0, 4096);
                // The spare byte keeps out[n] valid when all count bytes are read, and gives a
                // count of 0 a real buffer.
                std::vector<uint8_t> out(count + 1, 0xEE);
                const uint32_t n = reader.ReadBytes(out.data(), count);
                const uint32_t expected = count < size - at ? count : size - at;
                FUZZ_CHECK(n == expected);
                FUZZ_CHECK(n == 0 || std::memcmp(out.data(), block.data() + at, n) == 0);
                FUZZ_CHECK(out[n] == 0xEE);  // nothing written past what was read
                at += n;
                break;
            }
            case 7: {
                // A record is modelled as text, its zero byte, then two single bytes, each step
                // stopping at the end of the block.
                std::string tag;
                uint8_t first = 0x11, second = 0x22;
                const bool had = at < size;
                const bool more = reader.ReadRecord(tag, first, second);
                if (!had) {
                    FUZZ_CHECK(!more && reader.Tell() == at);
                } else {
                    while (at < size && block[at] != 0) ++at;
                    if (at < size) ++at;
                    if (at < size) ++at;
                    if (at < size) ++at;
                    // The result tells whether bytes follow the record, not whether it was
                    // complete: 61 62 00 01 02 moves the cursor to 5, giving true in a 6-byte
                    // block and false in a 5-byte one.
                    FUZZ_CHECK(more == (at < size));
                }
                break;
            }
        }
    }
    // Covers the final step, which has no next turn to check its cursor.
    FUZZ_CHECK(reader.Tell() == at);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The provider takes the length from the back of the input and the block from the front, and
    // cuts the block to what is left.
    const std::vector<uint8_t> block =
        input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange<size_t>(0, size));
    const std::vector<uint8_t> program = input.ConsumeRemainingBytes<uint8_t>();

    {
        FileReader reader = FileReader::FromBytes(block);
        // Reading uses the provider up, so each run gets a new one over the same program and both
        // readers face identical steps.
        FuzzedDataProvider ops(program.data(), program.size());
        RunReads(reader, block, ops);
    }

    // The same bytes as a disk file, through the file system's reader of a held file.
    const std::string path = fuzz::WriteScratchFile("reader.bin", block.data(), block.size());
    FileDataRef file = OpenFileWithMode(path, FILESOURCE_DISK_ONLY);
    FUZZ_CHECK(file);
    FUZZ_CHECK(file->GetSize() == block.size());
    FileReader reader = MakeFileReader(file);
    file.Reset();  // the reader keeps its own reference
    FUZZ_CHECK(reader.Size() == block.size());
    // An empty vector's data may be null, which memcmp must not be given.
    FUZZ_CHECK(block.empty() || std::memcmp(reader.Data(), block.data(), block.size()) == 0);
    FuzzedDataProvider ops(program.data(), program.size());
    RunReads(reader, block, ops);
    return 0;
}
