// The file open panel: the user picks a card folder and chooses recordings
// for the playlist from its "File List" or "Event List", a page of 14 rows at
// a time. Chosen entries go to the main window (the panel's owner) as
// WM_ADD_TO_PLAYLIST (wParam: entry count of the shown list; the main window
// then reads the shown list and its selection) or WM_PLAY_NEXT (wParam: entry
// index, lParam 0). The panel is created hidden with the main window and is
// only shown and hidden after that.
#pragma once

#include "platform/BitmapButton.h"
#include "platform/Window.h"
#include "recordings/FileOpenModel.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace kv {

class FileOpenPopup : public platform::Window {
    Q_OBJECT
public:
    enum Control {
        IdClose = 1015,
        IdChooseFolder = 1016,
        IdAdd = 1070,
    };
    static constexpr int kWidth = 520;
    static constexpr int kHeight = 470;
    static constexpr int kWheelTimer = 120;
    static constexpr int kWheelDelayMs = 100;

    // Areas of the panel (the right and bottom edges are outside).
    static constexpr QRect kFileTab{QPoint(11, 97), QPoint(258, 122)};
    static constexpr QRect kEventTab{QPoint(262, 97), QPoint(509, 122)};
    static constexpr int kRowsLeft = 12;
    static constexpr int kRowsRight = 483;
    static constexpr int kRowsTop = 150;
    static constexpr int kRowHeight = 22;
    static constexpr QRect kScrollUp{QPoint(483, 151), QPoint(507, 173)};
    static constexpr QRect kScrollDown{QPoint(483, 434), QPoint(507, 456)};
    static constexpr QRect kTrack{QPoint(489, kTrackTop), QPoint(501, kTrackBottom - 1)};
    static constexpr QRect kWheelArea{QPoint(12, 150), QPoint(507, 457)};

    // owner: the main window, which receives the panel's messages.
    explicit FileOpenPopup(QWidget* owner, MountTable mounts = MountTable::fromSystem());

    // --- For the main window -------------------------------------------------
    // Opens the panel (command 1013): centred on the screen that holds the
    // main window, both cursors on the first entry, nothing selected. Lists
    // and pages stay as they were.
    void placeBy(const QRect& windowPlacement);
    // Lets the user choose the card folder and catalogues it. From the main
    // window (owner is not the panel) File List is shown at once, even when
    // the choice is cancelled. With autoAdd every recording is then added.
    void chooseCardFolder(QWidget* owner, bool autoAdd);
    // Catalogues the card folder afresh and redraws. With autoAdd and a
    // non-empty File List, File List is shown with every entry selected and
    // WM_ADD_TO_PLAYLIST goes to the owner (start-up).
    void rebuild(bool autoAdd);

    // Folders kept by the viewer configuration.
    const std::string& cardFolder() const { return model_.cardFolder(); }
    void setCardFolder(const std::string& folder);
    const std::string& eventFolder() const { return model_.eventFolder(); }
    void setEventFolder(const std::string& folder) { model_.setEventFolder(folder); }

    // The shown list (0 File List, 1 Event List), its entries and their
    // selection flags, as read by the main window's message handlers.
    ListIndex currentList() const { return model_.currentList(); }
    const std::vector<std::string>& currentEntries() const { return model_.entries(); }
    bool isSelected(std::size_t index) const { return model_.isSelected(index); }
    std::vector<std::string> selectedEntries() const { return model_.selectedEntries(); }

    const FileOpenModel& model() const { return model_; }
    platform::BitmapButton* button(int id) const;
    // Rectangle of row `row` (0-13) of the page.
    static QRect rowRect(int row);

    void onCommand(int id) override;

protected:
    void onTimer(int id) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Input (FileOpenPopupInput.cpp).
    void keyDown(const QKeyEvent& event);
    void keyUp(const QKeyEvent& event);
    void leftButtonDown(QPoint at, Qt::KeyboardModifiers modifiers);
    std::optional<std::size_t> entryAt(QPoint at) const;
    void applyWheel();
    void endThumbDrag();

    // Drawing (FileOpenPopupPaint.cpp).
    void loadArtwork();
    QImage drawBackground() const;
    void redraw();
    void drawFolder(QPainter& painter) const;
    void drawTabs(QPainter& painter) const;
    void drawRows(QPainter& painter) const;
    void drawScrollBar(QPainter& painter) const;

    void hidePanel();
    void addToPlaylist();
    void sendToOwner(uint32_t message, uintptr_t wParam);

    FileOpenModel model_;
    std::map<int, platform::BitmapButton*> buttons_;
    QImage scrollUp_, scrollDown_, normalIcon_, eventIcon_;
    QFont titleFont_, listFont_, tabFont_, folderFont_;

    bool busy_ = false;
    bool shiftHeld_ = false;
    bool shiftSeenByMouse_ = false;
    bool ctrlHeld_ = false;
    int wheelAccumulator_ = 0;
    QPoint wheelPos_;
};

} // namespace kv
