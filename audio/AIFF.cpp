/*
 * Reads an AIFF file into a flat list of typed blocks and answers questions about it from that
 * list. Load walks the chunks by absolute position, steps into the form instead of over it, and
 * stores the chunks it knows while passing over others. The list is the only state: a refused file
 * leaves it empty, and the getters search it anew at each call, so they give -1 or null until a
 * Load has found the chunk they need.
 */
#include "audio/AIFF.h"

#include <cstring>

#include "packages/InputFile.h"

namespace {

constexpr uint32_t kChunkHeaderBytes = 8;
constexpr uint32_t kCommBytes = 18;
constexpr uint32_t kSsndHeaderBytes = 8;

uint32_t GetBE32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// The cast through an unsigned 16-bit value brings the sign back: bytes FF FE give -2.
int16_t GetBE16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

bool IsId(const char* id, const char* text) {
    return std::memcmp(id, text, 4) == 0;
}

}  // namespace

AIFFBlock::AIFFBlock(const char* id, uint32_t size) : m_Size(size) {
    std::memcpy(m_Id, id, 4);
}

AIFFFormBlock::AIFFFormBlock(uint32_t size, const char* formType) : AIFFBlock("FORM", size) {
    std::memcpy(m_FormType, formType, 4);
}

// 44,100 Hz is stored with exponent 16398 and upper mantissa 0xAC440000: the shift is 16383 + 31 -
// 16398 = 16, and 0xAC440000 >> 16 is 44100. The lower 32 mantissa bits are left out, even for the
// rounding.
uint32_t AIFF::ExtendedToRate(const uint8_t bytes[10]) {
    if (bytes[0] & 0x80) return 0;  // negative
    const int32_t exponent = (bytes[0] & 0x7F) << 8 | bytes[1];
    const uint64_t mantissa = GetBE32(bytes + 2);  // the upper 32 bits of the 64
    // value = mantissa * 2^(exponent - 16383 - 31): an integer below 2^32 needs a right shift
    // of 0 to 32 bits (32 leaves only the rounding bit).
    const int32_t shift = 16383 + 31 - exponent;
    if (shift < 0 || shift > 32) return 0;
    uint64_t rate = mantissa >> shift;
    if (shift > 0) rate += (mantissa >> (shift - 1)) & 1u;  // the last bit shifted out
    return rate > 0xFFFFFFFFu ? 0 : uint32_t(rate);
}

bool AIFF::Load(const std::string& path) {
    m_Blocks.clear();
    std::unique_ptr<Brask::StreamInterface> in(OpenStream(path));
    if (!in || !in->Seek(0)) return false;
    const uint32_t size = in->GetSize();
    bool formSeen = false;
    uint32_t position = 0;
    auto refuse = [this] {
        m_Blocks.clear();
        return false;
    };
    while (position < size) {
        uint8_t header[kChunkHeaderBytes];
        // Compares what is left rather than adding to position, which could wrap near 4 GB.
        if (size - position < kChunkHeaderBytes || !in->Seek(position) ||
            !in->Read(header, kChunkHeaderBytes))
            return refuse();
        const char* id = reinterpret_cast<const char*>(header);
        const uint32_t chunkSize = GetBE32(header + 4);
        const uint32_t start = position + kChunkHeaderBytes;
        if (IsId(id, "FORM")) {
            // The walk goes on inside the form, with its sub-chunks.
            char form[4];
            if (size - start < 4 || !in->Read(form, 4) || !IsId(form, "AIFF")) return refuse();
            m_Blocks.push_back(std::make_unique<AIFFFormBlock>(chunkSize, form));
            formSeen = true;
            // The form's size is stored but does not bound the walk; the file's size does.
            position = start + 4;
            continue;
        }
        if (!formSeen || chunkSize > size - start) return refuse();
        if (IsId(id, "COMM")) {
            uint8_t comm[kCommBytes];
            if (chunkSize < kCommBytes || !in->Read(comm, kCommBytes)) return refuse();
            const uint32_t rate = ExtendedToRate(comm + 8);
            // The block keeps the rate as a signed 32-bit number, where a larger one would turn
            // negative.
            if (rate == 0 || rate > 0x7FFFFFFFu) return refuse();
            m_Blocks.push_back(std::make_unique<AIFFCommBlock>(
                chunkSize, GetBE16(comm), int32_t(GetBE32(comm + 2)), GetBE16(comm + 6),
                int32_t(rate)));
        } else if (IsId(id, "SSND")) {
            uint8_t ssnd[kSsndHeaderBytes];
            if (chunkSize < kSsndHeaderBytes || !in->Read(ssnd, kSsndHeaderBytes))
                return refuse();
            const uint32_t offset = GetBE32(ssnd);
            // Without this test the subtraction below would wrap and ask for a huge vector.
            if (offset > chunkSize - kSsndHeaderBytes) return refuse();
            std::vector<uint8_t> data(chunkSize - kSsndHeaderBytes - offset);
            if (!in->Seek(start + kSsndHeaderBytes + offset) ||
                (!data.empty() && !in->Read(data.data(), uint32_t(data.size()))))
                return refuse();
            m_Blocks.push_back(
                std::make_unique<AIFFSsndBlock>(chunkSize, offset, GetBE32(ssnd + 4), std::move(data)));
        }
        // The padding byte after an odd chunk; the file's last chunk may come without it.
        const uint64_t next = uint64_t(start) + chunkSize + (chunkSize & 1u);
        // Chunk data of 5 bytes at 20 puts the next header at 26; stopping at the file's end
        // finishes the loop when the last padding byte is absent.
        position = next > size ? size : uint32_t(next);
    }
    return true;
}

// The block stays owned by the list, so the pointer lasts only until the next Load.
AIFFBlock* AIFF::FindBlock(const char* id) const {
    for (const auto& block : m_Blocks)
        if (IsId(block->GetId(), id)) return block.get();
    return nullptr;
}

const uint8_t* AIFF::GetSoundData() const {
    auto* ssnd = dynamic_cast<AIFFSsndBlock*>(FindBlock("SSND"));
    return ssnd ? ssnd->GetData().data() : nullptr;
}

int32_t AIFF::GetSoundDataSize() const {
    auto* ssnd = dynamic_cast<AIFFSsndBlock*>(FindBlock("SSND"));
    return ssnd ? int32_t(ssnd->GetData().size()) : -1;
}

int32_t AIFF::GetSampleRate() const {
    auto* comm = dynamic_cast<AIFFCommBlock*>(FindBlock("COMM"));
    return comm ? comm->GetSampleRate() : -1;
}
