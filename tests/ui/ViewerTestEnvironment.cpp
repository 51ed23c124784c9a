/*
 * Provides the set-up the window test programs share: per-process scratch folders under the system
 * temporary directory, a polling wait that keeps the Qt event loop turning, and a runner that
 * builds the platform around GoogleTest. runViewerTests sets the platform variables and the OpenGL
 * attribute before the QApplication exists, then installs the player module. It runs the tests
 * unless the module cannot be read or installModule reports CannotWrite, and destroys the
 * application before removing every scratch folder.
 */
#include "tests/ui/ViewerTestEnvironment.h"

#include "app/ModuleInstaller.h"
#include "common/ProgramPaths.h"
#include "platform/Clock.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

namespace kv::test {

namespace fs = std::filesystem;

// The process id keeps test programs that run at the same time apart, and lets the runner remove
// all of its own folders with one call.
fs::path scratchRoot() {
    return fs::temp_directory_path() / ("kv-window-test-" + std::to_string(::getpid()));
}

fs::path scratch(const std::string& name) {
    const fs::path p = scratchRoot() / name;
    // Clearing first means that a name reused in the same run still yields an empty folder.
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

bool waitFor(const std::function<bool()>& condition, int milliseconds) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > milliseconds) {
            return false;
        }
        // Events are processed between checks so that timers, paints and queued signals advance; a
        // condition that is already true returns at once, without processing any.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

int runViewerTests(int argc, char** argv, const char* moduleFile, ViewerTestOptions options) {
    const fs::path root = scratch("env");
    const fs::path config = root / "screen.json";
    {
        QFile f(QString::fromStdString(config.string()));
        f.open(QIODevice::WriteOnly);
        // Describes one 1920 x 1080 screen at 96 dpi with a device pixel ratio of 1, which the
        // offscreen plugin reads through configfile.
        f.write(R"({"screens":[{"name":"test","x":0,"y":0,"width":1920,"height":1080,)"
                R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})");
    }
    // Offscreen unless the test entry runs the tests on a display (Xvfb).
    if (qgetenv("QT_QPA_PLATFORM") != "xcb") {
        qputenv("QT_QPA_PLATFORM",
                QByteArray("offscreen:configfile=") + QByteArray::fromStdString(config.string()));
    }
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root / "data").string()));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "config").string()));
    if (options.shareOpenGlContexts) {
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    int result = 1;
    {
        // The application lives in this block so that it is destroyed before the scratch folders
        // are removed.
        QApplication app(argc, argv);
        initResources();
        platform::Clock::setScale(options.clockScale);
        QFile module(QString::fromUtf8(moduleFile));
        if (!module.open(QIODevice::ReadOnly) ||
            installModule(module.readAll(), QString::fromStdString(paths::moduleFile().string())) ==
                InstallResult::CannotWrite) {
            std::fprintf(stderr, "cannot install the player module for the tests\n");
        } else {
            ::testing::InitGoogleTest(&argc, argv);
            result = RUN_ALL_TESTS();
        }
    }
    fs::remove_all(scratchRoot());
    return result;
}

} // namespace kv::test
