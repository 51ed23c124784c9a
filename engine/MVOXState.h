// The playback states. Every request of the main window is an operation on
// the adapter's current state object; each state answers the same eighteen
// operations in its own way. Results: 0 success, small positive codes for
// distinct failures, -1 when the state does not offer the operation.
//
// States never switch the current state themselves: changes come from the
// module's reports, the watcher thread and the main window's switch to
// Forwarding before each play request.
#pragma once

#include <atomic>
#include <cstdint>

namespace kv {

class MVOXAdap;

class MVOXState {
public:
    explicit MVOXState(MVOXAdap& adapter) : adapter_(adapter) {}
    virtual ~MVOXState() = default;
    MVOXState(const MVOXState&) = delete;
    MVOXState& operator=(const MVOXState&) = delete;

    virtual int32_t LoadModule(const char* fileName);
    virtual int32_t Shutdown();
    virtual int32_t Start(const char* frontFile, const char* rearFile);
    virtual int32_t SetNextNPlay(const char* frontFile, const char* rearFile);
    virtual int32_t Play();
    virtual int32_t Stop();
    virtual int32_t Pause();
    virtual int32_t SendTabKey();
    virtual int32_t Seek(float value, bool relative);
    virtual int32_t SetSpeed(float value, bool relative);
    virtual int32_t ScaleSpeed(float value, bool relative);
    virtual int32_t SetVolume(float value, bool relative);
    // channel 0 front, 1 rear
    virtual int32_t SetVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                                 int32_t height);
    virtual int32_t SetPopupVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                                      int32_t height);
    // channel 1 front, 2 rear
    virtual int32_t RefreshVideo(int32_t channel);
    virtual int32_t StateId();
    // Gives the player a moment (5 ms) between requests.
    virtual int32_t Yield() = 0;

    // The state that was current before this one became current (set by setState).
    MVOXState* previous() const { return previous_.load(); }
    void setPrevious(MVOXState* state) { previous_.store(state); }

protected:
    MVOXAdap& adapter_;

private:
    std::atomic<MVOXState*> previous_{nullptr};
};

// Unloaded: the module is not running.
class MVOXstat0 : public MVOXState {
public:
    using MVOXState::MVOXState;
    int32_t LoadModule(const char* fileName) override;
    int32_t Shutdown() override;
    int32_t Start(const char* frontFile, const char* rearFile) override;
    int32_t SetNextNPlay(const char* frontFile, const char* rearFile) override;
    int32_t SetVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                         int32_t height) override;
    int32_t SetPopupVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                              int32_t height) override;
    int32_t StateId() override { return 0; }
    int32_t Yield() override;
};

// Playing: a recording pair is loaded and playing.
class MVOXstat1 : public MVOXState {
public:
    using MVOXState::MVOXState;
    int32_t Shutdown() override;
    int32_t SetNextNPlay(const char* frontFile, const char* rearFile) override;
    int32_t Play() override;
    int32_t Stop() override;
    int32_t Pause() override;
    int32_t SendTabKey() override;
    int32_t Seek(float value, bool relative) override;
    int32_t SetSpeed(float value, bool relative) override;
    int32_t ScaleSpeed(float value, bool relative) override;
    int32_t SetVolume(float value, bool relative) override;
    int32_t SetVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                         int32_t height) override;
    int32_t SetPopupVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                              int32_t height) override;
    int32_t RefreshVideo(int32_t channel) override;
    int32_t StateId() override { return 1; }
    int32_t Yield() override;
};

// Exited: the module's main entry has ended.
class MVOXstat2 : public MVOXState {
public:
    using MVOXState::MVOXState;
    int32_t Shutdown() override;
    int32_t StateId() override { return 2; }
    int32_t Yield() override;
};

// Halted: the module runs, nothing plays.
class MVOXstat3 : public MVOXState {
public:
    using MVOXState::MVOXState;
    int32_t Shutdown() override;
    int32_t Start(const char* frontFile, const char* rearFile) override;
    int32_t SetNextNPlay(const char* frontFile, const char* rearFile) override;
    int32_t Play() override;
    int32_t SetVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                         int32_t height) override;
    int32_t SetPopupVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                              int32_t height) override;
    int32_t RefreshVideo(int32_t channel) override;
    int32_t StateId() override { return 3; }
    int32_t Yield() override;
};

// Launched: the player thread runs, the module does not play yet.
class MVOXstat4 : public MVOXState {
public:
    using MVOXState::MVOXState;
    int32_t Shutdown() override;
    int32_t Start(const char* frontFile, const char* rearFile) override;
    int32_t SetNextNPlay(const char* frontFile, const char* rearFile) override;
    int32_t Play() override;
    int32_t SetVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                         int32_t height) override;
    int32_t SetPopupVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                              int32_t height) override;
    int32_t StateId() override { return 4; }
    int32_t Yield() override;
};

// Forwarding: hands every operation except ScaleSpeed to the state that was
// current before it.
class MVOXstat9 : public MVOXState {
public:
    using MVOXState::MVOXState;
    int32_t LoadModule(const char* fileName) override;
    int32_t Shutdown() override;
    int32_t Start(const char* frontFile, const char* rearFile) override;
    int32_t SetNextNPlay(const char* frontFile, const char* rearFile) override;
    int32_t Play() override;
    int32_t Stop() override;
    int32_t Pause() override;
    int32_t SendTabKey() override;
    int32_t Seek(float value, bool relative) override;
    int32_t SetSpeed(float value, bool relative) override;
    int32_t SetVolume(float value, bool relative) override;
    int32_t SetVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                         int32_t height) override;
    int32_t SetPopupVideoRect(int32_t channel, int32_t x, int32_t y, int32_t width,
                              int32_t height) override;
    int32_t RefreshVideo(int32_t channel) override;
    int32_t StateId() override { return 9; }
    int32_t Yield() override;
};

} // namespace kv
