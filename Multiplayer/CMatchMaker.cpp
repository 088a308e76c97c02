/*
 * Turns requests made on other threads into lobby work done in small steps. The setters only raise
 * a flag under m_Lock; Pump sees it, hands the kit a task, polls that task on later steps and
 * writes the outcome into the flags from which GetStatus derives its answer. StartPumpThread comes
 * before Start, since it resets the state and would clear m_Started again; until Start succeeds,
 * Pump returns at once. m_Session serves both roles: the host's own registered session, or the one
 * a client selected.
 */
#include "Multiplayer/CMatchMaker.h"

#include <cstdio>

#include "Multiplayer/MultiplayerGame.h"
#include "Multiplayer/MultiplayerNetInterface.h"
#include "Multiplayer/ServerRecord.h"
#include "platform/matchmaking/MatchAddress.h"
#include "platform/os/Os.h"

CMatchMaker::CMatchMaker() { Reset(); }

CMatchMaker::~CMatchMaker() {
    // Its game stops it first; a thread left alive is still ended before the fields go.
    m_Stopping = true;
    if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id()) m_Thread.join();
    // Reached only when the destructor runs on the pump thread, which cannot join itself;
    // destroying a thread object that is still joinable would end the program.
    if (m_Thread.joinable()) m_Thread.detach();
}

// A thread that has finished but was not joined still counts as joinable, so after a lost network
// ended the loop this refuses until Stop or StartPumpThread has joined it. The kit, m_Session and
// the session list keep their contents.
bool CMatchMaker::Reset() {
    if (m_Thread.joinable()) return false;
    std::lock_guard hold(m_Lock);
    m_Started = false;
    m_Stopping = false;
    m_Connected = false;
    m_SessionCreated = false;
    m_IsHost = false;
    m_SessionSelected = false;
    m_SearchRequested = false;
    m_RegistrationRequested = false;
    m_ConnectPending = false;
    m_HasMatchMaking = false;
    m_RegistrationTask.reset();
    m_SearchTask.reset();
    m_DeletionTask.reset();
    // The default wait, unless a setting (a test's) makes it shorter or longer.
    m_ConnectSeconds = mm::LoginSecondsSetting(kConnectSeconds);
    m_ConnectTimer = std::make_unique<PerfTimer>(m_ConnectSeconds);
    return true;
}

void CMatchMaker::StartPumpThread(MultiplayerGame* game) {
    // A previous run's thread has ended (or is told to) before the state is cleared.
    if (m_Thread.joinable()) {
        m_Stopping = true;
        if (m_Thread.get_id() != std::this_thread::get_id()) m_Thread.join();
    }
    // Clears m_Stopping, which the join above needed set; left true, the new loop would return at
    // its first check.
    Reset();
    m_Thread = std::thread(MatchMakerPumpThread, game);
}

void CMatchMaker::MatchMakerPumpThread(MultiplayerGame* game) {
    for (;;) {
        plat::SleepMilliseconds(kPumpIntervalMs);
        if (!game || game->GetMatchMaker().IsStopping()) return;
        game->GetMatchMaker().Pump();
        if (game->GetMatchMaker().IsStopping()) return;
    }
}

net::RoutingSwitch* CMatchMaker::Routing() const {
    MultiplayerGame* game = MultiplayerGame::GetRunning();
    MultiplayerNetInterface* in = game ? game->GetNetInterface() : nullptr;
    return in ? in->getRouting() : nullptr;
}

// Run again on each step because the running game's interface can appear or go; null queues keep
// the interceptor from holding on to old ones.
void CMatchMaker::TakeQueues() {
    net::RoutingSwitch* routing = Routing();
    if (routing) m_Interceptor.SetQueues(&routing->outgoing(), &routing->incoming());
    else m_Interceptor.SetQueues(nullptr, nullptr);
}

// True means the kit is set up, not that the lobby answered: GetStatus tells that. Calling it
// while started changes nothing. After a stop, Reset must run first, as StopLocked drops the timer
// used here. m_Lock is held throughout, so the pump and status calls wait.
bool CMatchMaker::Start() {
    std::lock_guard hold(m_Lock);
    if (m_Started) return true;
    m_Kit = m_MakeKit ? m_MakeKit() : std::make_unique<mm::Kit>();
    m_Kit->init(true);
    mm::NetStartParams params;
    params.localPort = mm::kKitPort;
    mm::PlatformInit(params);
    params.leadingFlag = 1;
    // A lobby that never answers shows as connecting until the timer runs out.
    m_ConnectPending = true;
    m_ConnectTimer->Start();
    // Up to 1000 pumps without a sleep between them. If the network is still not ready, the lobby
    // steps below are skipped, and Pump does not make up for them.
    if (m_Kit->netStart(params) && m_Kit->netStatus() == mm::Kit::kNetStarting) {
        for (int i = 0; i < 1000 && m_Kit->netStatus() == mm::Kit::kNetStarting; ++i) m_Kit->netPump();
    }
    if (m_Kit->netStatus() == mm::Kit::kNetReady) {
        // Fixed once here: the server game must exist before Start, or Pump never registers a
        // session for it.
        m_IsHost = MultiplayerServerGame::Get() != nullptr;
        const mm::Address service = mm::LobbyAddressSetting();
        mm::AuthInfo auth;
        m_Kit->authenticateAnonymous(service, kAuthNumber, auth);
        // Bounded by the kit's tries: each pump resends when due.
        for (int i = 0; i < 100000 && m_Kit->isAuthBusy(); ++i) {
            m_Kit->authPump();
            if (m_Kit->isAuthBusy()) plat::SleepMilliseconds(1);
        }
        m_Lobby = service;
        m_Kit->lobbyConnect(m_Lobby, auth);
    }
    TakeQueues();
    m_Interceptor.SetKit(m_Kit.get());
    if (!m_Kit->hasConnectionStore()) return false;
    m_Kit->registerListener(this);
    m_Kit->registerInterceptor(&m_Interceptor);
    m_Started = true;
    return true;
}

void CMatchMaker::Pump() {
    std::lock_guard hold(m_Lock);
    if (!m_Started || !m_Kit) return;
    if (m_Kit->netStatus() == mm::Kit::kNetLost) {
        // StopLocked, not Stop: the lock is already held here, and std::mutex cannot be taken
        // twice by one thread. The stop flag it sets also ends the thread's loop.
        StopLocked();
        return;
    }
    m_Kit->netPump();
    TakeQueues();
    net::RoutingSwitch* routing = Routing();
    if (routing && routing->isOn()) {
        // interceptPacket relies on its caller for this queue's lock, so it is held around the
        // whole dispatch. It is released before FlushOutgoing takes the outgoing queue's lock.
        std::lock_guard incoming(routing->incoming().mutex());
        m_Kit->receiveAndDispatchAll();
    } else {
        m_Kit->receiveAndDispatchAll();
    }
    if (m_Kit->lobbyStatus() == mm::Kit::kLobbyConnected) {
        m_Connected = true;
        if (!m_HasMatchMaking) m_HasMatchMaking = m_Kit->hasMatchMaking();
        if (m_IsHost && m_Connected && m_RegistrationRequested && !m_RegistrationTask && !m_SessionCreated)
            HostSession();
        CheckHostResult();
        // UpdateSearch drops a finished task, so the next step starts another search while one is
        // wanted; selecting a session ends the cycle.
        if (m_SearchRequested && m_Connected && !m_SessionSelected && !m_SearchTask) StartSearch();
        UpdateSearch();
    }
    if (routing && routing->isOn()) m_Interceptor.FlushOutgoing();
    m_Kit->sendAll();
}

// The first match wins, so a search hides a registration. The timer only shapes the answer: with a
// limit of 15 seconds, 14.9 gives STATUS_CONNECTING and 15.0 STATUS_CONNECT_FAILED, yet the pump
// keeps going and a late lobby connection still turns it into a connected state.
int32_t CMatchMaker::GetStatus() {
    std::lock_guard hold(m_Lock);
    if (!m_Connected) {
        if (!m_ConnectPending) return STATUS_NOT_CONNECTED;
        return m_ConnectTimer && m_ConnectTimer->ElapsedSeconds() >= m_ConnectSeconds ? STATUS_CONNECT_FAILED
                                                                                     : STATUS_CONNECTING;
    }
    // The request counts as well as the task; otherwise the status would flicker to connected
    // between two searches.
    if (m_SearchTask || m_SearchRequested) return STATUS_SEARCHING;
    if (m_RegistrationTask && !m_SessionCreated) return STATUS_REGISTERING;
    return m_SessionCreated ? STATUS_SESSION_CREATED : STATUS_CONNECTED;
}

void CMatchMaker::HostSession() {
    MultiplayerServerGame* server = MultiplayerServerGame::Get();
    if (!server) return;
    m_Session.SetFromHost(83, m_Kit->getLocalCommonAddress(), kSessionBytes[0], kSessionBytes[1], kSessionBytes[2],
                          kSessionBytes[3], server->GetHostPlayerName(), kSessionValue, server->GetLevelKey(),
                          uint32_t(server->GetGameType()));
    m_RegistrationTask = m_Kit->createSession(m_Session);
}

void CMatchMaker::CheckHostResult() {
    if (!m_RegistrationTask || m_RegistrationTask->getStatus() != mm::RemoteTask::kDone) return;
    mm::CreateResult result;
    if (m_RegistrationTask->getResult(result)) {
        m_SessionCreated = true;
        m_RegistrationRequested = false;
        // StopLocked needs this id to remove the key and to delete the session.
        m_Session.setSession(result.id, result.key);
        m_Kit->putKey(result.id, result.key);
    } else {
        // The lobby screen asks again on its next update: the registration is tried again.
        m_RegistrationRequested = false;
    }
    m_RegistrationTask.reset();
}

void CMatchMaker::StartSearch() {
    m_SearchTask = m_Kit->findSessionsByGameType(kSearchValues[0], kSearchValues[1]);
}

// A finished search waits here until a client game exists. On failure the previous lists stay as
// they were; either way the task is then dropped, which lets Pump search again.
void CMatchMaker::UpdateSearch() {
    MultiplayerClientGame* client = MultiplayerClientGame::Get();
    if (!client || !m_SearchTask || m_SearchTask->getStatus() != mm::RemoteTask::kDone) return;
    std::vector<CMatchMakingInfo> found(mm::kMaxResults);
    mm::MatchMakingInfo* slots[mm::kMaxResults];
    for (size_t i = 0; i < mm::kMaxResults; ++i) slots[i] = &found[i];
    size_t count = 0;
    if (m_SearchTask->getResult(slots, mm::kMaxResults, count)) {
        std::vector<std::unique_ptr<ServerRecord>> records;
        m_SessionList.clear();
        for (size_t i = 0; i < count; ++i) {
            const CMatchMakingInfo& session = found[i];
            const mm::Address host = session.getHostAddress() ? *session.getHostAddress() : mm::Address();
            m_Kit->registerHost(host, session.getSessionId());
            auto record = std::make_unique<ServerRecord>();
            record->address = net::Address(host.toString().substr(0, 22));
            record->serverName = session.getServerName();
            record->version = ServerRecord::kProtocolVersion;
            record->levelDisplayName = session.getLevelName();
            record->levelKey = session.getLevelName();
            // The joiner plays by the session's rules: its board and its lobby follow the type.
            record->gameType = session.getGameType();
            record->maxPlayers = session.getByteField(0);
            record->playerCount = session.getByteField(1);
            record->ping = 0;
            records.push_back(std::move(record));
            // Filled in the same order as the records, so an index into the list handed to the
            // interface also fits m_SessionList, which SelectSession reads.
            AddSession(session);
        }
        // One replacement, so that the screen never reads a half-built list.
        if (MultiplayerNetInterface* in = client->GetNetInterface()) in->ReplaceServerList(std::move(records));
    }
    m_SearchTask.reset();
}

void CMatchMaker::AddSession(const CMatchMakingInfo& session) { m_SessionList.push_back(session); }

// Keeps a copy, because a later finished search clears the list. An index past the end leaves the
// earlier selection in place.
void CMatchMaker::SelectSession(size_t index) {
    std::lock_guard hold(m_Lock);
    if (index >= m_SessionList.size()) return;
    m_Session = m_SessionList[index];
    m_SessionSelected = true;
}

std::optional<CMatchMakingInfo> CMatchMaker::GetSessionAddress() {
    std::lock_guard hold(m_Lock);
    if (!m_SessionSelected) return std::nullopt;
    return m_Session;
}

bool CMatchMaker::JoinSession(const CMatchMakingInfo& session) {
    std::lock_guard hold(m_Lock);
    if (!m_Kit || !m_Started) return false;
    m_Kit->putKey(session.getSessionId(), session.getSessionKey());
    const mm::Address host = session.getHostAddress() ? *session.getHostAddress() : mm::Address();
    m_HostConnection = m_Kit->getConnection(host, session.getSessionId());
    return m_Kit->connect(m_HostConnection);
}

// Takes no m_Lock: if the kit calls this from the dispatch inside Pump, the lock is already held
// and taking it again would deadlock. Without a client game the report is ignored.
void CMatchMaker::OnConnection(const mm::ConnectionRef& connection) {
    if (!connection) return;
    const std::string text = connection->getAddress().toString().substr(0, 100);
    const net::Address address("IP:" + text);
    if (MultiplayerClientGame* client = MultiplayerClientGame::Get()) {
        if (!client->GetNetInterface()) client->Connect(net::Address("IP:any:0"));
        if (MultiplayerNetInterface* in = client->GetNetInterface()) in->RequestJoin(address);
        client->SetLinkEstablished(true);
    }
}

void CMatchMaker::SetSearchRequested(bool set) {
    std::lock_guard hold(m_Lock);
    m_SearchRequested = set;
}

void CMatchMaker::SetRegistrationRequested(bool set) {
    std::lock_guard hold(m_Lock);
    m_RegistrationRequested = set;
}

bool CMatchMaker::IsStarted() {
    std::lock_guard hold(m_Lock);
    return m_Started;
}

std::vector<CMatchMakingInfo> CMatchMaker::GetSessionList() {
    std::lock_guard hold(m_Lock);
    return m_SessionList;
}

// Joins before locking: the pump thread takes m_Lock in its step, so joining with it held could
// wait for ever. On the pump thread itself the join is skipped and the loop ends after the step.
void CMatchMaker::Stop() {
    m_Stopping = true;
    // The pump thread ends after its step; the kit goes down only once it has.
    if (m_Thread.joinable() && m_Thread.get_id() != std::this_thread::get_id()) m_Thread.join();
    std::lock_guard hold(m_Lock);
    StopLocked();
}

// The caller holds m_Lock. The kit object itself stays until the next Start replaces it.
void CMatchMaker::StopLocked() {
    m_Stopping = true;
    net::RoutingSwitch* routing = Routing();
    if (m_Kit && m_Kit->netStatus() == mm::Kit::kNetReady) {
        // What the network kit queued last (a leaving player's farewell) still goes out.
        if (routing && routing->isOn()) m_Interceptor.FlushOutgoing();
        m_Kit->removeKey(m_Session.getSessionId());
        // m_SessionCreated is set only for a host. A client's m_Session carries the id of the
        // session it selected, which must not be deleted because that client leaves.
        if (m_Kit->lobbyStatus() == mm::Kit::kLobbyConnected && m_SessionCreated)
            m_DeletionTask = m_Kit->deleteSession(m_Session.getSessionId());
        m_Kit->lobbyDisconnect();
        // Comes before netStop, so that whatever the deletion and the disconnect may have queued
        // can still leave.
        m_Kit->sendAll();
        m_Kit->netStop();
    }
    if (m_Kit) m_Kit->quit();
    m_ConnectTimer.reset();
    m_Started = false;
    if (routing) routing->setOn(false);
    m_Interceptor.SetKit(nullptr);
}
