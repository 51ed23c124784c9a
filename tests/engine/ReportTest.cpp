// Every report code the module can send, delivered through the callback the
// engine registered with the test module.
#include "tests/engine/EngineFixture.h"

#include <functional>
#include <optional>
#include <sstream>

namespace {

using kvtest::DataKind;
using kvtest::EngineTest;
using kvtest::kUnanswered;
using ReportEdges = kvtest::EngineTest;

// -2 stands for no state, so a null current or previous state still shows up in the dump.
int id(kv::MVOXState* s) {
    return s ? s->StateId() : -2;
}

// Everything a report could change, as text.
std::string dump(kv::MVOXAdap& a) {
    // IgnoredReports compares this text before and after a report, so every field that some report
    // can change must appear here for an unintended change to be caught.
    std::ostringstream out;
    out << "state " << id(a.current()) << " previous " << id(a.previous()) << " index "
        << a.sampleIndex() << " count " << a.sampleCount() << " udatCount "
        << a.userData().sampleCount() << " time " << a.playTime() << " length " << a.length()
        << " volume " << a.volume() << " front " << a.frontVideoWindow() << " rear "
        << a.rearVideoWindow() << " quit " << a.quitFlag() << " error " << a.userDataError()
        << " last " << a.lastStateId() << " failed " << kv::playerFailed() << " frames "
        << a.frontFrame() << " " << a.rearFrame() << " " << a.frameSize();
    return out.str();
}

// One row per report case. before runs after the module loads and before the log is cleared, so
// its own messages and moves do not reach check.
struct ReportCase {
    const char* name;
    std::function<void(EngineTest&, kv::MVOXAdap&)> before; // may be empty
    uint32_t code;
    DataKind data;
    // Carries the payload for the Value and SampleCount kinds. number carries it for Float, as in
    // the Length14 case.
    intptr_t value;
    float number;
    // Checks the effect; gets the slot's answer.
    std::function<void(kvtest::RecordingPlatform&, kv::MVOXAdap&, intptr_t)> check;
};
// Shown by name in test listings.
void PrintTo(const ReportCase& c, std::ostream* os) {
    *os << c.name;
}

class Reports : public kvtest::EngineTest, public testing::WithParamInterface<ReportCase> {};

// Order matters: load the module, run the setup, clear the log, deliver the report, then check the
// result against the answer deliver returns for slot kinds.
TEST_P(Reports, Effect) {
    const ReportCase& c = GetParam();
    loadModule();
    if (c.before) {
        c.before(*this, adapter());
    }
    platform_.clearLog();
    const intptr_t answer = deliver(c.code, c.data, c.value, c.number);
    c.check(platform_, adapter(), answer);
}

// Passes a window handle as a report value, or compares it with a slot's answer.
intptr_t handle(kv::WindowHandle w) {
    return reinterpret_cast<intptr_t>(w);
}
using Log = std::vector<std::string>;

void inPlaying(EngineTest&, kv::MVOXAdap& a) {
    // Sets the state directly, so no module command is issued by the setup.
    a.setState(a.statePlaying());
}

// The name generator uses each case's name, so names must be unique and valid as test identifiers.
INSTANTIATE_TEST_SUITE_P(
    Codes, Reports,
    testing::Values(
        ReportCase{"Launched0",
                   {},
                   0,
                   DataKind::None,
                   0,
                   0,
                   [](auto&, kv::MVOXAdap& a, intptr_t) {
                       EXPECT_EQ(a.current(), a.stateLaunched());
                       // Report 0 from a fresh adapter leaves Unloaded as the previous state, so a
                       // fresh adapter starts in Unloaded.
                       EXPECT_EQ(a.previous(), a.stateUnloaded());
                   }},
        ReportCase{"FrontWindow3",
                   {},
                   3,
                   DataKind::Value,
                   handle(kvtest::kFrontWindow),
                   0,
                   [](auto&, kv::MVOXAdap& a, intptr_t) {
                       EXPECT_EQ(a.frontVideoWindow(), kvtest::kFrontWindow);
                       // Report 3 sets only the front window; the rear stays null. Report 4 below
                       // is its mirror image.
                       EXPECT_EQ(a.rearVideoWindow(), nullptr);
                   }},
        ReportCase{"RearWindow4",
                   {},
                   4,
                   DataKind::Value,
                   handle(kvtest::kRearWindow),
                   0,
                   [](auto&, kv::MVOXAdap& a, intptr_t) {
                       EXPECT_EQ(a.rearVideoWindow(), kvtest::kRearWindow);
                       EXPECT_EQ(a.frontVideoWindow(), nullptr);
                   }},
        ReportCase{"MainWindow10",
                   {},
                   10,
                   DataKind::SlotPointer,
                   0,
                   0,
                   [](auto&, kv::MVOXAdap&, intptr_t answer) {
                       // Report 10 hands out the main window through the slot pointer rather than
                       // changing anything.
                       EXPECT_EQ(answer, handle(kvtest::kMainWindow));
                   }},
        ReportCase{"Length14",
                   {},
                   14,
                   DataKind::Float,
                   0,
                   61.75f,
                   [](auto&, kv::MVOXAdap& a, intptr_t) {
                       EXPECT_EQ(a.length(), 61.75f);
                       // The length keeps its fraction, while lengthSeconds truncates it: 61.75
                       // gives 61.
                       EXPECT_EQ(a.lengthSeconds(), 61);
                   }},
        ReportCase{"Exited16", inPlaying, 16, DataKind::None, 0, 0,
                   [](auto&, kv::MVOXAdap& a, intptr_t) {
                       EXPECT_EQ(a.current(), a.stateExited());
                       // From Playing, report 16 moves to Exited and records Playing as the
                       // previous state.
                       EXPECT_EQ(a.previous(), a.statePlaying());
                   }},
        ReportCase{
            "VideoRects17",
            [](EngineTest&, kv::MVOXAdap& a) { a.current()->SetVideoRect(1, 520, 95, 474, 355); },
            17, DataKind::SlotPointer, 0, 0,
            [](auto&, kv::MVOXAdap&, intptr_t answer) {
                // The setup stored a rear rectangle (channel 1), so the table the report points to
                // has the rear entry filled and the front one still zero.
                const auto* table = reinterpret_cast<const kv::VideoRectTable*>(answer);
                EXPECT_EQ(table->rear.x, 520);
                EXPECT_EQ(table->rear.height, 355);
                EXPECT_EQ(table->front.width, 0);
            }},
        ReportCase{"Playing18",
                   [](EngineTest& t, kv::MVOXAdap& a) {
                       a.setState(a.stateLaunched());
                       // The windows are announced first, because entering Playing sends the
                       // get_time_length command to the front window as a notify message.
                       t.announceWindows();
                   },
                   18, DataKind::None, 0, 0,
                   [](kvtest::RecordingPlatform& p, kv::MVOXAdap& a, intptr_t) {
                       EXPECT_EQ(a.current(), a.statePlaying());
                       EXPECT_EQ(p.log(), Log{"notify front 0x600 get_time_length 0"});
                   }},
        ReportCase{
            "Stopped20WhilePlaying", inPlaying, 20, DataKind::None, 0, 0,
            [](auto&, kv::MVOXAdap& a, intptr_t) { EXPECT_EQ(a.current(), a.stateHalted()); }},
        ReportCase{
            "Stopped20WhileLaunched",
            [](EngineTest&, kv::MVOXAdap& a) { a.setState(a.stateLaunched()); }, 20, DataKind::None,
            0, 0,
            [](auto&, kv::MVOXAdap& a, intptr_t) { EXPECT_EQ(a.current(), a.stateLaunched()); }},
        ReportCase{"QuitFlag21",
                   {},
                   21,
                   DataKind::QuitFlag,
                   0,
                   0,
                   [](auto&, kv::MVOXAdap& a, intptr_t) { EXPECT_NE(a.quitFlag(), nullptr); }},
        ReportCase{"Unloaded22", inPlaying, 22, DataKind::None, 0, 0,
                   [](auto&, kv::MVOXAdap& a, intptr_t) {
                       EXPECT_EQ(a.current(), a.stateUnloaded());
                       EXPECT_EQ(a.previous(), a.statePlaying());
                   }},
        ReportCase{"SampleCount23",
                   {},
                   23,
                   DataKind::SampleCount,
                   42,
                   0,
                   [](auto&, kv::MVOXAdap& a, intptr_t) {
                       EXPECT_EQ(a.sampleCount(), 42);
                       // One report sets both the adapter's count and the user data's count.
                       EXPECT_EQ(a.userData().sampleCount(), 42u);
                   }},
        ReportCase{"SampleIndex24",
                   {},
                   24,
                   DataKind::Value,
                   7,
                   0,
                   [](auto&, kv::MVOXAdap& a, intptr_t) { EXPECT_EQ(a.sampleIndex(), 7u); }},
        ReportCase{"FrontPopup25",
                   [](EngineTest&, kv::MVOXAdap& a) { a.setFrontPopupWindow(kvtest::kFrontPopup); },
                   25, DataKind::SlotPointer, 0, 0,
                   [](auto&, kv::MVOXAdap&, intptr_t answer) {
                       // The popup window set before the report is answered through the slot
                       // pointer.
                       EXPECT_EQ(answer, handle(kvtest::kFrontPopup));
                   }},
        ReportCase{"DesktopWidth26",
                   {},
                   26,
                   DataKind::SlotInt,
                   0,
                   0,
                   [](auto&, kv::MVOXAdap&, intptr_t answer) {
                       // The answer comes from the platform's desktopSize, which returns 1920 by
                       // 1080.
                       EXPECT_EQ(answer, kvtest::kDesktopWidth);
                   }},
        ReportCase{"DesktopHeight27",
                   {},
                   27,
                   DataKind::SlotInt,
                   0,
                   0,
                   [](auto&, kv::MVOXAdap&, intptr_t answer) {
                       EXPECT_EQ(answer, kvtest::kDesktopHeight);
                   }},
        ReportCase{"RearPopup28",
                   [](EngineTest&, kv::MVOXAdap& a) { a.setRearPopupWindow(kvtest::kRearPopup); },
                   28, DataKind::SlotPointer, 0, 0,
                   [](auto&, kv::MVOXAdap&, intptr_t answer) {
                       EXPECT_EQ(answer, handle(kvtest::kRearPopup));
                   }},
        ReportCase{
            "PopupRects29",
            [](EngineTest&, kv::MVOXAdap& a) { a.current()->SetPopupVideoRect(0, 1, 2, 640, 480); },
            29, DataKind::SlotPointer, 0, 0,
            [](auto&, kv::MVOXAdap&, intptr_t answer) {
                const auto* table = reinterpret_cast<const kv::VideoRectTable*>(answer);
                // SetPopupVideoRect with channel 0 fills the front entry of the popup table, which
                // report 29 points to.
                EXPECT_EQ(table->front.y, 2);
                EXPECT_EQ(table->front.width, 640);
            }},
        ReportCase{"Volume30",
                   {},
                   30,
                   DataKind::SlotInt,
                   0,
                   0,
                   [](auto&, kv::MVOXAdap&, intptr_t answer) { EXPECT_EQ(answer, 100); }},
        ReportCase{"FrontPopupShown31",
                   [](EngineTest&, kv::MVOXAdap& a) { a.setFrontPopupShown(true); }, 31,
                   DataKind::SlotInt, 0, 0,
                   [](auto&, kv::MVOXAdap&, intptr_t answer) { EXPECT_EQ(answer, 1); }},
        ReportCase{"RearPopupShown32",
                   [](EngineTest&, kv::MVOXAdap& a) { a.setFrontPopupShown(true); }, 32,
                   DataKind::SlotInt, 0, 0,
                   [](auto&, kv::MVOXAdap&, intptr_t answer) { EXPECT_EQ(answer, 0); }},
        ReportCase{"UserDataError33",
                   [](EngineTest&, kv::MVOXAdap& a) {
                       a.setRecordingPair("/nonexistent/drf0_x.mp4", nullptr);
                       // Loading user data from a path that does not exist sets the error flag to
                       // 1, and report 33 hands that flag back.
                       a.loadUserData();
                   },
                   33, DataKind::SlotInt, 0, 0,
                   [](auto&, kv::MVOXAdap& a, intptr_t answer) {
                       EXPECT_EQ(answer, 1);
                       EXPECT_EQ(a.userDataError(), 1);
                   }},
        ReportCase{"ChannelCount34",
                   {},
                   34,
                   DataKind::SlotInt,
                   0,
                   0,
                   [](auto&, kv::MVOXAdap&, intptr_t answer) { EXPECT_EQ(answer, 2); }},
        ReportCase{"ReadError35WhileHalted",
                   [](EngineTest&, kv::MVOXAdap& a) { a.setState(a.stateHalted()); }, 35,
                   DataKind::None, 0, 0,
                   [](kvtest::RecordingPlatform& p, kv::MVOXAdap& a, intptr_t) {
                       // Halted's StateId, 3, is recorded. No stop command goes out, and since the
                       // log stays empty no message box is shown either; compare the Playing case
                       // below.
                       EXPECT_EQ(a.lastStateId(), 3);
                       EXPECT_EQ(a.current(), a.stateHalted());
                       EXPECT_TRUE(p.log().empty());
                   }},
        ReportCase{"ReservedB36",
                   {},
                   36,
                   DataKind::SlotInt,
                   0,
                   0,
                   [](auto&, kv::MVOXAdap&, intptr_t answer) { EXPECT_EQ(answer, 0); }},
        ReportCase{"ReservedA37",
                   {},
                   37,
                   DataKind::SlotInt,
                   0,
                   0,
                   [](auto&, kv::MVOXAdap&, intptr_t answer) { EXPECT_EQ(answer, 0); }},
        ReportCase{"PlayerFailed38",
                   {},
                   38,
                   DataKind::None,
                   0,
                   0,
                   [](kvtest::RecordingPlatform& p, kv::MVOXAdap&, intptr_t) {
                       // A pair the module cannot open: the flag for a failed
                       // module stays clear.
                       EXPECT_FALSE(kv::playerFailed());
                       // Main gets a post with wParam 1 and lParam 0. The second case shows that
                       // from Playing the state also becomes Halted.
                       EXPECT_EQ(p.log(), Log{"post main 0x850 1 0"});
                   }},
        ReportCase{"PlayerFailed38WhilePlayingHalts",
                   [](EngineTest&, kv::MVOXAdap& a) { a.setState(a.statePlaying()); }, 38,
                   DataKind::None, 0, 0,
                   [](kvtest::RecordingPlatform& p, kv::MVOXAdap& a, intptr_t) {
                       EXPECT_FALSE(kv::playerFailed());
                       EXPECT_EQ(a.current(), a.stateHalted());
                       EXPECT_EQ(p.log(), Log{"post main 0x850 1 0"});
                   }}),
    [](const testing::TestParamInfo<ReportCase>& info) { return info.param.name; });

// The module's video windows end with the module: once it has reported its
// end, nothing is sent to them any more.
TEST_F(ReportEdges, ExitForgetsTheVideoWindows) {
    loadModule();
    announceWindows();
    adapter().setState(adapter().statePlaying());
    deliver(kv::ReportExited);
    EXPECT_EQ(adapter().frontVideoWindow(), nullptr);
    EXPECT_EQ(adapter().rearVideoWindow(), nullptr);
    platform_.clearLog();
    // Both windows are gone, so NotifyMove returns 1 and nothing reaches the platform.
    EXPECT_EQ(adapter().NotifyMove(), 1);
    EXPECT_TRUE(platform_.log().empty());
}

// Report 35 while playing: stop first, then the message box.
TEST_F(ReportEdges, ReadErrorWhilePlayingStopsThenShowsTheBox) {
    loadModule();
    adapter().setState(adapter().statePlaying());
    std::vector<std::string> commandsAtBox;
    // The module's commands are captured at the moment the box appears. This shows the stop
    // command went out before the box, not after it.
    platform_.onMessageBox([&] { commandsAtBox = module_->commands(); });
    deliver(kv::ReportReadError);
    // 1 is Playing's StateId, the state the read error arrived in.
    EXPECT_EQ(adapter().lastStateId(), 1);
    EXPECT_EQ(commandsAtBox, std::vector<std::string>{"pt_step 1 1"});
    EXPECT_EQ(platform_.log(), std::vector<std::string>{"box ERROR - Please Check DISK and FILE."});
}

// Codes the engine does not handle change nothing and answer nothing.
class IgnoredReports : public kvtest::EngineTest, public testing::WithParamInterface<uint32_t> {};

TEST_P(IgnoredReports, NoEffect) {
    loadModule();
    // Playing with both windows announced gives a handler something to act on, so any reaction
    // would show up in the dump, the log or the commands.
    adapter().setState(adapter().statePlaying());
    announceWindows();
    platform_.clearLog();
    const std::string before = dump(adapter());
    // Asked with a slot, an ignored code must leave the slot at kUnanswered.
    EXPECT_EQ(deliver(GetParam(), DataKind::SlotInt), kUnanswered);
    EXPECT_EQ(dump(adapter()), before);
    EXPECT_TRUE(platform_.log().empty());
    EXPECT_TRUE(module_->commands().empty());
}

INSTANTIATE_TEST_SUITE_P(Codes, IgnoredReports,
                         testing::Values(1u, 2u, 5u, 7u, 8u, 9u, 11u, 12u, 13u, 15u, 19u, 39u, 40u,
                                         1000u, 0xFFFFFFFFu));

// Report 6 against the sample count and the user-data error flag.
struct PositionCase {
    const char* name;
    // Expected when the count is positive and the index is at least count − 1. With count 10,
    // index 9 and index 30 end but index 8 does not. Counts of 0 or −1, or no report 23 at all,
    // never end.
    std::optional<int32_t> count; // none: no report 23 yet
    uint32_t index;
    bool userDataBroken;
    bool ends;
};
// Shown by name in test listings.
void PrintTo(const PositionCase& c, std::ostream* os) {
    *os << c.name;
}

class Positions : public kvtest::EngineTest, public testing::WithParamInterface<PositionCase> {};

TEST_P(Positions, EndOrSample) {
    const PositionCase& c = GetParam();
    loadModule();
    // Starting in Halted makes the switch to Playing at the end visible.
    adapter().setState(adapter().stateHalted());
    if (c.userDataBroken) {
        adapter().setRecordingPair("/nonexistent/drf0_x.mp4", nullptr);
        // The setup must really fail, or the no-sample case would be testing nothing.
        ASSERT_NE(adapter().loadUserData(), 0);
    }
    if (c.count) {
        deliver(kv::ReportSampleCount, DataKind::SampleCount, *c.count);
    }
    // The index is delivered before the position report, which is then judged against this index
    // and the count.
    deliver(kv::ReportSampleIndex, DataKind::Value, c.index);
    platform_.clearLog();
    deliver(kv::ReportPosition, DataKind::Position, 0, 12.75f);
    if (c.ends) {
        // At the end, main gets a post with lParam 1, and the index, count, play time and frame
        // pointer are reset: 0, −1, 0 and null.
        EXPECT_EQ(platform_.log(), Log{"post main 0x770 0 1"});
        EXPECT_EQ(adapter().current(), adapter().statePlaying());
        EXPECT_EQ(adapter().sampleIndex(), 0u);
        EXPECT_EQ(adapter().sampleCount(), -1);
        EXPECT_EQ(adapter().playTime(), 0.0f);
        EXPECT_EQ(adapter().frontFrame(), nullptr);
        return;
    }
    EXPECT_EQ(adapter().current(), adapter().stateHalted());
    EXPECT_EQ(adapter().playTime(), 12.75f);
    // Without an end, the play time keeps 12.75 and playSeconds truncates it to 12. The frame
    // pointers are taken from the module.
    EXPECT_EQ(adapter().playSeconds(), 12);
    EXPECT_EQ(adapter().frontFrame(), module_->frontFrame());
    EXPECT_EQ(adapter().rearFrame(), module_->rearFrame());
    EXPECT_EQ(adapter().frameSize(), kv::kFrameSize);
    EXPECT_EQ(adapter().sampleIndex(), c.index);
    if (c.userDataBroken) {
        EXPECT_TRUE(platform_.log().empty());
    } else {
        // The sample post carries the index as wParam, for example "post main 0x800 8 0" for index
        // 8.
        EXPECT_EQ(platform_.log(), Log{"post main 0x800 " + std::to_string(c.index) + " 0"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Report6, Positions,
    testing::Values(PositionCase{"CountOneEndsAtOnce", 1, 0, false, true},
                    PositionCase{"NoCountNeverEnds", std::nullopt, 5, false, false},
                    PositionCase{"CountZeroNeverEnds", 0, 5, false, false},
                    PositionCase{"CountMinusOneNeverEnds", -1, 0xFFFFFFFDu, false, false},
                    PositionCase{"BeforeLastSample", 10, 8, false, false},
                    PositionCase{"LastSampleEnds", 10, 9, false, true},
                    PositionCase{"BeyondLastSampleEnds", 10, 30, false, true},
                    PositionCase{"UserDataErrorSendsNoSample", 10, 3, true, false}),
    [](const testing::TestParamInfo<PositionCase>& info) { return info.param.name; });

// setState with the current state: no change and no signal (the watcher does not run).
TEST_F(ReportEdges, SetStateToTheCurrentStateChangesNothing) {
    adapter().setState(adapter().statePlaying());
    adapter().setState(adapter().statePlaying());
    // Each state object keeps its own previous state. Setting Playing a second time leaves its
    // previous state at Unloaded, from the first transition.
    EXPECT_EQ(adapter().previous(), adapter().stateUnloaded());
    EXPECT_EQ(adapter().statePlaying()->previous(), adapter().stateUnloaded());
    adapter().setState(adapter().stateForwarding());
    adapter().setState(adapter().stateForwarding());
    EXPECT_EQ(adapter().stateForwarding()->previous(), adapter().statePlaying());
}

} // namespace
