// The platform layer's services that the rest of the program leans on.
#include "platform/Clock.h"
#include "platform/ConfigStore.h"
#include "platform/Messages.h"
#include "platform/Skin.h"
#include "platform/Sounds.h"
#include "platform/Window.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace kv::platform;

// Returns message + wParam + lParam so each result shows the arguments that arrived, and notes
// which thread ran the handler.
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
    // A send from the window's own thread is answered at once: 0x800 + 5 + 7.
    EXPECT_EQ(sendMessage(&w, 0x800, 5, 7), 0x800 + 12);
    std::atomic<intptr_t> fromWorker{0};
    // The worker's answer, 0x770 + 1 + 1 = 0x772, is non-zero, so the loop below ends only once
    // the message has been handled.
    std::thread worker([&] { fromWorker = sendMessage(&w, 0x770, 1, 1); });
    // The worker waits until this thread handles its message.
    while (fromWorker == 0) {
        // The 10 ms cap keeps the loop rechecking fromWorker while this thread runs the queued
        // message.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    worker.join();
    EXPECT_EQ(fromWorker, 0x772);
    // The worker's message was handled on this thread, not on the worker's.
    EXPECT_EQ(w.seenOnThread, QThread::currentThread());
    w.seenOnThread = nullptr;
    // postMessage returns before the handler runs; only processEvents delivers it.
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
    // QRect(10, 10, 20, 5) covers x 10 to 29 and y 10 to 14, so (30, 14) and (29, 15) must stay
    // white.
    w.restore(QRect(10, 10, 20, 5));
    EXPECT_EQ(QColor(w.backBuffer().pixel(10, 10)), QColor(10, 20, 30));
    EXPECT_EQ(QColor(w.backBuffer().pixel(29, 14)), QColor(10, 20, 30));
    EXPECT_EQ(QColor(w.backBuffer().pixel(30, 14)), QColor(Qt::white));
    EXPECT_EQ(QColor(w.backBuffer().pixel(29, 15)), QColor(Qt::white));
    w.restore(QRect(90, 70, 50, 50)); // partly outside: clipped, not a crash
    // The part of the rectangle that lies inside the window is still restored, up to the corner
    // pixel (99, 79).
    EXPECT_EQ(QColor(w.backBuffer().pixel(99, 79)), QColor(10, 20, 30));
}

TEST(Platform, SynchronousSoundsWaitTheirLengthThroughTheClock) {
    // Sound 290 lasts 2800 ms, and an unknown sound reports a length of 0.
    EXPECT_EQ(Sounds::length(290).count(), 2800);
    EXPECT_GT(Sounds::length(284).count(), 0);
    EXPECT_EQ(Sounds::length(999).count(), 0);
    Sounds::clearLog();
    const auto before = Clock::waitedTotal();
    Sounds::playSync(290);
    Sounds::playAsync(284);
    // Only the synchronous sound adds to the clock's waited total; the asynchronous one adds
    // nothing, yet both are logged in call order.
    EXPECT_EQ((Clock::waitedTotal() - before).count(), 2800);
    EXPECT_EQ(Sounds::log(), (std::vector<int>{290, 284}));
}

TEST(Platform, ConfigurationTextRoundTrip) {
    // No configuration has been written yet in the fresh directory main sets up, so the read is
    // empty.
    EXPECT_EQ(readConfig(), QString());
    const QString text =
        QStringLiteral("2?21?0?1?0042?12가34?/media/card/?/media/card/EventMovie/?67?");
    ASSERT_TRUE(writeConfig(text));
    EXPECT_EQ(readConfig(), text);
    // A second write replaces the whole text rather than appending to it.
    ASSERT_TRUE(writeConfig(QStringLiteral("3?")));
    EXPECT_EQ(readConfig(), QStringLiteral("3?"));
    QFile file(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Brontel/Pellumo.conf"));
    EXPECT_TRUE(file.exists());
}

// The ink of one text drawn black on white, cut to its bounding box.
QImage inkOf(const QString& text, const QFont& font) {
    // The 200 x 80 canvas and the 10, 10 origin must hold the glyph; any pixel darker than grey
    // 128 counts as ink.
    QImage image(200, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        drawTextAt(p, 10, 10, text);
    }
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return image.copy(box);
}

bool inked(const QImage& ink, int x, int y) {
    return qGray(ink.pixel(x, y)) < 128;
}

// The G texts' full-width signs: drawn as a plus and a minus, never as the
// missing-glyph box, at the sizes the windows use.
TEST(Platform, FullWidthSignsDrawAsSigns) {
    // Fonts are registered before pixelFont asks for one.
    registerFonts();
    for (const int height : {12, 16, 20}) {
        SCOPED_TRACE(height);
        const QFont font = pixelFont(height, 0, 400);
        const QImage plus = inkOf(QString(QChar(0xFF0B)), font);
        ASSERT_FALSE(plus.isNull());
        const int midX = plus.width() / 2;
        const int midY = plus.height() / 2;
        int acrossMiddle = 0;
        int downMiddle = 0;
        for (int x = 0; x < plus.width(); ++x) {
            // The middle row and the one above it are both checked, so an even-thickness stroke
            // that straddles the middle still counts.
            acrossMiddle += inked(plus, x, midY) || inked(plus, x, midY - 1) ? 1 : 0;
        }
        for (int y = 0; y < plus.height(); ++y) {
            downMiddle += inked(plus, midX, y) || inked(plus, midX - 1, y) ? 1 : 0;
        }
        EXPECT_EQ(acrossMiddle, plus.width()) << "a plus has its bar across the middle";
        EXPECT_EQ(downMiddle, plus.height());
        // A missing-glyph box would have ink in its corners; a plus leaves them empty.
        EXPECT_FALSE(inked(plus, 0, 0)) << "a box has ink in its corners";
        EXPECT_FALSE(inked(plus, plus.width() - 1, plus.height() - 1));

        const QImage minus = inkOf(QString(QChar(0xFF0D)), font);
        ASSERT_FALSE(minus.isNull());
        // For example at height 20 the minus must be at most 3 pixels tall and at least 5 wide.
        EXPECT_LE(minus.height(), 3);
        EXPECT_GE(minus.width(), height / 4);

        // The sign takes a full-width cell: the text after it starts further
        // right than after an ASCII plus.
        const QImage full = inkOf(QStringLiteral("X ") + QChar(0xFF0B) + QStringLiteral("1"), font);
        const QImage half = inkOf(QStringLiteral("X +1"), font);
        EXPECT_GT(full.width(), half.width());
    }
}

} // namespace

int main(int argc, char** argv) {
    // The temporary directory lives until main returns, and XDG_CONFIG_HOME points there before
    // QApplication starts. ConfigurationTextRoundTrip therefore writes into a fresh, empty place.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // Qt reads the platform plugin name when QApplication is built, so it must be set first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::initResources();
    Clock::setScale(0.001);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
