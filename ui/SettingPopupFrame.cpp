// The settings panel's frame: placing and sizing it for a page, the border,
// title and rule every page has, its buttons and keys.
#include "ui/SettingPopup.h"

#include "platform/BitmapButton.h"
#include "platform/Skin.h"
#include "ui/DeviceSettingsPage.h"
#include "ui/PopupSkin.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace kv {

namespace {

constexpr QRgb kBorder = qRgb(150, 150, 150);
constexpr QRgb kTitle = qRgb(175, 245, 95);
constexpr QColor kRule{40, 108, 40};
constexpr QPoint kTitleAt{16, 6};
constexpr int kRuleY = 39;
constexpr int kRuleLeft = 11;
constexpr int kTitleFontPixels = 27;

// paintBackBuffer indexes this by page_, so the entries must follow the values of CapturePage,
// CopyPage and DevicePage.
const char* const kTitles[] = {"JPG Capture", "MP4 File Copy", "Viewer / Korvel Setting"};

struct ButtonPlaces {
    QPoint close, action, exit;
    int ruleRight;
};
// The capture and copy pages share one layout; ruleRight is the last x of the title rule.
constexpr ButtonPlaces kFolderPagePlaces{{195, 0}, {27, 245}, {137, 245}, 238};
constexpr ButtonPlaces kDevicePagePlaces{{541, 0}, {51, 525}, {459, 525}, 584};
constexpr QPoint kSelectFolderAt{64, 195};

} // namespace

// Returns false and changes nothing for an unknown page. Otherwise it sizes the panel and centres
// it with integer division: a 600-wide page on a 1920-wide screen gets x = 660.
bool SettingPopup::preparePage(int page) {
    if (page != CapturePage && page != CopyPage && page != DevicePage) {
        return false;
    }
    const bool device = page == DevicePage;
    const QSize size = device ? kDevicePageSize : kFolderPageSize;
    const ButtonPlaces& places = device ? kDevicePagePlaces : kFolderPagePlaces;
    setClientSize(size.width(), size.height());
    const QSize screen = ui::popupScreen();
    move((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
    close_->place(places.close.x(), places.close.y());
    selectFolder_->place(kSelectFolderAt.x(), kSelectFolderAt.y());
    // Select folder shows only on the folder pages. Capture shows only on the capture page and
    // save on the other two, and both share one position.
    selectFolder_->setVisible(!device);
    capture_->setVisible(page == CapturePage);
    save_->setVisible(page != CapturePage);
    for (platform::BitmapButton* action : {capture_, save_}) {
        action->place(places.action.x(), places.action.y());
    }
    exit_->place(places.exit.x(), places.exit.y());
    if (device) {
        device_->prepare();
    }
    return true;
}

// Resolves an id to the button it acts as on the current page; there is no select-folder button on
// the device page.
platform::BitmapButton* SettingPopup::button(int id) const {
    switch (id) {
    case kCloseId:
        return close_;
    case kSelectFolderId:
        return page_ == DevicePage ? nullptr : selectFolder_;
    case kActionId:
        return page_ == CapturePage ? capture_ : save_;
    case kExitId:
        return exit_;
    default:
        return nullptr;
    }
}

void SettingPopup::addBlockingPanel(QWidget* panel) {
    // Entries are never removed; a deleted panel reads as null in blocked() and is skipped.
    blockingPanels_.emplace_back(panel);
}

// True while the device page's own popups or any registered panel is visible; the close, exit and
// action commands are then ignored.
bool SettingPopup::blocked() const {
    if (device_->popupsVisible()) {
        return true;
    }
    for (const QPointer<QWidget>& panel : blockingPanels_) {
        if (panel && panel->isVisible()) {
            return true;
        }
    }
    return false;
}

void SettingPopup::leavePage() {
    if (page_ == DevicePage) {
        device_->leave();
    }
    closePanel();
}

// Nothing runs while the panel is closed. Close and exit both leave the page, and on the device
// page the action opens its save panel.
void SettingPopup::onCommand(int id) {
    if (page_ == Closed) {
        return;
    }
    switch (id) {
    case kCloseId:
    case kExitId:
        if (!blocked()) {
            leavePage();
        }
        break;
    case kSelectFolderId:
        if (page_ != DevicePage) {
            chooseFolder();
        }
        break;
    case kActionId:
        if (blocked()) {
            break;
        }
        if (page_ == CapturePage) {
            captureAction();
        } else if (page_ == CopyPage) {
            copyAction();
        } else {
            device_->openSavePanel();
        }
        break;
    default:
        break;
    }
}

void SettingPopup::paintBackBuffer() {
    QImage& back = backBuffer();
    QPainter p(&back);
    p.fillRect(back.rect(), QColor::fromRgb(kBorder));
    // Leaves a one-pixel border; a closed panel shows only this frame.
    p.fillRect(back.rect().adjusted(1, 1, -1, -1), Qt::black);
    if (page_ == Closed) {
        return;
    }
    const bool device = page_ == DevicePage;
    p.setFont(platform::pixelFont(kTitleFontPixels));
    ui::drawTextAt(p, kTitleAt.x(), kTitleAt.y(), QString::fromUtf8(kTitles[page_]), kTitle);
    const int ruleRight = device ? kDevicePagePlaces.ruleRight : kFolderPagePlaces.ruleRight;
    // QRect of two corners is inclusive: on folder pages the rule covers x 11 to 238 and y 39 to
    // 40, so it is 2 pixels high.
    p.fillRect(QRect(QPoint(kRuleLeft, kRuleY), QPoint(ruleRight, kRuleY + 1)), kRule);
    if (!device) {
        paintFolderPage(p);
    } else {
        device_->paint(p);
    }
}

void SettingPopup::keyPressEvent(QKeyEvent* event) {
    // Enter never reaches a default button and Alt+F4 never closes the
    // panel; Escape is the exit button.
    event->accept();
    // Alt+Escape is accepted and does nothing.
    if (event->key() == Qt::Key_Escape && !(event->modifiers() & Qt::AltModifier)) {
        onCommand(kExitId);
    }
}

void SettingPopup::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Other buttons and presses in the top band go to the base window; below the band the page
    // handles them.
    if (event->button() != Qt::LeftButton || pos.y() < dragBand()) {
        // The top band drags the panel.
        Window::mousePressEvent(event);
        return;
    }
    if (page_ == CapturePage || page_ == CopyPage) {
        pressFolderPage(pos);
    } else if (page_ == DevicePage) {
        device_->mousePress(pos);
    }
}

void SettingPopup::mouseMoveEvent(QMouseEvent* event) {
    // Motion the device page consumes never reaches the base window.
    if (page_ == DevicePage && device_->mouseMove(event->position().toPoint())) {
        return;
    }
    Window::mouseMoveEvent(event);
}

void SettingPopup::mouseReleaseEvent(QMouseEvent* event) {
    // The base window always sees the release as well, which ends any drag it started.
    if (page_ == DevicePage && event->button() == Qt::LeftButton) {
        device_->mouseRelease();
    }
    Window::mouseReleaseEvent(event);
}

void SettingPopup::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (page_ != DevicePage) {
        return;
    }
    // High-resolution wheels and touchpads send parts of a notch: they add up.
    constexpr int kWheelNotch = 120;
    // Example: deltas of 40, 40 and 40 give one step and a remainder of 0; -50 then -80 gives
    // -130, one step of -1 (division truncates toward zero) and -10 kept.
    wheelRemainder_ += event->angleDelta().y();
    const int steps = wheelRemainder_ / kWheelNotch;
    wheelRemainder_ -= steps * kWheelNotch;
    if (steps != 0) {
        device_->wheel(steps);
    }
}

intptr_t SettingPopup::onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Messages the device page handles return 1 and never reach the base window.
    if (device_->onMessage(message, wParam, lParam)) {
        return 1;
    }
    return Window::onMessage(message, wParam, lParam);
}

} // namespace kv
