// Helpers of the settings panel tests: scratch folders, waiting with events
// flowing, and a folder answer for the folder chooser.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>
#include <QTest>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace kv::test {

inline std::filesystem::path scratch(const std::string& name) {
    const std::filesystem::path p = std::filesystem::temp_directory_path() /
                                    ("kv-panel-test-" + std::to_string(getpid())) / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

inline bool waitFor(const std::function<bool()>& condition, int milliseconds = 20000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > milliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

// What the folder chooser answers next (through its test hook).
inline QString& chooserAnswer() {
    static QString answer;
    return answer;
}
inline QString answerChooser() {
    return chooserAnswer();
}

} // namespace kv::test
