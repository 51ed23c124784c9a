// The main window background (130): every panel, well and scale that the
// window draws into, at the pixel positions the window's painting uses.
#include "tools/skin/SkinArt.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace kv::skin {

namespace {

constexpr double kPi = 3.14159265358979323846;

void windowBase(QPainter& p) {
    QLinearGradient g(0, 0, 0, 780);
    g.setColorAt(0, colour::kWindowTop);
    g.setColorAt(1, colour::kWindowBottom);
    p.fillRect(0, 0, 1020, 780, g);

    // Caption band: the window is dragged by its top 35 pixels.
    QLinearGradient band(0, 0, 0, 35);
    band.setColorAt(0, QColor(38, 42, 48));
    band.setColorAt(1, QColor(25, 28, 32));
    p.fillRect(0, 0, 1020, 35, band);
    p.fillRect(0, 35, 1020, 1, QColor(7, 8, 9));
    p.fillRect(0, 36, 1020, 1, QColor(36, 40, 45));

    paintEmblem(p, QRectF(9, 6, 23, 23));
    p.setFont(tahoma(15, true));
    p.setPen(QColor(168, 176, 186));
    p.drawText(QPointF(40, 23), QStringLiteral("Korvel Viewer"));
    p.setFont(tahoma(11));
    p.setPen(colour::kLabelDim);
    p.drawText(QPointF(148, 23), QStringLiteral("front + rear recording viewer"));

    // Outer frame of the window.
    p.setPen(QColor(64, 70, 78));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, 1019, 779);
}

// A video area: exactly black inside, with a bezel around it.
void videoArea(QPainter& p, int left, int top, int right, int bottom, const QString& label) {
    const QRectF outer(left - 5, top - 5, right - left + 10, bottom - top + 8);
    raisedPanel(p, outer, 5);
    p.fillRect(left - 2, top - 2, right - left + 4, bottom - top + 4, QColor(3, 3, 4));
    p.fillRect(left - 1, top - 1, right - left + 2, bottom - top + 2, QColor(34, 37, 41));
    p.fillRect(left, top, right - left, bottom - top, Qt::black);

    // Label tab under the picture with a small "live" dot.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kAccent);
    p.drawEllipse(QPointF(left + 6, bottom + 8.5), 2.2, 2.2);
    p.restore();
    p.setFont(tahoma(9, true, 1.5));
    p.setPen(colour::kLabel);
    p.drawText(QPointF(left + 13, bottom + 12), label);
}

void groove(QPainter& p, int left, int right) {
    // Groove interior y 486 .. 493, taking the 8-pixel fill.
    p.fillRect(left - 1, 485, right - left + 2, 1, QColor(2, 2, 3));
    p.fillRect(left - 1, 494, right - left + 2, 1, colour::kWellLip);
    p.fillRect(left - 1, 486, 1, 8, QColor(2, 2, 3));
    p.fillRect(right, 486, 1, 8, colour::kWellLip);
    QLinearGradient g(0, 486, 0, 494);
    g.setColorAt(0, QColor(3, 3, 4));
    g.setColorAt(1, QColor(14, 15, 17));
    p.fillRect(left, 486, right - left, 8, g);
}

void tick(QPainter& p, int x, int top, int height, const QColor& c) {
    p.fillRect(x, top, 1, height, c);
}

void titleAndReadout(QPainter& p) {
    // Title line: text at (30, 52), erased as (25, 52) 415 x 36.
    well(p, QRectF(21, 47, 417, 41), colour::kWell, 4);
    // Position readout: texts at (451, 47) and (451, 65), area (440, 47) 131 x 39.
    well(p, QRectF(445, 47, 130, 41), colour::kWell, 4);
    // Top row of buttons: Map at 738 .. Setting at 988, y 48 .. 84.
    well(p, QRectF(733, 44, 260, 45), QColor(14, 15, 18), 5);
    p.fillRect(778, 50, 1, 32, QColor(34, 37, 42)); // Map stands apart from the rest
}

void timelinePanel(QPainter& p) {
    raisedPanel(p, QRectF(22, 465, 410, 58));
    groove(p, 33, 417);
    // Minute-style ticks above the groove, every tenth of the way.
    for (int i = 0; i <= 10; ++i) {
        const int x = 38 + (i * 345) / 10 + 15;
        tick(p, x, 474, i % 5 == 0 ? 5 : 3, colour::kLabelDim);
    }
    textCentred(p, QPointF(226, 510), QStringLiteral("TIMELINE"), tahoma(9, true, 2),
                colour::kLabelDim);
}

void transportPanel(QPainter& p) {
    raisedPanel(p, QRectF(40, 531, 372, 51), 7);
}

void gSensorPanel(QPainter& p) {
    raisedPanel(p, QRectF(22, 589, 410, 175));
    // The graph: (95, 597) - (408, 750); points from x 101, 4 pixels apart.
    well(p, QRectF(95, 597, 313, 153), colour::kScope, 3);
    const QColor grid(15, 26, 19);
    for (int x = 101 + 24; x < 388; x += 24) {
        p.fillRect(x, 601, 1, 145, grid);
    }
    for (int y : {647, 695}) { // +1 g and -1 g
        for (int x = 99; x < 387; x += 4) {
            p.fillRect(x, y, 2, 1, QColor(22, 38, 27));
        }
    }
    p.fillRect(97, 623, 290, 1, QColor(42, 70, 50));  // +2 g
    p.fillRect(97, 719, 290, 1, QColor(42, 70, 50));  // -2 g
    p.fillRect(97, 671, 290, 1, QColor(70, 112, 80)); // 0 g

    // Slot of the level bar (pen of width 5 at x 392, y 626 .. 716).
    p.fillRect(388, 622, 9, 99, QColor(2, 3, 2));
    p.fillRect(389, 623, 7, 97, QColor(10, 16, 12));

    p.setFont(tahoma(10, true));
    const QFontMetricsF fm(p.font());
    p.setPen(colour::kLabel);
    const struct {
        int y;
        const char* text;
    } scale[] = {{623, "+2g"}, {647, "+1"}, {671, "0g"}, {695, "-1"}, {719, "-2g"}};
    for (const auto& s : scale) {
        const QString t = QString::fromLatin1(s.text);
        p.setPen(s.text[1] == '1' ? colour::kLabelDim : colour::kLabel);
        p.drawText(QPointF(89 - fm.horizontalAdvance(t), s.y + fm.capHeight() / 2), t);
        p.fillRect(91, s.y, 3, 1, colour::kLabelDim);
    }
    p.setFont(tahoma(10, true, 1.5));
    p.setPen(colour::kAccent);
    p.drawText(QPointF(30, 606), QStringLiteral("G-SENSOR"));
}

void compassAndSpeed(QPainter& p) {
    raisedPanel(p, QRectF(436, 470, 151, 302), 7);
    const QPointF c(510, 533);

    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Dial face.
    QRadialGradient face(c, 42);
    face.setColorAt(0, QColor(30, 34, 39));
    face.setColorAt(1, QColor(10, 11, 13));
    p.setPen(QPen(QColor(3, 3, 4), 2));
    p.setBrush(face);
    p.drawEllipse(c, 42, 42);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(72, 79, 88), 1.2));
    p.drawEllipse(c, 40.5, 40.5);
    // Ticks every 10 degrees, longer every 30, cardinal wedges every 90.
    for (int deg = 0; deg < 360; deg += 10) {
        const double a = deg * kPi / 180;
        const QPointF dir(std::sin(a), -std::cos(a));
        const bool major = deg % 30 == 0;
        const double inner = deg % 90 == 0 ? 31 : major ? 34 : 36.5;
        p.setPen(QPen(deg % 90 == 0 ? QColor(170, 178, 188)
                      : major       ? QColor(104, 112, 122)
                                    : QColor(62, 68, 76),
                      deg % 90 == 0 ? 2 : 1, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(c + dir * inner, c + dir * 39.5);
    }
    // Inner ring and hub.
    p.setPen(QPen(QColor(40, 44, 50), 1));
    p.drawEllipse(c, 22, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(64, 70, 78));
    p.drawEllipse(c, 4, 4);
    p.restore();

    // Cardinal letters outside the dial, where the needle (35 long) never reaches.
    const QFont letters = tahoma(11, true);
    textCentred(p, QPointF(510, 483.5), QStringLiteral("N"), letters, QColor(240, 110, 70));
    textCentred(p, QPointF(559.5, 533), QStringLiteral("E"), letters, QColor(170, 178, 188));
    textCentred(p, QPointF(510, 583), QStringLiteral("S"), letters, QColor(170, 178, 188));
    textCentred(p, QPointF(460.5, 533), QStringLiteral("W"), letters, QColor(170, 178, 188));

    textCentred(p, QPointF(510, 610), QStringLiteral("HEADING"), tahoma(9, true, 2),
                colour::kLabelDim);
    p.fillRect(452, 624, 117, 1, QColor(14, 15, 17));
    p.fillRect(452, 625, 117, 1, QColor(44, 48, 54));
    textCentred(p, QPointF(510, 641), QStringLiteral("SPEED"), tahoma(10, true, 2.5),
                colour::kAccent);

    // Display window of the speed digits (472 .. 549, 659 .. 703) and the unit
    // plate (472 .. 548, 704 .. 724).
    well(p, QRectF(464, 652, 93, 78), colour::kLcd, 4);

    // Plate of the program label, text at (448, 747).
    well(p, QRectF(443, 742, 137, 24), QColor(15, 16, 19), 4);
}

void sliderPanel(QPainter& p) {
    raisedPanel(p, QRectF(595, 467, 401, 47), 7);
    p.fillRect(779, 474, 1, 34, QColor(10, 11, 13));
    p.fillRect(780, 474, 1, 34, QColor(46, 50, 56));

    // Speed: groove 628 .. 760; knob centre = speedPos + 645.
    groove(p, 628, 760);
    const int rates[] = {4, 17, 33, 48, 64, 81, 94};
    for (int r : rates) {
        tick(p, r + 645, 499, r == 48 ? 7 : 4, r == 48 ? colour::kAccent : colour::kLabelDim);
    }
    // Volume: groove 817 .. 986; knob centre = volumePos + 833.
    groove(p, 817, 986);
    for (int i = 0; i <= 4; ++i) {
        tick(p, 833 + (i * 135) / 4, 499, i % 2 == 0 ? 6 : 4, colour::kLabelDim);
    }
    textCentred(p, QPointF(670, 474.5), QStringLiteral("SPEED"), tahoma(8, true, 2),
                colour::kLabelDim);
    textCentred(p, QPointF(869, 474.5), QStringLiteral("VOLUME"), tahoma(8, true, 2),
                colour::kLabelDim);
}

void playlistPanel(QPainter& p) {
    raisedPanel(p, QRectF(596, 518, 400, 246), 7);
    // "Play List" is drawn at (610, 523); the buttons at y 525 .. 547.
    // List: header 551 .. 576 (line at 576), rows from 577, 22 pixels each.
    well(p, QRectF(603, 550, 385, 205), colour::kListBack, 3);
    QLinearGradient head(0, 550, 0, 576);
    head.setColorAt(0, QColor(26, 29, 33));
    head.setColorAt(1, QColor(18, 20, 23));
    p.fillRect(604, 550, 383, 26, head);
    for (int r = 0; r < 8; ++r) {
        p.fillRect(604, 577 + 22 * r, 367, 22, r % 2 ? QColor(15, 16, 19) : colour::kListBack);
    }
    // Scroll column: arrows at 578 and 739, track 592 .. 738.
    p.fillRect(971, 577, 16, 177, QColor(17, 18, 21));
}

} // namespace

QImage paintBackground() {
    QImage img(1020, 780, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    windowBase(p);
    titleAndReadout(p);
    videoArea(p, 26, 95, 500, 450, QStringLiteral("FRONT"));
    videoArea(p, 520, 95, 994, 450, QStringLiteral("REAR"));
    timelinePanel(p);
    transportPanel(p);
    gSensorPanel(p);
    compassAndSpeed(p);
    sliderPanel(p);
    playlistPanel(p);
    p.end();
    return img;
}

} // namespace kv::skin
