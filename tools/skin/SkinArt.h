// Painters of the skin bitmaps. Every painter is a pure function of the
// catalogue entry (and, for the pieces that sit on the main window, of the
// background), so the generator's output is the same on every run.
#pragma once

#include "tools/skin/SkinCatalogue.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace kv::skin {

// The palette of the dark dashboard.
namespace colour {
inline const QColor kWindowTop(21, 23, 27);
inline const QColor kWindowBottom(12, 13, 15);
inline const QColor kPanelTop(31, 34, 39);
inline const QColor kPanelBottom(23, 25, 29);
inline const QColor kPanelBorder(50, 55, 61);
inline const QColor kPanelHighlight(62, 68, 76);
inline const QColor kWell(9, 10, 12);
inline const QColor kWellRim(4, 4, 5);
inline const QColor kWellLip(44, 48, 54);
inline const QColor kGroove(5, 6, 7);
inline const QColor kLcd(6, 11, 8);
inline const QColor kLcdLit(150, 245, 120);
inline const QColor kLcdGhost(18, 32, 20);
inline const QColor kScope(5, 9, 7);
inline const QColor kLabel(112, 121, 131);
inline const QColor kLabelDim(72, 79, 87);
inline const QColor kText(214, 219, 225);
inline const QColor kAccent(130, 222, 92);
inline const QColor kAccentDeep(64, 140, 52);
inline const QColor kAmber(251, 161, 5);
inline const QColor kListBack(11, 12, 14);
} // namespace colour

// Tahoma (Wine's look-alike) at a pixel size, antialiased.
QFont tahoma(int pixelSize, bool bold = false, qreal letterSpacing = 0);

// Text centred on a point (both axes), with the font's real ink box.
void textCentred(QPainter& p, const QPointF& centre, const QString& text, const QFont& font,
                 const QColor& colour);

// A raised panel with rounded corners.
void raisedPanel(QPainter& p, const QRectF& r, qreal radius = 6);
// A recessed well (dark inside, dark rim above, light lip below).
void well(QPainter& p, const QRectF& r, const QColor& fill, qreal radius = 3);

// The main window background, 1020 x 780.
QImage paintBackground();
// Everything else; `background` is the main window background.
QImage paintBitmap(const BitmapEntry& entry, const QImage& background);

// Button faces and their symbols.
void paintButton(QPainter& p, const BitmapEntry& entry);
void paintGlyph(QPainter& p, Glyph glyph, const QRectF& box, const QColor& colour);
// The program's emblem (dashcam lens) in a square.
void paintEmblem(QPainter& p, const QRectF& box);

} // namespace kv::skin
