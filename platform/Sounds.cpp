/*
 * Plays wave resources by number. Each start is first appended to a mutex-guarded log, even when
 * nothing can play. One QSoundEffect per id is created lazily, parented to the application, and
 * reused. A single "playing" pointer lets each new start stop the previous sound. playSync then
 * waits out the length that length() reads from the RIFF header.
 */
#include "platform/Sounds.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace kv::platform {

namespace {

std::mutex g_logLock;
std::vector<int> g_log;

QString resourcePath(int id) {
    return QStringLiteral(":/wave/%1.wav").arg(id);
}

// Little-endian read. The top byte is widened to uint32_t before shifting by 24, so it never lands
// in an int's sign bit.
uint32_t le32(const uchar* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

// The effects belong to the application object, so that they go before the
// sound system does when the program ends.
QSoundEffect* effect(int id) {
    static std::map<int, QPointer<QSoundEffect>> effects;
    // operator[] makes an empty slot on the first use of an id. The QPointer turns null if the
    // effect is destroyed, and the next call recreates it.
    QPointer<QSoundEffect>& slot = effects[id];
    if (!slot) {
        slot = new QSoundEffect(QCoreApplication::instance());
        slot->setSource(QUrl(QStringLiteral("qrc") + resourcePath(id)));
    }
    return slot.data();
}

QPointer<QSoundEffect>& playing() {
    static QPointer<QSoundEffect> current;
    return current;
}

void start(int id) {
    {
        std::lock_guard lock(g_logLock);
        g_log.push_back(id);
    }
    // The log entry is already made, so tests see the id even without the resource or an
    // application.
    if (!QFile::exists(resourcePath(id)) || !QCoreApplication::instance()) {
        return;
    }
    // If the same effect is started again, it is stopped and then played from the beginning.
    if (QSoundEffect* previous = playing()) {
        previous->stop();
    }
    QSoundEffect* e = effect(id);
    e->play();
    playing() = e;
}

} // namespace

void Sounds::playAsync(int id) {
    start(id);
}

void Sounds::playSync(int id) {
    start(id);
    Clock::wait(length(id));
}

std::chrono::milliseconds Sounds::length(int id) {
    QFile f(resourcePath(id));
    if (!f.open(QIODevice::ReadOnly)) {
        return std::chrono::milliseconds(0);
    }
    const QByteArray data = f.readAll();
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    if (data.size() < 12 || std::memcmp(p, "RIFF", 4) || std::memcmp(p + 8, "WAVE", 4)) {
        return std::chrono::milliseconds(0);
    }
    uint32_t byteRate = 0;
    for (qsizetype pos = 12; pos + 8 <= data.size();) {
        const uint32_t size = le32(p + pos + 4);
        // In the "fmt " chunk body, the byte rate follows the format tag, the channel count and
        // the sample rate, 8 bytes in. For example, 44100 Hz stereo 16-bit gives 176400.
        if (!std::memcmp(p + pos, "fmt ", 4) && size >= 16 && pos + 8 + 16 <= data.size()) {
            byteRate = le32(p + pos + 8 + 8);
        }
        if (!std::memcmp(p + pos, "data", 4) && byteRate > 0) {
            // The data size is capped at the bytes actually present. At 176400 bytes per second,
            // 352800 bytes give 352800 * 1000 / 176400 = 2000 ms.
            const uint64_t bytes = std::min<uint64_t>(size, uint64_t(data.size() - pos - 8));
            return std::chrono::milliseconds(bytes * 1000 / byteRate);
        }
        // Chunks are padded to even sizes: a 5-byte chunk advances pos by 8 + 5 + 1 = 14. With no
        // data chunk after a "fmt " chunk, the loop ends and 0 is returned.
        pos += 8 + qsizetype(size) + (size & 1);
    }
    return std::chrono::milliseconds(0);
}

std::vector<int> Sounds::log() {
    std::lock_guard lock(g_logLock);
    return g_log;
}

void Sounds::clearLog() {
    std::lock_guard lock(g_logLock);
    g_log.clear();
}

} // namespace kv::platform
