// The small skin pieces, the name plate, the start screen and the program icon.
#include "tools/skin/SkinArt.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace kv::skin {

namespace {

// When the entry has a place in the window (atX and atY both zero or more), the piece starts as a
// copy of that part of the background, so its edges match what surrounds it. Otherwise it starts
// black.
QImage backdrop(const BitmapEntry& e, const QImage& background) {
    if (e.atX >= 0 && e.atY >= 0) {
        return background.copy(e.atX, e.atY, e.width, e.height)
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage img(e.width, e.height, QImage::Format_RGB32);
    img.fill(Qt::black);
    return img;
}

// Fill pieces: a lit bar with a glossy top, rounded at the caps.
void fillPiece(QPainter& p, const BitmapEntry& e) {
    // The gloss runs over 8 pixels, the height every fill piece paints.
    QLinearGradient g(0, 0, 0, 8);
    g.setColorAt(0, QColor(190, 255, 150));
    g.setColorAt(0.45, QColor(112, 214, 78));
    g.setColorAt(1, QColor(52, 130, 40));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    if (e.art == Art::Fill) {
        // The middle piece is a single 8-pixel column.
        p.fillRect(0, 0, 1, 8, g);
        return;
    }
    // Draw a pill wider than the piece and let the piece cut it.
    const qreal x = e.art == Art::FillLeftCap ? 0.5 : -6;
    p.drawRoundedRect(QRectF(x, 0.5, 10.5, 7), 3.5, 3.5);
}

void knob(QPainter& p, const BitmapEntry& e) {
    // Inset half a pixel so the 1-pixel outline lands on pixel centres inside the image.
    const QRectF r(0.5, 0.5, e.width - 1, e.height - 1);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(4, 5, 6), 1));
    QLinearGradient g(0, 0, 0, e.height);
    g.setColorAt(0, QColor(205, 211, 218));
    g.setColorAt(0.5, QColor(150, 157, 166));
    g.setColorAt(1, QColor(96, 103, 112));
    p.setBrush(g);
    p.drawRoundedRect(r, 5, 5);
    p.setPen(QPen(QColor(236, 240, 244), 1));
    p.drawLine(QPointF(5, 1.5), QPointF(e.width - 5, 1.5));
    // Grip: three grooves, with a green lamp on the timeline knob.
    const qreal cx = e.width / 2.0;
    for (int k = -1; k <= 1; ++k) {
        const qreal x = cx + k * 4;
        p.setPen(QPen(QColor(70, 76, 84), 1));
        p.drawLine(QPointF(x - 0.5, 6), QPointF(x - 0.5, e.height - 6));
        p.setPen(QPen(QColor(214, 220, 226), 1));
        p.drawLine(QPointF(x + 0.5, 6), QPointF(x + 0.5, e.height - 6));
    }
    // Only the timeline knob gets the two lamps, each 5.5 pixels in from its end.
    if (e.art == Art::TimelineKnob) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 150, 48));
        p.drawEllipse(QPointF(5.5, e.height / 2.0), 2, 2);
        p.drawEllipse(QPointF(e.width - 5.5, e.height / 2.0), 2, 2);
    }
}

// The cone is always filled. Muted adds a red cross beside it and returns; otherwise three arcs
// spread out from it.
void speaker(QPainter& p, bool muted) {
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(176, 184, 194);
    QPainterPath body;
    body.moveTo(4, 7.5);
    body.lineTo(7.5, 7.5);
    body.lineTo(12, 3.5);
    body.lineTo(12, 16.5);
    body.lineTo(7.5, 12.5);
    body.lineTo(4, 12.5);
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(body);
    p.setBrush(Qt::NoBrush);
    if (muted) {
        p.setPen(QPen(QColor(232, 96, 80), 1.8, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(15, 7), QPointF(21, 13));
        p.drawLine(QPointF(21, 7), QPointF(15, 13));
        return;
    }
    p.setPen(QPen(colour::kAccent, 1.5, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree: each wave spans -50 to +50 degrees about 3 o'clock, so
    // the arcs open to the right. The outer one is a dimmer green.
    p.drawArc(QRectF(9, 6, 8, 8), -50 * 16, 100 * 16);
    p.drawArc(QRectF(7, 3, 14, 14), -50 * 16, 100 * 16);
    p.setPen(QPen(QColor(80, 150, 64), 1.5, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(5, 0.5, 19, 19), -48 * 16, 96 * 16);
}

void speedIcon(QPainter& p) {
    // A small gauge with its pointer: the playback rate.
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(12.5, 14);
    p.setPen(QPen(QColor(176, 184, 194), 1.8, Qt::SolidLine, Qt::RoundCap));
    // Upper half circle of radius 9 around c: it starts at 0 and spans 180 degrees.
    p.drawArc(QRectF(c.x() - 9, c.y() - 9, 18, 18), 0, 180 * 16);
    p.setPen(QPen(QColor(100, 108, 118), 1));
    for (int k = 0; k <= 4; ++k) {
        // Ticks at 45-degree steps from the left end: k 0 points left, k 2 straight up and k 4
        // right, each running from radius 6 to 7.5.
        const double a = M_PI * k / 4;
        p.drawLine(c + QPointF(-std::cos(a) * 6, -std::sin(a) * 6),
                   c + QPointF(-std::cos(a) * 7.5, -std::sin(a) * 7.5));
    }
    p.setPen(QPen(colour::kAmber, 1.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c, c + QPointF(4.5, -5.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(176, 184, 194));
    p.drawEllipse(c, 2, 2);
}

void unitPlate(QPainter& p, const BitmapEntry& e) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(30, 60, 34), 1));
    p.setBrush(Qt::NoBrush);
    // paintBitmap fills the image with the LCD colour first; this adds the border, 6.5 in from the
    // sides and 2.5 from the top and bottom.
    p.drawRoundedRect(QRectF(6.5, 2.5, e.width - 13, e.height - 5), 3, 3);
    textCentred(p, QPointF(e.width / 2.0, e.height / 2.0), QString::fromLatin1(e.text),
                tahoma(12, true, 2), colour::kLcdLit);
}

// Seven segments, slightly slanted like a car display.
void digit(QPainter& p, const BitmapEntry& e) {
    // Indexed by digit value; bit s of an entry lights segments[s].
    static const unsigned char kSegments[10] = {
        // bits: a b c d e f g (top, top right, bottom right, bottom, bottom left, top left, mid)
        0x3f, 0x06, 0x5b, 0x4f, 0x66, 0x6d, 0x7d, 0x07, 0x7f, 0x6f};
    // e.text must start with a character from '0' to '9', since value indexes the ten-entry table.
    const int value = e.text[0] - '0';
    p.setRenderHint(QPainter::Antialiasing);
    QTransform slant;
    // Shearing about (12, 22) keeps that point fixed and leans the digit: points at y 3.5 shift
    // 1.48 right, and points at y 40.5 shift 1.48 left.
    slant.translate(12, 22);
    slant.shear(-0.08, 0);
    slant.translate(-12, -22);
    p.setTransform(slant);

    // l and r are the segment columns, t, m and b the rows, and th the segment thickness.
    const qreal l = 4.5, r = 19.5, t = 3.5, m = 22, b = 40.5, th = 3.6;
    // A hexagon with pointed ends that stops one pixel short of each column, so neighbouring
    // segments never touch.
    auto horizontal = [&](qreal y) {
        QPainterPath s;
        s.moveTo(l + 1, y);
        s.lineTo(l + 1 + th / 2, y - th / 2);
        s.lineTo(r - 1 - th / 2, y - th / 2);
        s.lineTo(r - 1, y);
        s.lineTo(r - 1 - th / 2, y + th / 2);
        s.lineTo(l + 1 + th / 2, y + th / 2);
        s.closeSubpath();
        return s;
    };
    auto vertical = [&](qreal x, qreal y0, qreal y1) {
        QPainterPath s;
        s.moveTo(x, y0 + 1);
        s.lineTo(x + th / 2, y0 + 1 + th / 2);
        s.lineTo(x + th / 2, y1 - 1 - th / 2);
        s.lineTo(x, y1 - 1);
        s.lineTo(x - th / 2, y1 - 1 - th / 2);
        s.lineTo(x - th / 2, y0 + 1 + th / 2);
        s.closeSubpath();
        return s;
    };
    // Listed in the bit order of kSegments: top, top right, bottom right, bottom, bottom left, top
    // left, middle.
    const QPainterPath segments[7] = {horizontal(t), vertical(r, t, m), vertical(r, m, b),
                                      horizontal(b), vertical(l, m, b), vertical(l, t, m),
                                      horizontal(m)};
    p.setPen(Qt::NoPen);
    for (int s = 0; s < 7; ++s) {
        const bool lit = kSegments[value] & (1 << s);
        // Unlit segments are still painted in the ghost colour, so all seven always show.
        p.setBrush(lit ? colour::kLcdLit : colour::kLcdGhost);
        p.drawPath(segments[s]);
    }
}

// A map pin with its letter; everything outside it is pure black (the mask
// colour), and nothing inside it is.
QImage pin(const BitmapEntry& e) {
    // Paint large on a transparent canvas, then reduce.
    constexpr int kScale = 4;
    // The pin is drawn four times larger and smoothed down, so its edges get partial alpha.
    QImage big(e.width * kScale, e.height * kScale, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    {
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(kScale, kScale);
        const QColor accent = QColor::fromRgb(e.colour);
        QPainterPath shape;
        shape.moveTo(5.5, 21.5);
        shape.lineTo(3.4, 10);
        // arcTo draws a line to the arc start at 218 degrees, then sweeps 256 degrees clockwise
        // over the top to 322, the mirror of 218. The line to (7.6, 10) and the closing line then
        // bring it back to the tip.
        shape.arcTo(QRectF(0.2, 0.2, 10.6, 10.6), 218, -256);
        shape.lineTo(7.6, 10);
        shape.closeSubpath();
        p.setPen(QPen(QColor(24, 26, 30), 0.8));
        QRadialGradient g(QPointF(4, 3.5), 7);
        g.setColorAt(0, accent.lighter(125));
        g.setColorAt(1, accent.darker(135));
        p.setBrush(g);
        p.drawPath(shape);
    }
    QImage small = big.scaled(e.width, e.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    {
        // The letter at its real size, so that it stays crisp.
        QPainter p(&small);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f = tahoma(9, true);
        f.setHintingPreference(QFont::PreferFullHinting);
        // The letter goes on after scaling, at its real pixel size, so the reduction does not blur
        // it.
        textCentred(p, QPointF(5.5, 5.3), QString::fromLatin1(e.text), f, Qt::white);
    }
    QImage out(e.width, e.height, QImage::Format_RGB32);
    for (int y = 0; y < e.height; ++y) {
        for (int x = 0; x < e.width; ++x) {
            const QColor c = QColor::fromRgba(small.pixel(x, y));
            // Pixels under 110 alpha become pure black, the mask colour. The rest take their
            // unpremultiplied colour with each channel raised to at least 1, so a black pixel
            // inside the pin becomes (1, 1, 1) and is never masked.
            if (c.alpha() < 110) {
                out.setPixel(x, y, qRgb(0, 0, 0));
                continue;
            }
            // The pin's own colour, never the mask colour.
            const QColor straight = QColor::fromRgba(qUnpremultiply(small.pixel(x, y)));
            out.setPixel(x, y,
                         qRgb(std::max(straight.red(), 1), std::max(straight.green(), 1),
                              std::max(straight.blue(), 1)));
        }
    }
    return out;
}

void smallButton(QPainter& p, const BitmapEntry& e, Glyph glyph) {
    // Works on a copy forced to an unpressed word face with the given glyph, so these pieces
    // always look raised, whatever the entry says.
    BitmapEntry face = e;
    face.art = Art::Button;
    face.face = Face::Word;
    face.glyph = glyph;
    face.pressed = false;
    paintButton(p, face);
}

void checkBox(QPainter& p, const BitmapEntry& e) {
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(2.5, 2.5, e.width - 5, e.height - 5);
    p.setPen(QPen(QColor(130, 130, 130), 1));
    p.setBrush(QColor(14, 15, 17));
    p.drawRoundedRect(r, 3, 3);
    // Unchecked is the empty box; checked adds a dark green inner fill and the accent tick.
    if (e.art == Art::CheckOn) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 80, 34));
        p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 2, 2);
        paintGlyph(p, Glyph::Check, r.adjusted(1, 1, -1, -1), colour::kAccent);
    }
}

void sensitivityTrack(QPainter& p, const BitmapEntry& e) {
    // The groove: inside x 0 .. 250, y 11 .. 18 (the fill caps at (0, 11) and
    // (245, 11)); knob centres at position + 19.5 for the six levels.
    p.fillRect(0, 10, 251, 1, QColor(2, 2, 3));
    p.fillRect(0, 19, 251, 1, colour::kWellLip);
    QLinearGradient g(0, 11, 0, 19);
    g.setColorAt(0, QColor(3, 3, 4));
    g.setColorAt(1, QColor(16, 17, 19));
    p.fillRect(0, 11, 250, 8, g);
    const int levels[6] = {0, 42, 84, 127, 169, 212};
    const QFont f = tahoma(10, true);
    for (int k = 0; k < 6; ++k) {
        // Ticks and numbers sit at level + 19; level 3 gives x 146, with its number centred on
        // 146.5. Label 0 is drawn dimmer than the others.
        const int x = levels[k] + 19;
        p.fillRect(x, 28, 1, 3, colour::kLabel);
        textCentred(p, QPointF(x + 0.5, 35.5), QString::number(k), f,
                    k == 0 ? colour::kLabelDim : colour::kLabel);
    }
    (void)e;
}

void recordingIcon(QPainter& p, bool event) {
    p.setRenderHint(QPainter::Antialiasing);
    // A 14-by-14 tile inset half a pixel. A normal recording gets a green film tile with a play
    // mark; an event gets an amber tile with a dark exclamation mark.
    const QRectF r(0.5, 0.5, 13, 13);
    if (!event) {
        // Film frame: a dark tile with sprocket holes and a play mark.
        p.setPen(QPen(QColor(70, 120, 64), 1));
        p.setBrush(QColor(24, 40, 24));
        p.drawRoundedRect(r, 2.5, 2.5);
        paintGlyph(p, Glyph::Play, QRectF(2.5, 2.5, 10, 9), colour::kAccent);
        return;
    }
    // Event: an amber warning tile with an exclamation mark.
    p.setPen(QPen(QColor(140, 70, 20), 1));
    p.setBrush(QColor(232, 128, 32));
    p.drawRoundedRect(r, 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 16, 6));
    p.drawRoundedRect(QRectF(5.8, 2.8, 2.4, 5.6), 1, 1);
    p.drawEllipse(QPointF(7, 10.6), 1.3, 1.3);
}

void listArrow(QPainter& p, const BitmapEntry& e, bool down) {
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, e.height);
    g.setColorAt(0, QColor(52, 57, 64));
    g.setColorAt(1, QColor(36, 39, 44));
    p.setPen(QPen(QColor(70, 76, 84), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, e.width - 1, e.height - 1), 2, 2);
    // The glyph box reaches one pixel beyond the image at the top and at the bottom.
    paintGlyph(p, down ? Glyph::ScrollDown : Glyph::ScrollUp,
               QRectF(0, 0, e.width, e.height).adjusted(0, -1, 0, 1), QColor(190, 198, 206));
}

void topPlate(QPainter& p, const BitmapEntry& e) {
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = e.width;
    QPainterPath tab;
    // The tab starts at y -1, so its top edge falls outside the image and only the sides and
    // bottom show an outline. The sides slant in 12 pixels down to rounded corners at y 36.
    tab.moveTo(0, -1);
    tab.lineTo(w, -1);
    tab.lineTo(w - 12, 33);
    tab.quadTo(w - 13, 36, w - 16, 36);
    tab.lineTo(16, 36);
    tab.quadTo(13, 36, 12, 33);
    tab.closeSubpath();
    QLinearGradient g(0, 0, 0, 36);
    g.setColorAt(0, QColor(46, 51, 58));
    g.setColorAt(1, QColor(22, 25, 29));
    // The path is drawn twice: first a 2-pixel near-black outline with the fill, then a 1-pixel
    // lighter line on the same path, leaving a dark rim outside a light edge.
    p.setPen(QPen(QColor(4, 5, 6), 2));
    p.setBrush(g);
    p.drawPath(tab);
    p.setPen(QPen(QColor(84, 92, 102), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tab);
    // Accent line along the bottom edge.
    p.setPen(QPen(colour::kAccentDeep, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(30, 34), QPointF(w - 30, 34));
    textCentred(p, QPointF(w / 2, 14), QStringLiteral("KORVEL"), tahoma(19, true, 4),
                QColor(226, 231, 236));
    textCentred(p, QPointF(w / 2, 27), QStringLiteral("DUAL CHANNEL VIEWER"), tahoma(8, true, 1.6),
                colour::kAccent);
}

void startScreen(QPainter& p, const BitmapEntry& e, const QImage& background) {
    const int w = e.width, h = e.height;
    // Same caption band as the main window, so the close button fits it.
    p.drawImage(0, 0, background.copy(0, 0, w, 37));
    QLinearGradient g(0, 37, 0, h);
    g.setColorAt(0, QColor(22, 25, 29));
    g.setColorAt(1, QColor(9, 10, 12));
    p.fillRect(0, 37, w, h - 37, g);
    p.setRenderHint(QPainter::Antialiasing);
    // A soft glow behind the emblem and the word mark.
    QRadialGradient glow(QPointF(w / 2.0, 92), 200);
    glow.setColorAt(0, QColor(50, 90, 48, 90));
    glow.setColorAt(1, QColor(0, 0, 0, 0));
    // The glow is confined to the band from y 37 to 157.
    p.fillRect(0, 37, w, 120, glow);

    // Faint road lines converging to the horizon, behind everything.
    p.setPen(QPen(QColor(36, 56, 38), 1.2));
    const QPointF vanish(w / 2.0, 128);
    for (int k = -3; k <= 3; ++k) {
        // Seven lines, 150 apart at y h+40 below the image, all meet at the horizon point at y
        // 128.
        p.drawLine(vanish, QPointF(w / 2.0 + k * 150, h + 40));
    }
    p.fillRect(0, 128, w, 1, QColor(40, 64, 42));

    paintEmblem(p, QRectF(64, 54, 60, 60));
    QFont mark = tahoma(46, true, 6);
    p.setFont(mark);
    p.setPen(QColor(232, 236, 240));
    p.drawText(QPointF(140, 100), QStringLiteral("KORVEL"));
    p.setFont(tahoma(13, true, 3));
    p.setPen(colour::kAccent);
    p.drawText(QPointF(143, 120), QStringLiteral("DASHCAM PC VIEWER"));

    // Lower part: the date / version lines (y 165 .. 210) or the password
    // box (160, 198) - (266, 225) go here; keep it plain and dark.
    QLinearGradient floor(0, 129, 0, h);
    floor.setColorAt(0, QColor(10, 11, 13, 0));
    floor.setColorAt(0.35, QColor(10, 11, 13, 190));
    floor.setColorAt(1, QColor(6, 7, 8, 235));
    p.fillRect(0, 129, w, h - 129, floor);
    p.fillRect(0, h - 6, w, 6, QColor(18, 20, 23));
    p.fillRect(0, h - 6, w, 1, colour::kAccentDeep);
    // Antialiasing is off so the 1-pixel frame at integer coordinates fills whole pixels.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(64, 70, 78));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, w - 1, h - 1);
}

void programIcon(QImage& img) {
    // Unlike the RGB32 pieces, the program icon has an alpha channel, so the area outside the
    // emblem stays transparent.
    img = QImage(64, 64, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paintEmblem(p, QRectF(0, 0, 64, 64));
}

} // namespace

void paintEmblem(QPainter& p, const QRectF& box) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Sizes follow the box width only, so box is expected to be square; for the 23-pixel caption
    // emblem the tile is inset 0.69 with a corner radius of 4.6.
    const qreal s = box.width();
    const QRectF tile = box.adjusted(s * 0.03, s * 0.03, -s * 0.03, -s * 0.03);
    QLinearGradient g(tile.topLeft(), tile.bottomLeft());
    g.setColorAt(0, QColor(58, 64, 72));
    g.setColorAt(1, QColor(20, 22, 26));
    p.setPen(QPen(QColor(8, 9, 10), s * 0.03));
    p.setBrush(g);
    p.drawRoundedRect(tile, s * 0.2, s * 0.2);
    // The lens.
    const QPointF c = tile.center() + QPointF(0, s * 0.02);
    QRadialGradient lens(c - QPointF(s * 0.08, s * 0.1), s * 0.34);
    lens.setColorAt(0, QColor(120, 230, 100));
    lens.setColorAt(0.35, QColor(36, 110, 44));
    lens.setColorAt(1, QColor(6, 18, 8));
    p.setPen(QPen(QColor(150, 160, 170), s * 0.045));
    p.setBrush(QColor(12, 14, 16));
    p.drawEllipse(c, s * 0.3, s * 0.3);
    p.setPen(Qt::NoPen);
    p.setBrush(lens);
    p.drawEllipse(c, s * 0.22, s * 0.22);
    p.setBrush(QColor(255, 255, 255, 180));
    p.drawEllipse(c - QPointF(s * 0.08, s * 0.08), s * 0.05, s * 0.05);
    // Recording lamp.
    p.setBrush(QColor(236, 64, 52));
    // The lamp sits 0.17s in from the tile's top and right edges.
    p.drawEllipse(tile.topRight() + QPointF(-s * 0.17, s * 0.17), s * 0.055, s * 0.055);
    p.restore();
}

QImage paintBitmap(const BitmapEntry& e, const QImage& background) {
    // The background, pin and program icon return images of their own before any backdrop or
    // painter is made.
    if (e.art == Art::Background) {
        return background;
    }
    if (e.art == Art::Pin) {
        return pin(e);
    }
    if (e.art == Art::ProgramIcon) {
        QImage icon;
        programIcon(icon);
        return icon;
    }

    // Every other piece starts from its backdrop and is painted over by the case for its art.
    QImage img = backdrop(e, background);
    QPainter p(&img);
    switch (e.art) {
    case Art::TopPlate:
        topPlate(p, e);
        break;
    case Art::StartScreen:
        startScreen(p, e, background);
        break;
    case Art::FillLeftCap:
    case Art::Fill:
    case Art::FillRightCap:
        fillPiece(p, e);
        break;
    case Art::TimelineKnob:
    case Art::SliderKnob:
        knob(p, e);
        break;
    case Art::SpeedIcon:
        speedIcon(p);
        break;
    case Art::VolumeOn:
    case Art::VolumeMuted:
        speaker(p, e.art == Art::VolumeMuted);
        break;
    case Art::UnitPlate:
        // The LCD fill covers the whole backdrop before the plate is drawn; the digit case does
        // the same.
        img.fill(colour::kLcd);
        unitPlate(p, e);
        break;
    case Art::RecordingNormal:
    case Art::RecordingEvent:
        recordingIcon(p, e.art == Art::RecordingEvent);
        break;
    case Art::ListArrowUp:
    case Art::ListArrowDown:
        listArrow(p, e, e.art == Art::ListArrowDown);
        break;
    case Art::Digit:
        img.fill(colour::kLcd);
        digit(p, e);
        break;
    case Art::Button:
        paintButton(p, e);
        break;
    case Art::SensitivityTrack:
        sensitivityTrack(p, e);
        break;
    case Art::ChoiceLeft:
        smallButton(p, e, Glyph::ArrowLeft);
        break;
    case Art::ChoiceRight:
        smallButton(p, e, Glyph::ArrowRight);
        break;
    case Art::CheckOff:
    case Art::CheckOn:
        checkBox(p, e);
        break;
    case Art::DropClosed:
        smallButton(p, e, Glyph::ChevronDown);
        break;
    case Art::DropOpen:
        smallButton(p, e, Glyph::ChevronUp);
        break;
    case Art::ZoneDown:
        smallButton(p, e, Glyph::ScrollDown);
        break;
    case Art::ZoneUp:
        smallButton(p, e, Glyph::ScrollUp);
        break;
    // Already returned above; listed so the switch names every value.
    case Art::Background:
    case Art::Pin:
    case Art::ProgramIcon:
        break;
    }
    // Ends painting before the image is returned.
    p.end();
    return img;
}

} // namespace kv::skin
