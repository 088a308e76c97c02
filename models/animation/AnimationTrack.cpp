#include "models/animation/AnimationTrack.h"

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "models/animation/Skeleton.h"

namespace {

// A key list: its count, then the keys. False when the count exceeds what remains or a key does
// not fit; the list is left as it was then.
template <typename Key>
bool ReadKeys(FileReader& reader, std::vector<Key>& out) {
    if ((reader.Size() - reader.Tell()) < 4) return false;
    uint32_t count = 0;
    reader.ReadU32(count);
    if (count > (reader.Size() - reader.Tell()) / Key::kRecordSize) return false;
    std::vector<Key> keys;
    keys.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Key key;
        if (!key.Read(reader)) return false;
        keys.push_back(key);
    }
    out.insert(out.end(), keys.begin(), keys.end());
    return true;
}

template <typename Key>
void WriteKeys(FileWriter& writer, std::vector<Key>& keys) {
    writer.WriteU32(uint32_t(keys.size()));
    for (Key& key : keys) key.Write(writer);
}

}  // namespace

bool AnimationTrack::Read(FileReader& reader) {
    const uint32_t start = reader.Tell();
    if ((reader.Size() - reader.Tell()) < kMinRecordSize) return false;
    uint32_t reserved = 0, key = 0;
    reader.ReadU32(reserved).ReadU32(key);
    std::string name;
    reader.ReadString(name);
    std::vector<ScaleKey> scales = m_ScaleKeys;
    std::vector<RotateKey> rotations = m_RotateKeys;
    std::vector<PositionKey> positions = m_PositionKeys;
    const bool ok = reader.Tell() - start == 8 + name.size() + 1 && ReadKeys(reader, scales) &&
                    ReadKeys(reader, rotations) && ReadKeys(reader, positions);
    if (!ok) {
        reader.Seek(start);
        return false;
    }
    m_NameKey = Hash::FromValue(key);
    m_Name = std::move(name);
    m_ScaleKeys = std::move(scales);
    m_RotateKeys = std::move(rotations);
    m_PositionKeys = std::move(positions);
    return true;
}

bool AnimationTrack::Write(FileWriter& writer) {
    writer.WriteU32(uint32_t(0));
    writer.WriteU32(m_NameKey.GetValue());
    writer.WriteString(m_Name);
    WriteKeys(writer, m_ScaleKeys);
    WriteKeys(writer, m_RotateKeys);
    WriteKeys(writer, m_PositionKeys);
    return true;
}

void AnimationTrack::AddScaleKey(const Vec3& scale, uint32_t time) { m_ScaleKeys.emplace_back(scale.x, scale.y, scale.z, time); }

void AnimationTrack::AddRotateKey(const Quat& q, uint32_t time) { m_RotateKeys.emplace_back(q.x, q.y, q.z, q.w, time); }

void AnimationTrack::AddPositionKey(const Vec3& p, uint32_t time) { m_PositionKeys.emplace_back(p.x, p.y, p.z, time); }

void AnimationTrack::RemoveLastScaleKey() {
    if (!m_ScaleKeys.empty()) m_ScaleKeys.pop_back();
}

void AnimationTrack::RemoveLastRotateKey() {
    if (!m_RotateKeys.empty()) m_RotateKeys.pop_back();
}

void AnimationTrack::RemoveLastPositionKey() {
    if (!m_PositionKeys.empty()) m_PositionKeys.pop_back();
}

void AnimationTrack::Bind(const Skeleton& skeleton) { m_pBone = skeleton.FindBone(m_NameKey); }

size_t AnimationTrack::GetMemoryUsage() const {
    return sizeof(*this) + m_ScaleKeys.size() * sizeof(ScaleKey) + m_RotateKeys.size() * sizeof(RotateKey) +
           m_PositionKeys.size() * sizeof(PositionKey) + m_Name.capacity();
}
