#include "platform/Skin.h"

#include <QFontDatabase>
#include <QFontInfo>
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

namespace {

// Full-width forms (U+FF01..U+FF5E) are the ASCII characters 0x21..0x7E drawn
// in a square cell.
constexpr char32_t kFullWidthFirst = 0xFF01;
constexpr char32_t kFullWidthLast = 0xFF5E;
constexpr char32_t kFullWidthToAscii = 0xFF01 - 0x21;

bool drawnByFallback(const QFontMetrics& metrics, QChar c) {
    return c.unicode() >= kFullWidthFirst && c.unicode() <= kFullWidthLast && !metrics.inFont(c);
}

void drawRun(QPainter& painter, int x, int y, const QString& text) {
    painter.drawText(QRect(x, y, 4000, 400), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
}

} // namespace

// Neither the skin's font nor, on many systems, any installed font has the
// full-width signs of the G texts; Qt would draw a missing-glyph box for them.
// Such a character is drawn as its ASCII counterpart centred in a cell one em
// wide, which is how full-width forms look.
void drawTextAt(QPainter& painter, int x, int y, const QString& text) {
    const QFontMetrics metrics(painter.font());
    const auto fallback = [&](QChar c) { return drawnByFallback(metrics, c); };
    if (std::none_of(text.begin(), text.end(), fallback)) {
        drawRun(painter, x, y, text);
        return;
    }
    const int cell = QFontInfo(painter.font()).pixelSize();
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!fallback(text[i])) {
            continue;
        }
        const QString run = text.mid(runStart, i - runStart);
        drawRun(painter, x, y, run);
        x += metrics.horizontalAdvance(run);
        painter.drawText(QRect(x, y, cell, metrics.height()), Qt::AlignCenter | Qt::TextDontClip,
                         QChar(char16_t(text[i].unicode() - kFullWidthToAscii)));
        x += cell;
        runStart = i + 1;
    }
    drawRun(painter, x, y, text.mid(runStart));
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
