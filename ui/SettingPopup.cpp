#include "ui/SettingPopup.h"

#include "recordings/MountTable.h"
#include "ui/AlertPopupDlg.h"

#include <QDir>
#include <filesystem>

namespace kv {

SettingPopup::SettingPopup(QWidget* owner) : Window(owner), paths_(defaults()) {}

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

bool SettingPopup::preparePage(int) {
    return false;
}

void SettingPopup::closePanel() {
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
    if (id == kCloseId) {
        closePanel();
    }
}

} // namespace kv
