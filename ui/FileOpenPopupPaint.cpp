// The panel's drawing: an unchanging background (frame, title, column heads,
// empty list and track) and on top of it, after every change, the card
// folder, the tabs, the rows of the current page and the scroll bar.
#include "ui/FileOpenPopup.h"

#include "platform/Skin.h"
#include "recordings/RecordingNames.h"

#include <QFile>
#include <QPainter>

namespace kv {

namespace {

// Paints the file open panel in two layers. drawBackground renders the fixed parts once into an
// opaque image: frame, title, rule, folder box outline, column heads, an empty black list and the
// scroll track. redraw calls restoreAll, then paints on the back buffer the card folder, the two
// tabs, the current page's rows and the scroll bar, in that order, and asks for a repaint.
// loadArtwork fills the fonts and bitmaps that every draw step reads.
constexpr QRgb kFrame = qRgb(150, 150, 150);
constexpr QRgb kFill = qRgb(16, 8, 8);
constexpr QRgb kTitle = qRgb(175, 245, 95);
constexpr QRgb kRule = qRgb(40, 108, 40);
constexpr QRgb kBox = qRgb(130, 130, 130);
constexpr QRgb kFolderText = qRgb(255, 255, 255);
constexpr QRgb kHeadBand = qRgb(40, 40, 40);
constexpr QRgb kGreyText = qRgb(150, 150, 150);
constexpr QRgb kListFill = qRgb(0, 0, 0);
constexpr QRgb kHighlight = qRgb(175, 245, 95);
constexpr QRgb kSelectedText = qRgb(0, 0, 0);
constexpr QRgb kTabShown = qRgb(40, 108, 40);
constexpr QRgb kTabHidden = qRgb(40, 40, 40);
constexpr QRgb kTrackFill = qRgb(48, 48, 48);
constexpr QRgb kThumb = qRgb(150, 150, 150);

// A QRect made from two points includes both corners, so kFolderBox spans x 11 to 326, a width of
// 316, and outline draws its right edge at x 326.
constexpr QRect kFolderBox{QPoint(11, 58), QPoint(326, 85)};
constexpr QRect kHeadArea{QPoint(11, 126), QPoint(508, 148)};
// One pixel inside the head band's horizontal span (12 to 507 against 11 to 508); drawRows places
// each row with rowRect, not with this rect.
constexpr QRect kListArea{QPoint(12, 150), QPoint(507, 457)};
// Column starts in panel pixels; the head band and every row both use kDateX and kNameX, so
// changing one moves a head and its values together.
constexpr int kIconX = 30;
constexpr int kDateX = 65;
constexpr int kNameX = 170;
constexpr int kTypeHeadX = 22;
constexpr int kFolderTextX = 18;
// The folder shows at most this many characters, then "...".
constexpr int kFolderCharacters = 25;

// Resource numbers passed to platform::bitmap in loadArtwork.
constexpr int kScrollUpBitmap = 218;
constexpr int kScrollDownBitmap = 219;
constexpr int kNormalIconBitmap = 195;
constexpr int kEventIconBitmap = 196;

// A one-pixel outline along the inside of `area`.
void outline(QPainter& painter, const QRect& area, QRgb colour) {
    const QColor c = QColor::fromRgb(colour);
    painter.fillRect(QRect(area.left(), area.top(), area.width(), 1), c);
    // QRect::bottom() and right() are top+height-1 and left+width-1, so these strips lie on the
    // last row and column inside area, not past it.
    painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), c);
    painter.fillRect(QRect(area.left(), area.top(), 1, area.height()), c);
    painter.fillRect(QRect(area.right(), area.top(), 1, area.height()), c);
}

// Text from `x` to the end of `area`, centred vertically in it and cut at its
// right edge.
void drawLine(QPainter& painter, const QRect& area, int x, const QString& text, QRgb colour) {
    painter.setPen(QColor::fromRgb(colour));
    // The cell runs from x to area's right edge rather than to the next column; drawFolder and
    // drawRows also set a clip rect so nothing is drawn beyond that area.
    const QRect cell(QPoint(x, area.top()), area.bottomRight());
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

// Decodes the bytes with QFile::decodeName, in the file system's encoding rather than as UTF-8;
// the explicit length lets a string_view with no terminating null be wrapped.
QString fromPath(std::string_view text) {
    return QFile::decodeName(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace

// Fonts and the four bitmaps are fetched once and kept in members; drawRows and drawScrollBar
// check each bitmap with isNull and skip one that did not load.
void FileOpenPopup::loadArtwork() {
    titleFont_ = platform::pixelFont(27);
    listFont_ = platform::pixelFont(14);
    tabFont_ = platform::pixelFont(16, 0, 700);
    folderFont_ = platform::pixelFont(15);
    scrollUp_ = platform::bitmap(kScrollUpBitmap);
    scrollDown_ = platform::bitmap(kScrollDownBitmap);
    normalIcon_ = platform::bitmap(kNormalIconBitmap);
    eventIcon_ = platform::bitmap(kEventIconBitmap);
}

QImage FileOpenPopup::drawBackground() const {
    // Format_RGB32 has no alpha channel, and the fill covers every pixel, so the image is opaque
    // before anything is drawn on it.
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(kFill);
    QPainter p(&image);
    // image.rect() runs from 0 to kWidth-1, so the frame takes the outermost ring of pixels.
    outline(p, image.rect(), kFrame);
    p.setFont(titleFont_);
    p.setPen(QColor::fromRgb(kTitle));
    // drawText at a point places the baseline, so adding the ascent puts the top of the glyphs at
    // y 6.
    p.drawText(16, 6 + QFontMetrics(titleFont_).ascent(), QStringLiteral("File Open"));
    // Both corners are inclusive: a rule 499 pixels wide and 2 high.
    p.fillRect(QRect(QPoint(11, 39), QPoint(509, 40)), QColor::fromRgb(kRule));
    outline(p, kFolderBox, kBox);

    p.fillRect(kHeadArea, QColor::fromRgb(kHeadBand));
    p.setFont(listFont_);
    drawLine(p, kHeadArea, kTypeHeadX, QStringLiteral("Type"), kGreyText);
    drawLine(p, kHeadArea, kDateX, QStringLiteral("Date"), kGreyText);
    drawLine(p, kHeadArea, kNameX, QStringLiteral("File Name"), kGreyText);
    p.fillRect(kListArea, QColor::fromRgb(kListFill));
    // Only the empty track; the arrows and thumb depend on the page and are painted by
    // drawScrollBar on each redraw.
    p.fillRect(kTrack, QColor::fromRgb(kTrackFill));
    return image;
}

void FileOpenPopup::redraw() {
    restoreAll();
    {
        // The inner block ends the QPainter before update(), so painting on the back buffer is
        // finished when the repaint is requested.
        QPainter p(&backBuffer());
        drawFolder(p);
        drawTabs(p);
        drawRows(p);
        drawScrollBar(p);
    }
    update();
}

void FileOpenPopup::drawFolder(QPainter& painter) const {
    QString folder = fromPath(model_.cardFolder());
    // Example: a 30-character path becomes its first 25 characters followed by "...".
    if (folder.size() >= kFolderCharacters) {
        folder = folder.left(kFolderCharacters) + QStringLiteral("...");
    }
    // One pixel in from each side keeps the text and its clip off the outline drawn in
    // drawBackground.
    const QRect inside = kFolderBox.adjusted(1, 1, -1, -1);
    // save and restore undo the clip and font, so the tabs and rows drawn next are not cut to the
    // folder box.
    painter.save();
    painter.setClipRect(inside);
    painter.setFont(folderFont_);
    drawLine(painter, inside, kFolderTextX, folder, kFolderText);
    painter.restore();
}

void FileOpenPopup::drawTabs(QPainter& painter) const {
    painter.setFont(tabFont_);
    // Both tabs are filled in full on each redraw; the tab of the current list gets the rule green
    // with title-coloured text, the other the dark band with grey text.
    const std::pair<QRect, ListIndex> tabs[] = {{kFileTab, kFileList}, {kEventTab, kEventList}};
    for (const auto& [area, list] : tabs) {
        const bool shown = model_.currentList() == list;
        painter.fillRect(area, QColor::fromRgb(shown ? kTabShown : kTabHidden));
        painter.setPen(QColor::fromRgb(shown ? kTitle : kGreyText));
        painter.drawText(area, Qt::AlignCenter,
                         list == kFileList ? QStringLiteral("File List")
                                           : QStringLiteral("Event List"));
    }
}

void FileOpenPopup::drawRows(QPainter& painter) const {
    // With no entries no rows are drawn, and firstEntryOnPage and entries() are not read.
    if (model_.empty()) {
        return;
    }
    painter.setFont(listFont_);
    const std::size_t first = model_.firstEntryOnPage();
    const int rows = static_cast<int>(model_.rowsOnPage());
    for (int row = 0; row < rows; ++row) {
        // Example: with first entry 40 and 12 rows on the page, rows 0 to 11 show entries 40 to
        // 51; entries() is indexed without a check, so the model must keep first + rowsOnPage
        // within its size.
        const std::size_t index = first + static_cast<std::size_t>(row);
        const std::string& path = model_.entries()[index];
        const QRect area = rowRect(row);
        const bool selected = model_.isSelected(index);
        // The highlight is filled before the icon and text so they are painted over it.
        if (selected) {
            painter.fillRect(area, QColor::fromRgb(kHighlight));
        }
        const QImage& icon = isEventRecording(path) ? eventIcon_ : normalIcon_;
        if (!icon.isNull()) {
            platform::drawBlackTransparent(
                painter, QPoint(kIconX, area.top() + (kRowHeight - icon.height()) / 2), icon);
        }
        painter.save();
        painter.setClipRect(area);
        // Selected rows get black text on the light highlight; other rows get grey text on the
        // black list.
        const QRgb text = selected ? kSelectedText : kGreyText;
        // The date label is decoded as UTF-8, while the name goes through fromPath in the file
        // system's encoding.
        drawLine(painter, area, kDateX, QString::fromStdString(dateLabel(path, TagKind::Panel)),
                 text);
        drawLine(painter, area, kNameX, fromPath(displayName(path, TagKind::Panel)), text);
        painter.restore();
    }
}

void FileOpenPopup::drawScrollBar(QPainter& painter) const {
    // Each arrow is drawn at the top-left of its button; a bitmap that failed to load is skipped
    // and leaves its spot blank.
    for (const auto& [at, image] : {std::pair{kScrollUp.topLeft(), &scrollUp_},
                                    std::pair{kScrollDown.topLeft(), &scrollDown_}}) {
        if (!image->isNull()) {
            painter.drawImage(at, *image);
        }
    }
    // The model supplies the thumb's top and height in panel pixels; only x and width come from
    // kTrack, so the thumb always spans the full track width.
    const ThumbSpan thumb = model_.thumb();
    painter.fillRect(QRect(kTrack.left(), thumb.top, kTrack.width(), thumb.height),
                     QColor::fromRgb(kThumb));
}

} // namespace kv
