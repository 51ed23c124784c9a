// Helpers of the settings panel tests: scratch folders, waiting with events
// flowing, and a folder answer for the folder chooser.
#pragma once

#include "tests/ui/ViewerTestEnvironment.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace kv::test {

// What the folder chooser answers next (through its test hook).
inline QString& chooserAnswer() {
    static QString answer;
    return answer;
}
inline QString answerChooser() {
    return chooserAnswer();
}

} // namespace kv::test
