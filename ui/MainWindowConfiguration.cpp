// The viewer's configuration: read when the main window is made, written when
// it goes.
#include "ui/CKorvel_PCMgrDlg.h"

#include "config/DeviceSettingsFile.h"
#include "config/ViewerConfiguration.h"
#include "platform/ConfigStore.h"
#include "recordings/MountTable.h"
#include "ui/SettingPopup.h"

#include <filesystem>

namespace kv {

void CKorvel_PCMgrDlg::loadConfiguration() {
    const MountTable mounts = MountTable::fromSystem();
    const std::string driveRoot = mounts.mountPointOf(std::filesystem::current_path().string());
    const std::string stored = platform::readConfig().toStdString();
    ViewerConfiguration c = parseConfiguration(stored, driveRoot);
    // The recorder's own sensitivity and time zone, from the settings file on
    // the card that holds the remembered event folder.
    if (stored.empty() || c.hasEventFolder) {
        readStartupSettings(
            startupSettingsPath(mounts, c.eventFolder, std::filesystem::current_path().string()),
            c.record.sensitivityLevel, c.record.timeZoneIndex);
    }
    c.record.sensitivityLevel = std::clamp(c.record.sensitivityLevel, 0, 5);
    settingPanel_->setRecord(c.record);
    passwordOn_ = c.record.passwordUse != 0;
    password_ = QString::fromLatin1(c.record.password, int(strnlen(c.record.password, 5)));
    controller_->setVolumePos(c.volumePos);
    fileOpenPanel_->setCardFolder(c.cardFolder);
    fileOpenPanel_->setEventFolder(c.eventFolder);
    if (c.pathsText) {
        settingPanel_->setPathsText(*c.pathsText);
    }
}

void CKorvel_PCMgrDlg::saveConfiguration() {
    ViewerConfiguration c;
    c.record = settingPanel_->getRecord();
    c.cardFolder = fileOpenPanel_->cardFolder();
    c.eventFolder = fileOpenPanel_->eventFolder();
    c.volumePos = controller_->volumePos();
    c.pathsText = settingPanel_->getPathsText();
    platform::writeConfig(QString::fromStdString(
        buildConfiguration(c, MountTable::fromSystem().mountPointOf(c.cardFolder))));
}

} // namespace kv
