// Skin bitmaps by number (resources :/bitmap/N.png) and fonts.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>

namespace kv::platform {

// The bitmap as an RGB32 image; a null image when the resource is missing.
QImage bitmap(int id);
// Draws an image whose pure black pixels are transparent.
void drawBlackTransparent(QPainter& painter, QPoint at, const QImage& image);

// Draws text with its top-left corner at (x, y), as window text is placed.
void drawTextAt(QPainter& painter, int x, int y, const QString& text);

// Registers the embedded Tahoma face; call once before creating fonts.
void registerFonts();
// "Tahoma" by pixel height, average character width (0: the face's own) and
// weight (400 regular, 700 bold), antialiased.
QFont pixelFont(int height, int width = 0, int weight = 400);
// "Tahoma" by point size.
QFont pointFont(int points);

} // namespace kv::platform
