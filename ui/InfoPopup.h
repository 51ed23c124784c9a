// The information popup: the program's name, date and version, centred on
// the screen, with a close button. It is dragged by its top band.
#pragma once

#include "platform/BitmapButton.h"
#include "platform/Window.h"

namespace kv {

class InfoPopup : public platform::Window {
    Q_OBJECT
public:
    static constexpr int kWidth = 372;
    static constexpr int kHeight = 254;
    static constexpr int kCloseId = 1050;

    explicit InfoPopup(QWidget* owner);

    // Centres the popup on the screen and shows it.
    void placeAndShow();
    platform::BitmapButton* closeButton() const { return close_; }

    void onCommand(int id) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void draw();

    platform::BitmapButton* close_;
};

} // namespace kv
