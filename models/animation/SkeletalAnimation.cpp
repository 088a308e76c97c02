#include "models/animation/SkeletalAnimation.h"

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "models/animation/Skeleton.h"

SkeletalAnimation::~SkeletalAnimation() = default;

bool SkeletalAnimation::Read(FileReader& reader) {
    const uint32_t start = reader.Tell();
    if ((reader.Size() - reader.Tell()) < kMinRecordSize) return false;
    uint32_t length = 0, count = 0;
    reader.ReadU32(length).ReadU32(count);
    if (count > (reader.Size() - reader.Tell()) / AnimationTrack::kMinRecordSize) {
        reader.Seek(start);
        return false;
    }
    std::vector<std::unique_ptr<AnimationTrack>> tracks;
    tracks.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        auto track = std::make_unique<AnimationTrack>();
        if (!track->Read(reader)) {
            reader.Seek(start);
            return false;
        }
        tracks.push_back(std::move(track));
    }
    m_Length = length;
    // The tracks change: every binding worked out so far is void.
    m_Tracks = std::move(tracks);
    m_BoneCache.clear();
    m_pSkeleton = nullptr;
    m_SkeletonSerial = 0;
    return true;
}

bool SkeletalAnimation::Write(FileWriter& writer) {
    writer.WriteU32(m_Length);
    writer.WriteU32(uint32_t(m_Tracks.size()));
    for (auto& track : m_Tracks) track->Write(writer);
    return true;
}

void SkeletalAnimation::AddTrack(AnimationTrack* track) {
    if (!track) return;
    m_Tracks.emplace_back(track);
    m_BoneCache.clear();
    m_pSkeleton = nullptr;
    m_SkeletonSerial = 0;
}

void SkeletalAnimation::SetDuration(float seconds) {
    if (!(seconds > 0.0f)) return;
    m_Rate = GetLength() / seconds;
}

void SkeletalAnimation::Bind(const Skeleton* skeleton) {
    if (!skeleton) {
        m_pSkeleton = nullptr;
        m_SkeletonSerial = 0;
        return;
    }
    if (m_pSkeleton == skeleton && m_SkeletonSerial == skeleton->GetSerial()) return;
    m_pSkeleton = skeleton;
    m_SkeletonSerial = skeleton->GetSerial();
    auto [entry, isNew] = m_BoneCache.try_emplace(m_SkeletonSerial);
    if (isNew) {
        entry->second.reserve(m_Tracks.size());
        for (auto& track : m_Tracks) {
            track->Bind(*skeleton);
            entry->second.push_back(track->GetBone());
        }
    } else {
        for (size_t i = 0; i < m_Tracks.size(); ++i) m_Tracks[i]->SetBone(entry->second[i]);
    }
}

size_t SkeletalAnimation::GetMemoryUsage() const {
    size_t total = sizeof(*this) + m_Tracks.capacity() * sizeof(m_Tracks[0]);
    for (const auto& track : m_Tracks) total += track->GetMemoryUsage();
    return total;
}
