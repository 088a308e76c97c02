// AttachedSoundManager: the sounds attached to moving objects, made on first use. This first slice
// keeps the per-frame update.
#pragma once

#include "core/ProgramSingleton.h"

class AttachedSoundManager : public ProgramSingleton<AttachedSoundManager> {
public:
    AttachedSoundManager(const AttachedSoundManager&) = delete;
    AttachedSoundManager& operator=(const AttachedSoundManager&) = delete;

    void Update() { ++m_UpdateCount; }
    // Destroys every attached sound (after a level); the manager stays.
    void DestroySounds() { ++m_DestroyCount; }
    unsigned GetDestroyCount() const { return m_DestroyCount; }
    unsigned GetUpdateCount() const { return m_UpdateCount; }

private:
    friend class ProgramSingleton<AttachedSoundManager>;
    AttachedSoundManager() = default;
    ~AttachedSoundManager() = default;

    unsigned m_UpdateCount = 0;
    unsigned m_DestroyCount = 0;
};
