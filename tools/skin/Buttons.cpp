// Button faces: a raised face when up, a darker inset face when pressed, with
// the symbol or word nudged down and right and lit in the accent colour.
#include "tools/skin/SkinArt.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <cmath>

namespace kv::skin {

namespace {

// Turns the gear's tooth positions, given as fractions of a tooth pitch, into radians.
constexpr double kPi = 3.14159265358979323846;

// Colours for one face state: top and bottom are the ends of the vertical gradient, border is the
// 1-pixel outline pen, and highlight is the line face() draws under the top edge of a raised face
// only.
struct FaceColours {
    QColor top, bottom, border, highlight;
};

const FaceColours kUp{QColor(60, 66, 74), QColor(36, 40, 45), QColor(82, 89, 99),
                      QColor(104, 112, 123)};
// The pressed gradient runs from dark to light, the reverse of kUp, so the face reads as sunk. Its
// transparent highlight is never drawn, because face() skips the highlight when pressed.
const FaceColours kDown{QColor(13, 14, 16), QColor(29, 32, 36), QColor(66, 72, 80),
                        QColor(0, 0, 0, 0)};
// Red face that paintButton uses only for a pressed Close glyph on a caption or panel-close face.
const FaceColours kCloseDown{QColor(150, 36, 32), QColor(196, 56, 46), QColor(90, 20, 18),
                             QColor(0, 0, 0, 0)};

// Paints in three layers: a near-black rounded rectangle one pixel larger on every side, then the
// gradient face with its border, then either the top highlight (raised) or an inner shadow
// (pressed). save and restore leave the caller's pen, brush and hints as they were.
void face(QPainter& p, const QRectF& r, qreal radius, const FaceColours& c, bool pressed) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Dark outline all round (also the shadow under a raised face).
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(4, 5, 6));
    p.drawRoundedRect(r.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, c.top);
    g.setColorAt(1, c.bottom);
    p.setPen(QPen(c.border, 1));
    p.setBrush(g);
    // Insetting by half a pixel puts the 1-pixel border on pixel centres, so it lands inside r
    // instead of straddling its edge.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (!pressed) {
        p.setPen(QPen(c.highlight, 1));
        // The highlight runs between the corner arcs, 1.5 pixels down so it falls on the row just
        // under the border; with r.left() 2 and radius 4 it starts at x 6.
        p.drawLine(QPointF(r.left() + radius, r.top() + 1.5),
                   QPointF(r.right() - radius, r.top() + 1.5));
    } else {
        // Inner shadow along the top and left edges.
        p.setPen(QPen(QColor(0, 0, 0, 150), 2));
        p.setBrush(Qt::NoBrush);
        // Two 2-pixel strokes of 150-alpha black, one under the top edge and one beside the left
        // edge, each stopping a radius short of the corners.
        p.drawLine(QPointF(r.left() + radius, r.top() + 2),
                   QPointF(r.right() - radius, r.top() + 2));
        p.drawLine(QPointF(r.left() + 2, r.top() + radius),
                   QPointF(r.left() + 2, r.bottom() - radius));
    }
    p.restore();
}

// Closed three-point path; the caller fills it with whatever brush is set.
QPainterPath triangle(QPointF a, QPointF b, QPointF c) {
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    path.closeSubpath();
    return path;
}

} // namespace

// Glyphs are centred on box and scaled by its shorter side s. Most are filled with colour and no
// pen, while Close, the chevrons and Check are stroked.
void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& colour) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = box.center();
    const qreal s = std::min(box.width(), box.height()); // glyph size
    // Only the Close, chevron and Check cases use this pen, and each sets its own width first; the
    // round caps and joins carry over.
    QPen pen(colour, std::max<qreal>(1.6, s / 9), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    QPainterPath path;
    // Odd-even filling turns a subpath lying inside another into a hole. The pin's eye, the camera
    // lens, the disk's shutter and label, the info ring and the gear hub rely on this.
    path.setFillRule(Qt::OddEvenFill);

    switch (glyph) {
    case Glyph::None:
        break;
    case Glyph::Minimise:
        p.drawRoundedRect(QRectF(c.x() - 5.5, c.y() + 2, 11, 2.2), 1, 1);
        break;
    case Glyph::Close:
        // The cross has a fixed 9-pixel span whatever the box size.
        pen.setWidthF(2);
        p.setPen(pen);
        p.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
        p.drawLine(c + QPointF(4.5, -4.5), c + QPointF(-4.5, 4.5));
        break;
    case Glyph::MapPin: {
        // For s 22 the head radius is 5.94, its centre sits 2.64 above c and the tip 9.68 below c.
        const qreal r = s * 0.27;
        const QPointF head(c.x(), c.y() - s * 0.12);
        path.moveTo(c.x(), c.y() + s * 0.44);
        // arcTo first draws a line from the tip to the arc start at 208 degrees, then sweeps 236
        // degrees clockwise over the top to 332 degrees, the mirror of 208, so the outline is
        // symmetric; closing returns to the tip.
        path.arcTo(QRectF(head.x() - r, head.y() - r, 2 * r, 2 * r), 208, -236);
        path.closeSubpath();
        path.addEllipse(head, r * 0.42, r * 0.42);
        p.drawPath(path);
        // Shadow ellipse under the pin.
        p.setBrush(QColor(colour.red(), colour.green(), colour.blue(), 90));
        p.drawEllipse(QPointF(c.x(), c.y() + s * 0.44), s * 0.2, s * 0.06);
        break;
    }
    case Glyph::Printer: {
        const qreal w = s * 0.82, h = s * 0.34;
        const QRectF body(c.x() - w / 2, c.y() - h / 2, w, h);
        path.addRoundedRect(body, 2, 2);
        // Small square inside the body, left as a hole by odd-even filling.
        path.addRect(QRectF(body.right() - 4.5, body.top() + 2.5, 2, 2)); // lamp
        p.drawPath(path);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(colour, 1.4));
        p.drawRect(QRectF(c.x() - w * 0.3, body.top() - s * 0.24, w * 0.6, s * 0.24));
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        // The sheet starts one pixel above the body's bottom so the two overlap with no gap; the
        // two lines on it are a fixed dark grey, not derived from colour.
        const QRectF paper(c.x() - w * 0.3, body.bottom() - 1, w * 0.6, s * 0.3);
        p.drawRect(paper);
        p.setBrush(QColor(30, 33, 37));
        p.drawRect(QRectF(paper.left() + 2, paper.top() + 3, paper.width() - 4, 1));
        p.drawRect(QRectF(paper.left() + 2, paper.top() + 6, paper.width() - 6, 1));
        break;
    }
    case Glyph::Camera: {
        const qreal w = s * 0.88, h = s * 0.56;
        const QRectF body(c.x() - w / 2, c.y() - h / 2 + 1.5, w, h);
        path.addRoundedRect(body, 2.5, 2.5);
        path.addRoundedRect(QRectF(c.x() - w * 0.2, body.top() - 3.5, w * 0.4, 4.5), 1.5, 1.5);
        // Inside the body the outer lens circle cuts a hole and the inner one fills again, leaving
        // a ring-shaped gap around a solid centre.
        path.addEllipse(QPointF(c.x(), body.center().y()), h * 0.36, h * 0.36);
        path.addEllipse(QPointF(c.x(), body.center().y()), h * 0.2, h * 0.2);
        p.drawPath(path);
        break;
    }
    case Glyph::Disk: {
        const qreal w = s * 0.8;
        const QRectF r(c.x() - w / 2, c.y() - w / 2, w, w);
        // Every corner of the outline is rounded except the top right, which is cut by a 3.5-pixel
        // diagonal.
        path.moveTo(r.topLeft() + QPointF(0, 2));
        path.quadTo(r.topLeft(), r.topLeft() + QPointF(2, 0));
        path.lineTo(r.right() - 3.5, r.top());
        path.lineTo(r.right(), r.top() + 3.5);
        path.lineTo(r.right(), r.bottom() - 2);
        path.quadTo(r.bottomRight(), r.bottomRight() - QPointF(2, 0));
        path.lineTo(r.left() + 2, r.bottom());
        path.quadTo(r.bottomLeft(), r.bottomLeft() - QPointF(0, 2));
        path.closeSubpath();
        path.addRect(QRectF(r.left() + w * 0.22, r.top(), w * 0.5, w * 0.32)); // shutter
        path.addRoundedRect(QRectF(r.left() + w * 0.16, r.top() + w * 0.5, w * 0.68, w * 0.4), 1,
                            1); // label
        p.drawPath(path);
        // Drawn as a separate fill so it shows solid inside the shutter's hole.
        p.drawRect(QRectF(r.left() + w * 0.5, r.top() + 1.5, w * 0.12, w * 0.2)); // slot
        break;
    }
    case Glyph::Info: {
        const qreal r = s * 0.42;
        path.addEllipse(c, r, r);
        path.addEllipse(c, r - 1.8, r - 1.8);
        p.drawPath(path);
        p.drawEllipse(QPointF(c.x(), c.y() - r * 0.45), 1.5, 1.5);
        p.drawRoundedRect(QRectF(c.x() - 1.3, c.y() - r * 0.15, 2.6, r * 0.75), 1, 1);
        break;
    }
    case Glyph::Gear: {
        // Four points per tooth, 32 in all. Phases 1 and 2 sit on the outer radius and phases 0
        // and 3 on the inner one, at fractions of the 45-degree pitch: tooth 0 gives -2.25, 5.4,
        // 17.1 and 24.75 degrees, and the stretch from 0.55 to the next tooth's 0.95 is the gap.
        const int teeth = 8;
        const qreal outer = s * 0.44, inner = s * 0.32;
        for (int i = 0; i < teeth * 4; ++i) {
            const int phase = i % 4;
            const qreal rr = (phase == 1 || phase == 2) ? outer : inner;
            const qreal a = (i / 4 + (phase == 0   ? -0.05
                                      : phase == 1 ? 0.12
                                      : phase == 2 ? 0.38
                                                   : 0.55)) *
                            2 * kPi / teeth;
            const QPointF pt(c.x() + rr * std::cos(a), c.y() + rr * std::sin(a));
            if (i == 0) {
                path.moveTo(pt);
            } else {
                path.lineTo(pt);
            }
        }
        path.closeSubpath();
        path.addEllipse(c, s * 0.14, s * 0.14);
        p.drawPath(path);
        break;
    }
    case Glyph::Previous:
    case Glyph::Next: {
        const qreal h = s * 0.5, w = s * 0.3;
        // dir mirrors the glyph: +1 for Next puts the bar on the right with the triangles pointing
        // right, and -1 for Previous does the reverse.
        const int dir = glyph == Glyph::Next ? 1 : -1;
        const qreal barX = c.x() + dir * (w + 1.5);
        p.drawRect(QRectF(barX - (dir > 0 ? 0 : 2.4), c.y() - h / 2, 2.4, h));
        for (int k = 0; k < 2; ++k) {
            // For Next with s 24 (w 7.2), the bases sit at c.x-8.7 and c.x-1.5, so the first tip
            // meets the second base, and the bar starts 3 pixels past the second tip, at c.x+8.7.
            const qreal baseX = c.x() - dir * (w + 1.5) + dir * k * w;
            p.drawPath(triangle(QPointF(baseX, c.y() - h / 2), QPointF(baseX + dir * w, c.y()),
                                QPointF(baseX, c.y() + h / 2)));
        }
        break;
    }
    case Glyph::Pause: {
        const qreal h = s * 0.5;
        p.drawRoundedRect(QRectF(c.x() - 5.5, c.y() - h / 2, 4, h), 1, 1);
        p.drawRoundedRect(QRectF(c.x() + 1.5, c.y() - h / 2, 4, h), 1, 1);
        break;
    }
    case Glyph::Stop: {
        const qreal h = s * 0.46;
        p.drawRoundedRect(QRectF(c.x() - h / 2, c.y() - h / 2, h, h), 1.5, 1.5);
        break;
    }
    case Glyph::Play: {
        const qreal h = s * 0.56;
        // The triangle spans -0.38h to +0.5h about c so its visual weight sits near the centre;
        // for s 24, h is 13.44.
        p.drawPath(triangle(QPointF(c.x() - h * 0.38, c.y() - h / 2),
                            QPointF(c.x() + h * 0.5, c.y()),
                            QPointF(c.x() - h * 0.38, c.y() + h / 2)));
        break;
    }
    case Glyph::ScrollUp:
    case Glyph::ScrollDown: {
        const qreal w = s * 0.5, h = s * 0.3;
        const int dir = glyph == Glyph::ScrollDown ? 1 : -1;
        p.drawPath(triangle(QPointF(c.x() - w / 2, c.y() - dir * h / 2),
                            QPointF(c.x() + w / 2, c.y() - dir * h / 2),
                            QPointF(c.x(), c.y() + dir * h / 2)));
        break;
    }
    case Glyph::ArrowLeft:
    case Glyph::ArrowRight: {
        const qreal w = s * 0.3, h = s * 0.5;
        const int dir = glyph == Glyph::ArrowRight ? 1 : -1;
        p.drawPath(triangle(QPointF(c.x() - dir * w / 2, c.y() - h / 2),
                            QPointF(c.x() + dir * w / 2, c.y()),
                            QPointF(c.x() - dir * w / 2, c.y() + h / 2)));
        break;
    }
    case Glyph::ChevronUp:
    case Glyph::ChevronDown: {
        const int dir = glyph == Glyph::ChevronDown ? 1 : -1;
        pen.setWidthF(2.2);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath v;
        // A V 0.4s wide and 0.2s deep; its point lies below c for ChevronDown and above it for
        // ChevronUp.
        v.moveTo(c + QPointF(-s * 0.2, -dir * s * 0.1));
        v.lineTo(c + QPointF(0, dir * s * 0.1));
        v.lineTo(c + QPointF(s * 0.2, -dir * s * 0.1));
        p.drawPath(v);
        break;
    }
    case Glyph::Check: {
        pen.setWidthF(2.6);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath tickPath;
        tickPath.moveTo(c + QPointF(-s * 0.28, 0));
        tickPath.lineTo(c + QPointF(-s * 0.08, s * 0.22));
        tickPath.lineTo(c + QPointF(s * 0.3, -s * 0.24));
        p.drawPath(tickPath);
        break;
    }
    }
    p.restore();
}

// Picks the face rectangle by e.face, the face colours by e.pressed, and an ink colour by glyph
// and state. It then draws the glyph or text shifted one pixel down and right when pressed.
void paintButton(QPainter& p, const BitmapEntry& e) {
    const QRectF all(0, 0, e.width, e.height);
    const bool down = e.pressed;
    const QPointF nudge = down ? QPointF(1, 1) : QPointF(0, 0);
    QColor ink = down ? colour::kAccent : QColor(206, 213, 221);

    switch (e.face) {
    case Face::Caption:
    case Face::PanelClose: {
        // The caption inset is uneven (2 at the top, 3 at the bottom); panel-close faces are inset
        // 3 all round.
        const QRectF r =
            e.face == Face::Caption ? all.adjusted(4, 2, -4, -3) : all.adjusted(3, 3, -3, -3);
        // A pressed Close turns the face red with a white cross; an unpressed Close gets a pink
        // cross on the normal face.
        if (down && e.glyph == Glyph::Close) {
            face(p, r, 4, kCloseDown, true);
            ink = Qt::white;
        } else {
            face(p, r, 4, down ? kDown : kUp, down);
            if (e.glyph == Glyph::Close && !down) {
                ink = QColor(226, 150, 140);
            }
        }
        paintGlyph(p, e.glyph, r.translated(nudge), ink);
        return;
    }
    case Face::Tool:
    case Face::Transport: {
        const QRectF r = all.adjusted(2, 2, -2, -2);
        face(p, r, 5, down ? kDown : kUp, down);
        // Play is accent green when up and pale green when pressed, and Stop is red when up; every
        // other glyph keeps the default ink.
        if (!down && e.glyph == Glyph::Play) {
            ink = colour::kAccent;
        }
        if (!down && e.glyph == Glyph::Stop) {
            ink = QColor(232, 120, 104);
        }
        if (down && e.glyph == Glyph::Play) {
            ink = QColor(190, 255, 150);
        }
        // The glyph box is a fixed square, 22 for Tool and 24 for Transport, centred on the face
        // whatever the button size.
        const qreal g = e.face == Face::Tool ? 22 : 24;
        paintGlyph(p, e.glyph,
                   QRectF(r.center() - QPointF(g / 2, g / 2), QSizeF(g, g)).translated(nudge), ink);
        return;
    }
    case Face::Word:
    case Face::None: {
        const QRectF r = all.adjusted(1.5, 1.5, -1.5, -1.5);
        face(p, r, 4, down ? kDown : kUp, down);
        if (e.glyph != Glyph::None) {
            // A glyph on a word face takes a square of the face's shorter side; for a 20-by-16
            // button r is 17 by 13, so g is 13.
            const qreal g = std::min(r.width(), r.height());
            paintGlyph(p, e.glyph,
                       QRectF(r.center() - QPointF(g / 2, g / 2), QSizeF(g, g)).translated(nudge),
                       down ? colour::kAccent : QColor(206, 213, 221));
            return;
        }
        // Buttons 27 or more pixels high get 13-pixel text and smaller ones 12. The text uses its
        // own lighter grey when up rather than ink.
        const int px = e.height >= 27 ? 13 : 12;
        textCentred(p, r.center() + nudge, QString::fromLatin1(e.text), tahoma(px, true),
                    down ? colour::kAccent : QColor(222, 228, 234));
        return;
    }
    }
}

} // namespace kv::skin
