// The three kinds of animation keys a track holds, and the clock of animation time: key times
// and clip lengths are unsigned tick counts, 4800 ticks to the second. Each key is its own
// record (floats then the time, little-endian):
//   ScaleKey    16 bytes: x, y, z, time
//   RotateKey   20 bytes: x, y, z, w (a rotation quaternion), time
//   PositionKey 16 bytes: x, y, z, time
// A key's Read refuses (false, the key and the cursor as they were) when its record does not
// fit in the data that remains.
#pragma once

#include <cstdint>

#include "core/Serializable.h"

// Ticks in one second of animation time. Every conversion between ticks and seconds turns this
// and the tick count into floating point and divides.
inline constexpr uint32_t kAnimationTicksPerSecond = 4800;

inline float TicksToSeconds(uint32_t ticks) { return float(ticks) / float(kAnimationTicksPerSecond); }

class ScaleKey : public Serializable {
public:
    ScaleKey() = default;
    ScaleKey(float x_, float y_, float z_, uint32_t time_) : x(x_), y(y_), z(z_), time(time_) {}
    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;
    bool operator==(const ScaleKey& o) const { return x == o.x && y == o.y && z == o.z && time == o.time; }

    static constexpr uint32_t kRecordSize = 16;
    float x = 1.0f, y = 1.0f, z = 1.0f;
    uint32_t time = 0;
};

class RotateKey : public Serializable {
public:
    RotateKey() = default;
    RotateKey(float x_, float y_, float z_, float w_, uint32_t time_) : x(x_), y(y_), z(z_), w(w_), time(time_) {}
    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;
    bool operator==(const RotateKey& o) const {
        return x == o.x && y == o.y && z == o.z && w == o.w && time == o.time;
    }

    static constexpr uint32_t kRecordSize = 20;
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
    uint32_t time = 0;
};

class PositionKey : public Serializable {
public:
    PositionKey() = default;
    PositionKey(float x_, float y_, float z_, uint32_t time_) : x(x_), y(y_), z(z_), time(time_) {}
    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;
    bool operator==(const PositionKey& o) const { return x == o.x && y == o.y && z == o.z && time == o.time; }

    static constexpr uint32_t kRecordSize = 16;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint32_t time = 0;
};
