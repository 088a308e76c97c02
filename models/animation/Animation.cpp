#include "models/animation/Animation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "models/animation/AnimationRegistry.h"
#include "models/animation/SkeletalAnimation.h"
#include "platform/math/Math.h"
#include "render/models/RenModelInstance.h"

Animation::Animation() { AnimationRegistry::Instance().Register(this); }

Animation::~Animation() {
    if (AnimationRegistry* registry = AnimationRegistry::Existing()) registry->Remove(this);
}

uint32_t Animation::NameHash(const std::string& name) {
    uint32_t hash = 0;
    for (char c : name) hash = hash * 75u + uint32_t(int32_t(static_cast<signed char>(c))) - 48u;
    return hash;
}

void Animation::SetName(const std::string& name) {
    m_Name = name;
    m_NameHash = NameHash(name);
}

void Animation::SetFrameRate(float rate) {
    m_FrameRate = rate;
    m_FrameDuration = rate != 0.0f ? 1.0f / rate : 0.0f;
}

SkeletalAnimation* Animation::CreateSkeletal(uint32_t lengthTicks) {
    m_pSkeletal = std::make_unique<SkeletalAnimation>(lengthTicks);
    return m_pSkeletal.get();
}

void Animation::DeleteSkeletal() { m_pSkeletal.reset(); }

std::vector<Matrix43>& Animation::AddFrame() {
    m_Frames.emplace_back(m_MatrixCount);
    return m_Frames.back();
}

void Animation::ClearFrames() {
    m_Frames.clear();
    m_MatrixCount = 0;
}

bool Animation::Read(FileReader& reader) {
    const uint32_t start = reader.Tell();
    if ((reader.Size() - reader.Tell()) < 16) return false;
    float length = 0.0f, rate = 0.0f;
    uint32_t matrices = 0, frames = 0;
    reader.ReadU32(length).ReadU32(matrices).ReadU32(rate).ReadU32(frames);
    const uint64_t bytes = uint64_t(frames) * matrices * sizeof(Matrix43);
    // Frames without matrices take no bytes: their number is bounded apart.
    if (bytes > (reader.Size() - reader.Tell()) || frames > kMaxFrames || matrices > kMaxMatrices) {
        reader.Seek(start);
        return false;
    }
    std::vector<std::vector<Matrix43>> read(frames);
    for (auto& frame : read) {
        frame.resize(matrices);
        if (matrices) reader.ReadBytes(frame.data(), uint32_t(matrices * sizeof(Matrix43)));
    }
    m_Length = length;
    m_MatrixCount = matrices;
    SetFrameRate(rate);
    m_Frames = std::move(read);
    return true;
}

bool Animation::Write(FileWriter& writer) {
    if (m_Kind == kSkeletal) return m_pSkeletal ? m_pSkeletal->Write(writer) : true;
    if (m_Kind != kStoredFrames) return true;
    writer.WriteU32(m_Length);
    writer.WriteU32(m_MatrixCount);
    writer.WriteU32(m_FrameRate);
    writer.WriteU32(uint32_t(m_Frames.size()));
    for (const auto& frame : m_Frames) writer.WriteBytes(frame.data(), frame.size() * sizeof(Matrix43));
    return true;
}

namespace {

// The period is the length plus a millisecond, added in double from the two floats: a time equal
// to the length then selects the last frame instead of wrapping to frame 0, and the sum is not
// rounded to float, which would move the wrap point of long clips by a few frames.
double Wrapped(float seconds, float length) { return std::fmod(double(seconds), double(length) + double(0.001f)); }

// The frame position w x rate; negative for a negative time, as fmod keeps the sign. A time or
// rate that gives no number (NaN) selects none (0).
double FramePosition(float seconds, float length, float rate) {
    const double v = Wrapped(seconds, length) * double(rate);
    return v == v ? v : 0.0;
}

// A frame number from a position: out-of-range positions (an infinite rate) are held at the
// ends of the 32-bit range rather than converted into undefined values.
int32_t FrameNumber(double v) {
    constexpr double kLow = double(std::numeric_limits<int32_t>::min());
    constexpr double kHigh = double(std::numeric_limits<int32_t>::max());
    return int32_t(std::clamp(v, kLow, kHigh));
}

// The stored part of a matrix with its fourth column.
Matrix44 Expand(const Matrix43& stored) {
    Matrix44 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) out.m[r][c] = stored.m[r][c];
    out.m[0][3] = out.m[1][3] = out.m[2][3] = 0.0f;
    out.m[3][3] = 1.0f;
    return out;
}

}  // namespace

int32_t Animation::GetFrameIndex(float seconds) const {
    return FrameNumber(FramePosition(seconds, m_Length, m_FrameRate));
}

int32_t Animation::GetNearestFrameIndex(float seconds) const {
    const double v = FramePosition(seconds, m_Length, m_FrameRate);
    return FrameNumber(v > 0.0 ? v + 0.5 : v - 0.5);
}

void Animation::Evaluate(RenModelInstance& instance, float seconds) const {
    if (m_Kind == kStoredFrames) {
        if (m_Interpolation == 0)
            SampleNearest(instance, seconds);
        else if (m_Interpolation == 1)
            SampleLinear(instance, seconds);
    } else if (m_Kind == kSkeletal && (m_Interpolation == 0 || m_Interpolation == 1) && m_pSkeletal) {
        m_pSkeletal->ApplySingle(&instance, seconds);
    }
}

void Animation::SampleNearest(RenModelInstance& instance, float seconds) const {
    std::vector<Matrix44>& matrices = instance.GetMatrices();
    if (m_Frames.empty() || matrices.empty()) return;
    // A length that reaches past the stored frames holds the last one.
    const uint32_t index = std::min<uint32_t>(uint32_t(std::max(GetNearestFrameIndex(seconds), 0)),
                                              uint32_t(m_Frames.size() - 1));
    const std::vector<Matrix43>& frame = m_Frames[index];
    const Matrix44 world = matrices[0];
    for (size_t k = 0; k < frame.size() && k + 1 < matrices.size(); ++k)
        matrices[k + 1] = MatrixMultiply(Expand(frame[k]), world);
}

void Animation::SampleLinear(RenModelInstance& instance, float seconds) const {
    std::vector<Matrix44>& matrices = instance.GetMatrices();
    if (m_Frames.empty() || matrices.empty()) return;
    const uint32_t last = uint32_t(m_Frames.size() - 1);
    const uint32_t i = std::min<uint32_t>(uint32_t(std::max(GetFrameIndex(seconds), 0)), last);
    // A negative time (or rate) holds frame 0: there is no frame before it to blend towards.
    float f = 0.0f;
    if (m_FrameRate > 0.0f && FramePosition(seconds, m_Length, m_FrameRate) > 0.0) {
        const double w = FramePosition(seconds, m_Length, m_FrameRate) / double(m_FrameRate);
        const double s = double(i) * double(m_FrameDuration);
        f = float((w - s) / double(m_FrameDuration));
    }
    // The last frame has none to blend with: it is held.
    const std::vector<Matrix43>& a = m_Frames[i];
    const std::vector<Matrix43>& b = m_Frames[std::min(i + 1, last)];
    const Matrix44 world = matrices[0];
    for (size_t k = 0; k < a.size() && k < b.size() && k + 1 < matrices.size(); ++k) {
        Matrix43 blended;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) blended.m[r][c] = (1.0f - f) * a[k].m[r][c] + f * b[k].m[r][c];
        matrices[k + 1] = MatrixMultiply(Expand(blended), world);
    }
}

size_t Animation::GetMemoryUsage() const {
    if (m_pSkeletal) return m_pSkeletal->GetMemoryUsage();
    return size_t(m_Frames.size()) * m_MatrixCount * sizeof(Matrix43);
}
