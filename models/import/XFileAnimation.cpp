/*
 * Turns the animation objects of a parsed ".x" file into records, samples a record's pose at a
 * time and reduces its keys into an AnimationTrack. ReadAnimationSet hands its Animation children
 * to ReadAnimation, which binds a frame by name, fills the key lists through ReadKeyList and
 * pushes the record on the list when a frame was bound. Sample reads the stored keys directly. The
 * conversions take the other path: TrimEndKeys first, then the three Convert methods, which share
 * one reduction. They edit the record's keys in place, and the scale conversion rewrites rotation
 * keys, so it has to run before the rotation conversion.
 */
#include "models/import/XFileAnimation.h"

#include <algorithm>
#include <cmath>

#include "models/animation/AnimationTrack.h"
#include "platform/math/Math.h"
#include "platform/xfile/XFile.h"

namespace modelimport {

namespace {

// One frame at 30 frames per second, in ticks.
constexpr uint32_t kFrameTicks = 4800 / 30;
// Bounds each component when two key values are compared for equality or a lone key is compared
// with a rest value; the callers' tolerances are separate and apply to interpolated values.
constexpr float kEpsilon = 0.00001f;

// The id is parsed on the first call and kept in a function static, so later calls return the same
// object.
const xfile::Guid& AnimationKeyGuid() {
    static const xfile::Guid guid = [] {
        xfile::Guid g;
        xfile::Guid::Parse("10DD46A8-775B-11CF-8F52-0040333594A3", g);
        return g;
    }();
    return guid;
}

const xfile::Guid& AnimationOptionsGuid() {
    static const xfile::Guid guid = [] {
        xfile::Guid g;
        xfile::Guid::Parse("E2BF56C0-840F-11CF-8F52-0040333594A3", g);
        return g;
    }();
    return guid;
}

// Either the template name or the type id is enough; an object whose type id is zero can match by
// name alone.
bool IsTemplate(const xfile::DataObject& object, const char* name, const xfile::Guid& guid) {
    return object.GetTemplateName() == name || (!object.GetType().IsZero() && object.GetType() == guid);
}

// (T - t0) / (t1 - t0) with the differences taken as unsigned; 0 when the times are equal.
float KeyFraction(uint32_t t, uint32_t t0, uint32_t t1) {
    // Equal times would divide by zero. With ascending times the result lies within 0 and 1: 320
    // between 160 and 480 gives 160 / 320 = 0.5. A time before t0 wraps to a huge difference, and
    // the result is not clamped.
    if (t1 == t0) return 0.0f;
    return float(uint32_t(t - t0)) / float(uint32_t(t1 - t0));
}

bool Near(float a, float b, float within) { return std::fabs(a - b) <= within; }
bool Near(const Vec3& a, const Vec3& b, float within) {
    return Near(a.x, b.x, within) && Near(a.y, b.y, within) && Near(a.z, b.z, within);
}
// Compares components, not rotations: q and -q turn the same way but do not count as near.
bool Near(const Quat& a, const Quat& b, float within) {
    return Near(a.x, b.x, within) && Near(a.y, b.y, within) && Near(a.z, b.z, within) && Near(a.w, b.w, within);
}
Vec3 Lerp(const Vec3& a, const Vec3& b, float f) {
    return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
}

// Brings a last key `ticks` earlier, never before the key in front of it (times stay ascending).
template <typename Key>
void MoveEarlier(std::vector<Key>& keys, uint32_t ticks) {
    // Needs at least two keys, because the key before the last is read below; TrimList returns
    // early for shorter lists.
    Key& last = keys.back();
    const uint32_t floor = keys[keys.size() - 2].time;
    if (last.time <= floor) return;  // out of order already: left as the file gives it
    // Comparing the gap first keeps the unsigned subtraction from wrapping. With 159 ticks to take
    // off, a last key at 4800 after one at 0 moves to 4641, while one at 100 after 0 lands on 0,
    // sharing its neighbour's time.
    last.time = last.time - floor > ticks ? last.time - ticks : floor;
}

template <typename Key>
void TrimList(std::vector<Key>& keys) {
    if (keys.size() < 2) return;
    // The difference is unsigned, so a last key earlier than its neighbour could wrap round to
    // exactly one frame; the second comparison rules that out. Keys at 0, 160 and 320 pass and
    // become 0 and 161.
    if (keys.size() > 2 && keys.back().time - keys[keys.size() - 2].time == kFrameTicks &&
        keys.back().time >= keys[keys.size() - 2].time) {
        keys.pop_back();
        keys.back().time += 1;
        return;
    }
    MoveEarlier(keys, kFrameTicks - 1);
}

// The reduction shared by the three kinds. `equal` compares two values within the fixed epsilon;
// `fits` tells whether key j lies within the tolerance of the interpolation from the last key
// kept to key i + 1; `emit` appends a key to the track; `count` is the track's keys of the kind.
template <typename Key, typename Equal, typename Fits, typename Emit, typename Count>
void Reduce(const std::vector<Key>& k, Equal equal, Fits fits, Emit emit, Count count) {
    // A greedy pass: `last` is the index of the key kept most recently, and each later key is
    // dropped or kept by looking one key ahead. The first key is kept unconditionally, so there is
    // a start to interpolate from.
    const size_t n = k.size();
    if (n == 0) return;
    emit(k[0]);
    size_t last = 0;
    for (size_t i = 1; i < n; ++i) {
        const bool isLast = i == n - 1;
        if (equal(k[i].value, k[last].value)) {
            if (isLast) {
                // A final key equal to the last one kept is needed only when the track already
                // moves, to hold the value up to the end. With a single key in the track the whole
                // list is constant and that key says it all. The count covers the whole track, so
                // keys of this kind added earlier would change the outcome.
                if (count() > 1) {
                    emit(k[i]);
                    last = i;
                }
                continue;
            }
            // The final key was handled above, so i + 1 exists. In a run of equal values the inner
            // keys are dropped here; the run's last key goes on to the fit test, which keeps it if
            // dropping it would bend the flat stretch. For values 0, 0, 0, 5 the third key stays,
            // so the rise does not start early.
            if (equal(k[i + 1].value, k[last].value)) continue;
        }
        if (isLast) {
            emit(k[i]);
            last = i;
            continue;
        }
        // Every key dropped since `last` is tested again against the longer span, not just key i,
        // so small errors cannot add up over a long run. Values 0, 1, 2 at ticks 0, 160, 320 lose
        // the middle key, since half way from 0 to 2 is 1.
        bool skip = true;
        for (size_t j = last + 1; j <= i && skip; ++j)
            skip = fits(k[last], k[i + 1], k[j], KeyFraction(k[j].time, k[last].time, k[i + 1].time));
        if (!skip) {
            emit(k[i]);
            last = i;
        }
    }
}

// A time in ticks as an unsigned tick count: truncated, 0 for negative or undefined times,
// saturated at the largest count.
uint32_t WholeTicks(double ticks) {
    // Written as a negated comparison so that NaN, which fails every ordering test, also yields 0.
    if (!(ticks > 0.0)) return 0;
    // Converting a double beyond the range of uint32_t is undefined behaviour, so the limit is
    // applied before the cast.
    if (ticks >= 4294967295.0) return 0xFFFFFFFFu;
    return uint32_t(ticks);
}

// The pair of keys a list is sampled between at T: the first key later than T and the one
// before it; before the first key that key alone, and past the last key the first key alone.
template <typename Key>
void FindPair(const std::vector<Key>& keys, uint32_t T, size_t& lower, size_t& upper) {
    // A key exactly at T counts as passed and becomes the lower one: with keys at 0, 160 and 320,
    // T = 160 gives the pair 160 and 320. The callers check that the list has keys before indexing
    // with the result.
    size_t i = 0;
    while (i < keys.size() && !(T < keys[i].time)) ++i;
    if (i == keys.size()) {
        lower = upper = 0;
        return;
    }
    upper = i;
    lower = i == 0 ? 0 : i - 1;
}

// (time - lower) / (upper - lower), 0 for equal times, kept within 0 and 1 when the file's keys
// are out of order.
float PairFraction(float time, uint32_t lower, uint32_t upper) {
    if (upper == lower) return 0.0f;
    // Each time is converted to float before subtracting, so keys out of order give a negative
    // number that the clamp catches, not an unsigned wrap.
    const float f = (time - float(lower)) / (float(upper) - float(lower));
    return std::clamp(f, 0.0f, 1.0f);
}

}  // namespace

// Matrix keys take precedence: when a record has them, its other lists and the bind transform are
// not consulted.
bool XFileAnimation::Sample(double ticks, const Matrix44& bindTransform, Matrix44& out) const {
    if (!m_MatrixKeys.empty()) {
        // Wrapped to the last key time; a list whose last key lies at 0 is not wrapped.
        double t = m_LastKeyTime > 0.0 ? std::fmod(ticks, m_LastKeyTime) : ticks;
        // fmod keeps the sign of the time and returns NaN for an infinite one; both cases are
        // sampled at 0.
        if (!(t >= 0.0)) t = 0.0;
        const uint32_t T = WholeTicks(t);
        const size_t n = m_MatrixKeys.size();
        // The hint belongs to the list read last, which need not be this one: kept in range.
        size_t at = T == 0 ? 0 : std::min<size_t>(n - 1, WholeTicks(double(T) * m_KeysPerTick));
        size_t lower = 0, upper = 0;
        // The hint assumes evenly spaced keys, and the walks below correct it in either direction.
        // With keys at 0, 160, 320 and 480 the rate is 4 / 480, so T = 200 starts at index 1; the
        // key at 160 is earlier than T, and the forward walk stops at 320, giving the pair 1 and
        // 2.
        if (m_MatrixKeys[at].time < T) {
            while (at < n && m_MatrixKeys[at].time <= T) ++at;
            if (at == n) {
                // Past the end of the list the last key holds, unlike FindPair, which goes back to
                // the first.
                lower = upper = n - 1;
            } else {
                upper = at;
                lower = at - 1;
            }
        } else {
            while (at > 0 && m_MatrixKeys[at].time > T) --at;
            // Before the first key: the first key alone.
            lower = at;
            upper = m_MatrixKeys[at].time > T ? at : std::min(at + 1, n - 1);
        }
        const XFileMatrixKey& a = m_MatrixKeys[lower];
        const XFileMatrixKey& b = m_MatrixKeys[upper];
        float f = 0.0f;
        // The fraction uses the unrounded time, so the pose keeps moving between whole ticks; T
        // serves just to choose the pair.
        if (a.time != b.time) f = std::clamp(float((t - double(a.time)) / (double(b.time) - double(a.time))), 0.0f, 1.0f);
        // The blend does not keep rotations rigid: half way between the rows (1, 0, 0) and (0, 1,
        // 0) lies (0.5, 0.5, 0), whose length is about 0.71. Closely spaced keys keep this small.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) out.m[r][c] = (1.0f - f) * a.value.m[r][c] + f * b.value.m[r][c];
        return true;
    }
    if (m_ScaleKeys.empty() && m_RotationKeys.empty() && m_PositionKeys.empty()) return false;
    const float time = std::isfinite(ticks) ? float(ticks) : 0.0f;
    const uint32_t T = WholeTicks(time);
    // Each kind looks up its own pair, since the lists may differ in length and times. The
    // products are built in the order scale, rotation, translation, with the translation in the
    // fourth row; another order would scale or turn the position as well.
    Matrix44 M = MatrixIdentity();
    size_t lower = 0, upper = 0;
    if (!m_ScaleKeys.empty()) {
        FindPair(m_ScaleKeys, T, lower, upper);
        const float f = PairFraction(time, m_ScaleKeys[lower].time, m_ScaleKeys[upper].time);
        const Vec3 s = Lerp(m_ScaleKeys[lower].value, m_ScaleKeys[upper].value, f);
        M = MatrixMultiply(M, MatrixScaling(s.x, s.y, s.z));
    }
    if (!m_RotationKeys.empty()) {
        FindPair(m_RotationKeys, T, lower, upper);
        const float f = PairFraction(time, m_RotationKeys[lower].time, m_RotationKeys[upper].time);
        const Quat q = QuatSlerp(QuatConjugate(m_RotationKeys[lower].value), QuatConjugate(m_RotationKeys[upper].value), f);
        M = MatrixMultiply(M, MatrixRotationQuaternion(q));
    }
    if (!m_PositionKeys.empty()) {
        FindPair(m_PositionKeys, T, lower, upper);
        const float f = PairFraction(time, m_PositionKeys[lower].time, m_PositionKeys[upper].time);
        const Vec3 p = Lerp(m_PositionKeys[lower].value, m_PositionKeys[upper].value, f);
        M = MatrixMultiply(M, MatrixTranslation(p.x, p.y, p.z));
    } else {
        // Only the translation is borrowed from the bind transform; a missing scale or rotation
        // list contributes identity.
        const Matrix44& bind = bindTransform;
        M = MatrixMultiply(M, MatrixTranslation(bind.m[3][0], bind.m[3][1], bind.m[3][2]));
    }
    out = M;
    return true;
}

// Each call shortens the lists again, so trimming is a one-time step for a record.
void XFileAnimation::TrimEndKeys() {
    TrimList(m_ScaleKeys);
    TrimList(m_RotationKeys);
    TrimList(m_PositionKeys);
}

void XFileAnimation::ConvertPositionKeys(AnimationTrack& track, float tolerance) {
    auto equal = [](const Vec3& a, const Vec3& b) { return Near(a, b, kEpsilon); };
    auto fits = [&](const XFileVectorKey& from, const XFileVectorKey& to, const XFileVectorKey& key, float f) {
        return Near(Lerp(from.value, to.value, f), key.value, tolerance);
    };
    auto emit = [&](const XFileVectorKey& key) { track.AddPositionKey(key.value, key.time); };
    auto count = [&] { return track.GetPositionKeys().size(); };
    Reduce(m_PositionKeys, equal, fits, emit, count);
    // One key left means the position does not change, and at the origin it adds nothing, so the
    // track ends up without position keys. The key read last can stand for all of them because
    // they are equal within the epsilon.
    if (track.GetPositionKeys().size() == 1 && !m_PositionKeys.empty() && Near(m_PositionKeys.back().value, Vec3{}, kEpsilon))
        track.RemoveLastPositionKey();
}

// Scale and rotation keys are paired by index, not by time. Since the rewrite puts the half turn
// into the rotation key, a track whose rotations were converted earlier would miss it.
void XFileAnimation::ConvertScaleKeys(AnimationTrack& track, float tolerance) {
    // A mirror along y or z becomes a half turn about z or y and a mirror along x. Only keys with
    // a rotation key of their own can be rewritten so; the others are kept as they are.
    for (size_t i = 0; i < m_ScaleKeys.size() && i < m_RotationKeys.size(); ++i) {
        Vec3& s = m_ScaleKeys[i].value;
        Quat& q = m_RotationKeys[i].value;
        if (s.x < 0.0f) continue;
        // Mirroring y equals mirroring x and then x and y together, the latter being a half turn
        // about z. Scale (2, -3, 1) with rotation (0, 0, 0, 1) becomes scale (-2, 3, 1) with
        // rotation (0, 0, 1, 0).
        if (s.y < 0.0f) {
            q = {-q.y, q.x, q.w, -q.z};
            s.x = -s.x;
            s.y = -s.y;
        } else if (s.z < 0.0f) {
            q = {q.z, q.w, -q.x, -q.y};
            s.x = -s.x;
            s.z = -s.z;
        }
    }
    auto equal = [](const Vec3& a, const Vec3& b) { return Near(a, b, kEpsilon); };
    auto fits = [&](const XFileVectorKey& from, const XFileVectorKey& to, const XFileVectorKey& key, float f) {
        return Near(Lerp(from.value, to.value, f), key.value, tolerance);
    };
    auto emit = [&](const XFileVectorKey& key) { track.AddScaleKey(key.value, key.time); };
    auto count = [&] { return track.GetScaleKeys().size(); };
    Reduce(m_ScaleKeys, equal, fits, emit, count);
    // A constant scale of 1 changes nothing, so its lone key is taken out of the track again.
    if (track.GetScaleKeys().size() == 1 && !m_ScaleKeys.empty() &&
        Near(m_ScaleKeys.back().value, Vec3{1.0f, 1.0f, 1.0f}, kEpsilon))
        track.RemoveLastScaleKey();
}

void XFileAnimation::ConvertRotationKeys(AnimationTrack& track, float tolerance) {
    // Each key on the hemisphere of the one before, so that interpolation takes the short way.
    for (size_t i = 1; i < m_RotationKeys.size(); ++i) {
        Quat& q = m_RotationKeys[i].value;
        // Negating all four components leaves the rotation as it is. The pass runs forward, so
        // each key is compared with a neighbour that may itself have just been flipped.
        if (QuatDot(q, m_RotationKeys[i - 1].value) < 0.0f) q = {-q.x, -q.y, -q.z, -q.w};
    }
    // The dot product of two unit quaternions is the cosine of half the angle between their
    // rotations. A tolerance of 1 gives a threshold of about 0.99985, which admits rotations up to
    // 2 degrees apart.
    const float cosine = std::cos(tolerance * 0.017453292f);
    auto equal = [](const Quat& a, const Quat& b) { return Near(a, b, kEpsilon); };
    auto fits = [&](const XFileRotationKey& from, const XFileRotationKey& to, const XFileRotationKey& key, float f) {
        return QuatDot(QuatSlerp(from.value, to.value, f), key.value) >= cosine;
    };
    // The track keeps the conjugate: its rotations turn the other way round.
    auto emit = [&](const XFileRotationKey& key) {
        track.AddRotateKey(Quat{-key.value.x, -key.value.y, -key.value.z, key.value.w}, key.time);
    };
    auto count = [&] { return track.GetRotateKeys().size(); };
    Reduce(m_RotationKeys, equal, fits, emit, count);
    if (track.GetRotateKeys().size() == 1 && !m_RotationKeys.empty()) {
        const Quat& q = m_RotationKeys.back().value;
        if (std::fabs(q.x) <= kEpsilon && std::fabs(q.y) <= kEpsilon && std::fabs(q.z) <= kEpsilon &&
            Near(q.w, -1.0f, kEpsilon))
            track.RemoveLastRotateKey();
    }
}

// ============================================================ reading

namespace {

// The values are the type numbers stored in the file. Number 3 has no entry and ends in the
// unknown-type error.
enum KeyType : uint32_t { kRotation = 0, kScale = 1, kPosition = 2, kMatrix = 4 };

// Each non-empty list read overwrites both fields, and an empty one leaves them alone. Four keys
// ending at tick 480 give 4 / 480 keys per tick; a last time of 0 gives a rate of 0 instead of a
// division by zero.
template <typename Key>
void NoteLastKey(XFileAnimation& record, const std::vector<Key>& keys) {
    if (keys.empty()) return;
    record.m_LastKeyTime = double(keys.back().time);
    record.m_KeysPerTick = record.m_LastKeyTime > 0.0 ? double(keys.size()) / record.m_LastKeyTime : 0.0;
}

// Lives for one ReadAnimation call and records which kinds its key lists have claimed, so a
// repeated kind is refused even if the earlier list was empty.
struct KindsRead {
    bool rotation = false, scale = false, position = false, matrix = false;
    bool Any() const { return rotation || scale || position || matrix; }
};

// The kind is claimed before any key is read. Keys are appended as they are parsed, so a failure
// part way leaves the earlier ones in the record, with the last key time and rate not updated for
// this list.
bool ReadKeyList(const xfile::DataObject& object, bool decompose, XFileAnimation& record, KindsRead& kinds,
                 std::string& error) {
    xfile::NumberReader numbers(object.GetNumbers());
    uint32_t type = 0, count = 0;
    if (!numbers.Count(type) || !numbers.Count(count)) {
        error = "animation key list without its type and count";
        return false;
    }
    uint32_t values = 0;
    switch (type) {
    case kRotation: values = 4; break;
    case kScale:
    case kPosition: values = 3; break;
    case kMatrix: values = 16; break;
    default: error = "unknown animation key type " + std::to_string(type); return false;
    }
    // Every key holds its time, its value count and the values: the count cannot exceed that.
    if (count > numbers.Remaining() / (2 + values)) {
        error = "animation key count larger than its data";
        return false;
    }
    bool* seen = type == kRotation ? &kinds.rotation
                 : type == kScale  ? &kinds.scale
                 : type == kPosition ? &kinds.position
                                     : &kinds.matrix;
    if (type == kMatrix && decompose) {
        if (kinds.Any()) {
            error = "matrix keys to split into an animation that has keys";
            return false;
        }
        // Claiming all four kinds makes any later key list of this animation an error, as the
        // split fills the three other lists itself.
        kinds.rotation = kinds.scale = kinds.position = kinds.matrix = true;
    } else {
        if (*seen) {
            error = "a second animation key list of one kind";
            return false;
        }
        *seen = true;
    }
    auto readKey = [&](uint32_t& time, float* out) {
        uint32_t given = 0;
        if (!numbers.Count(time) || !numbers.Count(given)) return false;
        // The value count repeated in each key must agree with the list's type; otherwise the
        // numbers after it would be read out of step.
        if (given != values) return false;
        return numbers.Vec(out, values);
    };
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t time = 0;
        float v[16] = {};
        if (!readKey(time, v)) {
            error = "animation key " + std::to_string(i) + " does not match its type";
            return false;
        }
        switch (type) {
        // The file puts w first and the record puts it last: 1, 0, 0, 0 is stored as x = y = z =
        // 0, w = 1.
        case kRotation: record.m_RotationKeys.push_back({time, Quat{v[1], v[2], v[3], v[0]}}); break;
        case kScale: record.m_ScaleKeys.push_back({time, Vec3{v[0], v[1], v[2]}}); break;
        case kPosition: record.m_PositionKeys.push_back({time, Vec3{v[0], v[1], v[2]}}); break;
        default: {
            Matrix44 m;
            std::copy(v, v + 16, &m.m[0][0]);
            if (!decompose) {
                record.m_MatrixKeys.push_back({time, m});
                break;
            }
            Vec3 scale, position;
            Quat rotation;
            // A matrix that cannot be decomposed does not fail the import. Its rotation is
            // replaced if a component lies outside -1 to 1, which no unit quaternion has; the
            // substitute means no rotation, and ConvertRotationKeys removes it from the track when
            // it is the lone key left.
            if (!MatrixDecompose(scale, rotation, position, m)) {
                if (std::fabs(rotation.x) > 1.0f || std::fabs(rotation.y) > 1.0f || std::fabs(rotation.z) > 1.0f ||
                    std::fabs(rotation.w) > 1.0f)
                    rotation = Quat{0.0f, 0.0f, 0.0f, -1.0f};
            }
            // One key goes into each list for every matrix, so equal indices share a time, which
            // the pairing in ConvertScaleKeys relies on.
            record.m_ScaleKeys.push_back({time, scale});
            record.m_RotationKeys.push_back({time, rotation});
            record.m_PositionKeys.push_back({time, position});
        }
        }
    }
    switch (type) {
    case kRotation: NoteLastKey(record, record.m_RotationKeys); break;
    case kScale: NoteLastKey(record, record.m_ScaleKeys); break;
    case kPosition: NoteLastKey(record, record.m_PositionKeys); break;
    default:
        // The split lists have identical times and lengths, so the position list speaks for all
        // three.
        if (decompose)
            NoteLastKey(record, record.m_PositionKeys);
        else
            NoteLastKey(record, record.m_MatrixKeys);
    }
    return true;
}

}  // namespace

bool ReadAnimation(const xfile::DataObject& object, bool decompose, const XFileFrameBinder& binder,
                   XFileAnimationList& list, std::string& error) {
    auto record = std::make_unique<XFileAnimation>();
    KindsRead kinds;
    bool ok = true;
    const auto& children = object.GetChildren();
    for (size_t i = 0; i < children.size() && ok; ++i) {
        const xfile::DataObject& child = *children[i];
        if (object.IsReference(i)) {
            // The test looks at the bound frame, so a reference for which the binder found none
            // does not count as the first.
            if (record->m_pFrame) {
                error = "animation \"" + object.GetName() + "\" names a second frame";
                ok = false;
                break;
            }
            std::string name = child.GetName();
            if (name.empty()) {
                error = "animation \"" + object.GetName() + "\" names a frame without a name";
                ok = false;
                break;
            }
            // Calling an empty std::function would throw, hence the check. The binder may rewrite
            // the name, so the name and its hash are stored after the call.
            record->m_pFrame = binder ? binder(name) : nullptr;
            record->m_Name = name;
            record->m_NameHash = Hash(name);
        } else if (IsTemplate(child, "AnimationKey", AnimationKeyGuid())) {
            ok = ReadKeyList(child, decompose, *record, kinds, error);
        } else if (IsTemplate(child, "AnimationOptions", AnimationOptionsGuid())) {
            // Looping and interpolation options: the clip's own settings decide both.
        }
        // Frames inside an animation belong to the file's own hierarchy: an animation file adds
        // no frames to the model.
    }
    // Decided after the loop because the frame reference may come after the key lists among the
    // children.
    if (record->m_pFrame) list.Push(std::move(record));
    return ok;
}

bool ReadAnimationSet(const xfile::DataObject& object, bool decompose, const XFileFrameBinder& binder,
                      XFileAnimationList& list, std::string& error) {
    const auto& children = object.GetChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        const xfile::DataObject& child = *children[i];
        // Animations that are mere references are passed over, and the match is by type id alone.
        // Records pushed before a failure stay in the list.
        if (object.IsReference(i) || child.GetType() != xfile::guids::kAnimation) continue;
        if (!ReadAnimation(child, decompose, binder, list, error)) return false;
    }
    return true;
}

uint32_t GetAnimationTicks(const XFileAnimationList& list) {
    uint32_t ticks = 0;
    auto consider = [&](const auto& keys) {
        // Keys at 0, 160 and 320 contribute 160. Lists of one or two keys are ignored, so a file
        // with nothing longer yields 0.
        if (keys.size() > 2) ticks = std::max(ticks, keys[keys.size() - 2].time);
    };
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const XFileAnimation& record = list.NewestFirst(i);
        consider(record.m_MatrixKeys);
        consider(record.m_ScaleKeys);
        consider(record.m_RotationKeys);
        consider(record.m_PositionKeys);
    }
    return ticks;
}

double GetAnimationEndTicks(const XFileAnimationList& list) {
    uint32_t end = 0;
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const XFileAnimation& record = list.NewestFirst(i);
        // Follows the precedence in Sample: once a record has matrix keys, its other lists do not
        // affect the end. The last key in list order is taken, even if an earlier entry has a
        // larger time.
        if (!record.m_MatrixKeys.empty()) {
            end = std::max(end, record.m_MatrixKeys.back().time);
            continue;
        }
        if (!record.m_ScaleKeys.empty()) end = std::max(end, record.m_ScaleKeys.back().time);
        if (!record.m_RotationKeys.empty()) end = std::max(end, record.m_RotationKeys.back().time);
        if (!record.m_PositionKeys.empty()) end = std::max(end, record.m_PositionKeys.back().time);
    }
    return double(end);
}

}  // namespace modelimport
