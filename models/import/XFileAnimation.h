// The animation records of an imported ".x" file: one XFileAnimation per animated frame, with the
// frame's key lists as the file gives them (times in ticks, 4800 to the second), and the
// conversion of a record's keys into a reduced AnimationTrack.
//
// An Animation data object holds a reference to the frame it drives and AnimationKey objects:
// a key type (0 rotation, the file's w, x, y, z; 1 scale; 2 position; 4 matrix), a key count,
// then per key its time, its value count and the values. Matrix keys are split into scale,
// rotation and position keys of the same time when the reader is asked to decompose them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Hash.h"
#include "platform/math/MathTypes.h"

class AnimationTrack;
class XFileFrame;
namespace xfile {
class DataObject;
}

namespace modelimport {

struct XFileVectorKey {
    uint32_t time = 0;
    Vec3 value;
};

struct XFileRotationKey {
    uint32_t time = 0;
    Quat value;  // x, y, z, w
};

struct XFileMatrixKey {
    uint32_t time = 0;
    Matrix44 value;
};

class XFileAnimation {
public:
    std::vector<XFileVectorKey> m_PositionKeys;
    std::vector<XFileRotationKey> m_RotationKeys;
    std::vector<XFileVectorKey> m_ScaleKeys;
    std::vector<XFileMatrixKey> m_MatrixKeys;
    XFileFrame* m_pFrame = nullptr;  // the frame it drives; not owned
    double m_LastKeyTime = 0.0;      // of the key list read last
    double m_KeysPerTick = 0.0;      // that list's count / m_LastKeyTime: a search hint
    std::string m_Name;              // the driven frame's name as read, after the name filter
    Hash m_NameHash;

    // The pose of the keys at a time in ticks. Matrix keys are blended element by element, the
    // time wrapped to the last key time. Otherwise scale, then rotation (the keys' conjugates,
    // slerped), then position (the translation of `bindTransform` when the record has none) are
    // taken from the key pair around the time; past a list's last key its first key is taken, as
    // for a loop. False, `out` untouched, for a record without keys.
    bool Sample(double ticks, const Matrix44& bindTransform, Matrix44& out) const;
    // Poses the driven frame: its transform becomes the pose sampled against its bind transform
    // (nothing without a frame or keys). Defined beside the frames, in models/.
    void Apply(double ticks);

    // Shortens the ends of the scale, rotation and position lists, before conversion: two keys
    // bring the second 159 ticks earlier; more keys drop a last key lying exactly one frame
    // (160 ticks) after the one before it and bring the new last one tick later, or else bring
    // the last 159 ticks earlier. Matrix keys are not trimmed.
    void TrimEndKeys();

    // Append the reduced keys to the track: a key is left out when the keys it spans lie within
    // the tolerance of the line (or slerp) from the last key kept to the next key. Position and
    // scale tolerances are distances per component, the rotation tolerance an angle in degrees.
    // They change the record's keys in place (scale: mirrors along y or z become a rotation and
    // a mirror along x; rotation: each key on the hemisphere of the one before), so a record is
    // converted once.
    void ConvertScaleKeys(AnimationTrack& track, float tolerance);
    void ConvertRotationKeys(AnimationTrack& track, float tolerance);
    void ConvertPositionKeys(AnimationTrack& track, float tolerance);
};

// The records of one animation file, newest first as they are iterated (NewestFirst).
class XFileAnimationList {
public:
    void Push(std::unique_ptr<XFileAnimation> record) { m_Records.push_back(std::move(record)); }
    size_t GetCount() const { return m_Records.size(); }
    // Index 0 is the newest record.
    XFileAnimation& NewestFirst(size_t i) const { return *m_Records[m_Records.size() - 1 - i]; }

private:
    std::vector<std::unique_ptr<XFileAnimation>> m_Records;  // oldest first
};

// Turns a referenced frame name into the frame it binds to: applies the name filter to `name`
// (in place) and returns the frame of that name, null when none.
using XFileFrameBinder = std::function<XFileFrame*(std::string& name)>;

// Reads an Animation data object into a new record, pushed on `list` when it binds a frame (also
// after a failure: what was read is kept) and dropped otherwise. False, with the reason in
// `error`, on bad structure: a second frame reference, an empty reference name, a second key
// list of one kind, matrix keys to decompose into a record that has keys, an unknown key type,
// or key data that does not match its counts.
bool ReadAnimation(const xfile::DataObject& object, bool decompose, const XFileFrameBinder& binder,
                   XFileAnimationList& list, std::string& error);
// Reads every Animation child of an AnimationSet object; the first failure stops.
bool ReadAnimationSet(const xfile::DataObject& object, bool decompose, const XFileFrameBinder& binder,
                      XFileAnimationList& list, std::string& error);

// The largest time of the last key but one over every list with more than 2 keys; 0 for none.
uint32_t GetAnimationTicks(const XFileAnimationList& list);
// The latest last key, in ticks: a record's last matrix key, or else the last of each of its
// other lists; 0 for none.
double GetAnimationEndTicks(const XFileAnimationList& list);

}  // namespace modelimport
