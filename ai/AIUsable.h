// AIUsable: the mix-in of every object an entity, above all the player, can use (weapons lying
// in the world, mounted guns, switches, usable boxes). While it exists the object stands in the
// usable list of the current AIManager, which the player's update walks front to back each
// frame: it asks IsUsable and, when the answer is true and the use request is set, calls Use.
// The usable flag alone says whether the object can be used now; the deriving class sets it.
#pragma once

#include "ai/AIManager.h"

class AIEntity;

class AIUsable {
public:
    // Not usable; enters the front of the current manager's list (none without a manager).
    AIUsable();
    // Leaves the list it entered, when that manager still exists.
    virtual ~AIUsable();
    AIUsable(const AIUsable&) = delete;
    AIUsable& operator=(const AIUsable&) = delete;

    // Whether the user can use the object now; the base answers the flag, whoever asks.
    virtual bool IsUsable(AIEntity* user);
    // The user uses the object; nothing in the base.
    virtual void Use(AIEntity* user);

    bool GetUsableFlag() const { return m_Usable; }
    void SetUsableFlag(bool usable) { m_Usable = usable; }

    // The manager whose list holds the object, or none.
    AIManager* GetUsableManager() const { return m_Manager; }
    // Called by a manager that is deleted before the object.
    void ForgetManager() { m_Manager = nullptr; }

private:
    AIManager* m_Manager = nullptr;
    AIManager::UsablePosition m_Position{};
    bool m_Usable = false;
};
