// The map view's browser control: a web page view placed as a child of its
// window, silent, showing one local page and running scripts in it.
#pragma once

#include "platform/WebView.h"

#include <QRect>

namespace kv {

class CWebBrowser2 : public platform::WebView {
    Q_OBJECT
public:
    static constexpr int kControlId = 1000;

    // A visible child of `parent` at `place`.
    CWebBrowser2(QWidget* parent, const QRect& place);

    void navigate(const QString& path) { loadFile(path); }
    // Runs a script in the page. False, running nothing, while no page has loaded.
    bool execScript(const QString& code);
};

} // namespace kv
