// Several processes of the game played together on loopback: each `tolvenar` runs headless
// (the recording device, the headless mixer, the frames' own clock, the fixed random sequence),
// on its own installation copy, documents folder and input script, bound to its own 127.0.0.x
// address. The processes run at once; what each prints is read line by line as it comes, so
// the test can wait on a process's stage lines (a screen reached, a player listed, a round
// over) rather than on the wall clock. Every process is bounded: its script's waits have limits,
// and an alarm ends one that hangs. When one process fails (a script stopped, a non-zero exit)
// the harness ends the others, and a failure prints each process's last lines and keeps each
// one's whole output in a file (the report names it): what led up to a failure seldom fits in
// the last lines of four processes.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/entry/GameProcess.h"
#include "tests/entry/InputScript.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/SharedReachReport.h"
#include "tests/support/TempFolder.h"

namespace mptest {

using Settings = std::vector<std::pair<std::string, std::string>>;

// One game process of a multiplayer run.
class GameMachine {
public:
    GameMachine(std::string name, std::string address)
        : m_Name(std::move(name)), m_Address(std::move(address)), m_Data("mp" + m_Name + "data", SampleDataCopy::From::kCompiled),
          m_Home("mp" + m_Name) {}
    ~GameMachine() {
        Stop();
        if (m_Reader.joinable()) m_Reader.join();
    }
    GameMachine(const GameMachine&) = delete;
    GameMachine& operator=(const GameMachine&) = delete;

    const std::string& Name() const { return m_Name; }
    const std::string& Address() const { return m_Address; }
    const SampleDataCopy& Data() const { return m_Data; }

    // The process runs in that network namespace (`ip netns exec`), bound to any:3307 there,
    // its address being the namespace's own.
    void SetNamespace(const std::string& name) { m_Namespace = name; }
    bool InNamespace() const { return !m_Namespace.empty(); }
    // The process writes its reach report for the reach test, handed over under `run` when the
    // test passes (SharedReachReport). Before Start.
    void ShareReach(const std::string& run) { m_Reach.emplace(run); }

    // Starts the program on the script; the settings come on top of the harness's own.
    void Start(const InputScript& script, Settings more, unsigned limitSeconds) {
        if (m_Namespace.empty()) more.insert(more.begin(), {"TOLVENAR_NET_BIND", m_Address});
        if (m_Reach) more.push_back(m_Reach->Variable());
        const PreparedRun run = PrepareScriptedGame(m_Data.Path(), m_Home.Path(), script.Text(), {}, more);
        int out[2];
        if (pipe(out) != 0) return;
        m_Pid = fork();
        if (m_Pid == 0) {
            close(out[0]);
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(out[1]);
            if (chdir(m_Data.Path().c_str()) != 0) _exit(126);
            for (const auto& [name, value] : run.variables) setenv(name.c_str(), value.c_str(), 1);
            alarm(limitSeconds);
            std::vector<char*> argv;
            static char ip[] = "ip", netns[] = "netns", exec[] = "exec";
            if (!m_Namespace.empty()) argv = {ip, netns, exec, const_cast<char*>(m_Namespace.c_str())};
            argv.push_back(const_cast<char*>(GAME_EXECUTABLE));
            for (const std::string& a : run.arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            if (!m_Namespace.empty())
                execvp("ip", argv.data());
            else
                execv(GAME_EXECUTABLE, argv.data());
            _exit(127);
        }
        close(out[1]);
        if (m_Pid < 0) {
            close(out[0]);
            return;
        }
        m_Reader = std::thread([this, fd = out[0]] { Read(fd); });
    }

    // Waits until the process has printed a line holding `text` (true), or has ended or failed
    // without it, or `limitSeconds` passed (false): the limit only stops a run that went wrong.
    bool WaitForLine(const std::string& text, unsigned limitSeconds = 120) {
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(limitSeconds), [&] {
            return m_Output.find(text) != std::string::npos || m_Ended || FailedLocked();
        }) && m_Output.find(text) != std::string::npos;
    }
    // Waits for the process to end by itself; its exit code, -1 when a signal ended it.
    int Wait() {
        if (m_Reader.joinable()) m_Reader.join();
        if (m_Pid > 0 && !m_Reaped) {
            int status = 0;
            if (waitpid(m_Pid, &status, 0) == m_Pid) m_ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_Reaped = true;
        }
        return m_ExitCode;
    }
    // Ends a process still running (the others' failure: nothing is left to hang).
    void Stop() {
        if (m_Pid > 0 && !m_Reaped && !Ended()) kill(m_Pid, SIGKILL);
    }
    // A machine never started (a joiner the host did not take before it) has ended too, or a run
    // that stopped starting would wait for it for ever.
    bool Ended() {
        if (m_Pid < 0) return true;
        std::lock_guard lock(m_Mutex);
        return m_Ended;
    }
    // The script stopped (a wait not met, a name that names nothing), or the game could not bind
    // its address (another run holds it, and this run's peers would reach that run instead): the
    // process failed. A host that cannot bind stays on its create-server screen, and its joiners
    // find nobody; the run would otherwise sit out their waits.
    bool Failed() {
        std::lock_guard lock(m_Mutex);
        return FailedLocked();
    }
    std::string Output() {
        std::lock_guard lock(m_Mutex);
        return m_Output;
    }
    bool Said(const std::string& text) { return Output().find(text) != std::string::npos; }
    // The process's last lines, for a failure's report.
    std::string LastLines(size_t count = 25) {
        const std::string out = Output();
        size_t at = out.size();
        for (size_t n = 0; n <= count && at > 0; ++n) {
            const size_t before = out.rfind('\n', at - 1);
            if (before == std::string::npos) return out;
            if (n < count) at = before;
        }
        return out.substr(at == 0 ? 0 : at + 1);
    }
    // Each line that starts with `prefix`, in order.
    std::vector<std::string> LinesStartingWith(const std::string& prefix) {
        std::vector<std::string> lines;
        std::istringstream in(Output());
        for (std::string line; std::getline(in, line);)
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        return lines;
    }

private:
    bool FailedLocked() const {
        return m_Output.find("Input script: stopped") != std::string::npos ||
               m_Output.find("Network: cannot bind") != std::string::npos;
    }
    void Read(int fd) {
        char buffer[4096];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0) {
            std::lock_guard lock(m_Mutex);
            m_Output.append(buffer, size_t(n));
            m_Changed.notify_all();
        }
        close(fd);
        std::lock_guard lock(m_Mutex);
        m_Ended = true;
        m_Changed.notify_all();
    }

    std::string m_Name, m_Address, m_Namespace;
    SampleDataCopy m_Data;
    TempFolder m_Home;
    pid_t m_Pid = -1;
    bool m_Reaped = false;
    int m_ExitCode = -1;
    std::thread m_Reader;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::string m_Output;
    bool m_Ended = false;
    // Handed over as the machine goes, once the destructor's body has ended its process.
    std::optional<SharedReachReport> m_Reach;
};

// What a wait said it found, the n-th time it was met (the first by default), without the
// script's clock, which differs from machine to machine.
inline std::string Found(GameMachine& machine, const std::string& wait, size_t n = 0) {
    const auto lines = machine.LinesStartingWith("Input script: " + wait + " at ");
    if (lines.size() <= n) return "(" + wait + " not met " + std::to_string(n + 1) + " times)";
    return lines[n].substr(lines[n].find(" ms") + 3);
}

// The machines of one run.
class MultiplayerRun {
public:
    GameMachine& Add(const std::string& name, const std::string& address) {
        m_Machines.push_back(std::make_unique<GameMachine>(name, address));
        return *m_Machines.back();
    }
    GameMachine& operator[](size_t i) { return *m_Machines[i]; }
    size_t Size() const { return m_Machines.size(); }
    // Every machine's reach report handed to the reach test when the test passes: machine i's
    // as "<run>-<i>". Once the machines are added, before they start.
    void ShareReach(const std::string& run) {
        for (size_t i = 0; i < m_Machines.size(); ++i) m_Machines[i]->ShareReach(run + "-" + std::to_string(i));
    }

    // Waits for every process to end. The first to fail ends the others at once: their scripts
    // wait on a peer that is not coming, and would otherwise sit out their limits.
    void WaitAll() {
        for (bool running = true; running;) {
            running = false;
            for (auto& machine : m_Machines) {
                if (machine->Failed()) StopAll();
                if (!machine->Ended()) running = true;
            }
            if (running) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (auto& machine : m_Machines) machine->Wait();
    }
    void StopAll() {
        for (auto& machine : m_Machines) machine->Stop();
    }
    // Starts the host (the first machine) and then each client in turn, once the host has taken
    // the one before it: each joiner's number, and so its first spawn point, is its place in
    // line. Each client finds the host by its discovery address, or in a network namespace by
    // a real broadcast. `settings`, when given, adds each machine's own (the host is machine 0).
    // A joiner the host never takes ends the starting; the waits that follow say why.
    void StartJoinersInTurn(const InputScript& hostScript, const std::function<InputScript(int)>& clientScript,
                            unsigned limitSeconds, const std::function<Settings(int)>& settings = {}) {
        GameMachine& host = *m_Machines[0];
        host.Start(hostScript, settings ? settings(0) : Settings{}, limitSeconds);
        for (size_t i = 1; i < m_Machines.size(); ++i) {
            Settings more = settings ? settings(int(i)) : Settings{};
            if (!m_Machines[i]->InNamespace()) more.emplace_back("TOLVENAR_NET_DISCOVERY", host.Address() + ":3307");
            m_Machines[i]->Start(clientScript(int(i)), more, limitSeconds);
            if (!host.WaitForLine("Network: player " + std::to_string(i + 1) + " is " + m_Machines[i]->Name(), 120))
                break;
        }
    }
    // Every process to its end (WaitAll): true when each exited 0, else the first that did not,
    // by name. `report` is given every machine's last lines, for this failure and the checks
    // that follow.
    ::testing::AssertionResult PlayedThrough(std::string& report) {
        WaitAll();
        report = Report();
        for (auto& machine : m_Machines)
            if (const int code = machine->Wait(); code != 0)
                return ::testing::AssertionFailure() << machine->Name() << " exited " << code << report
                                                     << KeepOutputs();
        return ::testing::AssertionSuccess();
    }
    // The host and the joiners in turn (StartJoinersInTurn), played through.
    ::testing::AssertionResult PlayJoinersInTurn(const InputScript& hostScript,
                                                 const std::function<InputScript(int)>& clientScript,
                                                 unsigned limitSeconds, std::string& report) {
        StartJoinersInTurn(hostScript, clientScript, limitSeconds);
        return PlayedThrough(report);
    }
    // Every machine's whole output, each in a file of its own under failed_runs/<test>/ in the
    // working folder (the build tree's, under ctest), which outlives the run; the next failure of
    // the same test writes over them. The lines naming the files, for a failure's message.
    std::string KeepOutputs() {
        std::string name = "run";
        if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
            name = std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : name)
            if (c == '/') c = '_';
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::current_path(ec) / "failed_runs" / name;
        std::filesystem::create_directories(folder, ec);
        std::string text = "\n---- whole outputs ----";
        for (auto& machine : m_Machines) {
            const std::filesystem::path file = folder / (machine->Name() + ".log");
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << machine->Output();
            text += "\n" + machine->Name() + ": " + (out.good() ? file.string() : "(cannot write " + file.string() + ")");
        }
        return text;
    }
    // Every machine's last lines, for a failure's message.
    std::string Report() {
        std::string text;
        for (auto& machine : m_Machines)
            text += "\n---- " + machine->Name() + " (" + machine->Address() + "), exit " +
                    std::to_string(machine->Wait()) + ", last lines ----\n" + machine->LastLines();
        return text;
    }

private:
    std::vector<std::unique_ptr<GameMachine>> m_Machines;
};

// The readers whose fuzz seeds a hostile peer mutates: every packet reader of the network and the
// lobby service.
inline const std::vector<std::string>& HostileSeedTargets() {
    static const std::vector<std::string> targets = {"net_packet", "net_handshake", "net_info", "net_raw",
                                                     "net_ghost",  "net_rpc",       "net_join", "mm_session",
                                                     "mm_route",   "server_record"};
    return targets;
}

// A hostile peer on its own loopback address: datagrams mutated, with a fixed seed, from the
// seeds of the fuzz targets of the network's readers, thrown at the game processes' ports. The
// count is bounded; the datagrams go out at once.
class HostilePeer {
public:
    explicit HostilePeer(const std::string& bindAddress, uint32_t seed) : m_Seed(seed ? seed : 1) {
        m_Socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        inet_pton(AF_INET, bindAddress.c_str(), &at.sin_addr);
        if (m_Socket >= 0 && bind(m_Socket, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
            close(m_Socket);
            m_Socket = -1;
        }
    }
    ~HostilePeer() {
        if (m_Socket >= 0) close(m_Socket);
    }
    bool IsOpen() const { return m_Socket >= 0; }

    // Every file below the corpus folders of these targets (fuzz/corpus/<target>/).
    size_t LoadSeeds(const std::vector<std::string>& targets) {
        for (const std::string& target : targets) {
            const std::filesystem::path folder = std::filesystem::path(ENGINE_SOURCE_DIR) / "fuzz" / "corpus" / target;
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                if (!bytes.empty() && bytes.size() <= 1400) m_Seeds.push_back(std::move(bytes));
            }
        }
        return m_Seeds.size();
    }

    // `count` datagrams, each a seed with a few bytes changed (now and then cut short, or with
    // an info packet's type byte in front), to the targets in turn ("a.b.c.d", port).
    size_t Throw(const std::vector<std::pair<std::string, uint16_t>>& targets, size_t count) {
        if (m_Socket < 0 || m_Seeds.empty() || targets.empty()) return 0;
        size_t sent = 0;
        for (size_t i = 0; i < count; ++i) {
            std::vector<uint8_t> bytes = m_Seeds[Next() % m_Seeds.size()];
            if (Next() % 3 == 0) bytes.insert(bytes.begin(), uint8_t(10 + Next() % 8));
            for (uint32_t n = 1 + Next() % 4; n > 0; --n) bytes[Next() % bytes.size()] ^= uint8_t(1u << (Next() % 8));
            if (Next() % 5 == 0) bytes.resize(1 + Next() % bytes.size());
            const auto& [address, port] = targets[i % targets.size()];
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            inet_pton(AF_INET, address.c_str(), &to.sin_addr);
            if (sendto(m_Socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) > 0) ++sent;
        }
        return sent;
    }

private:
    uint32_t Next() {
        m_Seed ^= m_Seed << 13;
        m_Seed ^= m_Seed >> 17;
        m_Seed ^= m_Seed << 5;
        return m_Seed;
    }
    int m_Socket = -1;
    uint32_t m_Seed;
    std::vector<std::vector<uint8_t>> m_Seeds;
};

}  // namespace mptest
