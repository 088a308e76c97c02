/*
 * Plays a keyed clip by turning a time into a tick and passing it, with the instance's hints, to
 * each track, which writes into its bound bone. A track holds one bone at a time, so Bind must
 * have run for the instance's skeleton before Apply, ApplyNormalised or AddWeightToBones;
 * ApplySingle binds for itself. For normalised blending, every clip's weight must be added before
 * the first clip accumulates. Bones are cached per skeleton, and each cached skeleton notes this
 * animation as a binder, so whichever goes first can clear the link.
 */
#include "models/animation/SkeletalAnimation.h"

#include "core/FileReader.h"
#include "core/FileWriter.h"
#include "models/animation/Skeleton.h"
#include "platform/math/Math.h"
#include "render/models/RenModel.h"
#include "render/models/RenModelInstance.h"

SkeletalAnimation::~SkeletalAnimation() { DropBindings(); }

void SkeletalAnimation::DropBindings() {
    for (auto& entry : m_BoneCache) entry.first->RemoveBinder(this);
    m_BoneCache.clear();
    // Clearing this too makes the next Bind rebuild the bindings instead of returning early.
    m_pSkeleton = nullptr;
}

void SkeletalAnimation::ForgetSkeleton(const Skeleton* skeleton) {
    skeleton->RemoveBinder(this);
    auto found = m_BoneCache.find(skeleton);
    if (found != m_BoneCache.end()) {
        // The cached list tells which bones came from this skeleton, so it is compared before
        // being erased. A track since bound to another skeleton keeps its bone.
        const std::vector<Bone*>& bones = found->second;
        for (size_t i = 0; i < m_Tracks.size() && i < bones.size(); ++i)
            if (m_Tracks[i]->GetBone() == bones[i]) m_Tracks[i]->SetBone(nullptr);
        m_BoneCache.erase(found);
    }
    if (m_pSkeleton == skeleton) m_pSkeleton = nullptr;
}

bool SkeletalAnimation::Read(FileReader& reader) {
    const uint32_t start = reader.Tell();
    if ((reader.Size() - reader.Tell()) < kMinRecordSize) return false;
    uint32_t length = 0, count = 0;
    reader.ReadU32(length).ReadU32(count);
    // Bounds the reserve below: a track record takes at least 21 bytes, so with 100 bytes left a
    // count above 4 is refused.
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
    // All tracks were read into a local list, so a failure above has changed no member.
    m_Length = length;
    // The tracks change: every binding worked out so far is void.
    DropBindings();
    m_Tracks = std::move(tracks);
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
    // Cached lists hold one bone per track. Kept across this append they would be one short, and
    // Bind would index past their end.
    DropBindings();
    m_Tracks.emplace_back(track);
}

void SkeletalAnimation::SetDuration(float seconds) {
    // Written as a negation so that a NaN is refused as well.
    if (!(seconds > 0.0f)) return;
    // A clip of 9600 ticks lasts 2 seconds; played over 4 the rate is 0.5, and second 4 reaches
    // tick 9600.
    m_Rate = GetLength() / seconds;
}

void SkeletalAnimation::Bind(const Skeleton* skeleton) {
    if (!skeleton) {
        m_pSkeleton = nullptr;
        return;
    }
    if (m_pSkeleton == skeleton) return;
    m_pSkeleton = skeleton;
    // A skeleton met before has its bones restored by index, without looking up names again. Bones
    // that were not found are cached as null.
    auto [entry, isNew] = m_BoneCache.try_emplace(skeleton);
    if (isNew) {
        skeleton->AddBinder(this);
        entry->second.reserve(m_Tracks.size());
        for (auto& track : m_Tracks) {
            track->Bind(*skeleton);
            entry->second.push_back(track->GetBone());
        }
    } else {
        for (size_t i = 0; i < m_Tracks.size(); ++i) m_Tracks[i]->SetBone(entry->second[i]);
    }
}

// ============================================================ Playing

uint32_t SkeletalAnimation::GetTickOfPlay(float seconds) const {
    // The rate starts at 0, so every time plays tick 0 until a duration is set.
    const long double raw = (long double)kAnimationTicksPerSecond * (long double)m_Rate * (long double)seconds;
    // Times whose tick count leaves the 64-bit range (or is not a number) play tick 0.
    int64_t whole = 0;
    if (raw > -9.2e18L && raw < 9.2e18L) whole = int64_t(raw);
    // Keeps the low 32 bits, so a count of -1 becomes 4294967295 before the modulo. With a length
    // of 100, tick 250 plays 250 % 101 = 48.
    const uint32_t tick = uint32_t(uint64_t(whole));
    // A length of 2^32 - 1 ticks already spans every tick.
    return m_Length == UINT32_MAX ? tick : tick % (m_Length + 1);
}

std::vector<uint32_t>& SkeletalAnimation::HintsFor(RenModelInstance& instance, bool& fresh) {
    RenModelInstance::AnimationCursor* cursor = instance.GetAnimationCursor(this);
    // Hints are void when the cursor served another clip or the number of tracks has changed
    // since.
    fresh = cursor->animation != this || cursor->keys.size() != m_Tracks.size();
    if (fresh) {
        cursor->animation = this;
        cursor->keys.assign(m_Tracks.size(), uint32_t(kNoKey));
    }
    return cursor->keys;
}

template <bool Normalised>
void SkeletalAnimation::Accumulate(RenModelInstance& instance, float seconds, float weight, bool first) {
    const uint32_t tick = GetTickOfPlay(seconds);
    bool fresh = false;
    std::vector<uint32_t>& hints = HintsFor(instance, fresh);
    for (size_t i = 0; i < m_Tracks.size(); ++i) {
        AnimationTrack& track = *m_Tracks[i];
        Bone* bone = track.GetBone();
        if (!bone) continue;
        float w = weight;
        // A bone driven by one clip alone at weight 0.3 has a sum of 0.3 and so gets the full
        // weight 1. The threshold avoids dividing by a sum near zero.
        if constexpr (Normalised) w = bone->m_WeightSum < 0.0001f ? 1.0f : weight / bone->m_WeightSum;
        // A track without a bone is skipped above and keeps its old hint.
        hints[i] = uint32_t(track.Accumulate(tick, w, first, fresh ? kNoKey : int32_t(hints[i])));
    }
}

void SkeletalAnimation::Apply(RenModelInstance& instance, float seconds, float weight, bool first) {
    Accumulate<false>(instance, seconds, weight, first);
}

void SkeletalAnimation::ApplyNormalised(RenModelInstance& instance, float seconds, float weight, bool first) {
    Accumulate<true>(instance, seconds, weight, first);
}

void SkeletalAnimation::AddWeightToBones(float weight) {
    for (auto& track : m_Tracks)
        if (Bone* bone = track->GetBone()) bone->m_WeightSum += weight;
}

void SkeletalAnimation::ApplySingle(RenModelInstance* instance, float seconds) {
    if (!instance || !instance->GetModel()) return;
    auto* skeleton = dynamic_cast<Skeleton*>(instance->GetModel()->GetSkeleton());
    // Without a skeleton the tracks would pose bones of whatever model was bound before.
    if (!skeleton) return;
    const uint32_t tick = GetTickOfPlay(seconds);
    Bind(skeleton);
    bool fresh = false;
    std::vector<uint32_t>& hints = HintsFor(*instance, fresh);
    for (size_t i = 0; i < m_Tracks.size(); ++i) {
        AnimationTrack& track = *m_Tracks[i];
        if (!track.GetBone()) continue;
        Matrix44 m = MatrixIdentity();
        Quat q;
        const int32_t lower = track.SampleRotation(q, tick, fresh ? kNoKey : int32_t(hints[i]));
        // m is still the identity here, so the product is the plain rotation.
        if (lower != kNoKey) m = MatrixMultiply(m, MatrixRotationQuaternion(q));
        hints[i] = uint32_t(lower);
        Vec3 s;
        if (track.SampleScale(s, tick)) {
            const float axis[3] = {s.x, s.y, s.z};
            // Row by row, as the blended path folds its sums: scale first, then rotation.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) m.m[r][c] *= axis[r];
        }
        Vec3 p;
        if (track.SamplePosition(p, tick)) {
            // Translation sits in the fourth row, which the scaling above does not touch, so
            // positions are not scaled.
            m.m[3][0] = p.x;
            m.m[3][1] = p.y;
            m.m[3][2] = p.z;
        }
        track.SetBoneLocal(m);
    }
    std::vector<Matrix44>& matrices = instance->GetMatrices();
    // Copied because Update receives the same vector the world matrix lives in. The instance must
    // hold at least one matrix.
    const Matrix44 world = matrices[0];
    skeleton->Update(&world, matrices);
}

size_t SkeletalAnimation::GetMemoryUsage() const {
    // The track list counts by capacity; the cached bindings are not included.
    size_t total = sizeof(*this) + m_Tracks.capacity() * sizeof(m_Tracks[0]);
    for (const auto& track : m_Tracks) total += track->GetMemoryUsage();
    return total;
}
