// GameSession: one running level. This first slice holds what the game objects rely on: the
// session's object list and its clock. Made, it becomes the current session, so that every
// GameObject made from then on is listed in it and the event queue reads its clock; destroyed,
// it deletes every object still listed and, when it is the current one, the event queue, and
// sets every tuning level multiplier back to 1.0.
//
// At most one session is current. Retiring the previous session when a new one is made is the
// application's work (it holds the session); a session that is destroyed while another is
// current leaves the other current.
#pragma once

#include "core/Abstract.h"
#include "game/objects/GameObjectList.h"
#include "game/objects/GameTime.h"

class GameSession : public Abstract {
    PQ_DECLARE_CLASS(GameSession)
public:
    GameSession();
    ~GameSession() override;

    // The level's properties come with level loading.
    void DeclareVariables() override {}
    void ReadVariables() override {}
    void WriteVariables() override {}

    // The current session, none when there is none.
    static GameSession* GetCurrent();

    GameObjectList& GetObjectList() { return m_Objects; }
    GameTime& GetClock() { return m_Clock; }

private:
    void MakeCurrent();

    GameTime m_Clock{false};
    GameObjectList m_Objects;
};
