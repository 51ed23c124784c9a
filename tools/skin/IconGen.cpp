// kv-icongen: draws the viewer's desktop icon, a dashcam seen from the front,
// into an icon theme folder:
//
//   kv-icongen NAME OUTDIR
//
// writes OUTDIR/hicolor/SxS/apps/NAME.png for the usual sizes and
// OUTDIR/hicolor/scalable/apps/NAME.svg. The pictures and the SVG come from
// one list of shapes on a 256-unit square, so they always agree.
#include "tools/skin/SkinArt.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainterPath>
#include <cstdio>
#include <vector>

namespace {

using namespace kv::skin;

// Shape coordinates lie on a 256-unit square: paintIcon scales them by size/256, while the SVG's
// viewBox of 0 0 256 256 uses them as they are.
constexpr double kUnits = 256.0;
// Each size gets its own SxS folder and PNG.
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

struct Shape {
    enum Kind { RoundedRect, Circle } kind;
    // For a circle, w holds the radius, and h and radius are unused.
    double x, y, w, h; // for a circle: centre x, y and radius in w
    double radius;     // corner radius of a rounded rectangle
    QColor fill;
    // A default-constructed QColor is invalid, and both renderers then draw no outline.
    QColor stroke; // invalid for none
    double strokeWidth;
};

// List order is paint order in both outputs, so later shapes cover earlier ones.
std::vector<Shape> shapes() {
    const QColor none;
    return {
        // Mount stem, body, lens ring, lens, glint, recording lamp.
        {Shape::RoundedRect, 100, 20, 56, 40, 8, colour::kPanelHighlight, none, 0},
        {Shape::RoundedRect, 16, 52, 224, 168, 36, colour::kPanelTop, colour::kPanelHighlight, 8},
        {Shape::Circle, 128, 136, 64, 0, 0, colour::kWell, colour::kWellLip, 10},
        {Shape::Circle, 128, 136, 34, 0, 0, colour::kAccentDeep, none, 0},
        {Shape::Circle, 114, 122, 12, 0, 0, colour::kAccent, none, 0},
        {Shape::Circle, 206, 86, 13, 0, 0, colour::kAmber, none, 0},
    };
}

QImage paintIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The scale applies to stroke widths too: at 16 pixels the body's 8-unit outline is 0.5 pixel
    // wide.
    p.scale(size / kUnits, size / kUnits);
    for (const Shape& s : shapes()) {
        p.setBrush(s.fill);
        p.setPen(s.stroke.isValid() ? QPen(s.stroke, s.strokeWidth) : QPen(Qt::NoPen));
        if (s.kind == Shape::Circle) {
            p.drawEllipse(QPointF(s.x, s.y), s.w, s.w);
        } else {
            p.drawRoundedRect(QRectF(s.x, s.y, s.w, s.h), s.radius, s.radius);
        }
    }
    p.end();
    return image;
}

QString svgIcon() {
    QString svg = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" "
                                 "height=\"256\" viewBox=\"0 0 256 256\">\n");
    for (const Shape& s : shapes()) {
        // Empty when the shape has no stroke, so the element gets no stroke attributes at all.
        const QString stroke = s.stroke.isValid()
                                   ? QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\"")
                                         .arg(s.stroke.name())
                                         .arg(s.strokeWidth)
                                   : QString();
        if (s.kind == Shape::Circle) {
            svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"%3\" fill=\"%4\"%5/>\n")
                       .arg(s.x)
                       .arg(s.y)
                       .arg(s.w)
                       .arg(s.fill.name(), stroke);
        } else {
            svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" "
                                  "fill=\"%6\"%7/>\n")
                       .arg(s.x)
                       .arg(s.y)
                       .arg(s.w)
                       .arg(s.h)
                       .arg(s.radius)
                       .arg(s.fill.name(), stroke);
        }
    }
    return svg + QStringLiteral("</svg>\n");
}

// Prints the message and the usage line to stderr and returns 2, which main passes on as the exit
// status.
int fail(const QString& message) {
    std::fprintf(stderr, "kv-icongen: %s\nusage: kv-icongen NAME OUTDIR\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        return fail(QStringLiteral("expected a name and a folder"));
    }
    const QString name = QString::fromLocal8Bit(argv[1]);
    const QString root = QString::fromLocal8Bit(argv[2]) + QStringLiteral("/hicolor");
    for (int size : kSizes) {
        // %2 appears twice, giving for example OUTDIR/hicolor/48x48/apps for size 48.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(root).arg(size);
        const QString path = QStringLiteral("%1/%2.png").arg(dir, name);
        QImageWriter writer(path, "png");
        // 9 is the strongest PNG compression level.
        writer.setCompression(9);
        // mkpath also succeeds when the folder already exists. The first failure ends the run, and
        // PNGs already written stay in place.
        if (!QDir().mkpath(dir) || !writer.write(paintIcon(size))) {
            return fail(QStringLiteral("cannot write %1").arg(path));
        }
    }
    const QString dir = root + QStringLiteral("/scalable/apps");
    QFile svg(QStringLiteral("%1/%2.svg").arg(dir, name));
    // Stops at the first failing step: creating the folder, opening the file truncated, a write
    // returning -1, or the flush.
    if (!QDir().mkpath(dir) || !svg.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        svg.write(svgIcon().toUtf8()) < 0 || !svg.flush()) {
        return fail(QStringLiteral("cannot write %1").arg(svg.fileName()));
    }
    // Reached only after every PNG and the SVG have been written.
    return 0;
}
