/*
 * Creates the browser as a visible child at a given rectangle, named after its control id, and
 * runs scripts only once a page has loaded.
 */
#include "ui/WebBrowser.h"

namespace kv {

CWebBrowser2::CWebBrowser2(QWidget* parent, const QRect& place) : WebView(parent) {
    setObjectName(QStringLiteral("browser%1").arg(kControlId));
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(place);
    show();
}

bool CWebBrowser2::execScript(const QString& code) {
    if (!pageLoaded()) {
        return false;
    }
    runScript(code);
    return true;
}

} // namespace kv
