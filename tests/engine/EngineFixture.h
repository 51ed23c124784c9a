// A fixture with an adapter on a recording platform, the test module at hand
// and a playable recording pair.
#pragma once

#include "engine/EngineFlags.h"
#include "engine/MVOXAdap.h"
#include "tests/engine/RecordingPlatform.h"
#include "tests/engine/TestModuleScript.h"
#include "tests/engine/TestRecordings.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>

namespace kvtest {

class EngineTest : public testing::Test {
public:
    void SetUp() override {
        // Our own reference keeps the module's state alive across the engine's unloads.
        keep_ = dlopen(KVTEST_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(keep_, nullptr) << dlerror();
        // The module's exported kvtest_control function returns the object through which the test
        // scripts the module and reads what it received.
        auto control = reinterpret_cast<TestModuleControl* (*)()>(dlsym(keep_, "kvtest_control"));
        ASSERT_NE(control, nullptr);
        module_ = control();
        // An empty script means the module's entry returns at once when started.
        module_->reset({});
        // These process-wide flags are cleared so no earlier test's player failure or rear setting
        // carries over.
        kv::setPlayerFailed(false);
        kv::setRearPresent(false);
        // The front file is 8000 bytes and carries a user-data area of 10 samples. The rear file
        // is 4000 bytes with no user data. Both exceed 1024 bytes.
        front_ = (dir_ / "drf0_20240315_093000.mp4").string();
        rear_ = (dir_ / "drf1_20240315_093000.mp4").string();
        UdatOptions udat;
        udat.samples = 10;
        writeRecordingWithUdat(front_, 8000, udat);
        writeRecording(rear_, 4000, {});
        // The adapter is created last, after the module state is reset and the recordings exist.
        adapter_ = std::make_unique<kv::MVOXAdap>(platform_, kMainWindow);
    }
    void TearDown() override {
        // The adapter is destroyed before dlclose. Its destruction can send the module commands,
        // so the module must still be loaded at that point.
        adapter_.reset();
        if (keep_ != nullptr) {
            dlclose(keep_);
        }
    }

    kv::MVOXAdap& adapter() { return *adapter_; }
    kv::MVOXState* current() { return adapter_->current(); }
    void loadModule() { ASSERT_EQ(current()->LoadModule(KVTEST_MODULE), 0); }
    // Makes `state` current; Forwarding is entered from `under`.
    void enter(kv::MVOXState* state, kv::MVOXState* under = nullptr) {
        // Making `under` current first means Forwarding is entered with `under` as the state it
        // comes from.
        if (under != nullptr) {
            adapter_->setState(under);
        }
        adapter_->setState(state);
    }
    intptr_t deliver(uint32_t code, DataKind data = DataKind::None, intptr_t value = 0,
                     float number = 0) {
        // The step is run by the test module, which passes the report to the adapter's callback;
        // the module's result is returned.
        return module_->deliver(report(code, data, value, number));
    }
    void announceWindows() {
        // The fake window handles travel as integer values, as the module would send them.
        deliver(kv::ReportFrontVideoWindow, DataKind::Value,
                reinterpret_cast<intptr_t>(kFrontWindow));
        deliver(kv::ReportRearVideoWindow, DataKind::Value,
                reinterpret_cast<intptr_t>(kRearWindow));
    }

    TempFolder dir_;
    std::string front_, rear_;
    RecordingPlatform platform_;
    TestModuleControl* module_ = nullptr;
    std::unique_ptr<kv::MVOXAdap> adapter_;

private:
    // This handle is the fixture's own reference to the test module; TearDown closes it only if it
    // was opened.
    void* keep_ = nullptr;
};

} // namespace kvtest
