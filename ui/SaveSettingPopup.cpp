/*
 * Runs the save panel. It writes the chosen folder straight into the settings panel's string
 * through a reference and finds its buttons again by object name whenever place() runs. On Ok it
 * sends WM_SAVE_SETTINGS_NOW to the receiver before hiding. Keys are kept from acting: shortcut
 * overrides are claimed, and key presses are accepted and dropped.
 */
#include "ui/SaveSettingPopup.h"

#include "config/DeviceSettingsFile.h"
#include "engine/ModuleInterface.h"
#include "platform/BitmapButton.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "resources/Resources.h"
#include "ui/PopupSkin.h"

#include <QKeyEvent>
#include <filesystem>

namespace kv {

namespace {
// Folder texts of this many characters or more are cut and end in "...".
constexpr int kFolderShown = 13;
} // namespace

SettingSavePopup::SettingSavePopup(QWidget* owner, std::string& settingsFolder)
    : Window(owner), folder_(settingsFolder), mounts_(MountTable::fromSystem()) {
    setClientSize(kWidth, kHeight);
    backBuffer().fill(Qt::black);
    setFocusPolicy(Qt::StrongFocus);
    auto* close =
        new platform::BitmapButton(this, CloseId, ui::kCloseNormalBitmap, ui::kClosePressedBitmap);
    close->setFixedSize(ui::kCloseButtonSize);
    // place() looks the buttons up by these names; a renamed button makes findChild return null
    // there.
    close->setObjectName(QStringLiteral("close"));
    auto* ok = new platform::BitmapButton(this, OkId, 210, 212);
    ok->setObjectName(QStringLiteral("ok"));
    auto* exit = new platform::BitmapButton(this, ExitId, bitmap::kExit, bitmap::kExitPressed);
    exit->setObjectName(QStringLiteral("exit"));
    auto* select = new platform::BitmapButton(this, SelectDirId, bitmap::kSelectDir,
                                              bitmap::kSelectDirPressed);
    select->setObjectName(QStringLiteral("selectDir"));
    place();
}

void SettingSavePopup::place() {
    setClientSize(kWidth, kHeight);
    const QSize screen = ui::popupScreen();
    move((screen.width() - kWidth) / 2, (screen.height() - 184) / 2);
    const auto button = [this](const char* name) {
        return findChild<platform::BitmapButton*>(QLatin1String(name));
    };
    button("close")->place(315, 0);
    button("ok")->place(88, 131);
    button("exit")->place(198, 131);
    button("selectDir")->place(231, 79);
}

void SettingSavePopup::onCommand(int id) {
    switch (id) {
    case OkId:
        if (receiver_) {
            platform::sendMessage(receiver_, WM_SAVE_SETTINGS_NOW, 0, 0);
        }
        setVisible(false);
        break;
    case ExitId:
    case CloseId:
        setVisible(false);
        break;
    case SelectDirId: {
        const QString chosen = platform::chooseFolder(this, QString::fromStdString(folder_));
        // An empty choice leaves the folder as it was; otherwise settingsFolderOf derives the
        // folder from the choice, the mount table and the working directory, and the panel
        // repaints to show it.
        if (!chosen.isEmpty()) {
            folder_ = settingsFolderOf(mounts_, chosen.toStdString(),
                                       std::filesystem::current_path().string());
            update();
        }
        break;
    }
    default:
        break;
    }
}

void SettingSavePopup::paintBackBuffer() {
    QImage& back = backBuffer();
    QPainter p(&back);
    p.fillRect(back.rect(), QColor(150, 150, 150));
    p.fillRect(back.rect().adjusted(1, 1, -1, -1), QColor(16, 8, 8));
    p.setFont(platform::pixelFont(27));
    ui::drawTextAt(p, 16, 6, QStringLiteral("File Save - ruredozi_setup.ini"), qRgb(175, 245, 95));
    p.fillRect(QRect(10, 39, 360 - 10, 2), QColor(40, 108, 40));
    ui::drawTextAt(p, 21, 53, QStringLiteral("SD Card Directory"), qRgb(255, 100, 100));
    p.setPen(QColor(130, 130, 130));
    p.drawLine(21, 79, 226, 79);
    p.drawLine(21, 105, 226, 105);
    p.drawLine(21, 79, 21, 105);
    p.drawLine(226, 79, 226, 105);
    QString shown = QString::fromStdString(folder_);
    // A text of 13 characters or more keeps its first 13 and gains "...": "/media/sdcard/x" shows
    // as "/media/sdcard...", and a text of exactly 13 characters gets "..." with nothing removed.
    if (shown.size() >= kFolderShown) {
        shown = shown.left(kFolderShown) + QStringLiteral("...");
    }
    ui::drawTextAt(p, 30, 80, shown, qRgb(255, 255, 255));
}

void SettingSavePopup::keyPressEvent(QKeyEvent* event) {
    event->accept(); // worked with the mouse only
}

bool SettingSavePopup::event(QEvent* event) {
    // Accepting ShortcutOverride makes the keystroke arrive here as a key press instead of firing
    // an application shortcut, and keyPressEvent then drops it.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return Window::event(event);
}

} // namespace kv
