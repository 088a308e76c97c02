// The game executable as a process: one instance at a time.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AppGame.h"
#include "platform/os/Os.h"
#include "tests/entry/GameProcess.h"
#include "tests/support/TempFolder.h"

namespace fs = std::filesystem;

namespace {

class SingleInstanceTest : public ::testing::Test {
protected:
    // The least that counts as an installation: its product folder, empty.
    void SetUp() override { fs::create_directories(m_Data.Path() + "/OV"); }

    // Runs the game with the folders of this test; the exit status, or -1.
    int RunGame(const std::vector<std::string>& arguments = {}) const {
        return RunGameProcess(m_Data.Path(), arguments,
                              {{"TOLVENAR_RUNTIME_DIR", m_Runtime.Path()},
                               {"TOLVENAR_DOCUMENTS", Docs()},
                               {"TOLVENAR_DATA_ROOT", m_Data.Path()}})
            .exitCode;
    }

    // A first instance: another process that takes the game's lock and holds it until told.
    pid_t StartHolder(int& release) const {
        int ready[2], hold[2];
        if (pipe(ready) != 0 || pipe(hold) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            close(hold[1]);
            setenv("TOLVENAR_RUNTIME_DIR", m_Runtime.Path().c_str(), 1);
            plat::InstanceLock lock;
            const char held =
                lock.Acquire(AppGame::kInstanceLockName) == plat::LockOutcome::Taken ? 'y' : 'n';
            (void)!write(ready[1], &held, 1);
            char c;
            (void)!read(hold[0], &c, 1);  // until the test lets go
            _exit(0);
        }
        close(ready[1]);
        close(hold[0]);
        char held = 'n';
        if (read(ready[0], &held, 1) != 1 || held != 'y') ADD_FAILURE() << "no lock held";
        close(ready[0]);
        release = hold[1];
        return pid;
    }

    std::string Docs() const { return m_Home.Path() + "/Documents"; }

    TempFolder m_Runtime{"entryrun"};
    TempFolder m_Home{"entryhome"};
    TempFolder m_Data{"entrydata"};
};

}  // namespace

TEST_F(SingleInstanceTest, SecondProcessLeavesAtOnceWhileTheFirstHoldsTheLock) {
    int release = -1;
    const pid_t holder = StartHolder(release);
    ASSERT_GT(holder, 0);

    // The second copy returns 0 before making the application: no user folder appears.
    EXPECT_EQ(RunGame({"-skipmov"}), 0);
    EXPECT_FALSE(fs::exists(Docs()));

    close(release);
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);

    // With the first gone, the game starts and makes the user's folders.
    EXPECT_EQ(RunGame({"-skipmov"}), 0);
    for (const char* folder : {"Profiles", "Saves", "Settings", "Screenshots", "MovieStills"})
        EXPECT_TRUE(fs::is_directory(Docs() + "/Tolvenar/OVS/" + folder)) << folder;
}
