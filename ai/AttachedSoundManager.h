// AttachedSoundManager: keeps positional sounds at the objects they were played at while they
// play. A script that plays a sound at an object attaches the sound's 3-D side to it (and
// optionally to one component of the object's model); once a frame the session moves every
// attached sound to where its object now is. A record goes at the first update that finds its
// sound stopped or its object gone, and all of them go when a level ends or a quick save is read
// back (Destroy); nothing is saved.
//
// The manager owns neither sounds nor objects. An object is checked live in the object registry
// before each use; a sound is watched, so that one deleted while attached (its owner gave it back
// to its resource, a level's end deleted its group) is never touched again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "audio/WatchedPlayable.h"
#include "core/ProgramSingleton.h"
#include "platform/math/MathTypes.h"

class AudioPlayable3DExtended;
class WorldObjectMatrix;
class WorldObjectModel;

class AttachedSoundManager : public ProgramSingleton<AttachedSoundManager> {
public:
    struct Record {
        WorldObjectMatrix* source = nullptr;  // checked live before use
        WorldObjectModel* model = nullptr;    // the source when it is a model
        WatchedPlayable playable;             // the sound as a playable; none once deleted
        int32_t component = 0;                // as the caller gave it: 0 the source itself
    };

    AttachedSoundManager(const AttachedSoundManager&) = delete;
    AttachedSoundManager& operator=(const AttachedSoundManager&) = delete;

    // Makes the sound follow the source (component 0) or the source model's component of that
    // index, replacing an earlier record of the same sound. The caller has placed it this frame.
    // A null sound or source is ignored.
    void Attach(AudioPlayable3DExtended* sound, WorldObjectMatrix* source, int32_t component);
    // Forgets the sound (before its owner gives it back); nothing when it is not attached.
    void Detach(const AudioPlayable3DExtended* sound);
    // Once a frame, after the objects' own processing: over the records in order, a stopped
    // sound's record goes and the walk goes on; a source that is gone takes its record with it
    // and ends the walk for this frame (the records after it are placed on the next one); every
    // other sound is moved to its source's position, or its component's.
    void Update();
    // Empties and deletes the manager; the next Instance is a new, empty one.
    static void Destroy() { DestroyInstance(); }

    size_t GetCount() const { return m_Records.size(); }
    const Record* Find(const AudioPlayable3DExtended* sound) const;
    unsigned GetUpdateCount() const { return m_UpdateCount; }

    // The centre of the model's component box carried by the render instance's current matrix
    // of that component (the index counts the instance's matrices: 0 is the whole model under
    // its world matrix). False without a render model, or when the index has no box or matrix.
    static bool ComponentCentre(const WorldObjectModel& model, size_t component, Vec3& centre);
    // Where a record places its sound: the model component of the index (at most the last one;
    // a negative index is component 0) when the index is not 0 and the model has a render model
    // with component boxes, else the source's own position.
    static Vec3 FollowPosition(const WorldObjectMatrix& source, const WorldObjectModel* model, int32_t component);

private:
    friend class ProgramSingleton<AttachedSoundManager>;
    AttachedSoundManager() = default;
    ~AttachedSoundManager() = default;

    // Ordered by the sound's address.
    std::map<const AudioPlayable3DExtended*, Record> m_Records;
    unsigned m_UpdateCount = 0;
};
