// What the tests that play peers in processes of their own on loopback sockets share: a wait
// bounded in steps that runs the peer's game between looks, a stage line on standard output (a
// failing run shows how far each process came), a forked client, and the reaping of a child a
// failed check leaves behind.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/os/Os.h"

namespace forkedpeers {

// Looks until `done` holds, running `tick` and a millisecond's sleep between looks, at most
// `steps` times: the peers are other processes, whose pace the test cannot set.
inline bool WaitSteps(const std::function<void()>& tick, const std::function<bool()>& done, int steps) {
    for (int i = 0; i < steps; ++i) {
        if (done()) return true;
        tick();
        plat::SleepMilliseconds(1);
    }
    return done();
}

inline void Stage(const char* side, const std::string& text) {
    std::printf("%s: %s\n", side, text.c_str());
    std::fflush(stdout);
}

// A child process that does not outlive the test: a failed check leaves early, and the reaper
// stops the child with `signal` and waits for it.
struct Reap {
    pid_t pid = 0;
    int signal = SIGKILL;
    ~Reap() {
        if (pid <= 0) return;
        ::kill(pid, signal);
        ::waitpid(pid, nullptr, 0);
    }
};

// Forks a client that runs `run` on the reading end of a new pipe and exits with its status; the
// parent keeps the writing end in fds[1]. -1 when no pipe could be made.
inline pid_t SpawnClient(int fds[2], const std::function<int(int readEnd)>& run) {
    if (::pipe(fds) != 0) return -1;
    std::fflush(stdout);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[1]);
        ::_exit(run(fds[0]));
    }
    ::close(fds[0]);
    return child;
}

}  // namespace forkedpeers
