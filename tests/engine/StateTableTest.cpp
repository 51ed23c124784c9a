// The operation x state table: for every state, what each operation sends,
// returns and changes. Forwarding is checked over each of the other states
// and must behave exactly as that state (except ScaleSpeed, StateId, Yield).
#include "tests/engine/EngineFixture.h"

#include <chrono>
#include <functional>

namespace {

using Strings = std::vector<std::string>;
using StateOperations = kvtest::EngineTest;

struct Outcome {
    // The defaults make kRefused: result −1, no commands, no messages, nothing stored and the
    // volume still 100.
    int32_t result = -1;
    Strings commands;
    Strings log;
    bool stores = false; // the row's rectangle lands in its table
    int32_t volume = 100;
};
const Outcome kRefused{};
// A bare return code with no effect on the module, the windows or the tables.
Outcome result(int32_t r) {
    return {r, {}, {}, false, 100};
}
// One module command and the volume it leaves behind, for example 110 after a relative 10.9.
Outcome command(std::string text, int32_t volume = 100) {
    return {0, {std::move(text)}, {}, false, volume};
}
Outcome messages(Strings log) {
    return {0, {}, std::move(log), false, 100};
}
Outcome stored() {
    return {0, {}, {}, true, 100};
}
// A logged move plus the rectangle landing in its table; used where a video window exists to move.
Outcome movedAndStored(std::string move) {
    return {0, {}, {std::move(move)}, true, 100};
}

struct Row {
    const char* name;
    std::function<int32_t(kv::MVOXState*)> op;
    // Outcomes in Unloaded, Playing, Exited, Halted, Launched.
    Outcome outcome[5];
    // The rectangle the operation writes, when it stores.
    bool popup = false;
    // Cell treats 0 as the front entry and any other value as the rear one, so channel 7 is
    // expected in the rear entry.
    int channel = 0;
    kv::VideoRect rect{};
    // Forwarding does not hand this operation on; its own answer then.
    std::optional<Outcome> forwarding = std::nullopt;
};

const char* const kStateNames[] = {"Unloaded", "Playing", "Exited", "Halted", "Launched"};

// A few rows need a closer look. A relative volume adds the truncated amount: 100 + 10.9 gives
// 110. An x of −1 is moved as 65535 but stored as −1. Absolute seeks and speeds carry a trailing
// 2, and values are printed with two decimals. RefreshVideo(0) returns 1 without sending anything.
const Row kRows[] = {
    {"Play",
     [](kv::MVOXState* s) { return s->Play(); },
     {kRefused, command("pause"), kRefused, result(1), result(1)}},
    {"Stop",
     [](kv::MVOXState* s) { return s->Stop(); },
     {kRefused, command("pt_step 1 1"), kRefused, kRefused, kRefused}},
    {"Pause",
     [](kv::MVOXState* s) { return s->Pause(); },
     {kRefused, command("pause"), kRefused, kRefused, kRefused}},
    {"SendTabKey",
     [](kv::MVOXState* s) { return s->SendTabKey(); },
     {kRefused, messages({"send front 0x670 0 0"}), kRefused, kRefused, kRefused}},
    {"SeekAbsolute",
     [](kv::MVOXState* s) { return s->Seek(12.5f, false); },
     {kRefused, command("seek 12.50 2"), kRefused, kRefused, kRefused}},
    {"SeekRelative",
     [](kv::MVOXState* s) { return s->Seek(-5.0f, true); },
     {kRefused, command("seek -5.00"), kRefused, kRefused, kRefused}},
    {"SetSpeedAbsolute",
     [](kv::MVOXState* s) { return s->SetSpeed(2.0f, false); },
     {kRefused, command("speed_set 2.00 2"), kRefused, kRefused, kRefused}},
    {"SetSpeedRelative",
     [](kv::MVOXState* s) { return s->SetSpeed(0.5f, true); },
     {kRefused, command("speed_incr 0.50"), kRefused, kRefused, kRefused}},
    {"ScaleSpeedRelative",
     [](kv::MVOXState* s) { return s->ScaleSpeed(1.5f, true); },
     {kRefused, command("speed_mult 1.50"), kRefused, kRefused, kRefused},
     false,
     0,
     {},
     kRefused},
    {"ScaleSpeedAbsolute",
     [](kv::MVOXState* s) { return s->ScaleSpeed(0.25f, false); },
     {kRefused, command("speed_set 0.25 2"), kRefused, kRefused, kRefused},
     false,
     0,
     {},
     kRefused},
    {"SetVolumeRelative",
     [](kv::MVOXState* s) { return s->SetVolume(10.9f, true); },
     {kRefused, command("volume 110 2", 110), kRefused, kRefused, kRefused}},
    {"SetVolumeAbsolute",
     [](kv::MVOXState* s) { return s->SetVolume(0.0f, false); },
     {kRefused, command("volume 0 2", 0), kRefused, kRefused, kRefused}},
    {"SetVideoRectRear",
     [](kv::MVOXState* s) { return s->SetVideoRect(1, 520, 95, 474, 355); },
     {stored(), movedAndStored("move rear 520 95 474 355"), kRefused, stored(), stored()},
     false,
     1,
     {520, 95, 474, 355}},
    {"SetVideoRectFrontNegative",
     [](kv::MVOXState* s) { return s->SetVideoRect(0, -1, 95, 474, 355); },
     {stored(), movedAndStored("move front 65535 95 474 355"), kRefused, stored(), stored()},
     false,
     0,
     {-1, 95, 474, 355}},
    // Moving takes channel 1 for the rear window, storing takes channel 0 for the front entry.
    {"SetVideoRectOtherChannel",
     [](kv::MVOXState* s) { return s->SetVideoRect(7, 1, 2, 3, 4); },
     {stored(), movedAndStored("move front 1 2 3 4"), kRefused, stored(), stored()},
     false,
     7,
     {1, 2, 3, 4}},
    {"SetPopupVideoRectFront",
     [](kv::MVOXState* s) { return s->SetPopupVideoRect(0, 0, 0, 640, 480); },
     {stored(), movedAndStored("move front 0 0 640 480"), kRefused, stored(), stored()},
     true,
     0,
     {0, 0, 640, 480}},
    {"SetPopupVideoRectRear",
     [](kv::MVOXState* s) { return s->SetPopupVideoRect(1, 10, 20, 320, 240); },
     {stored(), movedAndStored("move rear 10 20 320 240"), kRefused, stored(), stored()},
     true,
     1,
     {10, 20, 320, 240}},
    {"RefreshVideoFront",
     [](kv::MVOXState* s) { return s->RefreshVideo(1); },
     {kRefused, messages({"send front 0x690 0 0", "send front 0x760 0 0"}), kRefused,
      messages({"send front 0x690 0 0", "send front 0x760 0 0"}), kRefused}},
    {"RefreshVideoRear",
     [](kv::MVOXState* s) { return s->RefreshVideo(2); },
     {kRefused, messages({"send rear 0x690 0 0", "send rear 0x760 0 0"}), kRefused,
      messages({"send rear 0x690 0 0", "send rear 0x760 0 0"}), kRefused}},
    {"RefreshVideoZero",
     [](kv::MVOXState* s) { return s->RefreshVideo(0); },
     {kRefused, result(1), kRefused, result(1), kRefused}},
    {"StateId",
     [](kv::MVOXState* s) { return s->StateId(); },
     {result(0), result(1), result(2), result(3), result(4)},
     false,
     0,
     {},
     result(9)},
    {"Yield",
     [](kv::MVOXState* s) { return s->Yield(); },
     {result(0), result(0), result(0), result(0), result(0)}},
};

// Parameter: row, then the state (0-4), or 5-9 for Forwarding over state 0-4.
class StateTable : public kvtest::EngineTest,
                   public testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(StateTable, Cell) {
    const auto [rowIndex, column] = GetParam();
    const Row& row = kRows[rowIndex];
    // Columns 0 to 4 use the state itself; columns 5 to 9 enter Forwarding on top of the state at
    // column − 5.
    const int underlying = column % 5;
    const bool forwarding = column >= 5;
    Outcome expected = row.outcome[underlying];
    if (forwarding && row.forwarding) {
        expected = *row.forwarding;
    }

    loadModule();
    // The windows are announced before entering the state and the log is cleared afterwards, so
    // only the operation's own messages are compared.
    announceWindows();
    kv::MVOXState* states[] = {adapter().stateUnloaded(), adapter().statePlaying(),
                               adapter().stateExited(), adapter().stateHalted(),
                               adapter().stateLaunched()};
    if (forwarding) {
        enter(adapter().stateForwarding(), states[underlying]);
    } else {
        enter(states[underlying]);
    }
    platform_.clearLog();

    // Timing matters only for Yield, which must take at least 5 ms.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(row.op(adapter().current()), expected.result);
    if (std::string(row.name) == "Yield") {
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(5));
    }
    EXPECT_EQ(module_->commands(), expected.commands);
    EXPECT_EQ(platform_.log(), expected.log);
    EXPECT_EQ(adapter().volume(), expected.volume);
    // No operation here changes the state.
    EXPECT_EQ(adapter().current(), forwarding ? adapter().stateForwarding() : states[underlying]);

    // All four rectangle entries are checked. Only the row's target may hold its rectangle, so a
    // write to the wrong table or channel fails.
    kv::VideoRectTable tables[2] = {adapter().videoRects(), adapter().popupVideoRects()};
    for (int t = 0; t < 2; ++t) {
        for (int ch = 0; ch < 2; ++ch) {
            const kv::VideoRect& r = ch == 0 ? tables[t].front : tables[t].rear;
            const bool target =
                expected.stores && (t == 1) == row.popup && (ch == 0) == (row.channel == 0);
            const kv::VideoRect want = target ? row.rect : kv::VideoRect{};
            SCOPED_TRACE(testing::Message() << "table " << t << " channel " << ch);
            EXPECT_EQ(r.x, want.x);
            EXPECT_EQ(r.y, want.y);
            EXPECT_EQ(r.width, want.width);
            EXPECT_EQ(r.height, want.height);
        }
    }
}

// 22 rows times 10 columns, named like Play_ForwardingOverHalted.
INSTANTIATE_TEST_SUITE_P(Operations, StateTable,
                         testing::Combine(testing::Range(0, int(std::size(kRows))),
                                          testing::Range(0, 10)),
                         [](const testing::TestParamInfo<std::tuple<int, int>>& info) {
                             const int row = std::get<0>(info.param);
                             const int column = std::get<1>(info.param);
                             return std::string(kRows[row].name) + "_" +
                                    (column >= 5 ? "ForwardingOver" : "") + kStateNames[column % 5];
                         });

// --- Cells that need more than one call ------------------------------------------------

TEST_F(StateOperations, VolumeArithmeticHasNoClampingButNoOverflow) {
    loadModule();
    enter(adapter().statePlaying());
    kv::MVOXState* s = current();
    // The trace runs: 100 + 10 = 110, then 120, then 0 absolute, then 0 + (−7.9 truncated to −7) =
    // −7. Next, 3e9 absolute stops at 2147483647, and +5 stays there instead of wrapping.
    EXPECT_EQ(s->SetVolume(10, true), 0);
    EXPECT_EQ(s->SetVolume(10, true), 0);
    EXPECT_EQ(s->SetVolume(0, false), 0);
    EXPECT_EQ(s->SetVolume(-7.9f, true), 0);
    EXPECT_EQ(s->SetVolume(3e9f, false), 0);
    EXPECT_EQ(s->SetVolume(5, true), 0);
    EXPECT_EQ(module_->commands(),
              (Strings{"volume 110 2", "volume 120 2", "volume 0 2", "volume -7 2",
                       "volume 2147483647 2", "volume 2147483647 2"}));
}

TEST_F(StateOperations, PlayingRectWithoutFrontWindowOrFailedMove) {
    loadModule();
    enter(adapter().statePlaying());
    // No front video window yet: 1, nothing moved or stored.
    EXPECT_EQ(current()->SetVideoRect(0, 1, 2, 3, 4), 1);
    EXPECT_EQ(current()->SetPopupVideoRect(0, 1, 2, 3, 4), 1);
    EXPECT_EQ(adapter().videoRects().front.x, 0);
    // A front window but no rear one: the rear rectangle cannot be moved.
    deliver(kv::ReportFrontVideoWindow, kvtest::DataKind::Value,
            reinterpret_cast<intptr_t>(kvtest::kFrontWindow));
    // Asking for a rear move with only a front window returns 2.
    EXPECT_EQ(current()->SetVideoRect(1, 1, 2, 3, 4), 2);
    // The platform refuses the move: 2, nothing stored.
    platform_.failMoves(true);
    EXPECT_EQ(current()->SetVideoRect(0, 5, 6, 7, 8), 2);
    EXPECT_EQ(adapter().videoRects().front.x, 0);
    EXPECT_EQ(adapter().videoRects().rear.x, 0);
    // Only moves fail, so sending the tab key still works and returns 0.
    EXPECT_EQ(current()->SendTabKey(), 0);
}

TEST_F(StateOperations, WindowOperationsWithoutVideoWindows) {
    loadModule();
    enter(adapter().statePlaying());
    EXPECT_EQ(current()->SendTabKey(), 1);
    EXPECT_EQ(current()->RefreshVideo(1), 1);
    EXPECT_EQ(current()->RefreshVideo(2), 1);
    EXPECT_EQ(adapter().NotifyMove(), 1);
    EXPECT_TRUE(platform_.log().empty());
    announceWindows();
    // Once the windows exist, NotifyMove returns 0 and sends its message to the front window only.
    EXPECT_EQ(adapter().NotifyMove(), 0);
    EXPECT_EQ(platform_.log(), Strings{"send front 0x3 0 0"});
}

TEST_F(StateOperations, ForwardingHandsOnToTheStateBeforeIt) {
    // Forwarding made current straight from construction forwards to Unloaded.
    enter(adapter().stateForwarding());
    // Forwarding over Unloaded stores the rectangle, because Unloaded stores without moving.
    EXPECT_EQ(current()->SetVideoRect(0, 1, 2, 3, 4), 0);
    EXPECT_EQ(adapter().videoRects().front.width, 3);
    // A Forwarding object that never was entered has nothing to forward to.
    kv::MVOXstat9 detached(adapter());
    // Constructed directly from the adapter, with nothing to forward to, it answers −1 but still
    // reports its own StateId, 9.
    EXPECT_EQ(detached.Pause(), -1);
    EXPECT_EQ(detached.StateId(), 9);
}

} // namespace
