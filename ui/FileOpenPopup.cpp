/*
 * Builds the file open panel, a fixed 520 × 470 window with close, folder and add buttons. Its
 * artwork and background are drawn once when it is constructed. The rest of the file handles the
 * panel's commands: choosing and cataloguing the card folder in FileOpenModel, adding entries and
 * hiding. Added entries are announced to the owning window with WM_ADD_TO_PLAYLIST carrying the
 * shown list's entry count.
 */
#include "ui/FileOpenPopup.h"

#include "engine/ModuleInterface.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "recordings/RecordingNames.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

namespace kv {

namespace {

// A button's command id, its normal and pressed bitmap ids, and its place in panel pixels.
struct ButtonPlace {
    int id;
    int normal, pressed;
    QRect place;
};

constexpr ButtonPlace kButtons[] = {
    {FileOpenPopup::IdClose, 207, 209, QRect(465, 0, 45, 25)},
    {FileOpenPopup::IdChooseFolder, 213, 215, QRect(336, 58, 120, 27)},
    {FileOpenPopup::IdAdd, 262, 263, QRect(464, 58, 45, 27)},
};

} // namespace

FileOpenPopup::FileOpenPopup(QWidget* owner, MountTable mounts)
    : Window(owner), model_(std::move(mounts)) {
    setClientSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    for (const ButtonPlace& b : kButtons) {
        auto* button = new platform::BitmapButton(this, b.id, b.normal, b.pressed);
        button->setFixedSize(b.place.size());
        button->place(b.place.x(), b.place.y());
        buttons_[b.id] = button;
    }
    loadArtwork();
    setBackground(drawBackground());
    redraw();
}

// Returns null for an id that is not one of the three buttons.
platform::BitmapButton* FileOpenPopup::button(int id) const {
    const auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

QRect FileOpenPopup::rowRect(int row) {
    return QRect(kRowsLeft, kRowsTop + row * kRowHeight, kRowsRight - kRowsLeft, kRowHeight);
}

void FileOpenPopup::setCardFolder(const std::string& folder) {
    model_.setCardFolder(folder);
    redraw();
}

void FileOpenPopup::placeBy(const QRect& windowPlacement) {
    const QScreen* screen = QGuiApplication::screenAt(windowPlacement.center());
    // Without a screen at the window's centre, the panel centres on a desktop of platform size at
    // the origin.
    const QRect desktop =
        screen ? screen->geometry() : QRect(QPoint(0, 0), platform::desktopSize());
    move(desktop.x() + (desktop.width() - kWidth) / 2,
         desktop.y() + (desktop.height() - kHeight) / 2);
    // The buttons are placed again each time the panel opens, along with fresh cursors.
    for (const ButtonPlace& b : kButtons) {
        buttons_.at(b.id)->place(b.place.x(), b.place.y());
    }
    model_.resetCursors();
    redraw();
    show();
    activateWindow();
    setFocus();
}

void FileOpenPopup::chooseCardFolder(QWidget* owner, bool autoAdd) {
    // The list switch happens before the busy check, so a call made while the dialog is already up
    // still shows File List.
    if (owner != this) {
        model_.setCurrentList(kFileList);
        redraw();
    }
    if (busy_) {
        return;
    }
    // busy_ stops a second folder dialog from starting while one is open; every return path clears
    // it.
    busy_ = true;
    const QString start = QFile::decodeName(QByteArray::fromStdString(model_.cardFolder()));
    const QString chosen = platform::chooseFolder(owner, start);
    if (chosen.isEmpty()) {
        busy_ = false;
        redraw();
        return;
    }
    // The chosen path is converted to the local 8-bit file encoding before it is normalised and
    // catalogued.
    model_.setCardFolder(normalizeCardFolder(QFile::encodeName(chosen).toStdString()));
    rebuild(autoAdd);
    busy_ = false;
}

void FileOpenPopup::rebuild(bool autoAdd) {
    model_.rebuild();
    // Entries are sent only when autoAdd is set and prepareAddAll reports something to add.
    const bool adding = autoAdd && model_.prepareAddAll();
    redraw();
    if (adding) {
        sendToOwner(WM_ADD_TO_PLAYLIST, model_.entryCount());
    }
}

void FileOpenPopup::onCommand(int id) {
    switch (id) {
    case IdClose:
        hidePanel();
        break;
    case IdChooseFolder:
        chooseCardFolder(this, false);
        break;
    case IdAdd:
        addToPlaylist();
        break;
    default:
        break;
    }
}

void FileOpenPopup::addToPlaylist() {
    if (model_.prepareAdd()) {
        redraw();
        sendToOwner(WM_ADD_TO_PLAYLIST, model_.entryCount());
    }
    // The panel hides whether or not anything was added.
    hidePanel();
}

void FileOpenPopup::hidePanel() {
    endThumbDrag();
    hide();
}

void FileOpenPopup::sendToOwner(uint32_t message, uintptr_t wParam) {
    // Without a parent window the message is dropped; lParam is always 0.
    if (QWidget* owner = parentWidget()) {
        platform::sendMessage(owner, message, wParam, 0);
    }
}

} // namespace kv
