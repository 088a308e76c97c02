#include "models/animation/Animation.h"

#include <cmath>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "models/animation/AnimationRegistry.h"
#include "models/animation/SkeletalAnimation.h"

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
double Wrapped(float seconds, float length) { return std::fmod(double(seconds), double(length + 0.001f)); }
}  // namespace

int32_t Animation::GetFrameIndex(float seconds) const {
    return int32_t(Wrapped(seconds, m_Length) * double(m_FrameRate));
}

int32_t Animation::GetNearestFrameIndex(float seconds) const {
    const double v = Wrapped(seconds, m_Length) * double(m_FrameRate);
    return v > 0.0 ? int32_t(v + 0.5) : int32_t(v - 0.5);
}

size_t Animation::GetMemoryUsage() const {
    if (m_pSkeletal) return m_pSkeletal->GetMemoryUsage();
    return size_t(m_Frames.size()) * m_MatrixCount * sizeof(Matrix43);
}
