/*
 * Shows the password popup and turns what was typed into one WM_PASSWORD_SET message. showFor
 * stores the receiver and opens the popup. OK, Enter in the second box and close all end in
 * report, which hides the popup and then messages the receiver. An event filter on both boxes
 * stops Enter and Escape from acting, except Enter in the second box.
 */
#include "ui/PasswordSetting.h"

#include "common/SoundIds.h"
#include "engine/ModuleInterface.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/Messages.h"
#include "platform/Sounds.h"
#include "ui/PopupSkin.h"

#include <QKeyEvent>

namespace kv {

namespace {
constexpr int kPasswordLength = 4;
} // namespace

PasswordSetting::PasswordSetting(QWidget* owner)
    : Window(owner), newBox_(new platform::EditBox(this, NewBoxId, {true, true, kPasswordLength})),
      verifyBox_(new platform::EditBox(this, VerifyBoxId, {true, true, kPasswordLength})) {
    setClientSize(kWidth, kHeight);
    auto* close =
        new platform::BitmapButton(this, CloseId, ui::kCloseNormalBitmap, ui::kClosePressedBitmap);
    close->setFixedSize(ui::kCloseButtonSize);
    close->place(217, 0);
    auto* ok = new platform::BitmapButton(this, OkId, 210, 212);
    ok->place(93, 251);
    for (platform::EditBox* box : {newBox_, verifyBox_}) {
        box->setFont(platform::pixelFont(24));
        box->installEventFilter(this);
    }
    newBox_->setGeometry(84, 110, 105, 26);
    verifyBox_->setGeometry(84, 180, 105, 26);
}

void PasswordSetting::showFor(QObject* receiver) {
    receiver_ = receiver;
    const QSize desktop = platform::desktopSize();
    move((desktop.width() - kWidth) / 2, (desktop.height() - kHeight) / 2);
    show();
    raise();
    activateWindow();
    newBox_->setFocus();
}

void PasswordSetting::onCommand(int id) {
    if (id == OkId) {
        confirm();
    } else if (id == CloseId) {
        // Close clears the boxes too, so a later showFor starts empty.
        newBox_->clear();
        verifyBox_->clear();
        report(0, 0);
    }
}

void PasswordSetting::confirm() {
    const QString typed = newBox_->text();
    const QString verify = verifyBox_->text();
    newBox_->clear();
    verifyBox_->clear();
    // Both boxes are cleared before the outcome is judged. Equal, non-empty entries such as "1234"
    // and "1234" report (1234, 1); "1234" and "1243" report (1, 0) as a mistyped confirmation;
    // "12" and "" report (0, 0), the same as close.
    if (typed == verify && !typed.isEmpty()) {
        report(typed.toUInt(), 1);
    } else {
        // Two complete but different entries are a mistyped confirmation.
        const bool mistyped = typed.size() == kPasswordLength && verify.size() == kPasswordLength;
        report(mistyped ? 1 : 0, 0);
    }
}

void PasswordSetting::report(uintptr_t number, intptr_t confirmed) {
    // Hides first, so the popup is gone before the receiver handles the message; with no receiver
    // set, nothing is sent.
    setVisible(false);
    if (receiver_) {
        platform::sendMessage(receiver_, WM_PASSWORD_SET, number, confirmed);
    }
}

void PasswordSetting::paintBackBuffer() {
    QImage& back = backBuffer();
    QPainter p(&back);
    p.fillRect(back.rect(), QColor(150, 150, 150));
    p.fillRect(back.rect().adjusted(1, 1, -1, -1), Qt::black);
    p.setFont(platform::pixelFont(27));
    ui::drawTextAt(p, 16, 6, QStringLiteral("Password"), qRgb(175, 245, 95));
    p.fillRect(QRect(11, 39, 261 - 11, 2), QColor(40, 108, 40));
    p.setFont(platform::pixelFont(18));
    ui::drawTextAt(p, 76, 83, QStringLiteral("New Password"), qRgb(255, 255, 255));
    ui::drawTextAt(p, 70, 153, QStringLiteral("Verify Password"), qRgb(255, 255, 255));
    p.setPen(QColor(130, 130, 130));
    p.drawRect(83, 109, 189 - 83 - 1, 136 - 109 - 1);
    p.drawRect(83, 179, 189 - 83 - 1, 206 - 179 - 1);
}

void PasswordSetting::keyPressEvent(QKeyEvent* event) {
    event->accept(); // Escape and Enter outside the second box do nothing
}

bool PasswordSetting::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter confirms only from the second box; in the first box it is swallowed, as Escape
            // is in either box.
            if (watched == verifyBox_) {
                platform::Sounds::playAsync(kClickSound);
                confirm();
            }
            return true;
        }
        if (key == Qt::Key_Escape) {
            return true;
        }
    }
    return Window::eventFilter(watched, event);
}

} // namespace kv
