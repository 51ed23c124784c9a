// Runs the settings panel tests on a 1920 x 1080 offscreen screen, with short
// deliberate waits and the player module installed where the main window
// loads it from.
#include "app/ModuleInstaller.h"
#include "common/ProgramPaths.h"
#include "platform/Clock.h"
#include "resources/Resources.h"
#include "tests/ui/panel/PanelTestSupport.h"

#include <QApplication>
#include <QFile>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    const fs::path root = kv::test::scratch("env");
    const fs::path config = root / "screen.json";
    {
        QFile f(QString::fromStdString(config.string()));
        f.open(QIODevice::WriteOnly);
        f.write(R"({"screens":[{"name":"test","x":0,"y":0,"width":1920,"height":1080,)"
                R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    }
    qputenv("QT_QPA_PLATFORM",
            QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config.string()));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root / "data").string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "config").string()));
    QApplication app(argc, argv);
    kv::initResources();
    kv::platform::Clock::setScale(0.01);
    QFile module(QStringLiteral(KV_MODULE_FILE));
    if (!module.open(QIODevice::ReadOnly) ||
        kv::installModule(module.readAll(),
                          QString::fromStdString(kv::paths::moduleFile().string())) ==
            kv::InstallResult::CannotWrite) {
        std::fprintf(stderr, "cannot install the player module for the tests\n");
        return 1;
    }
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    fs::remove_all(root.parent_path());
    return result;
}
