// The test player module: a shared library with the module's four exports that
// plays a script of reports and queries given by the test and records what the
// engine asks of it. Tests reach it through kvtest_control().
#pragma once

#include "engine/ModuleInterface.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace kvtest {

enum class StepKind {
    Report,       // deliver report `code` with data of kind `data`
    Hold,         // stop until the test calls release()
    WaitCommand,  // stop until the command `text` has been received
    WaitQuitFlag, // stop until the engine has set the module's quit flag
    Throw,        // throw out of Ostrel
};

enum class DataKind {
    None,        // null
    Value,       // `value` itself as the pointer
    Float,       // pointer to the float `number`
    Position,    // PositionRecord with time `number` and the module's two frame buffers
    SampleCount, // SampleCountRecord chain with the count `value`
    SlotInt,     // int32_t slot, preset to kUnanswered; the answer is recorded
    SlotPointer, // void* slot, preset to kUnansweredPointer; the answer is recorded
    QuitFlag,    // pointer to the module's quit flag
};

inline constexpr int32_t kUnanswered = 0x5A5A5A5A;
inline const intptr_t kUnansweredPointer = 0x5A5A;

struct Step {
    StepKind kind = StepKind::Report;
    uint32_t code = 0;
    DataKind data = DataKind::None;
    intptr_t value = 0;
    float number = 0;
    std::string text;
};

inline Step report(uint32_t code, DataKind data = DataKind::None, intptr_t value = 0,
                   float number = 0) {
    return {StepKind::Report, code, data, value, number, {}};
}
inline Step hold() {
    return {StepKind::Hold, 0, DataKind::None, 0, 0, {}};
}
inline Step waitCommand(std::string text) {
    return {StepKind::WaitCommand, 0, DataKind::None, 0, 0, std::move(text)};
}
inline Step waitQuitFlag() {
    return {StepKind::WaitQuitFlag, 0, DataKind::None, 0, 0, {}};
}
inline Step throwOut() {
    return {StepKind::Throw, 0, DataKind::None, 0, 0, {}};
}

struct Answer {
    uint32_t code;
    intptr_t value;
};

class TestModuleControl {
public:
    virtual ~TestModuleControl() = default;
    // Forgets everything recorded and sets the script of the next Ostrel run.
    virtual void reset(std::vector<Step> script) = 0;
    virtual std::vector<std::string> commands() = 0;
    virtual std::vector<std::string> launchArguments() = 0;
    virtual std::vector<Answer> answers() = 0;
    virtual int ostrelRuns() = 0;
    virtual bool ostrelRunning() = 0;
    // Waits until the script has reached its n-th Hold step (1-based).
    virtual bool waitHeld(int n, std::chrono::milliseconds timeout) = 0;
    virtual void release() = 0;
    virtual void* instance() = 0;
    virtual kv::ReportCallback callback() = 0;
    virtual int32_t quitFlag() = 0;
    virtual void* frontFrame() = 0;
    virtual void* rearFrame() = 0;
    // Delivers one report from the calling thread; returns the slot's answer
    // (or 0 when the report has no slot).
    virtual intptr_t deliver(const Step& step) = 0;
};

} // namespace kvtest

extern "C" kvtest::TestModuleControl* kvtest_control();
