// The password popup: a new four-digit password typed twice into masked
// boxes. OK (or Enter in the second box) reports the result to the receiver
// with the password message; close reports a cancel.
#pragma once

#include "platform/Window.h"

namespace kv {

namespace platform {
class EditBox;
}

class PasswordSetting : public platform::Window {
    Q_OBJECT
public:
    static constexpr int kWidth = 272;
    static constexpr int kHeight = 300;
    enum Id : int { CloseId = 1066, OkId = 1067, NewBoxId = 1068, VerifyBoxId = 1069 };

    explicit PasswordSetting(QWidget* owner);

    // Centres the popup on the desktop and shows it with the focus in the first box.
    void showFor(QObject* receiver);
    platform::EditBox* newBox() const { return newBox_; }
    platform::EditBox* verifyBox() const { return verifyBox_; }

    void onCommand(int id) override;

protected:
    void paintBackBuffer() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void confirm();
    void report(uintptr_t number, intptr_t confirmed);

    platform::EditBox* newBox_;
    platform::EditBox* verifyBox_;
    QObject* receiver_ = nullptr;
};

} // namespace kv
