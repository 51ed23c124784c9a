// The viewer configuration's stored text, saved through the configuration
// store by a process that is killed at random moments: the stored text is
// always a whole one, and no temporary is left after the next save.
#include "config/PathsText.h"
#include "config/ViewerConfiguration.h"
#include "platform/ConfigStore.h"
#include "tests/reliability/KillDuringSave.h"

#include <QSettings>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;

// A configuration text as the viewer stores it; `folder` names the card.
std::string configurationText(const std::string& folder) {
    kv::ViewerConfiguration c;
    c.record.sensitivityLevel = 3;
    c.record.timeZoneIndex = 21;
    c.cardFolder = "/media/user/" + folder + "/";
    c.eventFolder = c.cardFolder + "EventMovie/";
    c.pathsText = kv::buildPathsText(kv::defaultPaths("/tmp/", "/media/user/"));
    return kv::buildConfiguration(c, "/");
}

// The configuration store keeps its file in $XDG_CONFIG_HOME/Brontel/.
fs::path useConfigFolder(const fs::path& folder) {
    ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    return folder / "Brontel" / "Pellumo.conf";
}

TEST(ConfigStoreKill, AlwaysAWholeTextAndNoTemporaryAfterTheNextSave) {
    const fs::path folder =
        fs::temp_directory_path() / ("kv-kill-config-" + std::to_string(std::random_device{}()));
    const fs::path file = useConfigFolder(folder);
    ASSERT_TRUE(kv::platform::writeConfig(QString::fromStdString(configurationText("Card?old"))));

    const kvtest::KillReport report = kvtest::killDuringSaves(
        "config", file,
        {configurationText("Card?old"), configurationText("Card?2024"),
         configurationText("Card?2025")},
        [] { return kv::platform::readConfig().toStdString(); },
        [] { kv::platform::writeConfig(QString::fromStdString(configurationText("last"))); }, 60,
        60);

    EXPECT_EQ(report.kills, 60);
    EXPECT_TRUE(report.corrupted.empty()) << report.corrupted.front();
    EXPECT_TRUE(report.leftovers.empty()) << *report.leftovers.begin();
    EXPECT_EQ(kv::platform::readConfig().toStdString(), configurationText("last"));
    RecordProperty("KillsWithATemporaryLeft", report.temporariesSeen);
    fs::remove_all(folder);
}

// The deterministic half of the kill test: a temporary left by a killed
// writer goes with the next save; a file someone named alike stays.
TEST(ConfigStoreKill, TheNextSaveRemovesLeftTemporariesOnly) {
    ASSERT_TRUE(kv::platform::writeConfig(QStringLiteral("first")));
    // The store's own file: QSettings keeps the folder it found first.
    const fs::path file = QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                    QStringLiteral("Brontel"), QStringLiteral("Pellumo"))
                              .fileName()
                              .toStdString();
    const std::vector<std::string> names = {"Pellumo.conf.aB3xQz", "Pellumo.conf.backup",
                                            "Pellumo.conf.old"};
    for (const std::string& name : names) {
        std::ofstream(file.parent_path() / name) << "x";
    }
    ASSERT_TRUE(kv::platform::writeConfig(QStringLiteral("second")));
    EXPECT_FALSE(fs::exists(file.parent_path() / names[0]));
    EXPECT_TRUE(fs::exists(file.parent_path() / names[1]));
    EXPECT_TRUE(fs::exists(file.parent_path() / names[2]));
    EXPECT_EQ(kv::platform::readConfig(), QStringLiteral("second"));
    for (const std::string& name : names) {
        fs::remove(file.parent_path() / name);
    }
}

} // namespace

namespace kvtest {

void runSaveLoop(const std::string& what, const fs::path& file) {
    if (what != "config") {
        std::abort();
    }
    useConfigFolder(file.parent_path().parent_path());
    for (unsigned i = 0;; ++i) {
        kv::platform::writeConfig(
            QString::fromStdString(configurationText(i % 2 == 0 ? "Card?2024" : "Card?2025")));
    }
}

} // namespace kvtest

int main(int argc, char** argv) {
    return kvtest::saveLoopMain(argc, argv);
}
