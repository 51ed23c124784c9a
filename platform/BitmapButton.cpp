/*
 * Shows a skin button that paints its pressed bitmap while held down and its normal one otherwise;
 * its click reaches the owner window as onCommand(id).
 */
#include "platform/BitmapButton.h"

#include "common/SoundIds.h"
#include "platform/Skin.h"
#include "platform/Sounds.h"
#include "platform/Window.h"

#include <QMouseEvent>
#include <QPainter>

namespace kv::platform {

BitmapButton::BitmapButton(Window* owner, int id, int normalBitmap, int pressedBitmap)
    : QAbstractButton(owner), id_(id), normal_(bitmap(normalBitmap)),
      pressed_(bitmap(pressedBitmap)) {
    setFocusPolicy(Qt::NoFocus);
    // A missing bitmap still leaves a 1×1 button rather than an empty one.
    const QSize size = normal_.isNull() ? QSize(1, 1) : normal_.size();
    setFixedSize(size);
    connect(this, &QAbstractButton::clicked, owner, [owner, id] { owner->onCommand(id); });
}

void BitmapButton::place(int x, int y) {
    move(x, y);
}

void BitmapButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, isDown() && !pressed_.isNull() ? pressed_ : normal_);
}

void BitmapButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The sound plays on a left press, before the base class, which emits clicked only on
        // release.
        Sounds::playAsync(kClickSound);
    }
    QAbstractButton::mousePressEvent(event);
}

} // namespace kv::platform
