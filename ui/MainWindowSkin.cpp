// The main window's creation, start screen, main mode and painting.
#include "ui/CKorvel_PCMgrDlg.h"

#include "ui/MainWindowLayout.h"

#include "common/ProgramPaths.h"
#include "engine/EngineFlags.h"
#include "platform/Skin.h"
#include "platform/Sounds.h"
#include "recordings/RecordingNames.h"
#include "ui/InfoPopup.h"
#include "ui/SettingPopup.h"
#include "ui/VideoPopup.h"
#include "ui/ViewerState.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardPaths>
#include <cmath>

namespace kv {

namespace {

// One button: its id, normal and pressed bitmaps, top-left place, and whether it stays hidden
// until main mode.
struct ControlSpec {
    int id;
    int normal, pressed;
    int x, y;
    bool mainModeOnly;
};

// Buttons with their bitmaps and places in main mode.
const ControlSpec kControls[] = {
    {CKorvel_PCMgrDlg::IdMinimise, 143, 144, 905, 1, false},
    {CKorvel_PCMgrDlg::IdClose, 141, 142, 390, 0, false},
    {CKorvel_PCMgrDlg::IdMap, 190, 188, 738, 48, false},
    {CKorvel_PCMgrDlg::IdPrint, 147, 145, 784, 48, false},
    {CKorvel_PCMgrDlg::IdCapture, 151, 149, 825, 48, false},
    {CKorvel_PCMgrDlg::IdSave, 274, 275, 866, 48, false},
    {CKorvel_PCMgrDlg::IdInfo, 237, 235, 907, 48, false},
    {CKorvel_PCMgrDlg::IdSetting, 159, 157, 953, 48, false},
    {CKorvel_PCMgrDlg::IdPrevious, 160, 162, 52, 539, true},
    {CKorvel_PCMgrDlg::IdPause, 166, 168, 129, 539, true},
    {CKorvel_PCMgrDlg::IdStop, 169, 171, 206, 539, true},
    {CKorvel_PCMgrDlg::IdPlay, 172, 174, 283, 539, true},
    {CKorvel_PCMgrDlg::IdNext, 175, 177, 360, 539, true},
    {CKorvel_PCMgrDlg::IdClearPlaylist, 264, 265, 692, 525, false},
    {CKorvel_PCMgrDlg::IdOpenFiles, 178, 180, 771, 525, false},
    {CKorvel_PCMgrDlg::IdOpenFolder, 286, 285, 881, 525, false},
    {CKorvel_PCMgrDlg::IdPasswordOk, 240, 242, 278, 197, true},
};

// Skin bitmaps the main window draws itself.
const int kSkinBitmaps[] = {303, 304, 181, 182, 183, 184, 194, 191, 192, 193, 321, 322,
                            323, 195, 196, 205, 206, 243, 244, 245, 246, 247, 248, 249,
                            250, 251, 252, 312, 294, 295, 296, 313, 316, 315, 317, 318};

// Text and colour of the label shown while the pointer is over the button with this id.
struct HoverSpec {
    int id;
    const char* text;
    QColor colour;
};

// Order sets the label number: entry i is label i + 1, and 0 means no label. The leading spaces
// shift the shorter texts right.
const HoverSpec kHoverLabels[] = {
    {CKorvel_PCMgrDlg::IdMap, "     GPS Map", QColor(200, 255, 169)},
    {CKorvel_PCMgrDlg::IdPrint, "Screen Print", QColor(169, 200, 255)},
    {CKorvel_PCMgrDlg::IdCapture, "JPG Capture", QColor(169, 200, 255)},
    {CKorvel_PCMgrDlg::IdSave, "    MP4 Copy", QColor(169, 200, 255)},
    {CKorvel_PCMgrDlg::IdInfo, " Information", QColor(169, 200, 255)},
    {CKorvel_PCMgrDlg::IdSetting, "        Setting", QColor(255, 200, 169)},
};

constexpr int kHoverTextX = 600;
constexpr int kSmallestHoverPixels = 12;
constexpr int kHoverMargin = 3; // room for the last letter's smoothed edge

// The compass rose around the needle, restored before the needle is drawn
// so that an old needle never stays behind.
const QRect kCompassArea(473, 496, 75, 75);

} // namespace

// Builds the engine and the setting panel before loadConfiguration, loads the skin before the
// controls, and opens at the start screen size, centred. enterMainMode later resizes the window to
// kWidth by kHeight.
CKorvel_PCMgrDlg::CKorvel_PCMgrDlg() {
    setWindowTitle(QStringLiteral("Korvel Viewer"));
    setWindowIcon(QIcon(QStringLiteral(":/bitmap/289.png")));
    platform::registerFonts();

    screen_ = platform::desktopSize();
    ui::viewerState().screen = screen_;

    createEngine();
    settingPanel_ = new SettingPopup(this);
    fileOpenPanel_ = new FileOpenPopup(this);
    loadConfiguration();
    setAcceptDrops(true);

    // Skin: the background twice (the unchanging copy and the back buffer).
    setBackground(platform::bitmap(130).isNull() ? QImage(kWidth, kHeight, QImage::Format_RGB32)
                                                 : platform::bitmap(130));
    // A missing or wrongly sized background is replaced by a black image of the window size, so
    // the background always matches the window.
    if (background().isNull() || background().size() != QSize(kWidth, kHeight)) {
        QImage blank(kWidth, kHeight, QImage::Format_RGB32);
        blank.fill(Qt::black);
        setBackground(blank);
    }
    // Only the listed ids are loaded into skin_, so each bitmap the window draws must appear in
    // kSkinBitmaps.
    for (int id : kSkinBitmaps) {
        skin_[id] = platform::bitmap(id);
    }

    // Start screen, centred.
    setFixedSize(kStartWidth, kStartHeight);
    // On a 1920-wide screen the window's left edge is (1920 - kStartWidth) / 2.
    move((screen_.width() - kStartWidth) / 2, (screen_.height() - kStartHeight) / 2);
    readoutFont_ = platform::pixelFont(18, 8, 700);
    timeFont_ = platform::pixelFont(20);
    titleFont_ = platform::pixelFont(27);
    createControls();
    qApp->installEventFilter(this);
    // The recordings of the card folder fill the playlist.
    fileOpenPanel_->rebuild(true);
}

// The configuration is saved while the setting panel still exists. The controller is reset before
// the engine because it was built holding a reference to that engine.
CKorvel_PCMgrDlg::~CKorvel_PCMgrDlg() {
    qApp->removeEventFilter(this);
    saveConfiguration();
    // The engine goes before the popups its module draws into.
    controller_.reset();
    engine_.reset();
    delete frontPopup_;
    delete rearPopup_;
    delete settingPanel_;
    delete fileOpenPanel_;
}

void CKorvel_PCMgrDlg::createEngine() {
    // The engine gets this window as its handle. The controller keeps references to the engine and
    // to this window as its view.
    engine_ = std::make_unique<MVOXAdap>(enginePlatform_, static_cast<WindowHandle>(this));
    PlaybackView& view = *this;
    controller_ = std::make_unique<PlaybackController>(*engine_, view);
    controller_->startEngine(paths::moduleFile().string());
}

void CKorvel_PCMgrDlg::createControls() {
    for (const ControlSpec& c : kControls) {
        auto* b = new platform::BitmapButton(this, c.id, c.normal, c.pressed);
        b->place(c.x, c.y);
        // Buttons marked for main mode only start hidden, and enterMainMode shows the transport
        // buttons.
        b->setVisible(!c.mainModeOnly);
        buttons_[c.id] = b;
    }
    // With a password set, the edit box and its OK button appear on the start screen, and the box
    // takes focus.
    if (passwordOn_) {
        passwordEdit_ = new platform::EditBox(this, IdPasswordEdit, {true, true, 4});
        passwordEdit_->setFont(platform::pixelFont(18));
        passwordEdit_->setGeometry(165, 204, 95, 18);
        passwordEdit_->show();
        passwordEdit_->setFocus();
        buttons_[IdPasswordOk]->show();
    }
}

// Returns nullptr for an id with no button. A lookup with buttons_[id] would insert an entry
// instead.
platform::BitmapButton* CKorvel_PCMgrDlg::button(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

// Runs a local event loop until endDialog emits dialogEnded. It returns right after show() if the
// dialog has already ended.
void CKorvel_PCMgrDlg::exec() {
    show();
    if (ended_) {
        return;
    }
    QEventLoop loop;
    loop_ = &loop;
    connect(this, &CKorvel_PCMgrDlg::dialogEnded, &loop, &QEventLoop::quit);
    loop.exec();
    loop_ = nullptr;
}

// Works only once: later calls return without emitting again.
void CKorvel_PCMgrDlg::endDialog() {
    if (ended_) {
        return;
    }
    ended_ = true;
    hide();
    emit dialogEnded();
}

// Shows the transport buttons and resizes the window to the full size, centred on the screen. It
// records that placement for the setting panel, moves the close button to its main-mode place,
// then restores and repaints everything.
void CKorvel_PCMgrDlg::enterMainMode() {
    mainMode_ = true;
    for (int id : {IdPrevious, IdPause, IdStop, IdPlay, IdNext}) {
        buttons_[id]->show();
    }
    const int x = (screen_.width() - kWidth) / 2;
    const int y = (screen_.height() - kHeight) / 2;
    windowPlacement_ = QRect(x, y, kWidth, kHeight);
    settingPanel_->setWindowPlacement(windowPlacement_);
    setFixedSize(kWidth, kHeight);
    move(x, y);
    buttons_[IdClose]->place(950, 1);
    restoreAll();
    update();
}

void CKorvel_PCMgrDlg::checkPassword() {
    platform::Sounds::playAsync(kClickSound);
    const QString typed = passwordEdit_ ? passwordEdit_->text() : QString();
    // Compares the first four characters of the typed text with those of the stored password. A
    // mismatch ends the dialog.
    if (typed.left(4) == password_.left(4)) {
        platform::Sounds::playSync(kStartSound);
        passwordEdit_->hide();
        buttons_[IdPasswordOk]->hide();
        enterMainMode();
        drawProgramLabel();
    } else {
        endDialog();
    }
}

// Drawn into the back buffer after main mode has set the full width, so it is placed from the
// middle of the main window.
void CKorvel_PCMgrDlg::drawProgramLabel() {
    QPainter p(&backBuffer());
    p.setFont(platform::pointFont(11));
    p.setPen(QColor(200, 200, 200));
    platform::drawTextAt(p, width() / 2 - 62, 747, QStringLiteral("  RuredOZI Viewer"));
}

// In main mode the base window paints first, and one skin bitmap is drawn over it at x 420.
// Otherwise the start screen is painted.
void CKorvel_PCMgrDlg::paintEvent(QPaintEvent* event) {
    if (mainMode_) {
        platform::Window::paintEvent(event);
        QPainter p(this);
        p.drawImage(420, 0, skin_[303]);
        return;
    }
    QPainter p(this);
    paintStartScreen(p);
    if (!passwordOn_ && !splashStarted_) {
        // The splash stays for the length of the start-up jingle, then main mode.
        splashStarted_ = true;
        // Queued so it runs after this paint returns. splashStarted_ keeps later paints from
        // queueing it again.
        QMetaObject::invokeMethod(
            this,
            [this] {
                platform::Sounds::playSync(kStartSound);
                enterMainMode();
                drawProgramLabel();
            },
            Qt::QueuedConnection);
    }
}

void CKorvel_PCMgrDlg::paintStartScreen(QPainter& p) {
    p.drawImage(0, 0, skin_[304]);
    if (passwordOn_) {
        p.setFont(platform::pointFont(14));
        p.setPen(Qt::white);
        platform::drawTextAt(p, 120, 200, QStringLiteral("PW"));
        p.setPen(QPen(QColor(130, 130, 130), 1));
        p.drawLine(160, 198, 266, 198);
        p.drawLine(160, 198, 160, 225);
        p.drawLine(266, 198, 266, 225);
        p.drawLine(160, 225, 266, 225);
    } else {
        p.setFont(platform::pointFont(15));
        p.setPen(QColor(255, 64, 16));
        platform::drawTextAt(p, 78, 165, QStringLiteral("Date : 2010.04.22"));
        p.setPen(QColor(255, 134, 16));
        platform::drawTextAt(p, 115, 190, QStringLiteral("        Version : 2.01E"));
    }
}

// Each area is restored from the background before it is drawn, so old text and knobs are covered.
// drawSliders restores its own areas.
void CKorvel_PCMgrDlg::paintBackBuffer() {
    QPainter p(&backBuffer());
    restore(layout::kPlaylistPaint);
    drawPlaylist(p);
    restore(layout::kTitleLine);
    drawTitleLine(p);
    restore(layout::kTimelinePanel);
    drawTimeline(p);
    static const int plates[] = {322, 321, 323};
    const int unit = speedUnit();
    // Speed units 0, 1 and 2 each pick a plate. Any other value falls back to the first plate.
    p.drawImage(472, 704, skin_[plates[unit >= 0 && unit <= 2 ? unit : 0]]);
    drawHeadingNeedle(p);
    drawSliders(p);
}

void CKorvel_PCMgrDlg::drawTitleLine(QPainter& p) {
    p.setFont(titleFont_);
    p.setPen(QColor(151, 151, 151));
    QString title = QStringLiteral("Select the play file...");
    // The file name is shown only while the playlist has entries and a recording is loaded.
    if (!controller_->playlist().empty() && controller_->loaded()) {
        title = QStringLiteral("Play file - ") +
                QString::fromStdString(std::string(displayName(controller_->currentPath())));
    }
    // A long name stops at the end of the title line rather than running into
    // the position text, where nothing would ever erase it.
    p.save();
    p.setClipRect(layout::kTitleLine);
    platform::drawTextAt(p, 30, 52, title);
    p.restore();
}

void CKorvel_PCMgrDlg::setMotion(double speed, double course) {
    speed_ = speed;
    course_ = course;
}

int CKorvel_PCMgrDlg::speedUnit() const {
    // Returns 0 until the setting panel exists.
    return settingPanel_ ? settingPanel_->speedUnit() : 0;
}

// The needle turns only above speed 10 and otherwise keeps its last heading. course / 6 gives one
// of 60 steps: course 90 gives index 15, theta -π, and a needle from (510, 533) to (545, 533),
// pointing right.
void CKorvel_PCMgrDlg::drawHeadingNeedle(QPainter& p) {
    if (speed_ > 10) {
        headingIndex_ = int(std::trunc(course_ / 6));
    }
    restore(kCompassArea);
    const double theta = (headingIndex_ - 45) * 3.1415 / 30;
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(251, 161, 5), 3));
    p.drawLine(510, 533, 510 - int(std::trunc(35 * std::cos(theta))),
               533 - int(std::trunc(35 * std::sin(theta))));
}

// Takes the last visible labelled button under the global point. When the label number is
// unchanged nothing is redrawn.
void CKorvel_PCMgrDlg::updateHoverLabel(QPoint globalPos) {
    int label = 0;
    const HoverSpec* hovered = nullptr;
    for (size_t i = 0; i < std::size(kHoverLabels); ++i) {
        platform::BitmapButton* b = buttons_[kHoverLabels[i].id];
        if (b->isVisible() && b->rect().contains(b->mapFromGlobal(globalPos))) {
            label = int(i) + 1;
            hovered = &kHoverLabels[i];
        }
    }
    if (label == hoverLabel_) {
        return;
    }
    restore(layout::kHoverLabel);
    if (hovered) {
        QPainter p(&backBuffer());
        const QString text = QString::fromLatin1(hovered->text);
        // The label ends before the buttons beside it: a text too wide for the
        // area is drawn in a smaller size of the title font, never cut.
        QFont font = titleFont_;
        // The label area's right edge is 580 + 158 - 1 = 737, so the room is 737 - 600 - 3 = 134
        // pixels.
        const int room = layout::kHoverLabel.right() - kHoverTextX - kHoverMargin;
        // Shrinks the font one pixel at a time until the text fits, stopping at
        // kSmallestHoverPixels.
        while (font.pixelSize() > kSmallestHoverPixels &&
               QFontMetrics(font).horizontalAdvance(text) > room) {
            font.setPixelSize(font.pixelSize() - 1);
        }
        p.setFont(font);
        p.setPen(hovered->colour);
        p.setClipRect(layout::kHoverLabel); // never under the buttons beside it
        platform::drawTextAt(p, kHoverTextX, layout::kHoverLabel.top(), text);
    }
    hoverLabel_ = label;
    update(layout::kHoverLabel);
}

// Keeps the main window wholly on screen. A top-left point outside the screen is clamped, so x -20
// becomes 0. The drag is then ended and the window moved back without updating the stored
// placement.
void CKorvel_PCMgrDlg::onMoved(QPoint topLeft) {
    if (!mainMode_) {
        return;
    }
    int x = topLeft.x(), y = topLeft.y();
    bool clamped = false;
    if (x < 0) {
        x = 0;
        clamped = true;
    }
    if (y < 0) {
        y = 0;
        clamped = true;
    }
    if (x + kWidth > screen_.width()) {
        x = screen_.width() - kWidth;
        clamped = true;
    }
    if (y + kHeight > screen_.height()) {
        y = screen_.height() - kHeight;
        clamped = true;
    }
    if (clamped) {
        endDrag();
        move(x, y);
        return;
    }
    // Only a move that needed no clamping reaches the engine and the stored placement.
    if (controller_->loaded()) {
        engine_->NotifyMove();
    }
    windowPlacement_ = QRect(x, y, kWidth, kHeight);
    settingPanel_->setWindowPlacement(windowPlacement_);
}

} // namespace kv
