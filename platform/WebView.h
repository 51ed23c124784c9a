// A web page view on Qt WebEngine for pages the program carries. It is kept
// silent (script errors, alerts and console output go nowhere), stays on the
// page it was given (links do not navigate it away, no new windows open), and
// runs on a private off-the-record profile, so nothing is stored in the
// user's folders. Pages loaded from a local file may fetch remote images such
// as map tiles.
#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

class QWebEngineProfile;
class QWebEngineView;

namespace kv::platform {

// Whether a web view can be made in this process. The browser engine will not
// run its sandbox for the root user and ends the whole process instead, unless
// the sandbox was turned off for it (QTWEBENGINE_DISABLE_SANDBOX, or
// --no-sandbox in QTWEBENGINE_CHROMIUM_FLAGS). The program never turns it off
// itself; for root without that setting it shows no web page.
bool webViewAvailable();

class WebView : public QWidget {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent);
    ~WebView() override;

    // Shows the local file; loadFinished follows.
    void loadFile(const QString& path);
    // True once the current page has finished loading successfully.
    bool pageLoaded() const { return loaded_; }
    QUrl pageUrl() const { return url_; }

    // Runs a script in the page's main frame; `done` (optional) receives its result.
    void runScript(const QString& script,
                   const std::function<void(const QVariant&)>& done = nullptr);

    // The widget that takes the keyboard focus.
    QWidget* focusTarget() const;

signals:
    void loadFinished(bool ok);

private:
    QWebEngineProfile* profile_ = nullptr;
    QWebEngineView* view_ = nullptr;
    QUrl url_;
    bool loaded_ = false;
};

} // namespace kv::platform
