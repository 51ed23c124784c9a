// The settings panel's capture and copy pages: a folder, a front and a rear
// check box, and an action that captures the current frames or asks the main
// window to copy the loaded recording.
#include "ui/SettingPopup.h"

#include "common/SoundIds.h"
#include "engine/ModuleInterface.h"
#include "platform/Dialogs.h"
#include "platform/Messages.h"
#include "platform/Skin.h"
#include "platform/Sounds.h"
#include "recordings/FrameCapture.h"
#include "recordings/RecordingCopy.h"
#include "ui/PopupSkin.h"

#include <QPainter>

namespace kv {

namespace {

// Paints and handles the settings panel's capture and copy pages, which share one layout.
// pageFolder, pageFront and pageRear return references into paths_ chosen by page_, so painting,
// clicks and the folder chooser all read and change the settings of whichever page is open.
// captureAction writes the frames handed over through frames_, while copyAction only checks the
// channel choice and sends a message to the parent window, which does the copy.
constexpr QRgb kLabel = qRgb(150, 150, 150);
constexpr QRgb kWhite = qRgb(255, 255, 255);
constexpr QColor kFolderBox{130, 130, 130};
constexpr int kCheckOffBitmap = 199;
constexpr int kCheckOnBitmap = 200;
// Each rect is both where its bitmap is drawn, from the top-left, and the area pressFolderPage
// tests, so drawing and hit testing move together.
constexpr QRect kFrontCheck{21, 149, 25, 25};
constexpr QRect kRearCheck{151, 149, 25, 25};

} // namespace

std::string& SettingPopup::pageFolder() {
    return page_ == CapturePage ? paths_.captureFolder : paths_.copyFolder;
}

bool& SettingPopup::pageFront() {
    return page_ == CapturePage ? paths_.captureFront : paths_.copyFront;
}

bool& SettingPopup::pageRear() {
    return page_ == CapturePage ? paths_.captureRear : paths_.copyRear;
}

void SettingPopup::paintFolderPage(QPainter& p) {
    ui::drawTextAt(p, 21, 51, QStringLiteral("Save Directory"), kLabel);
    p.setPen(kFolderBox);
    p.setBrush(Qt::NoBrush);
    // Both corners are inclusive: a box 207 by 28 pixels.
    p.drawRect(QRect(QPoint(21, 79), QPoint(227, 106)));
    ui::drawTextAt(p, 30, 79, QString::fromStdString(shownFolderText(pageFolder())), kWhite);
    ui::drawTextAt(p, 21, 121,
                   page_ == CapturePage ? QStringLiteral("Capture Screen")
                                        : QStringLiteral("Record Screen"),
                   kLabel);
    p.drawImage(kFrontCheck.topLeft(),
                platform::bitmap(pageFront() ? kCheckOnBitmap : kCheckOffBitmap));
    p.drawImage(kRearCheck.topLeft(),
                platform::bitmap(pageRear() ? kCheckOnBitmap : kCheckOffBitmap));
    ui::drawTextAt(p, 54, 149, QStringLiteral("Front"), kWhite);
    ui::drawTextAt(p, 184, 149, QStringLiteral("Rear"), kWhite);
}

void SettingPopup::pressFolderPage(QPoint pos) {
    // Picks the flag under the press; a press outside both boxes returns before the click sound,
    // changing nothing.
    bool* flag = kFrontCheck.contains(pos)  ? &pageFront()
                 : kRearCheck.contains(pos) ? &pageRear()
                                            : nullptr;
    if (!flag) {
        return;
    }
    platform::Sounds::playAsync(kClickSound);
    *flag = !*flag;
    // Comparing addresses tells which box changed, so only that box is repainted.
    update(flag == &pageFront() ? kFrontCheck : kRearCheck);
}

void SettingPopup::chooseFolder() {
    std::string& folder = pageFolder();
    const QString chosen = platform::chooseFolder(this, QString::fromStdString(folder));
    folder = kv::chosenFolder(chosen.toStdString(), folder);
    update();
}

void SettingPopup::captureAction() {
    // When no frames were handed over, captureChosenChannels gets a default-built CurrentFrames,
    // so it never reads through a null frames_.
    const CurrentFrames none;
    const ExportNotice notice =
        captureChosenChannels(frames_ ? *frames_ : none, paths_.captureFolder, paths_.captureFront,
                              paths_.captureRear, channels_);
    // The notice is shown whatever it is, ExportNotice::None included.
    showNotification(int(notice));
    // An impossible channel choice leaves the page open for another choice.
    if (notice != ExportNotice::RearUnavailable && notice != ExportNotice::SelectChannel) {
        closePanel();
    }
}

void SettingPopup::copyAction() {
    // The channel choice is checked before any message is sent, so a refused choice keeps the
    // panel open.
    const ExportNotice refusal = copyRequestRefusal(paths_.copyFront, paths_.copyRear, channels_);
    if (refusal != ExportNotice::None) {
        showNotification(int(refusal));
        return;
    }
    // The main window copies and tells the user how it went.
    if (QWidget* owner = parentWidget()) {
        platform::sendMessage(owner, WM_COPY_RECORDING, paths_.copyFront ? 1 : 0,
                              paths_.copyRear ? 1 : 0);
    }
    closePanel();
}

} // namespace kv
