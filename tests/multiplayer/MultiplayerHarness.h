// Several processes of the game played together on loopback: each `tolvenar` runs headless
// (the recording device, the headless mixer, the frames' own clock, the fixed random sequence),
// on its own installation copy, documents folder and input script, bound to its own 127.0.0.x
// address. The processes run at once; what each prints is read line by line as it comes, so
// the test can wait on a process's stage lines (a screen reached, a player listed, a round
// over) rather than on the wall clock. Every process is bounded: its script's waits have limits,
// and an alarm ends one that hangs. When one process fails (a script stopped, a non-zero exit)
// the harness ends the others, and a failure prints each process's last lines.
#pragma once

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/entry/GameProcess.h"
#include "tests/entry/InputScript.h"
#include "tests/support/SampleDataCopy.h"
#include "tests/support/TempFolder.h"

namespace mptest {

using Settings = std::vector<std::pair<std::string, std::string>>;

// One game process of a multiplayer run.
class GameMachine {
public:
    GameMachine(std::string name, std::string address)
        : m_Name(std::move(name)), m_Address(std::move(address)), m_Data("mp" + m_Name + "data"),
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

    // Starts the program on the script; the settings come on top of the harness's own.
    void Start(const InputScript& script, Settings more, unsigned limitSeconds) {
        more.insert(more.begin(), {"TOLVENAR_NET_BIND", m_Address});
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
            std::vector<char*> argv{const_cast<char*>(GAME_EXECUTABLE)};
            for (const std::string& a : run.arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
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

    // Waits until the process has printed a line holding `text` (true), or has ended without
    // it, or `limitSeconds` passed (false): the limit only stops a run that went wrong.
    bool WaitForLine(const std::string& text, unsigned limitSeconds = 120) {
        std::unique_lock lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(limitSeconds), [&] {
            return m_Output.find(text) != std::string::npos || m_Ended;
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
    bool Ended() {
        std::lock_guard lock(m_Mutex);
        return m_Ended;
    }
    // The script stopped (a wait not met, a name that names nothing): the process failed.
    bool Failed() {
        std::lock_guard lock(m_Mutex);
        return m_Output.find("Input script: stopped") != std::string::npos;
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

    std::string m_Name, m_Address;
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
};

// The machines of one run.
class MultiplayerRun {
public:
    GameMachine& Add(const std::string& name, const std::string& address) {
        m_Machines.push_back(std::make_unique<GameMachine>(name, address));
        return *m_Machines.back();
    }
    GameMachine& operator[](size_t i) { return *m_Machines[i]; }
    size_t Size() const { return m_Machines.size(); }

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

}  // namespace mptest
