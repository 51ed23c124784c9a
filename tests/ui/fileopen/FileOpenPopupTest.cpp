// The file open panel driven as a user drives it: clicks with and without
// Shift and Ctrl, keys, wheel notches, the thumb, double clicks and its
// buttons, with a stand-in for the main window that reads the panel the way
// the main window's handlers do.
#include "ui/FileOpenPopup.h"

#include "engine/ModuleInterface.h"
#include "platform/Dialogs.h"
#include "platform/Sounds.h"
#include "tests/recordings/TempCard.h"
#include "tools/cardgen/CardGenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <numeric>
#include <tuple>

namespace kv {
namespace {

using Message = std::tuple<uint32_t, uintptr_t, intptr_t>;
using Indices = std::vector<std::size_t>;

constexpr QRgb kHighlight = qRgb(175, 245, 95);
constexpr QRgb kListFill = qRgb(0, 0, 0);
constexpr QRgb kTabShown = qRgb(40, 108, 40);
constexpr QRgb kTabHidden = qRgb(40, 40, 40);
constexpr QRgb kThumb = qRgb(150, 150, 150);
constexpr QRgb kTrackFill = qRgb(48, 48, 48);
constexpr int kThumbX = 495;

// Stands in for the main window: records the panel's messages and, when they
// arrive, what the main window would take from the panel.
class Owner : public platform::Window {
public:
    // This is set by whoever creates the panel. onMessage reads it, so it must be set before the
    // panel sends anything.
    FileOpenPopup* panel = nullptr;
    std::vector<Message> messages;
    std::vector<std::string> added;
    std::vector<std::string> played;

    // For WM_ADD_TO_PLAYLIST, wParam is the number of entries in the shown list. Each entry the
    // panel reports as selected is collected in order. The cases below expect every entry to count
    // as selected when the user has picked nothing. For WM_PLAY_NEXT, wParam is the index of the
    // entry to play. at() throws if an index lies outside the current entries.
    intptr_t onMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        messages.emplace_back(message, wParam, lParam);
        if (message == WM_ADD_TO_PLAYLIST) {
            for (std::size_t i = 0; i < wParam; ++i) {
                if (panel->isSelected(i)) {
                    added.push_back(panel->currentEntries().at(i));
                }
            }
        } else if (message == WM_PLAY_NEXT) {
            played.push_back(panel->currentEntries().at(wParam));
        }
        return 1;
    }
};

// Paths are ordered by the part from their last '/' on, which is the file name alone. Each path
// must contain a '/', since substr(npos) throws.
std::vector<std::string> sortedByName(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
        return a.substr(a.rfind('/')) < b.substr(b.rfind('/'));
    });
    return paths;
}

// Both ends are inclusive, so range(2, 5) gives {2, 3, 4, 5}. last must not be below first.
Indices range(std::size_t first, std::size_t last) {
    Indices v(last - first + 1);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// The default dy of 11 aims inside the row. dy 0 and dy 21 hit its first and last pixel lines.
QPoint rowPoint(int row, int dy = 11) {
    return {100, FileOpenPopup::kRowsTop + row * FileOpenPopup::kRowHeight + dy};
}

// Events are handled in slices of up to 10 ms until the condition holds or 2 s pass. The final
// call re-checks, so a condition that became true on the last slice still counts.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 2000) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

// Placeholder recordings: `count` front files of a day in Movie/.
void placeholders(const test::TempCard& card, int count) {
    for (int i = 0; i < count; ++i) {
        char name[64];
        // Six zero-padded digits keep name order equal to creation order, so entry i is file i.
        std::snprintf(name, sizeof name, "Movie/drf0_20100422_%06d.mp4", i);
        card.file(name, 4096);
    }
}

// 16 normal and 4 event recordings, made once for all tests and removed at the
// end: File List has two pages (14 + 6).
const cardgen::Card& generatedCard() {
    // This is built on the first call only. The process id in the folder name keeps runs in
    // parallel processes apart, and remove_all first clears what an earlier run with the same id
    // left behind.
    static const cardgen::Card card = [] {
        cardgen::CardOptions options;
        options.outDir = std::filesystem::temp_directory_path() /
                         ("kv-fileopen-" + std::to_string(QCoreApplication::applicationPid()));
        std::filesystem::remove_all(options.outDir);
        options.normalCount = 16;
        options.eventCount = 4;
        options.seconds = 1;
        options.fps = 2;
        options.width = 160;
        options.height = 120;
        return cardgen::generateCard(options);
    }();
    // The remover is constructed after the card, so it is destroyed before the card at exit, while
    // card.root is still intact.
    static const struct Remover {
        ~Remover() {
            std::error_code error;
            std::filesystem::remove_all(card.root, error);
        }
    } remover;
    return card;
}

// A panel on a card, opened, with its owner.
class PanelTest : public ::testing::Test {
public:
    void SetUp() override { open(card().root.string() + "/"); }

    void open(const std::string& folder) {
        // A new owner replaces the previous one, and the old panel goes with the old owner. The
        // panel is shown by placeBy. The sound log is cleared so that the tests see only their own
        // sounds.
        owner_ = std::make_unique<Owner>();
        panel_ = new FileOpenPopup(owner_.get(), MountTable());
        owner_->panel = panel_;
        panel_->setCardFolder(folder);
        panel_->rebuild(false);
        panel_->placeBy(QRect(0, 0, 1020, 780));
        platform::Sounds::clearLog();
    }

    // The File List shows all 20 recordings, including the event ones. The Event List shows only
    // the 4 event recordings. Both are ordered by file name.
    static std::vector<std::string> fronts(bool eventOnly) {
        std::vector<std::string> paths;
        for (const cardgen::Recording& r : card().recordings) {
            if (r.event || !eventOnly) {
                paths.push_back(r.front.string());
            }
        }
        return sortedByName(paths);
    }

    void clickAt(QPoint at, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(panel_, Qt::LeftButton, modifiers, at);
    }
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {}) {
        clickAt(rowPoint(row), modifiers);
    }
    void key(int k) { QTest::keyClick(panel_, static_cast<Qt::Key>(k)); }
    void wheel(int delta, QPoint at) {
        QWheelEvent event(at, panel_->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(panel_, &event);
    }
    Indices selected() const { return panel_->model().selection().selectedIndices(); }
    QRgb pixel(int x, int y) const { return panel_->backBuffer().pixel(x, y); }
    // Rows are stepped by 22 pixels here and in inkInRow, which must match
    // FileOpenPopup::kRowHeight for these to read the row that rowPoint hits.
    QRgb rowPixel(int row) const { return pixel(14, FileOpenPopup::kRowsTop + row * 22 + 2); }
    // Pixels of anything drawn (other than the list's own fill) in a row.
    int inkInRow(int row) const {
        int ink = 0;
        for (int y = 0; y < FileOpenPopup::kRowHeight; ++y) {
            for (int x = FileOpenPopup::kRowsLeft; x < FileOpenPopup::kRowsRight; ++x) {
                ink += pixel(x, FileOpenPopup::kRowsTop + row * 22 + y) != kListFill;
            }
        }
        return ink;
    }
    void clickButton(int id) { QTest::mouseClick(panel_->button(id), Qt::LeftButton); }

    static const cardgen::Card& card() { return generatedCard(); }
    std::unique_ptr<Owner> owner_;
    FileOpenPopup* panel_ = nullptr; // owned by owner_
};

TEST_F(PanelTest, ShowsTheCatalogueAtItsCoordinates) {
    EXPECT_TRUE(panel_->isVisible());
    EXPECT_EQ(panel_->currentList(), kFileList);
    EXPECT_EQ(panel_->currentEntries(), fronts(false));
    EXPECT_EQ(pixel(100, 110), kTabShown);
    EXPECT_EQ(pixel(400, 110), kTabHidden);
    EXPECT_EQ(rowPixel(0), kListFill);
    for (int row = 0; row < 14; ++row) {
        EXPECT_GT(inkInRow(row), 0) << row;
    }
    // Two pages: the thumb fills the upper half of the track.
    EXPECT_EQ(pixel(kThumbX, 190), kThumb);
    EXPECT_EQ(pixel(kThumbX, 320), kTrackFill);

    key(Qt::Key_PageDown);
    EXPECT_EQ(pixel(kThumbX, 190), kTrackFill);
    EXPECT_EQ(pixel(kThumbX, 320), kThumb);
    // The second page holds entries 14 to 19, which is 6 rows, so row 5 is drawn and row 6 is
    // empty.
    EXPECT_GT(inkInRow(5), 0);
    EXPECT_EQ(inkInRow(6), 0);

    clickAt({400, 110});
    EXPECT_EQ(panel_->currentList(), kEventList);
    EXPECT_EQ(panel_->currentEntries(), fronts(true));
    EXPECT_EQ(pixel(100, 110), kTabHidden);
    EXPECT_EQ(pixel(400, 110), kTabShown);
    EXPECT_GT(inkInRow(3), 0);
    EXPECT_EQ(inkInRow(4), 0);
    // The 4 event entries fit on one page, so the thumb is expected even this far down the track.
    EXPECT_EQ(pixel(kThumbX, 420), kThumb);
    // The log was cleared in open(), so these two entries come from the page key and the tab
    // click.
    EXPECT_EQ(platform::Sounds::log(), (std::vector<int>{284, 284}));

    clickButton(FileOpenPopup::IdClose);
    EXPECT_FALSE(panel_->isVisible());
    // Close sends the owner nothing and keeps the Event List as the current list.
    EXPECT_TRUE(owner_->messages.empty());
    EXPECT_EQ(panel_->currentEntries(), fronts(true));
}

TEST_F(PanelTest, ShiftAndCtrlSelection) {
    clickRow(5);
    QTest::keyPress(panel_, Qt::Key_Shift);
    clickRow(2, Qt::ShiftModifier);
    QTest::keyRelease(panel_, Qt::Key_Shift);
    // A Shift range runs from the cursor (row 5) to the clicked row in either direction, so rows 2
    // to 5 are selected.
    EXPECT_EQ(selected(), range(2, 5));
    for (int row = 0; row < 8; ++row) {
        EXPECT_EQ(rowPixel(row) == kHighlight, row >= 2 && row <= 5) << row;
    }

    QTest::keyPress(panel_, Qt::Key_Control);
    clickRow(3, Qt::ControlModifier);
    QTest::keyRelease(panel_, Qt::Key_Control);
    // A Ctrl click toggles row 3 out of the selection and still moves the cursor to it.
    EXPECT_EQ(selected(), (Indices{2, 4, 5}));
    EXPECT_EQ(rowPixel(3), kListFill);
    EXPECT_EQ(panel_->model().cursor(), 3u);

    // A range from the cursor also when Shift went down elsewhere.
    clickRow(7);
    clickRow(10, Qt::ShiftModifier);
    EXPECT_EQ(selected(), range(7, 10));
    // The second Shift click extends from row 7, where the last plain click left the anchor, and
    // not from row 10. A plain click then resets the selection to one row.
    clickRow(12, Qt::ShiftModifier);
    EXPECT_EQ(selected(), range(7, 12));
    clickRow(1);
    EXPECT_EQ(selected(), Indices{1});
}

TEST_F(PanelTest, ClicksHitTheRowDrawnUnderThePointer) {
    struct Case {
        int row, dy;
        std::size_t entry;
    };
    // dy 0 and dy 21 are the first and last pixel lines of a row. Both must pick that row's entry,
    // including the last pixel of row 13 at the page's foot.
    for (const Case c : {Case{0, 0, 0}, Case{3, 0, 3}, Case{3, 21, 3}, Case{13, 21, 13}}) {
        clickAt(rowPoint(c.row, c.dy));
        EXPECT_EQ(selected(), Indices{c.entry}) << c.row << " + " << c.dy;
        EXPECT_EQ(rowPixel(c.row), kHighlight);
    }
    // Below the last row of the last page: the selection goes, nothing is picked.
    key(Qt::Key_End);
    clickRow(2);
    // After End the last page shows entries 14 to 19. Row 2 selects entry 16 and moves the cursor
    // there. Row 8 is below the last row, so it clears the selection but leaves the cursor at 16.
    clickRow(8);
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(panel_->model().cursor(), 16u);
    EXPECT_EQ(rowPixel(2), kListFill);
}

TEST_F(PanelTest, AddHandsOverTheSelectionOrEverythingUntouched) {
    struct Case {
        const char* what;
        std::function<void(PanelTest&)> act;
        bool eventList;
        Indices expected;
    };
    // Each case hands over either the selected entries or, when nothing was picked, all of them.
    // "first row clicked" still counts as untouched and adds all 20. "row of the second page"
    // picks entry 14 + 1 = 15.
    const Case cases[] = {
        {"untouched", [](PanelTest&) {}, false, range(0, 19)},
        {"first row clicked", [](PanelTest& t) { t.clickRow(0); }, false, range(0, 19)},
        {"one row", [](PanelTest& t) { t.clickRow(3); }, false, {3}},
        {"rows by Ctrl",
         [](PanelTest& t) {
             t.clickRow(4);
             t.clickRow(0, Qt::ControlModifier);
         },
         false,
         {0, 4}},
        {"row of the second page",
         [](PanelTest& t) {
             t.key(Qt::Key_PageDown);
             t.clickRow(1);
         },
         false,
         {15}},
        {"Event List untouched",
         [](PanelTest& t) {
             t.clickAt({400, 110});
         },
         true, range(0, 3)},
    };
    for (const Case& c : cases) {
        owner_->messages.clear();
        owner_->added.clear();
        // Each case starts with the panel shown again, the File List tab chosen and the cursor at
        // Home, because Add hides the panel and the previous case may have changed the list.
        panel_->placeBy(QRect(0, 0, 1020, 780));
        ASSERT_TRUE(panel_->isVisible());
        clickAt({100, 110});
        key(Qt::Key_Home);
        c.act(*this);
        const std::size_t cursor = panel_->model().cursor();
        clickButton(FileOpenPopup::IdAdd);
        EXPECT_FALSE(panel_->isVisible()) << c.what;
        const std::size_t count = fronts(c.eventList).size();
        // wParam is the size of the shown list, 20 or 4, whatever is selected. lParam is 0.
        EXPECT_EQ(owner_->messages, (std::vector<Message>{{WM_ADD_TO_PLAYLIST, count, 0}}))
            << c.what;
        std::vector<std::string> expected;
        for (const std::size_t i : c.expected) {
            expected.push_back(fronts(c.eventList).at(i));
        }
        EXPECT_EQ(owner_->added, expected) << c.what;
        // Handing the entries over leaves the cursor where the case put it.
        EXPECT_EQ(panel_->model().cursor(), cursor) << c.what;
    }
}

TEST_F(PanelTest, DoubleClickPlaysTheEntry) {
    key(Qt::Key_PageDown);
    // On the second page, row 4 is entry 14 + 4 = 18. A double click sends its index in
    // WM_PLAY_NEXT and hides the panel.
    QTest::mouseDClick(panel_, Qt::LeftButton, {}, rowPoint(4));
    EXPECT_FALSE(panel_->isVisible());
    EXPECT_EQ(owner_->messages, (std::vector<Message>{{WM_PLAY_NEXT, 18, 0}}));
    EXPECT_EQ(owner_->played, std::vector<std::string>{fronts(false)[18]});

    // Nothing below the last row.
    owner_->messages.clear();
    panel_->placeBy(QRect(0, 0, 1020, 780));
    // The panel is expected to reopen still on the second page. There, row 6 would be entry 20,
    // past the last one, so nothing is played and the panel stays up. On the first page this row
    // would have been entry 6.
    QTest::mouseDClick(panel_, Qt::LeftButton, {}, rowPoint(6));
    EXPECT_TRUE(panel_->isVisible());
    EXPECT_TRUE(owner_->messages.empty());
}

TEST_F(PanelTest, KeysMoveTheCursorAndThePages) {
    struct Case {
        const char* what;
        std::vector<int> keys;
        std::size_t cursor, page;
        Indices selection;
    };
    // Down stops at entry 19 after any number of presses and moves the selection with the cursor.
    // The page keys, Home and End only turn pages: the cursor stays at 0 and nothing is selected.
    // A second Page Down on the last page stays on page 1. Enter, Escape and Tab neither close the
    // panel nor change anything.
    const Case cases[] = {
        {"Down three times", {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down}, 3, 0, {3}},
        {"Up on the first entry", {Qt::Key_Up}, 0, 0, {0}},
        {"Down into the second page", std::vector<int>(15, Qt::Key_Down), 15, 1, {15}},
        {"Down past the last entry", std::vector<int>(25, Qt::Key_Down), 19, 1, {19}},
        {"Page Down twice", {Qt::Key_PageDown, Qt::Key_PageDown}, 0, 1, {}},
        {"End then Page Up", {Qt::Key_End, Qt::Key_PageUp}, 0, 0, {}},
        {"Home after End", {Qt::Key_End, Qt::Key_Home}, 0, 0, {}},
        {"Enter, Escape and Tab", {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // Home comes before placeBy so that each case starts from page 0 with the panel shown.
        key(Qt::Key_Home);
        panel_->placeBy(QRect(0, 0, 1020, 780));
        for (const int k : c.keys) {
            key(k);
        }
        EXPECT_TRUE(panel_->isVisible()) << c.what;
        EXPECT_EQ(panel_->model().cursor(), c.cursor) << c.what;
        EXPECT_EQ(panel_->model().currentPage(), c.page) << c.what;
        EXPECT_EQ(selected(), c.selection) << c.what;
    }
}

TEST_F(PanelTest, DraggingTheThumbTurnsThePage) {
    // y 200 lies on the thumb while page 0 is shown, since the thumb covers the upper half of the
    // track. Pressing there starts a drag without turning the page.
    QTest::mousePress(panel_, Qt::LeftButton, {}, {kThumbX, 200});
    EXPECT_TRUE(panel_->model().draggingThumb());
    EXPECT_EQ(panel_->model().currentPage(), 0u);
    QTest::mouseMove(panel_, {kThumbX, 330});
    EXPECT_EQ(panel_->model().currentPage(), 1u);
    EXPECT_EQ(pixel(kThumbX, 400), kThumb);
    // And back up, where the drag began.
    QTest::mouseMove(panel_, {kThumbX, 200});
    EXPECT_EQ(panel_->model().currentPage(), 0u);
    QTest::mouseMove(panel_, {kThumbX, 330});
    QTest::mouseRelease(panel_, Qt::LeftButton, {}, {kThumbX, 330});
    EXPECT_FALSE(panel_->model().draggingThumb());
    EXPECT_EQ(panel_->model().currentPage(), 1u);
    // On page 1 the thumb's top edge lies between y 301 and y 310, and the 6-entry page leaves row
    // 6 empty.
    EXPECT_EQ(pixel(kThumbX, 310), kThumb);
    EXPECT_EQ(pixel(kThumbX, 300), kTrackFill);
    EXPECT_EQ(inkInRow(6), 0);
}

// The folder chooser's answer in the tests.
QString g_chosen;
int g_chooserCalls = 0;
std::function<void()> g_whileChoosing;
// This counts each call and, when set, runs g_whileChoosing as if it happened while the chooser
// was open. It answers with g_chosen, and the tests expect an empty answer to leave the folder
// unchanged.
QString chooseInTest() {
    ++g_chooserCalls;
    if (g_whileChoosing) {
        g_whileChoosing();
    }
    return g_chosen;
}

class FolderChoiceTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        g_chooserCalls = 0;
        g_whileChoosing = nullptr;
        platform::setFolderHook(&chooseInTest);
    }
    // Removing the hook and the reentry action keeps them from reaching later tests.
    void TearDown() override {
        platform::setFolderHook(nullptr);
        g_whileChoosing = nullptr;
    }
};

TEST_F(FolderChoiceTest, FromThePanel) {
    test::TempCard other;
    placeholders(other, 3);
    // The answer has its trailing '/' chopped off. The panel is expected to add it back, so
    // cardFolder() equals other.folder().
    g_chosen = QString::fromStdString(other.folder()).chopped(1);
    clickButton(FileOpenPopup::IdChooseFolder);
    EXPECT_EQ(g_chooserCalls, 1);
    EXPECT_EQ(panel_->cardFolder(), other.folder());
    EXPECT_EQ(panel_->currentEntries().size(), 3u);
    EXPECT_TRUE(selected().empty());
    EXPECT_TRUE(owner_->messages.empty());
    EXPECT_TRUE(panel_->isVisible());

    g_chosen.clear();
    clickButton(FileOpenPopup::IdChooseFolder);
    EXPECT_EQ(g_chooserCalls, 2);
    EXPECT_EQ(panel_->cardFolder(), other.folder());
    EXPECT_EQ(panel_->currentEntries().size(), 3u);
}

// From the main window, the File List becomes current even when the chooser answers nothing, and
// no message is sent.
TEST_F(FolderChoiceTest, FromTheMainWindowAddingEverything) {
    clickAt({400, 110});
    g_chosen.clear();
    panel_->chooseCardFolder(owner_.get(), true);
    EXPECT_EQ(panel_->currentList(), kFileList);
    EXPECT_TRUE(owner_->messages.empty());

    clickAt({400, 110});
    g_chosen = QString::fromStdString(card().root.string());
    // A second choice while the chooser is open does nothing.
    g_whileChoosing = [this] { panel_->chooseCardFolder(panel_, false); };
    panel_->chooseCardFolder(owner_.get(), true);
    EXPECT_EQ(g_chooserCalls, 2);
    EXPECT_EQ(panel_->cardFolder(), card().root.string() + "/");
    EXPECT_EQ(panel_->currentList(), kFileList);
    EXPECT_EQ(owner_->messages, (std::vector<Message>{{WM_ADD_TO_PLAYLIST, 20, 0}}));
    EXPECT_EQ(owner_->added, fronts(false));
}

TEST_F(PanelTest, RebuildAtStartUpAddsEveryRecording) {
    Owner owner;
    FileOpenPopup* panel = new FileOpenPopup(&owner, MountTable());
    owner.panel = panel;
    panel->setCardFolder(card().root.string() + "/");
    // With true, the panel stays hidden and hands every one of the 20 recordings to the owner at
    // once.
    panel->rebuild(true);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(owner.messages, (std::vector<Message>{{WM_ADD_TO_PLAYLIST, 20, 0}}));
    EXPECT_EQ(owner.added, fronts(false));

    // An empty card sends nothing.
    test::TempCard empty;
    panel->setCardFolder(empty.folder());
    // A card with no recordings sends no message, so the count stays at the one from the first
    // rebuild.
    panel->rebuild(true);
    EXPECT_EQ(owner.messages.size(), 1u);
}

class WheelTest : public PanelTest {
protected:
    // PanelTest::SetUp is not called, so the generated card is not used. 56 placeholders make
    // exactly 4 full pages of 14, pages 0 to 3.
    void SetUp() override {
        placeholders(card, 14 * 4);
        open(card.folder());
    }
    test::TempCard card;
};

TEST_F(WheelTest, NotchesWithinTheDelayActTogether) {
    struct Case {
        const char* what;
        std::vector<int> deltas;
        QPoint at;
        std::size_t from, to;
    };
    // Notches arriving while the wheel timer runs add up, and the page moves only when the timer
    // ends. -120 is towards the user and moves forward; 120 moves back. Results stop at page 0 and
    // page 3. Over the tabs a notch does nothing. A batch of -60 and -240 is expected to leave the
    // page alone, although -240 alone is two whole notches.
    const Case cases[] = {
        {"two notches towards the user", {-120, -120}, {200, 300}, 0, 2},
        {"one notch away", {120}, {200, 300}, 3, 2},
        {"three notches away from page 1", {120, 120, 120}, {200, 300}, 1, 0},
        {"four notches towards the user from page 2", {-120, -120, -120, -120}, {490, 450}, 2, 3},
        {"over the tabs", {-120}, {200, 110}, 0, 0},
        {"not a whole notch", {-60, -240}, {200, 300}, 1, 1},
    };
    for (const Case& c : cases) {
        key(Qt::Key_Home);
        for (std::size_t i = 0; i < c.from; ++i) {
            key(Qt::Key_PageDown);
        }
        for (const int delta : c.deltas) {
            wheel(delta, c.at);
        }
        // Right after the notches the page must not have moved yet.
        EXPECT_EQ(panel_->model().currentPage(), c.from) << c.what;
        ASSERT_TRUE(waitUntil([this] { return !panel_->timerActive(FileOpenPopup::kWheelTimer); }))
            << c.what;
        // One more pass handles whatever was queued when the timer stopped, before the page is
        // read.
        QCoreApplication::processEvents();
        EXPECT_EQ(panel_->model().currentPage(), c.to) << c.what;
    }
    key(Qt::Key_Home);
    wheel(-120, {200, 300});
    wheel(-120, {200, 300});
    ASSERT_TRUE(waitUntil([this] { return !panel_->timerActive(FileOpenPopup::kWheelTimer); }));
    // Two notches from page 0 reach page 2. The probe y is 183 + 60 × 2 + 2, which steps 60 pixels
    // per page down the track.
    EXPECT_EQ(pixel(kThumbX, 183 + 60 * 2 + 2), kThumb);
}

TEST(LongListTest, MoreEntriesThanTheOriginalSelectionFlagsAreAllAdded) {
    test::TempCard card;
    // 3100 entries: 221 full pages of 14 end at entry 3093, so the last page holds entries 3094 to
    // 3099.
    placeholders(card, 3100);
    Owner owner;
    FileOpenPopup* panel = new FileOpenPopup(&owner, MountTable());
    owner.panel = panel;
    panel->setCardFolder(card.folder());
    panel->rebuild(true);
    ASSERT_EQ(owner.messages, (std::vector<Message>{{WM_ADD_TO_PLAYLIST, 3100, 0}}));
    EXPECT_EQ(owner.added, panel->currentEntries());

    // A Shift range wholly beyond entry 3072.
    owner.messages.clear();
    owner.added.clear();
    panel->placeBy(QRect(0, 0, 1020, 780));
    // End shows the last page, where row 5 is entry 3099. Page Up shows entries 3080 to 3093, and
    // the Shift click on row 0 selects 3080 to 3099. That is 20 entries, all beyond 3072, which
    // are expected to be the only ones added.
    QTest::keyClick(panel, Qt::Key_End);
    QTest::mouseClick(panel, Qt::LeftButton, {}, rowPoint(5));
    QTest::keyClick(panel, Qt::Key_PageUp);
    QTest::mouseClick(panel, Qt::LeftButton, Qt::ShiftModifier, rowPoint(0));
    QTest::mouseClick(panel->button(FileOpenPopup::IdAdd), Qt::LeftButton);
    ASSERT_EQ(owner.messages, (std::vector<Message>{{WM_ADD_TO_PLAYLIST, 3100, 0}}));
    const auto& entries = panel->currentEntries();
    EXPECT_EQ(owner.added, std::vector<std::string>(entries.begin() + 3080, entries.end()));
}

} // namespace
} // namespace kv
