// The panel's mouse, wheel and keyboard handling.
#include "ui/FileOpenPopup.h"

#include "common/SoundIds.h"
#include "engine/ModuleInterface.h"
#include "platform/Sounds.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <utility>

namespace kv {

namespace {

// Only a wheel delta of exactly one notch counts; finer or combined deltas are ignored.
constexpr int kWheelNotch = 120;

void click() {
    platform::Sounds::playAsync(kClickSound);
}

} // namespace

bool FileOpenPopup::event(QEvent* event) {
    // Every key goes to the panel, Tab included; none reaches the buttons.
    switch (event->type()) {
    case QEvent::KeyPress:
        keyDown(static_cast<const QKeyEvent&>(*event));
        return true;
    case QEvent::KeyRelease:
        keyUp(static_cast<const QKeyEvent&>(*event));
        return true;
    case QEvent::ShortcutOverride:
        // Accepting ShortcutOverride keeps application shortcuts from taking keys meant for the
        // panel.
        event->accept();
        return true;
    default:
        return Window::event(event);
    }
}

void FileOpenPopup::keyDown(const QKeyEvent& event) {
    const int key = event.key();
    if (key == Qt::Key_Shift) {
        // Auto-repeated Shift presses leave the anchor alone; only the first press takes it.
        if (!shiftHeld_) {
            model_.takeShiftAnchor();
            shiftHeld_ = true;
        }
        return;
    }
    if (key == Qt::Key_Control) {
        ctrlHeld_ = true;
        return;
    }
    // On an empty list only Shift and Ctrl are tracked; navigation keys do nothing and nothing is
    // redrawn.
    if (model_.empty()) {
        return;
    }
    switch (key) {
    case Qt::Key_Up:
        click();
        model_.moveCursor(-1);
        break;
    case Qt::Key_Down:
        click();
        model_.moveCursor(1);
        break;
    case Qt::Key_PageUp:
        model_.turnPages(-1);
        click();
        break;
    case Qt::Key_PageDown:
        model_.turnPages(1);
        click();
        break;
    case Qt::Key_Home:
        model_.setPage(0);
        click();
        break;
    case Qt::Key_End:
        model_.setPage(model_.pageCount() - 1);
        click();
        break;
    default:
        return;
    }
    redraw();
}

void FileOpenPopup::keyUp(const QKeyEvent& event) {
    // Auto-repeat releases are ignored so a held Shift or Ctrl stays held.
    if (event.isAutoRepeat()) {
        return;
    }
    if (event.key() == Qt::Key_Shift) {
        shiftHeld_ = false;
        // Releasing Shift also takes the anchor, starting the next range from the current cursor.
        model_.takeShiftAnchor();
    } else if (event.key() == Qt::Key_Control) {
        ctrlHeld_ = false;
    }
}

void FileOpenPopup::focusOutEvent(QFocusEvent* event) {
    // A key released while another window has the focus never reaches the
    // panel; the mouse events' own modifiers tell from here on.
    shiftHeld_ = false;
    shiftSeenByMouse_ = false;
    ctrlHeld_ = false;
    Window::focusOutEvent(event);
}

std::optional<std::size_t> FileOpenPopup::entryAt(QPoint at) const {
    if (model_.empty()) {
        return std::nullopt;
    }
    // Only the rows holding entries count, so the blank rows of a short last page return nothing.
    // A press at y 200 gives row (200 − 150) / 22 = 2, which is the page's first entry + 2.
    const int rows = static_cast<int>(model_.rowsOnPage());
    if (at.x() < kRowsLeft || at.x() >= kRowsRight || at.y() < kRowsTop ||
        at.y() >= kRowsTop + rows * kRowHeight) {
        return std::nullopt;
    }
    return model_.firstEntryOnPage() + static_cast<std::size_t>((at.y() - kRowsTop) / kRowHeight);
}

void FileOpenPopup::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // Presses in the top drag band, and presses of any other button, go to the base window.
    if (at.y() < dragBand() || event->button() != Qt::LeftButton) {
        Window::mousePressEvent(event);
        return;
    }
    leftButtonDown(at, event->modifiers());
}

void FileOpenPopup::leftButtonDown(QPoint at, Qt::KeyboardModifiers modifiers) {
    // A press during a thumb drag is ignored.
    if (model_.draggingThumb()) {
        return;
    }
    const std::pair<QRect, ListIndex> tabs[] = {{kFileTab, kFileList}, {kEventTab, kEventList}};
    for (const auto& [tab, list] : tabs) {
        if (tab.contains(at)) {
            click();
            model_.setCurrentList(list);
            redraw();
            return;
        }
    }
    const bool inRows = at.x() >= kRowsLeft && at.x() < kRowsRight && at.y() >= kRowsTop &&
                        at.y() < kRowsTop + static_cast<int>(model_.rowsOnPage()) * kRowHeight;
    if (inRows) {
        if (const auto index = entryAt(at)) {
            click();
            // Shift or Ctrl may have gone down while another window had the
            // focus; the event's modifiers count as well. A Shift seen only
            // this way takes the anchor at its first click.
            const bool ctrl = ctrlHeld_ || modifiers.testFlag(Qt::ControlModifier);
            const bool shiftByMouse = modifiers.testFlag(Qt::ShiftModifier);
            // A Shift seen only through the mouse takes the anchor once; shiftSeenByMouse_ keeps
            // later Shift-clicks from taking it again.
            if (shiftByMouse && !shiftHeld_ && !shiftSeenByMouse_) {
                model_.takeShiftAnchor();
            }
            shiftSeenByMouse_ = shiftByMouse;
            model_.click(*index, ctrl, shiftHeld_ || shiftByMouse);
            redraw();
        }
        return;
    }
    if (kScrollUp.contains(at) || kScrollDown.contains(at)) {
        click();
        model_.turnPages(kScrollUp.contains(at) ? -1 : 1);
        redraw();
        return;
    }
    if (kTrack.contains(at)) {
        click();
        // The mouse is grabbed only when the press starts a thumb drag, so moves outside the panel
        // keep dragging.
        if (model_.pressTrack(at.y())) {
            grabMouse();
        }
        redraw();
        return;
    }
    // Anywhere else: the selection goes, and the rows show it.
    model_.clearSelection();
    redraw();
}

void FileOpenPopup::mouseMoveEvent(QMouseEvent* event) {
    if (model_.draggingThumb()) {
        model_.dragThumbTo(event->position().toPoint().y());
        redraw();
        return;
    }
    Window::mouseMoveEvent(event);
}

void FileOpenPopup::mouseReleaseEvent(QMouseEvent* event) {
    if (model_.draggingThumb() && event->button() == Qt::LeftButton) {
        endThumbDrag();
        redraw();
        return;
    }
    Window::mouseReleaseEvent(event);
}

// Also called when the panel hides, so the grab never outlives a drag.
void FileOpenPopup::endThumbDrag() {
    if (model_.draggingThumb()) {
        model_.endThumbDrag();
        releaseMouse();
    }
}

void FileOpenPopup::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || model_.draggingThumb()) {
        return;
    }
    if (const auto index = entryAt(event->position().toPoint())) {
        hidePanel();
        // The panel hides before the owner receives the entry's index in the whole list, not its
        // row on the page.
        sendToOwner(WM_PLAY_NEXT, *index);
    }
}

void FileOpenPopup::wheelEvent(QWheelEvent* event) {
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta != kWheelNotch && delta != -kWheelNotch) {
        return;
    }
    // Each notch adds ±1 and restarts the 100 ms timer, so paging happens once, after the last
    // notch, at that notch's position. Three notches away from the user give 3, and the list turns
    // back 3 pages.
    wheelAccumulator_ += delta > 0 ? 1 : -1;
    wheelPos_ = event->position().toPoint();
    setTimer(kWheelTimer, kWheelDelayMs);
}

void FileOpenPopup::onTimer(int id) {
    if (id == kWheelTimer) {
        // Killing the timer makes it one-shot.
        killTimer(kWheelTimer);
        applyWheel();
    }
}

void FileOpenPopup::applyWheel() {
    // Turning the wheel away from the user pages back.
    if (kWheelArea.contains(wheelPos_)) {
        model_.turnPages(-wheelAccumulator_);
        redraw();
    }
    // The count resets even when the pointer was outside the list, so those notches are discarded.
    wheelAccumulator_ = 0;
}

} // namespace kv
