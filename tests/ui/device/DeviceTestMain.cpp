// Runs the device page tests offscreen with the program's resources and its
// deliberate waits shortened to nothing.
#include "platform/Clock.h"
#include "platform/Skin.h"
#include "resources/Resources.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::initResources();
    kv::platform::registerFonts();
    kv::platform::Clock::setScale(0.0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
