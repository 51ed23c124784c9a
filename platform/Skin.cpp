#include "platform/Skin.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace kv::platform {

QImage bitmap(int id) {
    QImage image(QStringLiteral(":/bitmap/%1.png").arg(id));
    if (image.isNull()) {
        return image;
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

void drawBlackTransparent(QPainter& painter, QPoint at, const QImage& image) {
    static QHash<qint64, QImage> masked;
    const qint64 key = image.cacheKey();
    auto it = masked.find(key);
    if (it == masked.end()) {
        QImage m = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < m.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m.scanLine(y));
            for (int x = 0; x < m.width(); ++x) {
                if ((line[x] & 0xFFFFFF) == 0) {
                    line[x] = 0;
                }
            }
        }
        it = masked.insert(key, m);
    }
    painter.drawImage(at, *it);
}

void drawTextAt(QPainter& painter, int x, int y, const QString& text) {
    painter.drawText(QRect(x, y, 4000, 400), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

void registerFonts() {
    static bool done = false;
    if (!done) {
        QFontDatabase::addApplicationFont(QStringLiteral(":/font/tahoma.ttf"));
        done = true;
    }
}

QFont pixelFont(int height, int width, int weight) {
    QFont font(QStringLiteral("Tahoma"));
    font.setWeight(weight >= 700 ? QFont::Bold : QFont::Normal);
    font.setStyleStrategy(QFont::PreferAntialias);
    // The height is the whole character cell (ascent and descent), as window
    // fonts are sized, not the em size Qt's pixel size means.
    font.setPixelSize(height);
    const int cell = QFontMetrics(font).height();
    if (cell > 0 && cell != height) {
        font.setPixelSize(std::max(1, int(std::lround(double(height) * height / cell))));
    }
    if (width > 0) {
        const int natural = QFontMetrics(font).averageCharWidth();
        if (natural > 0) {
            font.setStretch(std::clamp(width * 100 / natural, 50, 200));
        }
    }
    return font;
}

QFont pointFont(int points) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSize(points);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace kv::platform
