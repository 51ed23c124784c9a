/*
 * Runs the kill-during-save check. Each round forks, re-executes the running test binary with
 * "--save-loop" as the saving child, sleeps a random time and SIGKILLs the child. It then reaps
 * the child, notes whether any other entry sat beside the file, and keeps every content that is
 * not one of the expected ones. After the last round, one save in this process must leave the
 * folder holding the file alone. saveLoopMain is the program entry that sends the child's command
 * line to runSaveLoop before GoogleTest sees it.
 */
#include "tests/reliability/KillDuringSave.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kvtest {

namespace fs = std::filesystem;

namespace {

// Compares file names only, so an empty result means the folder holds nothing but the file itself.
std::set<std::string> othersIn(const fs::path& folder, const fs::path& file) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename() != file.filename()) {
            names.insert(entry.path().filename().string());
        }
    }
    return names;
}

} // namespace

KillReport killDuringSaves(const std::string& what, const fs::path& file,
                           const std::set<std::string>& expected,
                           const std::function<std::string()>& read,
                           const std::function<void()>& saveOnce, int kills, int maxMilliseconds) {
    KillReport report;
    std::mt19937 random(std::random_device{}());
    std::uniform_int_distribution<int> pause(1, maxMilliseconds);
    // The child runs this same executable, found through the Linux /proc link, so that its main
    // routes the extra arguments to runSaveLoop.
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (int i = 0; i < kills; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl(self.c_str(), self.c_str(), "--save-loop", what.c_str(), file.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // A failed fork ends the rounds early, so report.kills shows fewer rounds than were asked
        // for.
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return report;
        }
        // A random moment in the saving (the program's start-up included).
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        ::kill(child, SIGKILL);
        // Reaping the child guarantees it is gone and no longer writing before the folder and file
        // are inspected.
        int status = 0;
        ::waitpid(child, &status, 0);
        ++report.kills;
        // Checked before read() so it reflects the folder exactly as the kill left it.
        if (!othersIn(file.parent_path(), file).empty()) {
            ++report.temporariesSeen;
        }
        const std::string content = read();
        if (!expected.contains(content)) {
            report.corrupted.push_back(content);
        }
    }
    // This save runs in the testing process, so leftovers shows what an ordinary completed save
    // leaves after the killed ones.
    saveOnce();
    report.leftovers = othersIn(file.parent_path(), file);
    return report;
}

int saveLoopMain(int argc, char** argv) {
    // Only the exact three-argument child form goes to runSaveLoop, which never returns; any other
    // command line runs the tests.
    if (argc == 4 && std::string(argv[1]) == "--save-loop") {
        runSaveLoop(argv[2], argv[3]);
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

} // namespace kvtest
