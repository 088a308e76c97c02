// A player's connection: one on a client towards the server, one on the server per client. The
// link carries the game's part of the connect handshake (the player's name one way, the player id
// and the entity's serial the other, or "SERVER_FULL"), turns an established connection into a
// player of the server game and a lost one into a player leaving or, on a client in a game, into
// the connection-error screen.
//
// Beside each server link stands a scope object (known to the kit as "Multiplayer"): the
// connection's scope object, whose scope query shows the client itself and the networked object
// of every networked entity.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/net/GhostConnection.h"
#include "platform/net/NetObject.h"

class MultiplayerLink;
struct PlayerSlot;

// The screens a client's link opens: the connection was lost in a game, the server was full.
inline constexpr int kConnectionErrorScreen = 10;
inline constexpr int kServerFullScreen = 11;

class MultiplayerScope : public net::NetObject {
    NET_DECLARE_CLASS(MultiplayerScope)
public:
    MultiplayerScope();
    ~MultiplayerScope() override;

    void SetName(const std::string& name) { m_Name = name.substr(0, 255); }
    const std::string& GetName() const { return m_Name; }
    void SetPlayerId(int32_t id) { m_PlayerId = id; }
    int32_t GetPlayerId() const { return m_PlayerId; }
    // The server link this object scopes for; null on clients.
    void SetConnection(MultiplayerLink* link);
    MultiplayerLink* GetConnection() const;

    void performScopeQuery(net::GhostConnection* connection) override;
    // On a client: the game learns of the object while its ghost lives.
    bool onGhostAdd(net::GhostConnection* connection) override;
    void onGhostRemove() override;

private:
    std::string m_Name;
    int32_t m_PlayerId = 0;
    MultiplayerLink* m_Connection = nullptr;  // cleared by the link when it goes
    bool m_Listed = false;
};

class MultiplayerLink : public net::GhostConnection {
    NET_DECLARE_CLASS(MultiplayerLink)
public:
    static constexpr size_t kMaxNameLength = 255;
    // The height a joiner's entity waits at until its player enters the round.
    static constexpr float kWaitingHeight = -1000.0f;

    MultiplayerLink();
    ~MultiplayerLink() override;

    void SetPlayerName(const std::string& name) { m_PlayerName = name.substr(0, kMaxNameLength); }
    const std::string& GetPlayerName() const { return m_PlayerName; }
    int32_t GetPlayerId() const { return m_PlayerId; }
    void SetPlayerId(int32_t id) { m_PlayerId = id; }
    // The entity serial the accept carried (client).
    uint32_t GetEntitySerial() const { return m_EntitySerial; }
    // The server game's slot of this link's player while it holds this link, else null.
    PlayerSlot* GetSlot() const;
    MultiplayerScope* GetScopeObject() const { return m_Scope.get(); }

    // Server: the player's entity gets its networked object again (for ids above 1) and its
    // joining is announced.
    void AnnouncePlayer();

    void writeConnectRequest(net::BitStream* stream) override;
    bool readConnectRequest(net::BitStream* stream, std::string& reason) override;
    void writeConnectAccept(net::BitStream* stream) override;
    bool readConnectAccept(net::BitStream* stream, std::string& reason) override;
    void onConnectionEstablished() override;
    void onConnectionTerminated(net::TerminationReason reason, const std::string& text) override;
    bool onServerFull(const std::string& reason) override;

private:
    friend class MultiplayerScope;
    void EstablishOnServer();
    void EstablishOnClient();
    void onEnded() override;
    void DropScopeObject();

    std::string m_PlayerName;
    int32_t m_PlayerId = 0;
    uint32_t m_EntitySerial = 0;
    std::unique_ptr<MultiplayerScope> m_Scope;  // server: listed in the game while the link is up
};

// The join or leave line: the name, a blank, the text.
std::string JoinLine(const std::string& name, const std::string& text);
