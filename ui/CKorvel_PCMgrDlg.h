// The viewer's main window: the start screen (splash or password box), then
// the 1020 x 780 skinned main mode with the two video areas, the transport
// buttons, the telemetry panel and the playlist. Every user action and every
// message of the playback engine arrives here; the playback rules behind them
// are the PlaybackController's, which drives this window as its view.
#pragma once

#include "engine/MVOXAdap.h"
#include "platform/BitmapButton.h"
#include "platform/EditBox.h"
#include "platform/QtEnginePlatform.h"
#include "platform/Window.h"
#include "playback/PlaybackController.h"
#include "playback/PlaybackView.h"
#include "playback/WheelNotches.h"
#include "recordings/FrameCapture.h"
#include "telemetry/Readout.h"
#include "telemetry/RmcDecoder.h"
#include "ui/FileOpenPopup.h"
#include "ui/InfoPopup.h"
#include "ui/MapViewer.h"
#include "ui/VideoPopup.h"

#include <QFont>
#include <QImage>
#include <QPointer>
#include <QString>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QEventLoop;

namespace kv {

class SettingPopup;

class CKorvel_PCMgrDlg : public platform::Window, private PlaybackView {
    Q_OBJECT
public:
    // Command ids of the controls.
    enum Control {
        IdMinimise = 1001,
        IdClose = 1002,
        IdPrint = 1003,
        IdCapture = 1004,
        IdSave = 1005,
        IdSetting = 1006,
        IdPrevious = 1007,
        IdPause = 1009,
        IdStop = 1010,
        IdPlay = 1011,
        IdNext = 1012,
        IdOpenFiles = 1013,
        IdMap = 1014,
        IdOpenFolder = 1017,
        IdInfo = 1049,
        IdPasswordEdit = 1058,
        IdPasswordOk = 1059,
        IdClearPlaylist = 1072,
    };
    static constexpr int kWidth = 1020;
    static constexpr int kHeight = 780;
    static constexpr int kStartWidth = 440;
    static constexpr int kStartHeight = 238;
    static constexpr int kWheelTimer = 110;
    // The window's own message: the playback controller's load mark (wParam).
    static constexpr uint32_t kLoadMarkMessage = 0x8F0;

    CKorvel_PCMgrDlg();
    ~CKorvel_PCMgrDlg() override;

    // Shows the window and runs it until the dialog ends.
    void exec();
    bool ended() const override { return ended_; }

    // --- What the window shows and holds (also read by tests) ------------------
    bool mainMode() const { return mainMode_; }
    QRect windowPlacement() const { return windowPlacement_; }
    int hoverLabel() const { return hoverLabel_; }
    int headingIndex() const { return headingIndex_; }
    MVOXAdap* engine() const { return engine_.get(); }
    PlaybackController& controller() { return *controller_; }
    const PlaybackController& controller() const { return *controller_; }
    SettingPopup* settingPanel() const { return settingPanel_; }
    FileOpenPopup* fileOpenPanel() const { return fileOpenPanel_; }
    VideoPopup* frontPopup() const { return frontPopup_; }
    VideoPopup* rearPopup() const { return rearPopup_; }
    InfoPopup* infoPopup() const { return infoPopup_; }
    MapViewer* mapViewer() const { return mapViewer_; }
    const CurrentFrames& currentFrames() const { return currentFrames_; }
    platform::BitmapButton* button(int id) const;
    platform::EditBox* passwordEdit() const { return passwordEdit_; }
    const RmcValues& rmc() const { return rmc_.values(); }
    // The last wheel action: notch count and pointer position (0 before any).
    int lastWheelCount() const { return lastWheelCount_; }
    QPoint lastWheelPos() const { return lastWheelPos_; }

    // Speed and course of the last telemetry sample, in the selected unit.
    void setMotion(double speed, double course);
    // The speed unit of the viewer settings (0 km/h, 1 mile, 2 knot).
    int speedUnit() const;

    intptr_t onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
    void onCommand(int id) override;

signals:
    void dialogEnded();

protected:
    void onTimer(int id) override;
    void onMoved(QPoint topLeft) override;
    void paintEvent(QPaintEvent* event) override;
    void paintBackBuffer() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Creation.
    void createEngine();
    void createControls();
    void loadConfiguration();
    void saveConfiguration();
    void enterMainMode();
    void checkPassword();

    // Painting.
    void paintStartScreen(QPainter& painter);
    void drawProgramLabel();
    void drawTitleLine(QPainter& painter);
    void drawHeadingNeedle(QPainter& painter);
    void drawPlaylist(QPainter& painter);
    void drawTimeline(QPainter& painter);
    void drawSliders(QPainter& painter);
    void updateHoverLabel(QPoint globalPos);
    void eraseArea(const QRect& area);

    // Input.
    bool filterKey(QKeyEvent* event);
    void countWheelNotch(QWheelEvent* event);
    void wheelAction(int count, QPoint pos);
    // The capture command (1004): takes the frames on screen, then opens the capture page.
    void captureCommand();

    // The screen as the playback controller sees it.
    void eraseArea(ScreenArea area) override;
    void showNotification(int code) override;
    void playSound(int sound, bool wait) override;
    void setChannelsAvailable(int channels) override;
    void setVideoShown(bool shown) override;
    void markLoad(uint64_t generation) override;
    void openVideoPopup(int channel) override;
    void showVideoPopupWindowed(int channel) override;
    ScreenSize showVideoPopupFullScreen(int channel) override;
    bool videoPopupFullScreen(int channel) const override;
    WindowHandle videoPopupWindow(int channel) const override;
    void closeWindow(OwnedWindow window) override;
    void endDialog() override;

    // Messages.
    void playNext(uintptr_t wParam, intptr_t lParam);
    void addFromPanel(int entryCount);
    // Entry `index` of the file open panel's current list.
    std::optional<std::string> fileOpenEntry(int index) const;
    void onTelemetrySample(uint32_t index);
    void drawPosition(QPainter& painter);
    void drawGraph(QPainter& painter, float x, float y, float z, uint8_t event);

    QtEnginePlatform enginePlatform_;
    std::unique_ptr<MVOXAdap> engine_;
    std::unique_ptr<PlaybackController> controller_;
    SettingPopup* settingPanel_ = nullptr;
    FileOpenPopup* fileOpenPanel_ = nullptr;
    QPointer<InfoPopup> infoPopup_;
    QPointer<MapViewer> mapViewer_;
    QPointer<VideoPopup> frontPopup_;
    QPointer<VideoPopup> rearPopup_;
    // The frames of the last capture command, written by the capture page.
    CurrentFrames currentFrames_;

    std::map<int, platform::BitmapButton*> buttons_;
    platform::EditBox* passwordEdit_ = nullptr;
    std::map<int, QImage> skin_;
    QImage startScreen_;
    QFont readoutFont_, timeFont_, titleFont_;

    bool mainMode_ = false;
    bool splashStarted_ = false;
    bool passwordOn_ = false;
    QString password_;
    QRect windowPlacement_;
    int hoverLabel_ = 0;
    int headingIndex_ = 0;
    double speed_ = 0;
    double course_ = 0;
    QSize screen_;

    bool dragging_ = false;
    int dragTarget_ = 0;

    // Telemetry readout.
    RmcDecoder rmc_;
    bool mapFix_ = false;

    WheelNotches wheelNotches_;
    int wheelAccumulator_ = 0;
    QPoint wheelPos_;
    int lastWheelCount_ = 0;
    QPoint lastWheelPos_;

    // While a notification is shown, messages wait here and are queued again
    // afterwards, in their order: nothing runs inside the step that notifies.
    struct HeldMessage {
        uint32_t message;
        uintptr_t wParam;
        intptr_t lParam;
    };
    int notifying_ = 0;
    std::vector<HeldMessage> heldMessages_;

    bool ended_ = false;
    QEventLoop* loop_ = nullptr;
};

} // namespace kv
