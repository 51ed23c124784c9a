/*
 * Builds the settings panel and keeps its data. Every button face is made once here, and the
 * device page edits working_ and the settings folder in paths_ and reports through
 * showNotification. The record exists twice: a working copy that is edited and a published copy
 * handed out by getRecord. The paths start from defaults built from the temporary folder and the
 * mount point of the working directory.
 */
#include "ui/SettingPopup.h"

#include "platform/BitmapButton.h"
#include "recordings/MountTable.h"
#include "ui/AlertPopupDlg.h"
#include "ui/DeviceSettingsPage.h"
#include "ui/PopupSkin.h"

#include <QDir>
#include <filesystem>

namespace kv {

namespace {

// Skin images of the panel's buttons (normal, pressed).
constexpr int kSelectFolderBitmaps[] = {213, 215};
constexpr int kCaptureBitmaps[] = {222, 224};
constexpr int kSaveBitmaps[] = {225, 227};
constexpr int kExitBitmaps[] = {228, 230};

} // namespace

SettingPopup::SettingPopup(QWidget* owner) : Window(owner), paths_(defaults()) {
    using platform::BitmapButton;
    setFocusPolicy(Qt::StrongFocus);
    setClientSize(kFolderPageSize.width(), kFolderPageSize.height());
    close_ = new BitmapButton(this, kCloseId, ui::kCloseNormalBitmap, ui::kClosePressedBitmap);
    close_->setFixedSize(ui::kCloseButtonSize);
    selectFolder_ =
        new BitmapButton(this, kSelectFolderId, kSelectFolderBitmaps[0], kSelectFolderBitmaps[1]);
    capture_ = new BitmapButton(this, kActionId, kCaptureBitmaps[0], kCaptureBitmaps[1]);
    // Capture and save share kActionId, so the id alone does not say which face was pressed.
    save_ = new BitmapButton(this, kActionId, kSaveBitmaps[0], kSaveBitmaps[1]);
    exit_ = new BitmapButton(this, kExitId, kExitBitmaps[0], kExitBitmaps[1]);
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
    // page_ changes only after preparePage succeeds, so a refused page leaves the panel closed.
    if (page_ != Closed || !preparePage(page)) {
        return;
    }
    page_ = page;
    update();
    setVisible(true);
    activateWindow();
    setFocus();
}

void SettingPopup::closePanel() {
    endDrag();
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
    // channels_ goes back to 2 with every new record, until setChannelsAvailable says otherwise.
    channels_ = 2;
}

const ViewerSettingsRecord& SettingPopup::getRecord() {
    // Each call copies the working record over the published one; the returned reference is to
    // that member.
    published_ = working_;
    return published_;
}

} // namespace kv
