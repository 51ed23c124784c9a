// What the map tests share: waiting for a condition while events flow, and
// reading values out of the map page.
#pragma once

#include "tests/ui/ViewerTestEnvironment.h"

#include "ui/WebBrowser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QVariant>
#include <QVariantMap>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace kvtest {

using kv::test::scratch;
using kv::test::waitFor;

// An empty folder of this test process (removed with the others at the end).
// The script's result, or an invalid value when the page gives none.
inline QVariant evaluate(kv::CWebBrowser2* browser, const QString& script) {
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    browser->runScript(script, [result](const QVariant& v) {
        result->first = true;
        result->second = v;
    });
    waitFor([&] { return result->first; });
    return result->second;
}

inline QVariantMap mapState(kv::CWebBrowser2* browser) {
    return evaluate(browser, QStringLiteral("mapState()")).toMap();
}

// A coordinate pair of the page's state as the readout writes it ("%.6f").
inline QString pairText(const QVariant& pair) {
    const QVariantList l = pair.toList();
    if (l.size() != 2) {
        return QString();
    }
    return QString::number(l[0].toDouble(), 'f', 6) + "," +
           QString::number(l[1].toDouble(), 'f', 6);
}

} // namespace kvtest
