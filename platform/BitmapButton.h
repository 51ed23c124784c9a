// A push button drawn from two skin bitmaps (normal and pressed) and sized to
// them. Every press plays the click sound before the owner acts on it.
#pragma once

#include <QAbstractButton>
#include <QImage>

namespace kv::platform {

class Window;

class BitmapButton : public QAbstractButton {
    Q_OBJECT
public:
    // Sends the command id to the owner window when clicked.
    BitmapButton(Window* owner, int id, int normalBitmap, int pressedBitmap);

    int id() const { return id_; }
    // Moves the button, keeping its bitmap's size.
    void place(int x, int y);
    const QImage& normalImage() const { return normal_; }
    const QImage& pressedImage() const { return pressed_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int id_;
    QImage normal_;
    QImage pressed_;
};

} // namespace kv::platform
