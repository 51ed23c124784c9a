// The platform layer's services that the rest of the program leans on.
#include "platform/Clock.h"
#include "platform/ConfigStore.h"
#include "platform/Messages.h"
#include "platform/Sounds.h"
#include "platform/Window.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace kv::platform;

class Recorder : public Window {
public:
    intptr_t onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        seenOnThread = QThread::currentThread();
        return intptr_t(message + wParam + uintptr_t(lParam));
    }
    QThread* seenOnThread = nullptr;
};

TEST(Platform, MessagesReachTheWindowsThreadFromAnyThread) {
    Recorder w;
    EXPECT_EQ(sendMessage(&w, 0x800, 5, 7), 0x800 + 12);
    std::atomic<intptr_t> fromWorker{0};
    std::thread worker([&] { fromWorker = sendMessage(&w, 0x770, 1, 1); });
    // The worker waits until this thread handles its message.
    while (fromWorker == 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    worker.join();
    EXPECT_EQ(fromWorker, 0x772);
    EXPECT_EQ(w.seenOnThread, QThread::currentThread());
    w.seenOnThread = nullptr;
    postMessage(&w, 0x820, 3, 0);
    EXPECT_EQ(w.seenOnThread, nullptr) << "a posted message waits for the event loop";
    QCoreApplication::processEvents();
    EXPECT_NE(w.seenOnThread, nullptr);
}

TEST(Platform, WindowRestoresAreasFromItsBackground) {
    Window w;
    QImage background(100, 80, QImage::Format_RGB32);
    background.fill(QColor(10, 20, 30));
    w.setBackground(background);
    w.backBuffer().fill(Qt::white);
    w.restore(QRect(10, 10, 20, 5));
    EXPECT_EQ(QColor(w.backBuffer().pixel(10, 10)), QColor(10, 20, 30));
    EXPECT_EQ(QColor(w.backBuffer().pixel(29, 14)), QColor(10, 20, 30));
    EXPECT_EQ(QColor(w.backBuffer().pixel(30, 14)), QColor(Qt::white));
    EXPECT_EQ(QColor(w.backBuffer().pixel(29, 15)), QColor(Qt::white));
    w.restore(QRect(90, 70, 50, 50)); // partly outside: clipped, not a crash
    EXPECT_EQ(QColor(w.backBuffer().pixel(99, 79)), QColor(10, 20, 30));
}

TEST(Platform, SynchronousSoundsWaitTheirLengthThroughTheClock) {
    EXPECT_EQ(Sounds::length(290).count(), 2800);
    EXPECT_GT(Sounds::length(284).count(), 0);
    EXPECT_EQ(Sounds::length(999).count(), 0);
    Sounds::clearLog();
    const auto before = Clock::waitedTotal();
    Sounds::playSync(290);
    Sounds::playAsync(284);
    EXPECT_EQ((Clock::waitedTotal() - before).count(), 2800);
    EXPECT_EQ(Sounds::log(), (std::vector<int>{290, 284}));
}

TEST(Platform, ConfigurationTextRoundTrip) {
    EXPECT_EQ(readConfig(), QString());
    const QString text =
        QStringLiteral("2?21?0?1?0042?12가34?/media/card/?/media/card/EventMovie/?67?");
    ASSERT_TRUE(writeConfig(text));
    EXPECT_EQ(readConfig(), text);
    ASSERT_TRUE(writeConfig(QStringLiteral("3?")));
    EXPECT_EQ(readConfig(), QStringLiteral("3?"));
    QFile file(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Brontel/Pellumo.conf"));
    EXPECT_TRUE(file.exists());
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::initResources();
    Clock::setScale(0.001);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
