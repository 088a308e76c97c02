// The seam between every object and the multiplayer layer. An Abstract may own a network object
// and must tell a running multiplayer game when it goes; core cannot know the multiplayer
// classes (they are built on core), so the multiplayer library installs this link when it
// starts (Multiplayer/MultiplayerGame.cpp does so at static initialisation). Without a link,
// objects have no network objects and no game is ever told anything.
#pragma once

#include <cstdint>

class Abstract;
class MultiplayerNetObject;  // Multiplayer/MultiplayerNetObject.h

class NetworkLink {
public:
    virtual ~NetworkLink() = default;

    // True while a multiplayer game runs (the program-wide game pointer is set).
    virtual bool IsGameRunning() const = 0;
    // MultiplayerGame::RemoveNetEntity on the running game.
    virtual void RemoveNetEntity(Abstract* object) = 0;
    // MultiplayerGame::RemovePlayerEntity on the running game.
    virtual void RemovePlayerEntity(MultiplayerNetObject* netObject) = 0;

    // A new network object linked to its entity, holding kind, id, value, the entity's serial
    // number and the state byte.
    virtual MultiplayerNetObject* CreateNetObject(Abstract* entity, uint8_t kind, uint32_t id,
                                                  uint32_t value, uint32_t serial,
                                                  uint8_t state) = 0;
    virtual void DeleteNetObject(MultiplayerNetObject* netObject) = 0;
    // The network object's dead flag: set once the object is gone from the network.
    virtual bool IsDead(const MultiplayerNetObject* netObject) const = 0;
};

void SetNetworkLink(NetworkLink* link);
NetworkLink* GetNetworkLink();
