// Player: the application's record of one person playing: the controller that drives them, the
// soldier they control in the current level, their number (1 to 32) and their own viewport.
// The application makes all 32 at start-up; in single play only the record that has a soldier
// does anything. Each frame the record fills its soldier's control input from its controller;
// the soldier is given when the level registers it and taken back when it goes.
#pragma once

#include <cstdint>
#include <memory>

#include "Multiplayer/PerfTimer.h"
#include "core/LivePointer.h"

class AIPlayer;
class GameActionSource;
struct PlayerStateRecord;
class Viewport;

class Player {
public:
    static constexpr int32_t kRecords = 32;

    // The viewport covers the current display mode; no soldier yet.
    Player(const GameActionSource* controller, int32_t number);
    // The viewport leaves the running session's camera map and goes.
    virtual ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    const GameActionSource* GetController() const { return m_Controller; }
    int32_t GetNumber() const { return m_Number; }
    Viewport* GetViewport() const { return m_Viewport.get(); }
    // The soldier while it lives; none otherwise.
    AIPlayer* GetEntity() const { return m_Entity.Get(); }

    // With a soldier: the viewport is reset to the whole display mode, looks out of the soldier,
    // is active and is entered in the running session's camera map under the soldier's name.
    // With none: the viewport leaves the map, is inactive and has no owner.
    void SetEntity(AIPlayer* entity);

    // The record whose viewport that is; none for any other viewport.
    static Player* FindByViewport(Viewport* viewport);

    // No network game runs, or this record's number is the local player's.
    bool IsLocal() const;
    // The frame's step: a local record with a soldier fills the soldier's control input from
    // the controller, with the current profile's mouse settings and the session's clock; in a
    // network game not while a screen of the interface shows (the keys are the screen's).
    // Then, on a client, the network step: this machine's player reports its state to the host
    // (raw kind 21) once a period of the timer all records share, unless it is dead.
    virtual void Update();
    // The network step alone; true when a state went up.
    bool SendState();
    // The state message of the player as that record number.
    static bool BuildState(const AIPlayer& entity, int32_t number, PlayerStateRecord& out);
    // The timer all records share (every record's construction restarts it).
    static PerfTimer& StateTimer();
    static constexpr double kStatePeriod = 0.1;

private:
    void ReadControls();

    const GameActionSource* m_Controller;
    SerialPointer<AIPlayer> m_Entity;
    int32_t m_Number;
    std::unique_ptr<Viewport> m_Viewport;
};
