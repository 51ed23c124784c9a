// The recorder's settings file, saved by a process that is killed at random
// moments: never a partial file, and no temporary left after the next save.
#include "config/IniFile.h"
#include "tests/reliability/KillDuringSave.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

namespace {

namespace fs = std::filesystem;

// A settings file large enough that a kill often lands inside a write.
std::string settingsFile(const std::string& driver) {
    // Lines end in \r\n and the value keeps its " NAME ;" form, the same text saveDriver writes,
    // because the test expects a saved file to equal settingsFile(driver) byte for byte.
    std::string text =
        "[G_Sensor]\r\nZ_Value= 0.80 ;\r\n[UserData]\r\nUserName= " + driver + " ;\r\n[Notes]\r\n";
    // 4000 lines of about 30 to 34 bytes make the file roughly 135 KB.
    for (int i = 0; i < 4000; ++i) {
        text += "Line" + std::to_string(i) + "= recorded by the test ;\r\n";
    }
    return text;
}

std::string readAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Read, change one value, write. A failed write aborts, which ends the child's loop or the whole
// test run.
void saveDriver(const fs::path& file, const std::string& driver) {
    kv::IniFile ini = kv::IniFile::readOrEmpty(file);
    ini.setValue("UserData", "UserName", " " + driver + " ;");
    if (!ini.write(file)) {
        std::abort();
    }
}

TEST(SettingsFileKill, AlwaysOldOrNewAndNoTemporaryAfterTheNextSave) {
    // A random suffix keeps concurrent runs from sharing a folder.
    const fs::path folder =
        fs::temp_directory_path() / ("kv-kill-ini-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder / "Setup");
    const fs::path file = folder / "Setup" / "ruredozi_setup.ini";
    // Seeded with OLD so that a kill before the first completed save still finds an expected
    // content.
    std::ofstream(file, std::ios::binary) << settingsFile("OLD");

    // 150 rounds, each killed after 1 to 40 ms. LAST is never written by the loop, so the final
    // content proves that the last save landed.
    const kvtest::KillReport report = kvtest::killDuringSaves(
        "settings", file, {settingsFile("OLD"), settingsFile("ALPHA"), settingsFile("BETA")},
        [&] { return readAll(file); }, [&] { saveDriver(file, "LAST"); }, 150, 40);

    EXPECT_EQ(report.kills, 150);
    EXPECT_TRUE(report.corrupted.empty()) << report.corrupted.size() << " partial files";
    EXPECT_TRUE(report.leftovers.empty()) << *report.leftovers.begin();
    EXPECT_EQ(readAll(file), settingsFile("LAST"));
    // Recorded but not asserted, because whether a kill lands while a temporary exists depends on
    // timing.
    RecordProperty("KillsWithATemporaryLeft", report.temporariesSeen);
    fs::remove_all(folder);
}

} // namespace

namespace kvtest {

void runSaveLoop(const std::string& what, const fs::path& file) {
    if (what != "settings") {
        std::abort();
    }
    // The unsigned counter wraps instead of overflowing. Even turns write ALPHA and odd turns
    // write BETA.
    for (unsigned i = 0;; ++i) {
        saveDriver(file, i % 2 == 0 ? "ALPHA" : "BETA");
    }
}

} // namespace kvtest

int main(int argc, char** argv) {
    return kvtest::saveLoopMain(argc, argv);
}
