/*
 * Draws the settings panel's device page and keeps its edits in step with the shared
 * ViewerSettingsRecord. prepare seeds DevicePageModel from the record, lets the settings file
 * override it, then fills and shows the vehicle and driver fields. Mouse, wheel and popup messages
 * go to the model. After each change, store copies the model and the vehicle field back into the
 * record, and the panel repaints. leave stores and hides the fields. save writes the model and
 * both field texts to the settings file and reports the outcome through the notify callback.
 */
#include "ui/DeviceSettingsPage.h"

#include "common/SoundIds.h"
#include "config/DeviceSettingsFile.h"
#include "engine/ModuleInterface.h"
#include "platform/EditBox.h"
#include "platform/Skin.h"
#include "platform/Sounds.h"
#include "platform/Window.h"
#include "resources/Resources.h"
#include "ui/PasswordSetting.h"
#include "ui/PopupSkin.h"
#include "ui/SaveSettingPopup.h"

#include <algorithm>
#include <cstring>

namespace kv {

using namespace devicepage;

namespace {

constexpr QRgb kGroupColour = qRgb(150, 150, 255);
constexpr QRgb kLineColour = qRgb(130, 130, 130);
constexpr QRgb kValueColour = qRgb(100, 255, 100);
constexpr QRgb kWhite = qRgb(255, 255, 255);
// Used only for the label of the WarningMent check box.
constexpr QRgb kWarningColour = qRgb(255, 82, 82);

// Slider pieces, shared with the main window's timeline.
constexpr int kFillLeftCap = 181;
constexpr int kFillColumn = 182;
constexpr int kFillRightCap = 183;
constexpr int kKnob = 184;

// A group heading in panel pixels, drawn with the 27-pixel font at the start of paint.
struct Label {
    const char* text;
    int x, y;
};
constexpr Label kGroupLabels[] = {
    {"G-Sensor Sensitivity", 21, 51},
    {"Time Zone Setting", 21, 121},
    {"Viewer Password Setting", 21, 191},
    {"Vehicle Number", 21, 261},
    {"Driver Name", 21, 331},
    {"Speed Unit", 21, 389},
    {"Camera Setting", 21, 423},
    {"1Ch Mode Quality", 319, 51},
    {"2Ch Mode Quality", 319, 121},
    {"Function Setting", 319, 191},
};

// Loads each bitmap id once into a function-static map and returns the cached image afterwards.
// The returned reference stays valid because std::map never moves its nodes on insertion.
const QImage& image(int id) {
    static std::map<int, QImage> images;
    auto found = images.find(id);
    if (found == images.end()) {
        found = images.emplace(id, platform::bitmap(id)).first;
    }
    return found->second;
}

// Outlines a one-pixel box whose right and bottom edges are exclusive: frameBox(21, 149, 277, 175)
// draws columns 21 to 276 and rows 149 to 174.
void frameBox(QPainter& p, int left, int top, int right, int bottom) {
    p.setPen(QColor(kLineColour));
    p.drawLine(left, top, right - 1, top);
    p.drawLine(left, bottom - 1, right - 1, bottom - 1);
    p.drawLine(left, top, left, bottom - 1);
    p.drawLine(right - 1, top, right - 1, bottom - 1);
}

} // namespace

// The panel is the QObject parent of the page, both edit boxes and both popups, so all of them go
// away with the panel. The fields stay hidden until prepare shows them.
DeviceSettingsPage::DeviceSettingsPage(platform::Window& panel, ViewerSettingsRecord& record,
                                       std::string& settingsFolder, Notify notify)
    : QObject(&panel), panel_(panel), record_(record), settingsFolder_(settingsFolder),
      notify_(std::move(notify)),
      vehicle_(new platform::EditBox(&panel, kVehicleNumberId,
                                     {true, false, int(kVehicleNumberMaxLength)})),
      driver_(
          new platform::EditBox(&panel, kDriverNameId, {false, false, int(kDriverNameMaxLength)})),
      save_(new SettingSavePopup(&panel, settingsFolder)), password_(new PasswordSetting(&panel)) {
    panel.setMouseTracking(true); // the wheel acts where the pointer was last seen
    for (platform::EditBox* box : {vehicle_, driver_}) {
        box->setFont(platform::pixelFont(24));
        box->hide();
    }
    vehicle_->setGeometry(22, 290, 254, 24);
    driver_->setGeometry(22, 360, 254, 24);
    // A longer text from the card stays whole; typing only shortens it.
    connect(vehicle_, &QLineEdit::textEdited, this, [this](const QString& text) {
        vehicle_->setMaxLength(std::max<int>(kVehicleNumberMaxLength, text.size()));
        // Only the vehicle number is stored as it is typed; the driver name never goes to the
        // record and is read from its field only when saving.
        store();
    });
    connect(driver_, &QLineEdit::textEdited, this, [this](const QString& text) {
        driver_->setMaxLength(std::max<int>(kDriverNameMaxLength, text.size()));
    });
    // textChanged also fires on setText, so a driver name loaded in prepare is checked, and
    // cleared if rejected, before the page is first stored.
    connect(driver_, &QLineEdit::textChanged, this, [this] { driverNameChanged(); });
}

DeviceSettingsPage::~DeviceSettingsPage() = default;

void DeviceSettingsPage::prepare() {
    model_.resetControls();
    // The record's values come first; loadDeviceSettings then overwrites model_.device with what
    // the file holds, and the level is applied again from the device settings.
    model_.setLevel(record_.sensitivityLevel);
    model_.device.timeZoneIndex = record_.timeZoneIndex;
    model_.speedUnit = record_.speedUnit;
    model_.passwordUse = record_.passwordUse;
    // strnlen keeps the read inside the char array even when no terminator is present.
    model_.password.assign(record_.password, strnlen(record_.password, sizeof record_.password));
    // Without a settings file the remembered number stays in the field.
    model_.device.vehicleNumber = std::string(
        record_.vehicleNumber, strnlen(record_.vehicleNumber, sizeof record_.vehicleNumber));
    // The record has no driver name, so the field's current text is the starting value.
    model_.device.driverName = driver_->text().toStdString();
    loadDeviceSettings(deviceSettingsPath(settingsFolder_), model_.device);
    model_.setLevel(model_.device.sensitivityLevel);
    open_ = true;
    // The vehicle field is filled before the fields show and the driver field after. The driver's
    // textChanged may clear a rejected name before store copies the values.
    setFieldText(vehicle_, QString::fromStdString(model_.device.vehicleNumber),
                 kVehicleNumberMaxLength);
    showFields(true);
    setFieldText(driver_, QString::fromStdString(model_.device.driverName), kDriverNameMaxLength);
    store();
}

void DeviceSettingsPage::leave() {
    store();
    model_.resetControls();
    open_ = false;
    showFields(false);
}

// The limit is raised to the text's length before setText so QLineEdit cannot cut the text, then
// set from what the field actually holds. With a limit of 20 and a 25-character text, the limit
// becomes 25. Deleting one character through textEdited then lowers it to 24, so typing can never
// make the text longer again.
void DeviceSettingsPage::setFieldText(platform::EditBox* field, const QString& text,
                                      std::size_t typingLimit) {
    field->setMaxLength(std::max<int>(int(typingLimit), int(text.size())));
    field->setText(text);
    field->setMaxLength(std::max<int>(int(typingLimit), int(field->text().size())));
}

// Any result other than Accepted empties the field, but only BadCharacter tells the user, through
// notification 13.
void DeviceSettingsPage::driverNameChanged() {
    const NameCheck check = checkDriverName(driver_->text().toStdString());
    if (check == NameCheck::Accepted) {
        return;
    }
    driver_->clear();
    if (check == NameCheck::BadCharacter && notify_) {
        notify_(kNameNotification);
    }
}

void DeviceSettingsPage::showFields(bool shown) {
    vehicle_->setVisible(shown);
    driver_->setVisible(shown);
}

// settle runs first so the record receives the model's normalised values.
void DeviceSettingsPage::store() {
    model_.settle();
    record_.sensitivityLevel = model_.device.sensitivityLevel;
    record_.timeZoneIndex = model_.device.timeZoneIndex;
    record_.speedUnit = model_.speedUnit;
    record_.passwordUse = model_.passwordUse;
    // Zeroing the array before copying at most size - 1 bytes keeps it terminated; longer text is
    // cut at that byte count.
    std::memset(record_.password, 0, sizeof record_.password);
    std::memcpy(record_.password, model_.password.data(),
                std::min(model_.password.size(), sizeof record_.password - 1));
    const std::string number = vehicle_->text().toStdString();
    std::memset(record_.vehicleNumber, 0, sizeof record_.vehicleNumber);
    std::memcpy(record_.vehicleNumber, number.data(),
                std::min(number.size(), sizeof record_.vehicleNumber - 1));
}

// The press point is kept so later wheel steps act there.
bool DeviceSettingsPage::mousePress(QPoint at) {
    pointer_ = at;
    const DevicePageModel::Click click = model_.press(at.x(), at.y());
    if (click == DevicePageModel::Click::None) {
        return false;
    }
    platform::Sounds::playAsync(kClickSound);
    // While the time zone list is open the fields hide, because the list (y 175 to 368) covers
    // both of them (y 290 and 360).
    showFields(!model_.listOpen);
    store();
    panel_.update();
    if (click == DevicePageModel::Click::PasswordOn) {
        // The password popup opens only after the new switch state has been stored and repainted.
        password_->showFor(&panel_);
    }
    return true;
}

bool DeviceSettingsPage::mouseMove(QPoint at) {
    // The model gets the previous y taken before pointer_ is replaced, so it can measure how far
    // the drag moved.
    const int previousY = pointer_.y();
    pointer_ = at;
    if (!model_.drag(at.x(), at.y(), previousY)) {
        return false;
    }
    store();
    panel_.update();
    return true;
}

void DeviceSettingsPage::mouseRelease() {
    model_.release();
    panel_.update();
}

// The wheel acts at the last point seen by mousePress or mouseMove, not at the wheel event's own
// position.
void DeviceSettingsPage::wheel(int steps) {
    if (model_.wheel(steps, pointer_.x(), pointer_.y())) {
        store();
        panel_.update();
    }
}

bool DeviceSettingsPage::popupsVisible() const {
    return save_->isVisible() || password_->isVisible();
}

void DeviceSettingsPage::openSavePanel() {
    // Storing first leaves the record up to date while the save panel is over the page.
    store();
    save_->setReceiver(&panel_);
    save_->place();
    save_->show();
    save_->raise();
}

void DeviceSettingsPage::save() {
    store();
    // Both names come from the fields, since store leaves the driver name out of the record.
    DeviceSettings written = model_.device;
    written.vehicleNumber = vehicle_->text().toStdString();
    written.driverName = driver_->text().toStdString();
    // Each result maps to a notify code: Saved 2, NoFile 10, WriteFailed 7.
    switch (saveDeviceSettings(deviceSettingsPath(settingsFolder_), written)) {
    case DeviceSaveResult::Saved:
        notify_(2);
        break;
    case DeviceSaveResult::NoFile:
        notify_(10);
        break;
    case DeviceSaveResult::WriteFailed:
        notify_(7);
        break;
    }
}

bool DeviceSettingsPage::onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == WM_SAVE_SETTINGS_NOW) {
        save();
        return true;
    }
    if (message == WM_PASSWORD_SET) {
        // Code 3 goes out only when the model accepts the answer; the record and the panel are
        // updated either way.
        if (model_.passwordAnswer(wParam, lParam) && notify_) {
            notify_(3);
        }
        store();
        panel_.update();
        return true;
    }
    return false;
}

void DeviceSettingsPage::paint(QPainter& p) {
    p.setFont(platform::pixelFont(27));
    for (const Label& label : kGroupLabels) {
        ui::drawTextAt(p, label.x, label.y, QString::fromLatin1(label.text), kGroupColour);
    }
    frameBox(p, 21, 149, 277, 175);
    frameBox(p, 21, 289, 277, 315);
    frameBox(p, 21, 359, 277, 385);

    // Sensitivity slider.
    const int position = model_.sliderPosition;
    p.drawImage(23, 78, image(bitmap::kSensitivityScale));
    p.drawImage(23, 89, image(kFillLeftCap));
    // The fill is one image column per pixel of position: position 100 draws columns 28 to 127,
    // and the knob goes at x 126.
    for (int x = 28; x < 28 + position; ++x) {
        p.drawImage(x, 89, image(kFillColumn));
    }
    // The right cap closes the fill only at the slider's maximum.
    if (position == kSliderMax) {
        p.drawImage(268, 89, image(kFillRightCap));
    }
    p.drawImage(position + 26, 84, image(kKnob));

    // Time zone field and its list.
    model_.device.timeZoneIndex = std::clamp(model_.device.timeZoneIndex, 0, kZoneCount - 1);
    record_.timeZoneIndex = model_.device.timeZoneIndex;
    ui::drawTextAt(p, 30, 149, QString::fromStdString(zoneText(model_.device.timeZoneIndex)),
                   kWhite);
    if (model_.listOpen) {
        p.fillRect(QRect(QPoint(21, 175), QPoint(275, 368)), Qt::black);
        p.save();
        p.setFont(platform::pointFont(13));
        // Opaque mode with a black background paints each row's text over black.
        p.setBackgroundMode(Qt::OpaqueMode);
        p.setBackground(Qt::black);
        for (int row = 0; row < kZonesPerPage; ++row) {
            // Row r of the list shows zone r + kZonesPerPage × listPage.
            ui::drawTextAt(p, 30, 171 + row * kZoneRowHeight,
                           QString::fromStdString(zoneText(row + kZonesPerPage * model_.listPage)),
                           kWhite);
        }
        // restore brings back the 27-pixel font and transparent mode for the frame and the rows
        // that follow.
        p.restore();
        frameBox(p, 21, 149, 277, 370);
        p.setPen(QColor(kLineColour));
        p.drawLine(251, 175, 251, 369);
        p.drawImage(251, 175, image(bitmap::kZoneListUp));
        p.drawImage(251, 344, image(bitmap::kZoneListDown));
        p.fillRect(
            QRect(QPoint(255, model_.thumbTop), QPoint(272, model_.thumbTop + kThumbHeight - 1)),
            QColor(kLineColour));
    }
    p.drawImage(251, 150, image(model_.listOpen ? bitmap::kZoneDropOpen : bitmap::kZoneDropClosed));

    // Choice rows.
    for (const ChoiceRow& row : choiceRows()) {
        p.drawImage(row.left.left, row.left.top, image(bitmap::kChoiceLeft));
        p.drawImage(row.right.left, row.right.top, image(bitmap::kChoiceRight));
        const int value = model_.choiceValue(row.choice);
        // AutoParking values of 2 and above are drawn at x 354 instead of the row's own value
        // position.
        const int valueX = row.choice == Choice::AutoParking && value >= 2 ? 354 : row.valueX;
        ui::drawTextAt(p, valueX, row.valueY, QString::fromStdString(choiceText(row.choice, value)),
                       kValueColour);
        if (row.label) {
            ui::drawTextAt(p, row.labelX, row.labelY, QString::fromLatin1(row.label), kWhite);
        }
    }

    // Check boxes.
    for (const SwitchRow& row : switchRows()) {
        p.drawImage(kSwitchX, row.y,
                    image(model_.switchOn(row.which) ? bitmap::kCheckOn : bitmap::kCheckOff));
        ui::drawTextAt(p, kSwitchLabelX, row.y, QString::fromLatin1(row.label),
                       row.which == Switch::WarningMent ? kWarningColour : kWhite);
    }
    p.drawImage(kPasswordBox.left, kPasswordBox.top,
                image(model_.passwordUse ? bitmap::kCheckOn : bitmap::kCheckOff));
    ui::drawTextAt(p, 54, 219, QStringLiteral("Use Password"), kWhite);
}

} // namespace kv
