// Runs the popup tests with a QApplication on the offscreen platform, with
// the program's waits shortened to nothing (the clock still counts them).
#include "platform/Clock.h"
#include "ui/ViewerState.h"

#include <QApplication>
#include <QFontDatabase>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The program carries this face among its resources; the tests take the
    // system's copy so that texts have their real widths.
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
    kv::platform::Clock::setScale(0.0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
