// Reading a stream: the byte position, the end, and looping, against a model of what the bytes
// must be. The source here delivers a known pattern, or less than asked.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "audio/StreamData.h"

namespace {

uint8_t PatternAt(int64_t position) {
    return uint8_t(position % 251 + 1);  // never 0, so zeros show
}

// Byte i of the stream is PatternAt(i); each ReadRaw delivers at most `deliver` bytes.
class PatternStream : public StreamData {
public:
    explicit PatternStream(int32_t length, uint32_t deliver = UINT32_MAX) : m_Deliver(deliver) {
        SetFormat(length, 44100, 2, 1);
    }
    bool Open(const std::string&) override { return true; }
    int rawCalls = 0;

protected:
    uint32_t ReadRaw(uint8_t* dest, uint32_t position, uint32_t count) override {
        ++rawCalls;
        const uint32_t n = std::min(count, m_Deliver);
        for (uint32_t i = 0; i < n; ++i) dest[i] = PatternAt(int64_t(position) + i);
        return n;
    }

private:
    uint32_t m_Deliver;
};

struct ReadCase {
    const char* what;
    int32_t length;
    int32_t position;
    uint32_t count;
    bool loop;
    int32_t next;  // the position given back
};

// What a read must deliver: the stream's bytes from the position, lap after lap with loop,
// zeros past the end without.
std::vector<uint8_t> Expected(const ReadCase& c) {
    std::vector<uint8_t> bytes(c.count, 0);
    if (c.position < 0 || c.position >= c.length) return bytes;
    for (uint32_t i = 0; i < c.count; ++i) {
        const int64_t at = int64_t(c.position) + i;
        if (c.loop)
            bytes[i] = PatternAt(at % c.length);
        else if (at < c.length)
            bytes[i] = PatternAt(at);
    }
    return bytes;
}

TEST(StreamRead, PositionsEndsAndLaps) {
    const ReadCase cases[] = {
        {"inside", 100, 10, 50, false, 60},
        {"the whole stream without loop ends it", 100, 0, 100, false, -1},
        {"past the end without loop: the rest, then zeros", 100, 60, 50, false, -1},
        {"past the end with loop wraps", 100, 60, 50, true, 10},
        {"a loop ending on the end goes on from the start", 100, 50, 50, true, 0},
        {"the whole stream with loop goes on", 100, 0, 100, true, 0},
        {"a short loop fills the whole count", 10, 3, 1000, true, 3},
        {"a one-byte loop", 1, 0, 300, true, 0},
        {"the ended position reads zeros", 100, -1, 20, true, -1},
        {"a position past the end reads zeros", 100, 100, 20, true, -1},
        {"an empty stream never loops", 0, 0, 16, true, -1},
        {"a count of 0 keeps the position", 100, 40, 0, true, 40},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        PatternStream stream(c.length);
        // Marked bytes around the count: every byte inside is written, none outside.
        std::vector<uint8_t> dest(c.count + 8, 0xAA);
        EXPECT_EQ(stream.Read(dest.data(), c.count, c.position, c.loop), c.next);
        const std::vector<uint8_t> inside(dest.begin(), dest.begin() + c.count);
        EXPECT_EQ(inside, Expected(c));
        EXPECT_TRUE(std::all_of(dest.begin() + c.count, dest.end(), [](uint8_t b) { return b == 0xAA; }));
    }
}

TEST(StreamRead, BytesTheSourceDidNotDeliverAreZeros) {
    for (bool loop : {false, true}) {
        SCOPED_TRACE(loop);
        PatternStream stream(100, 3);
        std::vector<uint8_t> dest(150, 0xAA);
        // Each piece the read asks of the source brings 3 bytes; the rest of the piece is zero.
        const int32_t next = stream.Read(dest.data(), 150, 80, loop);
        EXPECT_EQ(next, loop ? 30 : -1);
        for (size_t i = 0; i < dest.size(); ++i) {
            SCOPED_TRACE(i);
            const int64_t at = 80 + int64_t(i);
            // Pieces: to the end (20 bytes), then with loop a whole lap (100), then the last 30.
            const bool delivered = i < 3 || (loop && ((i >= 20 && i < 23) || (i >= 120 && i < 123)));
            EXPECT_EQ(dest[i], delivered ? PatternAt(at % 100) : 0);
        }
    }
}

}  // namespace
