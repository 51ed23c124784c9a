// Loading, starting, playing and unloading the module: the operations that
// start threads or load libraries, run against the test module.
#include "tests/engine/EngineFixture.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using kvtest::DataKind;
using kvtest::EngineTest;
using kvtest::hold;
using kvtest::report;
using kvtest::Step;
using Strings = std::vector<std::string>;

// The condition is checked before the deadline, so an already true condition returns at once
// without sleeping. Otherwise it is polled every millisecond and false is returned once the
// timeout, 10 s by default, has passed.
bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

Step windowReport(uint32_t code, kv::WindowHandle w) {
    return report(code, DataKind::Value, reinterpret_cast<intptr_t>(w));
}

// The module launches, shows its windows, hands over its quit flag and plays.
std::vector<Step> launchAndPlay() {
    // A typical start: the module reports its launch, then both video windows, then the quit flag,
    // then that it is playing.
    return {report(kv::ReportLaunched),
            windowReport(kv::ReportFrontVideoWindow, kvtest::kFrontWindow),
            windowReport(kv::ReportRearVideoWindow, kvtest::kRearWindow),
            report(kv::ReportQuitFlag, DataKind::QuitFlag), report(kv::ReportPlaying)};
}

std::string loadCommand(const std::string& front, const std::string& rear) {
    // This is the load command expected for paths with no quote or backslash; the command text
    // tests cover escaping.
    return "mvox_loadfile \"" + front + "\" \"" + rear + "\"";
}

class Lifecycle : public EngineTest {
protected:
    // Plays the pair the way the main window does.
    int32_t play(const std::string& front, const std::string& rear) {
        // Forwarding is made current directly from whatever state is current, and SetNextNPlay
        // then runs on it.
        adapter().setState(adapter().stateForwarding());
        return current()->SetNextNPlay(front.c_str(), rear.c_str());
    }
    // Starts the module on a script that launches, plays and then holds.
    void startPlaying() {
        std::vector<Step> script = launchAndPlay();
        // hold() stops the script after the Playing report, and waitHeld(1, ...) waits until the
        // module has reached that hold. At that point the adapter must be in Playing.
        script.push_back(hold());
        module_->reset(script);
        loadModule();
        ASSERT_EQ(play(front_, rear_), 0);
        ASSERT_TRUE(module_->waitHeld(1, 10s));
        ASSERT_EQ(current(), adapter().statePlaying());
    }
    void TearDown() override {
        // Releasing any held script lets the player thread finish before the fixture destroys the
        // adapter and closes the module.
        module_->release();
        EngineTest::TearDown();
    }
};

// --- LoadModule -----------------------------------------------------------------------------

TEST_F(Lifecycle, LoadModuleResults) {
    // LoadModule results: 2 for a null path, 4 for a library that cannot be loaded, 0 on success
    // and 1 when a module is already loaded. The module receives the adapter's instance and
    // reportCallback, and the platform loads only once.
    EXPECT_EQ(current()->LoadModule(nullptr), 2);
    EXPECT_EQ(current()->LoadModule((dir_ / "absent.so").c_str()), 4);
    EXPECT_FALSE(adapter().moduleLoaded());
    ASSERT_EQ(current()->LoadModule(KVTEST_MODULE), 0);
    EXPECT_EQ(module_->instance(), adapter().moduleInstance());
    EXPECT_EQ(module_->callback(), &kv::MVOXAdap::reportCallback);
    EXPECT_EQ(current()->LoadModule(KVTEST_MODULE), 1);
    EXPECT_EQ(platform_.loads(), 1);
}

TEST_F(Lifecycle, LoadModuleOnlyInUnloaded) {
    // In every state except Unloaded, LoadModule returns -1, both directly and through Forwarding
    // entered from that state. No load is attempted in any of these cases.
    kv::MVOXState* states[] = {adapter().statePlaying(), adapter().stateExited(),
                               adapter().stateHalted(), adapter().stateLaunched()};
    for (kv::MVOXState* s : states) {
        SCOPED_TRACE(s->StateId());
        enter(s);
        EXPECT_EQ(current()->LoadModule(KVTEST_MODULE), -1);
        enter(adapter().stateForwarding(), s);
        EXPECT_EQ(current()->LoadModule(KVTEST_MODULE), -1);
    }
    EXPECT_EQ(platform_.loads(), 0);
    enter(adapter().stateForwarding(), adapter().stateUnloaded());
    EXPECT_EQ(current()->LoadModule(KVTEST_MODULE), 0);
}

TEST_F(Lifecycle, ModuleLackingAnExportIsNeitherStartedNorSentCommands) {
    // A module lacking a command export gives 3 but stays loaded. Play then returns 3 without
    // starting the player thread, and Pause and SetNextNPlay in Playing return 1. Only Shutdown
    // from Unloaded frees the module.
    ASSERT_EQ(current()->LoadModule(KVTEST_MODULE_NOCMD), 3);
    EXPECT_TRUE(adapter().moduleLoaded()); // stays loaded
    EXPECT_EQ(current()->LoadModule(KVTEST_MODULE), 1);
    EXPECT_EQ(play(front_, rear_), 3);
    EXPECT_FALSE(adapter().playerThreadRecorded());
    enter(adapter().statePlaying());
    EXPECT_EQ(current()->Pause(), 1);
    EXPECT_EQ(current()->SetNextNPlay(front_.c_str(), rear_.c_str()), 1);
    enter(adapter().stateUnloaded());
    EXPECT_EQ(current()->Shutdown(), 0);
    EXPECT_FALSE(adapter().moduleLoaded());
}

// --- Shutdown -------------------------------------------------------------------------------

TEST_F(Lifecycle, UnloadInUnloadedExitedLaunched) {
    // In each of these states, Shutdown with nothing loaded returns 1. With a module loaded and
    // the state reached through Forwarding, it returns 0, frees the module, resets the sample
    // count to -1 and clears the recording pair. One free per state gives 3 in total.
    for (kv::MVOXState* s :
         {adapter().stateUnloaded(), adapter().stateExited(), adapter().stateLaunched()}) {
        SCOPED_TRACE(s->StateId());
        enter(s);
        EXPECT_EQ(current()->Shutdown(), 1); // nothing loaded
        enter(adapter().stateUnloaded());
        loadModule();
        deliver(kv::ReportSampleCount, DataKind::SampleCount, 10);
        adapter().setRecordingPair(front_.c_str(), rear_.c_str());
        enter(adapter().stateForwarding(), s); // and through Forwarding
        EXPECT_EQ(current()->Shutdown(), 0);
        EXPECT_FALSE(adapter().moduleLoaded());
        EXPECT_EQ(adapter().sampleCount(), -1);
        EXPECT_FALSE(adapter().frontFile().has_value());
        enter(adapter().stateUnloaded());
    }
    EXPECT_EQ(platform_.frees(), 3);
}

TEST_F(Lifecycle, FailedReleaseKeepsModuleAndData) {
    loadModule();
    deliver(kv::ReportSampleCount, DataKind::SampleCount, 10);
    // When the platform fails to free the library, Shutdown returns 1 and keeps both the module
    // and its sample count.
    platform_.failFrees(true);
    EXPECT_EQ(current()->Shutdown(), 1);
    EXPECT_TRUE(adapter().moduleLoaded());
    EXPECT_EQ(adapter().sampleCount(), 10);
    platform_.failFrees(false);
}

TEST_F(Lifecycle, PlayingShutdownSetsQuitFlagAndQueuesTheUnload) {
    enter(adapter().statePlaying());
    // In Playing, Shutdown sets the quit flag the module handed over and returns 1. It sends no
    // command and queues a transition from Playing to Exited with action 16, leaving the unload to
    // that queued request. Without a module nothing is queued.
    EXPECT_EQ(current()->Shutdown(), 1); // no module: nothing queued
    EXPECT_EQ(adapter().queue().size(), 0);
    enter(adapter().stateUnloaded());
    loadModule();
    deliver(kv::ReportQuitFlag, DataKind::QuitFlag);
    enter(adapter().statePlaying());
    EXPECT_EQ(current()->Shutdown(), 1);
    EXPECT_EQ(module_->quitFlag(), 1);
    kv::TransitionRequest request;
    ASSERT_EQ(adapter().queue().peek(&request), 0);
    EXPECT_EQ(request.from, adapter().statePlaying());
    EXPECT_EQ(request.to, adapter().stateExited());
    EXPECT_EQ(request.action, 16u);
    EXPECT_EQ(request.requester, adapter().statePlaying());
    EXPECT_TRUE(module_->commands().empty());
}

TEST_F(Lifecycle, HaltedShutdownQuitsWaitsForExitAndUnloads) {
    loadModule();
    enter(adapter().stateHalted());
    // This thread stands in for the module: it waits for the first command, then reports Exited.
    std::thread module([&] {
        waitUntil([&] { return !module_->commands().empty(); });
        deliver(kv::ReportExited);
    });
    // In Halted, Shutdown sends "quit", blocks until the Exited report arrives, then unloads the
    // module and returns 0.
    EXPECT_EQ(current()->Shutdown(), 0);
    module.join();
    EXPECT_EQ(module_->commands(), Strings{"quit"});
    EXPECT_FALSE(adapter().moduleLoaded());
}

TEST_F(Lifecycle, HaltedShutdownGivesUpAfterFiveSeconds) {
    loadModule();
    enter(adapter().stateHalted());
    const auto started = std::chrono::steady_clock::now();
    // With no Exited report, Shutdown waits at least kModuleEndTimeout, returns 1 and leaves the
    // module loaded.
    EXPECT_EQ(current()->Shutdown(), 1);
    EXPECT_GE(std::chrono::steady_clock::now() - started, kv::kModuleEndTimeout);
    EXPECT_EQ(module_->commands(), Strings{"quit"});
    EXPECT_TRUE(adapter().moduleLoaded());
}

// --- Start and SetNextNPlay ----------------------------------------------------------------

TEST_F(Lifecycle, FirstPlayStartsThePlayerWithTheLaunchArguments) {
    loadModule();
    // A first play through Forwarding starts the watcher thread and a player thread. The player
    // thread runs the module's entry once; ostrelRuns counts those runs. The launch arguments end
    // with the front and rear paths.
    ASSERT_EQ(play(front_, rear_), 0);
    EXPECT_TRUE(adapter().watcherThreadRecorded());
    ASSERT_TRUE(waitUntil([&] { return module_->ostrelRuns() == 1; }));
    EXPECT_EQ(module_->launchArguments(),
              (Strings{"mplayer", "-vo", "directx:noaccel", "-autosync", "0", front_, rear_}));
    // The empty script returns at once: the record is cleared and a new start works.
    ASSERT_TRUE(waitUntil([&] { return !adapter().playerThreadRecorded(); }));
    // The second play starts from Unloaded, because play() always passes through Forwarding.
    adapter().setState(adapter().stateUnloaded());
    ASSERT_EQ(play(front_, rear_), 0);
    ASSERT_TRUE(waitUntil([&] { return module_->ostrelRuns() == 2; }));
    EXPECT_EQ(adapter().userDataError(), 0);
}

TEST_F(Lifecycle, StartFailures) {
    struct Case {
        const char* name;
        bool module;
        std::string front;
        int32_t expected;
    };
    // The first case has no module loaded. The second loads the module but names a front file that
    // does not exist. Both return 3 and start neither thread, so the module's entry never runs.
    for (const Case& c : {Case{"NoModule", false, front_, 3},
                          Case{"UnreadableUserData", true, (dir_ / "absent.mp4").string(), 3}}) {
        SCOPED_TRACE(c.name);
        if (c.module && !adapter().moduleLoaded()) {
            loadModule();
        }
        enter(adapter().stateUnloaded());
        EXPECT_EQ(play(c.front, rear_), c.expected);
        EXPECT_FALSE(adapter().playerThreadRecorded());
        EXPECT_FALSE(adapter().watcherThreadRecorded());
    }
    EXPECT_EQ(module_->ostrelRuns(), 0);
}

TEST_F(Lifecycle, LaunchedRefusesASecondPlayerThread) {
    // While the player thread's record remains, Launched and Unloaded refuse Start and
    // SetNextNPlay with 2. Playing and Exited refuse Start with -1, and Exited refuses
    // SetNextNPlay with -1. The entry runs only once.
    startPlaying();
    enter(adapter().stateLaunched());
    EXPECT_EQ(current()->Start(front_.c_str(), rear_.c_str()), 2);
    EXPECT_EQ(current()->SetNextNPlay(front_.c_str(), rear_.c_str()), 2);
    enter(adapter().stateUnloaded());
    EXPECT_EQ(current()->SetNextNPlay(front_.c_str(), rear_.c_str()), 2);
    for (kv::MVOXState* s : {adapter().statePlaying(), adapter().stateExited()}) {
        enter(s);
        EXPECT_EQ(current()->Start(front_.c_str(), rear_.c_str()), -1);
    }
    enter(adapter().stateExited());
    EXPECT_EQ(current()->SetNextNPlay(front_.c_str(), rear_.c_str()), -1);
    EXPECT_EQ(module_->ostrelRuns(), 1);
}

TEST_F(Lifecycle, LaterPlaysLoadByCommand) {
    startPlaying();
    // The only platform call after the start is a single notification to the front window.
    EXPECT_EQ(platform_.log(), Strings{"notify front 0x600 get_time_length 0"});
    const std::string other = (dir_ / "drf0_back\\slash.mp4").string();
    kvtest::writeRecordingWithUdat(other, 4000); // a user-data area of 0x188 bytes
    std::string slashed = other;
    // The command carries the path with backslashes turned into "/", while frontFile keeps the
    // path as given.
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    struct Case {
        kv::MVOXState* state;
        const char* batch;
    };
    Strings expected;
    // In both Playing and Halted, SetNextNPlay reads the new front's user data and prints
    // diagnostics naming the batch. It then sends one load command, so the commands accumulate
    // across the two cases. The 0x188-byte area prints as "188", which shows the size is written
    // in hex.
    for (const Case& c : {Case{adapter().statePlaying(), "MVOXstat1"},
                          Case{adapter().stateHalted(), "MVOXstat3"}}) {
        SCOPED_TRACE(c.batch);
        enter(c.state);
        testing::internal::CaptureStdout();
        EXPECT_EQ(play(other, rear_), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "\n*** readFileToMem - " + other + "\n*** Parsing udat area : sized 188 - " +
                      other + "\n\n\n*** UDATBatch - " + c.batch + "::SetNextNPlay\n\n");
        expected.push_back(loadCommand(slashed, rear_));
        EXPECT_EQ(module_->commands(), expected);
        EXPECT_EQ(adapter().frontFile(), other);
        EXPECT_EQ(adapter().rearFile(), rear_);
    }
}

TEST_F(Lifecycle, LoadAndPlayRefusals) {
    loadModule();
    for (kv::MVOXState* s : {adapter().statePlaying(), adapter().stateHalted()}) {
        SCOPED_TRACE(s->StateId());
        enter(s);
        // A missing front file or a null front returns 1, and no command is sent.
        EXPECT_EQ(current()->SetNextNPlay((dir_ / "absent.mp4").c_str(), rear_.c_str()), 1);
        EXPECT_EQ(current()->SetNextNPlay(nullptr, rear_.c_str()), 1);
    }
    EXPECT_TRUE(module_->commands().empty());
}

// A name with a double quote, and names far longer than a 255-character
// command, are valid recordings: the launch arguments carry them whole and
// the load command escapes the quote.
TEST_F(Lifecycle, AnyPathStartsAndLoads) {
    const std::string quoted = (dir_ / "we\"ird.mp4").string();
    kvtest::writeRecordingWithUdat(quoted, 4000);
    // The long name has 230 characters before ".mp4", so two such paths make a command far longer
    // than 255 characters.
    const std::string longName = (dir_ / std::string(230, 'y')).string() + ".mp4";
    kvtest::writeRecordingWithUdat(longName, 4000);
    loadModule();
    EXPECT_EQ(play(longName, longName), 0);
    ASSERT_TRUE(waitUntil([&] { return module_->ostrelRuns() == 1; }));
    // Launch arguments 5 and 6 are the front and rear, after the five fixed arguments.
    EXPECT_EQ(module_->launchArguments().at(5), longName);
    EXPECT_EQ(module_->launchArguments().at(6), longName);

    enter(adapter().statePlaying());
    EXPECT_EQ(current()->SetNextNPlay(quoted.c_str(), longName.c_str()), 0);
    std::string escaped = quoted;
    // Only the double quote is escaped; the long rear path is passed through unchanged.
    escaped.replace(escaped.find('"'), 1, "\\\"");
    EXPECT_EQ(module_->commands(), Strings{loadCommand(escaped, longName)});
}

TEST_F(Lifecycle, HaltedPlayReplaysTheStoredPair) {
    loadModule();
    enter(adapter().stateHalted());
    // In Halted, Play replays the stored pair and returns 1 unless both a front and a rear file
    // are stored. Each successful call sends the same load command, which gives two identical
    // commands.
    EXPECT_EQ(current()->Play(), 1); // no pair yet
    adapter().setRecordingPair(front_.c_str(), nullptr);
    EXPECT_EQ(current()->Play(), 1); // no rear file
    adapter().setRecordingPair(front_.c_str(), rear_.c_str());
    EXPECT_EQ(current()->Start(front_.c_str(), rear_.c_str()), 0); // Start is SetNextNPlay here
    EXPECT_EQ(current()->Play(), 0);
    EXPECT_EQ(module_->commands(), Strings(2, loadCommand(front_, rear_)));
    EXPECT_EQ(adapter().frontFile(), front_);
    EXPECT_EQ(adapter().rearFile(), rear_);
}

// --- Threads ----------------------------------------------------------------------------------

TEST_F(Lifecycle, WatcherUnloadsTheModuleAfterPlayingShutdown) {
    // The script waits for the quit flag, then reports Exited. Shutdown in Playing returns 1 and
    // queues the unload. The watcher then frees the module and ends in Unloaded with Exited as the
    // previous state. It also empties the queue and clears the player thread's record, which lets
    // a new load and play succeed.
    std::vector<Step> script = launchAndPlay();
    script.push_back(kvtest::waitQuitFlag());
    script.push_back(report(kv::ReportExited));
    module_->reset(script);
    loadModule();
    ASSERT_EQ(play(front_, rear_), 0);
    ASSERT_TRUE(waitUntil([&] { return current() == adapter().statePlaying(); }));
    EXPECT_EQ(current()->Shutdown(), 1);
    ASSERT_TRUE(waitUntil([&] { return current() == adapter().stateUnloaded(); }));
    EXPECT_FALSE(adapter().moduleLoaded());
    EXPECT_EQ(platform_.frees(), 1);
    EXPECT_EQ(adapter().previous(), adapter().stateExited());
    EXPECT_EQ(adapter().queue().size(), 0);
    EXPECT_FALSE(adapter().playerThreadRecorded());
    EXPECT_FALSE(module_->ostrelRunning());
    // The module can be loaded and played again.
    module_->reset({});
    loadModule();
    EXPECT_EQ(play(front_, rear_), 0);
    ASSERT_TRUE(waitUntil([&] { return module_->ostrelRuns() == 1; }));
}

TEST_F(Lifecycle, ReportsFromThePlayerThread) {
    std::vector<Step> script = launchAndPlay();
    // The module reports a sample count of 3, a length, two sample and position pairs, and
    // Stopped. The platform log must then hold exactly the three calls listed. The play time is
    // 1.25, the first position reported rather than the last. Stopped leaves the adapter in
    // Halted.
    for (const Step& s : {report(kv::ReportSampleCount, DataKind::SampleCount, 3),
                          report(kv::ReportLength, DataKind::Float, 0, 2.5f),
                          report(kv::ReportSampleIndex, DataKind::Value, 1),
                          report(kv::ReportPosition, DataKind::Position, 0, 1.25f),
                          report(kv::ReportSampleIndex, DataKind::Value, 2),
                          report(kv::ReportPosition, DataKind::Position, 0, 2.25f),
                          report(kv::ReportStopped), hold()}) {
        script.push_back(s);
    }
    module_->reset(script);
    loadModule();
    ASSERT_EQ(play(front_, rear_), 0);
    ASSERT_TRUE(module_->waitHeld(1, 10s));
    EXPECT_EQ(platform_.log(), (Strings{"notify front 0x600 get_time_length 0",
                                        "post main 0x800 1 0", "post main 0x770 0 1"}));
    EXPECT_EQ(adapter().length(), 2.5f);
    EXPECT_EQ(adapter().playTime(), 1.25f);
    EXPECT_EQ(current(), adapter().stateHalted());
    // The telemetry of the sample the module reported.
    ASSERT_NE(adapter().userData().gpsRecord(1), nullptr);
    // The GPS record for sample 1 matches the sentence the recording was written with.
    EXPECT_EQ(std::string(adapter().userData().gpsRecord(1)), kvtest::gpsSentence("A", 1));
}

TEST_F(Lifecycle, OstrelThrowing) {
    // The module's entry throws right after the Launched report.
    module_->reset({report(kv::ReportLaunched), kvtest::throwOut()});
    loadModule();
    ASSERT_EQ(play(front_, rear_), 0);
    // The adapter posts 0x850 to the main window and sets the process-wide playerFailed flag.
    ASSERT_TRUE(platform_.waitFor("post main 0x850 0 0"));
    EXPECT_TRUE(kv::playerFailed());
    ASSERT_TRUE(waitUntil([&] { return !module_->ostrelRunning(); }));
    // The record stays: no further start.
    EXPECT_TRUE(adapter().playerThreadRecorded());
    EXPECT_EQ(current(), adapter().stateLaunched());
    EXPECT_EQ(current()->Start(front_.c_str(), rear_.c_str()), 2);
}

TEST_F(Lifecycle, DestructionQuitsARunningModule) {
    // The module hands over its quit flag, waits for a "quit" command, then reports Exited.
    module_->reset({report(kv::ReportQuitFlag, DataKind::QuitFlag), kvtest::waitCommand("quit"),
                    report(kv::ReportExited)});
    loadModule();
    ASSERT_EQ(play(front_, rear_), 0);
    ASSERT_TRUE(waitUntil([&] { return adapter().quitFlag() != nullptr; }));
    testing::internal::CaptureStdout();
    // Destroying the adapter prints its name, sets the quit flag and sends "quit". Once the reset
    // returns, the module's entry is no longer running.
    adapter_.reset();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "***** MVOXAdap\n");
    EXPECT_FALSE(module_->ostrelRunning());
    EXPECT_EQ(module_->quitFlag(), 1);
    EXPECT_EQ(module_->commands(), Strings{"quit"});
}

} // namespace
