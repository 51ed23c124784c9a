// Capture and copy from the main window, end to end: a generated recording
// played by the real player module, the buttons pressed as a user presses
// them, and the files written read back.
#include "platform/BitmapButton.h"
#include "platform/ConfigStore.h"
#include "platform/Dialogs.h"
#include "tests/recordings/JpegReader.h"
#include "tests/ui/panel/PanelTestSupport.h"
#include "tools/cardgen/CardGenerator.h"
#include "ui/AlertPopupDlg.h"
#include "ui/CKorvel_PCMgrDlg.h"
#include "ui/SettingPopup.h"

#include <QTest>
#include <gtest/gtest.h>

#include <fstream>

namespace kv {
namespace {

namespace fs = std::filesystem;

// Where the front and rear pictures sit in a grab of the main window. Each is 474 x 355, and the
// rear starts 494 pixels to the right of the front.
constexpr QRect kFrontArea{26, 95, 474, 355};
constexpr QRect kRearArea{520, 95, 474, 355};

// One normal recording of 6 seconds at 10 frames per second. That is enough to play past one
// second and then pause.
cardgen::Card playableCard(const std::string& name) {
    cardgen::CardOptions o;
    o.outDir = test::scratch(name);
    o.normalCount = 1;
    o.seconds = 6;
    o.fps = 10;
    return cardgen::generateCard(o);
}

// Reads the frame number the generator drew into a frame. The row stride is passed because image
// rows may be padded beyond width times four bytes.
int frameNumberIn(const QImage& image) {
    return cardgen::readFrameNumberBgrx(image.constBits(), int(image.bytesPerLine()), image.width(),
                                        image.height());
}

// The frame number of a written JPEG, -1 when it is not a 640 x 480 picture.
int frameNumberOfJpeg(const fs::path& file) {
    const test::DecodedJpeg picture = test::decodeJpeg(test::readBytes(file));
    if (!picture.ok || picture.width != 640 || picture.height != 480) {
        return -1;
    }
    // Rebuilds the decoded RGB bytes as a 32-bit image, so the same reader serves both JPEGs and
    // screen grabs. Pixel (x, y) starts at byte (y * 640 + x) * 3.
    QImage image(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const std::uint8_t* p = &picture.rgb[(std::size_t(y) * 640 + x) * 3];
            image.setPixel(x, y, qRgb(p[0], p[1], p[2]));
        }
    }
    return frameNumberIn(image);
}

void press(QWidget* button) {
    ASSERT_NE(button, nullptr);
    // A missing button records a failure and skips the click.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
}

class CaptureCopy : public ::testing::Test {
protected:
    // Each test starts from an empty configuration, and folder choosers are answered through the
    // test hook rather than a real dialog.
    void SetUp() override {
        ASSERT_TRUE(platform::writeConfig(QString()));
        platform::setFolderHook(test::answerChooser);
    }
    // Closing through the window's own close command runs its close routine even when a test
    // stopped midway. w_ is null when playAndPause never ran.
    void TearDown() override {
        platform::setFolderHook(nullptr);
        if (w_) {
            w_->onCommand(CKorvel_PCMgrDlg::IdClose);
        }
    }

    // The main window playing the card's first recording, then paused on a
    // frame that both channels show steadily.
    void playAndPause(const cardgen::Recording& recording) {
        w_ = std::make_unique<CKorvel_PCMgrDlg>();
        w_->show();
        ASSERT_TRUE(test::waitFor([&] { return w_->mainMode(); }));
        w_->controller().add(recording.front.string());
        w_->controller().loadSelected();
        ASSERT_TRUE(w_->controller().loaded());
        // Plays for more than one second before pausing, so the shown frame is well past the
        // first.
        ASSERT_TRUE(test::waitFor([&] { return w_->engine()->playTime() > 1.0f; }));
        press(w_->button(CKorvel_PCMgrDlg::IdPause));
        int last = -2, steady = 0;
        // The pause may land a frame late, so the window is grabbed every 150 ms until four grabs
        // in a row show the same positive front number. For example, 41, 42, 42, 42, 42 gives
        // steady 0, 0, 1, 2, 3 and stops at the fifth grab.
        ASSERT_TRUE(test::waitFor([&] {
            QTest::qWait(150);
            const QImage shot = w_->grab().toImage().convertToFormat(QImage::Format_RGB32);
            front_ = frameNumberIn(shot.copy(kFrontArea));
            rear_ = frameNumberIn(shot.copy(kRearArea));
            steady = front_ > 0 && front_ == last ? steady + 1 : 0;
            last = front_;
            return steady >= 3;
        }));
    }

    SettingPopup& panel() { return *w_->settingPanel(); }
    // 0 when no notification popup is up, otherwise the code it shows.
    int notification() {
        return panel().notificationPopup() ? panel().notificationPopup()->code() : 0;
    }
    void chooseFolder(const fs::path& folder) {
        // The hook answers the next folder chooser with this path, and the select-folder button
        // opens that chooser.
        test::chooserAnswer() = QString::fromStdString(folder.string());
        press(panel().button(SettingPopup::kSelectFolderId));
    }

    std::unique_ptr<CKorvel_PCMgrDlg> w_;
    // Frame numbers from the last steady grab, -1 until playAndPause has run.
    int front_ = -1;
    int rear_ = -1;
};

TEST_F(CaptureCopy, CaptureWritesBothShownFramesAsJpegs) {
    const cardgen::Card card = playableCard("capture-card");
    playAndPause(card.recordings[0]);
    // The rear channel must also show a numbered frame, or the rear JPEG check below would prove
    // nothing.
    ASSERT_GT(rear_, 0);

    press(w_->button(CKorvel_PCMgrDlg::IdCapture));
    ASSERT_TRUE(panel().isVisible());
    ASSERT_EQ(panel().getPage(), SettingPopup::CapturePage);
    const fs::path out = test::scratch("captures");
    chooseFolder(out);
    // The chosen folder is stored with a trailing slash.
    EXPECT_EQ(panel().paths().captureFolder, out.string() + "/");
    press(panel().button(SettingPopup::kActionId));
    // After a successful capture the panel shows code 1 and closes.
    EXPECT_EQ(notification(), 1);
    EXPECT_FALSE(panel().isVisible());

    const std::string name = w_->currentFrames().fileName(Channel::Front);
    // rfind(prefix, 0) == 0 checks that the name begins with the recording's stem followed by _00.
    EXPECT_EQ(name.rfind(card.recordings[0].front.stem().string() + "_00", 0), 0u) << name;
    const fs::path frontJpeg = out / name;
    const fs::path rearJpeg = out / w_->currentFrames().fileName(Channel::Rear);
    // Front and rear get different names, so neither capture overwrites the other.
    EXPECT_NE(frontJpeg, rearJpeg);
    // Each JPEG holds exactly the frame that was on screen when paused.
    EXPECT_EQ(frameNumberOfJpeg(frontJpeg), front_);
    EXPECT_EQ(frameNumberOfJpeg(rearJpeg), rear_);
    // The folder is remembered with the viewer's configuration.
    EXPECT_EQ(panel().getPathsText().rfind(out.string() + "/?1?1?", 0), 0u);

    // Escape leaves the page without capturing.
    fs::remove(frontJpeg);
    press(w_->button(CKorvel_PCMgrDlg::IdCapture));
    ASSERT_TRUE(panel().isVisible());
    QTest::keyClick(&panel(), Qt::Key_Escape);
    EXPECT_FALSE(panel().isVisible());
    EXPECT_FALSE(fs::exists(frontJpeg));

    // A folder that cannot take files: a file stands where it should be.
    const fs::path blocked = test::scratch("capture-blocked") / "not-a-folder";
    std::ofstream(blocked) << "x";
    press(w_->button(CKorvel_PCMgrDlg::IdCapture));
    chooseFolder(blocked);
    press(panel().button(SettingPopup::kActionId));
    // The failed capture is reported as 7, and the panel still closes.
    EXPECT_EQ(notification(), 7);
    EXPECT_FALSE(panel().isVisible());
}

TEST_F(CaptureCopy, CopyWritesThePlayingPairOrSaysWhyNot) {
    const cardgen::Card card = playableCard("copy-card");
    const cardgen::Recording& recording = card.recordings[0];
    playAndPause(recording);
    // Every copy takes the same steps: open the copy page, choose the folder, press the action
    // button. The panel closes whatever the outcome, and the code it shows is returned.
    auto copyTo = [&](const fs::path& folder) {
        press(w_->button(CKorvel_PCMgrDlg::IdSave));
        EXPECT_EQ(panel().getPage(), SettingPopup::CopyPage);
        chooseFolder(folder);
        press(panel().button(SettingPopup::kActionId));
        EXPECT_FALSE(panel().isVisible());
        return notification();
    };
    const fs::path out = test::scratch("copies");
    // A copy is named copy_ followed by the source file name.
    const fs::path frontCopy = out / ("copy_" + recording.front.filename().string());
    const fs::path rearCopy = out / ("copy_" + recording.rear.filename().string());

    // A successful copy shows code 2 and writes both channels.
    EXPECT_EQ(copyTo(out), 2);
    for (const auto& [copy, source] :
         {std::pair{frontCopy, recording.front}, std::pair{rearCopy, recording.rear}}) {
        ASSERT_TRUE(fs::exists(copy)) << copy;
        // An equal size and the ftypmp42 brand at bytes 4 to 11 show that each copy is a full MP4
        // file of the source's size.
        EXPECT_EQ(fs::file_size(copy), fs::file_size(source));
        std::ifstream in(copy, std::ios::binary);
        char head[12] = {};
        in.read(head, sizeof head);
        EXPECT_EQ(std::string(head + 4, 8), "ftypmp42");
    }

    // A folder that cannot take files: a file stands where it should be.
    const fs::path blocked = test::scratch("blocked") / "not-a-folder";
    std::ofstream(blocked) << "x";
    EXPECT_EQ(copyTo(blocked), 7);

    // The rear file went missing after the recording was loaded.
    fs::remove(frontCopy);
    fs::remove(rearCopy);
    // Renaming keeps the file so it can be put back at the end.
    fs::rename(recording.rear, recording.rear.string() + ".gone");
    // The front is copied first and kept. The missing rear then ends the copy with code 9.
    EXPECT_EQ(copyTo(out), 9);
    EXPECT_TRUE(fs::exists(frontCopy)) << "the front copy was finished";
    EXPECT_FALSE(fs::exists(rearCopy));
    fs::rename(recording.rear.string() + ".gone", recording.rear);
}

TEST_F(CaptureCopy, ReadOnlyFolderFailsTheCaptureWithCheckPath) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const cardgen::Card card = playableCard("readonly-card");
    playAndPause(card.recordings[0]);
    const fs::path out = test::scratch("readonly");
    // Owner read and execute only: the folder can be entered but not written to.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    press(w_->button(CKorvel_PCMgrDlg::IdCapture));
    chooseFolder(out);
    press(panel().button(SettingPopup::kActionId));
    EXPECT_EQ(notification(), 7);
    // Copying into the same folder fails with the same code.
    press(w_->button(CKorvel_PCMgrDlg::IdSave));
    chooseFolder(out);
    press(panel().button(SettingPopup::kActionId));
    EXPECT_EQ(notification(), 7);
    // Write permission comes back before the check, and is_empty then shows that neither attempt
    // left a file behind.
    fs::permissions(out, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(out));
}

} // namespace
} // namespace kv
