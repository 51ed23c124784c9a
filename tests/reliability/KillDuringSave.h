// Kills a process that saves one file over and over, at random moments, and
// checks what it leaves: the file holds exactly one of the contents the
// process writes, and after one more save no temporary is left beside it.
//
// The test program runs itself as the saving process: main() hands
// "--save-loop <what> <file>" to runSaveLoop, everything else to GoogleTest.
#pragma once

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace kvtest {

// Writes `contents` alternately to `file`, for ever. Provided by each test program.
[[noreturn]] void runSaveLoop(const std::string& what, const std::filesystem::path& file);

struct KillReport {
    int kills = 0;
    // Contents found after a kill that were none of the expected ones.
    std::vector<std::string> corrupted;
    // Entries of the folder other than the file, after the next save.
    std::set<std::string> leftovers;
    // Kills that happened while a temporary existed (so the cleanup was tested).
    int temporariesSeen = 0;
};

// Runs `kills` rounds: start this program with "--save-loop what file", let it
// save for a random 1 ... maxMilliseconds, SIGKILL it; read the file with
// `read` and compare it with `expected`; then `saveOnce` and list the folder.
KillReport killDuringSaves(const std::string& what, const std::filesystem::path& file,
                           const std::set<std::string>& expected,
                           const std::function<std::string()>& read,
                           const std::function<void()>& saveOnce, int kills, int maxMilliseconds);

int saveLoopMain(int argc, char** argv);

} // namespace kvtest
