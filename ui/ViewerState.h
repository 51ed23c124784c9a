// Values that the main window and its popups share for the life of the process.
#pragma once

#include <QSize>

namespace kv::ui {

struct ViewerState {
    // The front / rear video popup covers the whole screen.
    bool frontFullScreen = false;
    bool rearFullScreen = false;
    // The screen size the main window measured at its creation, measured again
    // whenever it switches a video popup to full screen.
    QSize screen;
};

ViewerState& viewerState();

} // namespace kv::ui
