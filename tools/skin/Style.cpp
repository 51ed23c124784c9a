/*
 * Helpers shared by the skin painters: a font factory that turns on antialiasing, turns off
 * hinting and can add letter spacing, a text call that centres a string on a point, and two
 * rounded-box styles. One style is a raised panel with a gradient face and the other a sunken
 * well. Each drawing helper saves and restores the painter, so callers' pen, brush and render
 * hints survive the call.
 */
#include "tools/skin/SkinArt.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>

namespace kv::skin {

QFont tahoma(int pixelSize, bool bold, qreal letterSpacing) {
    QFont f(QStringLiteral("Tahoma"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferNoHinting);
    if (letterSpacing != 0) {
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    }
    return f;
}

void textCentred(QPainter& p, const QPointF& centre, const QString& text, const QFont& font,
                 const QColor& colour) {
    const QFontMetricsF fm(font);
    // Letter spacing is added after every letter, the last one too.
    const qreal width = fm.horizontalAdvance(text) - font.letterSpacing();
    const qreal capHeight = fm.capHeight();
    p.save();
    p.setFont(font);
    p.setPen(colour);
    // drawText places the baseline at y, so lowering it by half the cap height centres capital
    // letters on centre.y.
    p.drawText(QPointF(centre.x() - width / 2, centre.y() + capHeight / 2), text);
    p.restore();
}

void raisedPanel(QPainter& p, const QRectF& r, qreal radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, colour::kPanelTop);
    g.setColorAt(1, colour::kPanelBottom);
    // Dark outline, then the face, then a one-pixel highlight along the top.
    p.setPen(QPen(QColor(6, 7, 8), 1));
    p.setBrush(Qt::NoBrush);
    // The outline is grown by one pixel on each side and its radius by one, so it rings the face
    // without overlapping it.
    p.drawRoundedRect(r.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    p.setPen(QPen(colour::kPanelBorder, 1));
    p.setBrush(g);
    // The half-pixel inset keeps the one-pixel antialiased border inside r.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(QPen(colour::kPanelHighlight, 1));
    p.drawLine(QPointF(r.left() + radius, r.top() + 1.5),
               QPointF(r.right() - radius, r.top() + 1.5));
    p.restore();
}

void well(QPainter& p, const QRectF& r, const QColor& fill, qreal radius) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Light lip along the bottom edge, shadowed rim, then the inside.
    p.setPen(Qt::NoPen);
    p.setBrush(colour::kWellLip);
    p.drawRoundedRect(r.adjusted(-1, -1, 1, 1), radius + 1, radius + 1);
    p.setBrush(colour::kWellRim);
    // The rim repeats the lip's rectangle but stops at the bottom edge, so the lip shows only as
    // one light row along the bottom.
    p.drawRoundedRect(r.adjusted(-1, -1, 1, 0), radius + 1, radius + 1);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

} // namespace kv::skin
