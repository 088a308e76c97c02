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

// Tries plat::InstanceLock on real lock files, both within one process and against a forked child.
// Acquire turns a name into a file in the runtime folder and reports one of three outcomes,
// shortened here to constants. A lock ends by Release, by destruction or with the process that
// holds it. Tests that acquire point TOLVENAR_RUNTIME_DIR into a scratch folder first, so they
// never meet the lock of a running program; that folder is declared before the locks and is
// therefore destroyed after them.
constexpr plat::LockOutcome kTaken = plat::LockOutcome::Taken;
constexpr plat::LockOutcome kElsewhere = plat::LockOutcome::HeldElsewhere;
constexpr plat::LockOutcome kFailed = plat::LockOutcome::Failed;

TEST(OsInstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    ScratchFolder scratch;
    EnvOverride run("TOLVENAR_RUNTIME_DIR", scratch.Path());

    plat::InstanceLock first;
    plat::InstanceLock second;
    ASSERT_EQ(first.Acquire("Orvanta_Pellucor_Tolvenar"), kTaken);
    EXPECT_TRUE(first.IsHeld());
    // Both objects live in one process and still exclude each other. A lock owned by the process,
    // as the classic fcntl locks are, would be granted here.
    EXPECT_EQ(second.Acquire("Orvanta_Pellucor_Tolvenar"), kElsewhere);
    EXPECT_FALSE(second.IsHeld());

    // Another name is another lock.
    plat::InstanceLock other;
    EXPECT_EQ(other.Acquire("Another_Name"), kTaken);

    first.Release();
    EXPECT_FALSE(first.IsHeld());
    // An object that was refused earlier can simply try again.
    EXPECT_EQ(second.Acquire("Orvanta_Pellucor_Tolvenar"), kTaken);
}

TEST(OsInstanceLock, DestructionLetsGo) {
    ScratchFolder scratch;
    EnvOverride run("TOLVENAR_RUNTIME_DIR", scratch.Path());
    {
        plat::InstanceLock held;
        ASSERT_EQ(held.Acquire("scoped"), kTaken);
    }
    plat::InstanceLock next;
    EXPECT_EQ(next.Acquire("scoped"), kTaken);
}

TEST(OsInstanceLock, KilledHolderFreesTheLock) {
    ScratchFolder scratch;
    EnvOverride run("TOLVENAR_RUNTIME_DIR", scratch.Path());

    // The pipe makes the parent wait until the child has tried the lock; otherwise the parent
    // could get there first.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must never return from this block. It would run the remaining tests a second time
    // and destroy the scratch folder under the parent, so it leaves only by _exit or by the kill.
    if (child == 0) {
        close(ready[0]);
        plat::InstanceLock lock;
        const char ok = lock.Acquire("crashy") == kTaken ? 'y' : 'n';
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        // pause returns after a handled signal, hence the loop.
        for (;;) pause();  // hold the lock until killed
    }
    // With the parent's write end closed, a child that dies early makes the read below return 0
    // instead of blocking for good.
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');

    plat::InstanceLock mine;
    EXPECT_EQ(mine.Acquire("crashy"), kElsewhere);

    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // Waiting for the child ensures that its files are closed before the lock is tried again, and
    // the status shows that it was killed and did not exit by itself.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));

    // The lock file is still there, but nobody holds it any more.
    EXPECT_EQ(mine.Acquire("crashy"), kTaken);
}

TEST(OsInstanceLock, NamesNeverLeaveTheRuntimeFolderNorShareAFile) {
    ScratchFolder scratch;
    const std::string run = scratch.Path() + "/run/deeper";  // missing: made on demand
    EnvOverride env("TOLVENAR_RUNTIME_DIR", run);

    // All four locks are held together. If unsuitable characters were merely replaced by '_',
    // "a/b", "a\b" and "a_b" would share one file and the later ones would be refused.
    plat::InstanceLock climb, slash, backslash, plain;
    ASSERT_EQ(climb.Acquire("../../escaped"), kTaken);
    ASSERT_EQ(slash.Acquire("a/b"), kTaken);
    ASSERT_EQ(backslash.Acquire("a\\b"), kTaken);  // not the same lock as "a/b"
    ASSERT_EQ(plain.Acquire("a_b"), kTaken);

    int inRun = 0;
    for (const auto& entry : std::filesystem::directory_iterator(run)) {
        EXPECT_TRUE(entry.is_regular_file()) << entry.path();
        ++inRun;
    }
    EXPECT_EQ(inRun, 4);
    // Nothing was made next to or above the runtime folder.
    int beside = 0;
    // Adds 1 for each entry other than the runtime folder itself.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path() + "/run"))
        beside += entry.path().filename() != "deeper";
    EXPECT_EQ(beside, 0);
    // Two steps up from run/deeper is the scratch folder, where the name with "../../" would land
    // if it were followed as a path.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
        EXPECT_EQ(entry.path().filename(), "run");
}

TEST(OsInstanceLock, RuntimeFolderIsAlwaysTheUsersOwn) {
    // nullopt leaves a variable unset, while "" sets it to nothing; the rows expect the same
    // result from both.
    struct Case {
        std::optional<std::string> own, xdg, cache, home;
        std::string expected;
    };
    // Without a runtime folder the lock goes in the user's cache, never in a folder that other
    // users share.
    const Case cases[] = {
        {"/own/run/", "/xdg/run", "/c", "/h", "/own/run"},
        {std::nullopt, "/xdg/run", "/c", "/h", "/xdg/run"},
        {"", "/xdg/run", "/c", "/h", "/xdg/run"},
        {std::nullopt, std::nullopt, "/c/", "/h", "/c/tolvenar"},
        {std::nullopt, std::nullopt, "relative", "/h", "/h/.cache/tolvenar"},
        {std::nullopt, "", std::nullopt, "/h/", "/h/.cache/tolvenar"},
    };
    // The program's own cache folder stands first when it is named (the tests name theirs).
    EnvOverride ownCache("TOLVENAR_CACHE_DIR", std::nullopt);
    for (const Case& c : cases) {
        EnvOverride own("TOLVENAR_RUNTIME_DIR", c.own);
        EnvOverride xdg("XDG_RUNTIME_DIR", c.xdg);
        EnvOverride cache("XDG_CACHE_HOME", c.cache);
        EnvOverride home("HOME", c.home);
        EXPECT_EQ(plat::RuntimeFolder(), c.expected);
    }
}

TEST(OsInstanceLock, ALockFileThatCannotBeMadeIsAFailureNamingTheFile) {
    ScratchFolder scratch;
    // Spells out the file name built from the lock's name; the leading slash lets it be appended
    // to a folder.
    const std::string lockName = "/tolvenar-Orvanta_Pellucor_Tolvenar.lock";
    scratch.Write("afile");
    scratch.MakeFolder(std::string("folder") + lockName);
    scratch.MakeFolder("linked");
    // The link's target exists and is an ordinary file, so the failure has to come from the link
    // itself.
    std::filesystem::create_symlink(scratch.Path() + "/afile",
                                    scratch.Path() + "/linked" + lockName);
    struct Case {
        const char* name;
        std::string runtime;
        // A piece of the system's own error text, so the check expects English messages.
        const char* reason;
    };
    // Only a lock someone holds means another instance; none of these is one.
    const Case cases[] = {
        {"a file in the folder's place", scratch.Path() + "/afile/run", "Not a directory"},
        {"a folder in the lock file's place", scratch.Path() + "/folder", "Is a directory"},
        {"a link in the lock file's place", scratch.Path() + "/linked", "symbolic links"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvOverride run("TOLVENAR_RUNTIME_DIR", c.runtime);
        plat::InstanceLock lock;
        EXPECT_EQ(lock.Acquire("Orvanta_Pellucor_Tolvenar"), kFailed);
        EXPECT_FALSE(lock.IsHeld());
        const std::string& failure = lock.GetFailure();
        EXPECT_NE(failure.find(c.runtime + lockName), std::string::npos) << failure;
        EXPECT_NE(failure.find(c.reason), std::string::npos) << failure;
        EXPECT_EQ(failure.find('\n'), std::string::npos);
    }
}

}  // namespace
