// The player's reports while a recording plays (length, position, end), the
// pace watch that moves the decoders to key frames when the machine falls
// behind, and the watch on the front file while it is read.
#include "module/Player.h"

#include "module/FilterGraph.h"
#include "module/Log.h"

#include <mpv/client.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

namespace vidplay2 {
namespace {

constexpr int64_t kWatchIntervalMs = 400;
// The video counts as behind when, over this much playing time at a speed
// above 1x, the position advanced less than this share of speed x time.
constexpr int64_t kPaceWindowMs = 1500;
constexpr double kPaceShare = 0.85;

int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The CPU time of the whole process (the player's threads, mpv's decoders and
// the viewer drawing what they show), in seconds.
double processCpuSeconds() {
    timespec t{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) {
        return NAN;
    }
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

void Player::reportSampleCount() {
    countInfo_.sampleCount = file_.userData.sampleCount;
    report(kv::ReportSampleCount, &countRecord_);
}

void Player::reportStarted() {
    file_.started = true;
    report(kv::ReportPlaying, nullptr);
    if (!surface_) {
        // Without windows no "get_time_length" can reach the module, so the
        // length goes out right away.
        reportLength();
    }
}

void Player::reportLength() {
    if (!file_.loaded) {
        logLine("get_time_length before a recording is loaded");
        return;
    }
    lengthValue_ = float(file_.length);
    report(kv::ReportLength, &lengthValue_);
}

void Player::reportPosition(bool force) {
    if (!surface_) {
        exchange_->copyNewest(seenSerial_, frontFrameBuffer(), rearFrameBuffer());
    }
    if (!file_.started || file_.ended || timePos_ < 0) {
        return;
    }
    const int32_t index = sampleIndexAt(file_.userData, timePos_, file_.length);
    // The play time goes out with every new whole second too, so the elapsed
    // time follows a recording whose samples are few, far apart or missing.
    const bool newSecond = std::floor(timePos_) != std::floor(reportedTime_);
    if (!force && !reportPending_ && index == lastIndex_ && !newSecond) {
        return;
    }
    reportPending_ = false;
    sendPosition(index, timePos_);
}

void Player::sendPosition(int32_t index, double time) {
    lastIndex_ = index;
    reportedTime_ = time;
    report(kv::ReportSampleIndex, reinterpret_cast<void*>(uintptr_t(uint32_t(index))));
    position_.time = float(time);
    report(kv::ReportPosition, &position_);
}

void Player::applyPace() {
    const Pace next = paceFor(numberProperty("speed", 1.0), escalation_);
    paceWatch_ = {};
    if (next == pace_) {
        return;
    }
    const bool decodersChange = next.skip != pace_.skip;
    pace_ = next;
    // Decoders opened from now on skip accordingly.
    mpv_set_property_string(mpv_.get(), "vd-lavc-skipframe", skipFrameOption(next.skip));
    if (!file_.graphSet || file_.ended) {
        return;
    }
    const GraphPlan plan = buildGraph(file_.tracks, next.sound);
    if (decodersChange) {
        // mpv reads the skip option only when it opens a decoder, and keeps a
        // track's decoder for as long as the track feeds the graph. A graph
        // without the tracks closes their decoders; the full graph then opens
        // them again, and mpv continues from the position it had.
        mpv_set_property_string(mpv_.get(), "file-local-options/lavfi-complex", "");
    }
    mpv_set_property_string(mpv_.get(), "file-local-options/lavfi-complex", plan.graph.c_str());
}

void Player::watchPace() {
    if (!file_.started || file_.ended || timePos_ < 0) {
        paceWatch_ = {};
        return;
    }
    const int64_t now = nowMs();
    const double cpu = processCpuSeconds();
    if (paceWatch_.startMs < 0) {
        paceWatch_ = {now, timePos_, cpu};
        return;
    }
    if (now - paceWatch_.startMs < kPaceWindowMs) {
        return;
    }
    const double advanced = timePos_ - paceWatch_.startTime;
    const double wall = double(now - paceWatch_.startMs) / 1000.0;
    const double used = cpu - paceWatch_.startCpu;
    paceWatch_ = {now, timePos_, cpu};
    const double speed = numberProperty("speed", 1.0);
    int idle = 0;
    mpv_get_property(mpv_.get(), "core-idle", MPV_FORMAT_FLAG, &idle);
    if (idle) {
        return;
    }
    if (pace_.skip == Skip::None) {
        cost_.add(used, advanced);
    }
    if (pace_.skip == Skip::NonKey || speed <= 1.0 || advanced >= kPaceShare * speed * wall) {
        return;
    }
    // This machine does not keep up at this speed: straight to key frames.
    // Skipping non-reference pictures gains nothing on streams without
    // B-frames (most cameras'), and every change of the decoders costs a
    // short stop while they start again from the last key frame.
    char text[96];
    std::snprintf(text, sizeof text, "%.1fx: %.2f s in %.2f s, showing key frames only", speed,
                  advanced, wall);
    logLine(text);
    escalation_ = kMostEscalation;
    applyPace();
}

void Player::preparePace() {
    long pixels = 0;
    for (const Track& track : file_.tracks) {
        if (track.type == Track::Type::Video) {
            pixels += track.pixels;
        }
    }
    if (pixels != costPixels_) {
        // Pictures of another size cost another amount to decode.
        cost_ = {};
        costPixels_ = pixels;
    }
    const int escalation = predictedEscalation(numberProperty("speed", 1.0));
    if (escalation != escalation_) {
        escalation_ = escalation;
        applyPace(); // before the graph is set (a load), this only sets the decoders' option
    }
}

int Player::predictedEscalation(double speed) {
    const double cost = cost_.perSecond();
    const int escalation = escalationFor(speed, cost, std::thread::hardware_concurrency());
    if (escalation != 0 && paceFor(speed).skip != Skip::NonKey) {
        char text[96];
        std::snprintf(text, sizeof text, "%.1fx at %.2f CPU s per second: key frames only", speed,
                      cost);
        logLine(text);
    }
    return escalation;
}

void Player::reportEnd() {
    // Played to its end: the last position goes out at the recording's end,
    // so the readout reaches the last sample (which ends the recording for the
    // viewer) even when the last pictures were skipped at a high speed or the
    // last report came before the last sample's time.
    const int32_t index = sampleIndexAt(file_.userData, file_.length, file_.length);
    if (index <= lastIndex_) {
        return;
    }
    if (!surface_) {
        exchange_->copyNewest(seenSerial_, frontFrameBuffer(), rearFrameBuffer());
    }
    sendPosition(index, file_.length);
}

void Player::watchFiles() {
    if (!file_.started || file_.ended || file_.readError) {
        return;
    }
    const int64_t now = nowMs();
    if (now - lastWatch_ < kWatchIntervalMs) {
        return;
    }
    lastWatch_ = now;
    const int64_t size = fileSize(file_.front);
    if (size >= 0 && size >= file_.frontSize) {
        return;
    }
    // The front recording is gone (or shorter than when it was opened): the
    // card was pulled or the file deleted. Playing on from what is still
    // buffered would show a recording that no longer exists.
    logLine("the front recording can no longer be read: " + file_.front);
    file_.readError = true;
    report(kv::ReportReadError, nullptr);
    stopFile();
}

} // namespace vidplay2
