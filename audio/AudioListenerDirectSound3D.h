// AudioListenerDirectSound3D: the 3-D listener every positional sound is heard from. Position
// and orientation are deferred settings: they take effect together when committed, once per
// frame, so a frame's sounds are all heard from one place.
#pragma once

#include "platform/math/MathTypes.h"

class AudioListenerDirectSound3D {
public:
    AudioListenerDirectSound3D() = default;
    AudioListenerDirectSound3D(const AudioListenerDirectSound3D&) = delete;
    AudioListenerDirectSound3D& operator=(const AudioListenerDirectSound3D&) = delete;

    void SetPosition(const Vec3& position) { m_Pending.position = position; }
    void SetOrientation(const Vec3& forward, const Vec3& up) {
        m_Pending.forward = forward;
        m_Pending.up = up;
    }
    // The deferred settings take effect.
    void CommitDeferredSettings() {
        m_Committed = m_Pending;
        ++m_CommitCount;
    }

    struct Placement {
        Vec3 position;
        Vec3 forward{0, 0, 1};
        Vec3 up{0, 1, 0};
    };
    const Placement& GetPending() const { return m_Pending; }
    const Placement& GetCommitted() const { return m_Committed; }
    unsigned GetCommitCount() const { return m_CommitCount; }

private:
    Placement m_Pending;
    Placement m_Committed;
    unsigned m_CommitCount = 0;
};
