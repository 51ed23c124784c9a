// The map view: a 520 x 470 window with a title strip ("MAP  -" and the date
// and time of the last fix) and a browser showing the map page, which the
// program carries and writes into a private temporary folder. The page draws
// the playing recording's whole drive and a marker that follows the readout.
//
// Without a network connection, or when the page cannot be written, the owner
// receives WM_MAP_UNAVAILABLE and the window stays without a map; the next
// open tries again.
#pragma once

#include "platform/BitmapButton.h"
#include "platform/Window.h"
#include "telemetry/Route.h"
#include "ui/WebBrowser.h"

#include <QPointer>
#include <QString>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

class QTemporaryDir;

namespace kv {

class MapViewer : public platform::Window {
    Q_OBJECT
public:
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 470;
    static constexpr int kCloseId = 1057;
    // isShown() while the window is shown (the show command's value), and while hidden.
    static constexpr int kShown = 5;
    static constexpr int kHidden = 0;
    static constexpr QRect kBrowserPlace{5, 35, 510, 430};
    static constexpr QRect kTitleStrip{0, 0, 467, 35};
    static constexpr std::chrono::milliseconds kFirstWait{3000};
    static constexpr std::chrono::milliseconds kLaterWait{1000};

    // `owner` (the main window) receives WM_MAP_UNAVAILABLE.
    explicit MapViewer(QWidget* owner);
    ~MapViewer() override;

    // Centres the window on the screen, shows it and, with a network
    // connection, makes the browser and the page on first use. The four
    // numbers (the owner's placement) are not used. 1 when the map is up or
    // coming, 0 when it is unavailable.
    int openMap(int left = 0, int top = 0, int right = 0, int bottom = 0);
    int isShown() const { return shown_; }
    // The last valid fix and its local date and time (at most 15, 15 and 23 characters).
    void setPosition(std::string_view latitude, std::string_view longitude,
                     std::string_view dateTime);
    // Moves the page's marker to the position and redraws the title strip. A
    // page still loading gets the position when it has loaded.
    void refreshMap();
    // The drive of the recording `recording` (its front path). The view fits
    // it on the first open of each recording.
    void setRoute(const std::string& recording, const Route& route);
    // Hides the window when it is shown.
    void hideMap();

    void onCommand(int id) override;

    // The script that moves the marker.
    static QString updateScript(const QString& latitude, const QString& longitude);

    CWebBrowser2* browser() const { return browser_; }
    platform::BitmapButton* closeButton() const { return close_; }
    // The page file; empty while none is written.
    QString pagePath() const { return pagePath_; }
    const QString& latitudeText() const { return latitude_; }
    const QString& longitudeText() const { return longitude_; }
    const QString& dateTimeText() const { return dateTime_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintBackBuffer() override;

private:
    bool writePage();
    void pageLoaded(bool ok);
    void sendRoute();
    void unavailable();

    platform::BitmapButton* close_;
    QPointer<CWebBrowser2> browser_;
    std::unique_ptr<QTemporaryDir> folder_;
    QString pagePath_;
    QString latitude_ = QStringLiteral("37.431572");
    QString longitude_ = QStringLiteral("127.169215");
    QString dateTime_ = QStringLiteral("GPS Wait");
    int shown_ = kHidden;
    bool hasFix_ = false;

    std::string routeRecording_;
    std::string routeJson_ = R"({"points":[],"events":[]})";
    bool routeHasPoints_ = false;
    bool routeFitted_ = false;
};

} // namespace kv
