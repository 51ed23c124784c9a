#include "ui/SettingPopup.h"

#include "platform/BitmapButton.h"
#include "recordings/MountTable.h"
#include "resources/Resources.h"
#include "ui/AlertPopupDlg.h"
#include "ui/DeviceSettingsPage.h"
#include "ui/PopupSkin.h"

#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <filesystem>

namespace kv {

namespace {
constexpr int kDeviceWidth = 596;
constexpr int kDeviceHeight = 570;
constexpr int kWheelNotch = 120;
} // namespace

SettingPopup::SettingPopup(QWidget* owner) : Window(owner), paths_(defaults()) {
    setFocusPolicy(Qt::StrongFocus);
    auto* close =
        new platform::BitmapButton(this, kCloseId, ui::kCloseNormalBitmap, ui::kClosePressedBitmap);
    close->setFixedSize(ui::kCloseButtonSize);
    close->setObjectName(QStringLiteral("close"));
    new platform::BitmapButton(this, kActionId, bitmap::kSave, bitmap::kSavePressed);
    new platform::BitmapButton(this, kExitId, bitmap::kExit, bitmap::kExitPressed);
    device_ = new DeviceSettingsPage(*this, working_, paths_.settingsFolder,
                                     [this](int code) { showNotification(code); });
}

PathsSettings SettingPopup::defaults() {
    return defaultPaths(
        QDir::tempPath().toStdString() + "/",
        MountTable::fromSystem().mountPointOf(std::filesystem::current_path().string()));
}

void SettingPopup::setPathsText(const std::string& text) {
    paths_ = parsePathsText(text, defaults());
}

std::string SettingPopup::getPathsText() const {
    return buildPathsText(paths_);
}

SettingPopup::~SettingPopup() = default;

void SettingPopup::openPage(int page) {
    if (page_ != Closed || !preparePage(page)) {
        return;
    }
    page_ = page;
    setVisible(true);
}

bool SettingPopup::preparePage(int page) {
    if (page != DevicePage) {
        return false;
    }
    setClientSize(kDeviceWidth, kDeviceHeight);
    const QSize screen = ui::popupScreen();
    move((screen.width() - kDeviceWidth) / 2, (screen.height() - kDeviceHeight) / 2);
    for (auto* button :
         findChildren<platform::BitmapButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        const int id = button->id();
        button->place(id == kCloseId ? 541 : id == kActionId ? 51 : 459, id == kCloseId ? 0 : 525);
    }
    device_->prepare();
    return true;
}

void SettingPopup::closePanel() {
    if (page_ == DevicePage) {
        device_->leave();
    }
    page_ = Closed;
    setVisible(false);
}

void SettingPopup::showNotification(int code) {
    if (!alert_) {
        alert_ = new AlertPopupDlg(this);
    }
    alert_->show(code);
}

void SettingPopup::setRecord(const ViewerSettingsRecord& record) {
    working_ = record;
    published_ = record;
    channels_ = 2;
}

const ViewerSettingsRecord& SettingPopup::getRecord() {
    published_ = working_;
    return published_;
}

void SettingPopup::onCommand(int id) {
    if (page_ == DevicePage && device_->popupsVisible()) {
        return;
    }
    if (id == kCloseId || id == kExitId) {
        closePanel();
    } else if (id == kActionId && page_ == DevicePage) {
        device_->openSavePanel();
    }
}

intptr_t SettingPopup::onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (device_->onMessage(message, wParam, lParam)) {
        return 1;
    }
    return Window::onMessage(message, wParam, lParam);
}

void SettingPopup::paintBackBuffer() {
    QImage& back = backBuffer();
    QPainter p(&back);
    p.fillRect(back.rect(), QColor(150, 150, 150));
    p.fillRect(back.rect().adjusted(1, 1, -1, -1), Qt::black);
    if (page_ != DevicePage) {
        return;
    }
    p.setFont(platform::pixelFont(27));
    ui::drawTextAt(p, 16, 6, QStringLiteral("Viewer / Korvel Setting"), qRgb(175, 245, 95));
    p.fillRect(QRect(11, 39, 584 - 11, 2), QColor(40, 108, 40));
    device_->paint(p);
}

void SettingPopup::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (page_ == DevicePage && event->button() == Qt::LeftButton && at.y() >= dragBand() &&
        device_->mousePress(at)) {
        return;
    }
    Window::mousePressEvent(event);
}

void SettingPopup::mouseMoveEvent(QMouseEvent* event) {
    if (page_ == DevicePage && device_->mouseMove(event->position().toPoint())) {
        return;
    }
    Window::mouseMoveEvent(event);
}

void SettingPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (page_ == DevicePage && event->button() == Qt::LeftButton) {
        device_->mouseRelease();
    }
    Window::mouseReleaseEvent(event);
}

void SettingPopup::wheelEvent(QWheelEvent* event) {
    if (page_ == DevicePage) {
        device_->wheel(event->angleDelta().y() / kWheelNotch);
    }
    event->accept();
}

void SettingPopup::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        onCommand(kExitId);
    }
    event->accept(); // Enter and every other key stop here
}

} // namespace kv
