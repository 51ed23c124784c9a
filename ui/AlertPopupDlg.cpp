/*
 * Defines the fixed table of notifications and the popup that shows them. show() centres the
 * window and paints the entry into the back buffer. It then waits for the window to be exposed,
 * repaints and blocks the calling thread for the entry's display time before hiding. Each text
 * line is placed from the centre using dx and dy, and a default sound starts before the entry's
 * own sound.
 */
#include "ui/AlertPopupDlg.h"

#include "platform/Clock.h"
#include "platform/Sounds.h"
#include "ui/PopupSkin.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>

namespace kv {

namespace {

constexpr QRgb kBlue = qRgb(30, 128, 255);
constexpr QRgb kOrange = qRgb(255, 80, 30);
constexpr QRgb kRose = qRgb(255, 30, 80);
constexpr QRgb kSky = qRgb(80, 204, 255);
constexpr QRgb kFrame = qRgb(150, 150, 150);
constexpr QRgb kFill = qRgb(32, 32, 32);
constexpr QRgb kTitle = qRgb(100, 255, 100);

constexpr int kSound = 287;
constexpr int kErrorSound = 291;

using N = AlertPopupDlg::Notification;
// Each entry holds its code, its sound and up to three lines of text. A line's x is 160 - dx and
// its y is 97 + dy, so the first line of code 4 starts at (35, 82).
constexpr std::array kNotifications{
    N{1, kSound, {{{"Capture is complete.", kBlue, 90, -10}}}},
    N{2, kSound, {{{"File copy is complete.", kBlue, 90, -10}}}},
    N{3, kSound, {{{"Password not match. Retry.", kOrange, 125, -10}}}},
    N{4,
      kSound,
      {{{"No Internet connection or", kOrange, 125, -15},
        {"a can not find the Map-file.", kOrange, 125, 15}}}},
    N{6, kSound, {{{"Play is possible only when.", kBlue, 125, -10}}}},
    N{7, kErrorSound, {{{"ERROR : Check the file path.", kOrange, 125, -10}}}},
    N{8, kErrorSound, {{{"ERROR : Can't find the file.", kOrange, 125, -10}}}},
    N{9, kErrorSound, {{{"ERROR : REAR file available.", kOrange, 125, -10}}}},
    N{10,
      kErrorSound,
      {{{"ERROR : Can't find the file.", kOrange, 125, -15},
        {"Choose path to an SD Card.", kOrange, 125, 15}}}},
    N{11, kSound, {{{"  Select the video channel.", kBlue, 125, -10}}}},
    N{12,
      kErrorSound,
      {{{"*  Unsupported file format  *", kOrange, 130, -15},
        {"*    or  Corrupted data file   *", kOrange, 130, 15}}}},
    N{13,
      kErrorSound,
      {{{"Available for US / Numbers", kOrange, 125, -15},
        {"15 characters limit to Enter.", kOrange, 125, 15}}}},
    // The program closes after this one, so it stays longer.
    N{14,
      kErrorSound,
      {{{"ERROR : Exit the program with", kRose, 134, -25},
        {"a Corrupted file", kRose, 65, 5},
        {"*   Check the selected files.   *", kSky, 137, 35}}},
      std::chrono::milliseconds(4500)},
};

// How long to let the window system map a freshly shown popup, so that the
// paint before the blocking wait reaches the screen.
constexpr int kExposeTimeoutMs = 500;

} // namespace

std::span<const AlertPopupDlg::Notification> AlertPopupDlg::table() {
    return kNotifications;
}

const AlertPopupDlg::Notification* AlertPopupDlg::find(int code) {
    const auto it = std::find_if(kNotifications.begin(), kNotifications.end(),
                                 [code](const Notification& n) { return n.code == code; });
    // Linear search that returns the first entry with the code, or nullptr if none matches.
    return it == kNotifications.end() ? nullptr : &*it;
}

AlertPopupDlg::AlertPopupDlg(QWidget* owner) : Window(owner) {
    setClientSize(kWidth, kHeight);
    backBuffer().fill(kFill);
    setDragBand(0);
    // Strong focus lets the popup hold the keyboard, and keyPressEvent swallows whatever arrives.
    setFocusPolicy(Qt::StrongFocus);
}

void AlertPopupDlg::show(int code) {
    code_ = code;
    const QSize screen = ui::popupScreen();
    // Centres on the popup screen, e.g. a 1920 x 1080 screen puts the popup at (800, 443).
    move((screen.width() - kWidth) / 2, (screen.height() - kHeight) / 2);
    const Notification* entry = find(code);
    draw(entry);
    Window::show();
    // The wait below blocks the thread, so the content must be on the screen
    // before it starts. Input stays queued meanwhile.
    const QDeadlineTimer deadline(kExposeTimeoutMs);
    // Pumps only non-input events, in slices of up to 10 ms, until the window is exposed or 500 ms
    // pass. The loop ends at once if there is no native window.
    while (windowHandle() && !windowHandle()->isExposed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
    repaint();
    // An unknown code waits the same 2500 ms as the Notification default.
    platform::Clock::wait(entry ? entry->shown : std::chrono::milliseconds(2500));
    hide();
}

void AlertPopupDlg::draw(const Notification* entry) {
    QImage& back = backBuffer();
    QPainter p(&back);
    p.fillRect(back.rect(), QColor::fromRgb(kFrame));
    p.fillRect(back.rect().adjusted(2, 2, -2, -2), QColor::fromRgb(kFill));
    p.setFont(platform::pixelFont(22, 0, 700));
    ui::drawTextAt(p, 16, 9, QStringLiteral("Notification"), kTitle);
    // Plays even when there is no entry, so an unknown code still makes the standard sound.
    platform::Sounds::playAsync(kSound);
    if (!entry) {
        return;
    }
    for (const Line& line : entry->lines) {
        if (line.text) {
            ui::drawTextAt(p, kWidth / 2 - line.dx, kHeight / 2 + line.dy,
                           QString::fromUtf8(line.text), line.colour);
        }
    }
    // Replaces the sound started above.
    platform::Sounds::playAsync(entry->sound);
}

void AlertPopupDlg::keyPressEvent(QKeyEvent* event) {
    // Every key is accepted and nothing else is done, so no key press reaches the owner while the
    // popup has focus.
    event->accept();
}

} // namespace kv
