// Online matchmaking of a multiplayer game through the lobby service: it starts the kit,
// authenticates anonymously and connects to the lobby; a host registers its game as a session, a
// client searches sessions back to back (each search rebuilding the network interface's server
// list), selects one and joins it; the service's introduction opens the way to the host, whose
// address becomes the client game's join address. After `Start` all of its work runs on its pump
// thread, one step every 10 ms. One lock guards its flags, its lists and the kit between that
// thread and the main thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Multiplayer/CMatchMakingInfo.h"
#include "Multiplayer/CPacketInteceptor.h"
#include "Multiplayer/PerfTimer.h"
#include "platform/matchmaking/MatchKit.h"

class MultiplayerGame;

class CMatchMaker : public mm::ConnectionListener {
public:
    enum eStatus : int32_t {
        STATUS_NOT_CONNECTED = 0,
        STATUS_CONNECTING = 1,
        STATUS_CONNECTED = 2,
        STATUS_SEARCHING = 3,
        STATUS_CONNECT_FAILED = 4,
        STATUS_REGISTERING = 5,
        STATUS_SESSION_CREATED = 6,
    };
    // The numbers the kit is given: the authentication service's, the session's byte fields,
    // its value, and the search's two values.
    static constexpr uint32_t kAuthNumber = 83;
    static constexpr uint8_t kSessionBytes[4] = {2, 0, 10, 10};
    static constexpr uint32_t kSessionValue = 30;
    static constexpr uint32_t kSearchValues[2] = {25, 1};
    static constexpr double kConnectSeconds = 15.0;
    static constexpr uint32_t kPumpIntervalMs = 10;

    CMatchMaker();
    ~CMatchMaker() override;
    CMatchMaker(const CMatchMaker&) = delete;
    CMatchMaker& operator=(const CMatchMaker&) = delete;

    // The kit each start makes (default: the kit on a UDP socket); tests give one on the
    // headless network.
    void SetKitMaker(std::function<std::unique_ptr<mm::Kit>()> make) { m_MakeKit = std::move(make); }

    // Reset, then the pump thread with the game as its argument.
    void StartPumpThread(MultiplayerGame* game);
    // Clears every flag and task; refused (false) while a pump thread is alive.
    bool Reset();
    bool Start();
    void Stop();
    int32_t GetStatus();
    void Pump();
    void SelectSession(size_t index);
    std::optional<CMatchMakingInfo> GetSessionAddress();
    bool JoinSession(const CMatchMakingInfo& session);
    // The kit's report of a new peer connection.
    void onConnection(const mm::ConnectionRef& connection) override { OnConnection(connection); }
    void OnConnection(const mm::ConnectionRef& connection);

    // The screens' requests.
    void SetSearchRequested(bool set);
    void SetRegistrationRequested(bool set);
    bool IsStopping() const { return m_Stopping; }
    bool IsStarted();
    bool IsPumpThreadAlive() const { return m_Thread.joinable(); }
    std::vector<CMatchMakingInfo> GetSessionList();
    mm::Kit* GetKit() { return m_Kit.get(); }

    // The pump thread's loop: a step every 10 ms until the game's matchmaker stops.
    static void MatchMakerPumpThread(MultiplayerGame* game);

private:
    void HostSession();
    void CheckHostResult();
    void StartSearch();
    void UpdateSearch();
    void AddSession(const CMatchMakingInfo& session);
    void StopLocked();
    // The routing switch of the running game's network interface, or null.
    net::RoutingSwitch* Routing() const;
    void TakeQueues();

    std::mutex m_Lock;
    std::function<std::unique_ptr<mm::Kit>()> m_MakeKit;
    std::unique_ptr<mm::Kit> m_Kit;
    std::thread m_Thread;

    bool m_Started = false;
    std::atomic<bool> m_Stopping{false};
    mm::ConnectionRef m_HostConnection;
    std::unique_ptr<PerfTimer> m_ConnectTimer;
    double m_ConnectSeconds = kConnectSeconds;
    bool m_HasMatchMaking = false;
    mm::TaskRef m_RegistrationTask;
    bool m_SessionCreated = false;
    bool m_ConnectPending = false;
    mm::TaskRef m_DeletionTask;
    mm::TaskRef m_SearchTask;
    bool m_Connected = false;
    bool m_IsHost = false;
    bool m_SessionSelected = false;
    bool m_SearchRequested = false;
    bool m_RegistrationRequested = false;
    CMatchMakingInfo m_Session;
    std::vector<CMatchMakingInfo> m_SessionList;
    CPacketInteceptor m_Interceptor;
    mm::Address m_Lobby;
};
