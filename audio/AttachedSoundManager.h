// AttachedSoundManager: the sounds attached to moving objects, made on first use. This first slice
// keeps the per-frame update.
#pragma once

class AttachedSoundManager {
public:
    static AttachedSoundManager& Instance();
    static AttachedSoundManager* FindInstance();  // none when not made
    static void DestroyInstance();

    AttachedSoundManager(const AttachedSoundManager&) = delete;
    AttachedSoundManager& operator=(const AttachedSoundManager&) = delete;

    void Update() { ++m_UpdateCount; }
    unsigned GetUpdateCount() const { return m_UpdateCount; }

private:
    AttachedSoundManager() = default;
    ~AttachedSoundManager() = default;

    unsigned m_UpdateCount = 0;
};
