// The settings panel: one skinned window, owned by the main window and kept
// hidden until one of its pages (capture, copy, device) is opened. It also
// owns the notification popup, through which the whole program reports
// results and errors.
#pragma once

#include "config/PathsText.h"
#include "config/ViewerSettingsRecord.h"
#include "platform/Window.h"

#include <QRect>

namespace kv {

class AlertPopupDlg;
class DeviceSettingsPage;

class SettingPopup : public platform::Window {
    Q_OBJECT
public:
    enum Page : int { CapturePage = 0, CopyPage = 1, DevicePage = 2, Closed = 3 };
    static constexpr int kCloseId = 1045;
    static constexpr int kActionId = 1047;
    static constexpr int kExitId = 1048;

    explicit SettingPopup(QWidget* owner);
    ~SettingPopup() override;

    // Opens a page, only while the panel is closed; a request while another
    // page is open does nothing.
    void openPage(int page);
    int getPage() const { return page_; }
    void setPage(int page) { page_ = page; }
    // The close command: back to closed and hidden.
    void closePanel();

    // Shows notification `code` and returns when it has been hidden again; the
    // popup is made on the first notification.
    void showNotification(int code);
    AlertPopupDlg* notificationPopup() const { return alert_; }

    // The main window's rectangle on the screen, which the panel places itself by.
    void setWindowPlacement(const QRect& placement) { placement_ = placement; }
    QRect windowPlacement() const { return placement_; }

    // Takes the record into the working and the published copy.
    void setRecord(const ViewerSettingsRecord& record);
    // Publishes the working copy and returns it.
    const ViewerSettingsRecord& getRecord();
    // The published speed unit (0 km/h, 1 mile, 2 knot).
    int speedUnit() const { return published_.speedUnit; }

    // 1 when the loaded recording has only a front channel, 2 with both.
    // The folders and channel choices of the capture and copy pages and the
    // settings folder, as one stored text.
    void setPathsText(const std::string& text);
    std::string getPathsText() const;
    const PathsSettings& paths() const { return paths_; }

    void setChannelsAvailable(int channels) { channels_ = channels; }
    int channelsAvailable() const { return channels_; }

    void onCommand(int id) override;
    intptr_t onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    DeviceSettingsPage* devicePage() const { return device_; }

protected:
    void paintBackBuffer() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Sizes, places and fills the panel for a page and says whether it can be
    // shown. The pages themselves are not part of the panel yet, so no page
    // opens and the panel stays closed.
    bool preparePage(int page);
    // Paths before any text is stored.
    static PathsSettings defaults();

    int page_ = Closed;
    AlertPopupDlg* alert_ = nullptr; // a child of the panel
    QRect placement_;
    ViewerSettingsRecord working_;
    ViewerSettingsRecord published_;
    int channels_ = 2;
    PathsSettings paths_;
    DeviceSettingsPage* device_ = nullptr; // a child of the panel
};

} // namespace kv
