/*
 * Runs the map window. openMap centres and shows it, checks the network and the web view, makes
 * the browser once and, on first use, copies the carried page into a private temporary folder and
 * navigates to it. Position and route can arrive at any time through setPosition and setRoute;
 * they are kept as text and JSON and turned into page scripts only once the page has loaded, and
 * pageLoaded replays both. Failures other than a missing page resource end in unavailable(), and
 * the next openMap starts again from the step that failed.
 */
#include "ui/MapViewer.h"

#include "common/AtomicFile.h"
#include "engine/ModuleInterface.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/NetworkStatus.h"
#include "platform/Skin.h"
#include "ui/PopupSkin.h"
#include "ui/WebBrowser.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

namespace kv {

namespace {

const QString kPageResource = QStringLiteral(":/html/307.htm");
const QString kPageName = QStringLiteral("map.htm");
constexpr QRgb kFrameColour = qRgb(150, 150, 150);
constexpr QRgb kFillColour = qRgb(16, 8, 8);
constexpr QRgb kTitleColour = qRgb(150, 150, 150);
constexpr int kTitleFontHeight = 27;

// Set by the first open that reaches the map (or its page); later opens wait less.
bool g_openedBefore = false;

// Decodes UTF-8 and keeps the first `length` UTF-16 units: limited("37.4315721234567", 15) gives
// "37.431572123456".
QString limited(std::string_view text, int length) {
    return QString::fromUtf8(text.data(), qsizetype(text.size())).left(length);
}

// Only what a number can hold goes into the script text.
QString numberOnly(const QString& text) {
    QString out;
    for (const QChar c : text) {
        // Keeps digits, the point and the signs only, so no quote can close the script's string:
        // "-37.43 S" becomes "-37.43".
        if (c.isDigit() || c == u'.' || c == u'-' || c == u'+') {
            out += c;
        }
    }
    return out;
}

} // namespace

MapViewer::MapViewer(QWidget* owner)
    : Window(owner), close_(new platform::BitmapButton(this, kCloseId, ui::kCloseNormalBitmap,
                                                       ui::kClosePressedBitmap)) {
    setClientSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("MAP"));
    close_->setFixedSize(ui::kCloseButtonSize);
    close_->place(465, 0);
}

// browser_ is a QPointer, so this deletes nothing once the browser is already gone; folder_ and
// the page inside it go after this body, when the members are destroyed.
MapViewer::~MapViewer() {
    // The browser lets go of the page before its folder is removed.
    delete browser_.data();
}

int MapViewer::openMap(int, int, int, int) {
    const QSize screen = ui::popupScreen();
    move((screen.width() - kWidth) / 2, (screen.height() - kHeight) / 2);
    close_->setFixedSize(ui::kCloseButtonSize);
    close_->place(465, 0);
    if (shown_ != kShown) {
        shown_ = kShown;
        show();
    }
    if (!platform::networkConnected()) {
        unavailable();
        return 0;
    }
    // The web view is checked only while no browser exists; once made, the browser is reused on
    // every later open.
    if (!browser_ && !platform::webViewAvailable()) {
        std::fputs("korvel-viewer: the map needs a web view, which does not run for the root "
                   "user with its sandbox on\n",
                   stderr);
        unavailable();
        return 0;
    }
    if (!browser_) {
        browser_ = new CWebBrowser2(this, kBrowserPlace);
        connect(browser_, &platform::WebView::loadFinished, this, &MapViewer::pageLoaded);
    }
    // No wait on the first open, kLaterWait afterwards, and a freshly written page overrides both
    // with kFirstWait: the open that writes the page waits 3000 ms, and a reopen with the page in
    // place waits 1000 ms.
    std::chrono::milliseconds wait = g_openedBefore ? kLaterWait : std::chrono::milliseconds(0);
    if (pagePath_.isEmpty()) {
        // A missing resource returns 0 without messaging the owner; pagePath_ stays empty, so the
        // next open checks again.
        if (!QFile::exists(kPageResource)) {
            return 0;
        }
        if (writePage()) {
            browser_->navigate(pagePath_);
            wait = kFirstWait;
        } else {
            unavailable();
        }
    } else if (browser_->pageLoaded()) {
        sendRoute();
    }
    g_openedBefore = true;
    browser_->focusTarget()->setFocus();
    if (wait.count() > 0) {
        // The box's loop runs everything else meanwhile, even the close
        // routine that deletes this window.
        const QPointer<MapViewer> alive(this);
        platform::waitingBox(browser_, QStringLiteral("Check Network Status"),
                             QStringLiteral("Please Wait.\nChecking the network status."), wait);
        // browser_ is a QPointer as well, so it reads null if the browser was deleted during the
        // wait.
        if (alive && browser_) {
            browser_->focusTarget()->setFocus();
        }
    }
    return 1;
}

bool MapViewer::writePage() {
    QFile resource(kPageResource);
    if (!resource.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray page = resource.readAll();
    if (!folder_ || !folder_->isValid()) {
        // A folder of this process alone (created with owner-only access), so
        // no other user can place a file or a link where the page goes.
        folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() +
                                                  QStringLiteral("/korvel-map-XXXXXX"));
        if (!folder_->isValid()) {
            folder_.reset();
            return false;
        }
    }
    const QString path = folder_->filePath(kPageName);
    if (!AtomicFile::writeWhole(path.toStdString(),
                                std::string_view(page.constData(), size_t(page.size())))) {
        return false;
    }
    pagePath_ = path;
    return true;
}

void MapViewer::unavailable() {
    if (QObject* owner = parent()) {
        platform::sendMessage(owner, WM_MAP_UNAVAILABLE, 0, 0);
    }
}

void MapViewer::setPosition(std::string_view latitude, std::string_view longitude,
                            std::string_view dateTime) {
    latitude_ = limited(latitude, 15);
    longitude_ = limited(longitude, 15);
    dateTime_ = limited(dateTime, 23);
    hasFix_ = true;
}

QString MapViewer::updateScript(const QString& latitude, const QString& longitude) {
    // For ("37.431572", "127.169215") this gives updateMap('37.431572','127.169215').
    return QStringLiteral("updateMap('%1','%2')").arg(numberOnly(latitude), numberOnly(longitude));
}

void MapViewer::refreshMap() {
    if (!browser_) {
        return;
    }
    const QString lat = latitude_.isEmpty() ? QStringLiteral("0.0") : latitude_;
    const QString lon = longitude_.isEmpty() ? QStringLiteral("0.0") : longitude_;
    // Before the page has loaded nothing runs; pageLoaded() applies the fix then.
    browser_->execScript(updateScript(lat, lon));
    update(kTitleStrip);
}

void MapViewer::setRoute(const std::string& recording, const Route& route) {
    // A different recording clears routeFitted_, so its first showing in a visible window fits the
    // map to the drive; the same recording sent again keeps the earlier fit.
    if (recording != routeRecording_) {
        routeRecording_ = recording;
        routeFitted_ = false;
    }
    routeJson_ = routeJson(route);
    routeHasPoints_ = !route.points.empty();
    if (browser_ && browser_->pageLoaded()) {
        sendRoute();
    }
}

void MapViewer::sendRoute() {
    const bool fit = shown_ == kShown && routeHasPoints_ && !routeFitted_;
    if (!browser_ ||
        !browser_->execScript(QStringLiteral("showRoute(%1,%2)")
                                  .arg(QString::fromStdString(routeJson_),
                                       fit ? QStringLiteral("true") : QStringLiteral("false")))) {
        return;
    }
    // routeFitted_ is set only when execScript reported success, so a refused script leaves the
    // fit for the next send.
    if (fit) {
        routeFitted_ = true;
    }
}

void MapViewer::pageLoaded(bool ok) {
    // A failed load sends nothing; the stored fix and route wait for the next successful load.
    if (!ok) {
        return;
    }
    // The page starts at its own place; a fix that came while it loaded moves
    // the marker, then the drive is drawn (and fitted on its first showing).
    if (hasFix_) {
        refreshMap();
    }
    sendRoute();
}

void MapViewer::hideMap() {
    if (shown_ == kShown) {
        shown_ = kHidden;
        hide();
    }
}

void MapViewer::onCommand(int id) {
    // The button has played the click already.
    if (id == kCloseId) {
        hideMap();
    }
}

void MapViewer::paintBackBuffer() {
    QImage& back = backBuffer();
    QPainter p(&back);
    p.fillRect(back.rect(), QColor::fromRgb(kFrameColour));
    p.fillRect(back.rect().adjusted(1, 1, -1, -1), QColor::fromRgb(kFillColour));
    p.setFont(platform::pixelFont(kTitleFontHeight));
    ui::drawTextAt(p, 16, 5, QStringLiteral("MAP  -"), kTitleColour);
    ui::drawTextAt(p, 90, 5, dateTime_, kTitleColour);
}

void MapViewer::keyPressEvent(QKeyEvent* event) {
    // Every key is accepted here, so none is passed on to the parent window.
    event->accept();
}

} // namespace kv
