/*
 * WebView wraps a QWebEngineView whose page is a QuietPage. That page swallows JavaScript dialogs
 * and console output, refuses popups, and keeps the main frame on the file last given to loadFile.
 * The profile has no storage name, so it is off the record. loaded_ is cleared when a load starts
 * and set from the result when it finishes, and loadFinished is re-emitted.
 */
#include "platform/WebView.h"

#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <unistd.h>

namespace kv::platform {

namespace {

class QuietPage : public QWebEnginePage {
public:
    QuietPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

    // The page to stay on; navigation elsewhere is refused.
    QUrl home;

protected:
    // Alerts are dropped, and confirm and prompt behave as if the user cancelled.
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override {
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        // Subframes may go anywhere. The main frame may only reach home, with any fragment
        // ignored, so "page.html#part" stays allowed.
        return !isMainFrame || url.adjusted(QUrl::RemoveFragment) == home;
    }
    // Returning null means requests for new windows or tabs open nothing.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
};

} // namespace

bool webViewAvailable() {
    // A user whose effective id is not root is always served. For root, the view counts as
    // available only when the Chromium sandbox is turned off by environment: either
    // QTWEBENGINE_DISABLE_SANDBOX set to something other than "0", or a "--no-sandbox" flag.
    if (::geteuid() != 0) {
        return true;
    }
    const QByteArray disabled = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    if (!disabled.isEmpty() && disabled != "0") {
        return true;
    }
    return qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox");
}

WebView::WebView(QWidget* parent) : QWidget(parent) {
    // No storage name: an off-the-record profile, kept in memory only.
    profile_ = new QWebEngineProfile(this);
    // The profile's default user agent is kept, with " KorvelViewer" appended.
    profile_->setHttpUserAgent(profile_->httpUserAgent() + QStringLiteral(" KorvelViewer"));
    view_ = new QWebEngineView(this);
    auto* page = new QuietPage(profile_, view_);
    // Pages loaded from local files may still fetch remote URLs.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    // A failed load shows no built-in error page; loadFinished(false) reports it instead.
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    view_->setPage(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    // Each new load clears loaded_ until its outcome is known.
    connect(view_, &QWebEngineView::loadStarted, this, [this] { loaded_ = false; });
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
        loaded_ = ok;
        emit loadFinished(ok);
    });
}

WebView::~WebView() {
    // The page must go before the profile it runs on.
    delete view_;
    delete profile_;
}

void WebView::loadFile(const QString& path) {
    url_ = QUrl::fromLocalFile(path);
    // home is set before load() so that this very navigation passes acceptNavigationRequest.
    static_cast<QuietPage*>(view_->page())->home = url_;
    loaded_ = false;
    view_->load(url_);
}

void WebView::runScript(const QString& script, const std::function<void(const QVariant&)>& done) {
    if (done) {
        // done is called later, with the script's result, once the page has run it.
        view_->page()->runJavaScript(script, done);
    } else {
        view_->page()->runJavaScript(script);
    }
}

QWidget* WebView::focusTarget() const {
    // When the view has a focus proxy (its inner rendering widget), that proxy is the widget that
    // takes keyboard focus.
    return view_->focusProxy() ? view_->focusProxy() : view_;
}

} // namespace kv::platform
