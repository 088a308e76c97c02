// The single-instance guard.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "os_support.h"
#include "platform/os/Os.h"

namespace {

using ostest::EnvOverride;
using ostest::ScratchFolder;

TEST(OsInstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    ScratchFolder scratch;
    EnvOverride run("TOLVENAR_RUNTIME_DIR", scratch.Path());

    plat::InstanceLock first;
    plat::InstanceLock second;
    ASSERT_TRUE(first.Acquire("Orvanta_Pellucor_Tolvenar"));
    EXPECT_TRUE(first.IsHeld());
    EXPECT_FALSE(second.Acquire("Orvanta_Pellucor_Tolvenar"));
    EXPECT_FALSE(second.IsHeld());

    // Another name is another lock.
    plat::InstanceLock other;
    EXPECT_TRUE(other.Acquire("Another_Name"));

    first.Release();
    EXPECT_FALSE(first.IsHeld());
    EXPECT_TRUE(second.Acquire("Orvanta_Pellucor_Tolvenar"));
}

TEST(OsInstanceLock, DestructionLetsGo) {
    ScratchFolder scratch;
    EnvOverride run("TOLVENAR_RUNTIME_DIR", scratch.Path());
    {
        plat::InstanceLock held;
        ASSERT_TRUE(held.Acquire("scoped"));
    }
    plat::InstanceLock next;
    EXPECT_TRUE(next.Acquire("scoped"));
}

TEST(OsInstanceLock, KilledHolderFreesTheLock) {
    ScratchFolder scratch;
    EnvOverride run("TOLVENAR_RUNTIME_DIR", scratch.Path());

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        plat::InstanceLock lock;
        const char ok = lock.Acquire("crashy") ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        for (;;) pause();  // hold the lock until killed
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');

    plat::InstanceLock mine;
    EXPECT_FALSE(mine.Acquire("crashy"));

    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));

    // The lock file is still there, but nobody holds it any more.
    EXPECT_TRUE(mine.Acquire("crashy"));
}

TEST(OsInstanceLock, NamesNeverLeaveTheRuntimeFolderNorShareAFile) {
    ScratchFolder scratch;
    const std::string run = scratch.Path() + "/run/deeper";  // missing: made on demand
    EnvOverride env("TOLVENAR_RUNTIME_DIR", run);

    plat::InstanceLock climb, slash, backslash, plain;
    ASSERT_TRUE(climb.Acquire("../../escaped"));
    ASSERT_TRUE(slash.Acquire("a/b"));
    ASSERT_TRUE(backslash.Acquire("a\\b"));  // not the same lock as "a/b"
    ASSERT_TRUE(plain.Acquire("a_b"));

    int inRun = 0;
    for (const auto& entry : std::filesystem::directory_iterator(run)) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        ++inRun;
    }
    EXPECT_EQ(inRun, 4);
    // Nothing was made next to or above the runtime folder.
    int beside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path() + "/run"))
        beside += entry.path().filename() != "deeper";
    EXPECT_EQ(beside, 0);
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
        EXPECT_EQ(entry.path().filename(), "run");
}

TEST(OsInstanceLock, RuntimeFolderFollowsTheEnvironment) {
    struct Case {
        std::optional<std::string> own, xdg;
        std::string expected;
    };
    const Case cases[] = {
        {"/own/run/", "/xdg/run", "/own/run"},
        {std::nullopt, "/xdg/run", "/xdg/run"},
        {"", "/xdg/run", "/xdg/run"},
        {std::nullopt, std::nullopt, "/tmp"},
    };
    for (const Case& c : cases) {
        EnvOverride own("TOLVENAR_RUNTIME_DIR", c.own);
        EnvOverride xdg("XDG_RUNTIME_DIR", c.xdg);
        EXPECT_EQ(plat::RuntimeFolder(), c.expected);
    }
}

}  // namespace
