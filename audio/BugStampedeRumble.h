// BugStampedeRumble: the rumble of a bug stampede, made on first use and deleted when a session
// ends. This first slice keeps the per-frame update.
#pragma once

#include "core/ProgramSingleton.h"

class BugStampedeRumble : public ProgramSingleton<BugStampedeRumble> {
public:
    BugStampedeRumble(const BugStampedeRumble&) = delete;
    BugStampedeRumble& operator=(const BugStampedeRumble&) = delete;

    void Update() { ++m_UpdateCount; }
    unsigned GetUpdateCount() const { return m_UpdateCount; }

private:
    friend class ProgramSingleton<BugStampedeRumble>;
    BugStampedeRumble() = default;
    ~BugStampedeRumble() = default;

    unsigned m_UpdateCount = 0;
};
