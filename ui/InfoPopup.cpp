/*
 * Builds the information popup. The constructor sizes it, places the close button at x 317 and
 * paints the whole picture once into the back buffer, because the text never changes. placeAndShow
 * centres it on the popup screen and shows it, and the close command only hides it, so the owner
 * can show the same popup again.
 */
#include "ui/InfoPopup.h"

#include "ui/PopupSkin.h"

#include <QKeyEvent>
#include <QPainter>

namespace kv {

namespace {

struct InfoText {
    const char* text;
    int dx; // from the horizontal centre
    int y;
    QRgb colour;
};

constexpr QRgb kName = qRgb(80, 100, 255);
constexpr QRgb kWhite = qRgb(255, 255, 255);
// Each line starts at the horizontal centre plus dx; with kWidth 372 the centre is 186, so the
// first line starts at x 76.
constexpr InfoText kTexts[] = {
    {"Korvel", -110, 59, kName},
    {"PC Viewer", -43, 84, kName},
    {"Date : 2010.04.22", -73, 114, kWhite},
    {"        Version : 2.01E", -110, 134, kWhite},
    {"RuredOZI PC Viewer", -78, 220, qRgb(255, 64, 64)},
};

} // namespace

InfoPopup::InfoPopup(QWidget* owner)
    : Window(owner), close_(new platform::BitmapButton(this, kCloseId, ui::kCloseNormalBitmap,
                                                       ui::kClosePressedBitmap)) {
    setClientSize(kWidth, kHeight);
    setFocusPolicy(Qt::StrongFocus);
    close_->setFixedSize(ui::kCloseButtonSize);
    close_->place(317, 0);
    draw();
}

void InfoPopup::draw() {
    QImage& back = backBuffer();
    QPainter p(&back);
    p.fillRect(back.rect(), QColor(150, 150, 150));
    p.fillRect(back.rect().adjusted(1, 1, -1, -1), QColor(16, 8, 8));
    p.setFont(platform::pixelFont(27));
    ui::drawTextAt(p, 16, 6, QStringLiteral("Information"), qRgb(175, 245, 95));
    p.fillRect(QRect(11, 39, 361 - 11, 2), QColor(40, 108, 40));
    p.setFont(platform::pointFont(14));
    const int centre = kWidth / 2;
    for (const InfoText& t : kTexts) {
        ui::drawTextAt(p, centre + t.dx, t.y, QString::fromUtf8(t.text), t.colour);
    }
}

void InfoPopup::placeAndShow() {
    const QSize screen = ui::popupScreen();
    move((screen.width() - kWidth) / 2, (screen.height() - kHeight) / 2);
    close_->place(317, 0);
    show();
}

void InfoPopup::onCommand(int id) {
    if (id == kCloseId) {
        hide();
    }
}

void InfoPopup::keyPressEvent(QKeyEvent* event) {
    // Every key is accepted and dropped here, so none reaches the owner window.
    event->accept();
}

} // namespace kv
