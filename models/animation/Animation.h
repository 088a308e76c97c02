// Animation: one registered animation clip. It is either a clip of stored frames (kind 0), each
// frame one 4x3 matrix per model component, sampled at a fixed frame rate, or a keyed skeletal
// clip (kind 1) whose SkeletalAnimation it owns. Every clip registers with the AnimationRegistry
// when made, taking the registry's size as its id (quick saves name clips by it), and leaves it
// when destroyed. A second key is the name hash (the network code sends it): for each byte c of
// the name, taken as a signed value, hash = hash x 75 + c - 48, wrapping in 32 bits; "AB" gives
// 1293. It is not the name key of bones and tracks (core/Hash).
//
// Stored-frame record (little-endian, no tag): the length in seconds (f32), the matrix count n
// (u32), the frame rate (f32), the frame count m (u32), then m frames of n matrices, each 12 f32
// (the first three columns of a 4x4 matrix, row by row). A skeletal clip's record is its
// SkeletalAnimation's. Read refuses a record whose frames do not fit in the data, or that holds
// more than kMaxFrames frames or kMaxMatrices matrices a frame (false, the clip and the cursor
// as they were).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Serializable.h"
#include "platform/math/MathTypes.h"

class RenModelInstance;
class SkeletalAnimation;

// The stored part of a 4x4 placement matrix: its first three columns, row by row; the fourth
// column is always (0, 0, 0, 1).
struct Matrix43 {
    float m[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
};
static_assert(sizeof(Matrix43) == 48);

class Animation : public Serializable {
public:
    enum Kind : int32_t { kStoredFrames = 0, kSkeletal = 1 };

    Animation();
    ~Animation() override;
    Animation(const Animation&) = delete;
    Animation& operator=(const Animation&) = delete;

    bool Read(FileReader& reader) override;
    bool Write(FileWriter& writer) override;

    void SetName(const std::string& name);
    const std::string& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return m_NameHash; }
    static uint32_t NameHash(const std::string& name);
    void SetId(int32_t id) { m_Id = id; }
    int32_t GetId() const { return m_Id; }

    int32_t GetKind() const { return m_Kind; }
    void SetKind(int32_t kind) { m_Kind = kind; }
    int32_t GetInterpolation() const { return m_Interpolation; }
    void SetInterpolation(int32_t interpolation) { m_Interpolation = interpolation; }
    float GetLength() const { return m_Length; }
    void SetLength(float seconds) { m_Length = seconds; }
    // Sets the frame duration with it (1 / rate; 0 for a rate of 0).
    void SetFrameRate(float rate);
    float GetFrameRate() const { return m_FrameRate; }
    float GetFrameDuration() const { return m_FrameDuration; }

    // The skeletal clip: made with a length in ticks (replacing one held before), deleted, held.
    SkeletalAnimation* CreateSkeletal(uint32_t lengthTicks);
    void DeleteSkeletal();
    SkeletalAnimation* GetSkeletal() const { return m_pSkeletal.get(); }

    // Stored frames: every frame has the matrix count's matrices.
    void SetMatrixCount(uint32_t count) { m_MatrixCount = count; }
    uint32_t GetMatrixCount() const { return m_MatrixCount; }
    // Appends a frame of identity matrices and returns it.
    std::vector<Matrix43>& AddFrame();
    void ReserveFrames(size_t count) { m_Frames.reserve(count); }
    uint32_t GetFrameCount() const { return uint32_t(m_Frames.size()); }
    const std::vector<Matrix43>& GetFrame(uint32_t index) const { return m_Frames[index]; }
    // Deletes every frame; the matrix count becomes 0.
    void ClearFrames();

    // Frame numbers at a time: w = fmod(t, length + 0.001); the frame w x rate truncated, or
    // rounded to nearest (halves away from 0). The extra 0.001 s lets the time equal to the
    // length select the last frame rather than wrap to the first. A negative time, or a rate
    // that is not above 0, gives frame 0.
    int32_t GetFrameIndex(float seconds) const;
    int32_t GetNearestFrameIndex(float seconds) const;

    // Poses the instance at the time: its matrix k + 1 becomes the clip's matrix k of the
    // sampled frame times its world matrix (matrix 0). Stored frames are sampled at the nearest
    // frame (interpolation 0) or blended with the next one (interpolation 1: the last frame is
    // held, having no next one); a skeletal clip (interpolation 0 or 1) poses the instance's
    // skeleton. Anything else, a clip without frames, or an instance without matrices, leaves
    // the instance as it was.
    void Evaluate(RenModelInstance& instance, float seconds) const;
    void SampleNearest(RenModelInstance& instance, float seconds) const;
    void SampleLinear(RenModelInstance& instance, float seconds) const;

    // A skeletal clip's own figure; otherwise frames x matrices x 48.
    size_t GetMemoryUsage() const;

    // The most frames a record may hold (over nine hours at 30 frames per second).
    static constexpr uint32_t kMaxFrames = 1u << 20;
    // The most matrices a frame may hold: far more bone slots than any model has.
    static constexpr uint32_t kMaxMatrices = 4096;

private:
    std::vector<std::vector<Matrix43>> m_Frames;
    float m_FrameRate = 0.0f;
    float m_FrameDuration = 0.0f;
    float m_Length = 0.0f;
    uint32_t m_MatrixCount = 0;
    int32_t m_Kind = kStoredFrames;
    int32_t m_Interpolation = 0;
    std::unique_ptr<SkeletalAnimation> m_pSkeletal;
    std::string m_Name;
    uint32_t m_NameHash = 0;
    int32_t m_Id = -1;
};
