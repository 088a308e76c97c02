// BugStampedeRumble: the rumble of a bug stampede, made on first use and deleted when a session
// ends. This first slice keeps the per-frame update.
#pragma once

class BugStampedeRumble {
public:
    static BugStampedeRumble& Instance();
    static BugStampedeRumble* FindInstance();  // none when not made
    static void DestroyInstance();

    BugStampedeRumble(const BugStampedeRumble&) = delete;
    BugStampedeRumble& operator=(const BugStampedeRumble&) = delete;

    void Update() { ++m_UpdateCount; }
    unsigned GetUpdateCount() const { return m_UpdateCount; }

private:
    BugStampedeRumble() = default;
    ~BugStampedeRumble() = default;

    unsigned m_UpdateCount = 0;
};
