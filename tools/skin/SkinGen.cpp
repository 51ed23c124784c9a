// kv-skingen: draws every bitmap of the skin catalogue as OUTDIR/NNN.png.
//
//   kv-skingen --font tahoma.ttf OUTDIR
//   kv-skingen --font tahoma.ttf --preview OUTDIR preview.png
//   kv-skingen --font tahoma.ttf --zoom X Y W H SCALE in.png out.png
//
// The second form composes the written bitmaps the way the windows place them,
// for looking at the skin as a whole; the third enlarges a part of a picture.
#include "tools/skin/SkinArt.h"
#include "tools/skin/SkinCatalogue.h"

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageWriter>
#include <QStringList>
#include <cstdio>

namespace {

using namespace kv::skin;

// Prints the message and the usage line to stderr and always returns 2, so callers can return its
// result straight from main.
int fail(const QString& message) {
    std::fprintf(stderr, "kv-skingen: %s\n", qPrintable(message));
    std::fprintf(stderr, "usage: kv-skingen --font TTF [--preview] OUTDIR [PREVIEW.png]\n");
    return 2;
}

// Compression 9 asks the PNG writer for its strongest compression and leaves the pixels unchanged;
// returns false if the file cannot be written.
bool writePng(const QImage& img, const QString& path) {
    QImageWriter writer(path, "png");
    writer.setCompression(9);
    return writer.write(img);
}

// Paints the background once and hands it to every bitmap painter, then writes each catalogue
// entry in order, stopping at the first bad size or failed write.
int generate(const QString& dir) {
    if (!QDir().mkpath(dir)) {
        return fail(QStringLiteral("cannot create %1").arg(dir));
    }
    const QImage background = paintBackground();
    for (const BitmapEntry& e : bitmaps()) {
        const QImage img = paintBitmap(e, background);
        // The catalogue's width and height are the contract; a painter that produces any other
        // size aborts the whole run with exit code 2.
        if (img.width() != e.width || img.height() != e.height) {
            return fail(QStringLiteral("bitmap %1 came out %2 x %3")
                            .arg(e.number)
                            .arg(img.width())
                            .arg(img.height()));
        }
        // The file name is the bitmap number alone, e.g. entry 149 becomes DIR/149.png, which is
        // the same pattern load() reads back.
        const QString path = QStringLiteral("%1/%2.png").arg(dir).arg(e.number);
        if (!writePng(img, path)) {
            return fail(QStringLiteral("cannot write %1").arg(path));
        }
    }
    return 0;
}

// Reads DIR/NNN.png written by generate(); a missing file yields a null image.
QImage load(const QString& dir, int number) {
    return QImage(QStringLiteral("%1/%2.png").arg(dir).arg(number));
}

// The main window in main mode with a playlist, a playing recording and a G
// graph, then the start screen and the panel pieces underneath.
int preview(const QString& dir, const QString& out) {
    // The canvas is the 1020-wide main window plus 290 extra rows below it for the start screen
    // and the loose pieces, which begin at y0 = 790 after a 10-pixel gap.
    QImage canvas(1020, 780 + 290, QImage::Format_RGB32);
    canvas.fill(QColor(40, 40, 40));
    QPainter p(&canvas);
    // The background goes down first so that every later image and text lands on top of it.
    p.drawImage(0, 0, load(dir, kBackground));
    for (const BitmapEntry& e : bitmaps()) {
        // Only unpressed buttons with a catalogue position (atX >= 0) are placed automatically; a
        // few pressed states are added by hand just below.
        if (e.art == Art::Button && e.atX >= 0 && !e.pressed) {
            p.drawImage(e.atX, e.atY, load(dir, e.number));
        }
    }
    // Some buttons shown pressed, to compare.
    p.drawImage(825, 48, load(dir, 149));
    p.drawImage(283, 539, load(dir, 174));
    p.drawImage(771, 525, load(dir, 180));
    p.drawImage(420, 0, load(dir, 303));

    // Video stand-ins.
    p.fillRect(26 + 40, 95 + 40, 120, 60, QColor(30, 40, 60));
    p.fillRect(520 + 40, 95 + 40, 120, 60, QColor(60, 40, 30));

    // Title and readouts as the window draws them.
    p.setFont(tahoma(27));
    p.setPen(QColor(151, 151, 151));
    p.drawText(QRect(30, 52, 410, 36), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Play file - drf0_20240315_093000.mp4"));
    QFont readout = tahoma(18, true);
    p.setFont(readout);
    p.setPen(QColor(90, 250, 90));
    p.drawText(QRect(451, 47, 130, 20), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("37.431572 N"));
    p.drawText(QRect(451, 65, 130, 20), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("127.169215 E"));
    p.setFont(tahoma(27));
    p.setPen(QColor(169, 200, 255));
    p.drawText(QRect(600, 52, 140, 36), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("JPG Capture"));

    // Timeline at 200 of 345, speed at 48, volume at 67.
    auto slider = [&](int capX, int fillX, int pos, int max, int rightX, int knobX, int knob) {
        // The left cap sits 5 px before the fill start in each call (33 and 38, 628 and 633, 817
        // and 822).
        p.drawImage(capX, 486, load(dir, 181));
        const QImage fill = load(dir, 182);
        // The fill bitmap is stamped once per pixel of progress, so pos is also the filled width:
        // 200 copies for the timeline.
        for (int i = 0; i < pos; ++i) {
            p.drawImage(fillX + i, 486, fill);
        }
        // The right cap appears only at the end of the range, so none of the three calls below
        // draws it.
        if (pos == max) {
            p.drawImage(rightX, 486, load(dir, 183));
        }
        // The knob rides with the fill, e.g. the timeline knob lands at x = 36 + 200 = 236, five
        // rows above the track.
        p.drawImage(knobX + pos, 481, load(dir, knob));
    };
    // Arguments: cap x, fill x, position, maximum, right-cap x, knob x and knob bitmap; the two
    // smaller sliders share knob 194.
    slider(33, 38, 200, 345, 412, 36, 184);
    slider(628, 633, 48, 98, 755, 634, 194);
    slider(817, 822, 67, 135, 981, 822, 194);
    p.drawImage(602, 480, load(dir, 191));
    p.drawImage(791, 480, load(dir, 193));
    p.setFont(tahoma(20));
    p.setPen(QColor(120, 120, 120));
    p.drawText(QRect(41, 501, 60, 22), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("00:35"));
    p.drawText(QRect(368, 501, 60, 22), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("01:00"));

    // Compass needle at index 10 (60 degrees), speed 87 km/h.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(251, 161, 5), 3));
    // Each index step is pi/30 rad, i.e. 6 degrees, and index 45 maps to angle 0. For index 10,
    // theta is -210 degrees, so cos is about -0.866 and sin 0.5, and the truncated offsets give an
    // end point of (540, 516).
    const double theta = (10 - 45) * 3.1415 / 30;
    p.drawLine(510, 533, 510 - int(35 * std::cos(theta)), 533 - int(35 * std::sin(theta)));
    p.setRenderHint(QPainter::Antialiasing, false);
    // The three images sit 26 or 27 px apart, and their offsets from 243 (0, 8, 7) match the 087
    // of the speed noted above.
    p.drawImage(472, 659, load(dir, 243 + 0));
    p.drawImage(498, 659, load(dir, 243 + 8));
    p.drawImage(525, 659, load(dir, 243 + 7));
    p.drawImage(472, 704, load(dir, 322));
    p.setFont(QFont(tahoma(15)));
    p.setPen(QColor(200, 200, 200));
    p.drawText(QRect(448, 747, 140, 20), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("  RuredOZI Viewer"));

    // G graph: three wavy series, markers, cursor, level bar, values.
    const QColor series[3] = {QColor(255, 0, 110), QColor(135, 255, 0), QColor(0, 255, 255)};
    // Each series is 60 segments 4 px wide, so it spans x 101 to 341.
    for (int a = 0; a < 3; ++a) {
        p.setPen(QPen(series[a], 1));
        for (int n = 0; n < 60; ++n) {
            auto y = [&](int k) {
                // Series 0 and 1 swing 30 px about y = 671. Series 2 is raised 24 px and swings
                // only 9, and the phase shift of a * 2.1 keeps the three apart.
                return 671 - int((a == 2 ? 1.0 : 0.0) * 24 +
                                 30 * std::sin(k * 0.21 + a * 2.1) * (a == 2 ? 0.3 : 1.0));
            };
            p.drawLine(101 + 4 * n, y(n), 101 + 4 * (n + 1), y(n + 1));
        }
    }
    // Treats pure black as transparent: any pixel whose RGB is zero becomes 0, which is fully
    // transparent in ARGB32, so only the marker shape covers the graph.
    auto mask = [&](int x, int y, int number) {
        QImage pin = load(dir, number).convertToFormat(QImage::Format_ARGB32);
        for (int yy = 0; yy < pin.height(); ++yy) {
            for (int xx = 0; xx < pin.width(); ++xx) {
                if ((pin.pixel(xx, yy) & 0xffffff) == 0) {
                    pin.setPixel(xx, yy, 0);
                }
            }
        }
        p.drawImage(x, y, pin);
    };
    // Each marker is drawn 5 px left of its sample's x, e.g. sample 12 sits at x = 149 and its
    // marker starts at 144.
    mask(101 + 4 * 12 - 5, 601, 294);
    mask(101 + 4 * 30 - 5, 601, 295);
    mask(101 + 4 * 47 - 5, 601, 296);
    p.setPen(QPen(QColor(38, 255, 58), 2));
    // The cursor stands on the last sample, x = 101 + 240 - 1 = 340.
    p.drawLine(101 + 4 * 60 - 1, 623, 101 + 4 * 60 - 1, 719);
    p.setPen(QPen(QColor(38, 58, 255), 5));
    p.drawLine(392, 626, 392, 716);
    p.setFont(readout);
    const char* values[3] = {"X +0.120", "Y -0.480", "Z +1.010"};
    const int vx[3] = {101, 206, 310};
    for (int a = 0; a < 3; ++a) {
        p.setPen(series[a]);
        p.drawText(QRect(vx[a], 725, 110, 20), Qt::AlignLeft | Qt::AlignTop,
                   QString::fromLatin1(values[a]));
    }

    // Playlist header and rows.
    p.setPen(QColor(35, 35, 35));
    p.drawLine(604, 576, 987, 576);
    p.drawLine(647, 550, 647, 753);
    p.drawLine(736, 550, 736, 753);
    QFont f14 = tahoma(19);
    p.setFont(f14);
    p.setPen(QColor(150, 150, 150));
    p.drawText(QRect(606, 551, 60, 24), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Type"));
    p.drawText(QRect(672, 551, 60, 24), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Date"));
    p.drawText(QRect(771, 551, 100, 24), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("File Name"));
    p.setPen(QColor(85, 220, 85));
    p.drawText(QRect(610, 523, 80, 24), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Play List"));
    p.setPen(QColor(90, 90, 90));
    p.drawText(QRect(881, 551, 100, 24), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("3 / 11"));
    p.setFont(tahoma(16));
    for (int r = 0; r < 8; ++r) {
        // b is the bottom of row r: row 0 spans y 577 to 599, just under the header line at 576.
        const int b = 599 + 22 * r;
        const bool playing = r == 1, selected = r == 2;
        if (playing) {
            p.fillRect(604, b - 22, 367, 22, QColor(170, 255, 75));
        } else if (selected) {
            p.fillRect(604, b - 22, 367, 22, QColor(64, 100, 64));
        }
        p.setPen(playing || selected ? Qt::black : QColor(150, 150, 150));
        // Row 4 gets bitmap 196 and every other row gets 195, so both variants appear in the list.
        p.drawImage(618, b - 18, load(dir, r == 4 ? 196 : 195));
        p.drawText(QRect(652, b - 21, 90, 20), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("2024.03.15"));
        p.drawText(QRect(740, b - 21, 230, 20), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("drf0_20240315_0930%1.mp4").arg(r * 7, 2, 10, QLatin1Char('0')));
    }
    p.fillRect(971, 592, 15, 146, QColor(35, 35, 35));
    p.fillRect(971, 595, 15, 69, QColor(165, 165, 165));
    p.drawImage(971, 578, load(dir, 205));
    p.drawImage(971, 739, load(dir, 206));

    // Underneath: start screen with its close button and password box.
    const int y0 = 790;
    p.drawImage(0, y0, load(dir, 304));
    p.drawImage(390, y0, load(dir, 141));
    p.setFont(tahoma(20));
    p.setPen(QColor(255, 64, 16));
    p.drawText(QRect(78, y0 + 165, 300, 26), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Date : 2010.04.22"));
    p.setPen(QColor(255, 134, 16));
    p.drawText(QRect(115, y0 + 190, 300, 26), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("        Version : 2.01E"));
    p.drawImage(278, y0 + 197, load(dir, 242));

    // Panel pieces on black.
    p.fillRect(450, y0, 570, 280, Qt::black);
    int x = 460, y = y0 + 10;
    auto piece = [&](int number) {
        const QImage img = load(dir, number);
        // Flow layout: a piece that would pass x = 1010 starts a new row 40 px lower at x = 460,
        // and each piece advances x by its width plus 8.
        if (x + img.width() > 1010) {
            x = 460;
            y += 40;
        }
        p.drawImage(x, y, img);
        x += img.width() + 8;
    };
    for (int n : {207, 209, 213, 215, 262, 263, 218, 219, 210, 212, 222, 224, 225, 227,
                  228, 230, 197, 198, 199, 200, 201, 202, 203, 204, 240, 242, 144, 142}) {
        piece(n);
    }
    x = 460;
    y += 40;
    piece(185);
    // Bitmap 184 is drawn over piece 185 at a fixed offset rather than through piece(), so it does
    // not advance x.
    p.drawImage(460 + 3 + 84, y + 6, load(dir, 184));
    // The next pieces continue on the same row, starting at x = 740.
    x = 740;
    for (int n : {312, 294, 295, 296, 313, 316, 315, 317, 318}) {
        piece(n);
    }
    y += 48;
    x = 460;
    for (int n : {243, 244, 245, 246, 247, 248, 249, 250, 251, 252}) {
        piece(n);
    }
    y += 50;
    x = 460;
    for (int n : {321, 322, 323, 192, 193, 191, 195, 196, 289}) {
        piece(n);
    }
    p.end();
    // p.end() above must come first, so the canvas is complete before it is written.
    return writePng(canvas, out) ? 0 : fail(QStringLiteral("cannot write %1").arg(out));
}

} // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform so the tool runs without a display; a platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments();
    // Drops the program name so only the options and the positional arguments remain.
    args.removeFirst();

    QString font;
    bool previewMode = false;
    bool zoomMode = false;
    QStringList rest;
    for (int i = 0; i < args.size(); ++i) {
        // Options may appear anywhere. A trailing --font with no value fails this test and is
        // collected as a positional argument.
        if (args[i] == QLatin1String("--font") && i + 1 < args.size()) {
            font = args[++i];
        } else if (args[i] == QLatin1String("--preview")) {
            previewMode = true;
        } else if (args[i] == QLatin1String("--zoom")) {
            zoomMode = true;
        } else {
            rest << args[i];
        }
    }
    if (font.isEmpty()) {
        return fail(QStringLiteral("--font is required"));
    }
    const int id = QFontDatabase::addApplicationFont(font);
    // The file must register a family named exactly Tahoma, because tahoma() asks for that name.
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(QLatin1String("Tahoma"))) {
        return fail(
            QStringLiteral("cannot load Tahoma from %1 (Debian package fonts-wine)").arg(font));
    }

    // --zoom wins over --preview when both are given.
    if (zoomMode) {
        // --zoom X Y W H SCALE IN.png OUT.png: an enlarged crop, for close looks.
        if (rest.size() != 7) {
            return fail(QStringLiteral("--zoom needs X Y W H SCALE IN OUT"));
        }
        const QImage in(rest[5]);
        // Positions 0 to 3 are the crop rectangle, 4 is the scale and 5 and 6 are the input and
        // output files; toInt() yields 0 for text that is not a number.
        const int scale = rest[4].toInt();
        const QImage crop =
            in.copy(rest[0].toInt(), rest[1].toInt(), rest[2].toInt(), rest[3].toInt());
        // scaled() with its default fast transformation repeats pixels, so with scale 4 each
        // source pixel becomes a 4 x 4 block; a write failure returns 1 without the usage text.
        return writePng(crop.scaled(crop.size() * scale), rest[6]) ? 0 : 1;
    }
    if (previewMode) {
        if (rest.size() != 2) {
            return fail(QStringLiteral("--preview needs OUTDIR and PREVIEW.png"));
        }
        return preview(rest[0], rest[1]);
    }
    // Without --preview or --zoom exactly one positional argument must remain.
    if (rest.size() != 1) {
        return fail(QStringLiteral("one OUTDIR expected"));
    }
    return generate(rest[0]);
}
