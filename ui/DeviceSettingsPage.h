// The settings panel's device page: draws the recorder's settings and the
// viewer's own values into the panel, routes the panel's mouse input to the
// page's rules, and owns the two edit fields, the save panel and the
// password popup.
#pragma once

#include "config/DevicePageModel.h"
#include "config/ViewerSettingsRecord.h"

#include <QObject>
#include <QPoint>
#include <functional>
#include <string>

class QPainter;

namespace kv {

namespace platform {
class EditBox;
class Window;
} // namespace platform
class SettingSavePopup;
class PasswordSetting;

class DeviceSettingsPage : public QObject {
    Q_OBJECT
public:
    static constexpr int kVehicleNumberId = 1054;
    static constexpr int kDriverNameId = 1053;
    static constexpr int kNameNotification = 13;

    using Notify = std::function<void(int code)>;
    // `record` is the panel's working record, `settingsFolder` its settings folder.
    DeviceSettingsPage(platform::Window& panel, ViewerSettingsRecord& record,
                       std::string& settingsFolder, Notify notify);
    ~DeviceSettingsPage() override;

    // Before the page shows: places the fields and reads the settings file.
    void prepare();
    // Leaving the page: the fields hide, the edited values go to the record.
    void leave();
    void paint(QPainter& painter);

    // Mouse input below the panel's top band; true when the page used it.
    bool mousePress(QPoint at);
    bool mouseMove(QPoint at);
    void mouseRelease();
    // Wheel steps at the last pointer position seen by mouseMove.
    void wheel(int steps);

    // The action button: the save panel opens over the page.
    void openSavePanel();
    // While the save panel or the password popup is up, the panel's buttons rest.
    bool popupsVisible() const;
    // The save request and the password answer; true when handled.
    bool onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);

    const DevicePageModel& model() const { return model_; }
    platform::EditBox* vehicleNumberEdit() const { return vehicle_; }
    platform::EditBox* driverNameEdit() const { return driver_; }
    SettingSavePopup* savePanel() const { return save_; }
    PasswordSetting* passwordPopup() const { return password_; }

private:
    void store(); // the edited values into the record
    // Sets a field's text whole, whatever the typing limit.
    void setFieldText(platform::EditBox* field, const QString& text, std::size_t typingLimit);
    void driverNameChanged();
    void showFields(bool shown);
    void save();

    platform::Window& panel_;
    ViewerSettingsRecord& record_;
    std::string& settingsFolder_;
    Notify notify_;
    DevicePageModel model_;
    platform::EditBox* vehicle_;
    platform::EditBox* driver_;
    SettingSavePopup* save_;
    PasswordSetting* password_;
    QPoint pointer_;
    bool open_ = false;
};

} // namespace kv
