/*
 * Carries a player from connect request to departure. The request brings the name and is refused
 * when no game is hosted or the game is full; the accept takes the player id and entity serial
 * back. Once established, the server side creates its scope object, claims a slot and announces
 * the player, while the client side only sets its ghosting direction and tells its game.
 * Termination frees the slot on the server or opens the error screen on a client, and the end of
 * the link takes link and scope object off the running game. Both sides run the same class, so the
 * handlers ask which game exists before acting.
 */
#include "Multiplayer/MultiplayerLink.h"

#include <algorithm>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerHost.h"
#include "Multiplayer/MultiplayerNetObject.h"
#include "Multiplayer/ScopedNetObjects.h"
#include "core/Abstract.h"
#include "core/ObjectRegistry.h"
#include "platform/net/BitStream.h"

// Registered with the kit under the name the peers know it by.
::net::NetClassRepInstance<MultiplayerScope> MultiplayerScope::s_NetClassRep("Multiplayer", ::net::kGameGroupMask,
                                                                             ::net::NetClassType::Object, 0);
NET_IMPLEMENT_NETCONNECTION(MultiplayerLink);

namespace {

// Null when the host entry is not installed, when the id has no entity, or when the registry no
// longer finds the entity live. Callers must test the result on each use.
Abstract* PlayerEntity(int32_t playerId) {
    const auto& find = GetMultiplayerHost().findPlayerEntity;
    return find ? ObjectRegistry::Instance().FindLive(find(playerId)) : nullptr;
}

// Without an installed string table the key itself is shown, so a message line is never blank for
// that reason.
std::string UiText(const char* key) {
    const auto& text = GetMultiplayerHost().uiText;
    return text ? text(key) : std::string(key);
}

}  // namespace

// "Ann" and "joined" give "Ann joined"; an empty name leaves the leading blank.
std::string JoinLine(const std::string& name, const std::string& text) {
    return name + " " + text;
}

// ---- The scope object -------------------------------------------------------------------

MultiplayerScope::MultiplayerScope() {
    setGhostable(true);
}

// m_Listed is set only by onGhostAdd, so this covers a ghost deleted while still listed. A
// server's scope object is taken off the game's list by its link instead.
MultiplayerScope::~MultiplayerScope() {
    if (m_Listed)
        if (MultiplayerGame* game = MultiplayerGame::GetRunning()) game->RemoveScopeObject(this);
}

void MultiplayerScope::SetConnection(MultiplayerLink* link) {
    m_Connection = link;
}

MultiplayerLink* MultiplayerScope::GetConnection() const {
    return m_Connection;
}

void MultiplayerScope::performScopeQuery(net::GhostConnection* connection) {
    // Comes before the game check, so the client is shown this object even when there is no server
    // game to list the others.
    connection->objectInScope(this);
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    if (!game) return;
    // The connection ghosts at most 1024 objects, this one among them; the kit waits the rest
    // (and says so once).
    ForEachScopedNetObject(*game, [connection](MultiplayerNetObject* object) { connection->objectInScope(object); });
}

bool MultiplayerScope::onGhostAdd(net::GhostConnection*) {
    if (MultiplayerClientGame* game = MultiplayerClientGame::Get()) {
        game->AddScopeObject(this);
        m_Listed = true;
    }
    return true;
}

void MultiplayerScope::onGhostRemove() {
    if (!m_Listed) return;
    // Cleared first so that the destructor does not take the object off the list a second time.
    m_Listed = false;
    if (MultiplayerGame* game = MultiplayerGame::GetRunning()) game->RemoveScopeObject(this);
}

// ---- The link ---------------------------------------------------------------------------

MultiplayerLink::MultiplayerLink() = default;

MultiplayerLink::~MultiplayerLink() {
    DropScopeObject();
}

// The slot must point back at this very link. If the id's slot has since gone to another
// connection, the answer is null and this link cannot act on that player.
PlayerSlot* MultiplayerLink::GetSlot() const {
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    if (!game || m_PlayerId == 0) return nullptr;
    PlayerSlot* slot = game->FindPlayerSlot(m_PlayerId);
    return slot && slot->connection.Get() == this ? slot : nullptr;
}

void MultiplayerLink::writeConnectRequest(net::BitStream* stream) {
    stream->writeString(m_PlayerName);
}

bool MultiplayerLink::readConnectRequest(net::BitStream* stream, std::string& reason) {
    SetPlayerName(stream->readString());
    // A truncated request is refused with the reason left as it was; the name is not used further.
    if (!stream->isValid()) return false;
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    if (!game) {
        reason = "No game is hosted here";  // nobody would serve the player
        return false;
    }
    // With a limit of 4, a count of 3 passes and a count of 4 is refused. This check reserves
    // nothing: the slot is claimed later, in EstablishOnServer, which can still fail.
    if (game->GetPlayerCount() >= game->GetPlayerLimit()) {
        reason = net::kServerFullText;
        return false;
    }
    return true;
}

void MultiplayerLink::writeConnectAccept(net::BitStream* stream) {
    stream->writeU32(static_cast<uint32_t>(m_PlayerId));
    Abstract* entity = PlayerEntity(m_PlayerId);
    // Serial 0 stands for a player without a live entity.
    stream->writeU32(entity ? entity->GetSerialNumber() : 0u);
}

bool MultiplayerLink::readConnectAccept(net::BitStream* stream, std::string&) {
    const uint32_t id = stream->readU32();
    m_EntitySerial = stream->readU32();
    if (!stream->isValid()) return false;
    // Ids outside the slots' range would name no player; the accept is taken, the id is not.
    m_PlayerId = id >= 1 && id <= MultiplayerGame::kPlayerSlots ? static_cast<int32_t>(id) : 0;
    if (MultiplayerClientGame* game = MultiplayerClientGame::Get()) {
        game->SetLocalEntitySerial(m_EntitySerial);
        // An id of 0 leaves the game's own player number untouched, and the entity lookup below
        // then uses that number.
        if (m_PlayerId != 0) game->SetLocalPlayerNumber(m_PlayerId);
        game->SetJoined(true);
        game->SetConnectionAccepted(true);
        if (Abstract* entity = PlayerEntity(game->GetLocalPlayerNumber())) {
            game->SetLocalPlayerEntity(entity);
            if (const auto& bind = GetMultiplayerHost().bindLocalController) bind(entity);
        }
    }
    return true;
}

bool MultiplayerLink::onServerFull(const std::string&) {
    if (MultiplayerClientGame* game = MultiplayerClientGame::Get()) game->SetServerFull(true);
    return true;
}

void MultiplayerLink::onConnectionEstablished() {
    net::GhostConnection::onConnectionEstablished();
    // The initiator is the joining side. The accepting side takes the server path only while a
    // server game exists, which EstablishOnServer relies on when it uses the game unchecked.
    if (!isInitiator() && MultiplayerServerGame::Get())
        EstablishOnServer();
    else
        EstablishOnClient();
}

void MultiplayerLink::EstablishOnClient() {
    setGhostTo(true);
    setGhostFrom(false);
    if (MultiplayerClientGame* game = MultiplayerClientGame::Get()) game->SetLinkEstablished(true);
}

void MultiplayerLink::EstablishOnServer() {
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    m_Scope = std::make_unique<MultiplayerScope>();
    setGhostFrom(true);
    setGhostTo(false);
    activateGhosting();
    setScopeObject(m_Scope.get());
    m_Scope->SetConnection(this);
    if (game->AddPlayer(this) == 0) {
        // The count said there was room; the slots say otherwise.
        DropScopeObject();
        // The scope object is already gone here, and neither it nor the link was added to the
        // game's lists.
        disconnect(net::kServerFullText);
        return;
    }
    game->AddScopeObject(m_Scope.get());
    game->AddLink(this);
    m_Scope->SetPlayerId(m_PlayerId);
    AnnouncePlayer();
}

void MultiplayerLink::AnnouncePlayer() {
    MultiplayerServerGame* game = MultiplayerServerGame::Get();
    if (!game) return;
    Abstract* entity = PlayerEntity(m_PlayerId);
    if (!entity) return;
    const MultiplayerHost& host = GetMultiplayerHost();
    float at[3];
    // The point is filled in only when entityPosition succeeds, so the move depends on its result.
    // Only the height changes: (12, 3, 40) becomes (12, -1000, 40).
    if (host.entityPosition && host.setEntityPosition && host.entityPosition(entity, at)) {
        at[1] = kWaitingHeight;
        host.setEntityPosition(entity, at);
    }
    // Id 1 is the host's own player, which is not turned into a network-driven body here.
    if (m_PlayerId > 1) {
        game->InsertNetEntity(entity);
        entity->CreateNetObject(0, entity->GetSerialNumber(), 0, 1);
        if (MultiplayerNetObject* object = entity->GetNetObject()) object->SetPlayerId(m_PlayerId);
        // The joiner's player is another machine's here: it becomes a body the network moves.
        if (auto* player = dynamic_cast<MultiplayerNetEntity*>(entity)) player->OnNetSetUpPlayerBody();
    }
    game->ShowCenterMessage(JoinLine(m_PlayerName, UiText("UI_MP_JOINED_GAME")), true);
}

void MultiplayerLink::onConnectionTerminated(net::TerminationReason, const std::string&) {
    if (MultiplayerServerGame* game = MultiplayerServerGame::Get()) {
        // No slot means the link never became a player or has already lost its place, so there is
        // nothing to free.
        if (!GetSlot()) return;
        // What the leaving player carried comes back; the player's entity is asked before it goes.
        Abstract* entity = PlayerEntity(m_PlayerId);
        const auto& drop = GetMultiplayerHost().dropCarriedObjective;
        // -1 means nothing was carried; 0 is a valid pickup index, hence the test for >= 0 below.
        const int32_t carried = entity && drop ? drop(entity) : -1;
        // A player without an entity leaves too: its slot would otherwise never be freed.
        game->RemovePlayer(this);
        // The drop is announced on the host player's networked object, since the leaver has just
        // been removed.
        Abstract* host = PlayerEntity(1);
        if (MultiplayerNetObject* object = host ? host->GetNetObject() : nullptr; object && carried >= 0)
            game->DropObjective(carried, object);
        return;
    }
    MultiplayerClientGame* game = MultiplayerClientGame::Get();
    // A link lost before the client is in a game opens no screen here.
    if (!game || !game->IsInGame()) return;
    SetConnectionLost(true);
    if (const auto& show = GetMultiplayerHost().showScreen) show(kConnectionErrorScreen);
    game->SetLinkEstablished(false);
}

void MultiplayerLink::onEnded() {
    net::GhostConnection::onEnded();
    // Runs on both sides, whichever kind of game is running.
    if (MultiplayerGame* game = MultiplayerGame::GetRunning()) game->RemoveLink(this);
    DropScopeObject();
}

// Can be called repeatedly: onEnded and the destructor both do, and the second call finds no
// object. The game's list is cleared before the object is destroyed, so it keeps no dangling
// pointer.
void MultiplayerLink::DropScopeObject() {
    if (!m_Scope) return;
    if (MultiplayerGame* game = MultiplayerGame::GetRunning()) game->RemoveScopeObject(m_Scope.get());
    m_Scope->SetConnection(nullptr);
    m_Scope.reset();
}
