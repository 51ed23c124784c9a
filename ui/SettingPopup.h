// The settings panel: one skinned window, owned by the main window and kept
// hidden until one of its pages (capture, copy, device) is opened. It also
// owns the notification popup, through which the whole program reports
// results and errors.
//
// The frame (placement, title, buttons, keys) is in SettingPopupFrame.cpp,
// the capture and copy pages in FolderPages.cpp, the device page in
// DeviceSettingsPage, which the panel owns and hands its input to.
#pragma once

#include "config/PathsText.h"
#include "config/ViewerSettingsRecord.h"
#include "platform/Window.h"

#include <QPointer>
#include <QRect>
#include <vector>

class QPainter;

namespace kv {

class AlertPopupDlg;
class CurrentFrames;
class DeviceSettingsPage;
namespace platform {
class BitmapButton;
}

class SettingPopup : public platform::Window {
    Q_OBJECT
public:
    enum Page : int { CapturePage = 0, CopyPage = 1, DevicePage = 2, Closed = 3 };
    static constexpr int kCloseId = 1045;
    static constexpr int kSelectFolderId = 1046;
    static constexpr int kActionId = 1047;
    static constexpr int kExitId = 1048;
    // Client sizes: the capture and copy pages, and the device page.
    static constexpr QSize kFolderPageSize{250, 290};
    static constexpr QSize kDevicePageSize{596, 570};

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
    // The record the device page edits.
    ViewerSettingsRecord& workingRecord() { return working_; }

    // The folders and channel choices of the capture and copy pages and the
    // settings folder, as one stored text.
    void setPathsText(const std::string& text);
    std::string getPathsText() const;
    const PathsSettings& paths() const { return paths_; }
    PathsSettings& paths() { return paths_; }

    // 1 when the loaded recording has only a front channel, 2 with both.
    void setChannelsAvailable(int channels) { channels_ = channels; }
    int channelsAvailable() const { return channels_; }

    // The frames the capture page writes (kept by the main window).
    void setCurrentFrames(const CurrentFrames* frames) { frames_ = frames; }

    // Panels that, while visible, stop the close, action and exit buttons
    // (and Escape) of this panel; the device page's save panel and password
    // popup always do.
    void addBlockingPanel(QWidget* panel);
    DeviceSettingsPage* devicePage() const { return device_; }

    // The button with `id` shown on the current page (the action button has
    // one face per page); null when there is none.
    platform::BitmapButton* button(int id) const;

    void onCommand(int id) override;
    intptr_t onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

protected:
    void paintBackBuffer() override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    // Sizes, places and fills the panel for a page and says whether it can be
    // shown.
    bool preparePage(int page);
    bool blocked() const;
    void leavePage();
    // Paths before any text is stored.
    static PathsSettings defaults();

    // The capture and copy pages.
    std::string& pageFolder();
    bool& pageFront();
    bool& pageRear();
    void paintFolderPage(QPainter& painter);
    void pressFolderPage(QPoint pos);
    void chooseFolder();
    void captureAction();
    void copyAction();

    int page_ = Closed;
    AlertPopupDlg* alert_ = nullptr; // a child of the panel
    QRect placement_;
    ViewerSettingsRecord working_;
    ViewerSettingsRecord published_;
    int channels_ = 2;
    PathsSettings paths_;
    const CurrentFrames* frames_ = nullptr;
    std::vector<QPointer<QWidget>> blockingPanels_;
    DeviceSettingsPage* device_ = nullptr; // a child of the panel
    int wheelRemainder_ = 0;               // wheel steps short of a whole notch

    platform::BitmapButton* close_ = nullptr;
    platform::BitmapButton* selectFolder_ = nullptr;
    platform::BitmapButton* capture_ = nullptr; // the action on the capture page
    platform::BitmapButton* save_ = nullptr;    // the action on the copy and device pages
    platform::BitmapButton* exit_ = nullptr;
};

} // namespace kv
