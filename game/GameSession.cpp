#include "game/GameSession.h"

#include "game/objects/EventQueue.h"
#include "game/objects/GameObject.h"
#include "packages/tuning/TuningDataManager.h"

namespace {

GameSession*& Current() {
    static GameSession* session = nullptr;
    return session;
}

}  // namespace

GameSession* GameSession::GetCurrent() {
    return Current();
}

GameSession::GameSession() : Abstract(false) {
    m_Clock.SetPaused(true);
    MakeCurrent();
}

GameSession::~GameSession() {
    // Still current while its objects go, so objects made by their destructors are listed
    // here and go too.
    m_Objects.DestroyAll();
    // The queue belongs to the current session; events made without a session go with it.
    if (Current() == this) {
        EventQueue::DestroyInstance();
        Current() = nullptr;
    }
    if (GameObjectList::GetCurrent() == &m_Objects) GameObjectList::SetCurrent(nullptr);
    if (GameTime::GetSessionClock() == &m_Clock) GameTime::SetSessionClock(nullptr);
    // Every level multiplier is 1.0 after a session. Done once this session no longer lists
    // new objects, so that the fresh level scripts outlive it.
    TuningDataManager::Instance()->ResetLevelValues();
}

void GameSession::MakeCurrent() {
    Current() = this;
    GameObjectList::SetCurrent(&m_Objects);
    GameTime::SetSessionClock(&m_Clock);
}
