// The save panel: the small popup in which the user confirms where the
// recorder's settings file is written. Ok asks its receiver (the settings
// panel) to write the file now; Select Dir picks the card by any folder on it.
#pragma once

#include "platform/Window.h"
#include "recordings/MountTable.h"

#include <string>

namespace kv {

namespace platform {
class BitmapButton;
}

class SettingSavePopup : public platform::Window {
    Q_OBJECT
public:
    static constexpr int kWidth = 370;
    static constexpr int kHeight = 174;
    enum Id : int { OkId = 1060, ExitId = 1061, CloseId = 1062, SelectDirId = 1063 };

    // `settingsFolder` is the settings panel's, read and changed here.
    SettingSavePopup(QWidget* owner, std::string& settingsFolder);

    // Sizes and centres the panel and places its buttons.
    void place();
    void setReceiver(QObject* receiver) { receiver_ = receiver; }
    // The mount table that tells the card of a chosen folder.
    void setMountTable(MountTable mounts) { mounts_ = std::move(mounts); }
    const std::string& settingsFolder() const { return folder_; }

    void onCommand(int id) override;

protected:
    void paintBackBuffer() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::string& folder_;
    QObject* receiver_ = nullptr;
    MountTable mounts_;
};

} // namespace kv
