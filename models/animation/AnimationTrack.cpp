/*
 * Loads, stores, binds and samples the keys of one bone. Accumulate is the blending path: it calls
 * the three samplers, which pick an interval, turn the tick into a fraction and blend two keys,
 * then adds the weighted results to the bound bone. Scale and position share one template, while
 * rotation has its own path because it takes a hint and must be normalised. A bone has to be bound
 * or set first, since without one Accumulate and SetBoneLocal do nothing.
 */
#include "models/animation/AnimationTrack.h"

#include <algorithm>

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "models/animation/Skeleton.h"
#include "platform/math/Math.h"

namespace {

// A key list: its count, then the keys. False when the count exceeds what remains or a key does
// not fit; the list is left as it was then.
template <typename Key>
bool ReadKeys(FileReader& reader, std::vector<Key>& out) {
    if ((reader.Size() - reader.Tell()) < 4) return false;
    uint32_t count = 0;
    reader.ReadU32(count);
    // Dividing the remaining bytes avoids the overflow that count times record size could cause,
    // and bounds the reserve below: with 40 bytes left, a list of 16-byte keys may claim at most
    // 2.
    if (count > (reader.Size() - reader.Tell()) / Key::kRecordSize) return false;
    std::vector<Key> keys;
    keys.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        Key key;
        if (!key.Read(reader)) return false;
        keys.push_back(key);
    }
    // Appends, so keys already in out stay in front of the new ones.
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
    // The lists start as copies of the present ones, so keys read are added after those the track
    // already holds. Working on copies leaves the members untouched if a later list fails.
    std::vector<ScaleKey> scales = m_ScaleKeys;
    std::vector<RotateKey> rotations = m_RotateKeys;
    std::vector<PositionKey> positions = m_PositionKeys;
    // A complete name moves the cursor by its characters and one zero byte, after the 8 bytes of
    // the two words: "arm" must end at start + 12. The && chain keeps the lists in record order
    // and stops at the first that fails.
    const bool ok = reader.Tell() - start == 8 + name.size() + 1 && ReadKeys(reader, scales) &&
                    ReadKeys(reader, rotations) && ReadKeys(reader, positions);
    if (!ok) {
        reader.Seek(start);
        return false;
    }
    // Every check has passed by here; members change only from this point on.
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
    // Keys count by size, leaving out spare vector capacity, whereas the name counts by capacity.
    return sizeof(*this) + m_ScaleKeys.size() * sizeof(ScaleKey) + m_RotateKeys.size() * sizeof(RotateKey) +
           m_PositionKeys.size() * sizeof(PositionKey) + m_Name.capacity();
}

// ============================================================ Sampling

float KeyFraction(uint32_t tick, uint32_t t0, uint32_t t1) {
    // Equal times would otherwise divide by zero.
    if (t1 == t0) return 0.0f;
    // A tick past t1 gives more than 1: times 100 and 200 with tick 250 give 1.5. A tick before t0
    // would wrap to a huge number, which FractionOn screens out beforehand.
    return float(uint32_t(tick - t0)) / float(uint32_t(t1 - t0));
}

Quat NlerpQuaternion(const Quat& q0, const Quat& q1, float f) {
    return QuatNormalize(Quat{q0.x + f * (q1.x - q0.x), q0.y + f * (q1.y - q0.y), q0.z + f * (q1.z - q0.z),
                              q0.w + f * (q1.w - q0.w)});
}

namespace {

// Bisection over [lo, hi]: while key[lo] <= tick < key[hi], the half that still holds the tick
// between its ends is kept, so the loop always ends on one interval (whatever order the times
// are in) or fails at once.
template <typename Key>
int32_t FindKey(const std::vector<Key>& keys, uint32_t lo, uint32_t hi, uint32_t tick) {
    // Needs lo no greater than hi. When they are equal the loop condition cannot hold, so the
    // answer is kNoKey.
    if (lo >= keys.size() || hi >= keys.size()) return kNoKey;
    while (keys[lo].time <= tick && tick < keys[hi].time) {
        if (hi == lo + 1) return int32_t(lo);
        // The ends are at least 2 apart here, so mid lies strictly between them and each pass
        // shrinks the range. Times 0, 10, 10, 20 with tick 10: lo moves to 1, then to 2, and 2 is
        // returned.
        const uint32_t mid = lo + (hi - lo) / 2;
        if (tick < keys[mid].time)
            hi = mid;
        else
            lo = mid;
    }
    return kNoKey;
}

// The interval of a list of three or more keys: the one found, else the first (a tick before
// the first key) or the last (a tick at or after the last key).
template <typename Key>
uint32_t IntervalOf(const std::vector<Key>& keys, uint32_t tick) {
    const uint32_t n = uint32_t(keys.size());
    const int32_t found = FindKey(keys, 0, n - 1, tick);
    if (found != kNoKey) return uint32_t(found);
    // The last interval starts at n - 2, because callers also read the key after the index they
    // get.
    return tick < keys[0].time ? 0u : n - 2;
}

// The fraction of a tick on an interval; a tick before its start gives its first key.
template <typename Key>
float FractionOn(const std::vector<Key>& keys, uint32_t lower, uint32_t tick) {
    // Without this test a tick of 5 against a start of 10 would wrap in the unsigned subtraction
    // and extrapolate wildly.
    if (tick < keys[lower].time) return 0.0f;
    return KeyFraction(tick, keys[lower].time, keys[lower + 1].time);
}

template <typename Key>
bool SampleVector(const std::vector<Key>& keys, Vec3& out, uint32_t tick) {
    const size_t n = keys.size();
    if (n == 0) return false;
    if (n == 1) {
        out = {keys[0].x, keys[0].y, keys[0].z};
        return true;
    }
    // Two keys need no search. In either case a tick past the last key extrapolates: values 0 at
    // tick 0 and 10 at tick 100 give 15 at tick 150.
    const uint32_t i = n == 2 ? 0u : IntervalOf(keys, tick);
    const float f = FractionOn(keys, i, tick);
    const Key& a = keys[i];
    const Key& b = keys[i + 1];
    out = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
    return true;
}

}  // namespace

int32_t AnimationTrack::FindScaleKey(uint32_t lo, uint32_t hi, uint32_t tick) const {
    return FindKey(m_ScaleKeys, lo, hi, tick);
}

int32_t AnimationTrack::FindRotateKey(uint32_t lo, uint32_t hi, uint32_t tick) const {
    return FindKey(m_RotateKeys, lo, hi, tick);
}

int32_t AnimationTrack::FindPositionKey(uint32_t lo, uint32_t hi, uint32_t tick) const {
    return FindKey(m_PositionKeys, lo, hi, tick);
}

bool AnimationTrack::SampleScale(Vec3& out, uint32_t tick) const { return SampleVector(m_ScaleKeys, out, tick); }

bool AnimationTrack::SamplePosition(Vec3& out, uint32_t tick) const {
    return SampleVector(m_PositionKeys, out, tick);
}

int32_t AnimationTrack::SampleRotation(Quat& out, uint32_t tick, int32_t hint) const {
    const std::vector<RotateKey>& keys = m_RotateKeys;
    const uint32_t n = uint32_t(keys.size());
    if (n == 0) return kNoKey;
    if (n == 1) {
        // A lone key is handed out as stored, without the normalising that blended results get.
        out = {keys[0].x, keys[0].y, keys[0].z, keys[0].w};
        return 0;
    }
    uint32_t lower = 0;
    // As an unsigned number kNoKey becomes the largest value, so the single test h < n rejects it
    // together with hints beyond the list.
    const uint32_t h = uint32_t(hint);  // -1 is never a valid hint
    if (n == 2 || tick == keys[0].time) {
        lower = 0;
    } else if (h < n) {
        // Forward play: scan on from the hint; otherwise from the first key.
        uint32_t j = tick > keys[h].time ? h + 1 : 0;
        while (j < n && keys[j].time <= tick) ++j;
        // j is now the first key later than the tick, so the interval starts at j - 1; the min
        // keeps lower + 1 inside the list when the scan ran off its end. Times 0, 10, 20, 30 with
        // hint 1 and tick 25: the scan starts at 2, stops at 3, and lower is 2. j is 0 only for a
        // tick before the first key.
        lower = j > 0 ? std::min(j - 1, n - 2) : IntervalOf(keys, tick);
    } else {
        lower = IntervalOf(keys, tick);
    }
    const RotateKey& a = keys[lower];
    const RotateKey& b = keys[lower + 1];
    out = NlerpQuaternion({a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}, FractionOn(keys, lower, tick));
    return int32_t(lower);
}

int32_t AnimationTrack::Accumulate(uint32_t tick, float w, bool first, int32_t hint) {
    Bone* bone = m_pBone;
    if (!bone) return kNoKey;
    // Preset to the neutral value, because the sampler leaves it alone when there are no scale
    // keys.
    Vec3 s{1.0f, 1.0f, 1.0f};
    SampleScale(s, tick);
    bone->m_ScaleSum[0] += w * s.x;
    bone->m_ScaleSum[1] += w * s.y;
    bone->m_ScaleSum[2] += w * s.z;

    // The neutral rotation has w = -1, which is the same rotation as w = 1. For later animations
    // the sign test below turns it to the reference's side.
    Quat q{0.0f, 0.0f, 0.0f, -1.0f};
    const int32_t lower = SampleRotation(q, tick, hint);
    const float qv[4] = {q.x, q.y, q.z, q.w};
    // Only the rotation sum is restarted here; the scale and position sums are added to even for
    // the first animation.
    if (first) {
        for (int i = 0; i < 4; ++i) {
            bone->m_ReferenceRotation[i] = qv[i];
            bone->m_RotationSum[i] = w * qv[i];
        }
    } else {
        float dot = 0.0f;
        for (int i = 0; i < 4; ++i) dot += qv[i] * bone->m_ReferenceRotation[i];
        // With reference (0, 0, 0, 1) and sample (0, 0, 0, -1) the dot is -1, so a weight of 0.25
        // adds +0.25 to w instead of cancelling what is there.
        const float signedWeight = dot < 0.0f ? -w : w;
        for (int i = 0; i < 4; ++i) bone->m_RotationSum[i] += signedWeight * qv[i];
    }

    Vec3 p{0.0f, 0.0f, 0.0f};
    SamplePosition(p, tick);
    bone->m_PositionSum[0] += w * p.x;
    bone->m_PositionSum[1] += w * p.y;
    bone->m_PositionSum[2] += w * p.z;
    // Set even when all three lists are empty, as the neutral values were still added.
    bone->m_HasPose = true;
    return lower;
}

void AnimationTrack::SetBoneLocal(const Matrix44& transform) {
    if (m_pBone) m_pBone->m_Transform = transform;
}
