// Printing the main window to a real PDF file, and drops onto the main window,
// driven offscreen with the real player module and generated cards.
#include "app/ModuleInstaller.h"
#include "common/ProgramPaths.h"
#include "platform/Clock.h"
#include "platform/ConfigStore.h"
#include "platform/Printing.h"
#include "platform/Sounds.h"
#include "resources/Resources.h"
#include "tests/ui/ViewerTestEnvironment.h"
#include "tools/cardgen/CardGenerator.h"
#include "ui/AlertPopupDlg.h"
#include "ui/CKorvel_PCMgrDlg.h"
#include "ui/SettingPopup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMimeData>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using kv::CKorvel_PCMgrDlg;

namespace {

using kv::test::scratch;
using kv::test::waitFor;

kv::cardgen::Card smallCard(const std::string& name, int normal, int event) {
    kv::cardgen::CardOptions o;
    o.outDir = scratch(name);
    o.normalCount = normal;
    o.eventCount = event;
    o.seconds = 4;
    o.fps = 10;
    return kv::cardgen::generateCard(o);
}

std::unique_ptr<CKorvel_PCMgrDlg> mainModeWindow() {
    EXPECT_TRUE(kv::platform::writeConfig(QString()));
    auto w = std::make_unique<CKorvel_PCMgrDlg>();
    w->show();
    EXPECT_TRUE(waitFor([&] { return w->mainMode(); }));
    return w;
}

// --- The print dialog as the user would fill it in ---------------------------
QString g_pdfPath;
int g_dialogs = 0;
constexpr double kMarginMm = 10.0;

// Chooses printing to the PDF file, a portrait page with even margins, and
// accepts (or cancels).
bool choosePdf(QPrinter& printer, bool accept) {
    ++g_dialogs;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(g_pdfPath);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                           QPageLayout::Millimeter);
    return accept;
}
bool acceptPdf(QPrinter& printer) {
    return choosePdf(printer, true);
}
bool cancelPdf(QPrinter& printer) {
    return choosePdf(printer, false);
}

QImage noScreen(const QRect&) {
    return {};
}
QImage blackScreen(const QRect& rect) {
    QImage black(rect.size(), QImage::Format_RGB32);
    black.fill(Qt::black);
    return black;
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": "
                               << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// True when every pixel within `radius` of (x, y) has the same colour.
bool flatAround(const QImage& image, int x, int y, int radius) {
    const QRgb c = image.pixel(x, y);
    for (int dy = -radius; dy <= radius; ++dy) {
        for (int dx = -radius; dx <= radius; ++dx) {
            if (image.pixel(x + dx, y + dy) != c) {
                return false;
            }
        }
    }
    return true;
}

struct Sampled {
    int compared = 0;
    int differing = 0;
};

// Samples `expected` on a grid where it is flat enough that the page's own
// pixel grid cannot shift the colour, and compares each sample with the
// place it lands on in the printable area of the page (rasterised at `dpi`).
Sampled comparePage(const QImage& page, const QImage& expected, int dpi) {
    const double margin = kMarginMm / 25.4 * dpi;
    const double sx = (page.width() - 2 * margin) / expected.width();
    const double sy = (page.height() - 2 * margin) / expected.height();
    Sampled result;
    for (int y = 6; y < expected.height() - 6; y += 9) {
        for (int x = 6; x < expected.width() - 6; x += 9) {
            if (!flatAround(expected, x, y, 4)) {
                continue;
            }
            const QColor want(expected.pixel(x, y));
            const QColor got(
                page.pixel(int(margin + (x + 0.5) * sx), int(margin + (y + 0.5) * sy)));
            ++result.compared;
            if (std::abs(want.red() - got.red()) > 6 || std::abs(want.green() - got.green()) > 6 ||
                std::abs(want.blue() - got.blue()) > 6) {
                ++result.differing;
            }
        }
    }
    return result;
}

// Prints the window through the dialog hook to `pdf` and rasterises the page.
QImage printAndRasterise(CKorvel_PCMgrDlg& w, const fs::path& pdf, int dpi) {
    g_pdfPath = QString::fromStdString(pdf.string());
    kv::platform::setPrintDialogHook(acceptPdf);
    w.onCommand(CKorvel_PCMgrDlg::IdPrint);
    kv::platform::setPrintDialogHook(nullptr);
    if (!QFile::exists(g_pdfPath)) {
        return {};
    }
    const QString prefix = QString::fromStdString((pdf.parent_path() / pdf.stem()).string());
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
         QStringLiteral("-singlefile"), g_pdfPath, prefix});
    return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

// A window with a recording loaded and paused, so that what it shows stays put.
std::unique_ptr<CKorvel_PCMgrDlg> pausedWindow(const kv::cardgen::Card& card) {
    auto w = mainModeWindow();
    w->controller().add(card.recordings[0].front.string());
    w->controller().loadSelected();
    EXPECT_TRUE(w->controller().loaded());
    EXPECT_TRUE(waitFor([&] { return w->engine()->playTime() > 0.5f; }));
    w->onCommand(CKorvel_PCMgrDlg::IdPause);
    float last = -1;
    EXPECT_TRUE(waitFor([&] {
        const float now = w->engine()->playTime();
        const bool still = now == last;
        last = now;
        QTest::qWait(300);
        return still;
    }));
    QTest::qWait(200);
    return w;
}

TEST(Printing, PrintsTheWindowOnALandscapePdfPage) {
    const kv::cardgen::Card card = smallCard("print-card", 1, 0);
    auto w = pausedWindow(card);
    ASSERT_TRUE(w->controller().loaded());
    const fs::path folder = scratch("print-out");

    // The screen as it is here, a screen that hands back nothing, and one
    // that hands back black: the window's pixels are printed every time.
    const struct {
        const char* name;
        kv::platform::ScreenGrabHook grab;
    } screens[] = {{"screen", nullptr}, {"no-screen", noScreen}, {"black-screen", blackScreen}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.name);
        g_pdfPath = QString::fromStdString((folder / (std::string(s.name) + ".pdf")).string());
        g_dialogs = 0;
        kv::platform::setPrintDialogHook(acceptPdf);
        kv::platform::setScreenGrabHook(s.grab);
        kv::platform::Sounds::clearLog();
        w->onCommand(CKorvel_PCMgrDlg::IdPrint);
        kv::platform::setScreenGrabHook(nullptr);
        EXPECT_EQ(g_dialogs, 1);
        EXPECT_EQ(kv::platform::Sounds::log(), std::vector<int>{284});
        ASSERT_TRUE(QFile::exists(g_pdfPath));

        const QString info = run(QStringLiteral("pdfinfo"), {g_pdfPath});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Korvel_Print\\n"))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        // The picture is stored losslessly: one image, not JPEG-encoded.
        const QStringList images =
            run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), g_pdfPath})
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(images.size(), 3) << images.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(images[2].contains(QStringLiteral(" image "))) << images[2].toStdString();
        EXPECT_FALSE(images[2].contains(QStringLiteral("jpeg"))) << images[2].toStdString();

        constexpr int kDpi = 100;
        const QString prefix = QString::fromStdString((folder / s.name).string());
        run(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), g_pdfPath, prefix});
        const QImage page = QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(page.isNull());
        EXPECT_GT(page.width(), page.height()) << "landscape, although portrait was chosen";

        const QImage shown = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const Sampled sampled = comparePage(page, shown, kDpi);
        EXPECT_GT(sampled.compared, 1000);
        EXPECT_EQ(sampled.differing, 0) << "of " << sampled.compared;
        // Outside the printable area the page stays white.
        EXPECT_EQ(QColor(page.pixel(2, 2)), QColor(Qt::white));
        EXPECT_EQ(QColor(page.pixel(page.width() - 3, page.height() - 3)), QColor(Qt::white));
    }
    kv::platform::setPrintDialogHook(nullptr);
    w->onCommand(CKorvel_PCMgrDlg::IdClose);
}

// Needs a display server that composes the screen: run under Xvfb by its own
// test entry (offscreen, every window is read back on its own).
TEST(PrintingOnADisplay, AWindowCoveringTheMainWindowIsPrintedToo) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) {
        GTEST_SKIP() << "needs a display server";
    }
    const kv::cardgen::Card card = smallCard("cover-card", 1, 0);
    auto w = pausedWindow(card);
    ASSERT_TRUE(w->controller().loaded());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->onCommand(CKorvel_PCMgrDlg::IdInfo);
    QWidget* info = w->infoPopup();
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(info));
    QTest::qWait(300);
    const QRect over = QRect(info->pos() - w->pos(), info->size()).intersected(w->rect());
    ASSERT_FALSE(over.isEmpty()) << "the information popup lies over the main window";

    // What the screen shows: the main window with the popup over it.
    QImage expected = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    {
        QPainter p(&expected);
        p.drawImage(info->pos() - w->pos(), info->grab().toImage());
    }
    constexpr int kDpi = 100;
    const QImage page = printAndRasterise(*w, scratch("cover-out") / "covered.pdf", kDpi);
    ASSERT_FALSE(page.isNull());
    const Sampled sampled = comparePage(page, expected, kDpi);
    EXPECT_GT(sampled.compared, 1000);
    EXPECT_EQ(sampled.differing, 0) << "of " << sampled.compared;
    // And the popup's own pixels are there: without it the page differs.
    const Sampled uncovered =
        comparePage(page, w->grab().toImage().convertToFormat(QImage::Format_RGB32), kDpi);
    EXPECT_GT(uncovered.differing, 20);
    w->onCommand(CKorvel_PCMgrDlg::IdClose);
}

TEST(Printing, CancelPrintsNothingAndNothingLoadedShowsNoDialog) {
    const kv::cardgen::Card card = smallCard("cancel-card", 1, 0);
    const fs::path folder = scratch("cancel-out");
    g_pdfPath = QString::fromStdString((folder / "cancelled.pdf").string());
    kv::platform::setPrintDialogHook(cancelPdf);

    auto w = mainModeWindow();
    g_dialogs = 0;
    w->onCommand(CKorvel_PCMgrDlg::IdPrint);
    EXPECT_EQ(g_dialogs, 0);
    ASSERT_NE(w->settingPanel()->notificationPopup(), nullptr);
    EXPECT_EQ(w->settingPanel()->notificationPopup()->code(), 6);

    w->controller().add(card.recordings[0].front.string());
    w->controller().loadSelected();
    ASSERT_TRUE(w->controller().loaded());
    ASSERT_TRUE(waitFor([&] { return w->engine()->playTime() > 0.5f; }));
    w->onCommand(CKorvel_PCMgrDlg::IdPrint);
    EXPECT_EQ(g_dialogs, 1);
    EXPECT_FALSE(QFile::exists(g_pdfPath));
    EXPECT_TRUE(fs::is_empty(folder));
    kv::platform::setPrintDialogHook(nullptr);
    w->onCommand(CKorvel_PCMgrDlg::IdClose);
}

// --- Drops ----------------------------------------------------------------------
// Drags `paths` onto the window and drops them; true when the drag was accepted.
bool dropPaths(QWidget& w, const std::vector<fs::path>& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const fs::path& p : paths) {
        urls.append(QUrl::fromLocalFile(QString::fromStdString(p.string())));
    }
    data.setUrls(urls);
    const QPoint at(500, 600);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &enter);
    const bool accepted = enter.isAccepted();
    if (accepted) {
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&w, &drop);
    }
    return accepted;
}

TEST(Dropping, AFolderBecomesTheCardFolderAndFillsThePlaylist) {
    const kv::cardgen::Card card = smallCard("drop-card", 2, 1);
    {
        // The start screen (splash or password box) takes no drops.
        ASSERT_TRUE(kv::platform::writeConfig(QString()));
        CKorvel_PCMgrDlg start;
        ASSERT_FALSE(start.mainMode());
        EXPECT_FALSE(dropPaths(start, {card.root}));
        EXPECT_TRUE(start.controller().playlist().empty());
    }
    auto w = mainModeWindow();
    ASSERT_TRUE(dropPaths(*w, {card.root}));
    EXPECT_EQ(w->fileOpenPanel()->cardFolder(), card.root.string() + "/");
    std::vector<std::string> fronts;
    for (const auto& r : card.recordings) {
        fronts.push_back(r.front.string());
    }
    std::vector<std::string> listed = w->controller().playlist().entries();
    std::sort(fronts.begin(), fronts.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, fronts);
}

TEST(Dropping, RecordingsAreAddedAndAnythingElseIsRefused) {
    const kv::cardgen::Card card = smallCard("drop-files", 2, 0);
    auto w = mainModeWindow();
    const std::string before = w->fileOpenPanel()->cardFolder();
    const fs::path settings = card.root / "Setup" / "ruredozi_setup.ini";
    ASSERT_TRUE(fs::exists(settings));

    // Refused as a whole: a settings file, a rear channel, a recording with
    // a settings file, a folder with a recording.
    const std::vector<std::vector<fs::path>> refused = {
        {settings},
        {card.recordings[0].rear},
        {card.recordings[0].front, settings},
        {card.root, card.recordings[0].front},
    };
    for (const auto& paths : refused) {
        EXPECT_FALSE(dropPaths(*w, paths)) << paths.front();
        EXPECT_TRUE(w->controller().playlist().empty());
        EXPECT_EQ(w->fileOpenPanel()->cardFolder(), before);
    }

    ASSERT_TRUE(dropPaths(*w, {card.recordings[1].front, card.recordings[0].front}));
    EXPECT_EQ(w->controller().playlist().entries(),
              (std::vector<std::string>{card.recordings[1].front.string(),
                                        card.recordings[0].front.string()}));
}

} // namespace

int main(int argc, char** argv) {
    return kv::test::runViewerTests(argc, argv, KV_MODULE_FILE);
}
